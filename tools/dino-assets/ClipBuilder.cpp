/*
 * Collects the tracks and events of one animation clip and turns them into JSON text. The Add
 * methods check their input and throw on a mistake in the calling code, so ToText can write what
 * it finds without further checks.
 */
#include "ClipBuilder.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace dinoassets {

namespace {

// Four decimals hide the noise of floats: 0.35f, really 0.34999999, is written as 0.35. A tiny
// negative such as -0.00003 rounds to -0.0, which equals 0.0 and is replaced by it.
double Rounded(float value) {
    double r = std::round(static_cast<double>(value) * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // never "-0.0"
}

}  // namespace

ClipBuilder::ClipBuilder(std::string name, float length)
    : _name(std::move(name)), _length(length) {}

void ClipBuilder::AddTrack(const std::string& path, const std::string& property,
                           std::vector<float> times, std::vector<std::vector<float>> values) {
    // Times and values are parallel lists, paired by position; a track without keys is refused
    // too.
    if (times.size() != values.size() || times.empty()) {
        throw std::logic_error("track " + path + "." + property + " of " + _name +
                               ": one value a time is needed");
    }
    _tracks.push_back({path, property, std::move(times), std::move(values)});
}

void ClipBuilder::AddEvent(float time, const std::string& operation) {
    // Both ends count as inside, so an event may sit at 0 or exactly at the clip's length.
    if (time < 0.0f || time > _length) {
        throw std::logic_error("event " + operation + " of " + _name + " lies outside the clip");
    }
    _events.push_back({time, operation});
}

// Laid out by hand to give each track and event a line of its own, while the JSON library escapes
// the strings and formats the numbers.
std::string ClipBuilder::ToText() const {
    std::string text = "{\n";
    text += "  \"format\": \"morvanta-clip\",\n";
    text += "  \"version\": 1,\n";
    text += "  \"name\": " + nlohmann::json(_name).dump() + ",\n";
    text += "  \"length\": " + nlohmann::json(Rounded(_length)).dump() + ",\n";
    text += "  \"tracks\": [";
    for (size_t i = 0; i < _tracks.size(); ++i) {
        const Track& t = _tracks[i];
        nlohmann::json times = nlohmann::json::array();
        nlohmann::json values = nlohmann::json::array();
        for (float time : t.times) {
            times.push_back(Rounded(time));
        }
        for (const auto& value : t.values) {
            nlohmann::json v = nlohmann::json::array();
            for (float component : value) {
                v.push_back(Rounded(component));
            }
            values.push_back(v);
        }
        // The separator goes before each entry, so no comma follows the last; an empty list closes
        // as [] on one line.
        text += i == 0 ? "\n    " : ",\n    ";
        text += "{\"path\": " + nlohmann::json(t.path).dump() +
                ", \"property\": " + nlohmann::json(t.property).dump() +
                ", \"times\": " + times.dump() + ", \"values\": " + values.dump() + "}";
    }
    text += _tracks.empty() ? "],\n" : "\n  ],\n";
    text += "  \"events\": [";
    for (size_t i = 0; i < _events.size(); ++i) {
        text += i == 0 ? "\n    " : ",\n    ";
        text += "{\"time\": " + nlohmann::json(Rounded(_events[i].time)).dump() +
                ", \"operation\": " + nlohmann::json(_events[i].operation).dump() + "}";
    }
    text += _events.empty() ? "]\n" : "\n  ]\n";
    text += "}\n";
    return text;
}

}  // namespace dinoassets
