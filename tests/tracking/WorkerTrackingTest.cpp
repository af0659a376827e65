#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/ShippedCards.h"
#include "support/TempFolder.h"
#include "tracking/cv/adaptor/TrackedCameraSource.h"
#include "tracking/cv/adaptor/WorkerTracking.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace {

namespace fs = std::filesystem;
using tracking::TrackingOption;
using tracking::cv::CameraFrame;
using tracking::cv::TrackerService;
using tracking::cv::VirtualCameraOptions;
using tracking::cv::VirtualCameraSource;
using tracking::cv::VirtualMotion;

const std::string CARDS_DIR = tracking_test::ShippedCardsFolder();

// The browser's camera and worker as one object: every frame the camera takes is tracked at once
// by a tracker service, as the worker does, but its answer arrives `delay` reads later, as a
// worker's does. Options and targets reach the service at once: frames already on their way keep
// the generation they were tracked with.
class DelayedTrackedSource : public tracking::cv::TrackedCameraSource {
public:
    DelayedTrackedSource(VirtualCameraOptions options, int delay)
        : _camera(std::move(options)), _delay(delay) {}

    bool Open(std::string& error) override { return _camera.Open(error); }
    void Close() override {
        _camera.Close();
        _inFlight.clear();
    }
    bool IsOpen() const override { return _camera.IsOpen(); }
    bool Read(CameraFrame& frame) override {
        CameraFrame taken;
        if (!_camera.Read(taken)) {
            return false;
        }
        ::cv::Mat grey;
        ::cv::cvtColor(taken.image, grey, ::cv::COLOR_BGR2GRAY);
        TrackerService::Answer answer = service.Track(grey, taken.index, taken.seconds, {});
        _inFlight.push_back({std::move(taken), std::move(answer)});
        if (static_cast<int>(_inFlight.size()) <= _delay) {
            return false;  // nothing answered yet
        }
        frame = std::move(_inFlight.front().frame);
        _last = std::move(_inFlight.front().answer);
        _inFlight.pop_front();
        return true;
    }
    ::cv::Size FrameSize() const override { return _camera.FrameSize(); }
    tracking::cv::CameraIntrinsics Intrinsics() const override { return _last.intrinsics; }
    std::string Describe() const override { return "virtual camera, answered later"; }
    float MaxZoom() const override { return 1.0f; }
    bool SetZoom(float) override { return false; }
    float Zoom() const override { return 1.0f; }

    const TrackerService::Answer& LastAnswer() const override { return _last; }
    void SendTargets(
        const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) override {
        for (const auto& [label, bytes] : files) {
            std::string error;
            EXPECT_TRUE(service.AddTarget(bytes, label, error)) << error;
        }
    }
    void SendOptions(const TrackerService::Options& options) override {
        service.Configure(options);
    }

    TrackerService service;

private:
    struct Taken {
        CameraFrame frame;
        TrackerService::Answer answer;
    };
    VirtualCameraSource _camera;
    int _delay;
    std::deque<Taken> _inFlight;
    TrackerService::Answer _last;
};

// Tracker data of both shipped cards in a package folder.
struct Package {
    static const Package& Get() {
        static const Package package;
        return package;
    }
    Package() {
        std::string error;
        for (const auto& data : tracking_test::ShippedCardTargets()) {
            EXPECT_TRUE(tracking::cv::TrackerDataFile::Write(
                (fs::path(folder) / (data.name + ".mtd")).string(), data, error))
                << error;
        }
    }
    tracking_test::TempFolder home;
    std::string folder = home.Path();
};

struct Rig {
    explicit Rig(VirtualMotion motion, int delay = 2, double speed = 1.0) {
        VirtualCameraOptions options;
        options.cardDirectory = CARDS_DIR;
        options.motion = motion;
        options.speed = speed;
        auto owned = std::make_unique<DelayedTrackedSource>(options, delay);
        source = owned.get();
        tracking = std::make_unique<tracking::cv::WorkerTracking>(
            std::move(owned), tracking::cv::WorkerTracking::Settings{Package::Get().folder});
        tracking->AddTrackerData("trex.mtd", true);
        tracking->AddTrackerData("spinosaurus.mtd", true);
        EXPECT_TRUE(tracking->LoadTrackerData());
        EXPECT_EQ(tracking->Camera().Start(), tracking::CAMERA_START_SUCCESS);
        tracking->StartTracker(tracking::TrackerKind::Image);
        tracking->SetTrackingOption(TrackingOption::MultiTarget);
    }
    DelayedTrackedSource* source;
    std::unique_ptr<tracking::cv::WorkerTracking> tracking;
};

