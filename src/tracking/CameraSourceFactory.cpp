/*
 * Decides which kinds of camera source a program accepts. The two makers differ only in the list
 * of kinds they pass on; Check has CameraSpec::Parse take the string apart, then looks the kind up
 * in that list. The error sentences draw on the same list through Forms.
 */
#include "tracking/CameraSourceFactory.h"

#include <algorithm>

namespace tracking {

namespace {

using Kind = CameraSpec::Kind;

const std::vector<Kind> FRAME_KINDS = {Kind::Folder, Kind::VideoFile, Kind::Webcam, Kind::Virtual};

}  // namespace

CameraSourceFactory CameraSourceFactory::ForThisBuild() {
    std::vector<Kind> kinds;
#ifdef MORVANTA_TRACKING_CV
    kinds = FRAME_KINDS;
#endif
    kinds.push_back(Kind::Scripted);
    return CameraSourceFactory(std::move(kinds));
}

CameraSourceFactory CameraSourceFactory::ForFrames() {
    return CameraSourceFactory(FRAME_KINDS);
}

bool CameraSourceFactory::Opens(Kind kind) const {
    return std::find(_kinds.begin(), _kinds.end(), kind) != _kinds.end();
}

std::string CameraSourceFactory::Forms() const {
    std::string out = "use ";
    for (size_t i = 0; i < _kinds.size(); ++i) {
        if (i > 0) {
            // Four kinds are joined by ", ", ", " and " or "; a single kind gets no separator, so
            // a list of just Scripted reads "use scripted".
            out += i + 1 == _kinds.size() ? " or " : ", ";
        }
        out += CameraSpec::FormOf(_kinds[i]);
    }
    return out;
}

bool CameraSourceFactory::Check(const std::string& text, CameraSpec& parsed,
                                std::string& error) const {
    if (!CameraSpec::Parse(text, parsed, error, Forms())) {
        return false;
    }
    // Parse accepts every kind, so a well-formed string can still be refused here, with `parsed`
    // already filled in.
    if (!Opens(parsed.kind)) {
        error = "camera source \"" + text + "\" is " + CameraSpec::NameOf(parsed.kind) +
                ", which " +
                (parsed.kind == Kind::Scripted ? std::string("only the scenario runner has")
                                               : std::string("this build cannot open")) +
                "; " + Forms();
        return false;
    }
    return true;
}

}  // namespace tracking
