#pragma once

#include <string>

#include "engine/Ref.h"
#include "services/ShareService.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The share service of a phone's browser: the file goes to the Web Share API, which opens the
// phone's own share sheet (the apps a photo can be sent to). Where the browser cannot share files
// (most computers, older phones), a sheet in the app says so and offers to save the photo as a
// download instead. The file never leaves the page otherwise: nothing is uploaded.
class WebShareService : public services::ShareService {
public:
    explicit WebShareService(engine::Engine& engine);
    ~WebShareService() override;

    void ShareFile(const services::ShareRequest& request) override;

    // [SECTION] the fallback sheet
    void ShowCannotShareSheet(const services::ShareRequest& request);
    // The sheet's root object while it is open; null otherwise.
    engine::SceneObject* CannotShareSheet() const;
    void CloseCannotShareSheet();
    // Saves the shared file as a download (the sheet's Save button).
    void SaveInstead(const std::string& filePath);

    // The page's answer to a share: 0 shared, 1 cancelled by the user, 2 failed (with `reason`).
    void Finished(int outcome, const std::string& reason);

private:
    engine::Engine& _engine;
    engine::Ref<engine::SceneObject> _sheet;
    std::string _pending;  // the file of the share under way
};
