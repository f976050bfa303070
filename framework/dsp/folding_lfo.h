// A low-frequency oscillator as a running position folded back at the end of its range: each run
// of the position from -limit to +limit is a half period, and a fold turns the direction in which
// the swept value moves (`falling`, and the sign of `signedDepth`). The triangle runs over -1..1
// (4 units a period), the sine over -pi/2..pi/2 (2 pi a period) through a fifth-order polynomial,
// so no per-sample library call and one subtraction per fold.
#pragma once

enum class LfoShape : int { Triangle = 0, Sine = 1 };

// Where the position folds and by how much it is taken back.
struct LfoFold {
    double limit;
    double span;
};

constexpr LfoFold kTriangleFold = {1.0, 2.0};
constexpr LfoFold kSineFold = {1.57079632679, 3.14159265359};

inline constexpr LfoFold FoldOf(LfoShape shape) {
    return shape == LfoShape::Sine ? kSineFold : kTriangleFold;
}

// sin(p) over -pi/2..pi/2 as p - p^3/6 + p^5/120 (1.00452 at pi/2).
inline double SinePolynomial(double p) {
    const double p2 = p * p;
    return p * (1.0 - p2 * (1.0 / 6.0) + p2 * p2 * (1.0 / 120.0));
}
// The polynomial's largest value over the range, rounded up: the sweep's reach beyond its depth.
constexpr double kSinePolynomialPeak = 1.0046;

struct FoldingLfo {
    double position = 0.0;
    double signedDepth = 0.0; // +depth while rising, -depth while falling
    bool falling = false;

    // Advances by `increment` (LFO units per frame); folds once the position reaches the limit.
    // True when it folded.
    bool step(double increment, const LfoFold& fold) {
        position += increment;
        if (position < fold.limit) return false;
        position -= fold.span;
        falling = !falling;
        signedDepth = -signedDepth;
        return true;
    }
    // The shape's value at the position: the position itself (triangle) or the sine polynomial.
    double value(LfoShape shape) const {
        return shape == LfoShape::Sine ? SinePolynomial(position) : position;
    }
    // The signed depth for a new depth, in the current direction.
    void renew(double depth) { signedDepth = falling ? -depth : depth; }
    // Runs `offset` units ahead of `lead`: beyond the limit the position is taken back by one span
    // and runs in the opposite direction to the lead's, otherwise in the lead's direction.
    void alignTo(const FoldingLfo& lead, double offset, const LfoFold& fold) {
        position = lead.position + offset;
        falling = lead.falling;
        signedDepth = lead.signedDepth;
        if (position > fold.limit) {
            position -= fold.span;
            falling = !falling;
            signedDepth = -signedDepth;
        }
    }
};
