/*
 * Load() fills four face slots in a fixed order, body before display and regular before bold, and
 * Face() computes the slot from that order. A substituted family only adds a warning; finding no
 * file or failing to open one ends loading with an error.
 */
#include "backend/gles/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>

namespace {

struct Wanted {
    const char* family;
    const char* pattern;
    const char* package;
};
// Body regular, body bold, display regular, display bold. The display face is always set in its
// bold weight: its regular strokes are too thin to read at button sizes on a phone.
constexpr Wanted WANTED[4] = {
    {"Andika", "Andika:regular", "fonts-sil-andika"},
    {"Andika", "Andika:bold", "fonts-sil-andika"},
    {"Comfortaa", "Comfortaa:bold", "fonts-comfortaa"},
    {"Comfortaa", "Comfortaa:bold", "fonts-comfortaa"},
};

// Ignores letter case. The casts matter because std::tolower is undefined for negative char
// values.
bool SameFamily(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
    // The faces must go before the library they were opened from. Left to the members' own
    // destruction, they would outlive FT_Done_FreeType().
    for (auto& face : _faces) {
        face.reset();
    }
    if (_library) {
        FT_Done_FreeType(_library);
    }
}

bool FontLibrary::Load(std::string& error) {
    if (!_library && FT_Init_FreeType(&_library) != 0) {
        _library = nullptr;
        error = "FreeType could not start";
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        std::string family;
        std::filesystem::path file = Match(WANTED[i].pattern, &family);
        if (file.empty()) {
            error = std::string("no font at all was found for ") + WANTED[i].pattern +
                    " (install " + WANTED[i].package + ")";
            return false;
        }
        if (!SameFamily(family, WANTED[i].family)) {
            std::string warning = std::string("the font family ") + WANTED[i].family +
                                  " is not installed, " + family + " stands in (install " +
                                  WANTED[i].package + ")";
            // Comparing with the last warning is enough within one load, since slots of the same
            // family are neighbours.
            if (_warnings.empty() || _warnings.back() != warning) {
                _warnings.push_back(warning);
            }
        }
        _faces[i] = FontFace::Open(_library, file, i, error);
        if (!_faces[i]) {
            return false;
        }
    }
    return true;
}

FontFace& FontLibrary::Face(Role role, bool bold) {
    // Display bold is 2 + 1 = 3. The slot is dereferenced unchecked, so Load() must have succeeded
    // first.
    return *_faces[(role == Role::Display ? 2 : 0) + (bold ? 1 : 0)];
}
