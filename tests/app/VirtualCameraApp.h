#pragma once

#include <functional>
#include <memory>

#include "app/AppTestSupport.h"
#include "engine/Preferences.h"
#include "main/harness/HeadlessHarness.h"
#include "tracking/cv/adaptor/CvTracking.h"
#include "tracking/cv/camera/VirtualCameraSource.h"

// The whole app on the real tracker and the virtual camera, for tests of the AR scene.
namespace apptest {

// Makes the real tracking system on a virtual camera with `options`; `camera` points at that
// camera once the harness has made it.
inline std::function<std::unique_ptr<tracking::TrackingSystem>()> VirtualCameraTracking(
    tracking::cv::VirtualCameraOptions options, tracking::cv::VirtualCameraSource*& camera) {
    return [options, &camera]() -> std::unique_ptr<tracking::TrackingSystem> {
        auto source = std::make_unique<tracking::cv::VirtualCameraSource>(options);
        camera = source.get();
        return std::make_unique<tracking::cv::CvTracking>(std::move(source));
    };
}

// Opens the AR scene for a user who has seen its help sheet before.
inline void OpenARAsReturningUser(HeadlessHarness& h) {
    h.GetEngine().GetPreferences().SetInt("TUTORIAL", 1);
    Open(h, Scene::ModeAR);
}

}  // namespace apptest
