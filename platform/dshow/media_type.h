// AM_MEDIA_TYPE helpers: copy, free, task-allocated copies, partial matching, and the owning
// CMediaType. Format blocks and copies handed to callers come from the COM task allocator.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <mmreg.h>

// Frees the format block and the pUnk of `mt` and leaves it empty (not the record itself).
void FreeMediaType(AM_MEDIA_TYPE& mt);
// Frees a task-allocated AM_MEDIA_TYPE and its contents; null is allowed.
void DeleteMediaType(AM_MEDIA_TYPE* pmt);
// Deep copy into an empty `dst`: E_OUTOFMEMORY with `dst` left empty when the format block
// cannot be allocated.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
// A task-allocated deep copy, or null.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src);
// True when every non-null GUID of `partial` equals the one in `mt` (and, when `partial` has a
// format block, the blocks are equal).
bool MediaTypeMatchesPartial(const AM_MEDIA_TYPE& mt, const AM_MEDIA_TYPE& partial);
// True when major type, subtype or format type is GUID_NULL.
bool IsPartiallySpecified(const AM_MEDIA_TYPE& mt);
// The WAVEFORMATEX of an audio type, or null unless the format type is FORMAT_WaveFormatEx, the
// block is present and holds at least the 16 bytes up to wBitsPerSample. cbSize may only be
// read when cbFormat >= sizeof(WAVEFORMATEX).
const WAVEFORMATEX* WaveFormatOf(const AM_MEDIA_TYPE& mt);

class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    CMediaType(const CMediaType& other);
    ~CMediaType();
    CMediaType& operator=(const CMediaType& other);

    // Replaces the contents with a deep copy of `src`; E_OUTOFMEMORY leaves this empty.
    HRESULT Set(const AM_MEDIA_TYPE& src);
    // Replaces the format block with a zeroed one of `bytes` bytes; null when out of memory.
    BYTE* AllocFormatBuffer(ULONG bytes);
    // Moves the format block into one of at least `capacity` bytes (the rest zeroed), keeping
    // cbFormat and the bytes in it; false when out of memory (the type then stays as it was).
    bool ReserveFormatBuffer(ULONG capacity);
    void Clear() { FreeMediaType(*this); }
    bool IsValid() const { return majortype != GUID_NULL; }
    bool operator==(const AM_MEDIA_TYPE& other) const;
};
