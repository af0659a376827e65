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
// components' per-frame calls; CurrentState() then returns the state that refresh made, or the
// one before when it made none. Every call is made on the engine's main thread, and each
// returns with its work done.
//
// A system may read the camera and track on a thread of its own (the real one does in the
// desktop app, as a phone's tracking does): Refresh() then only takes the newest frame that
// thread has finished, with its result, without waiting for it; it makes a state only when a
// new frame arrived, so a frame may be a refresh or more behind the camera, and a refresh may
// leave the current state as it was. UpdateState() still gives, synchronously, a state freshly
// tracked by the tracker as it is now (tracking the newest frame itself where needed), and
// start, stop, options and tracker data take effect for every state made after the call. Run
// frame by frame (the default of tests and scenarios), Refresh() reads and tracks one new frame
// itself, and the same frames give the same states.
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
    // The per-frame driver's call: takes the camera's next frame (when the camera runs), tracked
    // (when the tracker runs), and makes it the current state. Without a running camera nothing
    // changes; on a reading thread, nothing changes either until that thread has a new frame.
    virtual void Refresh() = 0;
    // The state the last Refresh() or UpdateState() made; null until the first one.
    virtual std::shared_ptr<const TrackingState> CurrentState() const = 0;
    // A freshly computed state for the newest camera frame, which becomes the current one. A
    // camera frame is tracked once: updating again on the same frame gives the same targets.
    // Never null; without any frame yet the state has an empty image and finds nothing.
    virtual std::shared_ptr<const TrackingState> UpdateState() = 0;
};

}  // namespace tracking
