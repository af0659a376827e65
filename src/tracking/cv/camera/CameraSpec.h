#pragma once

#include <map>
#include <string>

namespace tracking::cv {

// A SOURCE string taken apart:
//
//   FOLDER | VIDEO-FILE | /dev/videoN | webcam:N | virtual      then optionally  ?key=value,...
//
// An existing file or folder is taken as it is, even if its name holds a "?". The keys each kind
// accepts are listed in docs/camera-sources.md; Parse checks their names, the sources check
// their values.
struct CameraSpec {
    enum class Kind { Folder, VideoFile, Webcam, Virtual };

    Kind kind = Kind::Virtual;
    std::string text;      // the whole string, for messages
    std::string path;      // folder, file or device path ("/dev/video0"); empty for virtual
    int deviceIndex = -1;  // N of /dev/videoN or webcam:N; -1 for a device given by another path
    std::map<std::string, std::string> parameters;

    // False with `error` for a string that names nothing usable: empty, a missing file or folder,
    // a bad device number, or a parameter the kind does not take.
    static bool Parse(const std::string& text, CameraSpec& parsed, std::string& error);
};

}  // namespace tracking::cv
