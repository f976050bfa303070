// A fine thread clock for timing streams and benchmarks: CPU time of the calling thread, so that a pass
// preempted by other load on the machine is not counted as slow, where it can be read finely; wall time
// otherwise. Under Wine, GetThreadTimes counts in 10 ms ticks and makes a server round trip per call, far too
// coarse for passes of a few milliseconds. On a Linux host, Wine runs a program's own system calls
// as Linux calls, so the Linux thread clock (clock_gettime, CLOCK_THREAD_CPUTIME_ID) is read by its
// system call; it is used only after it is seen to work (result 0, advancing no faster than wall
// time over a short busy loop).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace zephhost {

class ThreadClock {
public:
    ThreadClock() {
        QueryPerformanceFrequency(&m_frequency);
#if defined(__x86_64__)
        using HostVersion = void(__cdecl*)(const char** sysname, const char** release);
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        const auto hostVersion = ntdll ? reinterpret_cast<HostVersion>(reinterpret_cast<void*>(
                                             GetProcAddress(ntdll, "wine_get_host_version")))
                                       : nullptr;
        const char* sysname = nullptr;
        const char* release = nullptr;
        if (hostVersion) hostVersion(&sysname, &release);
        if (sysname && std::strcmp(sysname, "Linux") == 0) {
            double cpu0 = 0.0, cpu1 = 0.0;
            const double wall0 = wall();
            volatile double sink = 0.0;
            bool ok = linuxThreadCpu(&cpu0);
            for (int i = 0; ok && i < 200000; ++i)
                sink = sink + 0.5 * i;
            ok = ok && linuxThreadCpu(&cpu1);
            const double wall1 = wall();
            m_cpu = ok && cpu1 > cpu0 && cpu1 - cpu0 <= 1.5 * (wall1 - wall0) + 1e-3;
        }
#endif
    }
    // Seconds from an arbitrary origin.
    double now() const {
        double seconds;
        if (m_cpu && linuxThreadCpu(&seconds)) return seconds;
        return wall();
    }
    // "thread CPU" or "wall": what now() counts.
    const char* kind() const {
        return m_cpu ? "thread CPU" : "wall";
    }

private:
    double wall() const {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        return double(t.QuadPart) / double(m_frequency.QuadPart);
    }
    static bool linuxThreadCpu(double* seconds) {
#if defined(__x86_64__)
        struct {
            int64_t sec, nsec;
        } ts = {0, 0};
        int64_t result;
        // clock_gettime(CLOCK_THREAD_CPUTIME_ID = 3, &ts): Linux system call 228 on x86-64.
        __asm__ volatile("syscall"
                         : "=a"(result)
                         : "a"(int64_t(228)), "D"(int64_t(3)), "S"(&ts)
                         : "rcx", "r11", "memory");
        if (result != 0 || ts.nsec < 0 || ts.nsec >= 1000000000) return false;
        *seconds = double(ts.sec) + 1e-9 * double(ts.nsec);
        return true;
#else
        (void)seconds;
        return false;
#endif
    }

    LARGE_INTEGER m_frequency{};
    bool m_cpu = false;
};

} // namespace zephhost
