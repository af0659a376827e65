#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "support/FrameListSource.h"
#include "support/SyntheticScene.h"
#include "support/TempFolder.h"
#include "tracking/cv/adaptor/CvTracking.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace {

namespace fs = std::filesystem;
using tracking::CAMERA_START_NO_SOURCE;
using tracking::CAMERA_START_OPEN_FAILED;
using tracking::CAMERA_START_SUCCESS;
using tracking::TrackerKind;
using tracking::TrackingMessageLevel;
using tracking::TrackingOption;
using tracking::cv::CvTracking;
using tracking_test::FrameListSource;
using tracking_test::Placement;

// Two cards on a desk, their tracker data in a package folder next to a broken file.
struct Package {
    static Package& Get() {
        static Package package;
        return package;
    }
    Package() {
        fs::create_directories(folder);
        std::string error;
        for (int i = 0; i < 2; ++i) {
            const auto data = tracking_test::BuildTarget(cards[i], i == 0 ? "trex" : "spinosaurus");
            if (!tracking::cv::TrackerDataFile::Write(
                    (fs::path(folder) / (data.name + ".mtd")).string(), data, error)) {
                throw std::runtime_error(error);
            }
        }
        fs::copy_file(std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/tracker/bad-checksum.mtd",
                      fs::path(folder) / "broken.mtd", fs::copy_options::overwrite_existing);
    }
    ::cv::Mat Frame(bool both) const {
        std::vector<tracking_test::DrawnCard> drawn = {{&cards[0], trexAt}};
        if (both) {
            drawn.push_back({&cards[1], spinoAt});
        }
        return tracking_test::Render(desk, drawn, {1.0, 0.0, 1.0, 0.0, 3, {}});
    }
    tracking_test::TempFolder home;  // removed when the process ends
    std::string folder = home.Path();
    ::cv::Mat cards[2] = {tracking_test::MakeCard(31), tracking_test::MakeCard(32)};
    ::cv::Mat desk = tracking_test::MakeDesk(5);
    ::cv::Matx33d trexAt =
        tracking_test::PlacementHomography(cards[0].size(), {640, 480}, {{180, 240}, 230, 8, 0, 0});
    ::cv::Matx33d spinoAt = tracking_test::PlacementHomography(cards[1].size(), {640, 480},
                                                               {{470, 250}, 200, -12, 15, 0});
};

class CvTrackingTest : public ::testing::Test {
protected:
    std::unique_ptr<CvTracking> Make(std::unique_ptr<FrameListSource> source) {
        this->source = source.get();
        CvTracking::Settings settings;
        settings.packageFolder = package.folder;
        auto tracking = std::make_unique<CvTracking>(std::move(source), settings);
        tracking->SetMessageSink([this](TrackingMessageLevel level, const std::string& text) {
            if (level == TrackingMessageLevel::Error) {
                errors.push_back(text);
            }
        });
        return tracking;
    }
    Package& package = Package::Get();
    FrameListSource* source = nullptr;
    std::vector<std::string> errors;
};

TEST_F(CvTrackingTest, CameraThatFailsToOpenReturnsItsCodeAndTrackingCarriesOn) {
    auto source = std::make_unique<FrameListSource>([&](int64_t) { return package.Frame(false); });
    source->FailOpen("webcam /dev/video7 cannot be opened: no such device (plug it in)");
    auto tracking = Make(std::move(source));
    EXPECT_EQ(tracking->Camera().Start(), CAMERA_START_OPEN_FAILED);
    EXPECT_FALSE(tracking->Camera().IsStarted());
    EXPECT_EQ(tracking->Camera().LastError(),
              "webcam /dev/video7 cannot be opened: no such device (plug it in)");
    tracking->StartTracker(TrackerKind::Image);
    tracking->Refresh();
    EXPECT_EQ(tracking->CurrentState(), nullptr);
    const auto state = tracking->UpdateState();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->Image().Empty());
    EXPECT_EQ(state->Result().Count(), 0u);
    tracking->Camera().Stop();

    CvTracking none(nullptr);
    EXPECT_EQ(none.Camera().Start(), CAMERA_START_NO_SOURCE);
    EXPECT_NE(none.Camera().LastError().find("no camera source"), std::string::npos);
    EXPECT_FALSE(none.Camera().SetZoom(1.0f));
    EXPECT_EQ(none.Camera().MaxZoom(), 0.0f);
}

