#include "backend/sdl/SdlAudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"

namespace {
// How many device buffers the ring holds at most: enough for a frame's mixing to meet the
// device's reads, short enough to keep the latency of a sound under a tenth of a second.
constexpr size_t RING_BUFFERS = 4;

// [SECTION] the sound library's own messages
// SDL reaches the sound card through ALSA, which prints its own error lines to stderr while it
// looks for a device (a machine without a sound card gets a dozen before the app says it runs
// silently). They are handed to the log at debug level instead: in the log file, not on the
// terminal. ALSA is loaded by name, as SDL loads it, so nothing links to it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

std::atomic<engine::Log*> alsaLog{nullptr};

void AlsaMessage(const char* file, int line, const char* function, int /*err*/, const char* format,
                 ...) {
    engine::Log* log = alsaLog.load();
    if (log == nullptr || format == nullptr) {
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log->Debug("ALSA: " + std::string(file ? file : "?") + ":" + std::to_string(line) + " (" +
               (function ? function : "?") + ") " + text);
}

// Points ALSA's messages at `log` (null: back to ALSA's own printing). Returns the library's
// handle to close later, or null where ALSA is not installed.
void* RouteAlsaMessages(engine::Log* log, void* library) {
    if (library == nullptr) {
        library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    }
    if (library == nullptr) {
        return nullptr;
    }
    auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (set != nullptr) {
        alsaLog.store(log);
        set(log != nullptr ? &AlsaMessage : nullptr);
    }
    return library;
}
}  // namespace

SdlAudioOutput::SdlAudioOutput(engine::AudioMixer& mixer, engine::Log& log)
    : _mixer(mixer), _log(log) {}

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

bool SdlAudioOutput::Open(const std::string& deviceName) {
    Close();
    _alsa = RouteAlsaMessages(&_log, _alsa);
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
    if (_alsa != nullptr) {
        RouteAlsaMessages(nullptr, _alsa);
        dlclose(_alsa);
        _alsa = nullptr;
    }
}

void SdlAudioOutput::Fill(void* self, uint8_t* stream, int length) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    size_t frames = static_cast<size_t>(length) / (sizeof(float) * engine::AudioMixer::CHANNELS);
    output->_mixer.Output().Read(reinterpret_cast<float*>(stream), frames);
}
