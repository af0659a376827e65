#include "main/runner/TreeDump.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/MenuData.h"
#include "app/SceneData.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioPlayer.h"
#include "tracking/scene/TrackingService.h"

namespace {

using json = nlohmann::json;

json Vec3(engine::Vector3 v) {
    return {{"x", v.x}, {"y", v.y}, {"z", v.z}};
}

json Quat(engine::Quaternion q) {
    return {{"w", q.w}, {"x", q.x}, {"y", q.y}, {"z", q.z}};
}

// Gives at least one part, which Lookup relies on when it takes the front: an empty key yields one
// empty part, and "a..b" yields three with an empty one in the middle.
std::vector<std::string> Split(std::string_view key) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = key.find('.', start);
        parts.emplace_back(key.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// Stays empty for a plain value, which tells Lookup to show the value itself instead of its keys.
std::string KeysOf(const json& value) {
    std::string out;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            out += (out.empty() ? "" : ", ") + it.key();
        }
    } else if (value.is_array()) {
        out = "indexes 0 to " + std::to_string(value.size() == 0 ? 0 : value.size() - 1);
    }
    return out;
}

// The sounds playing now on the players of active objects.
size_t Voices(engine::Engine& engine) {
    size_t n = 0;
    for (const engine::AudioPlayer* player : engine.FindComponents<engine::AudioPlayer>()) {
        n += player->Voices().size();
    }
    return n;
}

// "2024-03-05 19:41:09"
std::string LocalTime(const engine::LocalDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

}  // namespace

json TreeDump::Object(const engine::SceneObject& object, bool withChildren) {
    const engine::Transform& t = object.GetTransform();
    json o;
    o["name"] = object.Name();
    o["path"] = object.Path();
    o["active"] = object.ActiveSelf();
    o["activeInHierarchy"] = object.ActiveInHierarchy();
    o["survivesLoads"] = object.SurvivesLoads();
    o["transform"] = {
        {"localPosition", Vec3(t.LocalPosition())},
        {"localEulerAngles", Vec3(t.LocalEulerAngles())},
        {"localScale", Vec3(t.LocalScale())},
        {"position", Vec3(t.Position())},
        {"rotation", Quat(t.Rotation())},
        {"eulerAngles", Vec3(t.EulerAngles())},
    };
    json components = json::array();
    for (const auto& c : object.Components()) {
        // A destroyed component can still be in the list, so it is left out here, as destroyed
        // children are below.
        if (c->IsDestroyed()) {
            continue;
        }
        json properties = json::object();
        c->Inspect(properties);
        // Set after Inspect, so a property of the same name cannot replace it; Lookup finds
        // components by this key.
        properties["kind"] = c->KindName();
        components.push_back(std::move(properties));
    }
    o["components"] = std::move(components);
    // Without children the key is absent altogether, which differs from the empty array of an
    // object that has none.
    if (withChildren) {
        json children = json::array();
        for (const auto& child : object.Children()) {
            if (!child->IsDestroyed()) {
                children.push_back(Object(*child, true));
            }
        }
        o["children"] = std::move(children);
    }
    return o;
}

json TreeDump::Screen(engine::Engine& engine) {
    engine::Screen& s = engine.GetScreen();
    return {
        {"width", s.Width()},
        {"height", s.Height()},
        {"dpi", s.Dpi()},
        {"orientation", engine::ScreenOrientationName(s.Orientation())},
        {"requestedOrientation", engine::ScreenOrientationName(s.RequestedOrientation())},
        {"deviceOrientation", engine::DeviceOrientationName(s.Device())},
    };
}

