/*
 * Runs a headless test scene through pressing the shutter, waiting, previewing, and then closing,
 * saving or sharing, and checks what shows after each step. The tests read the state from outside:
 * the opacity and input flags of three canvas groups, the requested and actual screen orientation,
 * the texture the capture component holds and the listener counts on the buttons. Each test opens
 * its own harness, so a scenario starts from the idle screen. The count of live textures is
 * static, so it is compared with a value taken at the start of the test.
 */
#include <gtest/gtest.h>

#include "ScreenshotTestScene.h"
#include "engine/audio/AudioPlayer.h"

namespace {

using namespace screenshottest;
using engine::ScreenOrientation;

// What the three groups show: display (opacity, interactable, blocks), watermark opacity,
// preview (opacity, interactable, blocks).
struct GroupsState {
    float display;
    // True only when the group is both interactable and blocking input. A group with just one of
    // the two flags set counts as "no input", so a false here does not tell which flag is off.
    bool displayInput;
    float watermark;
    float preview;
    bool previewInput;
    bool operator==(const GroupsState&) const = default;
};

GroupsState Groups(HeadlessHarness& h) {
    auto& display = GroupOf(h, "TestDisplayCanvas");
    auto& preview = GroupOf(h, "ScreenshotPreviewCanvas");
    return {display.Opacity(), display.Interactable() && display.BlocksInput(),
            GroupOf(h, "ScreenshotWatermarkCanvas").Opacity(), preview.Opacity(),
            preview.Interactable() && preview.BlocksInput()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GroupsState. Without it a failed comparison would print raw bytes.
void PrintTo(const GroupsState& s, std::ostream* os) {
    *os << "{display " << s.display << (s.displayInput ? " input" : " no input") << ", watermark "
        << s.watermark << ", preview " << s.preview << (s.previewInput ? " input" : " no input")
        << "}";
}

// In each of the three states one group is at full opacity and the other two are at 0. While
// capturing, neither the display nor the preview takes input.
constexpr GroupsState IDLE{1.0f, true, 0.0f, 0.0f, false};
constexpr GroupsState CAPTURING{0.0f, false, 1.0f, 0.0f, false};
constexpr GroupsState PREVIEWING{0.0f, false, 0.0f, 1.0f, true};

TEST(CaptureScreenshot, GoesFromIdleThroughCapturingToPreviewingAndBack) {
    auto h = Open();
    EXPECT_EQ(Groups(*h), IDLE);
    auto* shutter = h->FindComponent<engine::AudioPlayer>("ScreenshotCaptureController");
    ASSERT_NE(shutter, nullptr);
    ASSERT_NE(shutter->Clip(), nullptr) << "the shutter clip is loaded from the assets";

    ASSERT_TRUE(h->TapObject(BUTTON));
    EXPECT_EQ(Groups(*h), CAPTURING) << "in the frame of the press";
    EXPECT_TRUE(shutter->IsPlaying());
    EXPECT_EQ(Capture(*h).Screenshot(), nullptr) << "the first capture has nothing to destroy";
    // The wait is 0.5 s of game time: a frame short of it is still capturing.
    h->StepSeconds(0.5 - 2.0 / 60.0);
    EXPECT_EQ(Groups(*h), CAPTURING);
    // The wait may end a frame or so later than the sum suggests, so a few more frames are
    // allowed. The limit of five keeps a preview that never comes from hanging the test; the next
    // check then fails.
    for (int i = 0; i < 5 && !PreviewShown(*h); ++i) {
        h->Step();
    }
    EXPECT_EQ(Groups(*h), PREVIEWING);
    auto texture = Capture(*h).Screenshot();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 1080);
    EXPECT_EQ(texture->Height(), 1920);
    // The height goes 1920, 960, 480, 240, 120, 60, 30, 15, 7, 3, 1, rounding down at odd sizes,
    // and the width of 1080 also reaches 1 at the tenth halving.
    EXPECT_EQ(texture->MipLevelCount(), 11) << "the base and ten halvings, down to 1 pixel";
    auto* image = h->FindComponent<engine::ImageWidget>("ScreenshotPortraitImage");
    auto* landscapeImage = h->FindComponent<engine::ImageWidget>("ScreenshotLandscapeImage");
    EXPECT_EQ(image->Texture(), texture);
    EXPECT_EQ(landscapeImage->Texture(), texture) << "both layouts hold the same image";
    auto* fitter = h->FindComponent<engine::AspectRatioFitter>("ScreenshotPortraitImage");
    EXPECT_FLOAT_EQ(fitter->AspectRatio(), 1080.0f / 1920.0f);

    // A tap on the hidden display's button does nothing while the preview is up.
    ASSERT_TRUE(h->TapObject(BUTTON));
    // One second is twice the capture wait, so a capture started by that tap would have replaced
    // the texture by now.
    h->StepSeconds(1.0);
    EXPECT_EQ(Capture(*h).Screenshot(), texture);

    ASSERT_TRUE(TapPreviewButton(*h, "Close"));
    EXPECT_EQ(Groups(*h), IDLE);
    EXPECT_EQ(Capture(*h).Screenshot(), texture) << "the screenshot stays until the next capture";
}

TEST(CaptureScreenshot, ReleasesThePreviousTextureBeforeReadingTheNext) {
    auto h = Open();
    auto& counter = h->GetEngine().AddSystem(std::make_unique<CountingScreenCapture>());
    size_t before = engine::ImageTexture::LiveCount();
    // Holding a shared pointer to each screenshot keeps the destructors from running. The live
    // count can then fall only if the capture releases the pixels explicitly, which is what this
    // test is about.
    std::vector<std::shared_ptr<engine::ImageTexture>> taken;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(TakeScreenshot(*h)) << "capture " << i;
        taken.push_back(Capture(*h).Screenshot());
        EXPECT_EQ(engine::ImageTexture::LiveCount(), before + 1) << "after capture " << i;
        ASSERT_TRUE(TapPreviewButton(*h, "Close"));
    }
    // Four reads prove that the counting system was the one used for each capture; with an empty
    // list the loop below would check nothing.
    ASSERT_EQ(counter.liveAtRead.size(), 4u);
    for (size_t i = 0; i < counter.liveAtRead.size(); ++i) {
        EXPECT_EQ(counter.liveAtRead[i], before) << "no screenshot holds pixels at read " << i;
    }
    // The last screenshot is left out because it is still the current one. Writing i + 1 < size()
    // avoids the unsigned wrap that size() - 1 would have on an empty vector.
    for (size_t i = 0; i + 1 < taken.size(); ++i) {
        EXPECT_TRUE(taken[i]->Empty()) << "screenshot " << i << " was released";
    }
    EXPECT_FALSE(taken.back()->Empty());
}

// [SECTION] orientation: what a capture locks, which layout shows, what closing gives back

struct OrientationCase {
    const char* name;
    Scene scene;
    int width, height;               // the phone's natural size
    ScreenOrientation sceneRequest;  // what the scene asked for
    engine::DeviceOrientation device;
    // Compared with the requested orientation, not the actual one, while the preview is up.
    ScreenOrientation duringPreview;
    bool portraitLayout;
    // The request and the resulting orientation are separate expectations: under AutoRotation the
    // request stays AutoRotation while the screen follows the way the device is held.
    ScreenOrientation requestedAfterClose;
    ScreenOrientation afterClose;
};

void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << c.name;
}

