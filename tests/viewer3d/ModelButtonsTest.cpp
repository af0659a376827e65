/*
 * Opens the 3D scene through the menu with the T-Rex chosen, then checks how the scene
 * controller's subscribe and unsubscribe calls change the click listeners of the Walk, Growl and
 * Run buttons. The fixture looks up the controller, the button set and both model components, and
 * the tests compare the listener lists with expected `Action` pairs. Opening the scene has already
 * bound the T-Rex, so the expected counts start from one listener per button. Effects of a click
 * are read from the T-Rex animator's triggers or from a recorder's count.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "viewer3d/Viewer3dTestKit.h"

// The 3D scene's side of the model-button contract: binding a model component to the landscape
// Growl / Run / Walk buttons, unbinding it, and making the set usable or not.

namespace {

using namespace viewer3dtest;

// A model component of neither species.
class OtherModel : public TrackerComponentBase {};

// Records clicks, so a test can tell that other listeners stay.
class Recorder : public engine::Component {
public:
    void Clicked() { ++clicks; }
    int clicks = 0;
};

class Mode3DModelButtons : public testing::Test {
protected:
    // The lookups come after `OpenThroughMenu` because it steps the app until the scene has
    // loaded; before that, the named objects could not be found.
    void SetUp() override {
        _h = Launched();
        OpenThroughMenu(*_h, Menu::ModelOne);
        _controller = &Controller(*_h);
        _buttons = &_h->FindComponent<Page3dViewController>("Mode3DPage")->Landscape();
        _tRex = _h->FindComponent<TRexComponent>("TRex");
        _spinosaurus = _h->FindComponent<SpinosaurusComponent>("Spinosaurus");
    }

    // The code-added listeners of the Walk, Growl and Run buttons, in that order.
    const std::vector<engine::Action>& Walk() { return Listeners(_buttons->WalkButton()); }
    const std::vector<engine::Action>& Growl() { return Listeners(_buttons->GrowlButton()); }
    const std::vector<engine::Action>& Run() { return Listeners(_buttons->RunButton()); }
    static const std::vector<engine::Action>& Listeners(ComponentButton& b) {
        return b._button->OnClick().CodeAdded();
    }

    std::unique_ptr<HeadlessHarness> _h;
    Mode3DSceneController* _controller = nullptr;
    AnimationButtonsDino* _buttons = nullptr;
    TRexComponent* _tRex = nullptr;
    SpinosaurusComponent* _spinosaurus = nullptr;
};

TEST_F(Mode3DModelButtons, EachButtonIsBoundToItsOwnRequestOfTheModel) {
    using A = engine::Action;
    // Asserts rather than expects, because the checks below read element 0, which an empty list
    // does not have.
    ASSERT_EQ(Walk().size(), 1u);
    ASSERT_EQ(Growl().size(), 1u);
    ASSERT_EQ(Run().size(), 1u);
    EXPECT_TRUE(Walk()[0] == A(_tRex, &TRexComponent::OnAnimationWalk));
    EXPECT_TRUE(Growl()[0] == A(_tRex, &TRexComponent::OnAnimationGrowl));
    EXPECT_TRUE(Run()[0] == A(_tRex, &TRexComponent::OnAnimationRun));

    _controller->RemoveComponentFromSubscribe(_tRex);
    _controller->AddComponentOnSubscribe(_spinosaurus);
    // A size of one covers both calls above: a failed removal would leave two listeners, a failed
    // binding none.
    ASSERT_EQ(Walk().size(), 1u);
    EXPECT_TRUE(Walk()[0] == A(_spinosaurus, &SpinosaurusComponent::OnAnimationWalk));
    EXPECT_TRUE(Growl()[0] == A(_spinosaurus, &SpinosaurusComponent::OnAnimationGrowl));
    EXPECT_TRUE(Run()[0] == A(_spinosaurus, &SpinosaurusComponent::OnAnimationRun));
}

TEST_F(Mode3DModelButtons, NullOrAnotherKindOfModelBindsAndUnbindsNothing) {
    OtherModel& other = _h->GetEngine().CreateObject("OtherModel").AddComponent<OtherModel>();
    // The casts give both elements one pointer type, without which the braced list would not
    // compile.
    for (TrackerComponentBase* component : {static_cast<TrackerComponentBase*>(nullptr),
                                            static_cast<TrackerComponentBase*>(&other)}) {
        _controller->AddComponentOnSubscribe(component);
        _controller->RemoveComponentFromSubscribe(component);
        EXPECT_EQ(Walk().size(), 1u);
        EXPECT_EQ(Growl().size(), 1u);
        EXPECT_EQ(Run().size(), 1u);
    }
}

TEST_F(Mode3DModelButtons, BindingAddsBesideEarlierListenersAndUnbindingRemovesOnlyItsPairs) {
    Recorder& recorder = _h->GetEngine().CreateObject("Recorder").AddComponent<Recorder>();
    _buttons->GrowlButton().AddListener(engine::Action(&recorder, &Recorder::Clicked));

    _controller->AddComponentOnSubscribe(_tRex);  // a second time: twice bound
    // Walk has the T-Rex twice; Growl has those two and the recorder, hence three.
    EXPECT_EQ(Walk().size(), 2u);
    EXPECT_EQ(Growl().size(), 3u);

    _controller->RemoveComponentFromSubscribe(_spinosaurus);  // not bound: nothing changes
    EXPECT_EQ(Growl().size(), 3u);

    _controller->RemoveComponentFromSubscribe(_tRex);  // every copy of its pairs
    EXPECT_TRUE(Walk().empty());
    EXPECT_TRUE(Run().empty());
    ASSERT_EQ(Growl().size(), 1u);
    _buttons->GrowlButton().Invoke();
    EXPECT_EQ(recorder.clicks, 1);
    // The recorder's click shows that the invoke ran, so empty triggers mean the T-Rex is no
    // longer reached.
    EXPECT_TRUE(_tRex->_animator->SetTriggers().empty());
}

TEST_F(Mode3DModelButtons, DeactivatedButtonsStayVisibleButIgnoreTapsUntilActivated) {
    engine::UiGroup& group = *_buttons->ContentCanvasGroup();
    // A value other than 0 or 1, so that a controller resetting the opacity would be noticed.
    group.SetOpacity(0.8f);
    group.SetBlocksInput(true);

    _controller->OnDeactiveAnimButtons();
    EXPECT_FALSE(group.Interactable());
    EXPECT_FLOAT_EQ(group.Opacity(), 0.8f) << "only the interactable flag changes";
    EXPECT_TRUE(group.BlocksInput());
    // Must succeed, or the empty triggers below would prove only that no tap was made.
    ASSERT_TRUE(_h->TapObject("Mode3DGrowlButton"));
    EXPECT_TRUE(_tRex->_animator->SetTriggers().empty());
    EXPECT_EQ(_h->ObjectAt(apptest::RectOf(*_h, "Mode3DGrowlButton").Center()),
              _h->Find("Mode3DGrowlButton"))
        << "the set still catches its taps, so nothing behind it takes them";

    _controller->OnActiveAnimButtons();
    EXPECT_TRUE(group.Interactable());
    EXPECT_FLOAT_EQ(group.Opacity(), 0.8f);
    // The same tap now sets the trigger, so the binding outlived the deactivation.
    ASSERT_TRUE(_h->TapObject("Mode3DGrowlButton"));
    EXPECT_TRUE(_tRex->_animator->IsTriggerSet(TrackerComponentBase::TRIGGER_GROWL));
}

}  // namespace
