// Band-pass and band-reject sections around a centre frequency f with quality Q, in the
// BiquadSection convention (biquad.h); the gain G scales the first section's numerator.
//   Second order: one section, bandwidth w0 / Q (w0 = 2 pi f / fs), peak (BP) or notch (BR) at w0.
//   Fourth order: two sections, the band-pass prototype B s / (s^2 + B s + 1) with B = 1 / Q
//   squared in shape (|H|^2 = 1 / (1 + ((W^2 - 1) Q / W)^4)), by the bilinear transform with
//   t = tan(pi f / fs); the band reject is its complement, (s^2 + 1)^2 / the same denominator.
#pragma once

#include "biquad.h"

BiquadSection DesignBandpass2(double centreHz, double sampleRateHz, double q, double gain = 1.0);
BiquadSection DesignBandreject2(double centreHz, double sampleRateHz, double q, double gain = 1.0);
// Writes both sections into out[0], out[1].
void DesignBandpass4(double centreHz, double sampleRateHz, double q, double gain, BiquadSection out[2]);
void DesignBandreject4(double centreHz, double sampleRateHz, double q, double gain, BiquadSection out[2]);
