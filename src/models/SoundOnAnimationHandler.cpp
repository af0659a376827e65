/*
 * Each operation names a clip and a preferred player index; PlaySound gathers the players on first
 * use and picks one.
 */
#include "models/SoundOnAnimationHandler.h"

#include "engine/SceneObject.h"

SoundOnAnimationHandler::SoundOnAnimationHandler() {
    DeclareOperation("SoundOnStep", [this] { SoundOnStep(); });
    DeclareOperation("SoundOnGrowl", [this] { SoundOnGrowl(); });
    DeclareOperation("SoundOnBite", [this] { SoundOnBite(); });
}

void SoundOnAnimationHandler::SoundOnStep() {
    PlaySound(_stepSound, 0);
}

void SoundOnAnimationHandler::SoundOnGrowl() {
    PlaySound(_growlSound, 1);
}

void SoundOnAnimationHandler::SoundOnBite() {
    PlaySound(_biteSound, 1);
}

void SoundOnAnimationHandler::PlaySound(const std::shared_ptr<const engine::SoundClip>& clip,
                                        int sourceIndex) {
    // An empty list still counts as looked up, so an object without players is not searched again.
    if (!_audioSources) {
        _audioSources.emplace();
        for (engine::AudioPlayer* player : Object().GetComponents<engine::AudioPlayer>()) {
            _audioSources->emplace_back(player);
        }
    }
    const auto& players = *_audioSources;
    if (players.empty()) {
        return;  // no player on this object: nothing to play on
    }
    // Falls back to the first player when the index is out of range: with one player, index 1
    // becomes 0; with two or more it stays 1.
    size_t index =
        static_cast<size_t>(sourceIndex) < players.size() ? static_cast<size_t>(sourceIndex) : 0u;
    // A player destroyed since the lookup gives null, and the sound is dropped rather than moved
    // to another player.
    if (engine::AudioPlayer* player = players[index].Get()) {
        player->PlayOneShot(clip, 1.0f);
    }
}
