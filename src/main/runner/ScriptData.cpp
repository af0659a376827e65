#include "main/runner/ScriptData.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "main/harness/AppPaths.h"
#include "main/runner/RunnerOptions.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const fs::path& entry, const std::string& why) {
    throw std::runtime_error(entry.string() + " " + why);
}

// Copies without cleaning up; CopyPlainTree removes what it made when this throws.
void CopyEntries(const fs::path& from, const fs::path& to) {
    // Folders still to copy, with their copies; a list rather than recursion, so that a deeply
    // nested folder cannot exhaust the stack.
    std::vector<std::pair<fs::path, fs::path>> folders{{from, to}};
    while (!folders.empty()) {
        auto [source, target] = std::move(folders.back());
        folders.pop_back();
        std::error_code ec;
        if (!fs::create_directory(target, ec) || ec) {
            Refuse(target, "cannot be made for the copy: " +
                               (ec ? ec.message() : std::string("it exists already")));
        }
        fs::directory_iterator it(source, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path& entry = it->path();
            fs::file_status status = it->symlink_status(ec);
            if (ec) {
                break;
            }
            if (fs::is_symlink(status)) {
                std::error_code linkError;
                fs::path points = fs::read_symlink(entry, linkError);
                Refuse(entry, "is a symbolic link" +
                                  (linkError ? std::string() : " (to " + points.string() + ")") +
                                  "; a scenario's data folder holds plain files and folders "
                                  "only, so that a run never reads or writes outside its copy");
            }
            const fs::path copy = target / entry.filename();
            if (fs::is_directory(status)) {
                folders.emplace_back(entry, copy);
            } else if (fs::is_regular_file(status)) {
                if (!fs::copy_file(entry, copy, ec) || ec) {
                    Refuse(entry, "cannot be copied: " + ec.message());
                }
            } else {
                Refuse(entry,
                       "is neither a plain file nor a folder (a pipe, a device or a socket); a "
                       "scenario's data folder holds plain files and folders only");
            }
        }
        if (ec) {
            Refuse(source, "cannot be read: " + ec.message());
        }
    }
}

}  // namespace

void CopyPlainTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(from, ec))) {
        Refuse(from, "is a symbolic link; a scenario's data folder is a plain folder");
    }
    if (!fs::is_directory(fs::symlink_status(from, ec))) {
        Refuse(from, "is not a folder");
    }
    try {
        CopyEntries(from, to);
    } catch (...) {
        fs::remove_all(to, ec);
        throw;
    }
}

fs::path CopyScriptData(const fs::path& script) {
    fs::path source = script.parent_path() / "data";
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(source, ec)) && !fs::is_symlink(source, ec)) {
        throw std::runtime_error("its header names " + std::string(SCRIPT_DATA_WORD) +
                                 ", a copy of the folder data beside it, and there is no " +
                                 source.string());
    }
    fs::path root = MakeTempFolder("scenario-data");
    try {
        CopyPlainTree(source, root / "data");
    } catch (...) {
        fs::remove_all(root, ec);
        throw;
    }
    return root;
}
