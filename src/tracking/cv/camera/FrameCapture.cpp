// FrameCapture::Make: loads the capture module once and asks it for captures.

#include "tracking/cv/camera/FrameCapture.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/ShippedFiles.h"

namespace tracking::cv {

namespace {

using MakeFunction = FrameCapture* (*)(int);

struct LoadedModule {
    MakeFunction make = nullptr;
    std::string error;  // why it could not be loaded, when make is null
};

// Loaded at most once and kept for the program's life: OpenCV's readers keep state of their own
// (plug-in registries, threads) that unloading would pull from under them.
LoadedModule Load() {
    LoadedModule out;
    const std::string purpose = "video files and webcams are read by the capture module " +
                                std::string(FrameCapture::MODULE_NAME);
    const std::filesystem::path file = engine::ShippedFiles::ModuleFile(FrameCapture::MODULE_NAME);
    if (file.empty()) {
        const std::filesystem::path program = engine::ShippedFiles::RunningProgram();
        out.error = purpose +
                    ", which is not installed with this program (looked for lib/morvanta/" +
                    FrameCapture::MODULE_NAME + " from " + program.parent_path().string() +
                    " upwards); install the app with cmake --install, or build the " +
                    "morvanta_capture target";
        return out;
    }
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        out.error =
            purpose + " (" + file.string() +
            "), which cannot be loaded: " + (why ? why : "unknown reason") +
            "; install the OpenCV video I/O library it names (Debian: libopencv-videoio406)";
        return out;
    }
    out.make = reinterpret_cast<MakeFunction>(::dlsym(handle, "MorvantaMakeFrameCapture"));
    if (out.make == nullptr) {
        out.error = purpose + " (" + file.string() +
                    "), which is not a capture module of this app; install the app again";
    }
    return out;
}

}  // namespace

std::unique_ptr<FrameCapture> FrameCapture::Make(std::string& error) {
    static std::once_flag once;
    static LoadedModule module;
    std::call_once(once, [] { module = Load(); });
    if (module.make == nullptr) {
        error = module.error;
        return nullptr;
    }
    std::unique_ptr<FrameCapture> capture(module.make(INTERFACE_VERSION));
    if (!capture) {
        error = std::string("the capture module ") + MODULE_NAME +
                " was built for another version of this app; install the app again";
    }
    return capture;
}

}  // namespace tracking::cv