TEST_F(CvTrackingTest, LoadsGoodFilesPastABadOneAndFindsTheCards) {
    auto tracking =
        Make(std::make_unique<FrameListSource>([&](int64_t) { return package.Frame(true); }));
    tracking->AddTrackerData("trex.mtd", true);
    tracking->AddTrackerData((fs::path(package.folder) / "broken.mtd").string(), false);
    tracking->AddTrackerData(package.folder, false);  // a folder given where a file belongs
    tracking->AddTrackerData((fs::path(package.folder) / "spinosaurus.mtd").string(), false);
    EXPECT_FALSE(tracking->LoadTrackerData());
    ASSERT_EQ(tracking->LoadErrors().size(), 2u);
    EXPECT_NE(tracking->LoadErrors()[0].find("broken.mtd: corrupt"), std::string::npos);
    EXPECT_EQ(tracking->LoadErrors()[1], "tracker data " + package.folder +
                                             ": is a folder, not a tracker data file; give the "
                                             ".mtd file inside it");
    EXPECT_EQ(errors, tracking->LoadErrors());
    EXPECT_EQ(tracking->TargetNames(), (std::vector<std::string>{"trex", "spinosaurus"}));

    ASSERT_EQ(tracking->Camera().Start(), CAMERA_START_SUCCESS);
    EXPECT_EQ(tracking->CurrentState(), nullptr) << "absent until the first refresh";
    tracking->Refresh();  // tracker not started yet: the picture, no targets
    const auto first = tracking->CurrentState();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Result().Count(), 0u);
    EXPECT_EQ(first->Image().width, 640);
    ASSERT_EQ(first->Image().rgb.size(), 640u * 480u * 3u);

    // As the tracking driver does it: start, options, then update on the same frame.
    tracking->StartTracker(TrackerKind::Image);
    tracking->SetTrackingOption(TrackingOption::MultiTarget);
    tracking->SetTrackingOption(TrackingOption::JitterReduction);
    const auto updated = tracking->UpdateState();
    EXPECT_EQ(updated->Frame(), first->Frame());
    EXPECT_EQ(tracking->CurrentState(), updated);
    ASSERT_EQ(updated->Result().Count(), 2u);

    tracking->Refresh();
    const auto& result = tracking->CurrentState()->Result();
    ASSERT_EQ(result.Count(), 2u);
    const tracking::FoundTarget* trex = result.Find("trex");
    ASSERT_NE(trex, nullptr);
    EXPECT_EQ(trex->id, "target-0");
    EXPECT_LT(trex->pose[3][2], 0.0f) << "in front of the camera";
    const auto truth = tracking_test::Corners(package.trexAt, package.cards[0].size());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(trex->corners[i].x, truth[i].x, 1.0);
        EXPECT_NEAR(trex->corners[i].y, truth[i].y, 1.0);
    }
    EXPECT_NE(result.Find("spinosaurus"), nullptr);

    tracking->SetTrackingOption(TrackingOption::Normal);
    tracking->StopTracker();
    tracking->Refresh();
    EXPECT_EQ(tracking->CurrentState()->Result().Count(), 0u);
    tracking->DestroyTracker();
    tracking->Camera().Stop();
    EXPECT_FALSE(source->IsOpen());
}

