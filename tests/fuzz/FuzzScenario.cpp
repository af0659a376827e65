// Any text as a scenario script, checked against the app's real object and scene names: a script
// either parses or every error names its file and line; nothing runs.
#include <cstdlib>
#include <string>
#include <string_view>

#include "main/runner/NameCatalogue.h"
#include "main/runner/ScenarioParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const NameCatalogue names = NameCatalogue::FromApp();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const NameCatalogue* catalogue : {static_cast<const NameCatalogue*>(nullptr), &names}) {
        ScenarioScript script = ScenarioParser(catalogue).Parse(text, "fuzz.scenario");
        for (const std::string& error : script.errors) {
            if (error.rfind("fuzz.scenario:", 0) != 0) {
                std::abort();
            }
        }
    }
    return 0;
}
