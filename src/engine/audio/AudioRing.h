#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

// The ring of mixed float samples between the mixer (the main thread writes) and an audio
// backend (its device thread reads). Frames are interleaved groups of `channels` samples. When
// the writer gets a whole ring ahead, the oldest frames are dropped; when the reader finds it
// empty, it gets silence. Both are counted.
class AudioRing {
public:
    AudioRing(size_t capacityFrames, int channels);

    // [SECTION] writer
    void Write(const float* samples, size_t frames);

    // [SECTION] reader
    // Copies up to `frames` frames into `out` and fills the rest of it with zeros; returns the
    // number of frames that came from the ring.
    size_t Read(float* out, size_t frames);

    // [SECTION] state
    int Channels() const { return _channels; }
    size_t AvailableFrames() const;
    size_t CapacityFrames() const;
    // Drops what is buffered; a smaller capacity keeps the latency of a live device short.
    void SetCapacityFrames(size_t frames);
    void Clear();
    uint64_t DroppedFrames() const;
    uint64_t UnderrunFrames() const;

private:
    mutable std::mutex _mutex;
    int _channels;
    std::vector<float> _samples;
    size_t _capacity;   // frames
    size_t _start = 0;  // frame index of the oldest buffered frame
    size_t _count = 0;  // frames buffered
    uint64_t _dropped = 0;
    uint64_t _underrun = 0;
};

}  // namespace engine
