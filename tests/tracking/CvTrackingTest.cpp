#include <gtest/gtest.h>

#include <filesystem>

#include "support/FrameListSource.h"
#include "support/SyntheticScene.h"
#include "support/TempFolder.h"
#include "tracking/cv/adaptor/CvTracking.h"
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

}  // namespace
