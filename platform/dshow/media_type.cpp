/*
 * Manages ownership of AM_MEDIA_TYPE records, whose format blocks come from the COM task allocator
 * and whose pUnk holds a reference. CopyMediaType and FreeMediaType are the basic operations;
 * CreateMediaType, DeleteMediaType and CMediaType build on them. CMediaType frees its contents in
 * its destructor and deep-copies on assignment. The matching helpers compare only the GUIDs and
 * format bytes.
 */
#include "media_type.h"

#include <uuids.h>
#include <cstring>

void FreeMediaType(AM_MEDIA_TYPE& mt) {
    if (mt.pbFormat) CoTaskMemFree(mt.pbFormat);
    // The fields are reset so that a second free, or CMediaType's destructor, finds nothing to
    // release again.
    mt.pbFormat = nullptr;
    mt.cbFormat = 0;
    if (mt.pUnk) mt.pUnk->Release();
    mt.pUnk = nullptr;
}

void DeleteMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return;
    FreeMediaType(*pmt);
    CoTaskMemFree(pmt);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
    if (!dst || !src) return E_POINTER;
    *dst = *src;
    dst->pbFormat = nullptr;
    dst->cbFormat = 0;
    // A block is copied only when both the size and the pointer are set; cbFormat 18 with a null
    // pbFormat gives a copy with no block and cbFormat 0.
    if (src->cbFormat && src->pbFormat) {
        dst->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat));
        if (!dst->pbFormat) {
            // pUnk is cleared so that freeing dst does not release a reference it never took.
            dst->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(dst->pbFormat, src->pbFormat, src->cbFormat);
        dst->cbFormat = src->cbFormat;
    }
    if (dst->pUnk) dst->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src) {
    // No zeroing is needed because CopyMediaType overwrites every field by struct assignment.
    auto* pmt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!pmt) return nullptr;
    if (FAILED(CopyMediaType(pmt, src))) {
        CoTaskMemFree(pmt);
        return nullptr;
    }
    return pmt;
}

bool IsPartiallySpecified(const AM_MEDIA_TYPE& mt) {
    return mt.majortype == GUID_NULL || mt.subtype == GUID_NULL || mt.formattype == GUID_NULL;
}

bool MediaTypeMatchesPartial(const AM_MEDIA_TYPE& mt, const AM_MEDIA_TYPE& partial) {
    if (partial.majortype != GUID_NULL && partial.majortype != mt.majortype) return false;
    if (partial.subtype != GUID_NULL && partial.subtype != mt.subtype) return false;
    // A partial type that has only majortype set to audio matches any audio type, whatever its
    // subtype or format.
    if (partial.formattype != GUID_NULL) {
        if (partial.formattype != mt.formattype) return false;
        if (partial.cbFormat != 0) {
            if (partial.cbFormat != mt.cbFormat || !partial.pbFormat || !mt.pbFormat) return false;
            // The sizes were checked equal just above, so comparing mt.cbFormat bytes covers both
            // blocks.
            if (std::memcmp(partial.pbFormat, mt.pbFormat, mt.cbFormat) != 0) return false;
        }
    }
    return true;
}

const WAVEFORMATEX* WaveFormatOf(const AM_MEDIA_TYPE& mt) {
    // 16 bytes is wFormatTag through wBitsPerSample (2+2+4+4+2+2), so a block of 14 bytes gives
    // null.
    if (mt.formattype != FORMAT_WaveFormatEx || !mt.pbFormat || mt.cbFormat < 16) return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
}

CMediaType::CMediaType() : AM_MEDIA_TYPE{} {
    lSampleSize = 1;
    bFixedSizeSamples = TRUE;
}

// The base is zeroed first so that Set's FreeMediaType sees null pointers.
CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE{} {
    Set(other);
}

CMediaType::~CMediaType() {
    FreeMediaType(*this);
}

CMediaType& CMediaType::operator=(const CMediaType& other) {
    if (this != &other) Set(other);
    return *this;
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& src) {
    // Without this check, FreeMediaType would free the source before it could be copied.
    if (&src == this) return S_OK;
    FreeMediaType(*this);
    HRESULT hr = CopyMediaType(this, &src);
    // On failure the whole record is zeroed, GUIDs included, so IsValid reports false.
    if (FAILED(hr)) *static_cast<AM_MEDIA_TYPE*>(this) = AM_MEDIA_TYPE{};
    return hr;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG bytes) {
    if (pbFormat) CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
    // Zero bytes leaves no block and returns null, the same result as running out of memory.
    if (bytes == 0) return nullptr;
    pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
    if (!pbFormat) return nullptr;
    std::memset(pbFormat, 0, bytes);
    cbFormat = bytes;
    return pbFormat;
}

bool CMediaType::ReserveFormatBuffer(ULONG capacity) {
    // cbFormat is not changed. With cbFormat 16 and capacity 18, the new block holds the 16 old
    // bytes and then two zero bytes.
    if (capacity <= cbFormat) return true;
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(capacity));
    if (!block) return false;
    std::memset(block, 0, capacity);
    if (pbFormat) {
        std::memcpy(block, pbFormat, cbFormat);
        CoTaskMemFree(pbFormat);
    }
    pbFormat = block;
    return true;
}

bool CMediaType::operator==(const AM_MEDIA_TYPE& other) const {
    if (majortype != other.majortype || subtype != other.subtype || formattype != other.formattype)
        return false;
    // When cbFormat is 0 on both sides, equal GUIDs suffice. When cbFormat is nonzero, a missing
    // block on either side makes the types unequal.
    if (cbFormat != other.cbFormat) return false;
    if (cbFormat == 0) return true;
    return pbFormat && other.pbFormat && std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0;
}
