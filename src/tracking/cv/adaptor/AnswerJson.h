#pragma once

#include <nlohmann/json.hpp>

#include "tracking/cv/adaptor/TrackerService.h"

namespace tracking::cv {

// A tracker service's answer as JSON, the form it crosses between a Web Worker and the page in:
//   {"frame": 12, "seconds": 0.4, "generation": 3, "intrinsics": [fx, fy, cx, cy],
//    "focalEstimated": true, "detectionRan": false, "trackMs": 1.2,
//    "found": [{"name": "trex", "id": "target-0", "pose": [16 numbers, column by column],
//               "corners": [x0, y0, x1, y1, x2, y2, x3, y3]}]}
nlohmann::json AnswerToJson(const TrackerService::Answer& answer);
// False with `error` for JSON that is not such an answer.
bool AnswerFromJson(const nlohmann::json& json, TrackerService::Answer& answer, std::string& error);

}  // namespace tracking::cv
