#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tracking/TrackingSystem.h"
#include "tracking/cv/targets/TrackerData.h"

namespace tracking::cv {

// The tracker data files a tracking system was asked to load, as its AddTrackerData and
// LoadTrackerData take them: a bare file name inside the app's package or a path, queued, then
// read and checked in order. A file that cannot be read, or whose target name is already loaded,
// is skipped with a sentence naming it (LoadErrors, and the message sink as an error); each one
// that loads is said at information level.
class TrackerDataQueue {
public:
    struct Loaded {
        std::string path;
        TrackerData data;
    };

    explicit TrackerDataQueue(std::string packageFolder)
        : _packageFolder(std::move(packageFolder)) {}

    void Add(const std::string& file, bool inAppPackage);
    // Reads every queued file and empties the queue. `names` are the targets loaded before (each
    // new one is added to it); the errors of this load replace the last ones.
    std::vector<Loaded> Load(std::vector<std::string>& names, const TrackingMessageSink& sink);
    const std::vector<std::string>& Errors() const { return _errors; }

private:
    std::string _packageFolder;
    std::vector<std::string> _queue;
    std::vector<std::string> _errors;
};

}  // namespace tracking::cv
