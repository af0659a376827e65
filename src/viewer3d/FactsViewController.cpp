/*
 * Pages through a list of texts by keeping an index into a view of it and writing the chosen text
 * to the label. The arrows and the named operations end in the same OnLeft and OnRight, which rely
 * on Initialize having set the list.
 */
#include "viewer3d/FactsViewController.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

FactsViewController::FactsViewController() {
    DeclareOperation("OnLeft", [this] { OnLeft(); });
    DeclareOperation("OnRight", [this] { OnRight(); });
    DeclareOperationWithValue("Initialize", [this](const nlohmann::json& value) {
        std::vector<std::string> infos;
        if (value.is_array()) {
            for (const nlohmann::json& info : value) {
                if (!info.is_string()) {
                    infos.clear();
                    break;
                }
                infos.push_back(info.get<std::string>());
            }
        }
        // A list such as ["a", 3] leaves 0 texts against 2 entries and throws; [] gives 0 against
        // 0, passes and empties the label.
        if (!value.is_array() || infos.size() != value.size()) {
            throw std::invalid_argument("Initialize takes a list of texts, such as [\"a fact\"]");
        }
        // The carousel keeps only a view, so the texts move into a member before Initialize sees
        // them; the local list ends with this call.
        _givenInfos = std::move(infos);
        Initialize(_givenInfos);
    });
}

void FactsViewController::Initialize(std::span<const std::string> infos) {
    _leftButton.AddListener(engine::Action(this, &FactsViewController::OnLeft));
    _rightButton.AddListener(engine::Action(this, &FactsViewController::OnRight));
    _infos = infos;
    _currentIndex = 0;
    if (_infos.empty()) {
        // Nothing to show: an empty label rather than a fact of some earlier list.
        _infoText->SetText("");
        return;
    }
    SetInfo(0);
}

void FactsViewController::OnLeft() {
    if (_infos.empty()) {
        return;
    }
    int last = static_cast<int>(_infos.size()) - 1;
    // With three facts, index 0 goes to 2 and 2 goes to 1.
    _currentIndex = _currentIndex == 0 ? last : _currentIndex - 1;
    SetInfo(_currentIndex);
}

void FactsViewController::OnRight() {
    if (_infos.empty()) {
        return;
    }
    int last = static_cast<int>(_infos.size()) - 1;
    _currentIndex = _currentIndex == last ? 0 : _currentIndex + 1;
    SetInfo(_currentIndex);
}

// Does no range check: the index must lie inside a list that is not empty, which the callers'
// empty checks ensure.
void FactsViewController::SetInfo(int index) {
    _infoText->SetText(_infos[static_cast<size_t>(index)]);
}

void FactsViewController::Inspect(nlohmann::json& p) const {
    p["currentIndex"] = _currentIndex;
    p["factCount"] = _infos.size();
}
