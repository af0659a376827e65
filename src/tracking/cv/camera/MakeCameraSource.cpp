// MakeCameraSource: turns a SOURCE string into the camera source it names.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tracking/CameraSourceFactory.h"
#include "tracking/CameraSpec.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/FolderCameraSource.h"
#include "tracking/cv/camera/VideoFileCameraSource.h"
#include "tracking/cv/camera/VirtualCameraOptions.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/camera/WebcamCameraSource.h"

namespace tracking::cv {

namespace {

// Reads the parameters of one SOURCE string, remembering the first bad one.
class ParameterReader {
public:
    // Keeps references to both arguments, so they must outlive the reader.
    ParameterReader(const CameraSpec& parsed, std::string& error) : _spec(parsed), _error(error) {}

    bool Ok() const { return _ok; }

    // Null when the key was not given. The pointer leads into the spec's map, and unlike the typed
    // readers below this still answers after a failure.
    const std::string* Find(const std::string& key) const {
        const auto it = _spec.parameters.find(key);
        return it == _spec.parameters.end() ? nullptr : &it->second;
    }

    // The typed readers share one contract: a missing key or a refused value leaves `out` as it
    // was, so the caller's default stands, and after the first failure they do nothing. A caller
    // can therefore read a whole set of keys and test Ok once at the end.
    void Number(const std::string& key, double& out, double lo, double hi) {
        const std::string* v = Find(key);
        if (v == nullptr || !_ok) {
            return;
        }
        char* end = nullptr;
        errno = 0;
        const double d = std::strtod(v->c_str(), &end);
        // Trailing text is refused, as in "30fps", where parsing stops at the "f". strtod also
        // accepts "nan" and "inf"; NaN would pass both range comparisons, so isfinite has to catch
        // it.
        if (*end != '\0' || errno != 0 || !std::isfinite(d) || d < lo || d > hi) {
            Fail(key + " wants a number from " + Text(lo) + " to " + Text(hi) + ", not \"" + *v +
                 "\"");
            return;
        }
        out = d;
    }

    void Whole(const std::string& key, int64_t& out, int64_t lo, int64_t hi) {
        const std::string* v = Find(key);
        if (v == nullptr || !_ok) {
            return;
        }
        char* end = nullptr;
        errno = 0;
        // Base 10 is fixed, so "010" is ten and "0x10" is refused at the "x".
        const long long n = std::strtoll(v->c_str(), &end, 10);
        if (*end != '\0' || errno != 0 || n < lo || n > hi) {
            Fail(key + " wants a whole number from " + std::to_string(lo) + " to " +
                 std::to_string(hi) + ", not \"" + *v + "\"");
            return;
        }
        out = n;
    }

    void Size(const std::string& key, ::cv::Size& out) {
        const std::string* v = Find(key);
        if (v == nullptr || !_ok) {
            return;
        }
        int w = 0, h = 0;
        char tail = 0;
        // The extra %c detects trailing text: "640x480" fills two fields, "640x480p" fills three
        // and "640" only one, so just the first goes on to the size check.
        if (std::sscanf(v->c_str(), "%dx%d%c", &w, &h, &tail) != 2 || !FrameSizeAllowed({w, h})) {
            Fail(key + " wants WIDTHxHEIGHT, " + FRAME_SIZE_LIMITS + ", e.g. 640x480, not \"" + *v +
                 "\"");
            return;
        }
        out = {w, h};
    }

    void Flag(const std::string& key, bool& out) {
        const std::string* v = Find(key);
        if (v == nullptr || !_ok) {
            return;
        }
        if (*v == "1" || *v == "on" || *v == "yes" || *v == "true") {
            out = true;
        } else if (*v == "0" || *v == "off" || *v == "no" || *v == "false") {
            out = false;
        } else {
            Fail(key + " wants on or off, not \"" + *v + "\"");
        }
    }

    // Only the first failure is written; later ones would otherwise replace the message the user
    // should see first. The error string is untouched while all goes well.
    void Fail(const std::string& sentence) {
        if (_ok) {
            _error = "camera source \"" + _spec.text + "\": " + sentence;
            _ok = false;
        }
    }

private:
    // %g keeps the limits short in messages: "100", where std::to_string would give "100.000000".
    static std::string Text(double d) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }

