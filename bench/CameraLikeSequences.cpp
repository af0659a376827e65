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

// 0 on the stand at either end of a long path, rising smoothly to 1 at its middle.
double Progress(double t, double total) {
    const double moving = 0.5 * total - STILL_SECONDS;
    const double x =
        std::clamp(std::min(t - STILL_SECONDS, total - STILL_SECONDS - t) / moving, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// How much the hand holds the card on a long path: 0 on the stand, 1 half a second after.
double Held(double t, double total) {
    return std::clamp(std::min(t - STILL_SECONDS, total - STILL_SECONDS - t) / 0.5, 0.0, 1.0);
}

// A long path at time t of `total` seconds (see Path).
tracking_test::Placement LongPath(Path path, double t, double total, double phase) {
    const double tau = 2.0 * std::numbers::pi;
    const double u = Progress(t, total), held = Held(t, total);
    auto wave = [&](double hz, double offset) { return std::sin(tau * hz * t + offset + phase); };
    tracking_test::Placement p;
    const double tremorX = 1.2 * held * wave(7.3, 2.0), tremorY = 1.2 * held * wave(8.1, 0.3);
    if (path == Path::AwayAndBack) {
        p.centre.x = static_cast<float>(320.0 + 70.0 * u * wave(0.043, 0.0) + tremorX);
        p.centre.y = static_cast<float>(250.0 + 40.0 * u * wave(0.031, 1.0) + tremorY);
        p.width = static_cast<float>(300.0 - 190.0 * u);
        p.rotationDegrees =
            static_cast<float>(10.0 + 12.0 * u * wave(0.027, 0.5) + 0.3 * held * wave(6.1, 1.1));
        p.tiltXDegrees = static_cast<float>(8.0 + 52.0 * u);
        p.tiltYDegrees = static_cast<float>(6.0 * u * wave(0.05, 2.0));
    } else {
        p.centre.x = static_cast<float>(320.0 - 60.0 * u + 30.0 * u * wave(0.05, 0.0) + tremorX);
        p.centre.y = static_cast<float>(235.0 + 20.0 * u * wave(0.04, 1.0) + tremorY);
        p.width = static_cast<float>(470.0 - 150.0 * u);
        p.rotationDegrees =
            static_cast<float>(-2.0 + 4.0 * u * wave(0.03, 0.5) + 0.3 * held * wave(6.1, 1.1));
        p.tiltXDegrees = static_cast<float>(5.0 + 10.0 * u);
        p.tiltYDegrees = static_cast<float>(40.0 * u);
    }
    return p;
}

// The card in a light mat and a dark frame, and where the card lies in it (card to print
// pixels).
::cv::Mat Framed(const ::cv::Mat& card, double mat, ::cv::Matx33d& cardToPrint) {
    const int border = static_cast<int>(std::lround(mat * card.cols));
    const int frame = std::max(4, card.cols / 25);
    ::cv::Mat print(card.rows + 2 * (border + frame), card.cols + 2 * (border + frame), CV_8UC3,
                    ::cv::Scalar(40, 52, 70));
    print(::cv::Rect(frame, frame, card.cols + 2 * border, card.rows + 2 * border))
        .setTo(::cv::Scalar(222, 228, 232));
    card.copyTo(print(::cv::Rect(frame + border, frame + border, card.cols, card.rows)));
    cardToPrint = {1, 0, double(frame + border), 0, 1, double(frame + border), 0, 0, 1};
    return print;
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

int StillFrames(const Effects& effects) {
    return effects.path == Path::Hand ? 0 : static_cast<int>(STILL_SECONDS * FPS);
}

Sequence Make(const std::string& name, const ::cv::Mat& card, int count, const Effects& effects,
              uint64_t seed) {
    Sequence sequence{name, {}};
    Generate(card, count, effects, seed,
             [&](const Frame& frame) { sequence.frames.push_back(frame); });
    return sequence;
}

void Generate(const ::cv::Mat& card, int count, const Effects& effects, uint64_t seed,
              const std::function<void(const Frame&)>& each) {
    // A new picture: the caller's card stays as it is.
    ::cv::Mat print;
    card.convertTo(print, CV_8U, effects.printContrast, 128.0 * (1.0 - effects.printContrast));
    ::cv::Matx33d cardToPrint = ::cv::Matx33d::eye();
    if (effects.mat > 0.0) {
        print = Framed(print, effects.mat, cardToPrint);
    }
    const ::cv::Size cardSize = card.size();
    const ::cv::Mat desk = tracking_test::MakeDesk(seed, kFrame);
    const double phase = static_cast<double>(seed % 17);
    const double total = count / FPS;
    auto at = [&](double t) {
        return effects.path == Path::Hand
                   ? Hand(effects.stillFirst > 0.0 ? std::max(0.0, t - effects.stillFirst) : t,
                          effects.shake, phase)
                   : LongPath(effects.path, t, total, phase);
    };
    // What the glass reflects: the room, soft and large.
    ::cv::Mat room;
    if (effects.glass) {
        tracking_test::MakeDesk(seed + 1, kFrame * 2).convertTo(room, CV_32FC3);
        ::cv::GaussianBlur(room, room, {0, 0}, 5.0);
    }
    ::cv::RNG rng(seed * 7919 + 1);
    const ::cv::Mat disc = effects.defocus > 0.0 ? DiscKernel(effects.defocus) : ::cv::Mat();
    // Time span of one frame's pictures, in frames: the exposure of the first row to that of the
    // last.
    const double span = effects.exposure + effects.readout;
    for (int i = 0; i < count; ++i) {
        const double t0 = i / FPS;
        std::vector<::cv::Mat> pictures;
        std::vector<double> times;
        int n = span > 0.0 ? std::max(2, effects.subframes) : 1;
        if (effects.readout > 0.0) {
            n = std::max(n, static_cast<int>(std::ceil(span / ROLLING_SPACING)) + 1);
        }
        for (int k = 0; k < n; ++k) {
            const double dt = n == 1 ? 0.0 : span * (static_cast<double>(k) / (n - 1) - 0.5);
            const double t = t0 + dt / FPS;
            const ::cv::Matx33d h = tracking_test::PlacementHomography(print.size(), kFrame, at(t));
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
        const ::cv::Matx33d truthH =
            tracking_test::PlacementHomography(print.size(), kFrame, at(t0));
        if (effects.glare) {
            // A soft bright reflection that slides across the card as the light's mirror image
            // does when the card turns.
            const tracking_test::Placement now = at(t0);
            const double gx = now.centre.x + 90.0 * std::sin(t0 * 0.9 + 1.0);
            const double gy = now.centre.y - 40.0 + 50.0 * std::cos(t0 * 0.7);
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
        if (effects.glass) {
            // On the glass (the whole print): the room, sliding against the print as the camera
            // moves, and a window's soft bright reflection that moves across with the turn.
            const tracking_test::Placement now = at(t0);
            const double dx =
                -0.5 * kFrame.width - 0.8 * (now.centre.x - 320.0) - 4.0 * now.tiltYDegrees;
            const double dy = -0.5 * kFrame.height - 0.8 * (now.centre.y - 240.0);
            ::cv::Mat reflected;
            ::cv::warpAffine(room, reflected, ::cv::Matx23d(1, 0, dx, 0, 1, dy), kFrame,
                             ::cv::INTER_LINEAR, ::cv::BORDER_REFLECT);
            const double wx = 180.0 + 8.0 * now.tiltYDegrees, wy = 150.0;
            ::cv::Mat glass(kFrame, CV_32F);
            for (int y = 0; y < kFrame.height; ++y) {
                float* g = glass.ptr<float>(y);
                for (int x = 0; x < kFrame.width; ++x) {
                    const double u = (x - wx) / 70.0, v = (y - wy) / 110.0;
                    g[x] = static_cast<float>(110.0 * std::exp(-0.5 * (u * u * u * u + v * v)));
                }
            }
            ::cv::Mat onPrint(kFrame, CV_8U, ::cv::Scalar(0));
            const auto outline = tracking_test::Corners(truthH, print.size());
            std::vector<::cv::Point> polygon(outline.begin(), outline.end());
            ::cv::fillConvexPoly(onPrint, polygon, ::cv::Scalar(255), ::cv::LINE_AA);
            ::cv::Mat light;
            ::cv::cvtColor(glass, light, ::cv::COLOR_GRAY2BGR);
            light += reflected * 0.15;
            ::cv::Mat weight;
            onPrint.convertTo(weight, CV_32F, 1.0 / 255.0);
            ::cv::cvtColor(weight, weight, ::cv::COLOR_GRAY2BGR);
            frame += light.mul(weight);
        }
        if (effects.lightChange > 0.0) {
            // Slow clouds: the light falls and comes back, and sweeps across meanwhile.
            const double wave = std::sin(std::numbers::pi * t0 / total);
            const double fall = 1.0 - effects.lightChange * wave * wave;
            const double sweep =
                0.5 * effects.lightChange * std::sin(2.0 * std::numbers::pi * t0 / total);
            ::cv::Mat ramp(1, kFrame.width, CV_32F);
            for (int x = 0; x < kFrame.width; ++x) {
                ramp.at<float>(x) = static_cast<float>(
                    fall * (1.0 + sweep * (x - 0.5 * kFrame.width) / (0.5 * kFrame.width)));
            }
            ::cv::Mat ramp3;
            ::cv::cvtColor(::cv::repeat(ramp, kFrame.height, 1), ramp3, ::cv::COLOR_GRAY2BGR);
            frame = frame.mul(ramp3);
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
        out.truth = tracking_test::Corners(truthH * cardToPrint, cardSize);
        for (size_t c = 0; c < 4 && effects.readout > 0.0; ++c) {
            for (int pass = 0; pass < 2; ++pass) {
                const double dt =
                    effects.readout * (out.truth[c].y / (kFrame.height - 1) - 0.5) / FPS;
                const ::cv::Matx33d then =
                    tracking_test::PlacementHomography(print.size(), kFrame, at(t0 + dt));
                out.truth[c] = tracking_test::Corners(then * cardToPrint, cardSize)[c];
            }
        }
        each(out);
    }
}

}  // namespace camera_like
