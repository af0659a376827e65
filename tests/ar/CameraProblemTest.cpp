// The AR screen tells why the camera gives no picture instead of asking for a card: a camera that
// did not start, and a camera that says what is wrong (a browser's refused or busy camera), each
// in its own words; the hint asks for a card again once the camera works.

#include <gtest/gtest.h>

#include "app/Scene.h"
#include "ar/NoCardHint.h"
#include "engine/Preferences.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "main/harness/HeadlessHarness.h"
#include "tracking/ScriptedTracking.h"
#include "tracking/scene/TrackingDriver.h"

namespace {

struct ProblemCase {
    const char* name;
    int startResult;
    const char* cameraSays;  // the started camera's own words; empty: none
    const char* hintSays;
};
void PrintTo(const ProblemCase& c, std::ostream* os) {
    *os << c.name;
}
const ProblemCase PROBLEM_CASES[] = {
    {"Works", tracking::CAMERA_START_SUCCESS, "", NoCardHint::HINT_TEXT},
    {"DidNotStart", tracking::CAMERA_START_OPEN_FAILED, "",
     tracking::TrackingDriver::CAMERA_GIVES_NO_PICTURE},
    {"Refused", tracking::CAMERA_START_SUCCESS, "The app may not use the camera.",
     "The app may not use the camera."},
};

class CameraProblem : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(CameraProblem, TheHintSaysWhatKeepsTheCameraFromGivingPictures) {
    const ProblemCase& c = GetParam();
    HeadlessHarness h;
    h.Step();
    auto& scripted = static_cast<tracking::ScriptedTracking&>(h.Tracking());
    scripted.ScriptCamera().SetStartResult(c.startResult, "camera 0 could not be opened");
    scripted.ScriptCamera().SetProblem(c.cameraSays);
    h.GetEngine().GetPreferences().SetInt("TUTORIAL", 1);  // its help was seen before
    h.GetEngine().GetScenes().LoadAsync(static_cast<int>(Scene::ModeAR));
    h.Step(4);
    ASSERT_EQ(h.ActiveSceneName(), "ModeAR");
    auto* hint = h.FindComponent<NoCardHint>("ARNoCardHint");
    auto* text = h.FindComponent<engine::TextLabel>("ARNoCardHintText");
    auto* box = h.FindComponent<engine::RectTransform>("ARNoCardHint");
    ASSERT_TRUE(hint && text && box);
    EXPECT_TRUE(hint->IsShown());
    EXPECT_EQ(text->Text(), c.hintSays);
    const bool problem = std::string(c.hintSays) != NoCardHint::HINT_TEXT;
    EXPECT_EQ(box->SizeDelta().y > 100.0f, problem) << "a taller box for a problem's sentence";

    // The camera comes back: the hint asks for a card again, in its own box.
    scripted.ScriptCamera().SetProblem("");
    scripted.ScriptCamera().SetStartResult(tracking::CAMERA_START_SUCCESS);
    h.GetEngine().SetPaused(true);  // the app retries the camera when it is resumed
    h.GetEngine().SetPaused(false);
    h.Step(3);
    EXPECT_EQ(text->Text(), NoCardHint::HINT_TEXT);
    EXPECT_LT(box->SizeDelta().y, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraProblem, ::testing::ValuesIn(PROBLEM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
