/*
 * Draws each engine frame into a framebuffer of its own, from which the screen can be read back.
 * Attach() adds a small system that forwards the engine's draw and read requests here. Render()
 * builds the list and compares its signature with that of the last drawn picture; only a
 * difference leads on to Draw(), which paints the camera picture, the 3D part and then the UI. All
 * of this, creation and destruction included, needs the GL context to be current.
 */
#include "backend/gles/GlesRenderer.h"

#include <chrono>

#include "backend/gles/MeshPainter.h"
#include "engine/Engine.h"
#include "engine/render/ImageTexture.h"
#include "engine/render/ScreenCapture.h"

namespace {

// The per-engine part: draws each frame in the engine's drawing point and reads the screen.
class GlesRenderSystem : public engine::EngineSystem, public engine::ScreenCapture {
public:
    // Keeps only a reference, so the renderer must outlive each engine it is attached to.
    explicit GlesRenderSystem(GlesRenderer& renderer) : _renderer(renderer) {}
    void Draw(engine::Engine& engine) override { _renderer.Render(engine); }
    std::shared_ptr<engine::ImageTexture> ReadScreen(engine::Engine& /*engine*/) override {
        return _renderer.ReadScreen();
    }

private:
    GlesRenderer& _renderer;
};

}  // namespace

// The texture store reads the path from the member, not from the moved-from parameter, so
// _settings must be declared before _textures.
GlesRenderer::GlesRenderer(Settings settings)
    : _settings(std::move(settings)), _textures(_settings.uiArtDir) {}

GlesRenderer::~GlesRenderer() {
    if (_previousFrame) {
        glDeleteSync(_previousFrame);
    }
    _meshes.reset();
    if (_background) {
        glDeleteTextures(1, &_background);
    }
    // The framebuffer, colour texture and depth buffer are generated together, so one handle tells
    // whether all three exist.
    if (_framebuffer) {
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteTextures(1, &_color);
        glDeleteRenderbuffers(1, &_depth);
    }
}

std::unique_ptr<GlesRenderer> GlesRenderer::Create(Settings settings, std::string& error) {
    std::unique_ptr<GlesRenderer> renderer(new GlesRenderer(std::move(settings)));
    // Stops at the first failure, so the error text is that of the step that failed. The
    // half-built renderer is then destroyed, which works because the destructor tests its handles.
    if (!renderer->_fonts.Load(error) || !renderer->_ui.Init(error)) {
        return nullptr;
    }
    renderer->_meshes = std::make_unique<MeshPainter>();
    if (!renderer->_meshes->Init(error)) {
        return nullptr;
    }
    return renderer;
}

void GlesRenderer::Attach(engine::Engine& engine) {
    engine.AddSystem(std::make_unique<GlesRenderSystem>(*this));
    // The font warnings go to the log of the first engine attached and are not repeated for later
    // ones.
    if (!_warned) {
        for (const std::string& w : _fonts.Warnings()) {
            engine.GetLog().Warning("Renderer: " + w);
        }
        _warned = true;
    }
}

