/*
 * Counts calls to allocation functions made on armed threads by rewriting the main executable's
 * import table so that each named allocation function goes to a counting wrapper. Install patches
 * the imports once and saves each original pointer, and every wrapper calls Note and then forwards
 * to that saved pointer. Note increments one shared counter, but only when the calling thread's
 * TLS slot is non-null, which an Armed object sets for its lifetime. Install must run before any
 * Armed is created, because the slot does not exist until then. Count and Reset read and zero the
 * counter.
 */
#include "alloc_hook.h"

#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <cstring>

namespace alloc_hook {
namespace {

// Win32 TLS, not thread_local: the emulated thread-local storage allocates on first use.
DWORD g_armedSlot = TLS_OUT_OF_INDEXES;
// Incremented with interlocked operations because several threads may allocate at once.
volatile LONG g_count = 0;

// Original function pointers, filled by PatchImports from the first matching import slot.
void* (*g_malloc)(size_t);
void* (*g_calloc)(size_t, size_t);
void* (*g_realloc)(void*, size_t);
LPVOID(WINAPI* g_heapAlloc)(HANDLE, DWORD, SIZE_T);
LPVOID(WINAPI* g_heapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T);
HLOCAL(WINAPI* g_localAlloc)(UINT, SIZE_T);
HGLOBAL(WINAPI* g_globalAlloc)(UINT, SIZE_T);
LPVOID(WINAPI* g_coTaskMemAlloc)(SIZE_T);
LPVOID(WINAPI* g_coTaskMemRealloc)(LPVOID, SIZE_T);

void Note() {
    // If TlsAlloc failed, the slot stays TLS_OUT_OF_INDEXES and nothing is counted.
    if (g_armedSlot != TLS_OUT_OF_INDEXES && TlsGetValue(g_armedSlot)) InterlockedIncrement(&g_count);
}

void* HookMalloc(size_t n) {
    Note();
    return g_malloc(n);
}
void* HookCalloc(size_t a, size_t b) {
    Note();
    return g_calloc(a, b);
}
void* HookRealloc(void* p, size_t n) {
    Note();
    return g_realloc(p, n);
}
LPVOID WINAPI HookHeapAlloc(HANDLE h, DWORD f, SIZE_T n) {
    Note();
    return g_heapAlloc(h, f, n);
}
LPVOID WINAPI HookHeapReAlloc(HANDLE h, DWORD f, LPVOID p, SIZE_T n) {
    Note();
    return g_heapReAlloc(h, f, p, n);
}
HLOCAL WINAPI HookLocalAlloc(UINT f, SIZE_T n) {
    Note();
    return g_localAlloc(f, n);
}
HGLOBAL WINAPI HookGlobalAlloc(UINT f, SIZE_T n) {
    Note();
    return g_globalAlloc(f, n);
}
LPVOID WINAPI HookCoTaskMemAlloc(SIZE_T n) {
    Note();
    return g_coTaskMemAlloc(n);
}
LPVOID WINAPI HookCoTaskMemRealloc(LPVOID p, SIZE_T n) {
    Note();
    return g_coTaskMemRealloc(p, n);
}

struct Hook {
    const char* name;
    void* replacement;
    void** original;
};

// Walks only the executable's own import table, so calls made through other modules' imports are
// not seen.
int PatchImports(const Hook* hooks, int count) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return 0;
    int patched = 0;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name;
         ++desc) {
        // Names come from the original thunks when there are any, because the first thunks hold
        // addresses once the imports are bound.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Ordinal imports carry no name to compare, so they are skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (int i = 0; i < count; ++i) {
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), hooks[i].name) != 0) continue;
                DWORD old = 0;
                // The table may be read-only, so write access is granted for this one pointer and
                // the old protection is restored afterwards.
                VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
                // Keeps the first original found; a function imported through several modules
                // still has every one of its slots redirected.
                if (!*hooks[i].original) *hooks[i].original = reinterpret_cast<void*>(slots->u1.Function);
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(hooks[i].replacement);
                VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
                ++patched;
            }
        }
    }
    // Returns how many slots were redirected, where each module's import of a name counts
    // separately.
    return patched;
}

} // namespace

bool Install() {
    // -1 means the patching has not run yet; later calls return the cached result without patching
    // again.
    static int patched = -1;
    if (patched >= 0) return patched > 0;
    g_armedSlot = TlsAlloc();
    const Hook hooks[] = {
        {"malloc", reinterpret_cast<void*>(HookMalloc), reinterpret_cast<void**>(&g_malloc)},
        {"calloc", reinterpret_cast<void*>(HookCalloc), reinterpret_cast<void**>(&g_calloc)},
        {"realloc", reinterpret_cast<void*>(HookRealloc), reinterpret_cast<void**>(&g_realloc)},
        {"HeapAlloc", reinterpret_cast<void*>(HookHeapAlloc), reinterpret_cast<void**>(&g_heapAlloc)},
        {"HeapReAlloc", reinterpret_cast<void*>(HookHeapReAlloc), reinterpret_cast<void**>(&g_heapReAlloc)},
        {"LocalAlloc", reinterpret_cast<void*>(HookLocalAlloc), reinterpret_cast<void**>(&g_localAlloc)},
        {"GlobalAlloc", reinterpret_cast<void*>(HookGlobalAlloc), reinterpret_cast<void**>(&g_globalAlloc)},
        {"CoTaskMemAlloc", reinterpret_cast<void*>(HookCoTaskMemAlloc),
         reinterpret_cast<void**>(&g_coTaskMemAlloc)},
        {"CoTaskMemRealloc", reinterpret_cast<void*>(HookCoTaskMemRealloc),
         reinterpret_cast<void**>(&g_coTaskMemRealloc)},
    };
    patched = PatchImports(hooks, sizeof(hooks) / sizeof(hooks[0]));
    return patched > 0;
}

long Count() {
    return g_count;
}
void Reset() {
    InterlockedExchange(&g_count, 0);
}

// Marks only the calling thread, and the destructor clears the mark, so allocations on other
// threads are not counted.
Armed::Armed() {
    TlsSetValue(g_armedSlot, reinterpret_cast<void*>(1));
}
Armed::~Armed() {
    TlsSetValue(g_armedSlot, nullptr);
}

} // namespace alloc_hook
