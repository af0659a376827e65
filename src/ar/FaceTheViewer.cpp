/*
 * Turns the model on a shown card to follow the viewer until a finger takes over. Each frame the
 * viewer's position is brought into card space, TurnTowards gives the wanted angle, and the eased
 * turn goes to the model and the saved rotation alike. The copy in _given lets the next frame
 * notice a finger's change.
 */
#include "ar/FaceTheViewer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"

float FaceTheViewer::TurnTowards(engine::Vector3 viewer) {
    // Seen from (nearly) straight above, the card's own edge is as good a front as any: the turn
    // fades in between a slant of about 73 and 56 degrees from the card's plane.
    const float across = std::hypot(viewer.x, viewer.z);
    const float height = std::abs(viewer.y);
    // With height 10 and across 5 the share is (5 - 3) / 3.7, about 0.54; a viewer straight along
    // +x then gives 0.54 * 90, about 49 degrees, which the clamp below cuts to 35. The tiny term
    // avoids dividing by zero at height 0.
    const float share = std::clamp((across - 0.3f * height) / (0.37f * height + 1e-6f), 0.0f, 1.0f);
    if (share <= 0.0f) {
        return 0.0f;
    }
    const float degrees = share * glm::degrees(std::atan2(viewer.x, viewer.z));
    return std::clamp(degrees, -MAX_TURN_DEGREES, MAX_TURN_DEGREES);
}

void FaceTheViewer::OnFrame() {
    tracking::ImageTargetComponent* target = _target.Get();
    engine::SceneObject* model = _model.Get();
    engine::SceneObject* viewer = _viewer.Get();
    engine::SceneObject* saved = _savedRotate.Get();
    if (_leftToUser || target == nullptr || model == nullptr || viewer == nullptr ||
        !target->IsShown()) {
        return;
    }
    // The absolute value is needed because q and -q are the same rotation; 0.99999 lets about half
    // a degree pass as rounding. Before the first sight _given is still the identity, so nothing
    // is compared.
    if (saved != nullptr && _seen &&
        std::abs(glm::dot(saved->GetTransform().LocalRotation(), _given)) < 0.99999f) {
        _leftToUser = true;  // a finger turned it
        return;
    }
    const engine::Matrix4 cardToWorld = target->GetTransform().LocalToWorld();
    const engine::Vector3 eye = engine::Vector3(
        glm::inverse(cardToWorld) * engine::Vector4(viewer->GetTransform().Position(), 1.0f));
    const float wanted = TurnTowards(eye);
    if (!_seen) {
        _degrees = wanted;
        _seen = true;
    } else {
        // At 0.02 s a frame closes 0.06 of the gap; the cap at 1 keeps a frame longer than a third
        // of a second from overshooting.
        const float step = std::min(1.0f, FOLLOW_RATE * GetEngine().GetTime().DeltaTime());
        _degrees += (wanted - _degrees) * step;
    }
    _given = engine::AngleAxis(_degrees, {0.0f, 1.0f, 0.0f});
    model->GetTransform().SetLocalRotation(_given);
    if (saved != nullptr) {
        saved->GetTransform().SetLocalRotation(_given);
    }
}

void FaceTheViewer::Inspect(nlohmann::json& p) const {
    p["seen"] = _seen;
    p["leftToUser"] = _leftToUser;
    p["degrees"] = _degrees;
}
