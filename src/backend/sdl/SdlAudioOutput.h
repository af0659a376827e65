#pragma once

#include <cstdint>
#include <string>

namespace engine {
class AudioMixer;
class Log;
}  // namespace engine

// Sound on the desktop: an SDL2 audio device whose thread drains the engine's mixer ring
// (44.1 kHz stereo floats). When no device opens, a warning goes to the log and the app keeps
// running silently; the mixer goes on mixing either way. The sound library's own messages go to
// the log at debug level while the output is open. Close it (or destroy it) before the
// engine that owns the mixer.
class SdlAudioOutput {
public:
    SdlAudioOutput(engine::AudioMixer& mixer, engine::Log& log);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Opens the system's default output device (or the named one) and starts draining.
    bool Open(const std::string& deviceName = {});
    void Close();
    bool IsOpen() const { return _device != 0; }
    // "pulseaudio, 44100 Hz, 2 channels, 1024-frame buffer", once open.
    const std::string& Description() const { return _description; }

private:
    static void Fill(void* self, uint8_t* stream, int length);

    engine::AudioMixer& _mixer;
    engine::Log& _log;
    uint32_t _device = 0;
    bool _subsystemStarted = false;
    void* _alsa = nullptr;  // the sound library, while its messages go to the log
    std::string _description;
};
