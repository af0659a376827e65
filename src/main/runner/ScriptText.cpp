#include "main/runner/ScriptText.h"

#include <iomanip>
#include <sstream>

std::string ScriptQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Named(std::string_view text) {
    // Appended in place: GCC 12 at -O3 reads "'" + std::string(...) as an overlapping copy
    // (a false -Wrestrict).
    std::string out = "'";
    out += text;
    out += '\'';
    return out;
}

std::string FormatSeconds(double seconds) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << seconds;
    return out.str();
}
