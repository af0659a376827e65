// The runner's output commands: screenshots and tree dumps.
#include <deque>
#include <optional>
#include <ostream>

#include "engine/Files.h"
#include "main/runner/ScenarioRunner.h"
#include "main/runner/TreeDump.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// `path` with every symbolic link on it followed, dangling ones and the last part included (a
// write opens through a link at the end too). Nothing when links loop.
std::optional<fs::path> Resolved(const fs::path& path) {
    constexpr int MAX_LINKS = 40;
    int links = 0;
    fs::path out = path.root_path();
    const fs::path relative = path.relative_path();
    std::deque<fs::path> parts(relative.begin(), relative.end());
    while (!parts.empty()) {
        fs::path part = parts.front();
        parts.pop_front();
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            out = out.parent_path();
            continue;
        }
        fs::path next = out / part;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(next, ec))) {
            out = next;
            continue;
        }
        fs::path target = fs::read_symlink(next, ec);
        if (ec || ++links > MAX_LINKS) {
            return std::nullopt;
        }
        if (target.is_absolute()) {
            out = target.root_path();
        }
        const fs::path targetParts = target.relative_path();
        parts.insert(parts.begin(), targetParts.begin(), targetParts.end());
    }
    return out;
}

// The file `relative` (checked by the parser: relative, no "..") inside `root`, with every
// symbolic link on the way resolved, so that a link inside the folder cannot lead a write out
// of it. Nothing, with `error` set, when it leads out.
std::optional<fs::path> InsideFolder(const fs::path& root, const std::string& relative,
                                     std::string& error) {
    std::error_code ec;
    fs::path absoluteRoot = fs::absolute(root, ec);
    std::optional<fs::path> base = ec ? std::nullopt : Resolved(absoluteRoot);
    std::optional<fs::path> file = base ? Resolved(*base / relative) : std::nullopt;
    if (!file) {
        error = "cannot resolve " + (root / relative).string() +
                " (its symbolic links loop, or the folder cannot be found)";
        return std::nullopt;
    }
    fs::path inside = file->lexically_relative(*base);
    if (inside.empty() || *inside.begin() == ".." || inside == ".") {
        error = (root / relative).string() + " leads out of the output folder " + base->string() +
                " (through a symbolic link, to " + file->string() +
                "); a script writes only inside it";
        return std::nullopt;
    }
    return file;
}

}  // namespace

bool ScenarioRunner::Screenshot(const ScenarioCommand& c) {
    if (!_settings.devices.screenshot) {
        return FailCommand(
            "screenshots need the renderer, which this build does not have yet (nothing reads "
            "the drawn screen)");
    }
    std::string error;
    std::optional<fs::path> file = InsideFolder(_settings.outDir, c.name, error);
    if (!file) {
        return FailCommand("cannot write the screenshot: " + error);
    }
    return _settings.devices.screenshot(*_harness, *file, error) ||
           FailCommand("cannot write the screenshot " + file->string() + ": " + error);
}

bool ScenarioRunner::Dump(const ScenarioCommand& c) {
    return WriteDump(&c);
}

bool ScenarioRunner::WriteDump(const ScenarioCommand* c) {
    json dump = TreeDump::Dump(GetEngine());
    dump["line"] = c ? json(c->line) : json(nullptr);
    std::string text = TreeDump::Text(TreeDump::ForPeople(dump)) + "\n";
    if (!c || c->name.empty()) {
        _out << text;
        _out.flush();
        return true;
    }
    std::string error;
    std::optional<fs::path> file = InsideFolder(_settings.outDir, c->name, error);
    if (!file) {
        return FailCommand("cannot write the dump: " + error);
    }
    if (!engine::WriteFileAtomic(*file, text, error)) {
        return FailCommand("cannot write the dump to " + file->string() + ": " + error);
    }
    return true;
}
