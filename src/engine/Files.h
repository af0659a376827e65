#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes `bytes` to `path` so that a reader sees either the old file or the whole new one:
// a temporary file beside it, flushed to disk, then renamed over. Creates missing folders.
// On failure returns false and sets `error` to the reason (the path is not repeated in it).
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// The whole file, or nothing (and `error` set) when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string& error);

}  // namespace engine
