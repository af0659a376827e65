// The AR scene on the real tracker and the virtual camera, drawn offscreen: each card's corners,
// put through the tracker's pose and the AR camera's view and projection, land on the screen
// within 2 px of where the drawn camera picture shows the card's true corners; and on the app's
// default virtual camera both dinosaurs are drawn whole on the screen, upright and turned.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/VirtualCameraApp.h"
#include "engine/Preferences.h"
#include "engine/model/Skin.h"
#include "gles/GlTestContext.h"
#include "main/harness/HeadlessHarness.h"
#include "tracking/cv/adaptor/CvTracking.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/scene/ImageTargetComponent.h"

namespace {

using tracking::cv::VirtualCameraSource;

constexpr float CARD_WIDTH = 0.100f;  // metres, as the shipped tracker data says
constexpr float CARD_HEIGHT = 0.070f;

// Card space: centre of the card, x to its right edge, z to its bottom edge; the corners in the
// order the camera reports them (top-left, top-right, bottom-right, bottom-left).
glm::vec4 CardPoint(float u, float v) {  // u, v in [0, 1] from the top-left corner
    return {(u - 0.5f) * CARD_WIDTH, 0.0f, (v - 0.5f) * CARD_HEIGHT, 1.0f};
}
const std::array<glm::vec2, 4> CORNER_UV{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

TEST(ARCardCorners, TrackedCardsLandOnTheDrawnPictureOfTheCards) {
    REQUIRE_GL_CONTEXT();
    VirtualCameraSource* camera = nullptr;
    HeadlessHarness::Options options;
    options.frameTime = 1.0 / 30.0;  // one camera frame a frame
    options.addSystems = [](engine::Engine& e) { GlTestContext::Get().Renderer().Attach(e); };
    tracking::cv::VirtualCameraOptions o;
    o.motion = tracking::cv::VirtualMotion::Static;
    options.makeTracking = apptest::VirtualCameraTracking(o, camera);
    HeadlessHarness h(options);
    h.Step();
    apptest::OpenARAsReturningUser(h);
    ASSERT_NE(camera, nullptr);
    h.TurnDevice(engine::DeviceOrientation::LandscapeLeft);  // the 4:3 picture fits it

    auto* trex = h.FindComponent<tracking::ImageTargetComponent>("trex");
    auto* spinosaurus = h.FindComponent<tracking::ImageTargetComponent>("spinosaurus");
    ASSERT_NE(trex, nullptr);
    ASSERT_NE(spinosaurus, nullptr);
    const std::map<std::string, tracking::ImageTargetComponent*> targets{
        {"trex", trex}, {"spinosaurus", spinosaurus}};
    for (int i = 0; i < 90 && !(trex->IsShown() && spinosaurus->IsShown()); ++i) {
        h.Step();
    }
    ASSERT_TRUE(trex->IsShown() && spinosaurus->IsShown()) << "both cards found in 3 s";
    h.Step(10);  // settled

    GlesRenderer& renderer = GlTestContext::Get().Renderer();
    const DrawList& list = renderer.LastDrawList();
    auto state = h.Tracking().CurrentState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(list.camera.present);
    ASSERT_NE(list.background.rgb, nullptr) << "no camera picture drawn";
    ASSERT_EQ(list.background.frame, state->Frame()) << "the drawn picture is the tracked one";
    auto screen = renderer.ReadScreen();
    ASSERT_TRUE(screen);
    const float sw = static_cast<float>(screen->Width()), sh = static_cast<float>(screen->Height());
    ASSERT_GT(sw, sh) << "the AR scene shows in landscape";
    const DrawList::Background& bg = list.background;
    ASSERT_EQ(bg.width, camera->FrameSize().width);
    ASSERT_EQ(bg.height, camera->FrameSize().height);

    // Card space to screen pixels through the tracker's pose and the AR camera's projection.
    auto project = [&](const glm::mat4& pose, glm::vec4 cardPoint) {
        glm::vec4 clip = list.camera.projection * list.camera.view * pose * cardPoint;
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return glm::vec2((ndc.x + 1.0f) * 0.5f * sw, (1.0f - ndc.y) * 0.5f * sh);
    };
    // Camera picture pixels to screen pixels through the picture's crop to the screen, and back.
    auto pictureToScreen = [&](glm::vec2 p) {
        return glm::vec2((p.x / bg.width - bg.u0) / (bg.u1 - bg.u0) * sw,
                         (p.y / bg.height - bg.v0) / (bg.v1 - bg.v0) * sh);
    };
    auto screenToPicture = [&](glm::vec2 s) {
        return glm::vec2((bg.u0 + s.x / sw * (bg.u1 - bg.u0)) * bg.width,
                         (bg.v0 + s.y / sh * (bg.v1 - bg.v0)) * bg.height);
    };

    int cards = 0;
    for (const tracking::cv::GroundTruth& truth : camera->TruthAt(state->Seconds())) {
        ASSERT_TRUE(truth.visible) << truth.target;
        auto found = targets.find(truth.target);
        ASSERT_NE(found, targets.end()) << truth.target;
        engine::Transform& t = found->second->GetTransform();
        const glm::mat4 pose =
            glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
        float worst = 0;
        for (int i = 0; i < 4; ++i) {
            glm::vec2 drawn = project(pose, CardPoint(CORNER_UV[i].x, CORNER_UV[i].y));
            glm::vec2 shown = pictureToScreen({truth.corners[i].x, truth.corners[i].y});
            float error = glm::distance(drawn, shown);
            worst = std::max(worst, error);
            EXPECT_LT(error, 2.0f)
                << truth.target << " corner " << i << ": drawn at (" << drawn.x << ", " << drawn.y
                << "), the picture shows it at (" << shown.x << ", " << shown.y << ")";
        }
        RecordProperty(truth.target + "_worst_corner_px", std::to_string(worst));

        // The drawn frame shows the camera picture on the card: points of the card near its
        // corners (the dinosaur stands in the middle) have the picture's colour there.
        int matching = 0, sampled = 0;
        for (glm::vec2 uv : {glm::vec2(0.1f, 0.1f), glm::vec2(0.9f, 0.1f), glm::vec2(0.9f, 0.9f),
                             glm::vec2(0.1f, 0.9f)}) {
            glm::vec2 s = project(pose, CardPoint(uv.x, uv.y));
            const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
            ASSERT_TRUE(x >= 0 && y >= 0 && x < screen->Width() && y < screen->Height());
            Rgba drawn = PixelAt(*screen, x, y);
            // The picture's pixels around the screen pixel's centre: the drawn colour is blended
            // from them.
            glm::vec2 p = screenToPicture({x + 0.5f, y + 0.5f}) - glm::vec2(0.5f);
            const int px = std::clamp(static_cast<int>(std::floor(p.x)), 0, bg.width - 2);
            const int py = std::clamp(static_cast<int>(std::floor(p.y)), 0, bg.height - 2);
            bool inside = true;
            const int channel[3] = {drawn.r, drawn.g, drawn.b};
            for (int c = 0; c < 3; ++c) {
                int lo = 255, hi = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        int v = bg.rgb[((py + dy) * bg.width + px + dx) * 3 + c];
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                }
                inside = inside && channel[c] >= lo - 6 && channel[c] <= hi + 6;
            }
            matching += inside ? 1 : 0;
            ++sampled;
        }
        // One point may be behind the dinosaur's tail or shadow.
        EXPECT_GE(matching, sampled - 1) << truth.target << ": the drawn card is not the picture";
        ++cards;
    }
    EXPECT_EQ(cards, 2);
}

// [SECTION] both dinosaurs whole on the screen

// The app's own camera without a webcam (held at a slant over both cards) gives a picture of the
// screen's shape, so the first AR frame shows both dinosaurs whole, held upright and turned: every
// vertex of every drawn mesh, skinned as drawn, lands inside the screen. (Both ways in one test:
// one process, one GL context.)
TEST(DinosaursOnScreen, BothDrawnWholeOnTheAppsVirtualCameraUprightAndTurned) {
    REQUIRE_GL_CONTEXT();
    for (const engine::DeviceOrientation device :
         {engine::DeviceOrientation::Portrait, engine::DeviceOrientation::LandscapeLeft}) {
        const bool turned = device != engine::DeviceOrientation::Portrait;
        SCOPED_TRACE(turned ? "turned" : "upright");
        VirtualCameraSource* camera = nullptr;
        HeadlessHarness::Options options;
        options.frameTime = 1.0 / 30.0;
        options.addSystems = [](engine::Engine& e) { GlTestContext::Get().Renderer().Attach(e); };
        tracking::cv::VirtualCameraOptions o;
        o.motion = tracking::cv::VirtualMotion::Held;  // as CameraChoice makes it
        options.makeTracking = apptest::VirtualCameraTracking(o, camera);
        HeadlessHarness h(options);
        h.Step();
        if (turned) {
            h.TurnDevice(device);
        }
        apptest::OpenARAsReturningUser(h);
        auto* trex = h.FindComponent<tracking::ImageTargetComponent>("trex");
        auto* spinosaurus = h.FindComponent<tracking::ImageTargetComponent>("spinosaurus");
        ASSERT_TRUE(trex != nullptr && spinosaurus != nullptr);
        for (int i = 0; i < 90 && !(trex->IsShown() && spinosaurus->IsShown()); ++i) {
            h.Step();
        }
        ASSERT_TRUE(trex->IsShown() && spinosaurus->IsShown()) << "both cards found in 3 s";
        h.Step(10);

        const DrawList& list = GlTestContext::Get().Renderer().LastDrawList();
        ASSERT_TRUE(list.camera.present);
        const float sw = static_cast<float>(list.width), sh = static_cast<float>(list.height);
        EXPECT_EQ(sw > sh, turned);
        // The picture stands as the screen does, so it is cropped only a little, never halved.
        EXPECT_EQ(camera->FrameSize().width > camera->FrameSize().height, sw > sh);
        ASSERT_GE(list.meshes.size(), 2u);
        std::vector<glm::vec3> positions, normals;
        for (const DrawList::MeshItem& item : list.meshes) {
            std::vector<engine::Matrix4> joints(
                list.joints.begin() + item.jointFirst,
                list.joints.begin() + item.jointFirst + item.jointCount);
            glm::vec2 low(1e9f), high(-1e9f);
            for (const engine::Mesh::Primitive& p : item.mesh->Primitives()) {
                engine::SkinPrimitive(p, joints, positions, normals);
                for (const glm::vec3& v : positions) {
                    glm::vec4 clip =
                        list.camera.projection * list.camera.view * item.model * glm::vec4(v, 1.0f);
                    ASSERT_GT(clip.w, 0.0f) << item.mesh->Name() << " reaches behind the camera";
                    glm::vec2 ndc = glm::vec2(clip) / clip.w;
                    glm::vec2 s((ndc.x + 1.0f) * 0.5f * sw, (1.0f - ndc.y) * 0.5f * sh);
                    low = glm::min(low, s);
                    high = glm::max(high, s);
                }
            }
            EXPECT_TRUE(low.x >= 0 && low.y >= 0 && high.x <= sw && high.y <= sh)
                << item.mesh->Name() << " is drawn over (" << low.x << ", " << low.y << ") - ("
                << high.x << ", " << high.y << ") of a " << sw << "x" << sh << " screen";
        }
    }
}

}  // namespace
