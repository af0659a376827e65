#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/SoundClip.h"

namespace engine {

// An audio player on a scene object: its clip played from the start by Play, and one-shots that
// overlap whatever it plays. The mixer (AudioMixer) pulls its samples; a player on an inactive
// object is silent and its sounds wait where they were.
class AudioPlayer : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] editor values
    const std::shared_ptr<const SoundClip>& Clip() const { return _clip; }
    void SetClip(std::shared_ptr<const SoundClip> clip) { _clip = std::move(clip); }
    float Volume() const { return _volume; }
    // Held in [0, 1].
    void SetVolume(float volume);

    // [SECTION] playing
    // Plays the clip from its start, replacing the clip's earlier play (not the one-shots).
    void Play();
    // Plays `clip` once at volume × volumeScale, beside whatever plays already.
    void PlayOneShot(std::shared_ptr<const SoundClip> clip, float volumeScale = 1.0f);
    // Ends the clip's play and every one-shot.
    void Stop();
    // Whether the clip or a one-shot is sounding.
    bool IsPlaying() const { return _main.has_value() || !_oneShots.empty(); }
    // The clips sounding now, one entry a voice: the played clip first, then the one-shots in the
    // order they started (a clip played twice over itself is there twice).
    std::vector<std::string> Voices() const;

    // [SECTION] mixing (AudioMixer)
    // Adds the next `frames` stereo frames of everything it plays into `stereo` and moves on.
    void MixInto(float* stereo, size_t frames);

private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        size_t position = 0;  // next frame
        float scale = 1.0f;
    };
    // Tells the engine's mixer, when there is one, that a sound of `clip` started.
    void NoteStarted(const SoundClip& clip) const;
    // Returns true when the voice has played to its end.
    bool MixVoice(Voice& voice, float* stereo, size_t frames) const;

    std::shared_ptr<const SoundClip> _clip;
    float _volume = 1.0f;
    std::optional<Voice> _main;
    std::vector<Voice> _oneShots;
};

}  // namespace engine
