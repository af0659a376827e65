/*
 * Gathers the names a script may use and answers lookups on them. FromApp starts from an empty
 * catalogue, walks the scenes SetUpApp registered, runs the matching builder for each scene that
 * has one, and passes what the built objects expose to the Add methods. Objects and their
 * operations are stored under both plain name and path, so later lookups work with either
 * spelling. Nearest stands apart from that store: it ranks whatever candidates the caller passes,
 * using EditDistance.
 */
#include "main/runner/NameCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "scenes/SceneCatalogue.h"
#include "tracking/scene/ImageTargetComponent.h"

namespace {

using Builder = void (*)(engine::Scene&);

// The builders of the scenes SetUpApp registers, by scene name. A scene registered there but
// missing here is reported (its objects would be unknown to the checks).
struct BuilderEntry {
    // Compared exactly, letter case included, with the name the scene was registered under.
    const char* name;
    Builder build;
};
constexpr BuilderEntry BUILDERS[] = {
    {"Splash", BuildSplashScene},     {"Menu", BuildMenuScene},
    {"Mode3D", BuildMode3DScene},     {"ModeAR", BuildModeARScene},
    {"Tutorial", BuildTutorialScene}, {"FamiliesPrivacyPolicy", BuildFamiliesPrivacyPolicyScene},
};

// Lowers byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char above 127 can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

NameCatalogue NameCatalogue::FromApp() {
    NameCatalogue catalogue;
    engine::EngineConfig config;
    config.echoLog = false;  // no preferences file: the probe never reads or writes one
    engine::Engine probe(config);
    // Has to run before the loop below, which sees just the scenes registered by then.
    SetUpApp(probe);
    engine::SceneManager& scenes = probe.GetScenes();
    for (int i = 0; i < scenes.Count(); ++i) {
        const std::string& name = scenes.NameOf(i);
        // Added before the builder is looked up, so a scene without a builder still passes
        // HasScene and merely lacks its objects.
        catalogue.AddScene(name);
        auto entry = std::find_if(std::begin(BUILDERS), std::end(BUILDERS),
                                  [&](const BuilderEntry& e) { return name == e.name; });
        if (entry == std::end(BUILDERS)) {
            std::fprintf(stderr,
                         "morvanta: the scenario runner has no builder for scene '%s'; names of "
                         "its objects will be reported as unknown\n",
                         name.c_str());
            continue;
        }
        // Lives for one pass of the loop, so the catalogue must keep copies of the names and no
        // pointers into the scene.
        engine::Scene scene(probe, name, i);
        entry->build(scene);
        for (engine::SceneObject* object : scene.AllObjects()) {
            catalogue.AddObject(name, object->Name(), object->Path());
            for (const auto& component : object->Components()) {
                for (const std::string& op : component->OperationNames()) {
                    bool value = component->OperationTakesValue(op);
                    catalogue.AddOperation(object->Name(), component->KindName(), op, value);
                    catalogue.AddOperation(object->Path(), component->KindName(), op, value);
                }
            }
            // The cards a script can show are the targets of the AR scene.
            if (const auto* target = object->GetComponent<tracking::ImageTargetComponent>()) {
                catalogue.AddCard(target->_targetName);
            }
        }
    }
    return catalogue;
}

void NameCatalogue::AddScene(std::string name) {
    if (!HasScene(name)) {
        _scenes.push_back(std::move(name));
    }
}

// The two sets drop repeats, while the scene list keeps them: two objects named "Button" in one
// scene give one name here but two entries in ObjectsOf.
void NameCatalogue::AddObject(const std::string& scene, const std::string& name,
                              const std::string& path) {
    _objects.insert(name);
    _paths.insert(path);
    _sceneObjects.emplace_back(scene, name);
}

void NameCatalogue::AddCard(std::string name) {
    _cards.insert(std::move(name));
}

// Same-named objects share one list, so an operation already listed with the same kind and name is
// skipped, and the first takesValue stands.
void NameCatalogue::AddOperation(const std::string& nameOrPath, const std::string& kind,
                                 const std::string& operation, bool takesValue) {
    std::vector<Operation>& ops = _operations[nameOrPath];
    for (const Operation& op : ops) {
        if (op.kind == kind && op.name == operation) {
            return;
        }
    }
    ops.push_back({kind, operation, takesValue});
}

std::vector<NameCatalogue::Operation> NameCatalogue::OperationsOf(
    std::string_view nameOrPath) const {
    auto found = _operations.find(nameOrPath);
    return found == _operations.end() ? std::vector<Operation>{} : found->second;
}

bool NameCatalogue::HasScene(std::string_view name) const {
    return std::find(_scenes.begin(), _scenes.end(), name) != _scenes.end();
}

// A slash decides which set is searched: "Root/Child" is looked up among the paths, "Child" among
// the plain names.
bool NameCatalogue::HasObject(std::string_view nameOrPath) const {
    const auto& set = nameOrPath.find('/') == std::string_view::npos ? _objects : _paths;
    return set.find(std::string(nameOrPath)) != set.end();
}

bool NameCatalogue::HasCard(std::string_view name) const {
    return _cards.find(std::string(name)) != _cards.end();
}

// Sorting first brings equal strings together, which std::unique needs to drop a string that is
// both a name and a path.
std::vector<std::string> NameCatalogue::ObjectNames() const {
    std::vector<std::string> names(_objects.begin(), _objects.end());
    names.insert(names.end(), _paths.begin(), _paths.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> NameCatalogue::ObjectsOf(std::string_view scene) const {
    std::vector<std::string> names;
    for (const auto& [s, name] : _sceneObjects) {
        if (s == scene) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> NameCatalogue::CardNames() const {
    return {_cards.begin(), _cards.end()};
}

// Levenshtein distance kept in a single row. For "cat" and "cut" the row goes 0 1 2 3, then 1 0 1
// 2, 2 1 1 2 and 3 2 2 1, so the result is 1.
size_t NameCatalogue::EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before the cell is overwritten, because it is the diagonal of the next column.
            size_t above = row[j];
            size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> NameCatalogue::Nearest(std::string_view word,
                                                const std::vector<std::string>& candidates,
                                                size_t count) {
    // A word this long is like no name; comparing it would only cost time.
    if (word.size() > MAX_COMPARED) {
        return {};
    }
    std::string lowerWord = Lower(word);
    std::vector<std::tuple<size_t, size_t, std::string>> scored;
    for (const std::string& c : candidates) {
        scored.emplace_back(EditDistance(lowerWord, Lower(c)), EditDistance(word, c), c);
    }
    // Tuples compare in order: distance without case, distance with case, then the text itself, so
    // ties come out alphabetically. For "menu", "Menu" scores (0, 1). No distance is too large to
    // be listed.
    std::sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    for (size_t i = 0; i < scored.size() && i < count; ++i) {
        out.push_back(std::get<2>(scored[i]));
    }
    return out;
}
