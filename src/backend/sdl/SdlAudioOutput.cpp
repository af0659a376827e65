#include "backend/sdl/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"

namespace {
// How many device buffers the ring holds at most: enough for a frame's mixing to meet the
// device's reads, short enough to keep the latency of a sound under a tenth of a second.
constexpr size_t RING_BUFFERS = 4;
}  // namespace

SdlAudioOutput::SdlAudioOutput(engine::AudioMixer& mixer, engine::Log& log)
    : _mixer(mixer), _log(log) {}

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

bool SdlAudioOutput::Open(const std::string& deviceName) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _log.Warning(std::string("No audio output: SDL audio could not start (") + SDL_GetError() +
                     "); the app runs without sound. Check the sound server or "
                     "set SDL_AUDIODRIVER.");
        return false;
    }
    _subsystemStarted = true;
    SDL_AudioSpec want{};
    want.freq = engine::AudioMixer::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = engine::AudioMixer::CHANNELS;
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int length) { Fill(self, stream, length); };
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device really takes.
    _device =
        SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, 0);
    if (_device == 0) {
        std::string device = deviceName.empty() ? "the default audio device" : deviceName;
        _log.Warning("No audio output: " + device + " did not open (" + SDL_GetError() +
                     "); the app runs without sound.");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystemStarted = false;
        return false;
    }
    _mixer.Output().SetCapacityFrames(
        std::max<size_t>(4096, RING_BUFFERS * static_cast<size_t>(have.samples)));
    const char* driver = SDL_GetCurrentAudioDriver();
    _description = std::string(driver ? driver : "?") + ", " + std::to_string(have.freq) + " Hz, " +
                   std::to_string(have.channels) + " channels, " + std::to_string(have.samples) +
                   "-frame buffer";
    _log.Info("Audio output: " + _description);
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioOutput::Close() {
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);  // waits for the device thread to leave Fill
        _device = 0;
    }
    if (_subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystemStarted = false;
    }
}

void SdlAudioOutput::Fill(void* self, uint8_t* stream, int length) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    size_t frames = static_cast<size_t>(length) / (sizeof(float) * engine::AudioMixer::CHANNELS);
    output->_mixer.Output().Read(reinterpret_cast<float*>(stream), frames);
}