// The GL names are made once and kept; a change of size only gives them new storage, and the old
// picture is lost.
void GlesRenderer::EnsureTarget(int width, int height) {
    if (_framebuffer && width == _width && height == _height) {
        return;
    }
    if (!_framebuffer) {
        glGenFramebuffers(1, &_framebuffer);
        glGenTextures(1, &_color);
        glGenRenderbuffers(1, &_depth);
    }
    _width = width;
    _height = height;
    glBindTexture(GL_TEXTURE_2D, _color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. This texture has a single level, so without a
    // plain filter it would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
}

void GlesRenderer::Render(engine::Engine& engine) {
    auto start = std::chrono::steady_clock::now();
    _list.Build(engine);
    auto built = std::chrono::steady_clock::now();
    const uint64_t signature = _list.Signature();
    // The old picture may stand only if it came from Render(), since a direct Draw() clears
    // _holdsList, and if the target still has the list's size. On this path the other statistics
    // keep the values of the last drawn frame.
    if (_holdsList && !_redrawEveryFrame && signature == _drawnSignature && _list.width == _width &&
        _list.height == _height) {
        _stats.unchanged = true;
        engine.ReportPictureUnchanged(true);
        return;
    }
    engine.ReportPictureUnchanged(false);
    _stats = {};
    _stats.buildMilliseconds = std::chrono::duration<double, std::milli>(built - start).count();
    _stats.uiItems = _list.ui.size();
    _stats.meshes = _list.meshes.size();
    if (_previousFrame) {
        // Waits until the GPU has finished the previous frame, so the CPU cannot run further and
        // further ahead. The flush bit makes sure the fence has been submitted; without it, an
        // endless wait might never see it signalled.
        glClientWaitSync(_previousFrame, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(_previousFrame);
    }
    Draw(_list, engine.GetLog());
    _holdsList = true;
    _drawnSignature = signature;
    if (_settings.paceFrames) {
        _previousFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    // Counted from the start of Render(), so it includes building the list and waiting for the
    // fence. It does not measure when the GPU finishes.
    _stats.drawMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void GlesRenderer::Draw(const DrawList& list, engine::Log& log) {
    _holdsList = false;  // until Render says whose picture it is
    _stats.drawCalls = 0;
    _stats.drawMilliseconds = 0;
    EnsureTarget(list.width, list.height);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _width, _height);
    // glClear() obeys the depth mask, so depth writes must be on or the old depth values would
    // remain.
    glDepthMask(GL_TRUE);
    glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (list.background.rgb) {
        const DrawList::Background& bg = list.background;
        if (!_background) {
            glGenTextures(1, &_background);
            glBindTexture(GL_TEXTURE_2D, _background);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        // Uploads only a new picture. The owner is compared as well because two sources can arrive
        // at the same frame number.
        if (bg.frame != _backgroundFrame || bg.owner.get() != _backgroundOwner) {
            glBindTexture(GL_TEXTURE_2D, _background);
            // The rows are packed at 3 bytes a pixel. With GL's default alignment of 4, a picture
            // 642 wide, 1926 bytes a row, would be read as if each row took 1928, and it would
            // come out slanted.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Storage is made once per picture size; each new frame only replaces the pixels.
            if (bg.width != _backgroundWidth || bg.height != _backgroundHeight) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, bg.width, bg.height, 0, GL_RGB,
                             GL_UNSIGNED_BYTE, bg.rgb);
                _backgroundWidth = bg.width;
                _backgroundHeight = bg.height;
            } else {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bg.width, bg.height, GL_RGB,
                                GL_UNSIGNED_BYTE, bg.rgb);
            }
            _backgroundFrame = bg.frame;
            _backgroundOwner = bg.owner.get();
        }
        _stats.drawCalls += _ui.PaintPicture(_background, bg, _width, _height);
    }
    _stats.drawCalls += _meshes->Paint(list);
    _stats.drawCalls += _ui.Paint(list, _textures, _fonts, log);
    _textures.Collect();
}

std::shared_ptr<engine::ImageTexture> GlesRenderer::ReadScreen() {
    // Before the first Draw() there is no target, and the caller gets null.
    if (!_framebuffer) {
        return nullptr;
    }
    auto image = std::make_shared<engine::ImageTexture>(_width, _height);
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<uint8_t> rows(static_cast<size_t>(_width) * _height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reading into client memory makes the CPU wait until the drawing issued so far is done.
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run from the bottom; the image's from the top.
    std::vector<uint8_t>& pixels = image->Pixels();
    const size_t stride = static_cast<size_t>(_width) * 4;
    for (int y = 0; y < _height; ++y) {
        // With a height of 4, image row 0 is copied from GL row 3 and row 3 from GL row 0.
        std::copy_n(rows.begin() + static_cast<ptrdiff_t>((_height - 1 - y) * stride), stride,
                    pixels.begin() + static_cast<ptrdiff_t>(y * stride));
    }
    // Comes after the copy, since the smaller levels derive from the finished pixels.
    image->BuildMipmaps();
    image->MarkChanged();
    return image;
}
