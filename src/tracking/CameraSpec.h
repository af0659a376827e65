#pragma once

#include <map>
#include <string>
#include <vector>

namespace tracking {

// A SOURCE string taken apart:
//
//   FOLDER | VIDEO-FILE | /dev/videoN | webcam:N | virtual | scripted
//                                                      then optionally  ?key=value,...
//
// An existing file or folder is taken as it is, even if its name holds a "?". The keys each kind
// accepts are listed in docs/camera-sources.md; Parse checks their names, the sources check
// their values. Which kinds a program opens is the CameraSourceFactory's to say.
struct CameraSpec {
    enum class Kind { Folder, VideoFile, Webcam, Virtual, Scripted };

    Kind kind = Kind::Virtual;
    std::string text;      // the whole string, for messages
    std::string path;      // folder, file or device path ("/dev/video0"); empty otherwise
    int deviceIndex = -1;  // N of /dev/videoN or webcam:N; -1 for a device given by another path
    std::map<std::string, std::string> parameters;

    // False with `error` for a string that names nothing usable: empty, a missing file or folder,
    // a bad device number, or a parameter the kind does not take. `forms` ends the sentences
    // that have to say what a SOURCE may be (see CameraSourceFactory::Forms).
    static bool Parse(const std::string& text, CameraSpec& parsed, std::string& error,
                      const std::string& forms);

    // How one kind is written in the list of forms ("a folder of images", "webcam:N", ...).
    static const char* FormOf(Kind kind);
    // How one kind is named in a sentence ("an image folder", "the virtual camera", ...).
    static const char* NameOf(Kind kind);
};

}  // namespace tracking
