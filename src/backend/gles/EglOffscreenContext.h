#pragma once

#include <memory>
#include <string>

// An OpenGL ES 3.0 context with no window and no display server: EGL on Mesa's surfaceless
// platform. It has no default framebuffer; the renderer draws into its own framebuffer object of
// the emulated screen's size. Create() says why when no context can be made (no EGL, no Mesa
// driver, no GLES 3).
class EglOffscreenContext {
public:
    static std::unique_ptr<EglOffscreenContext> Create(std::string& error);
    ~EglOffscreenContext();
    EglOffscreenContext(const EglOffscreenContext&) = delete;
    EglOffscreenContext& operator=(const EglOffscreenContext&) = delete;

    void MakeCurrent();
    // Leaves the calling thread with no current context (before another API makes its own).
    void ReleaseCurrent();
    // "Mesa, llvmpipe (LLVM 15.0.6, 256 bits), OpenGL ES 3.2 Mesa 22.3.6"
    const std::string& Description() const { return _description; }

private:
    EglOffscreenContext() = default;

    void* _display = nullptr;
    void* _context = nullptr;
    std::string _description;
};