// The dinosaur never swims: on a moving camera, whose answers come two frames late, every state's
// cards lie where they are in that state's own picture (its frame's true corners), not where they
// were or will be (the cards move some 3 px a frame here: a pose two frames off is 6 px off).
TEST(WorkerTracking, EveryStateDrawsItsCardsOnItsOwnPicture) {
    Rig rig(VirtualMotion::SlowPan, 2, 3.0);
    VirtualCameraOptions truthOptions;
    truthOptions.cardDirectory = CARDS_DIR;
    truthOptions.motion = VirtualMotion::SlowPan;
    truthOptions.speed = 3.0;
    VirtualCameraSource truth(truthOptions);
    std::string error;
    ASSERT_TRUE(truth.Open(error)) << error;
    int checked = 0;
    for (int i = 0; i < 90; ++i) {
        rig.tracking->Refresh();
        auto state = rig.tracking->CurrentState();
        if (!state || state->Frame() < 0) {
            continue;
        }
        for (const tracking::FoundTarget& found : state->Result().All()) {
            for (const tracking::cv::GroundTruth& g : truth.TruthAt(state->Seconds())) {
                if (g.target != found.name || !g.visible) {
                    continue;
                }
                std::array<::cv::Point2f, 4> corners;
                for (int c = 0; c < 4; ++c) {
                    corners[c] = {found.corners[c].x, found.corners[c].y};
                }
                EXPECT_LT(tracking_test::CornerError(corners, g.corners), 3.0)
                    << found.name << " in frame " << state->Frame();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100) << "both cards were followed";
}

// Cards tracked before a stop never show after it, nor those of frames already on their way when
// the tracker started again: only answers of the options in force show cards.
TEST(WorkerTracking, AnswersOfAnEarlierSetUpShowNoCards) {
    Rig rig(VirtualMotion::Static, 3);
    for (int i = 0; i < 10; ++i) {
        rig.tracking->Refresh();
    }
    ASSERT_EQ(rig.tracking->CurrentState()->Result().Count(), 2u);
    rig.tracking->StopTracker();
    EXPECT_EQ(rig.tracking->UpdateState()->Result().Count(), 0u) << "stopped: nothing at once";
    rig.tracking->StartTracker(tracking::TrackerKind::Image);
    // The three frames in flight were tracked while the tracker was stopped or before.
    for (int i = 0; i < 3; ++i) {
        rig.tracking->Refresh();
        EXPECT_EQ(rig.tracking->CurrentState()->Result().Count(), 0u) << "frame in flight " << i;
    }
    for (int i = 0; i < 6; ++i) {
        rig.tracking->Refresh();
    }
    EXPECT_EQ(rig.tracking->CurrentState()->Result().Count(), 2u) << "found again";
}

TEST(WorkerTracking, TrackerDataIsCheckedAtOnceAndTheWorkerGetsWhatLoaded) {
    VirtualCameraOptions options;
    options.cardDirectory = CARDS_DIR;
    auto owned = std::make_unique<DelayedTrackedSource>(options, 1);
    DelayedTrackedSource* source = owned.get();
    tracking::cv::WorkerTracking tracking(std::move(owned), {Package::Get().folder});
    tracking.AddTrackerData("trex.mtd", true);
    tracking.AddTrackerData("trex.mtd", true);
    tracking.AddTrackerData("missing.mtd", true);
    EXPECT_FALSE(tracking.LoadTrackerData());
    ASSERT_EQ(tracking.LoadErrors().size(), 2u);
    EXPECT_NE(tracking.LoadErrors()[0].find("already loaded"), std::string::npos);
    EXPECT_NE(tracking.LoadErrors()[1].find("missing.mtd"), std::string::npos);
    EXPECT_EQ(tracking.TargetNames(), std::vector<std::string>{"trex"});
    EXPECT_EQ(source->service.TargetNames(), std::vector<std::string>{"trex"});
}

}  // namespace