    const CameraSpec& _spec;
    std::string& _error;
    bool _ok = true;
};

// Starts from the defaults of VirtualCameraOptions and overrides only the keys that were given.
// Null once any of them has been refused, with the reason already in the error string.
std::unique_ptr<CameraSource> MakeVirtual(ParameterReader& p) {
    VirtualCameraOptions o;
    p.Size("size", o.frameSize);
    // Whole works on int64_t, so the defaults pass through signed copies. The lower limit of 0
    // keeps a given seed unchanged when it is cast back to unsigned.
    int64_t seed = static_cast<int64_t>(o.seed), frames = o.frameCount;
    p.Whole("seed", seed, 0, INT64_MAX);
    p.Whole("frames", frames, 0, INT64_MAX);
    o.seed = static_cast<uint64_t>(seed);
    o.frameCount = frames;
    p.Number("speed", o.speed, 0.0, 100.0);
    p.Number("noise", o.noise, 0.0, 100.0);
    p.Number("blur", o.blur, 0.0, 4.0);
    p.Number("light", o.light, 0.0, 4.0);
    p.Number("fps", o.fps, 0.1, 1000.0);
    p.Number("fov", o.horizontalFovDegrees, 10.0, 150.0);
    p.Flag("occlusion", o.occlusion);
    if (const std::string* m = p.Find("motion");
        m != nullptr && p.Ok() && !ParseVirtualMotion(*m, o.motion)) {
        p.Fail("motion wants static, pan, rotate, tilt, scale, leave or tour, not \"" + *m + "\"");
    }
    if (const std::string* d = p.Find("desk"); d != nullptr && p.Ok()) {
        if (*d == "wood") {
            o.desk = DeskKind::Wood;
        } else if (*d == "paper") {
            o.desk = DeskKind::Paper;
        } else {
            p.Fail("desk wants wood or paper, not \"" + *d + "\"");
        }
    }
    if (const std::string* c = p.Find("cards"); c != nullptr && p.Ok()) {
        // A given list replaces the default cards instead of adding to them.
        o.cards.clear();
        size_t start = 0;
        // Uses <= so that a trailing "+" yields a last, empty name and is refused: in "trex+"
        // start becomes 5, equal to the size. In "trex+spinosaurus" start goes 0, 5, 17 and the
        // loop ends past the size of 16.
        while (start <= c->size()) {
            size_t end = c->find('+', start);
            if (end == std::string::npos) {
                end = c->size();
            }
            const std::string name = c->substr(start, end - start);
            if (name.empty()) {
                p.Fail("cards wants target names joined by \"+\", e.g. trex+spinosaurus, not \"" +
                       *c + "\"");
                break;
            }
            o.cards.push_back(name);
            start = end + 1;
        }
    }
    if (const std::string* a = p.Find("assets"); a != nullptr) {
        o.cardDirectory = *a + "/cards";
    }
    if (!p.Ok()) {
        return nullptr;
    }
    return std::make_unique<VirtualCameraSource>(o);
}

}  // namespace

// Check takes the string apart and vets it, then the switch converts the values that the chosen
// kind needs here. Null means `error` has been set by one of those two steps. Open is not called
// here, so problems with the files or the device themselves come up later.
std::unique_ptr<CameraSource> MakeCameraSource(const std::string& text, std::string& error) {
    CameraSpec parsed;
    if (!CameraSourceFactory::ForFrames().Check(text, parsed, error)) {
        return nullptr;
    }
    ParameterReader p(parsed, error);
    const std::string* calibration = p.Find("calibration");
    const std::string calibrationFile = calibration ? *calibration : std::string();
    std::unique_ptr<CameraSource> source;
    switch (parsed.kind) {
        case CameraSpec::Kind::Folder: {
            double fps = 30.0;
            // The accepted range lies inside the one that FolderCameraSource::Open enforces, so a
            // bad rate is reported here in terms of the SOURCE string.
            p.Number("fps", fps, 0.1, 1000.0);
            if (p.Ok()) {
                source = std::make_unique<FolderCameraSource>(parsed.path, fps, calibrationFile);
            }
            break;
        }
        // No typed values are read for this kind, so there is no failure of the reader to test
        // for.
        case CameraSpec::Kind::VideoFile:
            source = std::make_unique<VideoFileCameraSource>(parsed.path, calibrationFile);
            break;
        case CameraSpec::Kind::Webcam: {
            ::cv::Size size(640, 480);
            // Without a size key the 640x480 set above is what the webcam source is given.
            p.Size("size", size);
            if (p.Ok()) {
                source = std::make_unique<WebcamCameraSource>(parsed.path, parsed.deviceIndex, size,
                                                              calibrationFile);
            }
            break;
        }
        case CameraSpec::Kind::Virtual:
            // The calibration file is not passed on; a virtual camera takes its field of view from
            // the fov key.
            source = MakeVirtual(p);
            break;
        case CameraSpec::Kind::Scripted:
            break;  // refused by the factory's check above
    }
    // Still null if a parameter was refused, since the cases above build a source only after their
    // values have been accepted.
    return source;
}

}  // namespace tracking::cv
