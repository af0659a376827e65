#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>
#include <vector>

#include "app/SceneLayoutCases.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/TextLabel.h"

namespace {

using namespace scenelayout;

// Every case of SceneLayoutCases.h: every control that takes taps lies wholly on the screen, is
// at least 48 dp each way and overlaps no other; a button's icon lies inside the button, clear of
// its label's rectangle; no text is smaller than 16 dp; every object has its own name (the parts
// of a 3D model are named within their model, whose clips address them by path). (That each word
// fits its label on one line is measured with the renderer's fonts in SceneTextGLTest.)

// A part of a 3D model: below the object that carries the model's animation controller, and no
// UI element.
bool InsideModel(const engine::SceneObject& o) {
    if (o.GetComponent<engine::RectTransform>() != nullptr) {
        return false;
    }
    for (const engine::SceneObject* p = o.Parent(); p != nullptr; p = p->Parent()) {
        if (p->GetComponent<engine::AnimationController>() != nullptr) {
            return true;
        }
    }
    return false;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool Contains(const engine::Rect& outer, const engine::Rect& inner, float tolerance) {
    return inner.x >= outer.x - tolerance && inner.y >= outer.y - tolerance &&
           inner.x + inner.width <= outer.x + outer.width + tolerance &&
           inner.y + inner.height <= outer.y + outer.height + tolerance;
}

// The icon and the label that MakeButton puts on a button ("<name>Icon", "<name>Label"): the
// icon inside the button and clear of the label's rectangle, the label inside the button.
void ExpectIconClearOfLabel(const engine::SceneObject& button, const engine::Rect& r,
                            float tolerance) {
    const engine::SceneObject* icon = button.Find(button.Name() + "Icon");
    const engine::SceneObject* label = button.Find(button.Name() + "Label");
    if (!label || !label->GetComponent<engine::RectTransform>()) {
        return;
    }
    engine::Rect text = label->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_TRUE(Contains(r, text, tolerance)) << button.Name() << ": the label sticks out";
    if (!icon || !icon->GetComponent<engine::RectTransform>()) {
        return;
    }
    engine::Rect picture = icon->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_TRUE(Contains(r, picture, tolerance)) << button.Name() << ": the icon sticks out";
    EXPECT_FALSE(Overlap(picture, text)) << button.Name() << ": the icon covers the label";
}

class SceneLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(SceneLayout, HoldsOnEveryPhone) {
    const LayoutCase& c = GetParam();
    HeadlessHarness h(PhoneOptions(c.phone));
    Open(h, c);
    engine::Screen& screen = h.GetEngine().GetScreen();
    const float dp = c.phone.dpi / 160.0f;
    const engine::Rect all{0, 0, static_cast<float>(screen.Width()),
                           static_cast<float>(screen.Height())};
    const float tolerance = 0.01f;

    engine::Scene* scene = h.GetEngine().GetScenes().ActiveScene();
    ASSERT_NE(scene, nullptr);
    std::set<std::string> names;
    std::vector<std::pair<std::string, engine::Rect>> controls;
    for (engine::SceneObject* o : scene->AllObjects()) {
        if (!InsideModel(*o)) {
            EXPECT_TRUE(names.insert(o->Name()).second) << "two objects named " << o->Name();
        }
        if (auto* label = o->GetComponent<engine::TextLabel>()) {
            EXPECT_GE(label->FontSize(), 16.0f) << o->Name();
        }
        auto* button = o->GetComponent<engine::Button>();
        auto* rect = o->GetComponent<engine::RectTransform>();
        if (!button || !rect || !button->AcceptsTaps()) {
            continue;
        }
        // Wholly on the screen, with no exception for controls parked off it: a control that
        // takes taps where no finger reaches it is a fault (pages not shown take no taps).
        engine::Rect r = rect->ScreenRect();
        EXPECT_GE(r.x, -tolerance) << o->Name();
        EXPECT_GE(r.y, -tolerance) << o->Name();
        EXPECT_LE(r.x + r.width, all.width + tolerance) << o->Name();
        EXPECT_LE(r.y + r.height, all.height + tolerance) << o->Name();
        EXPECT_GE(r.width, 48.0f * dp - tolerance) << o->Name();
        EXPECT_GE(r.height, 48.0f * dp - tolerance) << o->Name();
        ExpectIconClearOfLabel(*o, r, tolerance);
        for (const auto& [otherName, other] : controls) {
            EXPECT_FALSE(Overlap(r, other)) << o->Name() << " overlaps " << otherName;
        }
        controls.emplace_back(o->Name(), r);
    }
    EXPECT_FALSE(controls.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, SceneLayout, testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
