/*
 * Checks the animation files that ship with the program, both as data and as movement.
 * LoadController reads a controller with the clips its states name and checks their links, and
 * CheckClip checks one clip's keys, against a model's node paths where there is a model. The
 * dinosaur tests then play clips without an engine: they take the model's rest poses, apply a clip
 * at one moment and measure the posed body, repeating this over the clip's length. Event times and
 * clip lengths are read from the files, so a retimed clip is still measured at its own moments.
 * The limits on angles, heights and ratios are the part that has to be reconsidered when an
 * animation is meant to look different.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <map>
#include <set>

#include "assets/ShippedAssets.h"

namespace {

using nlohmann::json;

// [SECTION] format checks shared by every clip and controller

// Checks one clip against the clip format; `model`/`root` (when given) must hold every path.
void CheckClip(const std::string& file, const json& clip, const tinygltf::Model* model, int root) {
    // The ASSERT macros below return from this function alone, which is why it returns void; the
    // caller carries on with its next clip.
    SCOPED_TRACE(file);
    ASSERT_TRUE(clip.is_object());
    // A missing key falls back to a value that fails the comparison, so it is reported as an
    // ordinary mismatch instead of an exception.
    EXPECT_EQ(clip.value("format", ""), "morvanta-clip");
    EXPECT_EQ(clip.value("version", 0), 1);
    ASSERT_TRUE(clip.contains("name") && clip["name"].is_string());
    ASSERT_TRUE(clip.contains("length") && clip["length"].is_number());
    const float length = clip["length"];
    EXPECT_GT(length, 0.0f);
    ASSERT_TRUE(clip.contains("tracks") && clip["tracks"].is_array());
    EXPECT_FALSE(clip["tracks"].empty());
    // How many numbers one key of each property holds. A property that is not listed here is
    // rejected, so a new kind of track has to be added to this table first.
    const std::map<std::string, size_t> shapes = {{"position", 3},  {"rotation", 4},
                                                  {"scale", 3},     {"anchorMin", 2},
                                                  {"anchorMax", 2}, {"anchoredPosition", 2}};
    // Holds path and property joined by a dot, such as Hips.rotation. A second track for the same
    // pair would leave it open which one wins, so a failed insert is an error.
    std::set<std::string> keyed;
    for (const auto& track : clip["tracks"]) {
        const std::string path = track.at("path");
        const std::string property = track.at("property");
        SCOPED_TRACE(path + "." + property);
        EXPECT_TRUE(keyed.insert(path + "." + property).second) << "keyed twice";
        ASSERT_TRUE(shapes.count(property)) << "unknown property";
        const auto& times = track.at("times");
        const auto& values = track.at("values");
        // Each key needs one time and one value. The equal sizes also allow values to be indexed
        // with the index of times below.
        ASSERT_FALSE(times.empty());
        ASSERT_EQ(times.size(), values.size());
        for (size_t i = 0; i < times.size(); ++i) {
            float t = times[i];
            EXPECT_GE(t, 0.0f);
            // The small allowance lets a last key sit exactly at the clip's end despite float
            // rounding.
            EXPECT_LE(t, length + 1e-6f);
            // Strictly increasing, so two keys at the same time fail as well; interpolating
            // between them would divide by a zero interval.
            if (i > 0) {
                EXPECT_GT(t, times[i - 1].get<float>()) << "times must increase, key " << i;
            }
            ASSERT_EQ(values[i].size(), shapes.at(property)) << "key " << i;
            // A rotation is a quaternion and has to be of unit length, within 0.001. The size
            // check above guarantees the four components read here.
            if (property == "rotation") {
                std::vector<float> q = values[i];
                float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                EXPECT_NEAR(norm, 1.0f, 1e-3f) << "key " << i;
            }
        }
        // Without a model there is no node tree to search, as for the menu panel, and the path
        // check is left out.
        if (model != nullptr) {
            EXPECT_GE(shipped::FindPath(*model, root, path), 0) << "no node at this path";
        }
    }
    // The events array must be present even when the clip has no events.
    ASSERT_TRUE(clip.contains("events") && clip["events"].is_array());
    for (const auto& event : clip["events"]) {
        float t = event.at("time");
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, length);
        EXPECT_FALSE(event.at("operation").get<std::string>().empty());
    }
}

struct LoadedController {
    json controller;
    // Keyed by state and not by clip file, so two states that share a clip each get their own
    // entry.
    std::map<std::string, json> clips;  // state name → clip
};

// Loads a controller and every clip its states name, checking the controller format.
LoadedController LoadController(const std::string& file) {
    SCOPED_TRACE(file);
    LoadedController loaded;
    std::string error;
    // This function returns a value, which rules out the ASSERT macros. It records failures with
    // EXPECT and goes on, so callers have to test HasFailure before they rely on the result.
    loaded.controller = shipped::ReadJson(shipped::AssetPath(file), error);
    const json& c = loaded.controller;
    EXPECT_TRUE(c.is_object()) << error;
    // Everything below looks up keys, which throws on anything but an object, so an unreadable
    // file ends here with empty clips.
    if (!c.is_object()) {
        return loaded;
    }
    EXPECT_EQ(c.value("format", ""), "morvanta-animator");
    EXPECT_EQ(c.value("version", 0), 1);
    // Zero, an instant switch, is allowed; a missing value turns into -1 and fails.
    EXPECT_GE(c.value("crossFade", -1.0f), 0.0f);
    std::set<std::string> states;
    for (const auto& state : c.at("states")) {
        const std::string name = state.at("name");
        EXPECT_TRUE(states.insert(name).second) << "state " << name << " twice";
        EXPECT_GT(state.value("speed", 0.0f), 0.0f) << name;
        EXPECT_TRUE(state.at("loop").is_boolean()) << name;
        // Clip names are relative to the folder of the controller file, not to the asset root.
        auto clipPath =
            shipped::AssetPath(file).parent_path() / state.at("clip").get<std::string>();
        json clip = shipped::ReadJson(clipPath, error);
        EXPECT_TRUE(clip.is_object()) << name << ": " << error;
        loaded.clips[name] = clip;
    }
    // The set of state names has to be complete before this point, since the default state and
    // both ends of every transition are looked up in it.
    EXPECT_TRUE(states.count(c.at("defaultState").get<std::string>())) << "default state";
    if (c.contains("defaultStateTime")) {
        float t = c["defaultStateTime"];
        // The start time is a fraction of the clip: 0 is its beginning and 1 its end.
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }
    std::set<std::string> triggers;
    for (const auto& trigger : c.at("triggers")) {
        triggers.insert(trigger.get<std::string>());
    }
    for (const auto& t : c.at("transitions")) {
        const std::string from = t.at("from");
        // A star stands for any state and is accepted as a source, but not as a target.
        EXPECT_TRUE(from == "*" || states.count(from)) << "transition from " << from;
        EXPECT_TRUE(states.count(t.at("to").get<std::string>())) << "transition to " << t.at("to");
        // Comparing the two flags for inequality demands exactly one of them: a transition with
        // both a trigger and an exit time fails, and so does one with neither.
        EXPECT_NE(t.contains("trigger"), t.contains("exitTime")) << t.dump();
        if (t.contains("trigger")) {
            EXPECT_TRUE(triggers.count(t["trigger"].get<std::string>())) << t.dump();
        } else {
            EXPECT_GT(t["exitTime"].get<float>(), 0.0f) << t.dump();
        }
    }
    return loaded;
}

// The first transition (in file order) that a trigger fires from `state`, or "".
std::string TriggerTarget(const json& controller, const std::string& state,
                          const std::string& trigger) {
    // File order decides when several transitions match. One that leads back to the state it
    // starts from is passed over unless it sets allowSelf. Transitions on exit time have no
    // trigger and read as an empty text, so the trigger asked for must not be empty.
    // LoadController has already established that from and to exist, which the plain lookups here
    // depend on.
    for (const auto& t : controller.at("transitions")) {
        if (t.value("trigger", "") == trigger && (t["from"] == "*" || t["from"] == state) &&
            (t["to"] != state || t.value("allowSelf", false))) {
            return t["to"];
        }
    }
    return "";
}

// Looks for the transition a state takes by itself once its clip has played. An exit time above
// 1.0 does not count, nor does a transition from the star; the source must be named. Returns an
// empty text when there is none.
std::string ExitTarget(const json& controller, const std::string& state) {
    for (const auto& t : controller.at("transitions")) {
        if (t.contains("exitTime") && t["from"] == state && t["exitTime"].get<float>() <= 1.0f) {
            return t["to"];
        }
    }
    return "";
}

// [SECTION] the dinosaurs

struct SpeciesCase {
    const char* name;
    const char* folder;
    const char* model;
    // This and the next two are the operations the clips' events must name. They differ between
    // the species, so a clip copied from one to the other with its old events is caught.
    const char* step;
    const char* growl;
    const char* bite;
};

// Each folder must end in a slash, because SetUp cuts the species name out of it and also puts
// file names directly behind it.
const SpeciesCase kSpecies[] = {
    {"TRex", "animations/trex/", "models/trex.gltf", "SoundOnWalkTrex", "SoundOnGrowlTrex",
     "SoundOnBiteTrex"},
    {"Spinosaurus", "animations/spinosaurus/", "models/spinosaurus.gltf", "SoundOnStep",
     "SoundOnGrowl", "SoundOnBite"},
};

void PrintTo(const SpeciesCase& c, std::ostream* os) {
    *os << c.folder;
}

// Loads one species' model and controller afresh for each test. A fatal failure in SetUp keeps the
// test body from running, so the tests can use the model, the root node and the clips without
// checking them again.
class DinoAnimation : public ::testing::TestWithParam<SpeciesCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(shipped::LoadModel(shipped::AssetPath(GetParam().model), _model, error))
            << error;
        _root = shipped::RootNode(_model);
        ASSERT_GE(_root, 0);
        std::string species = GetParam().folder;
        // For animations/trex/ this drops the first 11 characters, leaving trex/, and then the
        // slash. The controller file becomes animations/trex/trex.controller.json.
        species = species.substr(std::string("animations/").size());
        species.pop_back();
        _controllerFile = GetParam().folder + species + ".controller.json";
        _loaded = LoadController(_controllerFile);
        // Turns any failure LoadController recorded into a fatal one, so no test goes on with a
        // half-loaded controller.
        ASSERT_FALSE(HasFailure());
    }

    // Keeps the order of the file, and throws if the controller has no such state.
    std::vector<std::string> EventsOf(const std::string& state) const {
        std::vector<std::string> operations;
        for (const auto& e : _loaded.clips.at(state).at("events")) {
            operations.push_back(e.at("operation"));
        }
        return operations;
    }

    tinygltf::Model _model;
    int _root = -1;
    std::string _controllerFile;
    LoadedController _loaded;
};

TEST_P(DinoAnimation, EveryClipFitsTheFormatAndTheModel) {
    for (const auto& [state, clip] : _loaded.clips) {
        CheckClip(_controllerFile + " state " + state, clip, &_model, _root);
    }
}

TEST_P(DinoAnimation, TriggersLeadToTheirStatesFromAnyStateAndActionsReturnToIdle) {
    const json& c = _loaded.controller;
    EXPECT_EQ(c.at("defaultState"), "Idle");
    struct Route {
        const char* trigger;
        const char* state;
    };
    // Every action can be reached by two trigger names, such as TRIGGER_WALK and Walk, and both
    // must lead to the same state.
    const Route routes[] = {{"TRIGGER_WALK", "Walk"}, {"TRIGGER_GROWL", "Growl"},
                            {"TRIGGER_RUN", "Run"},   {"TRIGGER_BITE", "Bite"},
                            {"Growl", "Growl"},       {"Run", "Run"},
                            {"Walk", "Walk"},         {"Idle", "Idle"}};
    for (const Route& r : routes) {
        for (const auto& [from, clip] : _loaded.clips) {
            // Repeating a trigger in its own state is left out, because a transition back to
            // itself needs allowSelf and the actions are not required to have it.
            if (from != r.state) {
                EXPECT_EQ(TriggerTarget(c, from, r.trigger), r.state)
                    << r.trigger << " from " << from;
            }
        }
    }
    // a stale "Idle" while resting is consumed there instead of cutting a later action short
    EXPECT_EQ(TriggerTarget(c, "Idle", "Idle"), "Idle");
    for (const auto& state : c.at("states")) {
        const std::string name = state.at("name");
        if (name == "Idle") {
            EXPECT_TRUE(state.at("loop").get<bool>());
        } else {
            // An action that looped would not come to rest, so each one plays once and must have
            // its own exit to Idle.
            EXPECT_FALSE(state.at("loop").get<bool>()) << name;
            EXPECT_EQ(ExitTarget(c, name), "Idle") << name << " returns to idle on exit time";
        }
    }
}

TEST_P(DinoAnimation, EventsCallThisSpeciesSoundOperationsAtTheRightMoments) {
    const SpeciesCase& s = GetParam();
    EXPECT_TRUE(EventsOf("Idle").empty());
    for (const char* gait : {"Walk", "Run"}) {
        auto events = EventsOf(gait);
        EXPECT_GE(events.size(), 4u) << gait << ": a footfall for every step";
        for (const auto& e : events) {
            EXPECT_EQ(e, s.step) << gait;
        }
    }
    // Comparing whole lists also fixes the count at one event, which the checks below rely on when
    // they read the first event's time.
    EXPECT_EQ(EventsOf("Growl"), std::vector<std::string>{s.growl});
    EXPECT_EQ(EventsOf("Bite"), std::vector<std::string>{s.bite});

    // the roar starts as the jaw opens, the bite sound when it has snapped shut
    auto jawAngle = [&](const std::string& state, float t) {
        // Starts from fresh rest poses on each call, so nothing from an earlier sample can leak
        // into this one.
        auto poses = shipped::RestPoses(_model);
        shipped::ApplyClip(_model, _root, _loaded.clips.at(state), t, poses);
        int jaw = shipped::FindPath(_model, _root, "Hips/Spine/Neck/Head/Jaw");
        // The size of the jaw's whole rotation, whatever its axis, turned from radians into
        // degrees.
        return glm::degrees(glm::angle(poses[jaw].rotation));
    };
    float roar = _loaded.clips.at("Growl")["events"][0]["time"];
    EXPECT_GT(jawAngle("Growl", roar + 0.2f), 20.0f) << "mouth wide open while roaring";
    // ... as a roar opens it, to about 40-50 degrees at most, never a gape
    float widest = 0.0f;
    const float growlLength = _loaded.clips.at("Growl")["length"];
    // Samples the whole growl, as the widest moment need not be the one tested above. The peak has
    // to fall between 35 and 50 degrees.
    for (float t = 0.0f; t <= growlLength; t += 0.02f) {
        widest = std::max(widest, jawAngle("Growl", t));
    }
    EXPECT_GT(widest, 35.0f);
    EXPECT_LT(widest, 50.0f);
    // The bite sound is tied to the closing: more than 15 degrees open 0.2 s earlier, and under 6
    // at the event itself.
    float snap = _loaded.clips.at("Bite")["events"][0]["time"];
    EXPECT_GT(jawAngle("Bite", snap - 0.2f), 15.0f) << "open before the bite";
    EXPECT_LT(jawAngle("Bite", snap), 6.0f) << "shut at the bite";
}

TEST_P(DinoAnimation, FeetStayOnTheGroundAndTheIdleLoopsSeamlessly) {
    int feet[2] = {shipped::FindPath(_model, _root, "Hips/ThighL/ShinL/FootL"),
                   shipped::FindPath(_model, _root, "Hips/ThighR/ShinR/FootR")};
    // Read once, because it depends on the model alone; the poses are what change from sample to
    // sample.
    const shipped::SkinnedBody body = shipped::ReadSkinnedBody(_model);
    for (const auto& [state, clip] : _loaded.clips) {
        SCOPED_TRACE(state);
        const bool gait = state == "Walk" || state == "Run";
        const float length = clip["length"];
        for (float t = 0.0f; t <= length; t += 0.05f) {
            auto poses = shipped::RestPoses(_model);
            shipped::ApplyClip(_model, _root, clip, t, poses);
            auto bounds = shipped::PosedBounds(_model, _root, body, poses);
            // The lower foot carries the body and has to touch the ground at every sample. With
            // one foot at 0.002 and the other at 0.03 a walk passes, but an idle fails, since both
            // feet must stay down outside the gaits.
            float lowest = std::min(bounds[feet[0]].low.y, bounds[feet[1]].low.y);
            float highest = std::max(bounds[feet[0]].low.y, bounds[feet[1]].low.y);
            EXPECT_GT(lowest, -0.005f) << "a foot sinks into the ground at " << t;
            EXPECT_LT(lowest, 0.01f) << "no foot on the ground at " << t;
            if (!gait) {
                EXPECT_LT(highest, 0.01f) << "a foot lifts while standing at " << t;
            }
            for (size_t node = 0; node < bounds.size(); ++node) {
                // The feet have their own limits above, and nodes without a mesh have no surface
                // that could go below the ground.
                if (bounds[node].hasMesh && static_cast<int>(node) != feet[0] &&
                    static_cast<int>(node) != feet[1]) {
                    EXPECT_GT(bounds[node].low.y, -0.002f)
                        << _model.nodes[node].name << " below the ground at " << t;
                }
            }
        }
    }
    // the idle's last key equals its first, track by track
    for (const auto& track : _loaded.clips.at("Idle")["tracks"]) {
        // Compared exactly, with no tolerance: any difference between the last and the first key
        // would show as a jump each time the idle starts over.
        EXPECT_EQ(track["values"].front(), track["values"].back()) << track["path"];
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, DinoAnimation, ::testing::ValuesIn(kSpecies),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] the menu's instructions panel

// What a clip does to the body over its length, sampled every 20 ms.
struct Motion {
    // All the lists run in parallel: entry k of each belongs to the moment times[k], which is
    // about k * 0.02 s.
    std::vector<float> times;
    std::vector<float> footLow[2];  // lowest point of each foot
    std::vector<float> footZ[2];    // middle of each foot along the body
    std::vector<float> hipsY;       // height of the hips' joint
    std::vector<float> tailX;       // sideways swing of the tail's tip
    std::vector<float> snoutY;      // height of the snout
};

Motion Measure(const tinygltf::Model& model, int root, const nlohmann::json& clip,
               int tailSegments) {
    // The model must contain all the paths looked up here, since the node numbers index the poses
    // and bounds directly.
    Motion m;
    int feet[2] = {shipped::FindPath(model, root, "Hips/ThighL/ShinL/FootL"),
                   shipped::FindPath(model, root, "Hips/ThighR/ShinR/FootR")};
    int hips = shipped::FindPath(model, root, "Hips");
    int head = shipped::FindPath(model, root, "Hips/Spine/Neck/Head");
    std::string tailPath = "Hips";
    // Tail joints are nested, each the child of the one before, so 4 segments give
    // Hips/Tail1/Tail2/Tail3/Tail4.
    for (int i = 1; i <= tailSegments; ++i) {
        tailPath += "/Tail" + std::to_string(i);
    }
    int tail = shipped::FindPath(model, root, tailPath);
    const shipped::SkinnedBody body = shipped::ReadSkinnedBody(model);
    const float length = clip["length"];
    // Adding 0.02 over and over builds up rounding error; the small allowance keeps the sample at
    // the clip's very end from being lost.
    for (float t = 0.0f; t <= length + 1e-4f; t += 0.02f) {
        auto poses = shipped::RestPoses(model);
        shipped::ApplyClip(model, root, clip, t, poses);
        auto bounds = shipped::PosedBounds(model, root, body, poses);
        m.times.push_back(t);
        for (int side = 0; side < 2; ++side) {
            m.footLow[side].push_back(bounds[feet[side]].low.y);
            // The midpoint between the foot's rearmost and foremost points, so a foot that merely
            // tilts shifts it less than either end.
            m.footZ[side].push_back(0.5f * (bounds[feet[side]].low.z + bounds[feet[side]].high.z));
        }
        m.hipsY.push_back(poses[hips].translation.y);
        m.tailX.push_back(0.5f * (bounds[tail].low.x + bounds[tail].high.x));
        // The highest point of the head's bounds is taken as the snout, so this rises when the
        // head is thrown back.
        m.snoutY.push_back(bounds[head].high.y);
    }
    return m;
}

// The distance between the smallest and the largest value: 0.1, -0.2 and 0.3 give 0.5. The list
// must not be empty, because both results are dereferenced.
float Range(const std::vector<float>& v) {
    auto [low, high] = std::minmax_element(v.begin(), v.end());
    return *high - *low;
}

// The number of tail segments in the species' model. A species added to the table gets 5 unless it
// is named here.
int SpeciesTail(const SpeciesCase& c) {
    return std::string(c.name) == "TRex" ? 4 : 5;
}

// Walk and run read apart in still frames: the run's strides are longer and quicker, its body
// bobs more, its tail is held out stiff where the walk's swings; every footfall event comes on a
// frame where a foot that was in the air has just come down.
TEST_P(DinoAnimation, WalkAndRunDifferAndFootfallsComeAsTheFeetLand) {
    std::map<std::string, Motion> motion;
    for (const char* gait : {"Walk", "Run"}) {
        SCOPED_TRACE(gait);
        const nlohmann::json& clip = _loaded.clips.at(gait);
        Motion m = Measure(_model, _root, clip, SpeciesTail(GetParam()));
        for (const auto& e : clip.at("events")) {
            float te = e.at("time");
            // Either foot may be the one that lands, so one match is enough.
            bool landed = false;
            for (int side = 0; side < 2; ++side) {
                // down on the frame of the event (within one 60 Hz frame), in the air shortly
                // before it
                float before = 0.0f;
                // The starting values stand for not landed: with no sample in a window, before
                // stays 0 and at stays 1, and the test fails. For an event at 0.50 s, before is
                // the highest the foot was from 0.35 up to 0.45 s, and at is its lowest within
                // 0.0167 s of the event. Samples are 0.02 s apart, so that narrow window holds at
                // least one.
                float at = 1.0f;
                for (size_t k = 0; k < m.times.size(); ++k) {
                    if (m.times[k] >= te - 0.15f && m.times[k] < te - 0.05f) {
                        before = std::max(before, m.footLow[side][k]);
                    }
                    if (std::abs(m.times[k] - te) < 0.0167f) {
                        at = std::min(at, m.footLow[side][k]);
                    }
                }
                // (a planted foot stays within 0.5 mm of the ground; a swinging one is well above)
                landed = landed || (at < 0.003f && before > 0.005f);
            }
            EXPECT_TRUE(landed) << "footfall at " << te << " with no foot coming down";
        }
        motion[gait] = m;
    }
    auto cadence = [&](const char* gait) {
        // Footfalls per second: 4 events in a clip of 0.8 s give 5. This makes clips of different
        // lengths comparable.
        return _loaded.clips.at(gait).at("events").size() /
               _loaded.clips.at(gait).at("length").get<float>();
    };
    const Motion& walk = motion["Walk"];
    const Motion& run = motion["Run"];
    EXPECT_GT(cadence("Run"), 1.6f * cadence("Walk")) << "quicker steps";
    // The left foot alone is enough to compare stride lengths.
    EXPECT_GT(Range(run.footZ[0]), 1.5f * Range(walk.footZ[0])) << "longer strides";
    EXPECT_GT(Range(run.hipsY), 1.8f * Range(walk.hipsY)) << "more body bob";
    // The walk is on the larger side here, the reverse of the comparisons above.
    EXPECT_GT(Range(walk.tailX), 1.8f * Range(run.tailX))
        << "a walk's tail swings, a run's is held";
}

// Resting, it breathes and sways its tail slowly; growling, it throws its head up.
TEST_P(DinoAnimation, IdleBreathesAndSwaysAndGrowlThrowsTheHeadUp) {
    Motion idle = Measure(_model, _root, _loaded.clips.at("Idle"), SpeciesTail(GetParam()));
    // Lower limits alone: they catch an idle that stands frozen, not one that moves too much.
    EXPECT_GT(Range(idle.tailX), 0.01f) << "the tail sways";
    EXPECT_GT(Range(idle.snoutY), 0.004f) << "the chest and head rise and fall";
    const nlohmann::json& growl = _loaded.clips.at("Growl");
    Motion m = Measure(_model, _root, growl, SpeciesTail(GetParam()));
    float roar = growl["events"][0]["time"];
    // Turns a time into an index of the samples: a roar at 0.3 s is looked at 0.4 s later, and 0.7
    // / 0.02 gives 35. Rounding matters, because the float division may come out just below 35 and
    // a plain cast would then give 34.
    size_t at = static_cast<size_t>(std::lround((roar + 0.4f) / 0.02f));
    ASSERT_LT(at, m.snoutY.size());
    // The first sample, before the growl has begun to move, serves as the resting height.
    EXPECT_GT(m.snoutY[at], m.snoutY.front() + 0.05f) << "the head thrown up while it roars";
}

TEST(InstructionsPanelAnimation, SlidesDownAndUpAndStartsParkedAboveTheScreen) {
    LoadedController loaded = LoadController("animations/ui/instructions_panel.controller.json");
    ASSERT_FALSE(HasFailure());
    const json& c = loaded.controller;
    ASSERT_EQ(loaded.clips.size(), 2u);
    ASSERT_TRUE(loaded.clips.count("GoDown") && loaded.clips.count("GoUp"));
    EXPECT_EQ(c.at("defaultState"), "GoUp");
    // A missing start time reads as 0 and fails, since the panel would then play its way up when
    // the menu opens.
    EXPECT_EQ(c.value("defaultStateTime", 0.0f), 1.0f) << "starts at the end of GoUp: parked";

    struct Expected {
        const char* state;
        // Anchor corners at the first and the last key. Parked, the panel spans 1 to 2 in height,
        // outside the 0 to 1 of its parent; lowered, it spans 0.25 to 0.95. GoUp has the values of
        // GoDown swapped, so one clip starts where the other ends.
        float fromMin[2], fromMax[2], toMin[2], toMax[2];
    };
    const Expected expected[] = {
        {"GoDown", {0, 1}, {1, 2}, {0, 0.25f}, {1, 0.95f}},
        {"GoUp", {0, 0.25f}, {1, 0.95f}, {0, 1}, {1, 2}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.state);
        const json& clip = loaded.clips.at(e.state);
        // The panel has no model, so no node is looked up and the root is a placeholder.
        CheckClip(e.state, clip, nullptr, -1);
        EXPECT_NEAR(clip["length"].get<float>(), 0.35f, 1e-4f);
        EXPECT_TRUE(clip["events"].empty());
        std::set<std::string> properties;
        for (const auto& track : clip["tracks"]) {
            EXPECT_EQ(track["path"], "") << "moves the panel itself";
            const std::string property = track["property"];
            properties.insert(property);
            // Anything that is not anchorMin is compared as anchorMax here; the check of the
            // property names after the loop rules out other tracks.
            const float* from = property == "anchorMin" ? e.fromMin : e.fromMax;
            const float* to = property == "anchorMin" ? e.toMin : e.toMax;
            std::vector<float> first = track["values"].front();
            std::vector<float> last = track["values"].back();
            // The last key has to sit at the clip's end, or the panel would arrive early and wait.
            EXPECT_NEAR(track["times"].back().get<float>(), 0.35f, 1e-4f);
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(first[k], from[k], 1e-4f) << property;
                EXPECT_NEAR(last[k], to[k], 1e-4f) << property;
            }
        }
        // The loop checks just the tracks it finds, so this is what notices a missing one.
        EXPECT_EQ(properties, (std::set<std::string>{"anchorMin", "anchorMax"}));
    }
}

}  // namespace
