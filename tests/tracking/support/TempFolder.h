#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/UniqueFolder.h"

namespace tracking_test {

// A fresh folder of its own under the system's temporary folder (unique across processes and
// builds running at once), removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
        : _path(engine::MakeUniqueFolder(std::filesystem::temp_directory_path(),
                                         "morvanta-tracking-")) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return _path.string(); }
    std::string File(const std::string& name) const { return (_path / name).string(); }
    const std::filesystem::path& Folder() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace tracking_test