TEST_F(CvTrackingTest, SkipsASecondTargetOfTheSameName) {
    auto tracking =
        Make(std::make_unique<FrameListSource>([&](int64_t) { return package.Frame(false); }));
    tracking->AddTrackerData("trex.mtd", true);
    tracking->AddTrackerData("trex.mtd", true);
    EXPECT_FALSE(tracking->LoadTrackerData());
    EXPECT_EQ(tracking->TargetNames(), std::vector<std::string>{"trex"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("a target named 'trex' is already loaded"), std::string::npos);
}

TEST_F(CvTrackingTest, ZoomStepsMapToTheSourceMagnification) {
    auto tracking =
        Make(std::make_unique<FrameListSource>([&](int64_t) { return package.Frame(false); }));
    EXPECT_FLOAT_EQ(tracking->Camera().MaxZoom(), 30.0f);  // 4x digital zoom
    EXPECT_TRUE(tracking->Camera().SetZoom(10.0f));
    EXPECT_FLOAT_EQ(source->zoom, 1.0f) << "not applied before the camera starts";
    ASSERT_EQ(tracking->Camera().Start(), CAMERA_START_SUCCESS);
    EXPECT_FLOAT_EQ(source->zoom, 2.0f);
    tracking->Camera().SetZoom(99.0f);
    EXPECT_FLOAT_EQ(tracking->Camera().Zoom(), 30.0f);
    EXPECT_FLOAT_EQ(source->zoom, 4.0f);
    tracking->Camera().SetZoom(0.0f);
    EXPECT_FLOAT_EQ(source->zoom, 1.0f);
}

TEST_F(CvTrackingTest, ASourceThatRunsDryIsReportedOnceAndTheLastPictureStays) {
    auto tracking = Make(std::make_unique<FrameListSource>(
        [&](int64_t index) { return index < 2 ? package.Frame(false) : ::cv::Mat(); }));
    ASSERT_EQ(tracking->Camera().Start(), CAMERA_START_SUCCESS);
    for (int i = 0; i < 5; ++i) {
        tracking->Refresh();
    }
    ASSERT_NE(tracking->CurrentState(), nullptr);
    EXPECT_EQ(tracking->CurrentState()->Frame(), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("camera test frames delivers no more frames"), std::string::npos);
}

// [SECTION] threaded

// The reader thread needs time to deliver; these bound how often a test looks before it gives
// up (so a fault ends the test instead of hanging it), and set no time goal. On a machine loaded
// with other tests the reader (a batch thread) may wait long for a core: about a minute of
// looking, far above what any run needs.
constexpr int MAX_ATTEMPTS = 300000;

// Refreshes until `done` holds, letting the reader thread work between refreshes; false when it
// never did.
bool RefreshUntil(CvTracking& tracking, const std::function<bool()>& done) {
    for (int i = 0; i < MAX_ATTEMPTS; ++i) {
        tracking.Refresh();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

size_t Found(const CvTracking& tracking) {
    const auto state = tracking.CurrentState();
    return state ? state->Result().Count() : 0;
}

class ThreadedTrackingTest : public CvTrackingTest {
protected:
    // The virtual camera filming the package's two cards, as the app's default camera does.
    std::unique_ptr<CvTracking> MakeOnVirtualCamera(bool threaded,
                                                    tracking::cv::VirtualMotion motion) {
        tracking::cv::VirtualCameraOptions o;
        o.cardImages = {{"trex", package.cards[0]}, {"spinosaurus", package.cards[1]}};
        o.motion = motion;
        auto camera = std::make_unique<tracking::cv::VirtualCameraSource>(o);
        virtualCamera = camera.get();
        CvTracking::Settings settings;
        settings.packageFolder = package.folder;
        settings.threaded = threaded;
        auto tracking = std::make_unique<CvTracking>(std::move(camera), settings);
        tracking->SetMessageSink([this](TrackingMessageLevel level, const std::string& text) {
            if (level == TrackingMessageLevel::Error) {
                errors.push_back(text);
            }
        });
        return tracking;
    }
    void LoadBoth(CvTracking& tracking) {
        tracking.AddTrackerData("trex.mtd", true);
        tracking.AddTrackerData("spinosaurus.mtd", true);
        ASSERT_TRUE(tracking.LoadTrackerData());
    }
    tracking::cv::VirtualCameraSource* virtualCamera = nullptr;
};

// Each found card's pose, by frame index.
using Poses = std::map<int64_t, std::map<std::string, glm::mat4>>;

void Record(const CvTracking& tracking, Poses& poses) {
    const auto state = tracking.CurrentState();
    for (const tracking::FoundTarget& target : state->Result().All()) {
        poses[state->Frame()][target.name] = target.pose;
    }
}

TEST_F(ThreadedTrackingTest, FindsBothCardsWithTheSamePosesAsFrameByFrame) {
    constexpr int64_t FRAMES = 30;
    // The threaded run stops at the first state at or past FRAMES - 1; the newest frame it takes
    // may have passed that by a frame or two, so the frame-by-frame run goes a little further.
    constexpr int64_t BEYOND = 8;
    // Frame by frame: every frame of the camera, in order.
    Poses expected;
    {
        auto tracking = MakeOnVirtualCamera(false, tracking::cv::VirtualMotion::SlowPan);
        LoadBoth(*tracking);
        tracking->StartTracker(TrackerKind::Image);
        tracking->SetTrackingOption(TrackingOption::MultiTarget);
        ASSERT_EQ(tracking->Camera().Start(), CAMERA_START_SUCCESS);
        for (int64_t i = 0; i < FRAMES + BEYOND; ++i) {
            tracking->Refresh();
            ASSERT_EQ(tracking->CurrentState()->Frame(), i);
            Record(*tracking, expected);
        }
        ASSERT_EQ(expected.rbegin()->second.size(), 2u) << "both cards found frame by frame";
    }

    auto tracking = MakeOnVirtualCamera(true, tracking::cv::VirtualMotion::SlowPan);
    LoadBoth(*tracking);
    tracking->StartTracker(TrackerKind::Image);
    tracking->SetTrackingOption(TrackingOption::MultiTarget);
    ASSERT_EQ(tracking->Camera().Start(), CAMERA_START_SUCCESS);
    Poses seen;
    int64_t last = -1;
    int states = 0;
    std::shared_ptr<const tracking::TrackingState> previous;
    ASSERT_TRUE(RefreshUntil(*tracking, [&] {
        const auto state = tracking->CurrentState();
        if (state == nullptr || state == previous) {
            return false;  // no new frame yet: the refresh made no state
        }
        previous = state;
        ++states;
        EXPECT_GT(state->Frame(), last) << "newer frames only";
        EXPECT_EQ(state->Image().width, 640);
        last = state->Frame();
        Record(*tracking, seen);
        return last >= FRAMES - 1;
    }));
    EXPECT_TRUE(tracking->IsReaderRunning());
    EXPECT_GE(states, 2);
    ASSERT_EQ(seen.rbegin()->second.size(), 2u) << "both cards found on the reader thread";
    size_t compared = 0;
    for (const auto& [frame, cards] : seen) {
        ASSERT_TRUE(expected.count(frame)) << "frame " << frame;
        ASSERT_EQ(cards.size(), expected[frame].size()) << "frame " << frame;
        for (const auto& [name, pose] : cards) {
            const glm::mat4& want = expected[frame].at(name);
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 4; ++r) {
                    EXPECT_NEAR(pose[c][r], want[c][r], 1e-4f) << name << " at frame " << frame;
                }
            }
            ++compared;
        }
    }
    EXPECT_GE(compared, 2u);
    // The AR camera's intrinsics are there without waiting for the reader.
    EXPECT_TRUE(tracking->Camera().Intrinsics().Valid());
}

TEST_F(ThreadedTrackingTest, StopsStartsAndDestroysWhileTheReaderRuns) {
    auto tracking = MakeOnVirtualCamera(true, tracking::cv::VirtualMotion::Static);
    LoadBoth(*tracking);
    tracking->SetTrackingOption(TrackingOption::MultiTarget);
    ASSERT_EQ(tracking->Camera().Start(), CAMERA_START_SUCCESS);
    tracking->StartTracker(TrackerKind::Image);
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return Found(*tracking) == 2; }));

    // Stopped: no state made afterwards finds anything, not even one the reader tracked before.
    tracking->StopTracker();
    EXPECT_FALSE(tracking->IsTrackerRunning());
    int64_t stoppedAt = tracking->CurrentState()->Frame();
    ASSERT_TRUE(RefreshUntil(*tracking, [&] {
        EXPECT_EQ(tracking->UpdateState()->Result().Count(), 0u);
        return tracking->CurrentState()->Frame() >= stoppedAt + 3;
    }));
    // Started again, and the first update tracks at once.
    tracking->StartTracker(TrackerKind::Image);
    EXPECT_GE(tracking->UpdateState()->Result().Count(), 1u);
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return Found(*tracking) == 2; }));

    // Destroyed and made anew: the loaded tracker data stays.
    tracking->DestroyTracker();
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return Found(*tracking) == 0; }));
    tracking->StartTracker(TrackerKind::Image);
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return Found(*tracking) == 2; }));

    // The camera stopped: the reader ends, the source is closed, the state stays.
    const auto before = tracking->CurrentState();
    tracking->Camera().Stop();
    EXPECT_FALSE(tracking->IsReaderRunning());
    EXPECT_FALSE(virtualCamera->IsOpen());
    for (int i = 0; i < 3; ++i) {
        tracking->Refresh();
    }
    EXPECT_EQ(tracking->CurrentState(), before);
    // Started again: the camera's frames count from its start again.
    ASSERT_EQ(tracking->Camera().Start(), CAMERA_START_SUCCESS);
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return tracking->CurrentState() != before; }));
    EXPECT_LT(tracking->CurrentState()->Frame(), before->Frame());
    EXPECT_TRUE(tracking->IsReaderRunning());
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Destroyed with the reader at work: it is joined (the test ends, under any sanitizer).
    tracking->Refresh();
    tracking.reset();
}

