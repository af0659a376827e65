/*
 * Each test builds an engine through the test kit and runs real asset files through the loaders,
 * so a broken file or a misspelt name in one fails here. For the dinosaurs, a table of cases feeds
 * one parameterised fixture: SetUp loads the model, instantiates it, attaches the controller and
 * the sound component, then adds a tally that answers the same operation names. The tests drive
 * the animator frame by frame and compare three things: the current state, the tallied events and
 * the peak of the mixed audio. Separate tests decode each listed sound and follow the instructions
 * panel's anchors through its two states.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "animation/TestKit.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundClip.h"
#include "engine/model/ModelAsset.h"
#include "engine/ui/RectTransform.h"
#include "models/SoundOnAnimation.h"
#include "models/SoundOnAnimationHandler.h"
#include "models/SpinosaurusComponent.h"
#include "models/TRexComponent.h"
#include "models/T_Rex_Controller.h"

// Loads every shipped model, controller, clip and sound through the engine's own loaders and
// plays every state through once, as the app will: each animation event must reach the
// operation of its name on the model's sound component and come out of the mixer.

namespace {

namespace fs = std::filesystem;
using engine::AnimationController;
using engine::SoundClip;

fs::path Asset(const std::string& relative) {
    return fs::path(MORVANTA_ASSETS_DIR) / relative;
}

// A failed load is recorded with EXPECT rather than ASSERT, because ASSERT can only be used in
// functions that return void. The caller then receives the null clip, so a test that goes on to
// use it must check it first.
std::shared_ptr<const SoundClip> Sound(const std::string& name) {
    std::string error;
    auto clip = SoundClip::Load(Asset("sounds/" + name + ".wav"), error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// Counts the operations it is called with, answering the same names as the sound component.
class EventTally : public engine::Component {
public:
    explicit EventTally(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            // The name is captured by value because the loop variable refers into the caller's
            // vector, which may be gone when an event fires. A first call finds no entry, and the
            // map creates one at zero before the increment.
            DeclareOperation(name, [this, name] { ++counts[name]; });
        }
    }
    std::map<std::string, int> counts;
};

// One row describes one dinosaur. Paths are relative to the asset directory, and root is the name
// the instantiated root object must have. The two functions hide the component types, which differ
// from row to row, behind a common signature.
struct DinoCase {
    const char* name;
    const char* model;
    const char* controller;
    const char* root;
    // Puts the sound component and its players on the model's root object.
    std::function<engine::Component&(engine::SceneObject&)> addSounds;
    // Adds the model component, wired to the controller, and returns its three requests.
    std::function<std::vector<std::function<void()>>(engine::SceneObject&, AnimationController&)>
        addModelComponent;
};

// The requests come back in the order walk, growl, run, and the request test pairs them by index
// with its list of state names, so both orders must change together. The closures hold a reference
// to the component and must not be called after its object is destroyed.
template <class T>
std::vector<std::function<void()>> AddModelComponent(engine::SceneObject& root,
                                                     AnimationController& animator) {
    T& model = root.AddComponent<T>();
    model._animator = &animator;
    return {[&model] { model.OnAnimationWalk(); }, [&model] { model.OnAnimationGrowl(); },
            [&model] { model.OnAnimationRun(); }};
}

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter. Without
// it a failing case would be shown as raw bytes.
void PrintTo(const DinoCase& c, std::ostream* os) {
    *os << c.name;
}

const DinoCase kDinos[] = {
    {"TRex", "models/trex.gltf", "animations/trex/trex.controller.json", "TRex",
     [](engine::SceneObject& root) -> engine::Component& {
         auto& player = root.AddComponent<engine::AudioPlayer>();
         auto& sounds = root.AddComponent<SoundOnAnimation>();
         sounds._walkTrex = Sound("trex_step");
         sounds._growlTrex = Sound("trex_growl");
         sounds._biteTrex = Sound("trex_bite");
         sounds._walkSpinosaurus = Sound("spinosaurus_step");
         sounds._growlSpinosaurus = Sound("spinosaurus_growl");
         sounds._biteSpinosaurus = Sound("spinosaurus_bite");
         // This component is told which player to use, whereas the handler in the next case is
         // given none and works with the players on its own object.
         sounds._audioSource = &player;
         return sounds;
     },
     AddModelComponent<TRexComponent>},
    {"Spinosaurus", "models/spinosaurus.gltf", "animations/spinosaurus/spinosaurus.controller.json",
     "Spinosaurus",
     [](engine::SceneObject& root) -> engine::Component& {
         // The order of these two calls matters: the handler picks players by their position on
         // the object, the first for steps and the second for growls and bites.
         root.AddComponent<engine::AudioPlayer>();  // steps
         root.AddComponent<engine::AudioPlayer>();  // growls and bites
         auto& handler = root.AddComponent<SoundOnAnimationHandler>();
         handler._stepSound = Sound("spinosaurus_step");
         handler._growlSound = Sound("spinosaurus_growl");
         handler._biteSound = Sound("spinosaurus_bite");
         return handler;
     },
     AddModelComponent<SpinosaurusComponent>},
};

class ShippedDino : public testing::TestWithParam<DinoCase> {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the pointers
    // without checking them. The sound component has to exist before the tally, which copies its
    // list of operation names.
    void SetUp() override {
        const DinoCase& c = GetParam();
        _engine = testkit::MakeAppEngine();
        std::string error;
        _model = engine::ModelAsset::Load(Asset(c.model), error);
        ASSERT_TRUE(_model) << error;
        _root = &_model->Instantiate(_engine->PersistentScene());
        ASSERT_EQ(_root->Name(), c.root);
        _animator = &_root->AddComponent<AnimationController>();
        ASSERT_TRUE(_animator->LoadController(Asset(c.controller)))
            << _engine->GetLog().Entries().back().text;
        _sounds = &c.addSounds(*_root);
        _tally = &_root->AddComponent<EventTally>(_sounds->OperationNames());
    }
    // One frame of 1/60 s; returns the loudest sample the mixer made in it.
    float Step() {
        auto& ring = _engine->GetSystem<engine::AudioMixer>()->Output();
        // Whatever is left from earlier frames is dropped first, so the peak belongs to this step
        // alone.
        ring.Clear();
        _engine->Step(1.0 / 60.0);
        // The output is stereo, so there are two samples to a frame, while Read counts in frames;
        // hence the doubling here and the halving below.
        std::vector<float> out(ring.AvailableFrames() * 2);
        ring.Read(out.data(), out.size() / 2);
        float loudest = 0.0f;
        for (float s : out) {
            loudest = std::max(loudest, std::fabs(s));
        }
        return loudest;
    }

    std::unique_ptr<engine::Engine> _engine;
    std::shared_ptr<const engine::ModelAsset> _model;
    engine::SceneObject* _root = nullptr;
    AnimationController* _animator = nullptr;
    engine::Component* _sounds = nullptr;
    EventTally* _tally = nullptr;
};

TEST_P(ShippedDino, EveryStatePlaysThroughWithEachEventReachingItsOperation) {
    for (const auto& state : _animator->Controller()->States()) {
        SCOPED_TRACE(state.name);
        std::map<std::string, int> expected;
        for (const engine::AnimationEvent& e : state.clip->Events()) {
            // Repeated names add up: a clip with two events of one name expects that operation
            // twice.
            ++expected[e.operation];
        }
        _tally->counts.clear();
        ASSERT_TRUE(_animator->Play(state.name));
        float loudest = 0.0f;
        int frames = 0;
        // The limit of 600 frames, ten seconds at this step, ends the loop for a state whose time
        // never reaches its end.
        while (_animator->NormalizedTime() < 1.0f && frames < 60 * 10) {
            loudest = std::max(loudest, Step());
            ++frames;
        }
        EXPECT_EQ(_animator->CurrentStateName(), state.name);
        EXPECT_EQ(_tally->counts, expected);
        // A state without events may be silent, so loudness is required only where the clip has
        // something to trigger.
        if (!expected.empty()) {
            EXPECT_GT(loudest, 0.05f) << "the events' sounds reach the mixer";
        }
    }
    for (const engine::LogEntry& entry : _engine->GetLog().Entries()) {
        EXPECT_EQ(entry.level, engine::LogLevel::Info) << entry.text;
    }
}

TEST_P(ShippedDino, ModelRequestsAndDebugPanelTriggersReachTheirStatesAndReturnToRest) {
    auto requests = GetParam().addModelComponent(*_root, *_animator);
    const char* states[] = {"Walk", "Growl", "Run"};
    for (size_t i = 0; i < 3; ++i) {
        requests[i]();
        Step();
        EXPECT_EQ(_animator->CurrentStateName(), states[i]);
        // One step must both enter the state and use up the trigger; one left set could cause a
        // second transition later.
        EXPECT_TRUE(_animator->SetTriggers().empty());
    }
    // The last request leaves the model in Run. It gets up to 300 frames, five seconds, to come
    // back without any further trigger.
    for (int frame = 0; frame < 60 * 5 && _animator->CurrentStateName() != "Idle"; ++frame) {
        Step();
    }
    EXPECT_EQ(_animator->CurrentStateName(), "Idle") << "the model returns to rest";

    // The model is in Idle at this point, so Idle is asked for last. In this order every trigger
    // names a state other than the current one, and each check proves a real transition.
    for (auto animation : {T_Rex_Controller::Animation::Growl, T_Rex_Controller::Animation::Run,
                           T_Rex_Controller::Animation::Walk, T_Rex_Controller::Animation::Idle}) {
        const char* name = T_Rex_Controller::AnimationName(animation);
        _animator->SetTrigger(name);
        Step();
        EXPECT_EQ(_animator->CurrentStateName(), name);
        EXPECT_FALSE(_animator->IsTriggerSet(name)) << name << " is taken by a transition";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ShippedDino, testing::ValuesIn(kDinos),
                         [](const testing::TestParamInfo<DinoCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ShippedSounds, EverySoundDecodes) {
    for (const char* name : {"camera_shutter", "trex_growl", "trex_step", "trex_bite",
                             "spinosaurus_growl", "spinosaurus_step", "spinosaurus_bite"}) {
        auto clip = Sound(name);
        ASSERT_TRUE(clip) << name;
        // A file can decode without error and still hold next to nothing, so a minimum length is
        // required too.
        EXPECT_GT(clip->Seconds(), 0.05f) << name;
    }
}

// The menu's instructions panel: parked at the end of "GoUp", slides down and back up.
TEST(ShippedInstructionsPanel, StartsParkedAndSlidesDownAndUp) {
    auto engine = testkit::MakeAppEngine();
    auto& panel = engine->CreateObject("InstructionsPanel").AddComponent<engine::RectTransform>();
    auto& animator = panel.Object().AddComponent<AnimationController>();
    ASSERT_TRUE(animator.LoadController(Asset("animations/ui/instructions_panel.controller.json")));
    engine->Step(1.0 / 60.0);
    EXPECT_EQ(animator.CurrentStateName(), "GoUp");
    EXPECT_FLOAT_EQ(panel.AnchorMin().y, 1.0f);  // above the screen
    ASSERT_TRUE(animator.Play("GoDown"));
    // Thirty steps of 1/60 s make half a second. The anchors are compared almost exactly
    // afterwards, so the slide has to be finished by then, not merely close.
    for (int i = 0; i < 30; ++i) {
        engine->Step(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(panel.AnchorMin().y, 0.25f);
    EXPECT_FLOAT_EQ(panel.AnchorMax().y, 0.95f);
    ASSERT_TRUE(animator.Play("GoUp"));
    for (int i = 0; i < 30; ++i) {
        engine->Step(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(panel.AnchorMin().y, 1.0f);
    EXPECT_FLOAT_EQ(panel.AnchorMax().y, 2.0f);
    // Stricter than the dinosaur test, which tolerates Info entries: here nothing at all may be
    // logged.
    EXPECT_EQ(engine->GetLog().Size(), 0u);
}

}  // namespace
