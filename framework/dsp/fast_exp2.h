// 2^x for control-rate factors (an LFO's or a level's octaves every few frames), without a
// library call: x = n + r with n whole and |r| <= 1/2, 2^r by its Taylor series in r ln 2 to degree
// 11 (relative error below 1e-14), 2^n put straight into the exponent bits. Arguments below -1022
// give 2^-1022, above 1023 give 2^1023 (never infinite, never denormal); NaN gives NaN.
#pragma once

#include <cstdint>
#include <cstring>

inline double FastExp2(double x) {
    if (x != x) return x;
    if (x < -1022.0) x = -1022.0;
    if (x > 1023.0) x = 1023.0;
    // Truncation of a positive number is its floor: n = round(x) without a library call.
    int n = static_cast<int>(x + 1024.5) - 1024;
    if (n > 1023) n = 1023;
    const double r = (x - n) * 0.69314718055994530942; // |r| <= ln 2 / 2
    // e^r, Horner from 1/11!.
    double p = 2.505210838544172e-08;
    p = p * r + 2.755731922398589e-07;
    p = p * r + 2.7557319223985893e-06;
    p = p * r + 2.48015873015873e-05;
    p = p * r + 1.984126984126984e-04;
    p = p * r + 1.388888888888889e-03;
    p = p * r + 8.333333333333333e-03;
    p = p * r + 4.1666666666666664e-02;
    p = p * r + 1.6666666666666666e-01;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const uint64_t bits = static_cast<uint64_t>(n + 1023) << 52;
    double scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}
