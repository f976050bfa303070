// IEffectParams of the distortion as its page sees it: layout B, the seven groups (slots 15 to
// 49), then the own meters (slots 50 to 55). Obtain it from the filter with the plug-in's
// paramsIid.
#pragma once

#include "ieffect_params.h"

struct IDistortionParams : public IEffectParamsB {
    virtual HRESULT STDMETHODCALLTYPE GetGain(float* dest) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE SetGain(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiGain() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatGain(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseGain(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDistortion(float* dest) = 0; // 20
    virtual HRESULT STDMETHODCALLTYPE SetDistortion(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiDistortion() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatDistortion(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseDistortion(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetZero(float* dest) = 0; // 25
    virtual HRESULT STDMETHODCALLTYPE SetZero(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiZero() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatZero(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseZero(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAsymmetry(float* dest) = 0; // 30
    virtual HRESULT STDMETHODCALLTYPE SetAsymmetry(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiAsymmetry() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatAsymmetry(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseAsymmetry(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClipback(float* dest) = 0; // 35
    virtual HRESULT STDMETHODCALLTYPE SetClipback(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiClipback() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatClipback(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseClipback(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSoftclip(float* dest) = 0; // 40
    virtual HRESULT STDMETHODCALLTYPE SetSoftclip(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiSoftclip() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatSoftclip(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseSoftclip(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVolume(float* dest) = 0; // 45
    virtual HRESULT STDMETHODCALLTYPE SetVolume(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendMidiVolume() = 0;
    virtual HRESULT STDMETHODCALLTYPE FormatVolume(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseVolume(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputMeter(float* dest, int channel) = 0; // 50
    virtual HRESULT STDMETHODCALLTYPE GetInputPeakHold(float* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetInputPeakHold() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputMeter(float* dest, int channel) = 0; // 53
    virtual HRESULT STDMETHODCALLTYPE GetOutputPeakHold(float* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetOutputPeakHold() = 0;
};
