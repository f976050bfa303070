// Our memory allocator: its properties and their refusals, buffers on the alignment with their
// prefix, the most samples it holds, samples that come back with nothing of their last use,
// waiting callers woken by a returned sample and by Decommit, and the allocator kept alive by a
// sample that is out.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmreg.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <cstdint>

#include "platform/dshow/memory_allocator.h"

namespace {

// Waits for a thread of the test; the timeout only keeps a fault from hanging the run.
constexpr DWORD kThreadGuardMs = 20000;

// Alignment 1 and no prefix unless given.
ALLOCATOR_PROPERTIES Props(long buffers, long bytes, long align = 1, long prefix = 0) {
    ALLOCATOR_PROPERTIES p;
    p.cBuffers = buffers;
    p.cbBuffer = bytes;
    p.cbAlign = align;
    p.cbPrefix = prefix;
    return p;
}

struct Ref {
    // The reference Create returns, released at scope end, so each case starts from a fresh
    // allocator.
    CMemoryAllocator* a = CMemoryAllocator::Create();
    ~Ref() {
        if (a) a->Release();
    }
};

} // namespace

// Which requests SetProperties takes or refuses, and when it refuses to change committed or
// outstanding buffers.
TEST(MemoryAllocator, PropertiesAndTheirRefusals) {
    struct Case {
        const char* name;
        ALLOCATOR_PROPERTIES request;
        HRESULT expected;
    } cases[] = {
        // clang-format off
        // name                 request                  expected
        {"plain",               Props(4, 4096),          S_OK},
        {"aligned, prefixed",   Props(2, 1000, 64, 8),   S_OK},
        {"alignment 0",         Props(2, 1000, 0),       VFW_E_BADALIGN},
        {"alignment 3",         Props(2, 1000, 3),       VFW_E_BADALIGN},
        {"negative size",       Props(2, -1),            E_INVALIDARG},
        {"negative count",      Props(-1, 100),          E_INVALIDARG},
        // clang-format on
    };
    // Alignments 1 and 64 are taken, 0 and 3 give VFW_E_BADALIGN; a negative count or size gives
    // E_INVALIDARG. Refused cases skip the read-back.
    for (const Case& c : cases) {
        Ref r;
        ASSERT_NE(r.a, nullptr);
        ALLOCATOR_PROPERTIES request = c.request, actual{};
        EXPECT_EQ(r.a->SetProperties(&request, &actual), c.expected) << "case " << c.name;
        if (c.expected != S_OK) continue;
        EXPECT_EQ(actual.cBuffers, c.request.cBuffers) << "case " << c.name;
        EXPECT_EQ(actual.cbBuffer, c.request.cbBuffer) << "case " << c.name;
        ALLOCATOR_PROPERTIES got{};
        EXPECT_EQ(r.a->GetProperties(&got), S_OK);
        EXPECT_EQ(got.cbAlign, c.request.cbAlign) << "case " << c.name;
    }

    Ref r;
    // Commit needs properties set first.
    EXPECT_EQ(r.a->Commit(), VFW_E_SIZENOTSET) << "case commit before any properties";
    ALLOCATOR_PROPERTIES request = Props(1, 256), actual{};
    ASSERT_EQ(r.a->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(r.a->Commit(), S_OK);
    // Properties cannot change while committed.
    EXPECT_EQ(r.a->SetProperties(&request, &actual), VFW_E_ALREADY_COMMITTED) << "case committed";
    IMediaSample* out = nullptr;
    ASSERT_EQ(r.a->GetBuffer(&out, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(r.a->Decommit(), S_OK);
    // After Decommit a sample still out keeps SetProperties refused; once it is back (779) the
    // change goes through.
    EXPECT_EQ(r.a->SetProperties(&request, &actual), VFW_E_BUFFERS_OUTSTANDING) << "case a sample out";
    out->Release();
    EXPECT_EQ(r.a->SetProperties(&request, &actual), S_OK) << "case every sample back";
}

TEST(MemoryAllocator, BuffersOnTheAlignmentWithTheirPrefixApart) {
    Ref r;
    // 3 buffers of 1000 bytes on 64-byte alignment, each with 24 bytes of prefix before it.
    ALLOCATOR_PROPERTIES request = Props(3, 1000, 64, 24), actual{};
    ASSERT_EQ(r.a->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(r.a->Commit(), S_OK);
    IMediaSample* s[3] = {};
    BYTE* p[3] = {};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(r.a->GetBuffer(&s[i], nullptr, nullptr, 0), S_OK);
        ASSERT_EQ(s[i]->GetPointer(&p[i]), S_OK);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p[i]) % 64, 0u) << "case buffer " << i;
        EXPECT_EQ(s[i]->GetSize(), 1000);
        // A fresh sample reports its whole buffer as the actual data length.
        EXPECT_EQ(s[i]->GetActualDataLength(), 1000);
    }
    // Buffer and prefix of one sample never reach into another's.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j && p[i] < p[j]) {
                // p[i]'s 1000 bytes must end at or before p[j]'s 24-byte prefix: with p[i] at 0,
                // p[j] must be at least 1024, the first 64-multiple at or above 1000 + 24.
                EXPECT_GE(p[j] - 24, p[i] + 1000) << "case buffers " << i << ", " << j;
            }
    for (IMediaSample* x : s)
        x->Release();
}

