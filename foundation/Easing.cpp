#include "foundation/Easing.h"

#include <algorithm>
#include <cmath>

namespace lorimo {

CubicBezierEasing::CubicBezierEasing(double x1, double y1, double x2, double y2) {
    cx_ = 3.0 * x1;
    bx_ = 3.0 * (x2 - x1) - cx_;
    ax_ = 1.0 - cx_ - bx_;
    cy_ = 3.0 * y1;
    by_ = 3.0 * (y2 - y1) - cy_;
    ay_ = 1.0 - cy_ - by_;

    if (x1 > 0.0)
        startSlope_ = y1 / x1;
    else if (y1 == 0.0 && x2 > 0.0)
        startSlope_ = y2 / x2;
    else if (y1 == 0.0 && y2 == 0.0)
        startSlope_ = 1.0;
    else
        startSlope_ = 0.0;

    if (x2 < 1.0)
        endSlope_ = (y2 - 1.0) / (x2 - 1.0);
    else if (y2 == 1.0 && x1 < 1.0)
        endSlope_ = (y1 - 1.0) / (x1 - 1.0);
    else if (y2 == 1.0 && y1 == 1.0)
        endSlope_ = 1.0;
    else
        endSlope_ = 0.0;

    minOutput_ = 0.0;
    maxOutput_ = 1.0;
    if (!(0.0 <= y1 && y1 < 1.0 && 0.0 <= y2 && y2 <= 1.0)) {
        // The output leaves [0, 1]: its extremes lie at the zeros of y'(t).
        const double a = 3.0 * ay_, b = 2.0 * by_, c = cy_;
        const double eps = 1e-7;
        bool haveRoots = true;
        double t1 = 0.0, t2 = 0.0;
        if (std::fabs(a) < eps && std::fabs(b) < eps) {
            haveRoots = false;
        } else if (std::fabs(a) < eps) {
            t1 = -c / b;
            t2 = 0.0;
        } else {
            const double disc = b * b - 4.0 * a * c;
            if (disc < 0.0) {
                haveRoots = false;
            } else {
                const double root = std::sqrt(disc);
                t1 = (-b + root) / (2.0 * a);
                t2 = (-b - root) / (2.0 * a);
            }
        }
        if (haveRoots) {
            const double s1 = (t1 > 0.0 && t1 < 1.0) ? CurveY(t1) : 0.0;
            const double s2 = (t2 > 0.0 && t2 < 1.0) ? CurveY(t2) : 0.0;
            minOutput_ = std::min({0.0, s1, s2});
            maxOutput_ = std::max({1.0, s1, s2});
        }
    }

    for (int i = 0; i < kSampleCount; ++i) samplesX_[i] = CurveX(i * 0.1);
}

double CubicBezierEasing::EvaluateWithTolerance(double x, double tolerance) const {
    if (x < 0.0) return x * startSlope_;
    if (x > 1.0) return 1.0 + (x - 1.0) * endSlope_;
    return CurveY(FindParameterForX(x, tolerance));
}

double CubicBezierEasing::SlopeAtWithTolerance(double x, double tolerance) const {
    x = std::clamp(x, 0.0, 1.0);
    const double t = FindParameterForX(x, tolerance);
    return (cy_ + (2.0 * by_ + 3.0 * ay_ * t) * t) / (cx_ + (2.0 * bx_ + 3.0 * ax_ * t) * t);
}

double CubicBezierEasing::FindParameterForX(double x, double tolerance) const {
    // Start from a guess interpolated between the two samples around x.
    double t = x;
    double t0 = 0.0, t1 = 1.0;
    for (int i = 1; i < kSampleCount; ++i) {
        if (samplesX_[i] >= x) {
            t1 = i * 0.1;
            t0 = t1 - 0.1;
            const double span = samplesX_[i] - samplesX_[i - 1];
            t = span != 0.0 ? t0 + (t1 - t0) * (x - samplesX_[i - 1]) / span : t0;
            break;
        }
    }

    // A few Newton steps normally finish the search.
    const double newtonTolerance = std::min(tolerance, 1e-7);
    double d = 0.0;
    for (int step = 0; step < 4; ++step) {
        d = CurveX(t) - x;
        if (std::fabs(d) < newtonTolerance) return t;
        const double slope = CurveDerivativeX(t);
        if (std::fabs(slope) < 1e-7) break;
        t -= d / slope;
    }
    if (std::fabs(d) < tolerance) return t;

    // Bisection inside the bracket. Bounded: once the bracket stops shrinking in double
    // precision (a tolerance of 0 is never met), more halving changes nothing.
    for (int step = 0; step < 100 && t0 < t1; ++step) {
        const double xt = CurveX(t);
        if (std::fabs(xt - x) < tolerance) return t;
        if (x > xt)
            t0 = t;
        else
            t1 = t;
        t = (t0 + t1) * 0.5;
    }
    return t;
}

}  // namespace lorimo
