// The font lookup where the app ships its fonts (a web site has no fontconfig): a pattern
// "Family:style" names the file "Family-Style.ttf" of the shipped "fonts" folder; a missing style
// falls back to the family's regular face, a missing family to the first font of the folder.
#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "backend/gles/FontLibrary.h"
#include "engine/ShippedFiles.h"

namespace fs = std::filesystem;

namespace {

std::string Capitalised(std::string word) {
    if (!word.empty()) {
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    }
    return word;
}

}  // namespace

fs::path FontLibrary::Match(const std::string& pattern, std::string* family) {
    const fs::path folder = engine::ShippedFiles::ShareFolder() / "fonts";
    std::string name = pattern.substr(0, pattern.find(':'));
    std::string style = pattern.find(':') == std::string::npos
                            ? std::string("regular")
                            : pattern.substr(pattern.find(':') + 1);
    std::error_code ec;
    for (const std::string& s : {style, std::string("regular")}) {
        fs::path file = folder / (name + "-" + Capitalised(s) + ".ttf");
        if (fs::is_regular_file(file, ec)) {
            if (family) {
                *family = name;
            }
            return file;
        }
    }
    std::vector<fs::path> shipped;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".ttf") {
            shipped.push_back(entry.path());
        }
    }
    if (shipped.empty()) {
        return {};
    }
    std::sort(shipped.begin(), shipped.end());
    if (family) {
        std::string stem = shipped.front().stem().string();
        *family = stem.substr(0, stem.find('-'));
    }
    return shipped.front();
}
