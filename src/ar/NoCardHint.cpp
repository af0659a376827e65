/*
 * Decides each frame whether the hint is visible and what it says. The targets are gathered once
 * on start; each frame then compares the driver's camera problem with the last one, changes words
 * and box height if it differs, and sets the opacity from the problem and the targets' state.
 */
#include "ar/NoCardHint.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "tracking/scene/ImageTargetComponent.h"
#include "tracking/scene/TrackingDriver.h"

void NoCardHint::OnCreate() {
    _group = Object().GetComponent<engine::UiGroup>();
    if (engine::UiGroup* group = _group.Get()) {
        group->SetInteractable(false);
        group->SetBlocksInput(false);
    }
}

void NoCardHint::OnStart() {
    for (engine::SceneObject* object : Object().GetScene().AllObjects()) {
        if (auto* target = object->GetComponent<tracking::ImageTargetComponent>()) {
            _targets.emplace_back(target);
        }
    }
}

void NoCardHint::OnFrame() {
    const auto* driver = GetEngine().FindComponent<tracking::TrackingDriver>();
    const std::string problem = driver ? driver->CameraProblem() : std::string();
    // Text and size are touched only when the problem changes, including the change back to none.
    if (problem != _problem) {
        _problem = problem;
        if (engine::TextLabel* text = _text.Get()) {
            text->SetText(_problem.empty() ? HINT_TEXT : _problem);
        }
        if (auto* rect = Object().GetComponent<engine::RectTransform>()) {
            // The box's own height is taken before the first resize overwrites it: a box 60 high
            // grows to the default 128 for a problem and returns to 60 afterwards.
            if (_height <= 0.0f) {
                _height = rect->SizeDelta().y;
            }
            rect->SetSizeDelta({rect->SizeDelta().x, _problem.empty() ? _height : _problemHeight});
        }
    }
    bool anyShown = false;
    for (const auto& target : _targets) {
        if (target && target->IsShown()) {
            anyShown = true;
            break;
        }
    }
    // A camera problem keeps the hint visible even if a target still counts as shown.
    _shown = !anyShown || !_problem.empty();
    if (engine::UiGroup* group = _group.Get()) {
        group->SetOpacity(_shown ? 1.0f : 0.0f);
    }
}

void NoCardHint::Inspect(nlohmann::json& p) const {
    p["shown"] = _shown;
    p["problem"] = _problem;
}
