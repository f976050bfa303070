// Screenshots of a filter's pages without the frame: each page is created, sited on a hidden
// window, activated, rendered into a bitmap and closed again.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <string>
#include <vector>

namespace propview {

// Writes dir\page1.bmp, dir\page2.bmp ... for `pages` of `object`. False with a sentence when a
// page cannot be created, activated or written.
bool ShootPages(IUnknown* object, const std::vector<CLSID>& pages, const std::wstring& dir,
                std::string* error);

} // namespace propview
