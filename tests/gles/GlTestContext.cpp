#include "gles/GlTestContext.h"

#include <cstdlib>

bool GlRequired() {
    const char* value = std::getenv("MORVANTA_REQUIRE_GL");
    return value && *value && std::string(value) != "0";
}

GlTestContext& GlTestContext::Get() {
    static GlTestContext context;
    if (context._context) {
        context._context->MakeCurrent();  // another test may have made its own context current
    }
    return context;
}

GlTestContext::GlTestContext() {
    _context = EglOffscreenContext::Create(_error);
    if (!_context) {
        return;
    }
    GlesRenderer::Settings settings;
    settings.uiArtDir = std::string(MORVANTA_ASSETS_DIR) + "/ui";
    _renderer = GlesRenderer::Create(settings, _error);
}

Rgba PixelAt(const engine::ImageTexture& image, int x, int y) {
    const uint8_t* p = image.Pixels().data() + (static_cast<size_t>(y) * image.Width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Leak checking: what the system's libraries keep for the whole process (D-Bus connections that
// SDL's video start opens, fontconfig's caches, GLib's, SDL's and the dynamic loader's own tables,
// some held only from thread-local storage) is not this program's leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libX11.so\nleak:libglib-2.0.so\n"
           "leak:libSDL2-2.0.so\nleak:ld-linux-x86-64.so\nleak:_dlerror_run\n";
}

// Thread-local storage is not searched for pointers: LeakSanitizer's tracer reads a GL driver
// thread's dynamic TLS, whose range is bogus in some layouts of this program, and crashes at exit
// ("Tracer caught signal 11") after the tests passed. Nothing of ours keeps memory only in
// thread-local storage (the code has no thread_local), so no leak of ours can hide there.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}
