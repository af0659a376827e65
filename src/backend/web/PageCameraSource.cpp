/*
 * Connects the tracker's camera interface to a camera object that the page keeps in
 * Module.morvantaCamera, through small JavaScript functions. Read polls for a frame newer than the
 * last accepted answer, copies its pixels and its JSON answer, and keeps that answer as the
 * threshold for the next poll. Targets and options travel the other way, from the app to the page.
 */
#include "backend/web/PageCameraSource.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "tracking/cv/adaptor/AnswerJson.h"

namespace {

// clang-format off
EM_JS(int, morvanta_camera_open, (), {
    return Module.morvantaCamera ? Module.morvantaCamera.open() : 0;
});

EM_JS(void, morvanta_camera_close, (), {
    if (Module.morvantaCamera) Module.morvantaCamera.close();
});

// The newest answered frame's number, or -1 when none is newer than `after`; its size in `size`.
EM_JS(double, morvanta_camera_newest, (double after, int* size), {
    var f = Module.morvantaCamera && Module.morvantaCamera.newest(after);
    if (!f) return -1;
    HEAP32[size >> 2] = f.width;
    HEAP32[(size >> 2) + 1] = f.height;
    return f.index;
});

// Copies that frame's RGBA picture to `rgba`; returns its answer as JSON (to be freed).
EM_JS(char*, morvanta_camera_copy, (uint8_t* rgba), {
    var f = Module.morvantaCamera.take();
    HEAPU8.set(f.rgba, rgba);
    return allocateUTF8(f.answer);
});

// allocateUTF8 returns malloc'd memory that the caller owns; passing the result through Take frees
// it.
EM_JS(char*, morvanta_camera_problem, (), {
    var c = Module.morvantaCamera;
    return allocateUTF8((c && c.problem) || "");
});

EM_JS(char*, morvanta_camera_label, (), {
    var c = Module.morvantaCamera;
    return allocateUTF8((c && c.label) || "");
});

// HEAP32 is indexed in 4-byte units, so the byte address is shifted right by two; `size` must have
// room for two ints.
EM_JS(void, morvanta_camera_size, (int* size), {
    var c = Module.morvantaCamera;
    HEAP32[size >> 2] = c ? c.width : 0;
    HEAP32[(size >> 2) + 1] = c ? c.height : 0;
});

// Without a camera object the answer is 1, which leaves SetZoom only one value to choose.
EM_JS(double, morvanta_camera_max_zoom, (), {
    return Module.morvantaCamera ? Module.morvantaCamera.maxZoom() : 1;
});

EM_JS(double, morvanta_camera_set_zoom, (double zoom), {
    return Module.morvantaCamera ? Module.morvantaCamera.setZoom(zoom) : 1;
});

EM_JS(void, morvanta_camera_send_target, (const char* label, const uint8_t* bytes, int size), {
    if (Module.morvantaCamera) {
        // slice copies the bytes out of the program's heap, so the page's array stays valid after
        // the caller's vector is gone.
        Module.morvantaCamera.sendTarget(UTF8ToString(label), HEAPU8.slice(bytes, bytes + size));
    }
});

EM_JS(void, morvanta_camera_send_options, (int running, int mode, int jitter, double generation), {
    if (Module.morvantaCamera) {
        Module.morvantaCamera.sendOptions({running : !!running, mode : mode, jitter : !!jitter,
                                           generation : generation});
    }
});
// clang-format on

std::string Take(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace

PageCameraSource::PageCameraSource() = default;

PageCameraSource::~PageCameraSource() {
    Close();
}

bool PageCameraSource::Open(std::string& error) {
    if (_open) {
        return true;
    }
    if (!morvanta_camera_open()) {
        // When the page has no camera object, the problem text is empty too, and the general
        // sentence below is used.
        error = Take(morvanta_camera_problem());
        if (error.empty()) {
            error = "this browser gives the app no camera";
        }
        return false;
    }
    _open = true;
    // Drops the last session's answer along with its frame number, which would otherwise hide new
    // frames numbered at or below it.
    _answer = {};
    return true;
}

void PageCameraSource::Close() {
    if (_open) {
        morvanta_camera_close();
        _open = false;
    }
}

bool PageCameraSource::Read(tracking::cv::CameraFrame& frame) {
    if (!_open) {
        return false;
    }
    int size[2] = {0, 0};
    // After an accepted answer for frame 41, only frame 42 or later is reported.
    const double index = morvanta_camera_newest(static_cast<double>(_answer.frame), size);
    if (index < 0 || size[0] <= 0 || size[1] <= 0) {
        return false;
    }
    // Must be sized before the copy, which writes to this address without knowing the buffer's
    // length. A 640 x 480 frame takes 1,228,800 bytes.
    _rgba.resize(static_cast<size_t>(size[0]) * size[1] * 4);
    std::string json = Take(morvanta_camera_copy(_rgba.data()));
    tracking::cv::TrackerService::Answer answer;
    std::string error;
    // The `false` makes parse return a discarded value for malformed text instead of throwing. A
    // rejected answer leaves both `frame` and _answer as they were.
    if (!tracking::cv::AnswerFromJson(nlohmann::json::parse(json, nullptr, false), answer, error)) {
        return false;
    }
    // Wraps _rgba without copying, rows before columns; the conversion then writes to the frame's
    // own image.
    const ::cv::Mat rgba(size[1], size[0], CV_8UC4, _rgba.data());
    ::cv::cvtColor(rgba, frame.image, ::cv::COLOR_RGBA2BGR);
    frame.index = answer.frame;
    frame.seconds = answer.seconds;
    frame.truth.clear();
    // Moved last, since the fields above are still read from it.
    _answer = std::move(answer);
    return true;
}

::cv::Size PageCameraSource::FrameSize() const {
    int size[2] = {0, 0};
    morvanta_camera_size(size);
    return {size[0], size[1]};
}

std::string PageCameraSource::Describe() const {
    std::string label = Take(morvanta_camera_label());
    return label.empty() ? "the phone's camera" : "the phone's camera (" + label + ")";
}

float PageCameraSource::MaxZoom() const {
    return static_cast<float>(morvanta_camera_max_zoom());
}

bool PageCameraSource::SetZoom(float zoom) {
    // std::clamp would let NaN through, so it is refused here, as are infinities.
    if (!std::isfinite(zoom)) {
        return false;
    }
    // Keeps the zoom the page reports, which may differ from the one requested. With a maximum of
    // 4, a request for 9 is sent as 4 and one for 0.5 as 1.
    _zoom = static_cast<float>(morvanta_camera_set_zoom(std::clamp(zoom, 1.0f, MaxZoom())));
    return true;
}

void PageCameraSource::SendTargets(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    for (const auto& [label, bytes] : files) {
        morvanta_camera_send_target(label.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    }
}

void PageCameraSource::SendOptions(const tracking::cv::TrackerService::Options& options) {
    // The generation crosses as a double, which holds whole numbers exactly up to 2^53.
    morvanta_camera_send_options(options.running ? 1 : 0, static_cast<int>(options.mode),
                                 options.jitterReduction ? 1 : 0,
                                 static_cast<double>(options.generation));
}

std::string PageCameraSource::Problem() const {
    return Take(morvanta_camera_problem());
}