// More samples than the allocator holds: the actual properties say how many it gives, and each of
// them is out at once, distinct, before a caller that will not wait is refused.
TEST(MemoryAllocator, LargerRequestGetsTheMostItHolds) {
    Ref r;
    // Asks for 8 more than kMaxSamples; actual reports the cap.
    ALLOCATOR_PROPERTIES request = Props(CMemoryAllocator::kMaxSamples + 8, 16), actual{};
    ASSERT_EQ(r.a->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(actual.cBuffers, CMemoryAllocator::kMaxSamples);
    ASSERT_EQ(r.a->Commit(), S_OK);
    IMediaSample* s[CMemoryAllocator::kMaxSamples] = {};
    for (int i = 0; i < CMemoryAllocator::kMaxSamples; ++i) {
        // AM_GBF_NOWAIT makes GetBuffer return at once instead of waiting for a sample.
        ASSERT_EQ(r.a->GetBuffer(&s[i], nullptr, nullptr, AM_GBF_NOWAIT), S_OK) << "case sample " << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(s[i], s[j]) << "case samples " << j << ", " << i;
    }
    IMediaSample* none = nullptr;
    // With every sample out, a caller that will not wait gets VFW_E_TIMEOUT.
    EXPECT_EQ(r.a->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT)
        << "case every sample out";
    s[5]->Release();
    ASSERT_EQ(r.a->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), S_OK) << "case one back";
    // The only free sample is the one just returned, so the same object comes back.
    EXPECT_EQ(none, s[5]);
    // The released pointer is replaced by the new reference, so the loop below releases each
    // sample once.
    s[5] = none;
    for (IMediaSample* x : s)
        x->Release();
}

