/*
 * Checks how clip and controller JSON files load and how tracks are sampled, without creating an
 * engine. Well-formed fixtures are written to a temporary folder, while malformed ones come from
 * the test data folder and are paired in a table with part of the message they must cause. Both
 * loaders are held to the same contract: a failed load returns null and leaves a message that
 * starts with the file's path. A separate test compares the folder with the table, so a new
 * malformed file cannot go unchecked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "animation/TestKit.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationControllerAsset.h"

namespace {

namespace fs = std::filesystem;

const fs::path MALFORMED = fs::path(MORVANTA_TEST_DATA_DIR) / "malformed" / "animation";

TEST(AnimationClip, LoadsTracksAndEventsInTimeOrder) {
    testkit::TempDir dir;
    fs::path file = dir.Write("walk.clip.json", R"({
      "format": "morvanta-clip", "version": 1, "name": "trex_walk", "length": 1.2,
      "tracks": [
        {"path": "Body/Neck/Head", "property": "rotation", "times": [0, 1.2],
         "values": [[0, 0, 0, 2], [0, 0.7071068, 0, 0.7071068]]},
        {"path": "", "property": "anchoredPosition", "times": [0], "values": [[5, -3]]}
      ],
      "events": [{"time": 0.9, "operation": "SoundOnStep"}, {"time": 0.3, "operation": "SoundOnGrowl"}]
    })");
    std::string error;
    auto clip = engine::AnimationClip::Load(file, error);
    // Stops the test on a failed load, because the lines below dereference the clip.
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name(), "trex_walk");
    EXPECT_FLOAT_EQ(clip->Length(), 1.2f);
    ASSERT_EQ(clip->Tracks().size(), 2u);
    EXPECT_EQ(clip->Tracks()[0].property, engine::AnimatedProperty::Rotation);
    // A key of length 2 is normalised to a unit quaternion.
    EXPECT_FLOAT_EQ(clip->Tracks()[0].values[0].w, 1.0f);
    EXPECT_EQ(clip->Tracks()[1].property, engine::AnimatedProperty::AnchoredPosition);
    ASSERT_EQ(clip->Events().size(), 2u);
    // The file lists 0.9 before 0.3, so finding the growl first shows that loading sorts the
    // events by time.
    EXPECT_EQ(clip->Events()[0].operation, "SoundOnGrowl");
    EXPECT_EQ(clip->Events()[1].operation, "SoundOnStep");
}

TEST(AnimationTrack, SamplesLinearlyAndSphericallyAndHoldsOutsideTheKeys) {
    engine::AnimationTrack position;
    position.property = engine::AnimatedProperty::Position;
    position.times = {0.5f, 1.5f};
    // A position uses three components; the fourth stays 0.
    position.values = {{0, 0, 0, 0}, {2, 4, -6, 0}};
    EXPECT_EQ(position.Sample(0.0f), engine::Vector4(0, 0, 0, 0));
    // Time 1.0 is halfway between the keys at 0.5 and 1.5, so each component is half of (2, 4,
    // -6). The checks at 0 and 9 lie outside the keys and get the nearest key's value unchanged.
    EXPECT_EQ(position.Sample(1.0f), engine::Vector4(1, 2, -3, 0));
    EXPECT_EQ(position.Sample(9.0f), engine::Vector4(2, 4, -6, 0));

    engine::AnimationTrack rotation;
    rotation.property = engine::AnimatedProperty::Rotation;
    rotation.times = {0.0f, 1.0f};
    engine::Quaternion quarter = engine::AngleAxis(90.0f, {0, 1, 0});
    rotation.values = {{0, 0, 0, 1}, {quarter.x, quarter.y, quarter.z, quarter.w}};
    engine::Vector4 half = rotation.Sample(0.5f);
    // Keys hold x, y, z, w, but this constructor takes w first.
    engine::Quaternion q(half.w, half.x, half.y, half.z);
    EXPECT_NEAR(engine::AngleBetween(q, engine::AngleAxis(45.0f, {0, 1, 0})), 0.0f, 0.05f);
    // Mixing the components without normalising would still point at 45 degrees, but with length
    // cos 22.5°, about 0.924. The angle check alone may therefore not notice it; this one does.
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-5f);
}

TEST(AnimationControllerAsset, LoadsStatesWithClipsRelativeToItsFileAndDefaults) {
    testkit::TempDir dir;
    // Written in a sub-folder beside the controller, so "clips/idle.clip.json" resolves only if
    // clip paths are taken from the controller file's folder.
    dir.Write("clips/idle.clip.json",
              R"({"format": "morvanta-clip", "version": 1, "name": "idle", "length": 2,
                  "tracks": []})");
    fs::path file = dir.Write("dino.controller.json", R"({
      "format": "morvanta-animator", "version": 1, "defaultState": "Idle",
      "triggers": ["TRIGGER_WALK"],
      "states": [{"name": "Idle", "clip": "clips/idle.clip.json", "loop": true, "speed": 0.5},
                 {"name": "Walk", "clip": "clips/idle.clip.json"}],
      "transitions": [{"from": "*", "to": "Walk", "trigger": "TRIGGER_WALK"},
                      {"from": "Walk", "to": "Idle", "exitTime": 1.0, "allowSelf": true}]
    })");
    std::string error;
    auto asset = engine::AnimationControllerAsset::Load(file, error);
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(asset->DefaultState(), "Idle");
    EXPECT_FLOAT_EQ(asset->CrossFade(), 0.2f);  // the default when the file gives none
    ASSERT_EQ(asset->States().size(), 2u);
    EXPECT_TRUE(asset->States()[0].loop);
    EXPECT_FLOAT_EQ(asset->States()[0].speed, 0.5f);
    // Walk gives neither loop nor speed, so these two checks pin the defaults: play once, at speed
    // 1.
    EXPECT_FALSE(asset->States()[1].loop);
    EXPECT_FLOAT_EQ(asset->States()[1].speed, 1.0f);
    EXPECT_EQ(asset->States()[0].clip->Name(), "idle");
    ASSERT_EQ(asset->Transitions().size(), 2u);
    EXPECT_EQ(*asset->Transitions()[0].trigger, "TRIGGER_WALK");
    // An absent exit time stays empty instead of becoming 0, which keeps "no exit time" distinct
    // from a real value.
    EXPECT_FALSE(asset->Transitions()[0].exitTime);
    EXPECT_FLOAT_EQ(*asset->Transitions()[1].exitTime, 1.0f);
    EXPECT_TRUE(asset->Transitions()[1].allowSelf);
    EXPECT_EQ(asset->FindState("Walk"), 1);
    EXPECT_EQ(asset->FindState("Run"), -1);
}

// Every file under tests/data/malformed/animation must fail to load with a message that names
// the file and says what is wrong.
struct MalformedCase {
    const char* file;
    // Matched anywhere in the message, so a fragment without the path is enough.
    const char* problem;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MalformedCase. It makes a failing case print its file name.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.file;
}

// The ctrl_bad_clip entry expects the clip's own message, showing that a controller passes on the
// error of a clip it cannot load.
const MalformedCase kMalformed[] = {
    {"clip_not_json.clip.json", "is not valid JSON"},
    {"clip_wrong_format.clip.json", "is not a morvanta-clip file"},
    {"clip_newer_version.clip.json", "has version 2; this build reads versions 1 to 1"},
    {"clip_zero_length.clip.json", "'length' must be a number of seconds greater than 0"},
    {"clip_no_tracks.clip.json", "'tracks' is missing"},
    {"clip_times_not_increasing.clip.json", "track 0 ('Body'): times are not strictly increasing"},
    {"clip_value_width.clip.json", "value 0 is not an array of 3 numbers"},
    {"clip_unknown_property.clip.json", "unknown property 'colour'"},
    {"clip_time_outside.clip.json", "time 1 (2) is outside [0, length]"},
    {"clip_counts_differ.clip.json", "has 2 times but 1 values"},
    {"clip_zero_quaternion.clip.json", "track 0 ('Body/Head'): value 0 is not a rotation"},
    {"clip_event_no_operation.clip.json", "event 0: 'operation' is missing"},
    {"clip_event_after_end.clip.json", "event 0: time 3 is outside [0, length]"},
    {"ctrl_no_states.controller.json", "has no states"},
    {"ctrl_missing_default.controller.json", "'defaultState' names no state ('Nope')"},
    {"ctrl_missing_clip.controller.json", "state 'Idle': clip "},
    {"ctrl_bad_clip.controller.json", "clip_zero_length.clip.json: 'length' must be"},
    {"ctrl_duplicate_state.controller.json", "state 'Idle': is listed twice"},
    {"ctrl_zero_speed.controller.json", "state 'Idle': 'speed' must be greater than 0"},
    {"ctrl_transition_unknown_target.controller.json", "transition 0: 'to' names no state ('Fly')"},
    {"ctrl_transition_no_condition.controller.json", "has neither a 'trigger' nor an 'exitTime'"},
    {"ctrl_wrong_format.controller.json", "is not a morvanta-animator file"},
};

class MalformedAnimationFile : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedAnimationFile, IsRefusedWithTheFileAndTheProblem) {
    const MalformedCase& c = GetParam();
    fs::path file = MALFORMED / c.file;
    // A missing file would also fail to load, so its absence is reported here first, before it can
    // be confused with a wrong message.
    ASSERT_TRUE(fs::exists(file)) << file;
    std::string error;
    // The file name picks the loader: names containing ".controller.json" go to the controller
    // loader, all others to the clip loader.
    bool loaded = std::string(c.file).find(".controller.json") != std::string::npos
                      ? engine::AnimationControllerAsset::Load(file, error) != nullptr
                      : engine::AnimationClip::Load(file, error) != nullptr;
    EXPECT_FALSE(loaded);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedAnimationFile, testing::ValuesIn(kMalformed),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             // Test names may not contain dots, so both extensions go:
                             // "clip_not_json.clip.json" becomes "clip_not_json.clip", then
                             // "clip_not_json".
                             std::string name = fs::path(info.param.file).stem().stem().string();
                             return name;
                         });

TEST(MalformedAnimationFile, EveryFileInTheFolderHasACase) {
    std::set<std::string> listed;
    for (const MalformedCase& c : kMalformed) {
        listed.insert(c.file);
    }
    for (const auto& entry : fs::directory_iterator(MALFORMED)) {
        // Covers one direction, from folder to table; the existence check in the parameterised
        // test covers the other.
        EXPECT_TRUE(listed.count(entry.path().filename().string()))
            << entry.path() << " has no expected message in kMalformed";
    }
}

TEST(AnimationClip, AMissingFileIsNamedWithTheReason) {
    std::string error;
    EXPECT_FALSE(engine::AnimationClip::Load("/nonexistent/idle.clip.json", error));
    // The expected text ends at the opening bracket, leaving the wording of the reason free.
    EXPECT_EQ(error.rfind("/nonexistent/idle.clip.json: cannot be read (", 0), 0u) << error;
}

}  // namespace
