// A buffer of `count` elements that touches a page no one may read or write, so that a loop
// running past its end (or, with Guard::Before, before its start) faults at the first element
// outside: under Wine, where no sanitizer runs, as natively. Elements start zeroed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

enum class Guard { After, Before };

template <typename T> class GuardPageBuffer {
    static_assert(std::is_trivially_copyable<T>::value, "plain samples and records only");

public:
    explicit GuardPageBuffer(size_t count, Guard guard = Guard::After) : m_count(count) {
        const size_t page = pageSize();
        const size_t bytes = count * sizeof(T);
        // Whole data pages plus one for the guard. For example, 4097 floats take 16388 bytes,
        // which with 4096-byte pages is 5 data pages and 6 mapped; with count zero only the guard
        // page is mapped.
        const size_t dataPages = (bytes + page - 1) / page;
        m_mapped = (dataPages + 1) * page;
        // Fresh anonymous pages from VirtualAlloc or mmap come back zeroed, which is why elements
        // start at zero.
        uint8_t* base = static_cast<uint8_t*>(mapPages(m_mapped));
        if (!base) std::abort();
        m_base = base;
        if (guard == Guard::After) {
            protectPage(base + dataPages * page, page);
            // The last element ends exactly where the guard page begins. In the example above,
            // m_data sits 20480 - 16388 = 4092 bytes past base.
            m_data = reinterpret_cast<T*>(base + dataPages * page - bytes);
        } else {
            protectPage(base, page);
            // Before puts the data right after the guard, so the slack at the end of the last data
            // page stays readable and only underruns fault.
            m_data = reinterpret_cast<T*>(base + page);
        }
    }
    // Copying is deleted because each object owns its mapping and unmaps it here.
    ~GuardPageBuffer() { unmapPages(m_base, m_mapped); }
    GuardPageBuffer(const GuardPageBuffer&) = delete;
    GuardPageBuffer& operator=(const GuardPageBuffer&) = delete;

    T* data() { return m_data; }
    size_t size() const { return m_count; }
    T& operator[](size_t i) { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }

private:
#ifdef _WIN32
    static size_t pageSize() {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
    }
    static void* mapPages(size_t bytes) {
        return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    }
    static void protectPage(void* page, size_t bytes) {
        DWORD old = 0;
        if (!VirtualProtect(page, bytes, PAGE_NOACCESS, &old)) std::abort();
    }
    // VirtualFree with MEM_RELEASE needs a size of zero and frees the whole reservation, so the
    // mapped size goes unused on Windows.
    static void unmapPages(void* base, size_t) {
        VirtualFree(base, 0, MEM_RELEASE);
    }
#else
    static size_t pageSize() {
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
    }
    static void* mapPages(size_t bytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    static void protectPage(void* page, size_t bytes) {
        if (mprotect(page, bytes, PROT_NONE) != 0) std::abort();
    }
    static void unmapPages(void* base, size_t bytes) {
        munmap(base, bytes);
    }
#endif

    size_t m_count;
    size_t m_mapped = 0;
    void* m_base = nullptr;
    T* m_data = nullptr;
};
