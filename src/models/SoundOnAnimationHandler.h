#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundClip.h"

// Plays step, growl and bite sounds on animation events, spread over the audio players of its own
// object: footsteps on the first, growls and bites on the second (all on the first when there is
// only one). The players are taken once, at the first sound, and never looked up again.
class SoundOnAnimationHandler : public engine::Component {
public:
    SoundOnAnimationHandler();

    // [SECTION] editor values
    std::shared_ptr<const engine::SoundClip> _growlSound;
    std::shared_ptr<const engine::SoundClip> _stepSound;
    std::shared_ptr<const engine::SoundClip> _biteSound;

    // [SECTION] animation-event operations
    void SoundOnStep();
    void SoundOnGrowl();
    void SoundOnBite();

private:
    void PlaySound(const std::shared_ptr<const engine::SoundClip>& clip, int sourceIndex);

    // Unset until the first sound; then the players of this object, in component order.
    std::optional<std::vector<engine::Ref<engine::AudioPlayer>>> _audioSources;
};