TEST_F(ThreadedTrackingTest, OptionsTrackerDataAndZoomChangeWhileTheReaderRuns) {
    auto tracking = MakeOnVirtualCamera(true, tracking::cv::VirtualMotion::Static);
    tracking->AddTrackerData("trex.mtd", true);
    ASSERT_TRUE(tracking->LoadTrackerData());
    tracking->SetTrackingOption(TrackingOption::MultiTarget);
    ASSERT_EQ(tracking->Camera().Start(), CAMERA_START_SUCCESS);
    tracking->StartTracker(TrackerKind::Image);
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return Found(*tracking) == 1; }));
    EXPECT_NE(tracking->CurrentState()->Result().Find("trex"), nullptr);

    // A second card's data loaded while the reader tracks: both are found.
    tracking->AddTrackerData("spinosaurus.mtd", true);
    ASSERT_TRUE(tracking->LoadTrackerData());
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return Found(*tracking) == 2; }));

    // One target at a time in the normal mode, both again in multi-target mode; smoothing on.
    tracking->SetTrackingOption(TrackingOption::Normal);
    EXPECT_EQ(tracking->Mode(), TrackingOption::Normal);
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return Found(*tracking) == 1; }));
    tracking->SetTrackingOption(TrackingOption::MultiTarget);
    tracking->SetTrackingOption(TrackingOption::JitterReduction);
    EXPECT_TRUE(tracking->JitterReduction());
    ASSERT_TRUE(RefreshUntil(*tracking, [&] { return Found(*tracking) == 2; }));

    // Zoomed in while the reader reads: the source zooms (at once, or before its next picture
    // when it was reading one), the intrinsics follow, and the cards, larger in the picture, are
    // still found.
    const float fx = tracking->Camera().Intrinsics().fx;
    ASSERT_TRUE(tracking->Camera().SetZoom(5.0f));  // 1.5x
    EXPECT_FLOAT_EQ(tracking->Camera().Zoom(), 5.0f);
    ASSERT_TRUE(RefreshUntil(*tracking, [&] {
        return std::abs(tracking->Camera().Intrinsics().fx - 1.5f * fx) < 1e-3f * fx;
    }));
    const auto zoomedFrom = tracking->CurrentState()->Frame();
    ASSERT_TRUE(RefreshUntil(*tracking, [&] {
        return tracking->CurrentState()->Frame() > zoomedFrom + 2 && Found(*tracking) >= 1;
    }));
    // Back out, and the same step again changes nothing.
    ASSERT_TRUE(tracking->Camera().SetZoom(0.0f));
    ASSERT_TRUE(tracking->Camera().SetZoom(0.0f));
    ASSERT_TRUE(RefreshUntil(
        *tracking, [&] { return std::abs(tracking->Camera().Intrinsics().fx - fx) < 1e-3f * fx; }));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ThreadedTrackingTest, AZoomAskedForWhileAPictureIsReadAppliesBeforeTheNext) {
    std::atomic<bool> reading{false}, release{false}, read{false};
    std::mutex madeMutex;
    std::vector<float> madeAt;  // the source's zoom as each picture was made
    FrameListSource* raw = nullptr;
    auto source = std::make_unique<FrameListSource>([&](int64_t index) {
        {
            std::lock_guard lock(madeMutex);
            madeAt.push_back(raw->zoom);
        }
        if (index == 0) {  // the first picture takes long, as a webcam's can
            reading = true;
            for (int i = 0; i < MAX_ATTEMPTS && !release; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            read = true;
        }
        return package.Frame(false);
    });
    raw = source.get();
    CvTracking::Settings settings;
    settings.threaded = true;
    CvTracking tracking(std::move(source), settings);
    ASSERT_EQ(tracking.Camera().Start(), CAMERA_START_SUCCESS);
    tracking.Refresh();  // asks the reader for the first picture
    for (int i = 0; i < MAX_ATTEMPTS && !reading; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(reading);
    // The reader holds the camera: the zoom is taken without waiting for it.
    ASSERT_TRUE(tracking.Camera().SetZoom(10.0f));  // 2x
    EXPECT_FALSE(read) << "the zoom waited for the picture";
    EXPECT_FLOAT_EQ(tracking.Camera().Zoom(), 10.0f);
    release = true;
    ASSERT_TRUE(RefreshUntil(tracking, [&] {
        std::lock_guard lock(madeMutex);
        return madeAt.size() >= 2;
    }));
    std::lock_guard lock(madeMutex);
    EXPECT_FLOAT_EQ(madeAt[0], 1.0f);
    EXPECT_FLOAT_EQ(madeAt[1], 2.0f) << "zoomed before the next picture";
}

TEST_F(ThreadedTrackingTest, ACameraThatFailsIsReportedOnceAsFrameByFrame) {
    // Fails to open: the code and the sentence as before, and no reader thread starts.
    {
        auto source =
            std::make_unique<FrameListSource>([&](int64_t) { return package.Frame(false); });
        source->FailOpen("webcam /dev/video7 cannot be opened: no such device (plug it in)");
        CvTracking::Settings settings;
        settings.threaded = true;
        CvTracking tracking(std::move(source), settings);
        EXPECT_EQ(tracking.Camera().Start(), CAMERA_START_OPEN_FAILED);
        tracking.StartTracker(TrackerKind::Image);
        tracking.Refresh();
        EXPECT_FALSE(tracking.IsReaderRunning());
        EXPECT_EQ(tracking.CurrentState(), nullptr);
        EXPECT_TRUE(tracking.UpdateState()->Image().Empty());
    }
    // Runs dry after two frames: said once, and the last picture stays.
    CvTracking::Settings settings;
    settings.threaded = true;
    CvTracking tracking(std::make_unique<FrameListSource>([&](int64_t index) {
                            return index < 2 ? package.Frame(false) : ::cv::Mat();
                        }),
                        settings);
    tracking.SetMessageSink([this](TrackingMessageLevel level, const std::string& text) {
        if (level == TrackingMessageLevel::Error) {
            errors.push_back(text);
        }
    });
    ASSERT_EQ(tracking.Camera().Start(), CAMERA_START_SUCCESS);
    ASSERT_TRUE(RefreshUntil(tracking, [&] { return !errors.empty(); }));
    for (int i = 0; i < 20; ++i) {
        tracking.Refresh();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_NE(tracking.CurrentState(), nullptr);
    EXPECT_EQ(tracking.CurrentState()->Frame(), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("camera test frames delivers no more frames"), std::string::npos);
}

// A result tracked before a stop never shows after the next start: the card left the picture
// while the tracker was stopped, and the first update after the start shows the reader's newer
// picture, tracked anew, not the card of the last frame before the stop.
TEST_F(ThreadedTrackingTest, AResultFromBeforeAStopNeverShowsAfterTheNextStart) {
    constexpr int64_t LAST_WITH_CARD = 5;
    const ::cv::Mat empty = tracking_test::Render(package.desk, {}, {1.0, 0.0, 1.0, 0.0, 3, {}});
    CvTracking::Settings settings;
    settings.packageFolder = package.folder;
    settings.threaded = true;
    CvTracking tracking(std::make_unique<FrameListSource>([&](int64_t index) {
                            return index <= LAST_WITH_CARD ? package.Frame(false) : empty;
                        }),
                        settings);
    tracking.AddTrackerData("trex.mtd", true);
    ASSERT_TRUE(tracking.LoadTrackerData());
    ASSERT_EQ(tracking.Camera().Start(), CAMERA_START_SUCCESS);
    tracking.StartTracker(TrackerKind::Image);
    // Frames are taken one by one, in order: the last one with the card is the newest.
    ASSERT_TRUE(RefreshUntil(tracking, [&] {
        return tracking.CurrentState() && tracking.CurrentState()->Frame() == LAST_WITH_CARD;
    }));
    ASSERT_EQ(Found(tracking), 1u);

    tracking.StopTracker();
    // The reader finishes the picture it was asked for: the card has left it.
    for (int i = 0; i < MAX_ATTEMPTS && !tracking.HasFinishedFrame(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(tracking.HasFinishedFrame());
    tracking.StartTracker(TrackerKind::Image);
    const auto state = tracking.UpdateState();
    EXPECT_GT(state->Frame(), LAST_WITH_CARD) << "a newer picture, without the card";
    EXPECT_EQ(state->Result().Count(), 0u) << "the card of the frame before the stop is shown";
}

}  // namespace
