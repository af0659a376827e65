#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A failure put into a write on purpose, so tests can see what a full disk or a pulled card does
// to a save whoever runs them: the write stops with `errorNumber` after `afterBytes` bytes.
struct WriteFault {
    std::size_t afterBytes = 0;
    int errorNumber = 28;  // ENOSPC
};

// Writes `bytes` to `path` so that a reader sees either the old file or the whole new one:
// a temporary file beside it, flushed to disk, then renamed over. Creates missing folders. A
// symbolic link at `path` is written through: its target is replaced, the link stays. An
// existing `path` that is not a regular file (a device, FIFO or folder) is refused (OutputFile).
// On failure returns false, sets `error` to the reason (the path is not repeated in it), and
// leaves the old file and no temporary file behind.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                     const WriteFault* fault = nullptr);

// Removes the temporary files that a write of `path` left behind when its process died mid-write
// (those of processes still running are left alone). Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// The whole file, or nothing (and `error` set) when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string& error);

}  // namespace engine