json TreeDump::App(engine::Engine& engine) {
    engine::SceneManager& scenes = engine.GetScenes();
    const auto& requests = scenes.Requests();
    json requested = nullptr;
    if (!requests.empty() && requests.back().index >= 0 && requests.back().index < scenes.Count()) {
        requested = scenes.NameOf(requests.back().index);
    }
    return {
        {"scene", scenes.ActiveSceneName()},
        {"lastRequestedScene", requested},
        {"sceneRequests", requests.size()},
        {"frame", engine.GetTime().FrameCount()},
        {"time", engine.GetTime().Now()},
        {"realTime", engine.GetTime().RealNow()},
        {"timeScale", engine.GetTime().TimeScale()},
        {"paused", engine.IsPaused()},
        {"quitRequested", engine.GetApplication().QuitRequested()},
        {"version", engine.GetApplication().Version()},
        // The app's own records: the scene of the controller created last, the menu choice.
        {"currentScene", SceneName(SceneData::currentScene)},
        {"menuItem", MenuName(MenuData::currentItem)},
        {"preferences", engine.GetPreferences().Size()},
        {"voices", Voices(engine)},
        // The phone's clock and locale, as the app reads them.
        {"localTime", LocalTime(engine.GetApplication().Now())},
        {"dayPeriods",
         {engine.GetApplication().AmDesignator(), engine.GetApplication().PmDesignator()}},
    };
}

json TreeDump::Tracking(engine::Engine& engine) {
    auto* service = engine.GetSystem<tracking::TrackingService>();
    if (!service) {
        return nullptr;
    }
    tracking::TrackingSystem& system = service->System();
    tracking::CameraDevice& camera = system.Camera();
    return {
        {"camera",
         {{"started", camera.IsStarted()}, {"zoom", camera.Zoom()}, {"maxZoom", camera.MaxZoom()}}},
        {"tracker",
         {{"running", system.IsTrackerRunning()},
          {"mode", tracking::TrackingOptionName(system.Mode())},
          {"jitterReduction", system.JitterReduction()}}},
        {"targets", system.TargetNames()},
    };
}

json TreeDump::Dump(engine::Engine& engine) {
    json dump;
    dump["format"] = "morvanta-tree";
    dump["version"] = 1;
    dump["app"] = App(engine);
    dump["screen"] = Screen(engine);
    dump["tracking"] = Tracking(engine);
    json scenes = json::array();
    for (engine::Scene* scene : engine.LoadedScenes()) {
        json objects = json::array();
        for (const auto& root : scene->Roots()) {
            if (!root->IsDestroyed()) {
                objects.push_back(Object(*root, true));
            }
        }
        scenes.push_back({{"name", scene->Name()},
                          {"buildIndex", scene->BuildIndex()},
                          {"objects", std::move(objects)}});
    }
    dump["scenes"] = std::move(scenes);
    json gui = json::array();
    for (const engine::Gui::Item& item : engine.GetGui().Items()) {
        gui.push_back({{"label", item.label},
                       {"rect", {item.rect.x, item.rect.y, item.rect.width, item.rect.height}},
                       {"pressed", item.pressed}});
    }
    dump["gui"] = std::move(gui);
    return dump;
}

// The result points into `object` and is valid only while that lives unchanged; null comes with
// `error` set. The first part is tried as the object's own key, then as a component's kind, then
// as a property of the components in order. So "transform.position.x" starts at the object,
// "TextLabel.text" at that component, and "text" at the first component that has one.
const json* TreeDump::Lookup(const json& object, std::string_view key, std::string& error) {
    std::vector<std::string> parts = Split(key);
    const json* at = nullptr;
    const std::string& first = parts.front();
    if (object.is_object() && object.contains(first)) {
        at = &object.at(first);
    } else if (object.contains("components")) {
        for (const json& c : object.at("components")) {
            if (c.value("kind", "") == first) {
                at = &c;
                break;
            }
        }
        // Runs only after no kind matched, so a kind's name wins over a property of the same name
        // in an earlier component.
        if (!at) {
            for (const json& c : object.at("components")) {
                if (c.contains(first)) {
                    at = &c.at(first);
                    break;
                }
            }
        }
    }
    if (!at) {
        std::string kinds;
        if (object.contains("components")) {
            for (const json& c : object.at("components")) {
                kinds += (kinds.empty() ? "" : ", ") + c.value("kind", std::string("?"));
            }
        }
        error = "no key '" + first + "' (the object's keys: " + KeysOf(object) +
                (kinds.empty() ? "" : "; its components: " + kinds) + ")";
        return nullptr;
    }
    std::string walked = first;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const json* next = nullptr;
        if (at->is_object() && at->contains(part)) {
            next = &at->at(part);
        } else if (at->is_array()) {
            char* end = nullptr;
            // The whole part must be a number inside the array: "1" picks the second element,
            // while "2x" leaves `end` short of the end and is refused. "-1" wraps to a huge value
            // and fails the size test.
            unsigned long index = std::strtoul(part.c_str(), &end, 10);
            if (!part.empty() && *end == '\0' && index < at->size()) {
                next = &(*at)[index];
            }
        }
        if (!next) {
            std::string keys = KeysOf(*at);
            // Names the path as far as it held, such as: 'transform.position' has no 'w' (it has
            // x, y, z).
            error = "'" + walked + "' has no '" + part + "'" +
                    (keys.empty() ? " (it is " + at->dump() + ")" : " (it has " + keys + ")");
            return nullptr;
        }
        at = next;
        walked += "." + part;
    }
    return at;
}

