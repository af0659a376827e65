#include "CameraLikeSequences.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/SyntheticScene.h"

namespace camera_like {

namespace {

constexpr double FPS = 30.0;
const ::cv::Size kFrame(640, 480);
// Pictures rendered per frame: the exposure and the row readout are sampled this finely.
constexpr int SUBFRAMES = 12;

// Where a calm hand holds the card at time t: slow sweeps, a slow zoom and turn, and tremor.
tracking_test::Placement Hand(double t, double shake, double phase) {
    const double tau = 2.0 * std::numbers::pi;
    auto wave = [&](double hz, double offset) { return std::sin(tau * hz * t + offset + phase); };
    tracking_test::Placement p;
    p.centre.x =
        static_cast<float>(320.0 + shake * (55.0 * wave(0.23, 0.0) + 25.0 * wave(0.71, 1.0)) +
                           1.2 * shake * wave(7.3, 2.0));
    p.centre.y =
        static_cast<float>(240.0 + shake * (35.0 * wave(0.19, 0.5) + 15.0 * wave(0.83, 2.5)) +
                           1.2 * shake * wave(8.1, 0.3));
    p.width = static_cast<float>(250.0 + 40.0 * wave(0.11, 1.5));
    p.rotationDegrees = static_cast<float>(12.0 * wave(0.07, 0.2) + 0.3 * shake * wave(6.1, 1.1));
    p.tiltXDegrees = static_cast<float>(22.0 + 14.0 * wave(0.13, 0.9));
    p.tiltYDegrees = static_cast<float>(10.0 * wave(0.17, 2.2));
    return p;
}

// The camera's gain: jumps now and then, reached over a few frames, as auto exposure does.
double Gain(double t) {
    static constexpr double STEPS[] = {1.0, 0.7, 1.25, 0.85, 1.15, 0.75};
    const int step = static_cast<int>(t / 1.3);
    const double into = t - step * 1.3;
    const double to = STEPS[step % 6];
    const double from = STEPS[(step + 5) % 6];
    const double settle = std::min(1.0, into * FPS / 4.0);
    return from + (to - from) * settle;
}

::cv::Mat DiscKernel(double radius) {
    const int r = static_cast<int>(std::ceil(radius));
    ::cv::Mat kernel(2 * r + 1, 2 * r + 1, CV_32F, ::cv::Scalar(0));
    // Anti-aliased disc: each cell weighs the share of it inside the radius (4x4 samples).
    for (int y = -r; y <= r; ++y) {
        for (int x = -r; x <= r; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = x - 0.375 + 0.25 * sx, py = y - 0.375 + 0.25 * sy;
                    inside += px * px + py * py <= radius * radius;
                }
            }
            kernel.at<float>(y + r, x + r) = inside / 16.0f;
        }
    }
    return kernel / ::cv::sum(kernel)[0];
}

}  // namespace

