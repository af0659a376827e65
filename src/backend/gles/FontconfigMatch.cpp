// The desktop's font lookup: fontconfig's best match for a pattern.
#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "backend/gles/FontLibrary.h"

std::filesystem::path FontLibrary::Match(const std::string& pattern, std::string* family) {
    // fontconfig keeps its configuration and caches for the whole process; they are given back
    // at its end, so leak checkers see only what is really lost.
    static const bool releaseAtExit = (std::atexit([] { FcFini(); }), true);
    (void)releaseAtExit;
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!p) {
        return {};
    }
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    std::filesystem::path file;
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            file = reinterpret_cast<const char*>(path);
        }
        FcChar8* name = nullptr;
        if (family && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
            *family = reinterpret_cast<const char*>(name);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(p);
    return file;
}