// A sample handed out again must carry no time, media time, type, flag or length from its last
// use.
TEST(MemoryAllocator, SampleComesBackWithNothingOfItsLastUse) {
    Ref r;
    ALLOCATOR_PROPERTIES request = Props(1, 512), actual{};
    ASSERT_EQ(r.a->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(r.a->Commit(), S_OK);
    IMediaSample* s = nullptr;
    ASSERT_EQ(r.a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    REFERENCE_TIME start = 100, stop = 200, t0 = 0, t1 = 0;
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);
    s->SetTime(&start, nullptr);
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_S_NO_STOP_TIME);
    // With only a start, GetTime reports VFW_S_NO_STOP_TIME and a stop of start + 1: 100 gives
    // 101.
    EXPECT_EQ(t1, 101);
    s->SetTime(&start, &stop);
    EXPECT_EQ(s->GetTime(&t0, &t1), S_OK);
    EXPECT_EQ(t0, 100);
    EXPECT_EQ(t1, 200);
    LONGLONG m0 = 5, m1 = 9;
    s->SetMediaTime(&m0, &m1);
    // The buffer holds 512 bytes, so 513 overflows and 12 fits.
    EXPECT_EQ(s->SetActualDataLength(513), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(s->SetActualDataLength(12), S_OK);
    // On the stack; the different pbFormat at 865 shows SetMediaType stores its own copy.
    WAVEFORMATEX wf{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    AM_MEDIA_TYPE mt{};
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = MEDIASUBTYPE_PCM;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.cbFormat = sizeof(wf);
    mt.pbFormat = reinterpret_cast<BYTE*>(&wf);
    ASSERT_EQ(s->SetMediaType(&mt), S_OK);
    AM_MEDIA_TYPE* got = nullptr;
    ASSERT_EQ(s->GetMediaType(&got), S_OK);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->subtype, MEDIASUBTYPE_PCM);
    ASSERT_EQ(got->cbFormat, sizeof(wf));
    EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(got->pbFormat)->nChannels, 2);
    EXPECT_NE(got->pbFormat, mt.pbFormat) << "case a copy of the format block";
    // GetMediaType's result is freed by the caller, block and struct both, with CoTaskMemFree.
    CoTaskMemFree(got->pbFormat);
    CoTaskMemFree(got);
    s->SetSyncPoint(TRUE);
    s->SetPreroll(TRUE);
    s->SetDiscontinuity(TRUE);
    s->Release();

    // One buffer, so this is the same sample back.
    ASSERT_EQ(r.a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(s->GetMediaTime(&m0, &m1), VFW_E_MEDIA_TIME_NOT_SET);
    EXPECT_EQ(s->GetMediaType(&got), S_FALSE);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(s->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(s->IsPreroll(), S_FALSE);
    EXPECT_EQ(s->IsDiscontinuity(), S_FALSE);
    // The length of 12 set before is back at the full 512.
    EXPECT_EQ(s->GetActualDataLength(), 512);
    s->Release();
}

namespace {

struct Waiter {
    CMemoryAllocator* allocator;
    HRESULT result = E_FAIL;
    IMediaSample* sample = nullptr;
    // Waits in GetBuffer (flags 0) on its own thread and keeps the result and the sample.
    static DWORD WINAPI run(void* self) {
        auto* w = static_cast<Waiter*>(self);
        w->result = w->allocator->GetBuffer(&w->sample, nullptr, nullptr, 0);
        return 0;
    }
};

} // namespace

TEST(MemoryAllocator, WaitersWokenByAReturnAndByDecommit) {
    Ref r;
    ALLOCATOR_PROPERTIES request = Props(1, 64), actual{};
    ASSERT_EQ(r.a->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(r.a->Commit(), S_OK);
    IMediaSample* held = nullptr;
    ASSERT_EQ(r.a->GetBuffer(&held, nullptr, nullptr, 0), S_OK);
    IMediaSample* none = nullptr;
    // A caller that will not wait is refused and none stays null.
    EXPECT_EQ(r.a->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT) << "case no wait";
    EXPECT_EQ(none, nullptr);

    // A waiter gets the sample once it is returned.
    Waiter one{r.a};
    // Blocks in GetBuffer while held is out; if it reaches GetBuffer only after the release at
    // 915, it finds the sample free, so it ends with S_OK either way.
    HANDLE thread = CreateThread(nullptr, 0, &Waiter::run, &one, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    held->Release();
    ASSERT_EQ(WaitForSingleObject(thread, kThreadGuardMs), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(one.result, S_OK) << "case woken by a return";
    ASSERT_NE(one.sample, nullptr);

    // Two waiters, the only sample out: Decommit wakes both, neither gets a sample.
    Waiter w[2] = {{r.a}, {r.a}};
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = CreateThread(nullptr, 0, &Waiter::run, &w[i], 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    // Let them reach the wait; should they not yet have, they find the allocator decommitted.
    Sleep(50);
    // Decommit wakes every waiter with VFW_E_NOT_COMMITTED.
    ASSERT_EQ(r.a->Decommit(), S_OK);
    // Waits for both threads to end, not either.
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, kThreadGuardMs), WAIT_OBJECT_0);
    for (int i = 0; i < 2; ++i) {
        CloseHandle(threads[i]);
        EXPECT_EQ(w[i].result, VFW_E_NOT_COMMITTED) << "case waiter " << i << " woken by Decommit";
        EXPECT_EQ(w[i].sample, nullptr);
    }
    // Out through the whole Decommit case, which is why both waiters had to wait.
    one.sample->Release();
}

TEST(MemoryAllocator, SampleOutKeepsTheAllocatorAlive) {
    CMemoryAllocator* a = CMemoryAllocator::Create();
    ASSERT_NE(a, nullptr);
    ALLOCATOR_PROPERTIES request = Props(1, 128), actual{};
    ASSERT_EQ(a->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(a->Commit(), S_OK);
    IMediaSample* s = nullptr;
    ASSERT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    // Decommitting with a sample out leaves that sample's memory in place.
    a->Decommit();
    // Release returns more than 0 because the sample still holds a reference on the allocator.
    EXPECT_GT(a->Release(), 0u) << "case the sample's reference remains";
    BYTE* p = nullptr;
    ASSERT_EQ(s->GetPointer(&p), S_OK);
    // The last of the 128 bytes, written after the test's own reference is gone.
    p[127] = 1; // still the sample's memory
    s->Release();
}

TEST(MemoryAllocator, LentMemoryServesTheNextSampleOnly) {
    Ref r;
    ALLOCATOR_PROPERTIES request = Props(1, 64), actual{};
    ASSERT_EQ(r.a->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(r.a->Commit(), S_OK);
    BYTE lent[64] = {};
    IMediaSample* s = nullptr;
    BYTE *own = nullptr, *p = nullptr;
    ASSERT_EQ(r.a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    // own records the allocator's own buffer for the comparison at 974.
    s->GetPointer(&own);
    s->Release();
    // LendNext makes only the next GetBuffer's sample point at lent.
    r.a->LendNext(lent);
    ASSERT_EQ(r.a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    s->GetPointer(&p);
    EXPECT_EQ(p, lent);
    s->Release();
    ASSERT_EQ(r.a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    s->GetPointer(&p);
    // Once the lent sample is back, the next one uses the allocator's own buffer again.
    EXPECT_EQ(p, own) << "case the sample after it";
    s->Release();
}
