// The text of the app's screens, set as the renderer sets it, on every phone of the layout checks
// and with the AR help overlay and the photo preview open: every text, a word or a paragraph,
// stays inside its rectangle (no line past its sides, none below its bottom into what lies under
// it); every word on a button, and on the tutorial's button-like chips with an icon beside the
// word, sits on one line, so it neither wraps nor runs under the icon; and every picture a screen
// names exists in the UI art. It uses the renderer's fonts, text layout and draw list but no GL
// context, so it never skips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

struct TextCase {
    LayoutCase layout;
    const char* tap;     // a button tapped to open what is looked at, or null
    const char* opened;  // what it opens, for the case's name
    friend void PrintTo(const TextCase& c, std::ostream* os) {
        PrintTo(c.layout, os);
        if (c.tap) {
            *os << " with the " << c.opened;
        }
    }
};

std::vector<TextCase> AllTextCases() {
    std::vector<TextCase> cases;
    for (const LayoutCase& c : AllCases()) {
        cases.push_back({c, nullptr, ""});
        // The AR help overlay, and the photo preview: in portrait over the AR scene, in
        // landscape over the 3D scene.
        if (c.scene == Scene::ModeAR) {
            cases.push_back({c, "ARTutorialButton", "HelpOverlay"});
        }
        if (c.scene == Scene::ModeAR && c.orientation == engine::ScreenOrientation::Portrait) {
            cases.push_back({c, "ARScreenshotButton", "PhotoPreview"});
        }
        if (c.scene == Scene::Mode3D) {
            cases.push_back({c, "Mode3DScreenshotButton", "PhotoPreview"});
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

class SceneText : public testing::TestWithParam<TextCase> {};

TEST_P(SceneText, FitsItsRectangles) {
    const TextCase& c = GetParam();
    FontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.Load(error)) << error;
    std::string fontNote;
    for (const std::string& w : fonts.Warnings()) {
        fontNote += " (" + w + ")";
    }

    HeadlessHarness h(PhoneOptions(c.layout.phone));
    Open(h, c.layout);
    if (c.tap) {
        ASSERT_TRUE(h.TapObject(c.tap)) << c.tap;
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
        // As the renderer sets it: whole pixels, the display face on buttons.
        const int pixels = static_cast<int>(std::lround(item.fontPixels));
        FontFace& face = fonts.Face(
            item.display ? FontLibrary::Role::Display : FontLibrary::Role::Body, item.bold);
        layout.Build(face, item.text, pixels, item.rect.width, item.rect.height, item.align,
                     item.verticalAlign);
        ASSERT_FALSE(layout.lines.empty()) << item.name;
        // Every text, a word or a paragraph, stays inside its rectangle: no line runs past its
        // sides and no line below its bottom into what lies under it.
        float widest = 0;
        for (const TextLayout::Line& line : layout.lines) {
            widest = std::max(widest, line.width);
        }
        EXPECT_LE(widest, item.rect.width + 0.5f) << item.name << " is wider than its rectangle";
        // From the first line's ascender to the last line's descender.
        const FontFace::Metrics metrics = face.GetMetrics(pixels);
        const float inked = layout.lineHeight * static_cast<float>(layout.lines.size() - 1) +
                            metrics.ascender + metrics.descender;
        EXPECT_LE(inked, item.rect.height + 0.5f)
            << item.name << ": " << layout.lines.size() << " lines (" << inked
            << " px) overflow its " << item.rect.height << " px" << fontNote;
        auto found = byName.find(item.name);
        if (found == byName.end() || !WordBesideIcon(*found->second)) {
            continue;
        }
        ++words;
        EXPECT_EQ(layout.lines.size(), 1u) << item.name << ": \"" << item.text << "\" wraps in its "
                                           << item.rect.width << " px" << fontNote;
        EXPECT_LE(layout.lines[0].width, item.rect.width)
            << item.name << ": \"" << item.text << "\" is wider than its label" << fontNote;
        EXPECT_LE(layout.lineHeight, item.rect.height) << item.name << fontNote;
    }
    // Every screen of the cases shows words on buttons.
    EXPECT_GT(words, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SceneText, testing::ValuesIn(AllTextCases()), [](const auto& info) {
    return CaseName(info.param.layout) + info.param.opened;
});

}  // namespace
