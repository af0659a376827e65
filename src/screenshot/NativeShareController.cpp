#include "screenshot/NativeShareController.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/render/ImageTexture.h"
#include "services/FileName.h"
#include "services/JpegEncoder.h"
#include "services/ShareService.h"

void NativeShareController::Inspect(nlohmann::json& properties) const {
    properties["screenshotName"] = _screenshotName;
}

void NativeShareController::ShareScreenshot(std::shared_ptr<engine::ImageTexture> texture) {
    std::string path =
        GetEngine().GetApplication().PersistentDataPath().string() + "/" + _screenshotName;
    StartRoutine(DelayedShare(GetEngine(), std::move(texture), std::move(path), _screenshotName));
}

engine::Routine NativeShareController::DelayedShare(engine::Engine& engine,
                                                    std::shared_ptr<engine::ImageTexture> texture,
                                                    std::string screenShotPath,
                                                    std::string screenshotName) {
    std::string why;
    if (!services::IsPlainFileName(screenshotName, why)) {
        engine.GetLog().Error("NativeShareController: the share file name is refused (" + why +
                              "); nothing was written or shared");
        co_return;
    }
    if (!texture || texture->Empty()) {
        throw std::runtime_error("NativeShareController: there is no screenshot to share");
    }
    std::string bytes = services::RequireJpegEncoder(engine).Encode(*texture, JPEG_QUALITY);
    std::string error;
    if (!engine::WriteFileAtomic(screenShotPath, bytes, error)) {
        throw std::runtime_error("NativeShareController: cannot write " + screenShotPath + ": " +
                                 error);
    }
    bytes.clear();
    while (!engine.GetApplication().FileExists(screenShotPath)) {
        co_await engine::WaitNextFrame{};
    }
    co_await engine::WaitRealSeconds{1.0f};

    auto* share = engine.GetSystem<services::ShareService>();
    if (!share) {
        throw std::runtime_error("NativeShareController: no share service is set up, so " +
                                 screenShotPath + " cannot be shared");
    }
    services::ShareRequest request;
    request.filePath = screenShotPath;
    request.mimeType = MIME_TYPE;
    request.showChooser = true;
    request.chooserTitle = CHOOSER_TITLE;
    share->ShareFile(request);
}
