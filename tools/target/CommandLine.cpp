/*
 * Sorts a sub-command's words into positional ones and option values in a single pass, then
 * answers look-ups from the two members that the pass filled.
 */
#include "CommandLine.h"

#include <algorithm>

namespace target_tool {

bool CommandLine::Parse(int argc, char** argv, int first, const std::vector<std::string>& known,
                        const std::vector<std::string>& multi, std::string& error) {
    auto isKnown = [&](const std::string& word) {
        return std::find(known.begin(), known.end(), word) != known.end();
    };
    for (int i = first; i < argc; ++i) {
        const std::string word = argv[i];
        // A lone "-" and an empty word count as positional.
        if (word.size() < 2 || word[0] != '-' || word == "-") {
            _positional.push_back(word);
            continue;
        }
        if (!isKnown(word)) {
            error = "unknown option " + word + " (see --help)";
            return false;
        }
        const bool many = std::find(multi.begin(), multi.end(), word) != multi.end();
        // This creates the entry even for a flag, which is how Has finds an option that has no
        // values.
        auto& values = _values[word];
        if (word == "--help" || word == "-h" || word == "--quiet" || word == "--verbose") {
            continue;  // flags without a value
        }
        if (i + 1 >= argc) {
            error = "option " + word + " needs a value";
            return false;
        }
        // The first value is taken even if it starts with a dash; only the further ones stop
        // there.
        values.push_back(argv[++i]);
        while (many && i + 1 < argc && argv[i + 1][0] != '-') {
            values.push_back(argv[++i]);
        }
    }
    return true;
}

std::string CommandLine::Value(const std::string& option, const std::string& fallback) const {
    auto it = _values.find(option);
    // A repeated option gives its last value, and a flag, having none, gives the fallback.
    return it == _values.end() || it->second.empty() ? fallback : it->second.back();
}

std::vector<std::string> CommandLine::Values(const std::string& option) const {
    auto it = _values.find(option);
    return it == _values.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace target_tool
