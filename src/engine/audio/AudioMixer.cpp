/*
 * Converts unscaled frame time into whole sample frames, lets each created player mix into one
 * zeroed buffer, then clamps the result and writes it to the ring.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/audio/AudioPlayer.h"

namespace engine {

AudioMixer::AudioMixer() : _ring(SAMPLE_RATE, CHANNELS) {}

void AudioMixer::NoteStarted(std::string clip, std::string object, uint64_t frame) {
    _started.push_back({++_startedCount, std::move(clip), std::move(object), frame});
    // Only the newest STARTED_RECORD entries stay, while their numbering runs on.
    if (_started.size() > STARTED_RECORD) {
        _started.pop_front();
    }
}

void AudioMixer::Mix(Engine& engine) {
    // The leftover fraction carries over, so rounding never drifts: 735.6 mixes 735 frames, and
    // the next 735.6 becomes 736.2 and mixes 736.
    double exact = engine.GetTime().UnscaledDeltaTime() * SAMPLE_RATE + _carry;
    double whole = std::floor(exact);
    _carry = exact - whole;
    MixFrames(engine, static_cast<size_t>(whole));
}

void AudioMixer::MixFrames(Engine& engine, size_t frames) {
    if (frames == 0) {
        return;
    }
    _buffer.assign(frames * CHANNELS, 0.0f);
    for (AudioPlayer* player : engine.FindComponents<AudioPlayer>()) {
        if (player->WasCreated()) {
            player->MixInto(_buffer.data(), frames);
        }
    }
    for (float& s : _buffer) {
        s = std::clamp(s, -1.0f, 1.0f);
    }
    _ring.Write(_buffer.data(), frames);
    _mixed += frames;
}

}  // namespace engine
