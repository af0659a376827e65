#include "backend/web/WebAudioOutput.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"

namespace {

// Frames per processing callback: 2048 at 44.1 kHz is 46 ms, long enough that a slow animation
// frame does not starve the device, short enough for a growl to follow its button at once.
constexpr int CALLBACK_FRAMES = 2048;

// Sets up the context to start with the first user gesture; returns 0 without Web Audio.
// clang-format off
EM_JS(int, morvanta_audio_open, (void* output, int frames, int rate), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
        return 0;
    var state = {
        output : output,
        frames : frames,
        buffer : _malloc(frames * 8),
        node : null,
        context : null,
        started : false
    };
    Module.morvantaAudio = state;
    var start = function() {
        if (!state.output)
            return;
        if (!state.context) {
            try {
                state.context = new Context({sampleRate : rate});
            } catch (e) {
                state.context = new Context();
            }
            var node = state.context.createScriptProcessor(frames, 0, 2);
            node.onaudioprocess = function(event) {
                var out = event.outputBuffer;
                var left = out.getChannelData(0), right = out.getChannelData(1);
                var n = Math.min(out.length, state.frames);
                if (!state.output) {
                    left.fill(0);
                    right.fill(0);
                    return;
                }
                Module['_morvanta_audio_fill'](state.output, state.buffer, n);
                var heap = HEAPF32.subarray(state.buffer >> 2, (state.buffer >> 2) + n * 2);
                for (var i = 0; i < n; ++i) {
                    left[i] = heap[2 * i];
                    right[i] = heap[2 * i + 1];
                }
            };
            node.connect(state.context.destination);
            state.node = node;
        }
        if (state.context.state != 'running')
            state.context.resume();
        state.started = true;
    };
    state.start = start;
    [ 'touchend', 'mousedown', 'keydown', 'pointerup' ].forEach(
        function(name) { window.addEventListener(name, start, {capture : true, passive : true}); });
    console.info('Morvanta Dino AR: sound starts with the first touch of the page ' +
                 '(browsers play sound only after one).');
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, morvanta_audio_close, (), {
    var state = Module.morvantaAudio;
    if (!state)
        return;
    state.output = 0;
    if (state.node)
        state.node.disconnect();
    if (state.context)
        state.context.close();
    _free(state.buffer);
    Module.morvantaAudio = null;
});
// clang-format on

// clang-format off
EM_JS(int, morvanta_audio_running, (), {
    var state = Module.morvantaAudio;
    return state && state.context && state.context.state == 'running' ? 1 : 0;
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void morvanta_audio_fill(void* output, float* out, int frames) {
    static_cast<WebAudioOutput*>(output)->Fill(out, static_cast<size_t>(std::max(frames, 0)));
}

WebAudioOutput::WebAudioOutput(engine::AudioMixer& mixer, engine::Log& log)
    : _mixer(mixer), _log(log) {}

WebAudioOutput::~WebAudioOutput() {
    Close();
}

bool WebAudioOutput::Open() {
    Close();
    if (!morvanta_audio_open(this, CALLBACK_FRAMES, engine::AudioMixer::SAMPLE_RATE)) {
        _log.Warning("No audio output: this browser has no Web Audio; the app runs without sound.");
        return false;
    }
    // A few callbacks' worth: the mixer runs once an animation frame, the device reads in
    // larger steps.
    _mixer.Output().SetCapacityFrames(4 * CALLBACK_FRAMES);
    _open = true;
    _log.Info("Audio output: Web Audio, starting with the first touch");
    return true;
}

void WebAudioOutput::Close() {
    if (_open) {
        morvanta_audio_close();
        _open = false;
    }
}

bool WebAudioOutput::Running() const {
    return _open && morvanta_audio_running() != 0;
}

void WebAudioOutput::Fill(float* out, size_t frames) {
    _mixer.Output().Read(out, frames);
}
