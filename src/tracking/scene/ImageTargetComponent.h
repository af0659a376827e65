#pragma once

#include <string>

#include <glm/mat4x4.hpp>

#include "engine/Component.h"

namespace tracking {

// Where a target's tracker data file lies.
enum class TrackerDataStorage {
    RawFile,       // shipped with the app, among its raw files
    AbsolutePath,  // the file name is a full path
};

const char* TrackerDataStorageName(TrackerDataStorage storage);

// Marks a scene object as the stand-in of one printed card (an image target). The tracking driver
// shows the object at the card's pose while the card is in view and hides it otherwise.
//
// Shown: every renderer and collider on the object and below it is switched on (inactive objects
// included) and the object takes the position and rotation of the pose; its scale is left alone.
// Hidden: all of them switched off. The AR camera sits at the scene's origin, so the pose (card to
// camera, see FoundTarget.h) is the object's place in the scene.
class ImageTargetComponent : public engine::Component {
public:
    // [SECTION] editor values
    std::string _targetName;       // unique within the scene, e.g. "trex"
    std::string _trackerDataFile;  // may be empty: the target's data comes with another file
    TrackerDataStorage _storage = TrackerDataStorage::RawFile;

    // [SECTION] showing
    void Show(const std::string& id, const std::string& name, const glm::mat4& pose);
    void Hide();
    bool IsShown() const { return _shown; }
    // The found target's id while shown, else empty.
    const std::string& FoundId() const { return _foundId; }

    void Inspect(nlohmann::json& properties) const override;

private:
    void SwitchRenderers(bool on);

    bool _shown = false;
    std::string _foundId;
};

}  // namespace tracking
