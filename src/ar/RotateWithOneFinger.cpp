/*
 * Applies touch gestures first to a saved transform and then copies the result to the model passed
 * in. The saved transform is therefore the source of truth, and without one nothing happens.
 * Turning and scaling need different touch counts, so one call performs at most one of them.
 */
#include "ar/RotateWithOneFinger.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"

void RotateWithOneFinger::RotateWithFingetMethod(engine::Transform& item) {
    engine::SceneObject* saved = _savedRotate.Get();
    if (saved == nullptr) {
        return;
    }
    const engine::Input& input = GetEngine().GetInput();
    const float frameTime = GetEngine().GetTime().DeltaTime();

    // Turn step.
    if (input.TouchCount() == 1 && input.GetTouch(0).phase == engine::TouchPhase::Moved) {
        const float dx = input.GetTouch(0).deltaPosition.x;
        // A drag of 50 pixels in a 0.02 s frame gives 50 × -2 × 0.02 = -2 degrees.
        const float angle = dx * -2.0f * frameTime;
        saved->GetTransform().Rotate({0.0f, 1.0f, 0.0f}, angle, engine::Space::Self);
        item.SetRotation(saved->GetTransform().Rotation());
    }

    // Scale step.
    if (input.TouchCount() == 2 && input.GetTouch(1).phase == engine::TouchPhase::Moved) {
        const engine::Touch& t0 = input.GetTouch(0);
        const engine::Touch& t1 = input.GetTouch(1);
        const float previous =
            glm::length((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition));
        const float current = glm::length(t0.position - t1.position);
        // Fingers moving from 200 to 300 pixels apart in a 0.02 s frame give 0.02 × (-100 × -0.05)
        // = 0.1, so spreading enlarges.
        const float delta = frameTime * ((previous - current) * -0.05f);
        saved->GetTransform().SetLocalScale(ScaledBy(saved->GetTransform().LocalScale(), delta));
        item.SetLocalScale(saved->GetTransform().LocalScale());
    }
}

engine::Vector3 RotateWithOneFinger::ScaledBy(engine::Vector3 s, float delta) {
    const float x = s.x + delta;
    // With x at 2.7 and a delta of 0.1, the sum 2.8 passes the bound and all axes become 2.75,
    // which also evens out a non-uniform scale.
    if (x > MAX_SCALE) {
        return engine::Vector3(MAX_SCALE);
    }
    if (x < MIN_SCALE) {
        return engine::Vector3(MIN_SCALE);
    }
    return {s.x + delta, s.y + delta, s.z + delta};
}

void RotateWithOneFinger::Inspect(nlohmann::json& p) const {
    engine::SceneObject* saved = _savedRotate.Get();
    p["savedRotate"] = saved ? saved->Name() : std::string();
    if (saved != nullptr) {
        engine::Vector3 s = saved->GetTransform().LocalScale();
        engine::Vector3 e = saved->GetTransform().LocalEulerAngles();
        p["savedScale"] = {s.x, s.y, s.z};
        p["savedEuler"] = {e.x, e.y, e.z};
    }
}
