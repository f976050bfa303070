// What the test effect's interface views share: the program's four words through the connected
// interface (GetProgram and SetProgram), words 2 and 3 each channel's level as a float within
// 0..1; and the page that makes its table's view over the connected interface at each use.
#pragma once

#include <cstdint>
#include <cstring>

#include "page_binding.h"

template <class Face> class TestEffectWords {
public:
    explicit TestEffectWords(Face* face) : m_face(face) {}

protected:
    uint32_t word(int index) {
        uint32_t words[4] = {};
        m_face->GetProgram(words);
        return words[index];
    }
    void setWord(int index, uint32_t value) {
        uint32_t words[4] = {};
        m_face->GetProgram(words);
        words[index] = value;
        m_face->SetProgram(words);
    }
    float level(int ch) {
        const uint32_t w = word(2 + (ch & 1));
        float f;
        std::memcpy(&f, &w, sizeof(f));
        return f;
    }
    void setLevel(float value, int ch) {
        const float f = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
        uint32_t w;
        std::memcpy(&w, &f, sizeof(w));
        setWord(2 + (ch & 1), w);
    }

private:
    Face* m_face;
};

// A bound page whose table's view `View` (made from a `Face*`) is made over the connected
// interface at each use.
template <class View, class Face, class Base> class ViewBoundPage : public BoundPage<View, Base> {
public:
    template <class... Args>
    ViewBoundPage(const PageBindingTable<View>& bindings, Args&&... args)
        : BoundPage<View, Base>(bindings, static_cast<Args&&>(args)...) {}

protected:
    View* boundParams() override {
        Face* face = this->template params<Face>();
        if (!face) return nullptr;
        m_view = View(face);
        return &m_view;
    }

private:
    View m_view{nullptr};
};
