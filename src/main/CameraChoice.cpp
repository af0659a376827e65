#include "main/CameraChoice.h"

#include "tracking/CameraSourceFactory.h"
#include "tracking/ScriptedTracking.h"

#ifdef MORVANTA_HAS_CV_TRACKING
#include "tracking/cv/adaptor/CvTracking.h"
#include "tracking/cv/camera/CameraSource.h"
#endif

namespace {

constexpr int WEBCAMS_TRIED = 4;

#ifdef MORVANTA_HAS_CV_TRACKING
CameraChoice RealTracker(const std::string& source, const std::string& rawFolder,
                         std::string description) {
    CameraChoice choice;
    choice.description = std::move(description);
    auto make = [source, rawFolder](bool threaded) {
        return [source, rawFolder, threaded]() -> std::unique_ptr<tracking::TrackingSystem> {
            std::string unused;
            tracking::cv::CvTracking::Settings settings;
            settings.packageFolder = rawFolder;
            settings.threaded = threaded;
            return std::make_unique<tracking::cv::CvTracking>(
                tracking::cv::MakeCameraSource(source, unused), settings);
        };
    };
    choice.make = make(false);
    choice.makeThreaded = make(true);
    return choice;
}

// The first of webcam:0 .. webcam:3 that opens, or empty.
std::string FirstWebcam() {
    for (int i = 0; i < WEBCAMS_TRIED; ++i) {
        const std::string name = "webcam:" + std::to_string(i);
        std::string error;
        auto source = tracking::cv::MakeCameraSource(name, error);
        if (source && source->Open(error)) {
            source->Close();
            return name;
        }
    }
    return {};
}
#endif

}  // namespace

bool ChooseCamera(const std::string& source, bool scenario, const std::string& rawFolder,
                  CameraChoice& choice, std::string& error) {
    // Every form of SOURCE, and which of them this build opens, is the factory's to say.
    tracking::CameraSpec parsed;
    if (!source.empty() &&
        !tracking::CameraSourceFactory::ForThisBuild().Check(source, parsed, error)) {
        return false;
    }
    if ((!source.empty() && parsed.kind == tracking::CameraSpec::Kind::Scripted) ||
        (source.empty() && scenario)) {
        choice.description = "camera: the scripted camera (cards placed by the scenario)";
        choice.make = [] { return std::make_unique<tracking::ScriptedTracking>(); };
        choice.makeThreaded = choice.make;
        return true;
    }
#ifdef MORVANTA_HAS_CV_TRACKING
    if (source.empty()) {
        const std::string webcam = FirstWebcam();
        if (!webcam.empty()) {
            choice = RealTracker(webcam, rawFolder,
                                 "camera: " + webcam + " (the first webcam that opens)");
        } else {
            // Held at a slant over the cards, as a child holds a phone, so the dinosaurs are
            // seen standing (its other paths, e.g. virtual?motion=tour, with --camera).
            choice = RealTracker("virtual?motion=held", rawFolder,
                                 "camera: the virtual camera (no webcam opens; choose another "
                                 "camera with --camera)");
        }
        return true;
    }
    auto made = tracking::cv::MakeCameraSource(source, error);
    if (!made) {
        return false;
    }
    choice = RealTracker(source, rawFolder, "camera: " + made->Describe());
    return true;
#else
    (void)rawFolder;
    // The factory has refused every other kind; only the app's default is left.
    error =
        "the app's default camera (a webcam, else the virtual camera) needs the real tracker, "
        "which this build leaves out (configured without OpenCV); use --camera scripted";
    return false;
#endif
}
