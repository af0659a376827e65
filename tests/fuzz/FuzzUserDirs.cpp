// Any bytes as ~/.config/user-dirs.dirs: the Pictures folder it names, when it names one, is
// absolute (under the home folder or an absolute path), never longer than a path can be, and the
// file read from disk gives the same folder as its text does.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "main/harness/AppPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path home = "/home/fuzz";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::filesystem::path> folder = PicturesDirFromUserDirs(text, home);
    if (folder &&
        (!folder->is_absolute() || folder->native().size() > home.native().size() + 4097)) {
        std::abort();
    }
    const std::filesystem::path file = fuzzsupport::WriteScratch("user-dirs.dirs", data, size);
    std::string read;
    if (!ReadUserDirsFile(file, read) || read != text.substr(0, 64 * 1024)) {
        std::abort();
    }
    if (size <= 64 * 1024 && PicturesDirFromUserDirs(read, home) != folder) {
        std::abort();
    }
    return 0;
}
