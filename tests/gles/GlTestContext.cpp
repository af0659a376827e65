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
// SDL's video start opens, fontconfig's caches) is not this program's leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libX11.so\n";
}