// The lock depends on the image's shape and not on the exact way the phone is held: upside down
// locks to Portrait, and landscape right locks to LandscapeLeft. A 1200 by 1200 image is not wider
// than it is tall, so it counts as portrait even with the device on its side. The Mode3D row shows
// that closing gives back the scene's own request and does not simply switch to AutoRotation.
const OrientationCase ORIENTATION_CASES[] = {
    {"ARHeldUpright", Scene::ModeAR, 1080, 1920, ScreenOrientation::AutoRotation,
     engine::DeviceOrientation::Portrait, ScreenOrientation::Portrait, true,
     ScreenOrientation::AutoRotation, ScreenOrientation::Portrait},
    {"ARHeldLandscapeLeft", Scene::ModeAR, 1080, 1920, ScreenOrientation::AutoRotation,
     engine::DeviceOrientation::LandscapeLeft, ScreenOrientation::LandscapeLeft, false,
     ScreenOrientation::AutoRotation, ScreenOrientation::LandscapeLeft},
    {"ARHeldLandscapeRight", Scene::ModeAR, 1080, 1920, ScreenOrientation::AutoRotation,
     engine::DeviceOrientation::LandscapeRight, ScreenOrientation::LandscapeLeft, false,
     ScreenOrientation::AutoRotation, ScreenOrientation::LandscapeRight},
    {"ARHeldUpsideDown", Scene::ModeAR, 1080, 1920, ScreenOrientation::AutoRotation,
     engine::DeviceOrientation::PortraitUpsideDown, ScreenOrientation::Portrait, true,
     ScreenOrientation::AutoRotation, ScreenOrientation::PortraitUpsideDown},
    {"SquareScreenIsPortrait", Scene::ModeAR, 1200, 1200, ScreenOrientation::AutoRotation,
     engine::DeviceOrientation::LandscapeLeft, ScreenOrientation::Portrait, true,
     ScreenOrientation::AutoRotation, ScreenOrientation::LandscapeLeft},
    {"Mode3DKeepsLandscapeLeft", Scene::Mode3D, 1080, 1920, ScreenOrientation::LandscapeLeft,
     engine::DeviceOrientation::Portrait, ScreenOrientation::LandscapeLeft, false,
     ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeLeft},
};

class CaptureOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(CaptureOrientation, LocksToTheImageShapeAndRestoresOnClose) {
    const OrientationCase& c = GetParam();
    HeadlessHarness::Options options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    auto h = Open(c.scene, options);
    engine::Screen& screen = h->GetEngine().GetScreen();
    h->TurnDevice(c.device);
    screen.RequestOrientation(c.sceneRequest);
    // Read after the turn and the request, which decide the size, and before the capture, whose
    // lock may change the orientation. A 1080 by 1920 phone held sideways gives 1920 by 1080 here.
    int width = screen.Width();
    int height = screen.Height();

    ASSERT_TRUE(TakeScreenshot(*h));
    EXPECT_EQ(Capture(*h).Screenshot()->Width(), width);
    EXPECT_EQ(Capture(*h).Screenshot()->Height(), height);
    EXPECT_EQ(screen.RequestedOrientation(), c.duringPreview);
    EXPECT_EQ(GroupOf(*h, "ScreenshotPreviewPortrait").Opacity(), c.portraitLayout ? 1.0f : 0.0f);
    EXPECT_EQ(GroupOf(*h, "ScreenshotPreviewLandscape").Opacity(), c.portraitLayout ? 0.0f : 1.0f);
    EXPECT_EQ(GroupOf(*h, "ScreenshotPreviewLandscape").Interactable(), !c.portraitLayout);

    ASSERT_TRUE(TapPreviewButton(*h, "Close"));
    EXPECT_EQ(screen.RequestedOrientation(), c.requestedAfterClose);
    EXPECT_EQ(screen.Orientation(), c.afterClose);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureOrientation, ::testing::ValuesIn(ORIENTATION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureScreenshot, SharingClosesThePreviewAndRestoresAutoRotationInAR) {
    auto h = Open(Scene::ModeAR);
    engine::Screen& screen = h->GetEngine().GetScreen();
    // Landscape right differs from the LandscapeLeft lock of the preview, so the return to it
    // after sharing shows that the lock is really gone.
    h->TurnDevice(engine::DeviceOrientation::LandscapeRight);
    screen.RequestOrientation(ScreenOrientation::AutoRotation);
    ASSERT_TRUE(TakeScreenshot(*h));
    EXPECT_EQ(screen.Orientation(), ScreenOrientation::LandscapeLeft);
    ASSERT_TRUE(TapPreviewButton(*h, "Share"));
    EXPECT_EQ(Groups(*h), IDLE);
    EXPECT_EQ(screen.RequestedOrientation(), ScreenOrientation::AutoRotation);
    EXPECT_EQ(screen.Orientation(), ScreenOrientation::LandscapeRight);
}

// [SECTION] listeners do not pile up

TEST(CaptureScreenshot, AfterTenCapturesEachPressRunsItsActionOnce) {
    auto h = Open();
    int writes = 0;
    // Counts the calls and passes the data on to the normal writer, so the save itself still
    // succeeds.
    Gallery(*h).SetChunkWriter([&](int fd, const char* data, size_t size, std::string& error) {
        ++writes;
        return services::FolderGallery::WriteAll(fd, data, size, error);
    });
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(TakeScreenshot(*h)) << "capture " << i;
        // The tenth preview stays open because the save and share buttons are pressed on it below.
        if (i < 9) {
            ASSERT_TRUE(TapPreviewButton(*h, "Close"));
        }
    }
    for (const char* layout : {"ScreenshotPortrait", "ScreenshotLandscape"}) {
        auto count = [&](const char* which) {
            return h->FindComponent<engine::Button>(std::string(layout) + which + "Button")
                ->OnClick()
                .CodeAddedCount();
        };
        // Had each capture added its listeners without taking the old ones off, ten captures would
        // leave 10 here and 20 on the save button.
        EXPECT_EQ(count("Close"), 1u) << layout;
        EXPECT_EQ(count("Save"), 2u) << layout << ": the save action, then the notification";
        EXPECT_EQ(count("Share"), 1u) << layout;
    }

    size_t logBefore = h->GetLog().Size();
    ASSERT_TRUE(TapPreviewButton(*h, "Save"));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(GroupOf(*h, "ScreenshotSavedNotification").Opacity(), 1.0f);
    EXPECT_TRUE(PreviewShown(*h)) << "saving leaves the preview open";
    EXPECT_EQ(h->GetLog().Count("Error", logBefore), 0u);

    ASSERT_TRUE(TapPreviewButton(*h, "Share"));
    EXPECT_FALSE(PreviewShown(*h));
    // Outlasts the one-second delay between the press and the share request.
    h->StepSeconds(1.5);
    EXPECT_EQ(Shares(*h).Requests().size(), 1u);
    EXPECT_EQ(writes, 1) << "sharing does not go through the gallery";
}

}  // namespace
