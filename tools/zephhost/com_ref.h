// ComRef<T>: owns one COM reference and releases it when it goes (the host's only Release chain).
#pragma once

#include <unknwn.h>

namespace zephhost {

template <typename T> class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller owns (attach), or adds one of its own (share).
    static ComRef attach(T* p) {
        ComRef ref;
        ref.m_p = p;
        return ref;
    }
    static ComRef share(T* p) {
        if (p) p->AddRef();
        return attach(p);
    }
    ~ComRef() { reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            reset();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }

    // For out-parameters: releases what it held and hands out the slot.
    T** out() {
        reset();
        return &m_p;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// A filter just made by `new (std::nothrow)` whose constructor reports into `hr`: with one reference
// held (its creator's), or nullptr, the filter gone, when it was not made or `hr` says it failed.
template <typename F> F* HeldFilter(F* filter, const HRESULT& hr) {
    if (!filter) return nullptr;
    filter->NonDelegatingAddRef();
    if (FAILED(hr)) {
        filter->NonDelegatingRelease();
        return nullptr;
    }
    return filter;
}

} // namespace zephhost
