/*
 * Gives the worker's script a plain C interface to one TrackerService, which all the calls share.
 * Targets and options go into it, and each grey frame passed to it comes back as JSON text.
 * Numbers that can exceed an int, such as the frame index and the generation, arrive as doubles.
 */
#include "backend/web/WebTrackerWorker.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "tracking/cv/adaptor/AnswerJson.h"
#include "tracking/cv/adaptor/TrackerService.h"

namespace {

// Made at the first message, which may come before the program's main has run.
std::unique_ptr<tracking::cv::TrackerService>& Service() {
    static std::unique_ptr<tracking::cv::TrackerService> service =
        std::make_unique<tracking::cv::TrackerService>();
    return service;
}

char* Copy(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace

namespace webworker {
void Serve() {
    Service();
}
}  // namespace webworker

extern "C" {

// Returns null on success, otherwise the reason as text from malloc, which the caller has to free.
EMSCRIPTEN_KEEPALIVE char* morvanta_worker_add_target(const uint8_t* bytes, int size,
                                                      const char* label) {
    std::string error;
    std::vector<uint8_t> data(bytes, bytes + std::max(size, 0));
    if (!Service() || !Service()->AddTarget(data, label ? label : "tracker data", error)) {
        return Copy(error.empty() ? "the tracker is not running" : error);
    }
    return nullptr;
}

EMSCRIPTEN_KEEPALIVE void morvanta_worker_configure(int running, int mode, int jitter,
                                                    double generation) {
    if (!Service()) {
        return;
    }
    tracking::cv::TrackerService::Options options;
    options.running = running != 0;
    options.mode = mode == 1   ? tracking::TrackingOption::Extended
                   : mode == 2 ? tracking::TrackingOption::MultiTarget
                               : tracking::TrackingOption::Normal;
    options.jitterReduction = jitter != 0;
    // A double holds whole numbers exactly up to 2^53, so the generation survives the trip from
    // the script.
    options.generation = static_cast<uint64_t>(generation);
    Service()->Configure(options);
}

EMSCRIPTEN_KEEPALIVE char* morvanta_worker_track(const uint8_t* grey, int width, int height,
                                                 double index, double seconds, double zoom) {
    if (!Service() || width <= 0 || height <= 0) {
        return Copy("{}");
    }
    // The matrix wraps the caller's pixels without copying them, so the buffer must stay valid
    // during Track and hold width times height bytes without row padding: 640 by 480 needs 307200.
    const ::cv::Mat frame(height, width, CV_8UC1, const_cast<uint8_t*>(grey));
    const tracking::cv::TrackerService::Answer answer =
        Service()->Track(frame, static_cast<int64_t>(index), seconds, {}, zoom);
    return Copy(tracking::cv::AnswerToJson(answer).dump());
}

}  // extern "C"
