#include "param_table.h"

#include <cmath>
#include <cstdio>

float ClampStored(const ParamRow& row, float v) {
    v = ClampValue(v, row.minValue, row.maxValue);
    if (row.mapping == ParamMapping::Grid && row.steps > 0)
        v = static_cast<float>(std::floor(static_cast<double>(v) * row.steps + 0.5) / row.steps);
    return v;
}

double DisplayValue(const ParamRow& row, float stored) {
    const double x = stored;
    switch (row.mapping) {
    case ParamMapping::Level:
        return (x - 0.5) * row.a;
    case ParamMapping::Percent:
        return x * 100.0;
    case ParamMapping::Exponential:
        return row.a * std::pow(row.b, x);
    case ParamMapping::Linear:
        return row.a + row.b * x;
    case ParamMapping::Grid:
        return std::floor(row.a + row.b * x + 0.5);
    }
    return x;
}

float StoredFromDisplay(const ParamRow& row, double v) {
    switch (row.mapping) {
    case ParamMapping::Level:
        return static_cast<float>(v / row.a + 0.5);
    case ParamMapping::Percent:
        return static_cast<float>(v * 0.01);
    case ParamMapping::Exponential:
        // log of zero or a negative number gives -inf or NaN, which the setter's clamp maps to 0.
        return static_cast<float>(std::log(v / row.a) / std::log(row.b));
    case ParamMapping::Linear:
    case ParamMapping::Grid:
        return static_cast<float>((v - row.a) / row.b);
    }
    return static_cast<float>(v);
}

float StoredFromController(const ParamRow& row, float value01) {
    const double v = ClampValue(static_cast<double>(value01), 0.0, 1.0);
    return static_cast<float>(row.minValue + v * (static_cast<double>(row.maxValue) - row.minValue));
}

float ControllerFromStored(const ParamRow& row, float stored) {
    const double range = static_cast<double>(row.maxValue) - row.minValue;
    if (!(range > 0.0)) return 0.0f;
    return static_cast<float>((stored - row.minValue) / range);
}

int MidiDataContinuous(const ParamRow& row, float stored) {
    const double v = ClampValue(static_cast<double>(ControllerFromStored(row, stored)), 0.0, 1.0);
    return static_cast<int>(v * 127.0) & 0x7F;
}

int MidiDataSwitch(bool on) {
    return on ? 127 : 0;
}

int MidiDataChoice(int index, int count) {
    if (count <= 0) return 0;
    return static_cast<int>((index + 0.5) / count * 127.0) & 0x7F;
}

int ChoiceFromController(float value01, int count) {
    const double v = ClampValue(static_cast<double>(value01), 0.0, 1.0);
    int index = static_cast<int>(std::floor(v * count));
    return index > count - 1 ? count - 1 : index;
}

bool SwitchFromController(float value01) {
    return value01 > 0.5f;
}

void FormatDisplay(char* buffer, const char* format, double value) {
    std::snprintf(buffer, kParamTextChars, format ? format : "%g", value);
}

bool ParseNumber(const char* text, double* value) {
    float x = 0.0f;
    if (!text || std::sscanf(text, "%f", &x) != 1) return false;
    *value = x;
    return true;
}
