/*
 * Takes a SOURCE string apart into a kind, a path or device number, and parameters, without
 * opening the source. Parse first settles where the base ends and the query begins, then matches
 * the base against the fixed forms and after them the disk, and last checks each key against the
 * set KeysOf holds for that kind. The first error ends the parse and may leave `parsed` partly
 * filled, so callers must go by the return value.
 */
#include "tracking/CameraSpec.h"

#include <filesystem>
#include <set>
#include <vector>

namespace tracking {

namespace fs = std::filesystem;

namespace {

bool AllDigits(const std::string& s) {
    // The length limit keeps std::stoi in range, and an empty string would make it throw. Leading
    // zeros pass: "0012" becomes 12.
    if (s.empty() || s.size() > 4) {
        return false;
    }
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The sets are static, so the returned reference stays valid after the call. They are sorted, so
// error messages list the keys alphabetically.
const std::set<std::string>& KeysOf(CameraSpec::Kind kind) {
    static const std::set<std::string> folder = {"calibration", "fps"};
    static const std::set<std::string> video = {"calibration"};
    static const std::set<std::string> webcam = {"calibration", "size"};
    static const std::set<std::string> virtualKeys = {
        "size",  "seed", "cards", "assets",    "motion", "speed",  "desk",
        "noise", "blur", "light", "occlusion", "fps",    "frames", "fov"};
    static const std::set<std::string> scripted = {};
    switch (kind) {
        case CameraSpec::Kind::Folder:
            return folder;
        case CameraSpec::Kind::VideoFile:
            return video;
        case CameraSpec::Kind::Webcam:
            return webcam;
        case CameraSpec::Kind::Virtual:
            return virtualKeys;
        case CameraSpec::Kind::Scripted:
            return scripted;
    }
    return virtualKeys;
}

}  // namespace

// The webcam's two spellings share one entry, with a comma that blends into the list
// CameraSourceFactory::Forms builds.
const char* CameraSpec::FormOf(Kind kind) {
    switch (kind) {
        case Kind::Folder:
            return "a folder of images";
        case Kind::VideoFile:
            return "a video file";
        case Kind::Webcam:
            return "/dev/videoN, webcam:N";
        case Kind::Virtual:
            return "virtual";
        case Kind::Scripted:
            return "scripted";
    }
    return "";
}

// Each name carries its article so that it fits both after "is" and before "takes no".
const char* CameraSpec::NameOf(Kind kind) {
    switch (kind) {
        case Kind::Folder:
            return "an image folder";
        case Kind::VideoFile:
            return "a video file";
        case Kind::Webcam:
            return "a webcam";
        case Kind::Virtual:
            return "the virtual camera";
        case Kind::Scripted:
            return "the scripted camera";
    }
    return "";
}

bool CameraSpec::Parse(const std::string& text, CameraSpec& parsed, std::string& error,
                       const std::string& forms) {
    // Clears what an earlier call left in `parsed`; old parameters would otherwise be reported
    // below as given twice.
    parsed = CameraSpec();
    parsed.text = text;
    const std::string quoted = "camera source \"" + text + "\"";
    if (text.empty()) {
        error = "no camera source given; " + forms;
        return false;
    }
    std::error_code ec;
    std::string base = text, query;
    // Only a text that does not exist on disk is split, at its first "?". "virtual?seed=1" gives
    // the base "virtual" and the query "seed=1". The error_code overload keeps a failed disk
    // lookup from throwing.
    if (!fs::exists(text, ec)) {
        const size_t q = text.find('?');
        if (q != std::string::npos) {
            base = text.substr(0, q);
            query = text.substr(q + 1);
            if (query.empty()) {
                error =
                    quoted + " ends in \"?\" without parameters; add key=value pairs or drop it";
                return false;
            }
        }
    }

    // The fixed words are matched before the disk is asked, so a folder called "virtual" in the
    // working directory is reached only by another spelling, such as "./virtual".
    if (base == "virtual") {
        parsed.kind = Kind::Virtual;
    } else if (base == "scripted") {
        parsed.kind = Kind::Scripted;
    } else if (base.rfind("webcam:", 0) == 0) {
        const std::string n = base.substr(7);
        if (!AllDigits(n)) {
            error =
                quoted + ": \"" + n + "\" is not a device number; write webcam:0 for /dev/video0";
            return false;
        }
        parsed.kind = Kind::Webcam;
        parsed.deviceIndex = std::stoi(n);
        // The path is built from the number, not the typed digits: "webcam:007" gives /dev/video7.
        parsed.path = "/dev/video" + std::to_string(parsed.deviceIndex);
    } else if (base.rfind("/dev/", 0) == 0) {
        // Any device node; whether it exists is told on opening, as cameras come and go.
        parsed.kind = Kind::Webcam;
        parsed.path = base;
        const std::string prefix = "/dev/video";
        // Only names starting with /dev/video must end in a number; a bare "/dev/video" is
        // refused. Other nodes keep deviceIndex at -1 and are known by their path alone.
        if (base.rfind(prefix, 0) == 0) {
            const std::string n = base.substr(prefix.size());
            if (!AllDigits(n)) {
                error = quoted + " is not a video device; write /dev/videoN, e.g. /dev/video0";
                return false;
            }
            parsed.deviceIndex = std::stoi(n);
        }
    } else if (fs::is_directory(base, ec)) {
        parsed.kind = Kind::Folder;
        parsed.path = base;
    } else if (fs::is_regular_file(base, ec)) {
        parsed.kind = Kind::VideoFile;
        parsed.path = base;
    } else if (fs::exists(base, ec)) {
        error = quoted + " is neither a folder nor a regular file; " + forms;
        return false;
    } else {
        error = quoted + " is not a valid source: no file or folder is called \"" + base +
                "\" and it is none of the other forms; " + forms;
        return false;
    }

    // key=value pairs separated by commas.
    size_t start = 0;
    // In "fps=30,fps=25" the pairs start at 0 and 7, and start = 14 then passes the size of 13.
    // The "<=" lets a trailing comma yield one last empty pair, which is refused; the empty() test
    // keeps a source without a query from meeting the same refusal.
    while (!query.empty() && start <= query.size()) {
        size_t end = query.find(',', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        // The split is at the first "=", so a value may hold further ones, but not a comma. Key
        // and value must both be non-empty.
        if (eq == std::string::npos || eq == 0 || eq + 1 == pair.size()) {
            error = quoted + ": \"" + pair + "\" is not key=value";
            return false;
        }
        const std::string key = pair.substr(0, eq);
        const std::set<std::string>& keys = KeysOf(parsed.kind);
        if (keys.count(key) == 0) {
            std::string known;
            for (const std::string& k : keys) {
                known += (known.empty() ? "" : ", ") + k;
            }
            error = quoted + ": " + NameOf(parsed.kind) + " takes no \"" + key + "\"" +
                    (known.empty() ? std::string(" (it takes no parameters)")
                                   : " (it takes " + known + ")");
            return false;
        }
        // emplace does not overwrite, so a repeated key is detected instead of the later value
        // winning silently.
        if (!parsed.parameters.emplace(key, pair.substr(eq + 1)).second) {
            error = quoted + ": \"" + key + "\" is given twice";
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace tracking
