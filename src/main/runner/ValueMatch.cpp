/*
 * Compares by the shape of the expected value, recursing through lists and objects until it
 * reaches plain values. Matches settles the case of a found string against a non-string first and
 * leaves the rest to Compare. IsAngleKey is a separate test on the key's spelling, whose answer
 * suits the `angles` argument.
 */
#include "main/runner/ValueMatch.h"

#include <cctype>
#include <cmath>
#include <string>

namespace {

bool Compare(const nlohmann::json& found, const nlohmann::json& expected, double tolerance,
             bool angles) {
    if (expected.is_number()) {
        if (!found.is_number()) {
            return false;
        }
        double d = std::fabs(found.get<double>() - expected.get<double>());
        // Takes the shorter way round the circle: 359.9995 against 0 gives min(359.9995, 0.0005) =
        // 0.0005, within the default tolerance.
        if (angles) {
            d = std::fmod(d, 360.0);
            d = std::min(d, 360.0 - d);
        }
        return d <= tolerance;
    }
    if (expected.is_array()) {
        if (!found.is_array() || found.size() != expected.size()) {
            return false;
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            if (!Compare(found[i], expected[i], tolerance, angles)) {
                return false;
            }
        }
        return true;
    }
    if (expected.is_object()) {
        if (!found.is_object()) {
            return false;
        }
        // Walks the expected keys only, so extra keys in the found object are ignored and an empty
        // expected object matches any object.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (!found.contains(it.key()) ||
                !Compare(found.at(it.key()), it.value(), tolerance, angles)) {
                return false;
            }
        }
        return true;
    }
    return found == expected;
}

}  // namespace

bool ValueMatch::Matches(const nlohmann::json& found, const nlohmann::json& expected,
                         std::string_view expectedText, double tolerance, bool angles) {
    // Applies to the outermost value only, since Compare recurses into itself. The text must be
    // identical: "42" does not match 42.0.
    if (found.is_string() && !expected.is_string()) {
        return found.get<std::string>() == expectedText;
    }
    return Compare(found, expected, tolerance, angles);
}

bool ValueMatch::IsAngleKey(std::string_view key) {
    std::string lower;
    for (char c : key) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.find("eulerangles") != std::string::npos) {
        return true;
    }
    // A suffix counts only at the very end, while "eulerangles" may be followed by ".z". The size
    // test must come first, as the unsigned subtraction would wrap for a shorter key.
    constexpr std::string_view suffix = "degrees";
    return lower.size() >= suffix.size() &&
           lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
}
