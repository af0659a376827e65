#pragma once

#include <string>
#include <vector>

#include "tracking/CameraSpec.h"

namespace tracking {

// The camera sources a program can be given, known in one place: the SOURCE string's forms
// (CameraSpec), which of them the program opens, and the sentence that lists them. The runners
// and the tools check their --camera here before anything else runs.
class CameraSourceFactory {
public:
    // The kinds this build of the tracking layer can open: the scripted camera always; the image
    // folder, video file, webcam and virtual camera when the real tracker is built in.
    static CameraSourceFactory ForThisBuild();
    // The kinds a program that reads frames opens (no scripted camera), e.g. morvanta-target.
    static CameraSourceFactory ForFrames();

    explicit CameraSourceFactory(std::vector<CameraSpec::Kind> kinds) : _kinds(std::move(kinds)) {}

    // Parses `text`. False with `error` for a string that is not a valid source (the sentence
    // lists the forms) or that names a kind this program does not open.
    bool Check(const std::string& text, CameraSpec& parsed, std::string& error) const;
    bool Opens(CameraSpec::Kind kind) const;

    // "use a folder of images, a video file, /dev/videoN, webcam:N, virtual or scripted"
    std::string Forms() const;
    const std::vector<CameraSpec::Kind>& Kinds() const { return _kinds; }

private:
    std::vector<CameraSpec::Kind> _kinds;
};

}  // namespace tracking
