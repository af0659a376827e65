#pragma once

#include <cstddef>
#include <cstdint>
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

    AudioMixer();

    void Mix(Engine& engine) override;
    // Mixes exactly `frames` frames now (Mix turns the frame time into frames).
    void MixFrames(Engine& engine, size_t frames);

    AudioRing& Output() { return _ring; }
    uint64_t MixedFrames() const { return _mixed; }

private:
    AudioRing _ring;
    std::vector<float> _buffer;
    double _carry = 0.0;  // fraction of a frame left over from earlier frame times
    uint64_t _mixed = 0;
};

}  // namespace engine
