/*
 * Tests sound from file to output: decoding clips, starting them on a player, mixing them frame by
 * frame and buffering the result in a ring. The mixer tests share a fixture that owns an engine; a
 * player starts voices, an engine step mixes them into the mixer's output, and the test reads that
 * back as interleaved stereo. Clips of one constant value make each output sample show which
 * voices are sounding at that moment. The last tests drive the ring and the game clock alone,
 * without an engine.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "animation/TestKit.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundClip.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioMixer;
using engine::AudioPlayer;
using engine::SoundClip;

// The format must be filled in before sf_open, which takes it from `info` when writing. `samples`
// is interleaved, so its size should be a multiple of `channels`. A failed ASSERT here returns
// from this helper only; the calling test runs on.
void WriteWav(const fs::path& file, const std::vector<float>& samples, int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(out);
}

// Mono at 44100 Hz, so `frames` is both the sample count and the length in mixed frames. Both
// output sides carry the same value, so a test may look at either.
std::shared_ptr<const SoundClip> Constant(float value, size_t frames) {
    return SoundClip::FromSamples("constant", std::vector<float>(frames, value), 1, 44100);
}

TEST(SoundClip, DecodesWavFilesAndResamplesToTheMixerRate) {
    testkit::TempDir dir;
    WriteWav(dir.Path() / "growl.wav", {0.25f, -0.5f, 0.75f}, 1, 44100);
    // Four interleaved samples make two stereo frames, each 0.5 on the left and -0.5 on the right.
    WriteWav(dir.Path() / "step.wav", {0.5f, -0.5f, 0.5f, -0.5f}, 2, 22050);
    std::string error;
    auto growl = SoundClip::Load(dir.Path() / "growl.wav", error);
    ASSERT_TRUE(growl) << error;
    EXPECT_EQ(growl->Name(), "growl");
    EXPECT_EQ(growl->Channels(), 1);
    ASSERT_EQ(growl->Frames(), 3u);
    EXPECT_FLOAT_EQ(growl->Sample(1, 0), -0.5f);
    EXPECT_FLOAT_EQ(growl->Sample(1, 1), -0.5f);  // mono: the same on both sides

    auto step = SoundClip::Load(dir.Path() / "step.wav", error);
    ASSERT_TRUE(step) << error;
    EXPECT_EQ(step->Channels(), 2);
    EXPECT_EQ(step->Frames(), 4u);  // two frames at 22.05 kHz are four at 44.1 kHz
    // At half the rate, frame 3 falls at source position 1.5, beyond the last source frame, 1. The
    // last value must be held there, with the opposite signs of the two sides kept apart.
    EXPECT_FLOAT_EQ(step->Sample(3, 0), 0.5f);
    EXPECT_FLOAT_EQ(step->Sample(3, 1), -0.5f);
}

TEST(SoundClip, LoadErrorsNameTheFileAndTheProblem) {
    testkit::TempDir dir;
    fs::path text = dir.Write("notes.wav", "this is not a sound");
    fs::path surround = dir.Path() / "surround.wav";
    // Six samples are two whole frames of three channels, so the channel count is the reason for
    // refusal, not emptiness.
    WriteWav(surround, std::vector<float>(6, 0.0f), 3, 44100);
    fs::path empty = dir.Path() / "empty.wav";
    WriteWav(empty, {}, 1, 44100);
    struct Case {
        fs::path file;
        const char* problem;
    } cases[] = {
        {dir.Path() / "missing.wav", ": cannot be read as a sound ("},
        {text, ": cannot be read as a sound ("},
        {surround, ": has 3 channels; sound clips are mono or stereo"},
        {empty, ": holds no samples"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SoundClip::Load(c.file, error)) << c.file;
        // rfind from position 0 yields 0 only if the message begins with this text. What follows
        // the opening bracket is left unchecked.
        EXPECT_EQ(error.rfind(c.file.string() + c.problem, 0), 0u) << error;
    }
}

// The engine owns the mixer and the player; the raw pointers are borrowed and hold only while
// `_engine` lives.
class MixerTest : public testing::Test {
protected:
    void SetUp() override {
        _engine = testkit::MakeAppEngine();
        _mixer = _engine->GetSystem<AudioMixer>();
        ASSERT_NE(_mixer, nullptr) << "SetUpApp adds the mixer";
        _player = &_engine->CreateObject("Speaker").AddComponent<AudioPlayer>();
    }
    // Steps one frame of 1/60 s (735 frames of sound) and returns what it mixed.
    std::vector<float> StepAndRead() {
        // Leftovers from earlier steps would shift every index the tests look at. Sizes are in
        // floats but Read counts frames: 735 frames are 1470 floats.
        _mixer->Output().Clear();
        _engine->Step(1.0 / 60.0);
        std::vector<float> out(_mixer->Output().AvailableFrames() * 2);
        _mixer->Output().Read(out.data(), out.size() / 2);
        return out;
    }

    std::unique_ptr<engine::Engine> _engine;
    AudioMixer* _mixer = nullptr;
    AudioPlayer* _player = nullptr;
};

TEST_F(MixerTest, PlayMixesTheClipFromItsStartAtThePlayersVolume) {
    _player->SetClip(Constant(0.25f, 1000));
    _player->SetVolume(0.5f);
    EXPECT_FALSE(_player->IsPlaying());
    // With nothing playing, a step still yields its full 735 frames, all silent.
    EXPECT_EQ(StepAndRead(), std::vector<float>(1470, 0.0f));
    _player->Play();
    EXPECT_TRUE(_player->IsPlaying());
    std::vector<float> out = StepAndRead();
    ASSERT_EQ(out.size(), 1470u);
    EXPECT_FLOAT_EQ(out[0], 0.125f);
    EXPECT_FLOAT_EQ(out[1469], 0.125f);
    out = StepAndRead();  // 265 frames left of the clip, then silence
    EXPECT_FLOAT_EQ(out[2 * 264 + 1], 0.125f);
    EXPECT_FLOAT_EQ(out[2 * 265], 0.0f);
    EXPECT_FALSE(_player->IsPlaying());

    // Play again starts over; Play while playing restarts rather than adding a voice.
    _player->Play();
    StepAndRead();
    _player->Play();
    out = StepAndRead();
    // 0.125 here rules out a second voice, which would give 0.25. The same level at frame 700
    // proves the restart: a clip that had merely gone on would have ended at frame 265.
    EXPECT_FLOAT_EQ(out[2 * 264], 0.125f);
    EXPECT_FLOAT_EQ(out[2 * 700], 0.125f);
}

TEST_F(MixerTest, OneShotsOverlapWhatPlaysAndEachOther) {
    _player->SetClip(Constant(0.25f, 44100));
    _player->Play();
    StepAndRead();
    _player->PlayOneShot(Constant(0.5f, 100), 0.5f);
    _player->PlayOneShot(Constant(0.1f, 200));
    std::vector<float> out = StepAndRead();
    // The first one-shot is scaled to 0.5 x 0.5 = 0.25; the second, given no scale, sounds at its
    // full 0.1.
    EXPECT_FLOAT_EQ(out[0], 0.25f + 0.25f + 0.1f);
    EXPECT_FLOAT_EQ(out[2 * 150], 0.25f + 0.1f);
    EXPECT_FLOAT_EQ(out[2 * 300], 0.25f);
    EXPECT_TRUE(_player->IsPlaying());
    // Both one-shots have run out by now, so this Stop cuts off only the long clip, which has
    // 42630 frames left.
    _player->Stop();
    EXPECT_FALSE(_player->IsPlaying());
    EXPECT_EQ(StepAndRead(), std::vector<float>(1470, 0.0f));
}

TEST_F(MixerTest, VolumeIsHeldInZeroToOneAndTheSumIsClipped) {
    _player->SetVolume(2.0f);
    EXPECT_FLOAT_EQ(_player->Volume(), 1.0f);
    _player->SetVolume(-0.5f);
    EXPECT_FLOAT_EQ(_player->Volume(), 0.0f);
    _player->SetVolume(1.0f);
    _player->PlayOneShot(Constant(0.75f, 10));
    _player->PlayOneShot(Constant(0.75f, 10));
    _player->PlayOneShot(Constant(-0.75f, 20));
    _player->PlayOneShot(Constant(-0.75f, 20));
    _player->PlayOneShot(Constant(-0.75f, 20));
    std::vector<float> out = StepAndRead();
    // Clipping must follow the whole sum. Held in range after each voice, it would run 0.75, 1,
    // 0.25, -0.5, -1 and end at -1 instead.
    EXPECT_FLOAT_EQ(out[0], -0.75f);      // 0.75 + 0.75 − 2.25, inside the range
    EXPECT_FLOAT_EQ(out[2 * 15], -1.0f);  // −2.25 is held at the bottom of the range
    EXPECT_FLOAT_EQ(out[2 * 25], 0.0f);
}

TEST_F(MixerTest, PlayersOnInactiveObjectsWaitSilentlyAndMixingIgnoresTimeScale) {
    _player->SetClip(Constant(0.25f, 1000));
    _player->Play();
    _player->Object().SetActive(false);
    EXPECT_EQ(StepAndRead(), std::vector<float>(1470, 0.0f));
    _player->Object().SetActive(true);
    _engine->GetTime().SetTimeScale(0.0f);  // a paused game still sounds
    std::vector<float> out = StepAndRead();
    // Had the clip moved on while its object was inactive, it would have ended at frame 265 of
    // this step.
    EXPECT_FLOAT_EQ(out[2 * 734], 0.25f);
    out = StepAndRead();
    EXPECT_FLOAT_EQ(out[2 * 264], 0.25f);  // 735 + 265 = the whole clip after the wait
    EXPECT_FLOAT_EQ(out[2 * 265], 0.0f);
}

TEST_F(MixerTest, FrameTimesBecomeWholeFramesWithoutDrift) {
    for (int i = 0; i < 90; ++i) {
        _engine->Step(1.0 / 90.0);
    }
    // Each step is worth 44100 / 90 = 490 frames. If rounding left the product just under 490 and
    // the fraction were dropped, 90 steps would give only 44010.
    EXPECT_EQ(_mixer->MixedFrames(), 44100u);
}

TEST_F(MixerTest, EveryStartedSoundIsOnRecordWithItsClipObjectAndFrame) {
    _player->SetClip(Constant(0.25f, 10));
    _engine->Step(1.0 / 60.0);
    _player->Play();
    _player->PlayOneShot(Constant(0.5f, 10));
    _player->PlayOneShot(nullptr);  // nothing starts
    _player->Stop();                // what started stays on record
    // No step has run since Play, so a sound goes on record when it is started, not when it is
    // mixed.
    ASSERT_EQ(_mixer->StartedSounds().size(), 2u);
    const AudioMixer::StartedSound& first = _mixer->StartedSounds().front();
    EXPECT_EQ(first.number, 1u);
    EXPECT_EQ(first.clip, "constant");
    EXPECT_EQ(first.object, "Speaker");
    EXPECT_EQ(first.frame, _engine->GetTime().FrameCount());
    EXPECT_EQ(_mixer->StartedSounds().back().number, 2u);
    // The record keeps the latest sounds; the count goes on.
    for (size_t i = 0; i < AudioMixer::STARTED_RECORD; ++i) {
        _player->Play();
    }
    EXPECT_EQ(_mixer->StartedSounds().size(), AudioMixer::STARTED_RECORD);
    EXPECT_EQ(_mixer->StartedCount(), AudioMixer::STARTED_RECORD + 2);
    // The loop adds STARTED_RECORD entries to the two already there, pushing out numbers 1 and 2.
    // Each restart counts as a new sound.
    EXPECT_EQ(_mixer->StartedSounds().front().number, 3u);
}

TEST_F(MixerTest, InspectShowsVolumePlayingClipAndVoices) {
    _player->SetClip(Constant(0.1f, 10));
    _player->SetVolume(0.25f);
    _player->Play();
    nlohmann::json p;
    _player->Inspect(p);
    // Compares the whole object, so a field added to Inspect must be added here too. The voice is
    // listed before any step has mixed it.
    EXPECT_EQ(p, nlohmann::json({{"volume", 0.25f},
                                 {"playing", true},
                                 {"clip", "constant"},
                                 {"voices", {"constant"}}}));
}

TEST_F(MixerTest, VoicesAreTheClipsSoundingNow) {
    // One a sound: the played clip, then the one-shots, two of the same clip twice; each goes
    // when it has played to its end, a one-shot of 10 frames within the first frame of sound.
    auto longer = SoundClip::FromSamples("growl", std::vector<float>(2000, 0.1f), 1, 44100);
    auto shorter = SoundClip::FromSamples("step", std::vector<float>(10, 0.1f), 1, 44100);
    _player->SetClip(longer);
    _player->PlayOneShot(shorter);
    _player->PlayOneShot(longer);
    _player->Play();
    _player->PlayOneShot(longer);
    // The played clip comes first although Play was called after two one-shots; those follow in
    // the order they were started.
    EXPECT_EQ(_player->Voices(), (std::vector<std::string>{"growl", "step", "growl", "growl"}));
    StepAndRead();  // 735 frames of sound
    EXPECT_EQ(_player->Voices(), (std::vector<std::string>{"growl", "growl", "growl"}));
    StepAndRead();
    StepAndRead();
    // Three steps make 2205 frames, past the 2000 of the longer clip; after two, at 1470, it was
    // still sounding.
    EXPECT_TRUE(_player->Voices().empty());
}

TEST(AudioRing, DropsTheOldestWhenFullAndReadsSilenceWhenEmpty) {
    engine::AudioRing ring(4, 2);
    const float first[] = {1, 1, 2, 2, 3, 3};
    const float second[] = {4, 4, 5, 5, 6, 6};
    ring.Write(first, 3);
    ring.Write(second, 3);
    // Six frames into room for four: frames 1 and 2 are lost. The read of six then gets four,
    // fills the rest with zeros and counts two as underrun.
    EXPECT_EQ(ring.AvailableFrames(), 4u);
    EXPECT_EQ(ring.DroppedFrames(), 2u);
    float out[12];
    EXPECT_EQ(ring.Read(out, 6), 4u);
    EXPECT_EQ(std::vector<float>(out, out + 12),
              (std::vector<float>{3, 3, 4, 4, 5, 5, 6, 6, 0, 0, 0, 0}));
    EXPECT_EQ(ring.UnderrunFrames(), 2u);

    // One write larger than the whole ring keeps its newest frames.
    const float burst[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    ring.Write(burst, 7);
    EXPECT_EQ(ring.AvailableFrames(), 4u);
    // The ring was empty, so this burst loses 7 - 4 = 3 frames; the counter runs on from the
    // earlier 2.
    EXPECT_EQ(ring.DroppedFrames(), 5u);
    EXPECT_EQ(ring.Read(out, 4), 4u);
    EXPECT_EQ(std::vector<float>(out, out + 8), (std::vector<float>{4, 4, 5, 5, 6, 6, 7, 7}));
}

TEST(GameTime, ANegativeTimeScaleIsHeldAtZero) {
    engine::Time time;
    time.SetTimeScale(-2.0f);
    EXPECT_EQ(time.TimeScale(), 0.0f);
    time.Advance(0.5);
    EXPECT_EQ(time.DeltaTime(), 0.0f);
    // Unscaled time moves on even at scale zero.
    EXPECT_GT(time.UnscaledDeltaTime(), 0.0f);
}

}  // namespace
