#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The names a scenario may use: the scenes of the catalogue and every object their builders
// create (by name and by path). Built once before a script runs, so that a misspelt name is
// reported with the nearest real ones before anything happens.
class NameCatalogue {
public:
    // Builds every scene of the app once in a throwaway engine, without making it live (no
    // creation or start calls run), and collects the scene and object names and the cards (the
    // target names of the image targets).
    static NameCatalogue FromApp();

    void AddScene(std::string name);
    void AddObject(const std::string& scene, const std::string& name, const std::string& path);
    void AddCard(std::string name);
    // An operation a component of the object answers by name ("FactsViewController", "OnLeft").
    void AddOperation(const std::string& nameOrPath, const std::string& kind,
                      const std::string& operation, bool takesValue);

    bool HasScene(std::string_view name) const;
    // A plain name, or a path "Root/Child" (a path is checked against the objects' paths).
    bool HasObject(std::string_view nameOrPath) const;
    // Cards are checked only when some are known (the app's scenes name them).
    bool ChecksCards() const { return !_cards.empty(); }
    bool HasCard(std::string_view name) const;

    const std::vector<std::string>& SceneNames() const { return _scenes; }
    std::vector<std::string> ObjectNames() const;
    // The object names one scene's builder creates, in build order.
    std::vector<std::string> ObjectsOf(std::string_view scene) const;
    std::vector<std::string> CardNames() const;

    // An operation as a script names it: "Kind.Operation", or "Operation" for the first
    // component that answers it.
    struct Operation {
        std::string kind;
        std::string name;
        bool takesValue = false;
        std::string Written() const { return kind + "." + name; }
    };
    // The operations of the objects of that name or path (in every scene), in build order.
    std::vector<Operation> OperationsOf(std::string_view nameOrPath) const;

    // Words longer than this get no suggestions.
    static constexpr size_t MAX_COMPARED = 128;
    // The candidates nearest to `word` by edit distance (ignoring letter case first), at most
    // `count`, closest first; none for a word longer than MAX_COMPARED.
    static std::vector<std::string> Nearest(std::string_view word,
                                            const std::vector<std::string>& candidates,
                                            size_t count = 3);
    static size_t EditDistance(std::string_view a, std::string_view b);

private:
    std::vector<std::string> _scenes;
    std::set<std::string> _objects;
    std::set<std::string> _paths;
    std::set<std::string> _cards;
    std::map<std::string, std::vector<Operation>, std::less<>> _operations;  // by name and path
    std::vector<std::pair<std::string, std::string>> _sceneObjects;          // (scene, object name)
};
