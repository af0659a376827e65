#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/audio/AudioRing.h"

namespace engine {

// The software mixer: in the audio point of every frame it mixes the audio players of active
// objects into the output ring, as many frames as the frame's real (unscaled) time lasts, at
// 44.1 kHz in stereo (interleaved left, right; floats, clipped to [-1, 1]). An audio backend
// drains the ring from its device thread; headless, nothing drains it and the oldest frames
// are dropped once it is full (one second by default), so tests can read what was mixed.
class AudioMixer : public EngineSystem {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;
    // How many of the latest started sounds are kept on record.
    static constexpr size_t STARTED_RECORD = 256;

    // A sound that a player started (its clip played, or a one-shot), for tools and tests.
    struct StartedSound {
        uint64_t number = 0;  // counts every start since the mixer was made, from 1
        std::string clip;     // the clip's name
        std::string object;   // the player's object
        uint64_t frame = 0;   // the frame it started in
    };

    AudioMixer();

    void Mix(Engine& engine) override;
    // Mixes exactly `frames` frames now (Mix turns the frame time into frames).
    void MixFrames(Engine& engine, size_t frames);

    AudioRing& Output() { return _ring; }
    uint64_t MixedFrames() const { return _mixed; }

    // Players note here each sound they start; the latest STARTED_RECORD are kept, oldest first.
    void NoteStarted(std::string clip, std::string object, uint64_t frame);
    const std::deque<StartedSound>& StartedSounds() const { return _started; }
    uint64_t StartedCount() const { return _startedCount; }

private:
    AudioRing _ring;
    std::vector<float> _buffer;
    double _carry = 0.0;  // fraction of a frame left over from earlier frame times
    uint64_t _mixed = 0;
    std::deque<StartedSound> _started;
    uint64_t _startedCount = 0;
};

}  // namespace engine
