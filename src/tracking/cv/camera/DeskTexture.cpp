#include "tracking/cv/camera/DeskTexture.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace tracking::cv {

namespace {

// Smooth noise in [0, 1]: a grid of random values of `cells` scaled up with cubic interpolation.
::cv::Mat SmoothNoise(::cv::Size size, ::cv::Size cells, ::cv::RNG& rng) {
    ::cv::Mat low(std::max(2, cells.height), std::max(2, cells.width), CV_32F);
    rng.fill(low, ::cv::RNG::UNIFORM, 0.0, 1.0);
    ::cv::Mat out;
    ::cv::resize(low, out, size, 0, 0, ::cv::INTER_CUBIC);
    return out;
}

::cv::Mat Wood(::cv::Size size, ::cv::RNG& rng) {
    const int w = size.width, h = size.height;
    ::cv::Mat shade(size, CV_32F);
    // Long streaks along the boards, a wavy ring pattern, and fine fibres.
    const ::cv::Mat streaks = SmoothNoise(size, {4, h / 6}, rng);
    const ::cv::Mat warp = SmoothNoise(size, {6, 5}, rng);
    const ::cv::Mat fibres = SmoothNoise(size, {w / 3, h / 2}, rng);
    const int boards = 3 + rng.uniform(0, 3);
    std::vector<int> seams;
    for (int i = 1; i < boards; ++i) {
        seams.push_back(h * i / boards + rng.uniform(-h / 20, h / 20 + 1));
    }
    std::vector<float> boardTone(boards + 1), boardOffset(boards + 1);
    for (int i = 0; i <= boards; ++i) {
        boardTone[i] = static_cast<float>(rng.uniform(0.85, 1.08));
        boardOffset[i] = static_cast<float>(rng.uniform(0.0, 100.0));
    }
    const float ringFrequency = static_cast<float>(rng.uniform(0.10, 0.16));
    for (int y = 0; y < h; ++y) {
        const int board =
            static_cast<int>(std::upper_bound(seams.begin(), seams.end(), y) - seams.begin());
        const float* s = streaks.ptr<float>(y);
        const float* wp = warp.ptr<float>(y);
        const float* f = fibres.ptr<float>(y);
        float* out = shade.ptr<float>(y);
        for (int x = 0; x < w; ++x) {
            const float ring =
                0.5f + 0.5f * std::sin(ringFrequency * (y + boardOffset[board]) + 18.0f * wp[x]);
            out[x] = boardTone[board] * (0.72f + 0.16f * ring + 0.14f * s[x] + 0.06f * f[x]);
        }
    }
    // Knots: dark rings stretched along the grain.
    const int knots = rng.uniform(1, 4);
    for (int i = 0; i < knots; ++i) {
        // One draw per statement: the order of a call's arguments is the compiler's choice, and
        // the same seed must make the same desk whatever built it.
        const int cy = rng.uniform(0, h);
        const int cx = rng.uniform(0, w);
        const ::cv::Point c(cx, cy);
        const int r = rng.uniform(std::max(3, h / 60), std::max(4, h / 25));
        for (int k = 3; k >= 1; --k) {
            ::cv::ellipse(shade, c, {r * k * 2, r * k}, 0, 0, 360, ::cv::Scalar(0.55 + 0.08 * k),
                          std::max(1, r / 2), ::cv::LINE_AA);
        }
        ::cv::ellipse(shade, c, {r, r / 2 + 1}, 0, 0, 360, ::cv::Scalar(0.45), ::cv::FILLED,
                      ::cv::LINE_AA);
    }
    for (int y : seams) {
        ::cv::line(shade, {0, y}, {w - 1, y}, ::cv::Scalar(0.35), 2, ::cv::LINE_AA);
    }
    // Warm brown, darker where the shade is low.
    const ::cv::Vec3f tint(0.38f, 0.58f, 0.82f);  // BGR
    ::cv::Mat bgr(size, CV_8UC3);
    for (int y = 0; y < h; ++y) {
        const float* s = shade.ptr<float>(y);
        ::cv::Vec3b* out = bgr.ptr<::cv::Vec3b>(y);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                out[x][c] = ::cv::saturate_cast<uchar>(235.0f * tint[c] * s[x]);
            }
        }
    }
    return bgr;
}

::cv::Mat Paper(::cv::Size size, ::cv::RNG& rng) {
    const int w = size.width, h = size.height;
    const ::cv::Mat blotches = SmoothNoise(size, {5, 4}, rng);
    const ::cv::Mat grain = SmoothNoise(size, {w / 2, h / 2}, rng);
    ::cv::Mat bgr(size, CV_8UC3);
    const ::cv::Vec3f tint(0.86f, 0.92f, 0.95f);
    for (int y = 0; y < h; ++y) {
        const float* b = blotches.ptr<float>(y);
        const float* g = grain.ptr<float>(y);
        ::cv::Vec3b* out = bgr.ptr<::cv::Vec3b>(y);
        for (int x = 0; x < w; ++x) {
            const float v = 0.9f + 0.07f * b[x] + 0.05f * g[x];
            for (int c = 0; c < 3; ++c) {
                out[x][c] = ::cv::saturate_cast<uchar>(250.0f * tint[c] * v);
            }
        }
    }
    // A few faint pencil strokes, as on a used desk pad.
    const int strokes = rng.uniform(2, 6);
    for (int i = 0; i < strokes; ++i) {
        const int ay = rng.uniform(0, h);  // one draw per statement, as above
        const int ax = rng.uniform(0, w);
        const int by = ay + rng.uniform(-h / 8, h / 8);
        const int bx = ax + rng.uniform(-w / 4, w / 4);
        const ::cv::Point a(ax, ay), b(bx, by);
        ::cv::line(bgr, a, b, ::cv::Scalar(150, 150, 155), 1, ::cv::LINE_AA);
    }
    return bgr;
}

}  // namespace

::cv::Mat DeskTexture::Make(::cv::Size size, DeskKind kind, uint64_t seed) {
    ::cv::RNG rng(seed ^ 0x3d5e7a9b1c2f4860ull);
    return kind == DeskKind::Paper ? Paper(size, rng) : Wood(size, rng);
}

}  // namespace tracking::cv
