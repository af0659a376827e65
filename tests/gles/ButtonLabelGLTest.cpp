// The words on the app's buttons, set as the renderer sets them: on every phone of the layout
// checks, every word on a button (and on the tutorial's button-like chips, which have an icon
// beside the word) fits its label's rectangle on one line, so it neither wraps nor runs under the
// icon, and every picture a screen names exists in the UI art. It uses the renderer's fonts, its
// text layout and its draw list, not a GL context, so it never skips.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/SceneLayoutCases.h"
#include "backend/gles/DrawList.h"
#include "backend/gles/FontLibrary.h"
#include "backend/gles/TextLayout.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

namespace {

using namespace scenelayout;

struct LabelCase {
    LayoutCase layout;
    const char* photoButton;  // tapped to open the photo preview, or null
    friend void PrintTo(const LabelCase& c, std::ostream* os) {
        PrintTo(c.layout, os);
        if (c.photoButton) {
            *os << " with the photo preview";
        }
    }
};

std::vector<LabelCase> AllLabelCases() {
    std::vector<LabelCase> cases;
    for (const LayoutCase& c : AllCases()) {
        cases.push_back({c, nullptr});
        // The preview's buttons: in portrait over the AR scene, in landscape over the 3D scene.
        if (c.scene == Scene::ModeAR && c.orientation == engine::ScreenOrientation::Portrait) {
            cases.push_back({c, "ARScreenshotButton"});
        }
        if (c.scene == Scene::Mode3D) {
            cases.push_back({c, "Mode3DScreenshotButton"});
        }
    }
    return cases;
}

// A word that goes with an icon: the label on a button, or beside an "<parent>Icon" picture.
bool WordBesideIcon(const engine::SceneObject& label) {
    const engine::SceneObject* parent = label.Parent();
    if (!parent || label.Name() != parent->Name() + "Label") {
        return false;
    }
    return parent->GetComponent<engine::Button>() != nullptr ||
           parent->Find(parent->Name() + "Icon") != nullptr;
}

class ButtonLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(ButtonLabel, EveryWordFitsOnOneLine) {
    const LabelCase& c = GetParam();
    FontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.Load(error)) << error;
    std::string fontNote;
    for (const std::string& w : fonts.Warnings()) {
        fontNote += " (" + w + ")";
    }

    HeadlessHarness h(PhoneOptions(c.layout.phone));
    Open(h, c.layout);
    if (c.photoButton) {
        ASSERT_TRUE(h.TapObject(c.photoButton)) << c.photoButton;
        h.StepSeconds(1.5);
    }
    engine::Scene* scene = h.GetEngine().GetScenes().ActiveScene();
    ASSERT_NE(scene, nullptr);
    std::map<std::string, const engine::SceneObject*, std::less<>> byName;
    for (const engine::SceneObject* o : scene->AllObjects()) {
        byName.emplace(o->Name(), o);
    }

    DrawList list;
    list.Build(h.GetEngine());
    TextLayout layout;
    int words = 0;
    const std::filesystem::path art = std::filesystem::path(MORVANTA_ASSETS_DIR) / "ui";
    for (const DrawList::UiItem& item : list.ui) {
        if (!item.sprite.empty()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(art / (std::string(item.sprite) + ".png")))
                << item.name << " shows '" << item.sprite << "', which the UI art does not have";
        }
        if (item.kind != DrawList::UiKind::Text) {
            continue;
        }
        auto found = byName.find(item.name);
        if (found == byName.end() || !WordBesideIcon(*found->second)) {
            continue;
        }
        ++words;
        // As the renderer sets it: whole pixels, the display face on buttons.
        const int pixels = static_cast<int>(std::lround(item.fontPixels));
        FontFace& face = fonts.Face(
            item.display ? FontLibrary::Role::Display : FontLibrary::Role::Body, item.bold);
        layout.Build(face, item.text, pixels, item.rect.width, item.rect.height, item.align,
                     item.verticalAlign);
        ASSERT_FALSE(layout.lines.empty()) << item.name;
        EXPECT_EQ(layout.lines.size(), 1u) << item.name << ": \"" << item.text << "\" wraps in its "
                                           << item.rect.width << " px" << fontNote;
        EXPECT_LE(layout.lines[0].width, item.rect.width)
            << item.name << ": \"" << item.text << "\" is wider than its label" << fontNote;
        EXPECT_LE(layout.lineHeight, item.rect.height) << item.name << fontNote;
    }
    // Every screen of the cases shows words on buttons.
    EXPECT_GT(words, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonLabel, testing::ValuesIn(AllLabelCases()),
                         [](const auto& info) {
                             return CaseName(info.param.layout) +
                                    (info.param.photoButton ? "Preview" : "");
                         });

}  // namespace
