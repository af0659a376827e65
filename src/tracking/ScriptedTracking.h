#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "tracking/ScriptedCamera.h"
#include "tracking/TrackingSystem.h"

namespace tracking {

// A tracking system that finds what the test says is in view.
//
//     ScriptedTracking tracking;
//     tracking.DeclareTrackerFile("cards.mtd", {"trex", "spinosaurus"});
//     tracking.Show("trex", ScriptedTracking::FacingCamera({0.0f, 0.0f, -0.3f}));
//     ... the code under test adds and loads "cards.mtd", starts camera and tracker ...
//     tracking.Refresh();   // what the engine's per-frame driver does
//
// A shown target is found in a state only as the real tracker would find it: its tracker data
// is loaded, the camera runs and the tracker runs. In the modes Normal and Extended only the first
// shown target (in the order of Show calls) is found; MultiTarget finds all of them. Each state is
// computed from the script at the moment of the Refresh() or UpdateState() call. Jitter reduction
// changes nothing here.
//
// Every operation is appended to one call log, e.g.
// "data.add(cards.mtd,package);data.load;camera.start=0;tracker.start;option(multi-target);"
// "refresh;update;tracker.stop;camera.stop;", so a test can check the order with one comparison.
class ScriptedTracking : public TrackingSystem {
public:
    ScriptedTracking();

    // [SECTION] TrackingSystem
    void SetMessageSink(TrackingMessageSink sink) override { _sink = std::move(sink); }
    void AddTrackerData(const std::string& file, bool inAppPackage) override;
    bool LoadTrackerData() override;
    std::vector<std::string> LoadErrors() const override { return _loadErrors; }
    std::vector<std::string> TargetNames() const override;
    CameraDevice& Camera() override { return _camera; }
    void StartTracker(TrackerKind kind) override;
    void StopTracker() override;
    void DestroyTracker() override;
    bool IsTrackerRunning() const override { return _trackerRunning; }
    void SetTrackingOption(TrackingOption option) override;
    TrackingOption Mode() const override { return _mode; }
    bool JitterReduction() const override { return _jitterReduction; }
    void Refresh() override;
    std::shared_ptr<const TrackingState> CurrentState() const override { return _current; }
    std::shared_ptr<const TrackingState> UpdateState() override;

    // [SECTION] script: tracker data
    // The targets a tracker data file holds. An undeclared file that is loaded holds one target
    // named after the file's stem ("dir/trex.mtd" holds "trex").
    void DeclareTrackerFile(const std::string& file, std::vector<std::string> targetNames);
    // Loading this file fails with `error` (reported like a real read error).
    void FailTrackerFile(const std::string& file, std::string error);

    // [SECTION] script: what is in view
    // Puts the target in view at `pose` (card space to camera space, see FoundTarget), or moves
    // it there when it is already shown. `corners` are passed through to the found target.
    void Show(const std::string& name, const glm::mat4& pose,
              const std::array<glm::vec2, 4>& corners = {});
    void Hide(const std::string& name);
    void HideAll();
    // Off: the running camera stops delivering frames (a webcam unplugged, a video at its end):
    // Refresh() then changes nothing, as with the real camera. On again: frames come.
    void SetFramesDelivered(bool delivered) { _framesDelivered = delivered; }
    // The picture that the following states carry (default: 16×12 mid grey).
    void SetImage(CameraImage image);
    // A pose of a card facing the camera squarely (its printed face towards the camera, its top
    // edge up in the image) with its centre at `position` in camera space (metres, -z in front).
    static glm::mat4 FacingCamera(const glm::vec3& position);

    // [SECTION] record
    ScriptedCamera& ScriptCamera() { return _camera; }
    const std::string& Calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }
    // The (file, inAppPackage) pairs of every AddTrackerData call, in order.
    const std::vector<std::pair<std::string, bool>>& AddedFiles() const { return _addedFiles; }
    int RefreshCalls() const { return _refreshCalls; }
    int UpdateCalls() const { return _updateCalls; }

private:
    struct Shown {
        std::string name;
        glm::mat4 pose;
        std::array<glm::vec2, 4> corners;
    };
    std::shared_ptr<const TrackingState> MakeState();
    void Report(TrackingMessageLevel level, const std::string& text);

    TrackingMessageSink _sink;
    std::string _calls;
    ScriptedCamera _camera;
    std::map<std::string, std::vector<std::string>> _declaredFiles;
    std::map<std::string, std::string> _failingFiles;
    std::vector<std::pair<std::string, bool>> _addedFiles;
    std::vector<std::string> _queue;
    std::vector<std::string> _loadErrors;
    std::vector<std::string> _loadedTargets;
    bool _trackerRunning = false;
    TrackingOption _mode = TrackingOption::Normal;
    bool _jitterReduction = false;
    std::vector<Shown> _shown;
    std::shared_ptr<const CameraImage> _image;
    std::shared_ptr<const TrackingState> _current;
    int64_t _frame = -1;
    int _refreshCalls = 0;
    bool _framesDelivered = true;
    int _updateCalls = 0;
};

}  // namespace tracking
