#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/gles/FontFace.h"

struct FT_LibraryRec_;

// The app's two typefaces: a face made for young readers for body text and a rounded display face
// for titles and buttons, each in a regular and a bold weight. On a desktop they are found through
// fontconfig; where the app ships its own fonts (a web site) they are the files of the shipped
// "fonts" folder. When a family is missing, the nearest match stands in and the problem is reported
// once (Warnings()), naming the package that provides the family.
class FontLibrary {
public:
    enum class Role { Body, Display };

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // False (with `error`) when not even a fallback face could be opened.
    bool Load(std::string& error);
    FontFace& Face(Role role, bool bold);
    const std::vector<std::string>& Warnings() const { return _warnings; }

    // The file picked for a pattern such as "Andika:bold" (fontconfig's match on a desktop, the
    // shipped "Andika-Bold.ttf" where fonts are shipped); empty if none.
    static std::filesystem::path Match(const std::string& pattern, std::string* family = nullptr);

private:
    FT_LibraryRec_* _library = nullptr;
    std::unique_ptr<FontFace> _faces[4];  // body, body bold, display, display bold
    std::vector<std::string> _warnings;
};
