/*
 * Settles each file's path when it is queued, then reads the whole queue in one pass that turns
 * every entry into either loaded data or an error.
 */
#include "tracking/cv/adaptor/TrackerDataQueue.h"

#include <algorithm>
#include <filesystem>

#include "tracking/cv/targets/TrackerDataFile.h"

namespace tracking::cv {

void TrackerDataQueue::Add(const std::string& file, bool inAppPackage) {
    // With no package folder set, a flagged file is queued as given. An absolute `file` replaces
    // the folder, as joining std::filesystem paths does.
    if (inAppPackage && !_packageFolder.empty()) {
        _queue.push_back((std::filesystem::path(_packageFolder) / file).string());
    } else {
        _queue.push_back(file);
    }
}

std::vector<TrackerDataQueue::Loaded> TrackerDataQueue::Load(std::vector<std::string>& names,
                                                             const TrackingMessageSink& sink) {
    auto say = [&sink](TrackingMessageLevel level, const std::string& text) {
        if (sink) {
            sink(level, text);
        }
    };
    _errors.clear();
    std::vector<Loaded> loaded;
    for (const std::string& path : _queue) {
        Loaded file{path, {}};
        std::string error;
        if (!TrackerDataFile::Read(path, file.data, error)) {
            _errors.push_back(error);
            say(TrackingMessageLevel::Error, error);
            continue;
        }
        // `names` grows inside this loop, so two queued files with the same target name also
        // clash: the first one wins.
        if (std::find(names.begin(), names.end(), file.data.name) != names.end()) {
            error = "tracker data " + path + ": a target named '" + file.data.name +
                    "' is already loaded; this file is skipped (give each card its own name)";
            _errors.push_back(error);
            say(TrackingMessageLevel::Error, error);
            continue;
        }
        names.push_back(file.data.name);
        say(TrackingMessageLevel::Info,
            "tracker data " + path + ": target '" + file.data.name + "' loaded");
        loaded.push_back(std::move(file));
    }
    // Failed files leave the queue too, so trying one again needs another Add().
    _queue.clear();
    return loaded;
}

}  // namespace tracking::cv
