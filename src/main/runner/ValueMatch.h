#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

// How `expect property` compares a value of the tree dump with the one the script gives.
class ValueMatch {
public:
    static constexpr double DEFAULT_TOLERANCE = 1e-3;

    // Numbers match within `tolerance` (as angles, modulo 360, when `angles` is set); booleans,
    // strings and null match exactly; lists match element by element and must be as long; an
    // expected object matches when each of its keys matches in the found one. A found string
    // also matches the expected value's text as written (`expect property Label text 42`).
    static bool Matches(const nlohmann::json& found, const nlohmann::json& expected,
                        std::string_view expectedText, double tolerance, bool angles);

    // Keys that hold angles in degrees: a part named like "...EulerAngles" or ending in
    // "Degrees" ("transform.localEulerAngles.z", "RectTransform.rotationDegrees").
    static bool IsAngleKey(std::string_view key);
};
