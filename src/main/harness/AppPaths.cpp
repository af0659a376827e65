/*
 * Works out the folders the app uses, creates them and keeps a second running app off the settings
 * folder. Environment variables and the user-dirs.dirs file give the defaults; PrepareRunFolders
 * fills the gaps in a caller's AppPaths and is the step that makes the folders.
 * SettingsFolderLock::Take comes after it, because opening the lock file does not create the
 * folder around it. An unreadable user-dirs.dirs only leads to a default and a notice, a folder
 * that cannot be made throws, and a lock that cannot be had gives null with a sentence.
 */
#include "main/harness/AppPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/file.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/ShippedFiles.h"
#include "engine/UniqueFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_USER_DIRS_BYTES = 64 * 1024;  // the file is a dozen short lines
constexpr std::size_t MAX_FOLDER_BYTES = 4096;          // PATH_MAX

// An empty HOME counts as unset. Both give the temporary folder, so that the paths built on the
// result do not start from an empty one.
fs::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::temp_directory_path();
}

// A relative value is passed over like an unset one: XDG_DATA_HOME=data gives the fallback, as
// otherwise the folder would depend on the directory the app was started in.
fs::path XdgDir(const char* variable, const fs::path& fallback) {
    const char* value = std::getenv(variable);
    if (value && *value && fs::path(value).is_absolute()) {
        return value;
    }
    return fallback;
}

// XDG_PICTURES_DIR from ~/.config/user-dirs.dirs, else ~/Pictures. `notice` says why a
// user-dirs.dirs that is there was not read.
fs::path PicturesDir(std::string& notice) {
    const fs::path file = XdgDir("XDG_CONFIG_HOME", Home() / ".config") / "user-dirs.dirs";
    const fs::path fallback = Home() / "Pictures";
    std::string text;
    // A file that was read but names no Pictures folder is an ordinary case: the fallback is used
    // and `notice` stays as it was.
    if (ReadUserDirsFile(file, text)) {
        if (std::optional<fs::path> named = PicturesDirFromUserDirs(text, Home())) {
            return *named;
        }
        return fallback;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // False for a file that is not there and also when its status cannot be told, so neither of
    // these produces a notice.
    if (fs::exists(status)) {
        notice = file.string() +
                 (fs::is_regular_file(status) ? " cannot be read"
                                              : " is not a regular file (a FIFO or a device)") +
                 ", so the Pictures folder it may name is not known; photos go to " +
                 fallback.string();
    }
    return fallback;
}

}  // namespace

std::optional<fs::path> PicturesDirFromUserDirs(std::string_view text, const fs::path& home) {
    // As xdg-user-dirs reads it: KEY="$HOME/..." or KEY="/...", blanks around the "=", a
    // backslash taking the next character as it is; other lines (comments, other folders,
    // unquoted or relative values) are passed over, and the last good line wins.
    constexpr std::string_view KEY = "XDG_PICTURES_DIR";
    std::optional<fs::path> found;
    while (!text.empty()) {
        // The last line may have no newline: find then gives npos and min turns it into the text's
        // size. With "a\nb" the first pass takes "a" and removes 2 characters; the second takes
        // "b" and removes min(2, 1) = 1, which ends the loop.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        auto skipBlanks = [&line] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
                line.remove_prefix(1);
            }
        };
        skipBlanks();
        // substr stops at the line's end, so a short line simply compares unequal. A longer key
        // that starts the same way gets past this test and fails at the "=" below.
        if (line.substr(0, KEY.size()) != KEY) {
            continue;
        }
        line.remove_prefix(KEY.size());
        skipBlanks();
        if (line.empty() || line.front() != '=') {
            continue;
        }
        line.remove_prefix(1);
        skipBlanks();
        if (line.empty() || line.front() != '"') {
            continue;
        }
        line.remove_prefix(1);
        bool relative = false;
        if (line.substr(0, 5) == "$HOME") {
            relative = true;
            line.remove_prefix(5);
        } else if (line.empty() || line.front() != '/') {
            continue;
        }
        std::string value;
        // Ends at the first quote without a backslash before it, or at the line's end. A backslash
        // that is the line's last character has nothing to escape and is kept.
        for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
            }
            value += line[i];
        }
        // An overlong value does not undo a good line found earlier.
        if (value.size() > MAX_FOLDER_BYTES) {
            continue;
        }
        if (relative) {
            // The leading slashes have to go, because joining an absolute path to `home` would
            // drop `home`: "$HOME/Photos" leaves "/Photos", which becomes "Photos" and then
            // home/Photos. "$HOME/" leaves nothing and means `home` itself.
            const std::size_t slashes = value.find_first_not_of('/');
            value.erase(0, slashes == std::string::npos ? value.size() : slashes);
            found = value.empty() ? home : home / value;
        } else {
            found = fs::path(value);
        }
    }
    return found;
}

