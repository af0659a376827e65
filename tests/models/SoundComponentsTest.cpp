/*
 * Checks which sounds the two sound components start, on which player, and what the mixer then
 * puts out. The clips are constant signals, so a single output sample tells which of them are
 * sounding: their values simply add up. Some tests call the operations directly and ask the
 * players whether they are playing. Others set an animation trigger and step the engine in eighths
 * of a second, so the clip's events travel through the controller to the component and on to the
 * mixer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/SceneObject.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayer.h"
#include "models/ModelTestKit.h"
#include "models/SoundOnAnimation.h"
#include "models/SoundOnAnimationHandler.h"

namespace {

using engine::AudioPlayer;
using engine::SoundClip;

// Builds a mono clip at 44100 Hz in which each sample has the same value. The sample count is cut
// to a whole number; one second gives 44100 samples.
std::shared_ptr<const SoundClip> Constant(const char* name, float value, float seconds) {
    return SoundClip::FromSamples(
        name, std::vector<float>(static_cast<size_t>(seconds * 44100), value), 1, 44100);
}

// The mixed output of one frame of 1/8 s: 5512 or 5513 stereo frames.
std::vector<float> StepAndRead(engine::Engine& engine) {
    auto& ring = engine.GetSystem<engine::AudioMixer>()->Output();
    // Output left from earlier steps is discarded, so index 0 is the first sample of this step.
    // The two channels alternate, which makes indices 0 and 1 the left and right of one moment.
    ring.Clear();
    engine.Step(0.125);
    std::vector<float> out(ring.AvailableFrames() * 2);
    ring.Read(out.data(), out.size() / 2);
    return out;
}

TEST(SoundOnAnimation, DeclaresEveryEventNameItAnswers) {
    auto engine = testkit::MakeAppEngine();
    auto& sounds = engine->CreateObject("TRex").AddComponent<SoundOnAnimation>();
    // The names are compared as an ordered list, so declaring them in a different order fails too.
    EXPECT_EQ(sounds.OperationNames(),
              (std::vector<std::string>{"SoundOnWalkTrex", "SoundOnGrowlTrex", "SoundOnBiteTrex",
                                        "SoundOnWalkSpinosaurus", "SoundOnGrowlSpinosaurus",
                                        "SoundOnBiteSpinosaurus"}));
    auto& handler = engine->CreateObject("Spino").AddComponent<SoundOnAnimationHandler>();
    EXPECT_EQ(handler.OperationNames(),
              (std::vector<std::string>{"SoundOnStep", "SoundOnGrowl", "SoundOnBite"}));
}

// The fixture growl clip calls SoundOnGrowlTrex at 0 s and SoundOnBiteTrex at 0.25 s: the bite
// starts while the growl still sounds on the same player, and the mixer adds the two.
TEST(SoundOnAnimation, ASoundEventWhileASoundPlaysOnTheSamePlayerMixesBoth) {
    auto engine = testkit::MakeAppEngine();
    engine::AnimationController& animator = testkit::MakeDino(*engine, "TRex");
    auto& player = animator.Object().AddComponent<AudioPlayer>();
    auto& sounds = animator.Object().AddComponent<SoundOnAnimation>();
    sounds._growlTrex = Constant("growl", 0.25f, 1.0f);
    sounds._biteTrex = Constant("bite", 0.5f, 0.2f);
    sounds._audioSource = &player;

    // One step without a trigger shows that the model is silent at rest, so what is heard
    // afterwards comes from the growl state's events.
    EXPECT_FLOAT_EQ(StepAndRead(*engine)[0], 0.0f);
    animator.SetTrigger("TRIGGER_GROWL");
    std::vector<float> frame = StepAndRead(*engine);  // growl state, clip time 0 to 0.125
    EXPECT_FLOAT_EQ(frame[0], 0.25f);
    EXPECT_FLOAT_EQ(frame.back(), 0.25f);
    frame = StepAndRead(*engine);  // 0.125 to 0.25: the bite event
    // 0.25 of growl plus 0.5 of bite. The event lies at the very end of this step's clip time, yet
    // the bite is heard from the frame's first sample: events are handled before the frame is
    // mixed.
    EXPECT_FLOAT_EQ(frame[0], 0.75f);
    EXPECT_FLOAT_EQ(frame[1], 0.75f);
    EXPECT_TRUE(player.IsPlaying());
    frame = StepAndRead(*engine);  // the bite's last 0.075 s, then the growl alone
    EXPECT_FLOAT_EQ(frame[0], 0.75f);
    EXPECT_FLOAT_EQ(frame.back(), 0.25f);
}

// [SECTION] SoundOnAnimationHandler: which player each sound goes to

struct PlayerCase {
    const char* name;
    int players;
    int stepPlayer;   // index of the player that plays the step sound
    int growlPlayer;  // ... the growl
    int bitePlayer;   // ... the bite
};

void PrintTo(const PlayerCase& c, std::ostream* os) {
    *os << c.name;
}

// With a single player, growls and bites fall back to index 0 instead of going unheard.
const PlayerCase kPlayerCases[] = {
    {"OnePlayerTakesEverything", 1, 0, 0, 0},
    {"TwoPlayersSplitStepsFromGrowlsAndBites", 2, 0, 1, 1},
    {"AThirdPlayerIsNeverUsed", 3, 0, 1, 1},
};

class SoundOnAnimationHandlerPlayers : public testing::TestWithParam<PlayerCase> {};

TEST_P(SoundOnAnimationHandlerPlayers, EachSoundGoesToItsPlayer) {
    const PlayerCase& c = GetParam();
    auto engine = testkit::MakeAppEngine();
    engine::SceneObject& dino = engine->CreateObject("Spino");
    std::vector<AudioPlayer*> players;
    for (int i = 0; i < c.players; ++i) {
        players.push_back(&dino.AddComponent<AudioPlayer>());
    }
    auto& handler = dino.AddComponent<SoundOnAnimationHandler>();
    handler._stepSound = Constant("step", 0.1f, 1.0f);
    handler._growlSound = Constant("growl", 0.1f, 1.0f);
    handler._biteSound = Constant("bite", 0.1f, 1.0f);
    struct Sound {
        const char* operation;
        int expected;
    };
    for (Sound s : {Sound{"SoundOnStep", c.stepPlayer}, Sound{"SoundOnGrowl", c.growlPlayer},
                    Sound{"SoundOnBite", c.bitePlayer}}) {
        // The players are silenced before each operation. The clips last a second and no engine
        // step runs in between, so a sound from the previous round would otherwise still count as
        // playing.
        for (AudioPlayer* p : players) {
            p->Stop();
        }
        // The call goes by name and reports whether the operation exists, so a renamed operation
        // stops the test here.
        ASSERT_TRUE(handler.CallOperation(s.operation));  // as an animation event calls it
        for (int i = 0; i < c.players; ++i) {
            // Checks the players that should stay silent as well as the chosen one, which would
            // reveal a sound started on two at once.
            EXPECT_EQ(players[static_cast<size_t>(i)]->IsPlaying(), i == s.expected)
                << s.operation << " on player " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Players, SoundOnAnimationHandlerPlayers, testing::ValuesIn(kPlayerCases),
                         [](const testing::TestParamInfo<PlayerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SoundOnAnimationHandler, APlayerAddedAfterTheFirstSoundIsNeverUsed) {
    auto engine = testkit::MakeAppEngine();
    engine::SceneObject& dino = engine->CreateObject("Spino");
    auto& first = dino.AddComponent<AudioPlayer>();
    auto& handler = dino.AddComponent<SoundOnAnimationHandler>();
    handler._growlSound = Constant("growl", 0.1f, 1.0f);
    handler._stepSound = Constant("step", 0.1f, 1.0f);
    // This first sound is what makes the handler take its list of players; the one added on the
    // next line comes too late for it.
    handler.SoundOnStep();
    auto& late = dino.AddComponent<AudioPlayer>();
    // The step sound would otherwise keep this player busy, and the check below would pass even if
    // the growl had gone nowhere.
    first.Stop();
    handler.SoundOnGrowl();  // index 1 asked for, but the list taken holds one player
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_FALSE(late.IsPlaying());
}

TEST(SoundOnAnimationHandler, OnlyPlayersOfItsOwnObjectCountAndNoneMeansSilence) {
    auto engine = testkit::MakeAppEngine();
    engine::SceneObject& dino = engine->CreateObject("Spino");
    auto& child = dino.CreateChild("Body").AddComponent<AudioPlayer>();
    auto& handler = dino.AddComponent<SoundOnAnimationHandler>();
    handler._growlSound = Constant("growl", 0.1f, 1.0f);
    // The handler's own object has no player, so besides leaving the child's player alone this
    // call has to get by without any.
    handler.SoundOnGrowl();
    EXPECT_FALSE(child.IsPlaying());
}

// The step events of the fixture walk clip (0.25 s and 0.75 s) reach the handler through the
// animation controller and come out of the mixer.
TEST(SoundOnAnimationHandler, StepEventsOfTheWalkClipSoundThroughTheMixer) {
    auto engine = testkit::MakeAppEngine();
    engine::AnimationController& animator = testkit::MakeDino(*engine, "Spino");
    animator.Object().AddComponent<AudioPlayer>();
    auto& handler = animator.Object().AddComponent<SoundOnAnimationHandler>();
    // At 0.05 s the clip is shorter than a frame of 0.125 s, so it has ended before the next
    // frame's first sample and each event shows up in exactly one entry.
    handler._stepSound = Constant("step", 0.5f, 0.05f);
    animator.SetTrigger("TRIGGER_WALK");
    std::vector<float> heard;
    // Eight frames cover one second of the clip. Frame 1 ends at 0.25 s and frame 5 at 0.75 s, so
    // the two step events are heard at those indices and the others read zero.
    for (int frame = 0; frame < 8; ++frame) {
        heard.push_back(StepAndRead(*engine)[0]);
    }
    EXPECT_EQ(heard, (std::vector<float>{0, 0.5f, 0, 0, 0, 0.5f, 0, 0}));
}

}  // namespace
