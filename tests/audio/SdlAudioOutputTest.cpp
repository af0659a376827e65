#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "animation/TestKit.h"
#include "backend/sdl/SdlAudioOutput.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayer.h"

namespace {

// Chooses SDL's audio driver for one test and puts the environment back afterwards.
class ScopedAudioDriver {
public:
    ScopedAudioDriver(const char* driver, const std::string& diskFile = {}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!diskFile.empty()) {
            setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "2", 1);  // milliseconds between buffers
        }
    }
    ~ScopedAudioDriver() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
};

TEST(SdlAudioOutput, DrainsTheMixerRingIntoTheDevice) {
    testkit::TempDir dir;
    std::string file = (dir.Path() / "device.raw").string();
    ScopedAudioDriver driver("disk", file);
    auto engine = testkit::MakeAppEngine();
    auto* mixer = engine->GetSystem<engine::AudioMixer>();
    SdlAudioOutput output(*mixer, engine->GetLog());
    ASSERT_TRUE(output.Open()) << engine->GetLog().Entries().back().text;
    EXPECT_NE(output.Description().find("disk, 44100 Hz, 2 channels"), std::string::npos);

    auto& player = engine->CreateObject("Speaker").AddComponent<engine::AudioPlayer>();
    player.PlayOneShot(
        engine::SoundClip::FromSamples("tone", std::vector<float>(2000, 0.25f), 1, 44100));
    mixer->MixFrames(*engine, 2000);
    // SDL's thread drains the ring at the device's pace; the bound only ends a test whose thread
    // never does (a loaded machine may take seconds).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (mixer->Output().AvailableFrames() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    output.Close();
    EXPECT_EQ(mixer->Output().AvailableFrames(), 0u);

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s = 0.0f;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) {
        samples.push_back(s);
    }
    size_t tone = 0;
    for (float v : samples) {
        tone += v == 0.25f ? 1 : 0;
    }
    EXPECT_EQ(tone, 4000u) << "every mixed frame reached the device, both channels";
}

TEST(SdlAudioOutput, WithoutADeviceWarnsAndTheMixerKeepsRunning) {
    ScopedAudioDriver driver("no-such-driver");
    auto engine = testkit::MakeAppEngine();
    auto* mixer = engine->GetSystem<engine::AudioMixer>();
    SdlAudioOutput output(*mixer, engine->GetLog());
    EXPECT_FALSE(output.Open());
    EXPECT_FALSE(output.IsOpen());
    EXPECT_TRUE(engine->GetLog().Contains("No audio output:"));
    EXPECT_TRUE(engine->GetLog().Contains("the app runs without sound"));
    engine->Step(1.0 / 60.0);
    EXPECT_EQ(mixer->MixedFrames(), 735u);
}

// A device the sound library cannot open: the library's own error lines ("ALSA lib pcm.c:...
// Unknown PCM ...") go to the log at debug level, not to the terminal, which shows only the app's
// sentence. (Where ALSA is not installed there are no such lines: only the terminal is checked.)
TEST(SdlAudioOutput, TheSoundLibrarysOwnErrorsGoToTheLogNotTheTerminal) {
    ScopedAudioDriver driver("alsa");
    auto engine = testkit::MakeAppEngine();
    engine->GetLog().SetEchoToStderr(false);
    auto* mixer = engine->GetSystem<engine::AudioMixer>();
    SdlAudioOutput output(*mixer, engine->GetLog());
    testing::internal::CaptureStderr();
    const bool opened = output.Open("morvanta-no-such-device");
    output.Close();
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_EQ(terminal.find("ALSA lib"), std::string::npos) << terminal;
    EXPECT_TRUE(engine->GetLog().Contains("No audio output:"));
    size_t debug = 0;
    for (const engine::LogEntry& e : engine->GetLog().Entries()) {
        if (e.text.rfind("ALSA: ", 0) == 0) {
            EXPECT_EQ(e.level, engine::LogLevel::Debug) << e.text;
            ++debug;
        }
    }
    if (std::ifstream("/usr/share/alsa/alsa.conf")) {
        EXPECT_GT(debug, 0u) << "ALSA is installed: its complaint about the device is in the log";
    }
}

}  // namespace
