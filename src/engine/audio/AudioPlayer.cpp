/*
 * Holds one main voice and a list of one-shots, each with its own read position, and adds their
 * samples into the caller's buffer. Starting a sound only sets up a voice and reports it to the
 * mixer; samples flow when MixInto is next called, which advances the voices and drops finished
 * ones.
 */
#include "engine/audio/AudioPlayer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

void AudioPlayer::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioPlayer::NoteStarted(const SoundClip& clip) const {
    Engine& engine = GetEngine();
    if (AudioMixer* mixer = engine.GetSystem<AudioMixer>()) {
        mixer->NoteStarted(clip.Name(), Object().Name(), engine.GetTime().FrameCount());
    }
}

void AudioPlayer::Play() {
    if (_clip) {
        _main = Voice{_clip, 0, 1.0f};
        NoteStarted(*_clip);
    } else {
        // With no clip set, Play still ends the earlier main sound.
        _main.reset();
    }
}

void AudioPlayer::PlayOneShot(std::shared_ptr<const SoundClip> clip, float volumeScale) {
    if (clip) {
        // Must come before the push, which moves the pointer out of `clip`.
        NoteStarted(*clip);
        _oneShots.push_back(Voice{std::move(clip), 0, std::max(0.0f, volumeScale)});
    }
}

void AudioPlayer::Stop() {
    _main.reset();
    _oneShots.clear();
}

bool AudioPlayer::MixVoice(Voice& voice, float* stereo, size_t frames) const {
    const SoundClip& clip = *voice.clip;
    // position never passes Frames(), so the unsigned subtraction cannot wrap. A 1000-frame clip
    // at 900, asked for 512, adds 100 and ends.
    size_t n = std::min(frames, clip.Frames() - voice.position);
    float gain = _volume * voice.scale;
    for (size_t i = 0; i < n; ++i) {
        stereo[2 * i] += clip.Sample(voice.position + i, 0) * gain;
        stereo[2 * i + 1] += clip.Sample(voice.position + i, 1) * gain;
    }
    voice.position += n;
    return voice.position >= clip.Frames();
}

void AudioPlayer::MixInto(float* stereo, size_t frames) {
    if (_main && MixVoice(*_main, stereo, frames)) {
        _main.reset();
    }
    // The predicate does the mixing: remove_if calls it once a voice and keeps the survivors in
    // start order.
    _oneShots.erase(std::remove_if(_oneShots.begin(), _oneShots.end(),
                                   [&](Voice& v) { return MixVoice(v, stereo, frames); }),
                    _oneShots.end());
}

std::vector<std::string> AudioPlayer::Voices() const {
    std::vector<std::string> voices;
    if (_main) {
        voices.push_back(_main->clip->Name());
    }
    for (const Voice& v : _oneShots) {
        voices.push_back(v.clip->Name());
    }
    return voices;
}

void AudioPlayer::Inspect(nlohmann::json& p) const {
    p["volume"] = _volume;
    p["playing"] = IsPlaying();
    p["voices"] = Voices();
    p["clip"] = _clip ? _clip->Name() : std::string();
}

}  // namespace engine
