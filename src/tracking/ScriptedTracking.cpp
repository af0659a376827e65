/*
 * Stands in for a tracker by computing states from a script. Files pass from AddTrackerData
 * through the queue to LoadTrackerData, which turns them into target names; MakeState then matches
 * those names with the shown targets. Refresh advances the frame number before making a state,
 * while UpdateState makes one for the same frame. Operations of the system and its camera share
 * one log, so their relative order can be compared.
 */
#include "tracking/ScriptedTracking.h"

#include <algorithm>
#include <filesystem>

namespace tracking {

// The camera keeps the address of _calls and appends to it directly, so its entries fall between
// the tracker's in call order.
ScriptedTracking::ScriptedTracking() : _camera(&_calls) {
    CameraImage grey;
    grey.width = 16;
    grey.height = 12;
    grey.rgb.assign(static_cast<size_t>(grey.width * grey.height * 3), 128);
    _image = std::make_shared<CameraImage>(std::move(grey));
}

// [SECTION] tracker data

void ScriptedTracking::AddTrackerData(const std::string& file, bool inAppPackage) {
    _calls += "data.add(" + file + (inAppPackage ? ",package);" : ",path);");
    _addedFiles.emplace_back(file, inAppPackage);
    _queue.push_back(file);
}

bool ScriptedTracking::LoadTrackerData() {
    _calls += "data.load;";
    _loadErrors.clear();
    for (const std::string& file : _queue) {
        // A file set to fail does so even if it is also declared. It leaves the queue like the
        // others, so another attempt needs a new AddTrackerData call.
        if (auto failing = _failingFiles.find(file); failing != _failingFiles.end()) {
            _loadErrors.push_back(failing->second);
            Report(TrackingMessageLevel::Error, failing->second);
            continue;
        }
        std::vector<std::string> names;
        if (auto declared = _declaredFiles.find(file); declared != _declaredFiles.end()) {
            names = declared->second;
        } else {
            names.push_back(std::filesystem::path(file).stem().string());
        }
        for (const std::string& name : names) {
            // A name already loaded is not added again. Names keep their positions, from which
            // MakeState derives the ids.
            if (std::find(_loadedTargets.begin(), _loadedTargets.end(), name) ==
                _loadedTargets.end()) {
                _loadedTargets.push_back(name);
            }
        }
    }
    _queue.clear();
    // An empty queue also counts as success.
    return _loadErrors.empty();
}

std::vector<std::string> ScriptedTracking::TargetNames() const {
    return _loadedTargets;
}

void ScriptedTracking::DeclareTrackerFile(const std::string& file,
                                          std::vector<std::string> targetNames) {
    _declaredFiles[file] = std::move(targetNames);
}

void ScriptedTracking::FailTrackerFile(const std::string& file, std::string error) {
    _failingFiles[file] = std::move(error);
}

// [SECTION] tracker

void ScriptedTracking::StartTracker(TrackerKind /*kind*/) {
    _calls += "tracker.start;";
    _trackerRunning = true;
}

void ScriptedTracking::StopTracker() {
    _calls += "tracker.stop;";
    _trackerRunning = false;
}

// Only the running flag changes: loaded targets, mode and jitter reduction outlive the tracker.
void ScriptedTracking::DestroyTracker() {
    _calls += "tracker.destroy;";
    _trackerRunning = false;
}

void ScriptedTracking::SetTrackingOption(TrackingOption option) {
    _calls += std::string("option(") + TrackingOptionName(option) + ");";
    if (option == TrackingOption::JitterReduction) {
        _jitterReduction = true;
    } else {
        _mode = option;
    }
}

// [SECTION] states

void ScriptedTracking::Refresh() {
    _calls += "refresh;";
    ++_refreshCalls;
    // The call is logged and counted even when no frame comes; the frame number and the current
    // state then stay as they were.
    if (!_camera.IsStarted() || !_framesDelivered) {
        return;
    }
    ++_frame;
    _current = MakeState();
}

std::shared_ptr<const TrackingState> ScriptedTracking::UpdateState() {
    _calls += "update;";
    ++_updateCalls;
    // The frame number is not advanced, so a Show or Hide since the last Refresh() takes effect
    // within the same frame.
    _current = MakeState();
    return _current;
}

std::shared_ptr<const TrackingState> ScriptedTracking::MakeState() {
    // Before the first delivered frame the state has frame -1 and an empty picture, even if
    // SetImage was called.
    if (_frame < 0) {
        return std::make_shared<TrackingState>();
    }
    std::vector<FoundTarget> found;
    // With the camera or tracker stopped, the state still carries the last frame number and the
    // picture, but no targets.
    if (_camera.IsStarted() && _trackerRunning) {
        for (const Shown& shown : _shown) {
            auto loaded = std::find(_loadedTargets.begin(), _loadedTargets.end(), shown.name);
            if (loaded == _loadedTargets.end()) {
                continue;
            }
            FoundTarget target;
            target.name = shown.name;
            // The id comes from the load order, not the order shown: with "trex" and "spinosaurus"
            // loaded in that order, "spinosaurus" is "target-1" even when shown first.
            target.id = "target-" + std::to_string(loaded - _loadedTargets.begin());
            target.pose = shown.pose;
            target.corners = shown.corners;
            found.push_back(std::move(target));
            // The break follows a target that was found, so a shown but unloaded one does not use
            // up the single place.
            if (_mode != TrackingOption::MultiTarget) {
                break;
            }
        }
    }
    // Camera time runs at 30 frames per second: frame 45 is at 1.5 s.
    return std::make_shared<TrackingState>(_frame, _frame / 30.0, _image,
                                           TrackingResult(std::move(found)));
}

// [SECTION] script: what is in view

void ScriptedTracking::Show(const std::string& name, const glm::mat4& pose,
                            const std::array<glm::vec2, 4>& corners) {
    // Moving a shown target keeps its place in the order; Hide followed by Show puts it last,
    // which can change the target found in the single-target modes.
    for (Shown& shown : _shown) {
        if (shown.name == name) {
            shown.pose = pose;
            shown.corners = corners;
            return;
        }
    }
    _shown.push_back({name, pose, corners});
}

void ScriptedTracking::Hide(const std::string& name) {
    std::erase_if(_shown, [&](const Shown& shown) { return shown.name == name; });
}

void ScriptedTracking::HideAll() {
    _shown.clear();
}

void ScriptedTracking::SetImage(CameraImage image) {
    // A new picture is allocated, so states made earlier keep the one they hold.
    _image = std::make_shared<CameraImage>(std::move(image));
}

glm::mat4 ScriptedTracking::FacingCamera(const glm::vec3& position) {
    // Card +X stays camera +X, card +Y (out of the face) points at the camera (+Z), card +Z
    // (towards the bottom edge) points down in the image (-Y).
    glm::mat4 pose(1.0f);
    // glm indexes columns, so each line says where one card axis goes. At position (0, 0, -0.3),
    // the card point (0, 0, 0.05) near the bottom edge lands at (0, -0.05, -0.3).
    pose[0] = glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
    pose[1] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    pose[2] = glm::vec4(0.0f, -1.0f, 0.0f, 0.0f);
    pose[3] = glm::vec4(position, 1.0f);
    return pose;
}

void ScriptedTracking::Report(TrackingMessageLevel level, const std::string& text) {
    // Calling an empty std::function would throw, so without a sink the message is dropped.
    if (_sink) {
        _sink(level, text);
    }
}

}  // namespace tracking
