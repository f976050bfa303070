// The refresh of a bound page whose Output switch decides whether another control means anything
// (a flanger's or a chorus's second-channel lead): a format change (ID_EDITOR_REFRESH) enables the
// switch only for a mono input; the rows are shown; a refresh of all or of the switch enables the
// follower only while the output is stereo. User-interface thread.
#pragma once

#include <windows.h>

#include "output_switch.h"
#include "page_binding.h"

// The body of the page's RefreshControls: 1, or 0 without a parameter interface or a window.
template <class I, class Base>
int RefreshWithOutputFollower(BoundPage<I, Base>& page, int id, int outputId, int followerId) {
    I* p = page.template params<I>();
    if (!p || !page.window()) return 0;
    if (id == ID_EDITOR_REFRESH) {
        EnableOutputSwitch(page, outputId);
        id = 0;
    }
    page.BoundPage<I, Base>::RefreshControls(id);
    if (id == 0 || id == outputId)
        if (HWND follower = page.control(followerId))
            EnableWindow(follower, page.bindingTable().outputStereo(page, p));
    return 1;
}
