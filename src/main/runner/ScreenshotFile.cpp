#include "main/runner/ScreenshotFile.h"

#include <system_error>

#include "backend/image/PngFile.h"
#include "engine/Engine.h"
#include "engine/render/ImageTexture.h"
#include "engine/render/ScreenCapture.h"

namespace fs = std::filesystem;

bool WriteScreenshotFile(engine::Engine& engine, const fs::path& file, std::string& error) {
    auto* capture = engine.GetSystem<engine::ScreenCapture>();
    if (!capture) {
        error = "nothing draws this engine's screen";
        return false;
    }
    std::shared_ptr<engine::ImageTexture> image = capture->ReadScreen(engine);
    if (!image) {
        error = "no frame has been drawn yet";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
    }
    return pngfile::WriteTexture(file, *image, error);
}
