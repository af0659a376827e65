// The runner's file expectations: the plain files in the app's Pictures folder and data folder,
// how many match a pattern, what a JPEG among them holds, and whether one was replaced.
#include <fnmatch.h>
#include <sys/stat.h>

#include <fstream>
#include <ostream>

#include "main/runner/JpegInfo.h"
#include "main/runner/ScenarioRunner.h"

namespace fs = std::filesystem;

namespace {

// The files named in a message: the first ten, then how many more.
std::string ListFiles(const std::vector<std::string>& names) {
    // With 12 names the text ends in "and 2 more"; with exactly ten there is no such ending.
    std::string out;
    for (size_t i = 0; i < names.size() && i < 10; ++i) {
        out += (i ? ", " : "") + names[i];
    }
    if (names.size() > 10) {
        out += " and " + std::to_string(names.size() - 10) + " more";
    }
    return out;
}

std::string Files(size_t n) {
    return std::to_string(n) + (n == 1 ? " file" : " files");
}

// FNV-1a over the file's bytes: a change of content with no change of size or time shows too.
uint64_t ContentHash(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t hash = 14695981039346656037ull;
    char buffer[65536];
    // The last block usually comes up short: read then fails but gcount is above 0, so those bytes
    // are still hashed. A file of 70000 bytes gives 65536 and then 4464. A file that cannot be
    // opened yields the starting value, as an empty one does.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            // The cast keeps bytes above 127 from being sign-extended into the upper bits of the
            // hash.
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
        }
    }
    return hash;
}

}  // namespace

std::vector<ScenarioRunner::FoundFile> ScenarioRunner::MatchingFiles(
    const std::string& pattern, std::vector<std::string>& others) {
    const AppPaths& paths = _harness->GetOptions().paths;
    std::vector<FoundFile> found;
    for (const fs::path& root : {paths.picturesDir, paths.dataDir}) {
        // With an error code the walk does not throw: a folder that is missing or cannot be read
        // ends its own loop, and the other folder is still searched.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Plain files only: a symbolic link (to a file elsewhere, say) is not one the app
            // wrote here, and links to folders are not followed.
            if (it->symlink_status(ec).type() != fs::file_type::regular) {
                continue;
            }
            std::string relative = it->path().lexically_relative(root).generic_string();
            if (::fnmatch(pattern.c_str(), relative.c_str(), FNM_PATHNAME) == 0) {
                found.push_back({it->path(), relative});
            } else {
                // Kept for the failure messages, which list what was there when nothing matched.
                others.push_back(relative);
            }
        }
    }
    return found;
}

std::string ScenarioRunner::FoldersLookedIn() const {
    const AppPaths& paths = _harness->GetOptions().paths;
    return "in the Pictures folder (" + paths.picturesDir.string() + ") or the data folder (" +
           paths.dataDir.string() + ")";
}

// Takes the file's identity, size, time and content together with the script line now running, so
// that ExpectReplaced can compare two moments and name the earlier line.
ScenarioRunner::FileSighting ScenarioRunner::Sight(const fs::path& file) const {
    FileSighting s;
    s.line = _line;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        s.device = static_cast<uint64_t>(st.st_dev);
        s.inode = static_cast<uint64_t>(st.st_ino);
        s.size = static_cast<uintmax_t>(st.st_size);
        // Seconds and nanoseconds are joined into one number: 3 s and 5 ns become 3000000005.
        s.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    s.hash = ContentHash(file);
    return s;
}

void ScenarioRunner::Remember(const std::vector<FoundFile>& files) {
    for (const FoundFile& f : files) {
        // Keyed by full path, so equal relative names in the two folders stay apart. A newer
        // sighting replaces the older one, but a file that has gone keeps its entry and can be
        // compared if it comes back.
        _seenFiles[f.path.string()] = Sight(f.path);
    }
}

