/*
 * Publishes six named operations, each of which hands its own clip to the shared PlaySound.
 */
#include "models/SoundOnAnimation.h"

// The strings are the names by which animation events find the operations, so renaming one here
// means renaming it in the events too. The lambdas hold `this` and are valid only while the
// component lives.
SoundOnAnimation::SoundOnAnimation() {
    DeclareOperation("SoundOnWalkTrex", [this] { SoundOnWalkTrex(); });
    DeclareOperation("SoundOnGrowlTrex", [this] { SoundOnGrowlTrex(); });
    DeclareOperation("SoundOnBiteTrex", [this] { SoundOnBiteTrex(); });
    DeclareOperation("SoundOnWalkSpinosaurus", [this] { SoundOnWalkSpinosaurus(); });
    DeclareOperation("SoundOnGrowlSpinosaurus", [this] { SoundOnGrowlSpinosaurus(); });
    DeclareOperation("SoundOnBiteSpinosaurus", [this] { SoundOnBiteSpinosaurus(); });
}

void SoundOnAnimation::SoundOnWalkTrex() {
    PlaySound(_walkTrex);
}

void SoundOnAnimation::SoundOnGrowlTrex() {
    PlaySound(_growlTrex);
}

void SoundOnAnimation::SoundOnBiteTrex() {
    PlaySound(_biteTrex);
}

void SoundOnAnimation::SoundOnWalkSpinosaurus() {
    PlaySound(_walkSpinosaurus);
}

void SoundOnAnimation::SoundOnGrowlSpinosaurus() {
    PlaySound(_growlSpinosaurus);
}

void SoundOnAnimation::SoundOnBiteSpinosaurus() {
    PlaySound(_biteSpinosaurus);
}

// Without a player the sound is dropped. The clip itself is not checked here but passed on as it
// is.
void SoundOnAnimation::PlaySound(const std::shared_ptr<const engine::SoundClip>& clip) {
    if (engine::AudioPlayer* player = _audioSource.Get()) {
        player->PlayOneShot(clip, 1.0f);
    }
}
