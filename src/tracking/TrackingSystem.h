#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tracking/CameraDevice.h"
#include "tracking/TrackingOption.h"
#include "tracking/TrackingState.h"

namespace tracking {

enum class TrackingMessageLevel { Info, Warning, Error };
// Where a tracking system reports problems (bad tracker data, a camera gone); the runner points
// it at the engine's debug log. Without a sink, messages go nowhere.
using TrackingMessageSink = std::function<void(TrackingMessageLevel, const std::string&)>;

// The image-target tracking system: tracker data, one camera, one image tracker and the
// per-frame tracking states. Two implementations: ScriptedTracking (tests say what is seen) and
// the real one on OpenCV (tracking/cv/adaptor/CvTracking).
//
// Frame contract: the engine's per-frame driver calls Refresh() once per frame, before the
// components' per-frame calls; CurrentState() then returns what that refresh computed.
// Everything runs on the engine's main thread.
class TrackingSystem {
public:
    virtual ~TrackingSystem() = default;

    // [SECTION] messages
    virtual void SetMessageSink(TrackingMessageSink sink) = 0;

    // [SECTION] tracker data
    // Queues a tracker data file for the next LoadTrackerData(). `inAppPackage` on: `file` is a
    // bare file name inside the app's shipped package; off: `file` is a path as given.
    virtual void AddTrackerData(const std::string& file, bool inAppPackage) = 0;
    // Loads every queued file and empties the queue. A file that cannot be read is reported
    // (message sink and LoadErrors()) and skipped; the others still load. Returns true when every
    // queued file loaded. The targets of loaded files can then be found by name.
    virtual bool LoadTrackerData() = 0;
    // One sentence per file that failed in the last LoadTrackerData(), naming the file.
    virtual std::vector<std::string> LoadErrors() const = 0;
    // Names of all loaded targets, in load order.
    virtual std::vector<std::string> TargetNames() const = 0;

    // [SECTION] camera
    virtual CameraDevice& Camera() = 0;

    // [SECTION] tracker
    // Starts searching for and tracking the loaded image targets. Starting a running tracker
    // changes nothing.
    virtual void StartTracker(TrackerKind kind) = 0;
    // Stops tracking; tracked targets are forgotten. States made while stopped find nothing.
    virtual void StopTracker() = 0;
    // Stops and releases the tracker. A later StartTracker() makes a new one; loaded tracker data
    // stays loaded.
    virtual void DestroyTracker() = 0;
    virtual bool IsTrackerRunning() const = 0;
    // Puts one option in force until another changes it (see TrackingOption).
    virtual void SetTrackingOption(TrackingOption option) = 0;
    // The mode in force: Normal, Extended or MultiTarget.
    virtual TrackingOption Mode() const = 0;
    virtual bool JitterReduction() const = 0;

    // [SECTION] states
    // The per-frame driver's call: takes the camera's next frame (when the camera runs), tracks
    // it (when the tracker runs) and makes the result the current state. Without a running
    // camera nothing changes.
    virtual void Refresh() = 0;
    // The state the last Refresh() or UpdateState() made; null until the first one.
    virtual std::shared_ptr<const TrackingState> CurrentState() const = 0;
    // A freshly computed state for the newest camera frame, which becomes the current one. A
    // camera frame is tracked once: updating again on the same frame gives the same targets.
    // Never null; without any frame yet the state has an empty image and finds nothing.
    virtual std::shared_ptr<const TrackingState> UpdateState() = 0;
};

}  // namespace tracking