bool ReadUserDirsFile(const fs::path& file, std::string& text) {
    text.clear();
    // Opened without waiting (a FIFO would wait for a writer) and read only when it is a
    // regular file, at most MAX_USER_DIRS_BYTES of it (a link to /dev/zero never ends).
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // Asked of the open descriptor, not of the path, so the file checked is the very one that is
    // read.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[4096];  // MAX_USER_DIRS_BYTES is a whole number of these
    // 16 full buffers of 4096 bytes make up the 64 KiB. A longer file is cut there and still
    // counts as read.
    while (ok && text.size() < MAX_USER_DIRS_BYTES) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // 0 is the end of the file and a success; a negative count is a real error, as an
        // interrupted read was retried above.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // An error halfway drops what was already read, so the caller does not parse part of a file.
    if (!ok) {
        text.clear();
    }
    return ok;
}

// Only names the folders; nothing is created here.
AppPaths AppPaths::FromEnvironment() {
    AppPaths paths;
    paths.dataDir = XdgDir("XDG_DATA_HOME", Home() / ".local" / "share") / "morvanta";
    paths.configDir = XdgDir("XDG_CONFIG_HOME", Home() / ".config") / "morvanta";
    paths.picturesDir = PicturesDir(paths.notice);
    paths.rawFilesDir = engine::ShippedFiles::RawFolder();
    return paths;
}

fs::path MakeTempFolder(const std::string& tag) {
    return engine::MakeUniqueFolder(fs::temp_directory_path(), "morvanta-" + tag + "-");
}

fs::path PrepareRunFolders(AppPaths& paths, const std::string& tag, const AppPaths* fallback) {
    fs::path made;
    // The temporary folder is made at the first gap and shared by the later ones. With a fallback,
    // or with all three folders given, `made` stays empty and the caller has nothing to remove.
    auto fill = [&](fs::path& dir, const fs::path& fallbackDir, const char* name) {
        if (!dir.empty()) {
            return;
        }
        if (fallback) {
            dir = fallbackDir;
            return;
        }
        if (made.empty()) {
            made = MakeTempFolder(tag);
        }
        dir = made / name;
    };
    AppPaths none;
    const AppPaths& f = fallback ? *fallback : none;
    fill(paths.dataDir, f.dataDir, "data");
    fill(paths.configDir, f.configDir, "config");
    fill(paths.picturesDir, f.picturesDir, "pictures");
    // The shipped files are taken from neither the fallback nor the temporary folder, and this
    // folder is left out of the list of those to create.
    if (paths.rawFilesDir.empty()) {
        paths.rawFilesDir = AppPaths::FromEnvironment().rawFilesDir;
    }
    const std::pair<const fs::path*, const char*> folders[] = {
        {&paths.dataDir, "data"}, {&paths.configDir, "settings"}, {&paths.picturesDir, "pictures"}};
    for (const auto& [dir, what] : folders) {
        std::error_code ec;
        // Checked first to give a plainer message than create_directories would. The status
        // follows links, so a link to a folder is accepted.
        const fs::file_status status = fs::status(*dir, ec);
        if (fs::exists(status) && !fs::is_directory(status)) {
            throw std::runtime_error("the " + std::string(what) + " folder " + dir->string() +
                                     " is a file, not a folder; give a folder");
        }
        fs::create_directories(*dir, ec);
        if (ec) {
            throw std::runtime_error("cannot make the " + std::string(what) + " folder " +
                                     dir->string() + ": " + ec.message());
        }
    }
    return made;
}

std::unique_ptr<SettingsFolderLock> SettingsFolderLock::Take(const fs::path& configDir,
                                                             std::string& error) {
    // The object owns the descriptor from the start, so each early return below closes it through
    // the destructor.
    std::unique_ptr<SettingsFolderLock> lock(new SettingsFolderLock);
#if !defined(__EMSCRIPTEN__)  // a browser tab keeps its own storage; there is nothing to share
    const fs::path file = configDir / "morvanta.lock";
    // O_CLOEXEC matters for the lock: a program started with an inherited descriptor would keep
    // the folder locked after this object has closed its own.
    lock->_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock->_fd < 0) {
        error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting for the other app to quit.
    if (::flock(lock->_fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since building the strings may change errno.
        const int why = errno;
        error = why == EWOULDBLOCK
                    ? "another Morvanta is running with the settings folder " + configDir.string() +
                          "; close it first (two at once would save over each other's "
                          "settings), or give this one its own --config-dir"
                    : "cannot lock " + file.string() + ": " + std::strerror(why);
        return nullptr;
    }
#else
    (void)configDir;
    (void)error;
#endif
    return lock;
}

SettingsFolderLock::~SettingsFolderLock() {
    // Still -1 when the open failed or in a browser build. The lock file stays on disk; it is the
    // lock on it that counts, not its presence.
    if (_fd >= 0) {
        ::close(_fd);  // releases the lock
    }
}