bool ScenarioRunner::ExpectFile(const ScenarioCommand& c) {
    std::vector<std::string> others;
    std::vector<FoundFile> files = MatchingFiles(c.name, others);
    // Done before any verdict, so a failed expectation also counts as having seen the files.
    Remember(files);
    std::vector<std::string> names;
    for (const FoundFile& f : files) {
        names.push_back(f.relative);
    }
    if (c.kind == CommandKind::ExpectNoFile) {
        if (files.empty()) {
            return true;
        }
        return Fail("no file matching " + c.name + " " + FoldersLookedIn(),
                    Files(files.size()) + ": " + ListFiles(names));
    }
    // A negative count stands for no count given, where one file or more will do. A count of 0 is
    // a real count and demands that there be none.
    const bool counted = c.count >= 0;
    if (counted ? files.size() == static_cast<size_t>(c.count) : !files.empty()) {
        return true;
    }
    std::string expected = (counted ? Files(static_cast<size_t>(c.count)) : "a file") +
                           " matching " + c.name + " " + FoldersLookedIn();
    if (!files.empty()) {
        return Fail(expected, Files(files.size()) + ": " + ListFiles(names));
    }
    return Fail(expected, others.empty() ? "no files at all" : "none; only: " + ListFiles(others));
}

bool ScenarioRunner::ExpectJpeg(const ScenarioCommand& c) {
    const auto& n = c.numbers;
    std::string expected = "one JPEG file matching " + c.name + ", " +
                           std::to_string(static_cast<int>(n[0])) + "x" +
                           std::to_string(static_cast<int>(n[1])) + " pixels at quality " +
                           std::to_string(static_cast<int>(n[2]));
    std::vector<std::string> others;
    std::vector<FoundFile> files = MatchingFiles(c.name, others);
    Remember(files);
    // Exactly one match is required, because with several it would be unclear which file the size
    // and quality describe.
    if (files.size() != 1) {
        std::vector<std::string> names;
        for (const FoundFile& f : files) {
            names.push_back(f.relative);
        }
        return Fail(expected + " " + FoldersLookedIn(),
                    files.empty()
                        ? (others.empty() ? "no files at all" : "none; only: " + ListFiles(others))
                        : Files(files.size()) + ": " + ListFiles(names));
    }
    std::string error;
    std::optional<JpegInfo> info = JpegInfo::Read(files[0].path, error);
    if (!info) {
        return Fail(expected, files[0].relative + " " + error);
    }
    // The quality is optional, and an empty optional equals no number, so a file whose tables give
    // no quality fails here and is described as such below.
    if (info->width == static_cast<int>(n[0]) && info->height == static_cast<int>(n[1]) &&
        info->quality == static_cast<int>(n[2])) {
        return true;
    }
    return Fail(expected, files[0].relative + ": " + std::to_string(info->width) + "x" +
                              std::to_string(info->height) + " pixels at " +
                              (info->quality ? "quality " + std::to_string(*info->quality)
                                             : std::string("a quality of other tables than "
                                                           "the standard ones")));
}

bool ScenarioRunner::ExpectReplaced(const ScenarioCommand& c) {
    std::vector<std::string> others;
    std::vector<FoundFile> files = MatchingFiles(c.name, others);
    std::string expected = c.name +
                           " replaced by another file since an earlier file expectation "
                           "saw it there";
    if (files.empty()) {
        Remember(files);
        return Fail(expected, "no file matching " + c.name + " " + FoldersLookedIn());
    }
    // Passes when all matching files were seen before and have changed; the first one that is new
    // or unchanged decides the failure.
    for (const FoundFile& f : files) {
        auto seen = _seenFiles.find(f.path.string());
        if (seen == _seenFiles.end()) {
            Remember(files);
            return Fail(expected, f.relative +
                                      " is new: no earlier file expectation saw a file there, so "
                                      "it was added, not replaced");
        }
        // Compared before Remember runs, which would overwrite the earlier sighting and make the
        // files look unchanged.
        FileSighting now = Sight(f.path);
        // A copy, because Remember below overwrites the map entry while the message still needs
        // the earlier line and size.
        const FileSighting before = seen->second;
        // A difference in one field is enough, so the same bytes written again with a new
        // modification time count as a replacement.
        if (now.device == before.device && now.inode == before.inode && now.size == before.size &&
            now.modified == before.modified && now.hash == before.hash) {
            Remember(files);
            return Fail(expected, f.relative + " is the file line " + std::to_string(before.line) +
                                      " saw (" + std::to_string(before.size) +
                                      " bytes), unchanged");
        }
    }
    // Makes the present files the new baseline, so a second such expectation needs another
    // replacement.
    Remember(files);
    return true;
}