Sequence Make(const std::string& name, const ::cv::Mat& card, int count, const Effects& effects,
              uint64_t seed) {
    Sequence sequence{name, {}};
    // A new picture: the caller's card stays as it is.
    ::cv::Mat print;
    card.convertTo(print, CV_8U, effects.printContrast, 128.0 * (1.0 - effects.printContrast));
    const ::cv::Mat desk = tracking_test::MakeDesk(seed, kFrame);
    const double phase = static_cast<double>(seed % 17);
    ::cv::RNG rng(seed * 7919 + 1);
    const ::cv::Mat disc = effects.defocus > 0.0 ? DiscKernel(effects.defocus) : ::cv::Mat();
    // Time span of one frame's pictures, in frames: the exposure of the first row to that of the
    // last.
    const double span = effects.exposure + effects.readout;
    for (int i = 0; i < count; ++i) {
        const double t0 = i / FPS;
        std::vector<::cv::Mat> pictures;
        std::vector<double> times;
        const int n = span > 0.0 ? SUBFRAMES : 1;
        for (int k = 0; k < n; ++k) {
            const double dt = n == 1 ? 0.0 : span * (static_cast<double>(k) / (n - 1) - 0.5);
            const double t = t0 + dt / FPS;
            const ::cv::Matx33d h = tracking_test::PlacementHomography(
                print.size(), kFrame, Hand(t, effects.shake, phase));
            ::cv::Mat picture = tracking_test::Render(desk, {{&print, h}}, {});
            picture.convertTo(picture, CV_32FC3);
            pictures.push_back(picture);
            times.push_back(dt);
        }
        // Each row: the mean of the pictures over its exposure, which starts later the lower the
        // row (rolling shutter).
        ::cv::Mat frame(kFrame, CV_32FC3, ::cv::Scalar::all(0));
        for (int y = 0; y < kFrame.height; ++y) {
            const double rowStart =
                effects.readout * (static_cast<double>(y) / (kFrame.height - 1) - 0.5) -
                0.5 * effects.exposure;
            int used = 0;
            ::cv::Mat row = frame.row(y);
            for (int k = 0; k < n; ++k) {
                if (n == 1 || (times[k] >= rowStart - 1e-9 &&
                               times[k] <= rowStart + effects.exposure + 1e-9)) {
                    row += pictures[static_cast<size_t>(k)].row(y);
                    ++used;
                }
            }
            if (used == 0) {
                // An exposure shorter than the sampling: the nearest picture.
                int nearest = 0;
                for (int k = 1; k < n; ++k) {
                    if (std::abs(times[k] - rowStart - 0.5 * effects.exposure) <
                        std::abs(times[nearest] - rowStart - 0.5 * effects.exposure)) {
                        nearest = k;
                    }
                }
                row += pictures[static_cast<size_t>(nearest)].row(y);
                used = 1;
            }
            row /= used;
        }
        const ::cv::Matx33d truthH = tracking_test::PlacementHomography(
            print.size(), kFrame, Hand(t0, effects.shake, phase));
        if (effects.glare) {
            // A soft bright reflection that slides across the card as the light's mirror image
            // does when the card turns.
            const tracking_test::Placement at = Hand(t0, effects.shake, phase);
            const double gx = at.centre.x + 90.0 * std::sin(t0 * 0.9 + 1.0);
            const double gy = at.centre.y - 40.0 + 50.0 * std::cos(t0 * 0.7);
            ::cv::Mat glare(kFrame, CV_32F);
            for (int y = 0; y < kFrame.height; ++y) {
                float* g = glare.ptr<float>(y);
                for (int x = 0; x < kFrame.width; ++x) {
                    const double dx = (x - gx) / 60.0, dy = (y - gy) / 35.0;
                    g[x] = static_cast<float>(170.0 * std::exp(-0.5 * (dx * dx + dy * dy)));
                }
            }
            ::cv::Mat glare3;
            ::cv::cvtColor(glare, glare3, ::cv::COLOR_GRAY2BGR);
            frame += glare3;
        }
        if (!disc.empty()) {
            ::cv::filter2D(frame, frame, -1, disc, {-1, -1}, 0, ::cv::BORDER_REFLECT);
        }
        // Light, then the sensor: shot noise grows with the light, read noise does not; then the
        // camera's gain and its 8 bits.
        frame *= effects.printLight;
        ::cv::Mat noise(kFrame, CV_32FC3);
        rng.fill(noise, ::cv::RNG::NORMAL, 0.0, 1.0);
        ::cv::Mat level;
        ::cv::max(frame, 0.0, level);
        ::cv::Mat deviation;
        ::cv::sqrt(level * 0.08 + ::cv::Scalar::all(4.0), deviation);
        frame += noise.mul(deviation);
        if (effects.exposureSteps) {
            frame *= Gain(t0);
        }
        Frame out;
        frame.convertTo(out.image, CV_8UC3);
        if (effects.jpegQuality > 0) {
            std::vector<uint8_t> bytes;
            ::cv::imencode(".jpg", out.image, bytes,
                           {::cv::IMWRITE_JPEG_QUALITY, effects.jpegQuality});
            out.image = ::cv::imdecode(bytes, ::cv::IMREAD_COLOR);
        }
        out.seconds = t0;
        // Each corner where the picture shows it: at the middle of the exposure of its own row
        // (a rolling shutter reads lower rows later; found by going twice from row to time).
        out.truth = tracking_test::Corners(truthH, print.size());
        for (size_t c = 0; c < 4 && effects.readout > 0.0; ++c) {
            for (int pass = 0; pass < 2; ++pass) {
                const double dt =
                    effects.readout * (out.truth[c].y / (kFrame.height - 1) - 0.5) / FPS;
                const ::cv::Matx33d at = tracking_test::PlacementHomography(
                    print.size(), kFrame, Hand(t0 + dt, effects.shake, phase));
                out.truth[c] = tracking_test::Corners(at, print.size())[c];
            }
        }
        sequence.frames.push_back(std::move(out));
    }
    return sequence;
}

}  // namespace camera_like
