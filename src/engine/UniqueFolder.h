#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace engine {

// Makes a new, empty folder `prefix` + 8 random letters under `parent` (mode 0700) and returns
// it; throws with the system's reason when none can be made. The names come from the system's
// random source rather than mkdtemp's: WebAssembly's C library draws those from the clock and an
// address that are alike in programs started together and in folders made one after the other,
// and mkdtemp then gives up on names already taken.
inline std::filesystem::path MakeUniqueFolder(const std::filesystem::path& parent,
                                              const std::string& prefix) {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 8; ++i) {
            name += LETTERS[random() % (sizeof LETTERS - 1)];
        }
        const std::filesystem::path folder = parent / name;
        if (::mkdir(folder.c_str(), 0700) == 0) {
            return folder;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + parent.string() + ": " +
                             std::strerror(errno));
}

}  // namespace engine
