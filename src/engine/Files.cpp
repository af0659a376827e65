/*
 * Replaces files whole, clears away what interrupted writes leave behind, and reads files into
 * memory. Writing and cleanup both resolve the path with WriteTarget first, so they work in the
 * same folder, and both build names from TEMP_MARK: the writer appends its process id, and the
 * cleanup reads that id back to learn whether the writer still runs. No state is kept between
 * calls, so the temporary's name has to carry all that the cleanup needs.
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

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TEMP_MARK = ".tmp-";

// Where a write of `path` really goes: through a symbolic link to its target.
fs::path WriteTarget(const fs::path& path) {
    fs::path current = path;
    std::error_code ec;
    // The cap of 40 hops ends the loop when links point at each other. A path that does not exist
    // yet is no link, so a new file keeps its own name.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, ec)); ++hops) {
        fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            return path;
        }
        // A relative target counts from the link's folder, not from the working directory: /a/link
        // pointing to b/f gives /a/b/f.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

}  // namespace

bool WriteFileAtomic(const fs::path& requested, std::string_view bytes, std::string& error,
                     const WriteFault* fault) {
    const fs::path path = WriteTarget(requested);
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            error = "cannot create folder " + path.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    // The temporary must share the target's folder, since rename cannot cross file systems.
    // Process 123 writing p.json uses p.json.tmp-123.
    fs::path temp = path;
    temp += std::string(TEMP_MARK) + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* data = bytes.data();
    size_t left = bytes.size();
    size_t written = 0;
    while (left > 0) {
        size_t chunk = left;
        if (fault) {
            // With afterBytes 10 and 25 bytes to write, the first chunk is cut to 10 and the next
            // round fails here. Data of 10 bytes or fewer ends the loop first, so the fault never
            // fires.
            if (written >= fault->afterBytes) {
                errno = fault->errorNumber;
                error = std::strerror(errno);
                ::close(fd);
                ::unlink(temp.c_str());
                return false;
            }
            chunk = std::min(chunk, fault->afterBytes - written);
        }
        ssize_t n = ::write(fd, data, chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Take the reason before close and unlink, which may change errno.
            error = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        // A write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        data += n;
        left -= static_cast<size_t>(n);
        written += static_cast<size_t>(n);
    }
    // Flush before the rename, or a crash could leave the final name on data that never reached
    // the disk.
    if (::fsync(fd) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

int RemoveStaleTemporaries(const fs::path& requested) {
    const fs::path path = WriteTarget(requested);
    const std::string prefix = path.filename().string() + std::string(TEMP_MARK);
    std::error_code ec;
    fs::directory_iterator it(path.has_parent_path() ? path.parent_path() : fs::path("."), ec);
    int removed = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // A name no longer than the prefix has no process id, and stol would throw on the empty
        // rest.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string pid = name.substr(prefix.size());
        // Nine digits stay below 2147483647, so the conversion cannot overflow a 32-bit id.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) {
            continue;
        }
        pid_t owner = static_cast<pid_t>(std::stol(pid));
        // Signal 0 only tests for existence. EPERM means the process exists but may not be
        // signalled, so its file stays.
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
    // An empty file sets failbit on `buffer`, not on `in`, and so comes back as an empty string
    // rather than nullopt.
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return std::nullopt;
    }
    return buffer.str();
}

}  // namespace engine
