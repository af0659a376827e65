/*
 * Checks that UI groups combine down the object tree, in StateOf and in the values Inspect
 * reports, and that a group's own opacity is clamped. Each table case builds a chain of nested
 * objects with the listed groups and reads the combined state at the deepest one.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/SceneObject.h"
#include "ui/UiTestScene.h"

namespace {

struct GroupValues {
    float opacity;
    bool interactable;
    bool blocksInput;
};

struct CombineCase {
    const char* name;
    // Groups from the outermost object down to the element; several on one level combine too.
    std::vector<std::vector<GroupValues>> levels;
    engine::UiGroupState expected;
    friend void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.name; }
};

// Opacities multiply and each flag holds only if it is set in every group on the way: 0.5 * 0.5 =
// 0.25 across levels, 0.8 * 0.5 = 0.4 on one object.
const CombineCase kCombineCases[] = {
    {"NoGroupsAllowEverything", {{}, {}}, {1.0f, true, true}},
    {"OpacitiesMultiply", {{{0.5f, true, true}}, {}, {{0.5f, true, true}}}, {0.25f, true, true}},
    {"OuterNotInteractableWins",
     {{{1.0f, false, true}}, {{1.0f, true, true}}},
     {1.0f, false, true}},
    {"InnerNotBlockingWins", {{{1.0f, true, true}}, {{1.0f, true, false}}}, {1.0f, true, false}},
    {"HiddenOuterHidesAll", {{{0.0f, false, false}}, {{1.0f, true, true}}}, {0.0f, false, false}},
    {"TwoGroupsOnOneObject", {{{0.8f, true, true}, {0.5f, false, true}}}, {0.4f, false, true}},
};

class UiGroupCombine : public testing::TestWithParam<CombineCase> {};

TEST_P(UiGroupCombine, CombinesDownTheTree) {
    const CombineCase& c = GetParam();
    UiTestScene ui;
    engine::SceneObject* o = ui.canvas;
    engine::UiGroup* innermost = nullptr;
    for (size_t i = 0; i < c.levels.size(); ++i) {
        // A level without groups still adds an object, so the combination has to pass through it.
        o = &o->CreateChild("Level" + std::to_string(i));
        for (const GroupValues& g : c.levels[i]) {
            innermost = &ui.AddGroup(*o, g.opacity, g.interactable, g.blocksInput);
        }
    }
    engine::UiGroupState state = engine::UiGroup::StateOf(*o);
    EXPECT_FLOAT_EQ(state.opacity, c.expected.opacity);
    EXPECT_EQ(state.interactable, c.expected.interactable);
    EXPECT_EQ(state.blocksInput, c.expected.blocksInput);
    // Inspect is compared only when the last group sits on the deepest object, where its combined
    // values must equal StateOf. NoGroupsAllowEverything has no group and skips this.
    if (innermost && &innermost->Object() == o) {
        nlohmann::json p;
        innermost->Inspect(p);
        EXPECT_FLOAT_EQ(p.at("combinedOpacity").get<float>(), c.expected.opacity);
        EXPECT_EQ(p.at("combinedInteractable").get<bool>(), c.expected.interactable);
        EXPECT_EQ(p.at("combinedBlocksInput").get<bool>(), c.expected.blocksInput);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UiGroupCombine, testing::ValuesIn(kCombineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UiGroupValues, OpacityIsHeldInTheUnitRange) {
    UiTestScene ui;
    auto& group = ui.AddGroup(*ui.canvas, 1.0f, true, true);
    // Out-of-range values are clamped, not rejected: 1.7 becomes 1 and -0.2 becomes 0.
    group.SetOpacity(1.7f);
    EXPECT_FLOAT_EQ(group.Opacity(), 1.0f);
    group.SetOpacity(-0.2f);
    EXPECT_FLOAT_EQ(group.Opacity(), 0.0f);
}

}  // namespace
