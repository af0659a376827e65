#pragma once

#include "engine/Component.h"

namespace engine {

class SceneObject;

// What the UI groups on an object and above it allow together.
struct UiGroupState {
    float opacity = 1.0f;      // the product of every opacity
    bool interactable = true;  // every group is interactable
    bool blocksInput = true;   // every group blocks input
    bool operator==(const UiGroupState&) const = default;

    // This state under one more group.
    UiGroupState With(float groupOpacity, bool groupInteractable, bool groupBlocksInput) const {
        return {opacity * groupOpacity, interactable && groupInteractable,
                blocksInput && groupBlocksInput};
    }
};

// A UI group: an opacity, an interactable flag and a blocks-input flag for everything on its
// object and below it. Groups combine down the tree: opacities multiply; an element is
// interactable, or catches taps, only where every group above it (its own object's included)
// says so. Shown means opacity 1 with both flags set, hidden opacity 0 with both cleared: a
// hidden group is invisible, its controls ignore taps, and taps reach what lies beneath.
class UiGroup : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] own values
    // Held in [0, 1].
    float Opacity() const { return _opacity; }
    void SetOpacity(float opacity);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool BlocksInput() const { return _blocksInput; }
    void SetBlocksInput(bool blocks) { _blocksInput = blocks; }

    // [SECTION] combined down the tree (this group with every group above it)
    float CombinedOpacity() const { return Combined().opacity; }
    bool CombinedInteractable() const { return Combined().interactable; }
    bool CombinedBlocksInput() const { return Combined().blocksInput; }
    UiGroupState Combined() const;

    // The state that the groups on `object` and on every object above it make together
    // (opacity 1 and both flags set when there are none).
    static UiGroupState StateOf(const SceneObject& object);
    // The state below `above` once the groups on `object` itself are applied.
    static UiGroupState Apply(const SceneObject& object, UiGroupState above);

private:
    float _opacity = 1.0f;
    bool _interactable = true;
    bool _blocksInput = true;
};

}  // namespace engine