nlohmann::ordered_json TreeDump::ForPeople(const json& value) {
    using ordered = nlohmann::ordered_json;
    if (value.is_number_float()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", value.get<double>());
        double rounded = std::strtod(text, nullptr);
        return rounded == 0.0 ? 0.0 : rounded;  // no "-0.0"
    }
    if (value.is_array()) {
        ordered out = ordered::array();
        for (const json& v : value) {
            out.push_back(ForPeople(v));
        }
        return out;
    }
    if (value.is_object()) {
        static const char* const FIRST[] = {
            "format",        "scene",     "version",    "line",   "app",
            "screen",        "tracking",  "scenes",     "gui",    "name",
            "path",          "kind",      "buildIndex", "active", "activeInHierarchy",
            "survivesLoads", "transform", "components",
        };
        static const char* const LAST[] = {"objects", "children"};
        ordered out = ordered::object();
        for (const char* key : FIRST) {
            if (value.contains(key)) {
                out[key] = ForPeople(value.at(key));
            }
        }
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!out.contains(it.key()) && it.key() != LAST[0] && it.key() != LAST[1]) {
                out[it.key()] = ForPeople(it.value());
            }
        }
        for (const char* key : LAST) {
            if (value.contains(key)) {
                out[key] = ForPeople(value.at(key));
            }
        }
        return out;
    }
    return value;
}

namespace {

// An empty array or object inside also counts as structured, so its parent is spread over several
// lines.
bool IsFlat(const nlohmann::ordered_json& value) {
    for (const auto& v : value) {
        if (v.is_structured()) {
            return false;
        }
    }
    return true;
}

void WriteText(const nlohmann::ordered_json& value, int indent, std::string& out) {
    auto plain = [](const nlohmann::ordered_json& v) {
        // With `replace`, bytes that are not valid UTF-8 become a replacement character; the
        // default handler would throw instead.
        return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    if (!value.is_structured() || value.empty()) {
        out += plain(value);
        return;
    }
    // Small groups stay on one line, such as {"x": 1.0, "y": 2.0}.
    if (IsFlat(value)) {
        bool object = value.is_object();
        out += object ? "{" : "[";
        for (auto it = value.begin(); it != value.end(); ++it) {
            out += it == value.begin() ? "" : ", ";
            if (object) {
                out += plain(it.key()) + ": ";
            }
            out += plain(it.value());
        }
        out += object ? "}" : "]";
        return;
    }
    bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    // `indent` is that of the line holding the opening bracket, which the caller has already
    // begun, so no padding is written before the bracket. Members go two deeper and the closing
    // bracket returns to `indent`.
    std::string pad(static_cast<size_t>(indent + 2), ' ');
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        out += pad;
        if (object) {
            out += nlohmann::ordered_json(it.key()).dump() + ": ";
        }
        WriteText(it.value(), indent + 2, out);
        // JSON allows no comma after the last member; `i` runs beside the iterator to tell which
        // one that is.
        out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}

}  // namespace

std::string TreeDump::Text(const nlohmann::ordered_json& value) {
    std::string out;
    // The text ends at the last bracket or value, with no new line after it.
    WriteText(value, 0, out);
    return out;
}
