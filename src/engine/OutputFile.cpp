/*
 * Writes a file by filling a temporary in the target's own folder and renaming it into place. Open
 * resolves links, checks the name and creates the temporary; Write appends to it; Commit syncs,
 * closes and renames. Write's first error stays in _error, which blocks later writes and makes
 * Commit fail. A non-empty _temporary marks an unfinished write, which Abandon removes; the
 * destructor, Open and Commit's failure paths call it.
 */
#include "engine/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string NotAFile(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::directory:
            return "it is a folder, not a file";
        case fs::file_type::character:
        case fs::file_type::block:
            return "it is a device, not a file; give the path of a file to write";
        case fs::file_type::fifo:
            return "it is a FIFO, not a file; give the path of a file to write";
        default:
            return "it is not a regular file; give the path of a file to write";
    }
}

}  // namespace

// Follows links one at a time, at most 40, so a cycle of links cannot loop forever. A link to a
// missing file yields that missing name, which a write then creates.
fs::path OutputFile::WriteTarget(const fs::path& path) {
    fs::path current = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, ec)); ++hops) {
        fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            return path;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::CheckPath(const fs::path& path, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(WriteTarget(path), ec);
    if (!fs::exists(status) || fs::is_regular_file(status)) {
        return true;
    }
    error = NotAFile(status);
    return false;
}

bool OutputFile::Open(const fs::path& path, std::string& error, bool makeFolders) {
    Abandon();
    _target = WriteTarget(path);
    // Checked before folders or a temporary are made, so a refused name creates nothing.
    if (!CheckPath(_target, error)) {
        return false;
    }
    std::error_code ec;
    if (makeFolders && _target.has_parent_path()) {
        fs::create_directories(_target.parent_path(), ec);
        if (ec) {
            error = "cannot create folder " + _target.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    fs::path temporary = _target;
    temporary += ".tmp-" + std::to_string(::getpid());
    _fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (_fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    _temporary = temporary;
    _error.clear();
    return true;
}

void OutputFile::FailAfter(std::size_t bytes, int errorNumber) {
    _faulty = true;
    _faultAfter = bytes;
    _faultErrno = errorNumber;
}

bool OutputFile::Write(std::string_view bytes) {
    if (_fd < 0 || !_error.empty()) {
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        std::size_t chunk = left;
        if (_faulty) {
            if (_faultAfter == 0) {
                _error = std::strerror(_faultErrno);
                return false;
            }
            // With FailAfter(10), a 16-byte write puts out at most 10 bytes, then finds
            // _faultAfter at 0 and fails.
            chunk = std::min(chunk, _faultAfter);
        }
        const ssize_t n = ::write(_fd, data, chunk);
        if (n < 0) {
            // A signal came before any byte was written, so the same chunk is tried again.
            if (errno == EINTR) {
                continue;
            }
            _error = std::strerror(errno);
            return false;
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        data += n;
        left -= static_cast<std::size_t>(n);
        if (_faulty) {
            _faultAfter -= static_cast<std::size_t>(n);
        }
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    if (_temporary.empty()) {
        error = "no file is open for writing";
        return false;
    }
    auto fail = [&](const std::string& why) {
        error = why;
        Abandon();
        return false;
    };
    if (!_error.empty()) {
        return fail(_error);
    }
    // A library may have written the temporary by its name: flush what is there now.
    const int fd = _fd >= 0 ? _fd : ::open(_temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    // From here the local fd is the one to close. With _fd reset, Abandon cannot close the same
    // descriptor twice.
    _fd = -1;
    if (::fsync(fd) != 0) {
        // close may change errno, so the reason is saved first.
        const int why = errno;
        ::close(fd);
        _fd = -1;
        return fail(std::strerror(why));
    }
    if (::close(fd) != 0) {
        return fail(std::strerror(errno));
    }
    // The name may have become a device or FIFO while the file was written.
    if (!CheckPath(_target, error)) {
        Abandon();
        return false;
    }
    if (::rename(_temporary.c_str(), _target.c_str()) != 0) {
        return fail(std::strerror(errno));
    }
    // The temporary's name is gone after the rename. Clearing it keeps the destructor from
    // unlinking that name and makes a second Commit fail.
    _temporary.clear();
    return true;
}

bool OutputFile::WriteByName(const fs::path& path,
                             const std::function<bool(const fs::path&, std::string&)>& write,
                             std::string& error) {
    OutputFile out;
    if (!out.Open(path, error)) {
        return false;
    }
    ::close(out._fd);
    // The writer opens the temporary by name itself; -1 makes Commit open the file again to sync
    // it.
    out._fd = -1;
    if (!write(out._temporary, error)) {
        return false;  // the destructor removes what the writer left
    }
    return out.Commit(error);
}

void OutputFile::Abandon() {
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    if (!_temporary.empty()) {
        ::unlink(_temporary.c_str());
        _temporary.clear();
    }
}

}  // namespace engine
