// The installation programs' system in a test: the test registry key's roots and the test's own
// Windows and system folders.
#pragma once

#include <string>

#include "install_script.h"
#include "test_support.h"

namespace test_support {

inline void UseTestSystem(script::InstallSystem& s, const TestRegistry& reg, const std::wstring& windows,
                          const std::wstring& system) {
    s.machineRoot = reg.machine();
    s.userRoot = reg.user();
    s.windowsFolder = windows;
    s.systemFolder = system;
}

} // namespace test_support
