/*
 * Runs two dinosaur model components through one typed suite: a request sets a named trigger on
 * the animation controller, and the next engine step turns it into a state and uses it up. The
 * fixture builds an engine, a dino with its controller and the component under test, then joins
 * them by hand. Triggers are read between a request and a step, since the step empties them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "models/ModelTestKit.h"
#include "models/SpinosaurusComponent.h"
#include "models/TRexComponent.h"

namespace {

using Triggers = std::vector<std::string>;

// Both species behave identically; they differ only in their type.
template <class T>
class ModelComponentTest : public testing::Test {
protected:
    void SetUp() override {
        _engine = testkit::MakeAppEngine();
        _animator = &testkit::MakeDino(*_engine, "Dino");
        _model = &_animator->Object().AddComponent<T>();
        // The test sets this link itself, so the case without an animator can put null here later
        // while the fixture keeps its own pointer to the controller.
        _model->_animator = _animator;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            _engine->Step(1.0 / 60.0);
        }
    }

    std::unique_ptr<engine::Engine> _engine;
    engine::AnimationController* _animator = nullptr;
    T* _model = nullptr;
};

using Species = testing::Types<TRexComponent, SpinosaurusComponent>;
TYPED_TEST_SUITE(ModelComponentTest, Species);

TYPED_TEST(ModelComponentTest, EachRequestSetsItsTriggerAndTheControllerPlaysIt) {
    struct Case {
        void (*request)(TypeParam&);
        const char* trigger;
        const char* state;
    };
    const Case cases[] = {
        {[](TypeParam& m) { m.OnAnimationWalk(); }, "TRIGGER_WALK", "Walk"},
        {[](TypeParam& m) { m.OnAnimationGrowl(); }, "TRIGGER_GROWL", "Growl"},
        {[](TypeParam& m) { m.OnAnimationRun(); }, "TRIGGER_RUN", "Run"},
    };
    // The cases share one model without a reset, so growl is requested from Walk and run from
    // Growl, not just from rest.
    for (const Case& c : cases) {
        c.request(*this->_model);
        EXPECT_EQ(this->_animator->SetTriggers(), Triggers{c.trigger});
        this->Step();
        EXPECT_EQ(this->_animator->CurrentStateName(), c.state);
        EXPECT_TRUE(this->_animator->SetTriggers().empty()) << "the transition took it";
    }
    // At 60 steps a second, 90 steps are 1.5 s, which must be long enough for Run to finish.
    this->Step(90);  // each clip returns to rest at its end
    EXPECT_EQ(this->_animator->CurrentStateName(), "Idle");
}

TYPED_TEST(ModelComponentTest, WalkThenGrowlBeforeTheWalkIsTakenLeavesOnlyGrowl) {
    this->_model->OnAnimationWalk();
    this->_model->OnAnimationGrowl();
    EXPECT_EQ(this->_animator->SetTriggers(), Triggers{"TRIGGER_GROWL"});
    this->Step();
    EXPECT_EQ(this->_animator->CurrentStateName(), "Growl");
    this->Step(70);  // the growl ends and the model rests; no walk was left pending
    EXPECT_EQ(this->_animator->CurrentStateName(), "Idle");
    // A walk left pending would have started within these extra frames.
    this->Step(5);
    EXPECT_EQ(this->_animator->CurrentStateName(), "Idle");
}

TYPED_TEST(ModelComponentTest, TheSameRequestTwiceLeavesOneTriggerPending) {
    this->_model->OnAnimationRun();
    this->_model->OnAnimationRun();
    EXPECT_EQ(this->_animator->SetTriggers(), Triggers{"TRIGGER_RUN"});
    this->Step();
    EXPECT_EQ(this->_animator->CurrentStateName(), "Run");
    EXPECT_TRUE(this->_animator->SetTriggers().empty());
}

TYPED_TEST(ModelComponentTest, OnlyItsOwnThreeTriggersAreCleared) {
    this->_animator->SetTrigger("Idle");  // the debug panel's trigger is not one of them
    this->_model->OnAnimationWalk();
    // The outer parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(this->_animator->SetTriggers(), (Triggers{"Idle", "TRIGGER_WALK"}));
}

TYPED_TEST(ModelComponentTest, WithoutAnAnimatorItWarnsOnceAndDoesNothing) {
    this->_model->_animator = nullptr;
    this->_model->OnAnimationWalk();
    this->_model->OnAnimationGrowl();
    // Two requests give one log entry, so the second one is silent.
    EXPECT_EQ(this->_engine->GetLog().Count("_animator is not set"), 1u);
    EXPECT_TRUE(this->_animator->SetTriggers().empty());
}

}  // namespace
