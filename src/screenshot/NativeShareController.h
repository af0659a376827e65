#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine {
class Engine;
class ImageTexture;
}  // namespace engine

// Shares a screenshot: writes it as a JPEG (quality 100) into the app's persistent data folder
// under `_screenshotName`, waits until the file is there plus one second of real time, then asks
// the share service to open the app chooser for it. The encoding and the write happen inside
// ShareScreenshot, so the file is complete when it returns.
class NativeShareController : public engine::Component {
public:
    static constexpr const char* MIME_TYPE = "image/jpg";
    static constexpr const char* CHOOSER_TITLE = "Select sharing app";
    static constexpr int JPEG_QUALITY = 100;

    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] editor values
    // A plain file name; anything else (a path, "", ".", "..") is refused with an error in the
    // log and nothing is written.
    std::string _screenshotName = "Morvanta.jpg";

    // Starts the share routine on this component; its first step (encode, write, first check for
    // the file) runs before this returns.
    void ShareScreenshot(std::shared_ptr<engine::ImageTexture> texture);

private:
    static engine::Routine DelayedShare(engine::Engine& engine,
                                        std::shared_ptr<engine::ImageTexture> texture,
                                        std::string screenShotPath, std::string screenshotName);
};
