/*
 * Opens Mesa's surfaceless EGL display, creates an OpenGL ES 3 context on it and makes that
 * context current with no surface at all. Create checks each requirement before the step that
 * depends on it and stops at the first one missing, putting the reason in the caller's error
 * string and returning null. The EGL handles are stored as they are obtained, so the destructor
 * can undo a half-finished Create. EGL keeps the current context per thread, so MakeCurrent and
 * ReleaseCurrent act on the calling thread.
 */
#include "backend/gles/EglOffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

namespace {

// Reading the EGL error also resets it, so this has to run straight after the failed call, before
// another EGL call replaces the code.
std::string EglErrorText(const char* what) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04x)", what, eglGetError());
    return buffer;
}

// Matches a whole space-separated name: a search for EGL_KHR_surfaceless_context skips a longer
// name that merely begins with it. A null list, which EGL returns when it cannot answer the query,
// counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) {
        return false;
    }
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::Create(std::string& error) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error =
            "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless): install Mesa's EGL "
            "driver (libegl-mesa0, libgl1-mesa-dri; scripts/install-deps.sh does)";
        return nullptr;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "EGL lacks eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = EglErrorText("opening the surfaceless EGL display");
        return nullptr;
    }
    std::unique_ptr<EglOffscreenContext> context(new EglOffscreenContext);
    context->_display = display;
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        error = "the EGL display cannot make a context current without a surface";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = EglErrorText("choosing OpenGL ES");
        return nullptr;
    }
    // EGL asks for window support when the surface type is left out, and this platform has no
    // windows, so pbuffer support is named instead.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A search that matches nothing still succeeds, so the count is tested as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        error = "no EGL configuration offers OpenGL ES 3 with 8-bit RGBA";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    context->_context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context->_context == EGL_NO_CONTEXT) {
        context->_context = nullptr;
        error = EglErrorText("creating an OpenGL ES 3.0 context");
        return nullptr;
    }
    // glGetString needs a current context, so this comes before the description is put together.
    // The context is left current when Create returns.
    context->MakeCurrent();
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    context->_description = text(GL_VENDOR) + ", " + text(GL_RENDERER) + ", " + text(GL_VERSION);
    return context;
}

void EglOffscreenContext::MakeCurrent() {
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context);
}

void EglOffscreenContext::ReleaseCurrent() {
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

EglOffscreenContext::~EglOffscreenContext() {
    // The display is left initialised: EGL hands every caller the same display for the platform,
    // and terminating it would end the other contexts made on it in this process.
    if (_display && _context) {
        // EGL only marks a context for deletion while it is current, so it is let go first.
        if (eglGetCurrentContext() == _context) {
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(_display, _context);
    }
}
