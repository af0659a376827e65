/*
 * Checks file names by their text alone, without looking at the disk: one test for a plain name,
 * which gives a reason on refusal, and one for a JPEG ending.
 */
#include "services/FileName.h"

namespace services {

bool IsPlainFileName(std::string_view name, std::string& why) {
    if (name.empty()) {
        why = "the file name is empty";
    } else if (name == "." || name == "..") {
        why = "\"" + std::string(name) + "\" names a folder, not a file";
    } else if (name.find('/') != std::string_view::npos) {
        why = "\"" + std::string(name) + "\" holds a path separator; give a plain file name";
    } else if (name.find('\0') != std::string_view::npos) {
        why = "the file name holds a NUL character";
    } else {
        // An accepted name leaves `why` as the caller passed it.
        return true;
    }
    return false;
}

bool IsJpegFileName(std::string_view name) {
    auto endsWith = [name](std::string_view end) {
        // The sizes are unsigned, so a shorter name would make the index below wrap around.
        if (name.size() < end.size()) {
            return false;
        }
        for (size_t i = 0; i < end.size(); ++i) {
            char c = name[name.size() - end.size() + i];
            // Only the name is lowered, so `end` must be given in lower case.
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != end[i]) {
                return false;
            }
        }
        return true;
    };
    return endsWith(".jpg") || endsWith(".jpeg");
}

}  // namespace services
