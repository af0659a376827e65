/*
 * A fixed-size circular buffer of frames in which a write never waits for space: it gives up the
 * oldest frames, and a read that comes up short is padded with silence. `_start` and `_count`
 * describe the buffered span, and the write position is derived from them. Each method here except
 * the constructor holds the one mutex while it works on them.
 */
#include "engine/audio/AudioRing.h"

#include <algorithm>

namespace engine {

// Values below 1 are raised to 1, which keeps the modulo by `_capacity` valid. `_channels` is
// declared before `_samples`, so it is set by the time the sizing reads it.
AudioRing::AudioRing(size_t capacityFrames, int channels)
    : _channels(channels < 1 ? 1 : channels),
      _samples(std::max<size_t>(1, capacityFrames) * static_cast<size_t>(_channels)),
      _capacity(std::max<size_t>(1, capacityFrames)) {}

void AudioRing::Write(const float* samples, size_t frames) {
    std::lock_guard lock(_mutex);
    const auto ch = static_cast<size_t>(_channels);
    if (frames > _capacity) {
        // Only the newest whole ring's worth can be kept.
        _dropped += frames - _capacity;
        samples += (frames - _capacity) * ch;
        frames = _capacity;
    }
    // With capacity 100, 80 buffered and 50 to write, overflow is 30: the start moves on by 30, 50
    // frames remain, and the write fills the ring to 100.
    size_t overflow = _count + frames > _capacity ? _count + frames - _capacity : 0;
    if (overflow > 0) {
        _start = (_start + overflow) % _capacity;
        _count -= overflow;
        _dropped += overflow;
    }
    size_t end = (_start + _count) % _capacity;
    for (size_t f = 0; f < frames; ++f) {
        std::copy_n(samples + f * ch, ch, _samples.begin() + static_cast<long>(end * ch));
        end = (end + 1) % _capacity;
    }
    _count += frames;
}

size_t AudioRing::Read(float* out, size_t frames) {
    std::lock_guard lock(_mutex);
    const auto ch = static_cast<size_t>(_channels);
    size_t taken = std::min(frames, _count);
    for (size_t f = 0; f < taken; ++f) {
        std::copy_n(_samples.begin() + static_cast<long>(_start * ch), ch, out + f * ch);
        _start = (_start + 1) % _capacity;
    }
    _count -= taken;
    std::fill(out + taken * ch, out + frames * ch, 0.0f);
    _underrun += frames - taken;
    return taken;
}

size_t AudioRing::AvailableFrames() const {
    std::lock_guard lock(_mutex);
    return _count;
}

size_t AudioRing::CapacityFrames() const {
    std::lock_guard lock(_mutex);
    return _capacity;
}

void AudioRing::SetCapacityFrames(size_t frames) {
    std::lock_guard lock(_mutex);
    _capacity = std::max<size_t>(1, frames);
    // The buffered frames are given up without being added to `_dropped`.
    _samples.assign(_capacity * static_cast<size_t>(_channels), 0.0f);
    _start = 0;
    _count = 0;
}

void AudioRing::Clear() {
    std::lock_guard lock(_mutex);
    _start = 0;
    _count = 0;
}

uint64_t AudioRing::DroppedFrames() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}

uint64_t AudioRing::UnderrunFrames() const {
    std::lock_guard lock(_mutex);
    return _underrun;
}

}  // namespace engine
