/*
 * Formats words and seconds for messages and reads numbers from scripts strictly; the functions
 * share no state.
 */
#include "main/runner/ScriptText.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

// Writes just the escapes that ScenarioParser::Tokenize reads, so parsing the result gives the
// same text back.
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
    constexpr size_t SHOWN = 64;
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string(...).
    std::string out = "'";
    // A text of 64 is shown whole; one of 65 is cut to 64 and its full length added.
    if (text.size() <= SHOWN) {
        out.append(text);
        out += '\'';
        return out;
    }
    out.append(text.substr(0, SHOWN));
    out += "...' (";
    out += std::to_string(text.size());
    out += " characters)";
    return out;
}

bool ParseDecimal(std::string_view text, double& out) {
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t whole = digits();
    size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "+" do not.
    if (whole + fraction == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    if (i != text.size()) {
        return false;
    }
    // The text is checked: strtod reads exactly it (the program keeps the "C" locale).
    std::string copy(text);
    // The copy supplies the ending zero byte that strtod needs and a string_view lacks. `out` is
    // written before the finite test, so "1e999" leaves infinity in it and returns false;
    // malformed text leaves it untouched.
    out = std::strtod(copy.c_str(), nullptr);
    return std::isfinite(out);
}

std::string FormatSeconds(double seconds) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << seconds;
    return out.str();
}
