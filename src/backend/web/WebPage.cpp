#include "backend/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// clang-format off
EM_JS(char*, morvanta_page_query, (), { return allocateUTF8(location.search || ""); });

EM_JS(void, morvanta_page_announce, (const char* state, const char* sentence), {
    if (Module.onMorvantaState)
        Module.onMorvantaState(UTF8ToString(state), UTF8ToString(sentence));
});
// clang-format on

// clang-format off
EM_JS(void, morvanta_page_frame_work, (double ms), {
    var frames = Module.morvantaFrameWork || (Module.morvantaFrameWork = []);
    frames.push(ms);
    if (frames.length > 600) frames.shift();
});

EM_JS(void, morvanta_page_publish, (const char* name, const char* json), {
    Module.morvantaResults = Module.morvantaResults || {};
    Module.morvantaResults[UTF8ToString(name)] = JSON.parse(UTF8ToString(json));
});
// clang-format on

int FromHex(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "a%20b+c" -> "a b c"; a broken escape is kept as it stands.
std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && FromHex(text[i + 1]) >= 0 &&
                   FromHex(text[i + 2]) >= 0) {
            out += static_cast<char>(FromHex(text[i + 1]) * 16 + FromHex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct Loop {
    std::function<bool(double)> frame;
};

std::function<std::string(const std::string&)>& Inspector() {
    static std::function<std::string(const std::string&)> inspector;
    return inspector;
}

// clang-format off
EM_JS(void, morvanta_page_expose_inspector, (), {
    Module.morvantaInspect = function(what) {
        var text = allocateUTF8(String(what));
        var answer = Module['_morvanta_inspect'](text);
        _free(text);
        var json = UTF8ToString(answer);
        _free(answer);
        return JSON.parse(json);
    };
});
// clang-format on

EM_BOOL OnAnimationFrame(double milliseconds, void* user) {
    auto* loop = static_cast<Loop*>(user);
    if (loop->frame(milliseconds / 1000.0)) {
        return EM_TRUE;
    }
    delete loop;
    return EM_FALSE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* morvanta_inspect(const char* what) {
    std::string answer = Inspector() ? Inspector()(what ? what : "") : std::string("null");
    char* out = static_cast<char*>(std::malloc(answer.size() + 1));
    std::copy(answer.begin(), answer.end(), out);
    out[answer.size()] = '\0';
    return out;
}

namespace webpage {

std::map<std::string, std::string> Parameters() {
    char* raw = morvanta_page_query();
    std::string query = raw ? raw : "";
    std::free(raw);
    std::map<std::string, std::string> out;
    size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        std::string part = query.substr(start, end - start);
        if (!part.empty()) {
            size_t equals = part.find('=');
            out[Decode(part.substr(0, equals))] =
                equals == std::string::npos ? "" : Decode(part.substr(equals + 1));
        }
        start = end + 1;
    }
    return out;
}

void RunFrames(std::function<bool(double)> frame) {
    emscripten_request_animation_frame_loop(OnAnimationFrame, new Loop{std::move(frame)});
}

double Now() {
    return emscripten_get_now() / 1000.0;
}

void Announce(const std::string& state, const std::string& sentence) {
    morvanta_page_announce(state.c_str(), sentence.c_str());
}

void NoteFrameWork(double milliseconds) {
    morvanta_page_frame_work(milliseconds);
}

void Publish(const std::string& name, const std::string& json) {
    morvanta_page_publish(name.c_str(), json.c_str());
}

void ExposeInspector(std::function<std::string(const std::string&)> inspect) {
    Inspector() = std::move(inspect);
    morvanta_page_expose_inspector();
}

}  // namespace webpage
