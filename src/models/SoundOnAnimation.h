#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundClip.h"

// Plays the dinosaurs' sounds when the model's animation events call its operations (it sits on
// the object that carries the animation controller). Every sound is a one-shot on one player, so
// sounds overlap.
class SoundOnAnimation : public engine::Component {
public:
    SoundOnAnimation();

    // [SECTION] editor values
    std::shared_ptr<const engine::SoundClip> _walkTrex;
    std::shared_ptr<const engine::SoundClip> _growlTrex;
    std::shared_ptr<const engine::SoundClip> _walkSpinosaurus;
    std::shared_ptr<const engine::SoundClip> _growlSpinosaurus;
    std::shared_ptr<const engine::SoundClip> _biteTrex;
    std::shared_ptr<const engine::SoundClip> _biteSpinosaurus;
    engine::Ref<engine::AudioPlayer> _audioSource;

    // [SECTION] animation-event operations
    void SoundOnWalkTrex();
    void SoundOnGrowlTrex();
    void SoundOnBiteTrex();
    void SoundOnWalkSpinosaurus();
    void SoundOnGrowlSpinosaurus();
    void SoundOnBiteSpinosaurus();

private:
    void PlaySound(const std::shared_ptr<const engine::SoundClip>& clip);
};
