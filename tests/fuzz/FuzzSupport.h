#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Loaders that read a file are fed through one scratch file in a folder made for this run and
// removed when the fuzzer exits.
namespace fuzzsupport {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvanta-fuzz-XXXXXX").string();
        std::filesystem::path made = ::mkdtemp(pattern.data());
        static std::filesystem::path toRemove = made;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(toRemove, ec);
        });
        return made;
    }();
    return folder;
}

inline std::filesystem::path WriteScratch(const char* name, const uint8_t* data, size_t size) {
    std::filesystem::path file = ScratchFolder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

}  // namespace fuzzsupport
