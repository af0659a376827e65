#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The tree dump: the state of the loaded scenes as JSON, as `--dump-tree` and `dump` write it and
// as `expect property` reads it. docs/scenarios.md lists the keys.
class TreeDump {
public:
    // Everything: the app's state, the screen and every object of the active scene and of the
    // persistent scene, as trees.
    static nlohmann::json Dump(engine::Engine& engine);
    // One object: name, path, activity, transform and components; its children when asked.
    static nlohmann::json Object(const engine::SceneObject& object, bool withChildren);
    static nlohmann::json Screen(engine::Engine& engine);
    static nlohmann::json App(engine::Engine& engine);
    // The tracking system as the app has left it: its camera (started, the zoom it was given, its
    // largest zoom), its tracker (running, mode, jitter reduction) and the loaded targets; null
    // in an app without one.
    static nlohmann::json Tracking(engine::Engine& engine);

    // Reads a dotted key of an object's dump. The first word is a key of the object itself
    // (name, path, active, activeInHierarchy, transform, components), else the kind of one of
    // its components (the first of that kind), else a property that one of its components
    // reports (the first that has it). Later words are keys, or indexes into lists. Null, with
    // `error` saying where the path ends, when the key is not there.
    static const nlohmann::json* Lookup(const nlohmann::json& object, std::string_view key,
                                        std::string& error);

    // The same tree for people: floating-point numbers rounded to 6 significant digits, and the
    // keys that say what a thing is (name, path, kind) before the others.
    static nlohmann::ordered_json ForPeople(const nlohmann::json& value);
    // Indented JSON text in which lists and objects of plain values (vectors, rectangles,
    // colours) stay on one line.
    static std::string Text(const nlohmann::ordered_json& value);
};
