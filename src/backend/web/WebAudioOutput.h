#pragma once

#include <cstddef>

namespace engine {
class AudioMixer;
class Log;
}  // namespace engine

// Sound in the browser: a Web Audio context whose processing callback drains the engine's mixer
// ring (44.1 kHz stereo floats; the browser resamples when its device runs at another rate).
// Browsers start sound only after the user touched the page: until the first touch, key or click
// the app is silent, which the console says once. Without Web Audio the app runs silently.
class WebAudioOutput {
public:
    WebAudioOutput(engine::AudioMixer& mixer, engine::Log& log);
    ~WebAudioOutput();
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    // Prepares the context to start on the first touch; false when the browser has no Web Audio.
    bool Open();
    void Close();
    // Whether sound is running now (after the first touch, while the page is shown).
    bool Running() const;

    // The page's callback: fills `frames` interleaved stereo frames from the mixer.
    void Fill(float* out, size_t frames);

private:
    engine::AudioMixer& _mixer;
    engine::Log& _log;
    bool _open = false;
};
