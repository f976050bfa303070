// A plot marker's handle on an effect's interface view: the getter and setter of its position
// (a handle moves its parameter without a MIDI send) and the control whose refresh a move of it
// concerns. User-interface thread, connected pages only.
#pragma once

#include <windows.h>

#include "effect_page.h"

template <class I> struct PlotHandle {
    HRESULT (STDMETHODCALLTYPE I::*get)(float*);
    HRESULT (STDMETHODCALLTYPE I::*set)(float);
    int control;
};

// The handle's position (0 where the getter writes none).
template <class I> float HandlePosition(I* p, const PlotHandle<I>& h) {
    float v = 0.0f;
    (p->*h.get)(&v);
    return v;
}

// A drag of the handle to `position`, then the page's refresh of its control.
template <class I> void MoveHandle(EffectPage& page, I* p, const PlotHandle<I>& h, float position) {
    (p->*h.set)(position);
    page.RefreshControls(h.control);
}
