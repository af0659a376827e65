#include "tracking/cv/tracker/FocalLengthEstimator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tracking::cv {

std::optional<double> FocalLengthEstimator::Add(const ::cv::Matx33d& homography, ::cv::Size frame,
                                                double seconds) {
    if (frame.width <= 0 || frame.height <= 0) {
        return std::nullopt;
    }
    if (frame != _frame) {
        _samples.clear();  // another picture size: another focal length in pixels
        _frame = frame;
    }
    while (!_samples.empty() && seconds - _samples.front().seconds > _settings.windowSeconds) {
        _samples.pop_front();
    }
    // The homography with the picture's centre as origin, scaled so its first column has length 1.
    const double cx = 0.5 * (frame.width - 1), cy = 0.5 * (frame.height - 1);
    const ::cv::Matx33d centred = ::cv::Matx33d(1, 0, -cx, 0, 1, -cy, 0, 0, 1) * homography;
    const double scale = std::hypot(centred(0, 0), centred(1, 0), centred(2, 0));
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        return std::nullopt;
    }
    const ::cv::Matx33d h = centred * (1.0 / scale);
    const double h11 = h(0, 0), h21 = h(1, 0), h31 = h(2, 0);
    const double h12 = h(0, 1), h22 = h(1, 1), h32 = h(2, 1);
    // r1 . r2 = 0 and |r1| = |r2| with r1 = (h11 / f, h21 / f, h31), r2 = (h12 / f, h22 / f, h32):
    // a * w + b = 0 for w = 1 / f^2, twice; solved together by least squares.
    const double a1 = h11 * h12 + h21 * h22, b1 = h31 * h32;
    const double a2 = h11 * h11 + h21 * h21 - h12 * h12 - h22 * h22, b2 = h31 * h31 - h32 * h32;
    const double denominator = a1 * a1 + a2 * a2;
    if (!(denominator > 1e-18)) {
        return std::nullopt;
    }
    const double w = -(a1 * b1 + a2 * b2) / denominator;
    if (!(w > 0.0)) {
        return std::nullopt;  // no real focal length explains this homography
    }
    const double f = 1.0 / std::sqrt(w);
    const double longSide = std::max(frame.width, frame.height);
    if (!(f > 0.2 * longSide && f < 10.0 * longSide)) {
        return std::nullopt;  // a field of view under 6 or over 136 degrees: a bad fit
    }
    // How far the card is tilted from facing the camera: its normal r1 x r2 against the view axis.
    const ::cv::Vec3d r1(h11 / f, h21 / f, h31), r2(h12 / f, h22 / f, h32);
    const ::cv::Vec3d normal = r1.cross(r2);
    const double length = ::cv::norm(normal);
    if (!(length > 0.0)) {
        return std::nullopt;
    }
    const double tilt = std::acos(std::min(1.0, std::fabs(normal[2]) / length)) * 180.0 / CV_PI;
    if (tilt < _settings.minTiltDegrees) {
        return std::nullopt;  // seen too straight: the perspective is below the picture's noise
    }
    _samples.push_back({f, seconds});
    return f;
}

std::optional<double> FocalLengthEstimator::Estimate() const {
    if (_samples.size() < _settings.minSamples) {
        return std::nullopt;
    }
    std::vector<double> focals;
    focals.reserve(_samples.size());
    for (const Sample& s : _samples) {
        focals.push_back(s.focal);
    }
    std::nth_element(focals.begin(), focals.begin() + static_cast<long>(focals.size() / 2),
                     focals.end());
    return focals[focals.size() / 2];
}

}  // namespace tracking::cv
