/*
 * Turns a texture into a JPEG file and hands the file's path to the share service. ShareScreenshot
 * builds the path and starts DelayedShare, which writes through WriteShareCopy, checks for the
 * file once a frame and finishes in SendShare. A refused name ends the routine after a log entry,
 * while an empty texture, a failed write or a missing service throws.
 */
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
    // The path is joined before the name has been checked; WriteShareCopy checks the name before
    // anything uses the path.
    StartRoutine(DelayedShare(GetEngine(), std::move(texture), std::move(path), _screenshotName));
}

namespace {

// Writes the share copy before the routine waits: false (logged) when the name is refused.
// Kept out of the routine's body, which then holds only its waits.
bool WriteShareCopy(engine::Engine& engine, const engine::ImageTexture* texture,
                    const std::string& screenShotPath, const std::string& screenshotName,
                    int quality) {
    std::string why;
    // This check comes before the encoding and the write, so a refused name costs no work and
    // touches no file.
    if (!services::IsPlainFileName(screenshotName, why)) {
        engine.GetLog().Error("NativeShareController: the share file name is refused (" + why +
                              "); nothing was written or shared");
        return false;
    }
    if (!texture || texture->Empty()) {
        throw std::runtime_error("NativeShareController: there is no screenshot to share");
    }
    std::string bytes = services::RequireJpegEncoder(engine).Encode(*texture, quality);
    std::string error;
    if (!engine::WriteFileAtomic(screenShotPath, bytes, error)) {
        throw std::runtime_error("NativeShareController: cannot write " + screenShotPath + ": " +
                                 error);
    }
    return true;
}

void SendShare(engine::Engine& engine, const std::string& screenShotPath, const char* mimeType,
               const char* chooserTitle) {
    // The service is looked up only when the file is ready, so if there is none, the JPEG has
    // already been written when this throws.
    auto* share = engine.GetSystem<services::ShareService>();
    if (!share) {
        throw std::runtime_error("NativeShareController: no share service is set up, so " +
                                 screenShotPath + " cannot be shared");
    }
    services::ShareRequest request;
    request.filePath = screenShotPath;
    request.mimeType = mimeType;
    request.showChooser = true;
    request.chooserTitle = chooserTitle;
    share->ShareFile(request);
}

}  // namespace

// The texture and both strings are taken by value, so the coroutine owns them across its waits and
// a later change to _screenshotName does not affect a share in progress. The engine is held by
// reference and must outlive the routine.
engine::Routine NativeShareController::DelayedShare(engine::Engine& engine,
                                                    std::shared_ptr<engine::ImageTexture> texture,
                                                    std::string screenShotPath,
                                                    std::string screenshotName) {
    if (!WriteShareCopy(engine, texture.get(), screenShotPath, screenshotName, JPEG_QUALITY)) {
        co_return;
    }
    // The pixels are no longer needed once encoded; letting go here means a running share does not
    // keep the texture alive through the waits.
    texture.reset();
    // The test sits outside the loop's condition: clang 14 crashes at -O2 on a coroutine whose
    // loop condition calls out while the loop body awaits.
    bool written = engine.GetApplication().FileExists(screenShotPath);
    // The body is skipped when the first check already finds the file; otherwise the check repeats
    // once a frame until it does.
    while (!written) {
        co_await engine::WaitNextFrame{};
        written = engine.GetApplication().FileExists(screenShotPath);
    }
    co_await engine::WaitRealSeconds{1.0f};
    SendShare(engine, screenShotPath, MIME_TYPE, CHOOSER_TITLE);
}
