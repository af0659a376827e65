/*
 * Writes whole files by way of a temporary, clears temporaries left by dead processes, and reads
 * whole files into memory. Writing and clearing both lean on OutputFile, which settles the real
 * target. Failures in writing and reading come back as a message in `error`, while the clearing
 * just skips what it cannot handle.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/OutputFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TEMP_MARK = ".tmp-";

}  // namespace

bool WriteFileAtomic(const fs::path& path, std::string_view bytes, std::string& error,
                     const WriteFault* fault) {
    OutputFile out;
    if (!out.Open(path, error)) {
        return false;
    }
    // Must be set before Write, since the fault counts the bytes written.
    if (fault) {
        out.FailAfter(fault->afterBytes, fault->errorNumber);
    }
    out.Write(bytes);
    return out.Commit(error);
}

int RemoveStaleTemporaries(const fs::path& requested) {
    const fs::path path = OutputFile::WriteTarget(requested);
    const std::string prefix = path.filename().string() + std::string(TEMP_MARK);
    std::error_code ec;
    fs::directory_iterator it(path.has_parent_path() ? path.parent_path() : fs::path("."), ec);
    int removed = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // An equal length means no digits follow the mark, so std::stol below never gets an empty
        // string.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string pid = name.substr(prefix.size());
        // Nine digits at most, so 999999999 still fits a 32-bit pid_t.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) {
            continue;
        }
        pid_t owner = static_cast<pid_t>(std::stol(pid));
        // Signal 0 delivers nothing and only tests existence; EPERM means the process exists but
        // belongs to another user.
        bool running = owner == ::getpid() || ::kill(owner, 0) == 0 || errno == EPERM;
        std::error_code rm;
        if (!running && it->is_regular_file(rm) && fs::remove(it->path(), rm)) {
            ++removed;
        }
    }
    return removed;
}

std::optional<std::string> ReadFile(const fs::path& path, std::string& error) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    // Checked before opening, as opening a FIFO would block until a writer came.
    if (!fs::is_regular_file(status)) {
        error =
            fs::is_directory(status) ? "it is a folder, not a file" : "it is not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream buffer;
    // An empty file sets failbit on `buffer`, not `in`, so it gives an empty string.
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return std::nullopt;
    }
    return buffer.str();
}

}  // namespace engine
