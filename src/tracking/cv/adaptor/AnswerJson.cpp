/*
 * Turns a tracker service's answer into JSON and back, so that both ends agree on one layout.
 * Writing flattens each found target's pose and corners into plain number arrays; reading rebuilds
 * them with the same index order, so a change to one function needs the matching change in the
 * other. Reading checks the array sizes itself and leaves missing fields and wrong types to the
 * JSON library's exceptions, which it turns into an error sentence.
 */
#include "tracking/cv/adaptor/AnswerJson.h"

namespace tracking::cv {

nlohmann::json AnswerToJson(const TrackerService::Answer& answer) {
    nlohmann::json found = nlohmann::json::array();
    for (const FoundTarget& target : answer.result.All()) {
        nlohmann::json pose = nlohmann::json::array();
        // The outer loop runs over columns because glm indexes a matrix column first; the
        // translation therefore lands in values 12 to 14.
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                pose.push_back(target.pose[column][row]);
            }
        }
        nlohmann::json corners = nlohmann::json::array();
        for (const glm::vec2& c : target.corners) {
            corners.push_back(c.x);
            corners.push_back(c.y);
        }
        found.push_back(
            {{"name", target.name}, {"id", target.id}, {"pose", pose}, {"corners", corners}});
    }
    // In these braces a list of string-keyed pairs becomes a JSON object, while the four bare
    // numbers of the intrinsics become an array.
    const CameraIntrinsics& k = answer.intrinsics;
    return {{"frame", answer.frame},
            {"seconds", answer.seconds},
            {"generation", answer.generation},
            {"intrinsics", {k.fx, k.fy, k.cx, k.cy}},
            {"focalEstimated", answer.focalEstimated},
            {"detectionRan", answer.detectionRan},
            {"trackMs", answer.trackMs},
            {"found", found}};
}

bool AnswerFromJson(const nlohmann::json& json, TrackerService::Answer& answer,
                    std::string& error) {
    try {
        // Filled separately and moved into the caller's answer at the very end, so a failure
        // halfway leaves that answer untouched.
        TrackerService::Answer out;
        out.frame = json.at("frame").get<int64_t>();
        out.seconds = json.at("seconds").get<double>();
        out.generation = json.at("generation").get<uint64_t>();
        const auto& k = json.at("intrinsics");
        // The size is checked first because indexing a const JSON array past its end is undefined
        // and throws nothing.
        if (!k.is_array() || k.size() != 4) {
            error = "the answer's intrinsics are not four numbers";
            return false;
        }
        out.intrinsics.fx = k[0].get<double>();
        out.intrinsics.fy = k[1].get<double>();
        out.intrinsics.cx = k[2].get<double>();
        out.intrinsics.cy = k[3].get<double>();
        // These three may be absent and then take the default given here; a value of the wrong
        // type still throws.
        out.focalEstimated = json.value("focalEstimated", false);
        out.detectionRan = json.value("detectionRan", false);
        out.trackMs = json.value("trackMs", 0.0);
        std::vector<FoundTarget> found;
        for (const auto& t : json.at("found")) {
            FoundTarget target;
            target.name = t.at("name").get<std::string>();
            target.id = t.at("id").get<std::string>();
            const auto& pose = t.at("pose");
            const auto& corners = t.at("corners");
            if (!pose.is_array() || pose.size() != 16 || !corners.is_array() ||
                corners.size() != 8) {
                error = "a found card's pose or corners have the wrong number of values";
                return false;
            }
            for (int column = 0; column < 4; ++column) {
                for (int row = 0; row < 4; ++row) {
                    // Column 3, row 1 reads value 3 * 4 + 1 = 13, the y translation.
                    target.pose[column][row] = pose[column * 4 + row].get<float>();
                }
            }
            for (int i = 0; i < 4; ++i) {
                // Corner 2 (bottom-right) takes values 4 and 5.
                target.corners[i] = {corners[i * 2].get<float>(), corners[i * 2 + 1].get<float>()};
            }
            found.push_back(std::move(target));
        }
        out.result = TrackingResult(std::move(found));
        answer = std::move(out);
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not a tracker's answer: ") + e.what();
        return false;
    }
}

}  // namespace tracking::cv
