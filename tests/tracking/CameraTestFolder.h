/*
 * Gives each object its own directory for as long as it lives, named from the process id and a
 * counter.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace tracking::cv::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class CameraTestFolder {
public:
    CameraTestFolder() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("morvanta-camera-test-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++));
        // Process ids are reused, so a folder left by an earlier run could bear this name.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~CameraTestFolder() {
        // The error_code overload reports failure without a filesystem exception, which would end
        // the program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    CameraTestFolder(const CameraTestFolder&) = delete;
    CameraTestFolder& operator=(const CameraTestFolder&) = delete;

    std::string Path() const { return _path.string(); }
    std::string File(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

}  // namespace tracking::cv::testing
