/*
 * Switches a target's meshes and colliders on and off with the tracking result and places its
 * object at the found pose. Show and Hide both go through SwitchRenderers and update _shown and
 * _foundId together, so an id is held only while the target is shown.
 */
#include "tracking/scene/ImageTargetComponent.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/Collider.h"
#include "engine/SceneObject.h"
#include "engine/model/MeshComponent.h"

namespace tracking {

const char* TrackerDataStorageName(TrackerDataStorage storage) {
    return storage == TrackerDataStorage::AbsolutePath ? "absolute-path" : "raw-file";
}

void ImageTargetComponent::Show(const std::string& id, const std::string& /*name*/,
                                const glm::mat4& pose) {
    SwitchRenderers(true);
    engine::Transform& transform = GetTransform();
    // Column 3 of a glm matrix holds the translation.
    transform.SetPosition(engine::Vector3(pose[3]));
    // quat_cast expects a pure rotation, so the pose must carry no scale; normalising only
    // corrects the quaternion's length.
    transform.SetRotation(glm::normalize(glm::quat_cast(glm::mat3(pose))));
    _shown = true;
    _foundId = id;
}

void ImageTargetComponent::Hide() {
    SwitchRenderers(false);
    _shown = false;
    _foundId.clear();
}

void ImageTargetComponent::SwitchRenderers(bool on) {
    // Individual settings are not remembered: a mesh or collider disabled on its own is enabled
    // again by the next Show.
    for (engine::MeshComponent* mesh :
         Object().GetComponentsInChildren<engine::MeshComponent>(true)) {
        mesh->SetEnabled(on);
    }
    for (engine::Collider* collider : Object().GetComponentsInChildren<engine::Collider>(true)) {
        collider->SetEnabled(on);
    }
}

void ImageTargetComponent::Inspect(nlohmann::json& p) const {
    p["targetName"] = _targetName;
    p["trackerDataFile"] = _trackerDataFile;
    p["storage"] = TrackerDataStorageName(_storage);
    p["shown"] = _shown;
    p["foundId"] = _foundId;
}

}  // namespace tracking
