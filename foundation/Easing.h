#pragma once
// Timing curve: a cubic Bezier from (0, 0) to (1, 1) with two free control points, evaluated as
// output y for an input fraction x. Inputs outside [0, 1] continue along the end slopes.

namespace lorimo {

class CubicBezierEasing {
public:
    CubicBezierEasing(double x1, double y1, double x2, double y2);

    double Evaluate(double x) const { return EvaluateWithTolerance(x, 1e-7); }
    double EvaluateWithTolerance(double x, double tolerance) const;
    double SlopeAt(double x) const { return SlopeAtWithTolerance(x, 1e-7); }
    double SlopeAtWithTolerance(double x, double tolerance) const;
    // The parameter t with CurveX(t) == x, for x in [0, 1].
    double FindParameterForX(double x, double tolerance) const;

    double CurveX(double t) const { return ((ax_ * t + bx_) * t + cx_) * t; }
    double CurveY(double t) const { return ((ay_ * t + by_) * t + cy_) * t; }
    double CurveDerivativeX(double t) const { return (3.0 * ax_ * t + 2.0 * bx_) * t + cx_; }
    double CurveDerivativeY(double t) const { return (3.0 * ay_ * t + 2.0 * by_) * t + cy_; }

    double FirstControlX() const { return cx_ / 3.0; }
    double FirstControlY() const { return cy_ / 3.0; }
    double SecondControlX() const { return (bx_ + cx_) / 3.0 + cx_ / 3.0; }
    double SecondControlY() const { return (by_ + cy_) / 3.0 + cy_ / 3.0; }

    double StartSlope() const { return startSlope_; }
    double EndSlope() const { return endSlope_; }
    double MinOutput() const { return minOutput_; }
    double MaxOutput() const { return maxOutput_; }

    static constexpr int kSampleCount = 11;

private:
    double ax_, bx_, cx_;
    double ay_, by_, cy_;
    double startSlope_;
    double endSlope_;
    double minOutput_;
    double maxOutput_;
    double samplesX_[kSampleCount];  // CurveX(i * 0.1)
};

}  // namespace lorimo
