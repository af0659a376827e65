// Screenshot benchmark: JPEG encoding of a phone-sized frame at quality 100 with libjpeg-turbo
// against stb_image_write in the same run, and the capture path's own work (reading the screen
// into a texture and building its mipmaps, without the encode).
//
//   morvanta-screenshot-bench [--rounds N] [--width W] [--height H]
//
// Each measure runs in turn with the others, round after round, and the medians are printed with
// the goals: libjpeg-turbo at least 5x faster than stb and at most 25 ms; the capture path at
// most 5 ms. Exit status 0 when every goal is met, 1 otherwise. Run it pinned to one core
// (taskset -c 2 ...) for figures of one core.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend/jpeg/TurboJpegEncoder.h"
#include "engine/BuildInfo.h"
#include "engine/Engine.h"
#include "engine/render/ImageTexture.h"
#include "engine/render/ScreenCapture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A frame like a screenshot: a sky-to-ground gradient, a textured "card", a large soft shape and
// some noise, so that neither encoder meets a flat picture.
std::vector<uint8_t> SyntheticFrame(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int noise = static_cast<int>(seed >> 28) - 8;
            float fy = static_cast<float>(y) / height;
            float fx = static_cast<float>(x) / width;
            float r = 120 + 100 * fy, g = 160 + 60 * std::sin(fx * 6.0f), b = 220 - 120 * fy;
            if (fy > 0.55f && fy < 0.8f && fx > 0.15f && fx < 0.85f) {
                bool check = ((x / 24) + (y / 24)) % 2 == 0;
                r = check ? 240 : 40;
                g = check ? 230 : 90;
                b = check ? 200 : 60;
            }
            float dx = fx - 0.5f, dy = fy - 0.45f;
            if (dx * dx + dy * dy * 0.3f < 0.03f) {
                r = 60 + 40 * fx;
                g = 140;
                b = 70;
            }
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(r) + noise, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(g) + noise, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(static_cast<int>(b) + noise, 0, 255));
            p[3] = 255;
        }
    }
    return rgba;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15, width = 1080, height = 1920;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](int& out) {
            if (i + 1 >= argc || (out = std::atoi(argv[++i])) <= 0) {
                std::fprintf(stderr, "morvanta-screenshot-bench: %s needs a positive number\n",
                             a.c_str());
                std::exit(2);
            }
        };
        if (a == "--rounds") {
            value(rounds);
        } else if (a == "--width") {
            value(width);
        } else if (a == "--height") {
            value(height);
        } else if (a == "--version") {
            std::printf("morvanta-screenshot-bench %s\n", engine::build::VERSION);
            return 0;
        } else if (a == "--help" || a == "-h") {
            std::puts(
                "usage: morvanta-screenshot-bench [--rounds N] [--width W] [--height H] "
                "[--version]");
            return 0;
        } else {
            std::fprintf(stderr, "morvanta-screenshot-bench: unknown option %s (see --help)\n",
                         a.c_str());
            return 2;
        }
    }

    std::vector<uint8_t> frame = SyntheticFrame(width, height);
    backend::TurboJpegEncoder turbo;
    engine::EngineConfig config;
    config.screenWidth = width;
    config.screenHeight = height;
    config.echoLog = false;
    config.app.persistentDataPath = std::filesystem::temp_directory_path();
    engine::Engine engine(config);

    std::vector<double> turboMs, stbMs, captureMs;
    size_t turboBytes = 0, stbBytes = 0;
    std::shared_ptr<engine::ImageTexture> previous;
    for (int round = 0; round < rounds + 1; ++round) {  // round 0 warms up
        auto t0 = Clock::now();
        std::string a = turbo.EncodeRgba(frame.data(), width, height, 100);
        auto t1 = Clock::now();
        std::string b;
        stbi_write_jpg_to_func(AppendBytes, &b, width, height, 4, frame.data(), 100);
        auto t2 = Clock::now();
        // The capture path: the previous screenshot released, the screen read, mipmaps built.
        if (previous) {
            previous->Release();
        }
        previous = engine::CaptureScreen(engine);
        previous->BuildMipmaps();
        previous->MarkChanged();
        auto t3 = Clock::now();
        if (round > 0) {
            turboMs.push_back(Ms(t1 - t0));
            stbMs.push_back(Ms(t2 - t1));
            captureMs.push_back(Ms(t3 - t2));
        }
        turboBytes = a.size();
        stbBytes = b.size();
    }

    double turbo50 = Median(turboMs), stb50 = Median(stbMs), capture50 = Median(captureMs);
    double ratio = stb50 / turbo50;
    bool turboOk = ratio >= 5.0 && turbo50 <= 25.0;
    bool captureOk = capture50 <= 5.0;
    std::printf("frame %dx%d, quality 100, %d rounds (medians)\n", width, height, rounds);
    std::printf("  libjpeg-turbo   %7.2f ms  %8zu bytes\n", turbo50, turboBytes);
    std::printf("  stb_image_write %7.2f ms  %8zu bytes\n", stb50, stbBytes);
    std::printf("  ratio stb / libjpeg-turbo: %.2fx (goal >= 5x, turbo <= 25 ms): %s\n", ratio,
                turboOk ? "met" : "NOT met");
    std::printf("  capture path without encode: %.2f ms (goal <= 5 ms): %s\n", capture50,
                captureOk ? "met" : "NOT met");
    return turboOk && captureOk ? 0 : 1;
}
