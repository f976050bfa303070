// Counts heap allocations made by this program's own code (everything statically linked into
// the test executable: the framework, the base layer, libstdc++) on a thread while it holds an
// Armed scope. It patches the executable's import table entries of the C runtime and Win32
// allocators (malloc, calloc, realloc, HeapAlloc, HeapReAlloc, LocalAlloc, GlobalAlloc,
// CoTaskMemAlloc, CoTaskMemRealloc); allocations inside system DLLs are not counted.
#pragma once

namespace alloc_hook {

// Installs the hooks once; false when no import entry could be patched.
bool Install();
// Allocations counted on armed threads since the last Reset.
long Count();
void Reset();

class Armed {
public:
    Armed();
    ~Armed();
};

} // namespace alloc_hook
