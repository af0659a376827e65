#pragma once

#include <map>
#include <string>
#include <vector>

namespace target_tool {

// The arguments of one sub-command: positional words and --options. --help, -h, --quiet and
// --verbose are flags; every other option takes a value, and one named in `multi` takes every
// following word up to the next option.
class CommandLine {
public:
    // False with `error` for an option without its value or an unknown option.
    bool Parse(int argc, char** argv, int first, const std::vector<std::string>& known,
               const std::vector<std::string>& multi, std::string& error);

    const std::vector<std::string>& Positional() const { return _positional; }
    bool Has(const std::string& option) const { return _values.count(option) > 0; }
    std::string Value(const std::string& option, const std::string& fallback = {}) const;
    std::vector<std::string> Values(const std::string& option) const;

private:
    std::vector<std::string> _positional;
    std::map<std::string, std::vector<std::string>> _values;
};

}  // namespace target_tool
