// The runner's output commands: screenshots and tree dumps.
#include <ostream>

#include "engine/Files.h"
#include "main/runner/ScenarioRunner.h"
#include "main/runner/TreeDump.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

bool ScenarioRunner::Screenshot(const ScenarioCommand& c) {
    if (!_settings.devices.screenshot) {
        return FailCommand(
            "screenshots need the renderer, which this build does not have yet (nothing reads "
            "the drawn screen)");
    }
    std::string error;
    fs::path file = _settings.outDir / c.name;
    return _settings.devices.screenshot(*_harness, file, error) ||
           FailCommand("cannot write the screenshot " + file.string() + ": " + error);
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
    fs::path file = _settings.outDir / c->name;
    std::string error;
    if (!engine::WriteFileAtomic(file, text, error)) {
        return FailCommand("cannot write the dump to " + file.string() + ": " + error);
    }
    return true;
}
