/*
 * Runs scenario scripts end to end: a script is parsed against the app's catalogue of names, run
 * on the app frame by frame, and judged by its exit code, its messages and its dumps. The tests
 * share one path, RunScript, and differ in the script and in the ScenarioRunSettings, whose device
 * hooks let a card command set a preference, write a log line, start a sound or change a file.
 * Longer lists of scripts sit in ScriptCase tables run by parameterized suites. A script stops at
 * its first failure, so a line named in a message also shows that the lines before it passed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "animation/TestKit.h"
#include "backend/jpeg/TurboJpegEncoder.h"
#include "engine/Files.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/ui/UiGroup.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/ScenarioRunner.h"

namespace fs = std::filesystem;

namespace {

// The catalogue is built on the first call and then shared by the tests of the process. It is
// handed out as const: a test that needs more names has to add them to a copy, or they would be
// known to later tests too.
const NameCatalogue& AppNames() {
    static const NameCatalogue names = NameCatalogue::FromApp();
    return names;
}

// Dumps and messages are kept apart so that a test can parse `out` as JSON without cutting result
// lines out of it first. `code` stays -1 until Run has returned.
struct Outcome {
    int code = -1;
    std::string out;       // dumps
    std::string messages;  // results and failures
};

// Runs a script on the whole app in fresh temporary folders. A card hook of a test stands in
// for some other part of the app: its cards may have any name.
Outcome RunScript(const std::string& script, ScenarioRunSettings settings = {}) {
    // A copy, because the card names added below belong to this script alone.
    NameCatalogue names = AppNames();
    // Without a card hook nothing is added, so a card name then has to be in the app's own
    // catalogue or the script does not parse. This test reads the hooks and must stay ahead of the
    // std::move of settings further down.
    if (settings.devices.showCard || settings.devices.hideCard) {
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string command, card;
            if (words >> command >> card && command == "card") {
                names.AddCard(card);
            }
        }
    }
    // The second argument is the file name that messages put before the line number, as in
    // `t.scenario:3:`. Tests compare against it literally, so changing it here breaks their
    // expected texts.
    ScenarioScript parsed = ScenarioParser(&names).Parse(script, "t.scenario");
    std::ostringstream out;
    std::ostringstream messages;
    Outcome o;
    {
        // The runner writes to both streams while it lives, so they are declared before it, and
        // the block ends its life before their texts are taken.
        ScenarioRunner runner(std::move(settings), out, messages);
        o.code = runner.Run(parsed);
    }
    o.out = out.str();
    o.messages = messages.str();
    return o;
}

// A plain, case-sensitive substring search. An empty part is found in any text, so a table row
// with an empty message would check nothing but the exit code.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A script of a table of cases: how it must end, and a part of its messages.
struct ScriptCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and made
    // of letters, digits and underscores only, as GoogleTest demands.
    const char* name;
    const char* script;
    int code;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, which needs it in the namespace of
// ScriptCase. With it, a failing case shows its name and script; without it, the raw bytes of the
// struct.
void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name << ": " << c.script;
}

// [SECTION] results

TEST(ScenarioRunner, APassingScriptExitsZeroAndSaysSo) {
    Outcome o = RunScript(
        "expect scene Splash\n"
        "expect text SplashVersionLabel \"version 0.1.0\"\n"
        "expect active NavigationRouter\n"
        "expect property NavigationRouter survivesLoads true\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
    // Expectations count as commands too, hence 4 and 4. They run no frames: the 1 is the frame of
    // the launch. The text stops before the closing bracket, so whatever follows the frame count
    // is left open.
    EXPECT_TRUE(Has(o.messages, "t.scenario: passed (4 commands, 4 expectations, 1 frames"))
        << o.messages;
    // Only dumps go to this stream, and the script has none; the line saying that it passed must
    // not turn up here.
    EXPECT_TRUE(o.out.empty());
}

TEST(ScenarioRunner, AFailedExpectationNamesItsLineWhatWasExpectedAndWhatWasFound) {
    Outcome o = RunScript(
        "expect scene Splash\n"
        "# the version is wrong on purpose\n"
        "expect text SplashVersionLabel \"version 9\"\n"
        "expect scene Menu\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_EQ(o.messages,
              "t.scenario:3: failed: expect text SplashVersionLabel \"version 9\"\n"
              "  expected: text \"version 9\"\n"
              "  found:    text \"version 0.1.0\"\n");
}

TEST(ScenarioRunner, AnUnreadableScriptRunsNothing) {
    Outcome o = RunScript("expect scene Splash\nfly away\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_UNREADABLE);
    EXPECT_TRUE(Has(o.messages, "t.scenario:2: unknown command 'fly'")) << o.messages;
    EXPECT_TRUE(Has(o.messages, "1 error; nothing was run"));
}

// [SECTION] time

TEST(ScenarioRunner, TheSplashMovesOnAfterFiveSecondsOfFrames) {
    // The splash is built in the first frame; its routine asks for the privacy policy 5 s later
    // and the load is applied at the next frame boundary.
    Outcome o = RunScript(
        "wait 4.9\n"
        "expect scene Splash\n"
        "expect property @app lastRequestedScene Splash\n"
        "wait 0.2\n"
        "expect scene FamiliesPrivacyPolicy\n"
        "expect property @app time 5.1166 0.001\n"
        "expect property @app frame 307\n");
    // A frame lasts 1/60 s by default, so 4.9 s are 294 frames and 0.2 s are 12. With the first
    // frame that makes 307, and 307 / 60 = 5.1167 s. The wait of 0.2 s is what carries the time
    // past the splash's 5 s.
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

TEST(ScenarioRunner, FramesFollowTheChosenFrameRate) {
    ScenarioRunSettings settings;
    // At 30 frames a second `wait 1` runs 30 frames, which with the first one gives frame 31. Nine
    // more make 40, and 40 / 30 = 1.3333 s.
    settings.harness.frameTime = 1.0 / 30.0;
    Outcome o = RunScript(
        "wait 1\nexpect property @app frame 31\nframes 9\nexpect property @app time "
        "1.3333 0.001\n",
        settings);
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

TEST(ScenarioRunner, PausedTimeStandsStill) {
    // The frame number is the sharper check here: had the wait of 10 s run frames, it would stand
    // at 601 and the splash, which lasts 5 s, would be gone. While paused the wait runs none, so
    // frame 1 of the launch is still the last one.
    Outcome o = RunScript(
        "pause\n"
        "expect property @app paused true\n"
        "wait 10\n"
        "resume\n"
        "expect scene Splash\n"
        "expect property @app frame 1\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

TEST(ScenarioRunner, TheSpinnerTurnsClockwiseWithFrameTime) {
    // 90 degrees a second, turning clockwise: the angle about the forward axis goes down.
    Outcome o = RunScript(
        "frames 59\n"  // 60 frames with the first one, a quarter turn

        "expect property SplashSpinner transform.localEulerAngles.z 270 0.01\n"
        "frames 180\n"
        "expect property SplashCanvas/SplashSpinner transform.localEulerAngles.z 0 0.01\n");
    // 60 frames are 1 s and 90 degrees, and turning down from 0 the angle reads 360 - 90 = 270.
    // The next 180 frames add 270 degrees and complete the turn at 0. The second lookup uses a
    // path instead of the bare name, so both ways of naming an object are covered.
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

TEST(ScenarioRunner, TheTimeScaleSlowsGameTimeAndLeavesRealTime) {
    Outcome o = RunScript(
        "time-scale 0.5\n"
        "expect property @app timeScale 0.5\n"
        "wait 1\n"
        "expect property @app realTime 1.0167 0.001\n"
        "expect property @app time 0.5167 0.001\n"  // the first frame ran at scale 1
        "time-scale 0\n"
        "wait 10\n"
        "expect property @app time 0.5167 0.001\n"
        "expect scene Splash\n"
        "restart\n"
        "expect property @app timeScale 1\n");
    // `wait` counts real seconds: 60 frames at scale 0.5 add 1 s of real time but 0.5 s of game
    // time, so with the first frame the two read 1/60 + 1 = 1.0167 and 1/60 + 0.5 = 0.5167. That
    // is also why `wait 10` ends at scale 0, while the splash, which goes by game time, stays. A
    // restart brings the scale back to 1.
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

TEST(ScenarioRunner, TheClockRunsWithTheFramesAndSurvivesARestart) {
    Outcome o = RunScript(
        "clock 2023-12-31 23:59:58\n"
        "am-pm vorm. nachm.\n"
        "expect property @app localTime \"2023-12-31 23:59:58\"\n"
        "expect property @app dayPeriods [\"vorm.\", \"nachm.\"]\n"
        "wait 0.98\n"
        "expect property @app localTime \"2023-12-31 23:59:58\"\n"
        "frames 1\n"
        "expect property @app localTime \"2023-12-31 23:59:59\"\n"
        "back\n"
        "expect quit\n"
        "clock 2024-02-28 23:59:59\n"
        "restart\n"
        "wait 1\n"
        "expect property @app localTime \"2024-02-29 00:00:00\"\n"
        "expect property @app dayPeriods [\"vorm.\", \"nachm.\"]\n");
    // 0.98 s are 58.8 frames, run as 59, which leaves the clock just short of the next second; the
    // single frame after them is the 60th and turns it. `clock` is accepted after the quit as
    // well, and the restarted app goes on from the time set there. The second after the restart
    // crosses midnight in a leap year, so the date is 29 February. The day period texts, set once,
    // outlive the restart too.
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

// [SECTION] keys, quitting and restarting

TEST(ScenarioRunner, BackInTheSplashQuitsAndOnlyARestartRunsTheAppAgain) {
    Outcome o = RunScript(
        "back\n"
        "expect quit\n"
        "dump\n"
        "tap 10 10\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages, "t.scenario:4: failed: tap 10 10\n  the app quit during line 1"))
        << o.messages;
    EXPECT_TRUE(Has(o.out, "\"quitRequested\": true"));
    EXPECT_TRUE(Has(o.out, "\"name\": \"SplashVersionLabel\""))
        << "the dump shows the app as it quit";

    // The same quit followed by a restart. Frame 1 and a cleared quit request show that a new app
    // was launched and the old one not merely resumed.
    o = RunScript(
        "back\n"
        "expect quit\n"
        "restart\n"
        "expect scene Splash\n"
        "expect property @app quitRequested false\n"
        "expect property @app frame 1\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

// A card hook that stands in for the app setting a preference: `card ... show` sets `key` to 1 in
// memory only, as a change waits for a pause or a quit to be written.
ScenarioRunSettings SetPreferenceOnCard(std::string key) {
    ScenarioRunSettings settings;
    // The key is captured by value, since the hook is called long after this function has
    // returned. The card's name and pose are ignored: any `card ... show` sets the preference, and
    // returning true makes the command succeed.
    settings.devices.showCard = [key](HeadlessHarness& h, const std::string&, const CardPose&,
                                      std::string&) {
        h.GetEngine().GetPreferences().SetInt(key, 1);
        return true;
    };
    return settings;
}

TEST(ScenarioRunner, RestartKeepsWhatWasStoredAndResetsTheRest) {
    // The tutorial-seen flag set in memory: the clean quit of the restart writes it out.
    ScenarioRunSettings settings = SetPreferenceOnCard("TUTORIAL");
    // The two passes through the splash and the privacy policy end differently: the first leads to
    // the tutorial, the second, with the flag stored, straight to ModeAR. Each `wait 5.1` runs 306
    // frames, enough for the splash's 5 s, and the `frames 1` after a tap gives the requested load
    // its frame boundary.
    Outcome o = RunScript(
        "wait 5.1\n"
        "tap PrivacyPolicyContinueButton\n"
        "frames 1\n"
        "expect scene Tutorial\n"
        "card trex show\n"
        "restart\n"
        "expect scene Splash\n"
        "expect property @app currentScene Splash\n"
        "expect property @app preferences 1\n"
        "wait 5.1\n"
        "tap PrivacyPolicyContinueButton\n"
        "frames 1\n"
        "expect scene ModeAR\n",
        settings);
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

TEST(ScenarioRunner, AKillLosesWhatTheAppHadNotWritten) {
    // A preference set in memory: a clean quit writes it, a kill does not.
    ScenarioRunSettings settings = SetPreferenceOnCard("UNSAVED");
    // Both endings are tried on the same change. After the kill the app starts with 0 preferences;
    // after the second card and a restart it has 1. The last kill comes when the app has already
    // quit, and starts it anew as well.
    Outcome o = RunScript(
        "wait 1\n"
        "card trex show\n"
        "kill\n"
        "expect scene Splash\n"
        "expect property @app frame 1\n"
        "expect property @app preferences 0\n"
        "card trex show\n"
        "restart\n"
        "expect property @app preferences 1\n"
        "back\n"
        "expect quit\n"
        "kill\n"
        "expect property @app quitRequested false\n",
        settings);
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

TEST(ScenarioRunner, ExpectQuitFailsWhileTheAppRuns) {
    Outcome o = RunScript("back-down\nexpect quit\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages, "expected: the app to have quit")) << o.messages;
    // Frame 2 is the launch plus the one frame that `back-down` runs.
    EXPECT_TRUE(Has(o.messages, "active scene Splash at frame 2")) << o.messages;
    // The router acts on the release.
    EXPECT_EQ(RunScript("back-down\nback-up\nexpect quit\n").code, ScenarioRunner::EXIT_PASSED);
}

TEST(ScenarioRunner, TheBackKeyDoesNothingInThePrivacyPolicy) {
    // In the splash the same key quits the app. The five frames after it give a quit or a scene
    // load time to take effect, so the last two expectations do not pass merely for being asked
    // too early.
    Outcome o = RunScript(
        "wait 5.1\n"
        "expect scene FamiliesPrivacyPolicy\n"
        "back\n"
        "frames 5\n"
        "expect scene FamiliesPrivacyPolicy\n"
        "expect property @app quitRequested false\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

// [SECTION] the log

TEST(ScenarioRunner, ExpectLogSearchesOnFromItsLastMatch) {
    // A card hook stands in for the app here: it writes one log line per call.
    ScenarioRunSettings settings;
    settings.devices.showCard = [](HeadlessHarness& h, const std::string& card, const CardPose&,
                                   std::string&) {
        // Written at once, during the card command, so the order of the card lines in a script is
        // the order of the log lines.
        h.GetLog().Warning("seen card " + card);
        return true;
    };
    const std::string lines =
        "card a show\n"
        "card b show\n"
        "card a show\n"
        "expect log \"card a\"\n"
        "expect log \"card b\"\n"
        "expect log \"card a\"\n"
        "expect no-log \"card b\"\n";
    // RunScript takes the settings by value, so the same settings can serve several runs: each
    // moves from its own copy and the hook here stays usable.
    EXPECT_EQ(RunScript(lines, settings).code, ScenarioRunner::EXIT_PASSED);
    Outcome o = RunScript(lines + "expect log \"card b\"\n", settings);
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages,
                    "t.scenario:8: failed: expect log \"card b\"\n"
                    "  expected: a log line containing \"card b\" since the expect log of line 6\n"
                    "  found:    none (no log line since the expect log of line 6)"))
        << o.messages;
    // With no `expect log` before it, the search goes back to the launch, and a failing `no-log`
    // shows the line that it found.
    o = RunScript("card a show\ncard b show\nexpect no-log \"card b\"\n", settings);
    EXPECT_TRUE(Has(o.messages,
                    "expected: no log line containing \"card b\" since launch\n"
                    "  found:    [warning] seen card b"))
        << o.messages;
    // A restart is a new launch with a new log.
    o = RunScript("card a show\nrestart\nexpect no-log \"card a\"\n", settings);
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
}

// [SECTION] objects and properties

TEST(ScenarioRunner, ObjectsOfAnotherSceneAreReportedMissingWithTheActiveScene) {
    // The object's name is in the catalogue, or the script would be unreadable and end with
    // another exit code. It is the lookup at run time that fails, because only the loaded scenes
    // are searched.
    Outcome o = RunScript("expect active FamiliesPPSceneController\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages,
                    "expected: an object FamiliesPPSceneController\n"
                    "  found:    none in the loaded scenes, active scene Splash"))
        << o.messages;
}

TEST(ScenarioRunner, PropertyFailuresShowTheValueOrWhereTheKeyEnds) {
    Outcome o = RunScript("expect property SplashVersionLabel TextLabel.fontSize 99\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    // The script gives no tolerance, so the message shows the default of 0.001.
    EXPECT_TRUE(Has(o.messages, "expected: TextLabel.fontSize = 99 (tolerance 0.001)"))
        << o.messages;
    EXPECT_TRUE(Has(o.messages, "found:    TextLabel.fontSize = ")) << o.messages;
    // A key is followed part by part, the first part being a component of the object. Here it
    // breaks off at once, and the message lists the components that could have been named.
    o = RunScript("expect property SplashVersionLabel Nothing.here 1\n");
    EXPECT_TRUE(Has(o.messages, "no key 'Nothing'")) << o.messages;
    EXPECT_TRUE(Has(o.messages, "its components: RectTransform, TextLabel")) << o.messages;
}

// Walk in the 3D scene sets one trigger, which the animation controller takes in the next frame.
const ScriptCase LIST_CASES[] = {
    {"ATriggerListMatchesWhole",
     "tap Mode3DWalkButton\n"
     "expect property Spinosaurus AnimationController.triggers [\"TRIGGER_WALK\"]\n"
     "frames 1\n"
     "expect property Spinosaurus AnimationController.triggers []\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"AListOfOtherTexts",
     "tap Mode3DWalkButton\n"
     "expect property Spinosaurus AnimationController.triggers [\"TRIGGER_RUN\"]\n",
     ScenarioRunner::EXIT_FAILED,
     "expected: AnimationController.triggers = [\"TRIGGER_RUN\"] (tolerance 0.001)\n"
     "  found:    AnimationController.triggers = [\"TRIGGER_WALK\"]"},
    {"Length",
     "tap Mode3DWalkButton\n"
     "expect length Spinosaurus AnimationController.triggers 1\n"
     "expect length Mode3DFactText RectTransform.screenRect 4\n"
     "frames 1\n"
     "expect length Spinosaurus AnimationController.triggers 0\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"AWrongLength", "expect length Mode3DFactText RectTransform.screenRect 3\n",
     ScenarioRunner::EXIT_FAILED,
     "expected: RectTransform.screenRect with 3 elements\n"
     "  found:    RectTransform.screenRect = ["},
    {"TheLengthOfANumber", "expect length Mode3DFactText RectTransform.rotationDegrees 1\n",
     ScenarioRunner::EXIT_FAILED, "RectTransform.rotationDegrees = 0.0, which is no list"},
    {"ContainsAndLacks",
     "tap Mode3DWalkButton\n"
     "expect contains Spinosaurus AnimationController.triggers TRIGGER_WALK\n"
     "expect lacks Spinosaurus AnimationController.triggers TRIGGER_GROWL\n"
     "expect contains Mode3DFactText components {\"kind\": \"TextLabel\"}\n"
     "expect lacks Mode3DFactText components {\"kind\": \"Button\"}\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"AnElementThatIsThere",
     "tap Mode3DWalkButton\nexpect lacks Spinosaurus AnimationController.triggers TRIGGER_WALK\n",
     ScenarioRunner::EXIT_FAILED,
     "expected: AnimationController.triggers without \"TRIGGER_WALK\"\n"
     "  found:    AnimationController.triggers = [\"TRIGGER_WALK\"] (element 0 matches)"},
    {"AnElementThatIsNot",
     "expect contains Spinosaurus AnimationController.triggers TRIGGER_WALK\n",
     ScenarioRunner::EXIT_FAILED,
     "expected: AnimationController.triggers holding \"TRIGGER_WALK\"\n"
     "  found:    AnimationController.triggers = []"},
    {"NumbersWithinTheTolerance",
     "expect contains Mode3DFactText RectTransform.anchorMax 0.9 0.2\n"
     "expect lacks Mode3DFactText RectTransform.anchorMax 0.9 0.01\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
};

// Runs the scripts of LIST_CASES. `expect property` compares a list as a whole, while `contains`
// and `lacks` look for a single element. The tolerance applies to elements too: in the last case
// anchorMax has a number within 0.2 of 0.9 but none within 0.01, so `contains` passes with the one
// and `lacks` with the other.
class ScenarioRunnerLists : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScenarioRunnerLists, MatchListsTheirLengthsAndTheirElements) {
    // The load is put before each script here, so a line number in a message is one higher than
    // the line's place in the table's own text. Rows that quote a line number must allow for that.
    Outcome o = RunScript(std::string("load Mode3D\n") + GetParam().script);
    EXPECT_EQ(o.code, GetParam().code) << o.messages;
    EXPECT_TRUE(Has(o.messages, GetParam().message)) << o.messages;
}

// The lambda turns each row's name into the test's name, as in
// Scripts/ScenarioRunnerLists.MatchListsTheirLengthsAndTheirElements/Length, which can be used as
// a filter. The prefix Scripts can recur below because the suites differ.
INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioRunnerLists, testing::ValuesIn(LIST_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScenarioRunner, TheTrackingSystemIsInTheDumpAndAtTracking) {
    // The AR scene's driver starts the tracker in its first frame with its two options; the
    // camera's zoom is the whole step the pinch zoom gave it.
    Outcome o = RunScript(
        "expect property @tracking tracker.running false\n"
        "expect property @tracking tracker.mode normal\n"
        "load ModeAR\n"
        "tap ARTutorialStartButton\n"
        "expect property @tracking tracker.mode multi-target\n"
        "expect property @tracking tracker.jitterReduction true\n"
        "pinch 540 960 100 150 0.5\n"
        "expect property @tracking camera.zoom 2\n"
        "dump\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
    // This parses because the script dumps exactly once; a second dump to the same output would
    // leave two JSON texts in a row, which the parser rejects.
    nlohmann::json dump = nlohmann::json::parse(o.out);
    // On a JSON value that is not const, operator[] adds a missing key as null. A section absent
    // from the dump therefore makes the comparison fail instead of throwing.
    EXPECT_EQ(dump["tracking"]["camera"]["zoom"], 2.0);
    EXPECT_EQ(dump["tracking"]["camera"]["started"], true);
    EXPECT_EQ(dump["tracking"]["targets"], nlohmann::json::parse(R"(["spinosaurus", "trex"])"));
    // In the splash nothing has set a zoom yet and the camera reports 0.0. The message prints the
    // expected number as the script wrote it and the found one as JSON.
    o = RunScript("expect property @tracking camera.zoom 1\n");
    EXPECT_TRUE(Has(o.messages,
                    "expected: camera.zoom = 1 (tolerance 0.001)\n"
                    "  found:    camera.zoom = 0.0"))
        << o.messages;
}

TEST(ScenarioRunner, CallsReachOperationsByNameAndSayWhyTheyCannot) {
    Outcome o = RunScript(
        "load Mode3D\n"
        "call Mode3DFacts FactsViewController.Initialize [\"a\", \"b\", \"c\"]\n"
        "expect text Mode3DFactText a\n"
        "call Mode3DFactsRightButton Button.Click\n"  // two listener pairs now
        "expect text Mode3DFactText c\n"
        "call Mode3DFacts OnLeft\n"
        "expect text Mode3DFactText b\n"
        "expect property @app frame 2\n");  // the launch and the load: a call runs no frame
    // After Initialize the first fact, a, shows. The scene's own set-up and the call have each
    // added a pair of listeners, so one click on the right button moves two facts on, from a to c.
    // OnLeft is called directly, without the button, and therefore moves back only one, to b. It
    // is also named without its component.
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
    // A list of numbers parses, so the refusal comes from the component itself at run time, and
    // its reason is passed on in the message.
    o = RunScript("load Mode3D\ncall Mode3DFacts FactsViewController.Initialize [1, 2]\n");
    EXPECT_TRUE(Has(o.messages,
                    "t.scenario:2: failed: call Mode3DFacts "
                    "FactsViewController.Initialize [1, 2]\n"
                    "  FactsViewController.Initialize refused the call: Initialize "
                    "takes a list of texts"))
        << o.messages;
    // Without the load the object is not in a loaded scene, and the call fails in the same way as
    // an expectation on a missing object.
    o = RunScript("call Mode3DFacts OnLeft\n");
    EXPECT_TRUE(Has(o.messages, "expected: an object Mode3DFacts\n")) << o.messages;
}

TEST(ScenarioRunner, ScreenPropertiesAndOrientation) {
    ScenarioRunSettings settings;
    // Differs from the 1080x1920 that a run has by default, so the expectations on width and
    // height can only pass if the setting reaches the app.
    settings.harness.screenWidth = 720;
    settings.harness.screenHeight = 1280;
    Outcome o = RunScript(
        "expect property @screen width 720\n"
        "expect property @screen height 1280\n"
        "expect orientation portrait\n"
        "device landscape-left\n"
        "expect property @screen deviceOrientation landscape-left\n"
        "expect orientation portrait\n",
        settings);
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
    // Turning the device above changed deviceOrientation but not the screen's orientation. The
    // failure here shows both values that the expectation concerns, the actual orientation and the
    // requested one.
    o = RunScript("expect orientation auto-rotation\n", settings);
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages,
                    "expected: requested orientation auto-rotation\n"
                    "  found:    screen orientation portrait, requested portrait"))
        << o.messages;
}

TEST(ScenarioRunner, VisibilityAndInteractabilityOfPlainObjects) {
    Outcome o = RunScript(
        "expect visible SplashVersionLabel\n"
        "expect interactable SplashVersionLabel\n"
        "expect hidden SplashVersionLabel\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages, "t.scenario:3:")) << o.messages;
    EXPECT_TRUE(Has(o.messages, "with combined opacity 1")) << o.messages;
}

TEST(ScenarioRunner, TextAndListenersNeedTheirComponents) {
    Outcome o = RunScript("expect listeners SplashVersionLabel 0\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages, "no button on it (its components: RectTransform, TextLabel)"))
        << o.messages;
    o = RunScript("expect text SplashSpinner \"x\"\n");
    EXPECT_TRUE(
        Has(o.messages, "no text on it or below it (its components: RectTransform, ImageWidget)"))
        << o.messages;
    // A text below the object counts (a button's label): the canvas holds the splash's texts,
    // the title first.
    o = RunScript("expect text SplashCanvas \"x\"\n");
    // The doubled backslash is meant: the message shows the title's line break as a backslash and
    // an n, so the found text stays on one line. It also names the object that carries the text,
    // as that is not the object asked for.
    EXPECT_TRUE(Has(o.messages, "found:    text \"Morvanta\\nDino AR\" on SplashTitle"))
        << o.messages;
    o = RunScript("expect state SplashSpinner Idle\n");
    EXPECT_TRUE(Has(o.messages, "SplashSpinner has no animation controller")) << o.messages;
}

TEST(ScenarioRunner, TappingNeedsARectangleOrAPoint) {
    Outcome o = RunScript("tap NavigationRouter\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    // The router is an object without a place on the screen, so its name gives no point for a
    // finger.
    EXPECT_TRUE(Has(o.messages, "NavigationRouter has no rectangle transform to tap"))
        << o.messages;
    // A tap takes 2 frames, down and up. A drag or a pinch of 0.1 s takes 8: down, 6 steps at 60
    // frames a second, up. That makes 1 + 2 + 2 + 8 + 8 = 21 with the launch.
    EXPECT_EQ(RunScript("tap SplashSpinner\ntap 5 5\ndrag 0 0 100 100 0.1\npinch 500 500 100 300 "
                        "0.1\nexpect property @app frame 21\n")
                  .code,
              ScenarioRunner::EXIT_PASSED);
}

TEST(ScenarioRunner, RawTouchesKeepTrackOfFingers) {
    // Each of the three commands runs one frame, so with the launch the count is 4. Finger 2 is
    // used without fingers 0 and 1 being down.
    EXPECT_EQ(RunScript("touch-down 2 10 10\ntouch-move 2 20 20\ntouch-up 2\nexpect property @app "
                        "frame 4\n")
                  .code,
              ScenarioRunner::EXIT_PASSED);
    Outcome o = RunScript("touch-up 1\n");
    EXPECT_TRUE(Has(o.messages, "finger 1 is not down")) << o.messages;
    o = RunScript("touch-down 1 0 0\ntouch-down 1 0 0\n");
    EXPECT_TRUE(Has(o.messages, "t.scenario:2:")) << o.messages;
    EXPECT_TRUE(Has(o.messages, "finger 1 is already down")) << o.messages;
}

// [SECTION] what shows and what a finger can reach

// A card hook stands in for a fade here: showing the card OBJECT@OPACITY puts a UI group of that
// opacity on the object.
ScenarioRunSettings FadeSettings() {
    ScenarioRunSettings settings;
    settings.devices.showCard = [](HeadlessHarness& h, const std::string& card, const CardPose&,
                                   std::string& error) {
        size_t at = card.find('@');
        engine::SceneObject* o = h.Find(card.substr(0, at));
        if (!o || at == std::string::npos) {
            error = "no object " + card.substr(0, at);
            return false;
        }
        // An object that already has a group keeps it and only gets the new opacity, so showing a
        // card again for the same object replaces its fade instead of stacking a second one on it.
        auto* group = o->GetComponent<engine::UiGroup>();
        if (!group) {
            group = &o->AddComponent<engine::UiGroup>();
        }
        // The text after the @ has to be a number, because std::stof throws on anything else, an
        // empty text included.
        group->SetOpacity(std::stof(card.substr(at + 1)));
        return true;
    };
    return settings;
}

// An object is visible when its combined opacity is above 0 and it is not wholly off the screen;
// half of half, 0.25, still counts. Points run from 0 to one less than the size, so on 1080x1920
// the corner (1079, 1919) can be touched and x = 1080 cannot. The checks cover where a gesture
// ends as well as where it starts: a pinch about x = 540 that opens to 1200 pixels puts a finger
// at 540 - 600 = -60.
const ScriptCase SCREEN_CASES[] = {
    // Opacity: the groups on the object and above it multiply.
    {"HalfOpaqueIsVisible", "card SplashCanvas@0.5 show\nexpect visible SplashVersionLabel\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"HalfOpaqueIsNotHidden", "card SplashCanvas@0.5 show\nexpect hidden SplashVersionLabel\n",
     ScenarioRunner::EXIT_FAILED, "found:    SplashVersionLabel with combined opacity 0.5, on"},
    {"HalfOfHalfIsVisible",
     "card SplashCanvas@0.5 show\ncard SplashVersionLabel@0.5 show\n"
     "expect visible SplashVersionLabel\n"
     "expect property SplashVersionLabel UiGroup.combinedOpacity 0.25\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"ClearAboveIsHidden",
     "card SplashCanvas@0 show\nexpect hidden SplashVersionLabel\nexpect hidden SplashSpinner\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"ClearAboveIsNotVisible", "card SplashCanvas@0 show\nexpect visible SplashVersionLabel\n",
     ScenarioRunner::EXIT_FAILED,
     "found:    SplashVersionLabel with combined opacity 0 (the UI group on SplashCanvas has "
     "opacity 0)"},
    // The screen: the instructions sheet waits above the top edge until its tab brings it down.
    {"OffTheScreenIsHidden", "load Menu\nexpect hidden MenuInstructionsSheet\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"OffTheScreenIsNotVisible", "load Menu\nexpect visible MenuInstructionsSheet\n",
     ScenarioRunner::EXIT_FAILED, "with combined opacity 1, wholly off the screen (its rectangle"},
    {"BroughtOnTheScreen",
     "load Menu\ntap MenuInstructionsButton\nwait 1\nexpect visible MenuInstructionsSheet\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    // A finger touches only the screen.
    {"TapOffTheSide", "tap 1080 10\n", ScenarioRunner::EXIT_FAILED,
     "t.scenario:1: failed: tap 1080 10\n  the point (1080, 10) is off the screen, which is "
     "1080x1920 pixels now: a finger touches only points on it"},
    {"TapAboveTheTop", "tap 5 -1\n", ScenarioRunner::EXIT_FAILED, "the point (5, -1) is off"},
    {"TapAnElementOffTheScreen", "load Menu\ntap MenuInstructionsSheet\n",
     ScenarioRunner::EXIT_FAILED, "the centre of MenuInstructionsSheet ("},
    {"DragOffTheBottom", "drag 10 10 10 1920 0.1\n", ScenarioRunner::EXIT_FAILED,
     "finger 0's end (10, 1920) is off the screen"},
    {"PinchOutPastTheEdges", "pinch 540 960 100 1200 0.1\n", ScenarioRunner::EXIT_FAILED,
     "finger 0's end (-60, 960) is off the screen"},
    {"TouchDownOffTheScreen", "touch-down 3 5000 5\n", ScenarioRunner::EXIT_FAILED,
     "finger 3's point (5000, 5) is off the screen"},
    {"TheCornersAreOnIt", "tap 0 0\ntap 1079 1919\ndrag 0 0 1079 1919 0.1\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    // Any number of fingers: down in one frame, a step a frame, up in one frame.
    {"AGestureOfThreeFingers",
     "gesture 0.1 0 10 10 100 10 1 20 20 20 20 2 30 30 300 300\nexpect property @app frame 9\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"ATapOfThreeFingers",
     "gesture 0 0 10 10 10 10 1 20 20 20 20 2 30 30 30 30\nexpect property @app frame 3\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"AGestureOffTheScreen", "gesture 0.1 3 10 10 10 2000\n", ScenarioRunner::EXIT_FAILED,
     "finger 3's end (10, 2000) is off the screen"},
    {"AGestureWithAFingerDown", "touch-down 1 5 5\ngesture 0 1 10 10 10 10\n",
     ScenarioRunner::EXIT_FAILED,
     "t.scenario:2: failed: gesture 0 1 10 10 10 10\n"
     "  finger 1 is down already (touch-down); touch-up lifts it first"},
    {"ATapWithTheFingerDown", "touch-down 0 5 5\ntap 10 10\n", ScenarioRunner::EXIT_FAILED,
     "finger 0 is down already"},
    {"TapTogetherPressesBoth",
     "load Menu\ntap-together MenuARButton MenuTRexButton\nexpect property @app frame 4\n"
     "expect property @app sceneRequests 4\nexpect property @app menuItem ModelOne\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"TapTogetherOffTheScreen", "load Menu\ntap-together MenuARButton MenuInstructionsSheet\n",
     ScenarioRunner::EXIT_FAILED, "the centre of MenuInstructionsSheet ("},
};

// Runs the scripts of SCREEN_CASES. Their `gesture` takes the seconds and then five numbers per
// finger: its id, its start and its end. At 0.1 s it needs 8 frames and ends at frame 9; at 0 s
// only down and up remain, so it ends at frame 3.
class ScenarioRunnerScreen : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScenarioRunnerScreen, ShowsAndTouchesOnlyWhatIsOnTheScreen) {
    // The fade hook is given to each script, also to those without a card line, where it is simply
    // not called.
    Outcome o = RunScript(GetParam().script, FadeSettings());
    EXPECT_EQ(o.code, GetParam().code) << o.messages;
    EXPECT_TRUE(Has(o.messages, GetParam().message)) << o.messages;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioRunnerScreen, testing::ValuesIn(SCREEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] sounds

// A card hook stands in for the dinosaurs here: showing the card NAME plays a short clip named
// NAME on a speaker object of its own.
ScenarioRunSettings SoundSettings() {
    ScenarioRunSettings settings;
    settings.devices.showCard = [](HeadlessHarness& h, const std::string& card, const CardPose&,
                                   std::string&) {
        // Every call makes a new speaker, so two cards of the same name give two objects and two
        // sounds that play at once, as the case with three voices needs.
        auto& speaker = h.GetEngine().CreateObject("Speaker-" + card);
        // 100 samples at 44100 a second last about 2.3 ms, well under a frame of 16.7 ms. The clip
        // therefore sounds right after the card command, which runs no frame, and is over after
        // the next frame.
        speaker.AddComponent<engine::AudioPlayer>().PlayOneShot(
            engine::SoundClip::FromSamples(card, std::vector<float>(100, 0.1f), 1, 44100));
        return true;
    };
    return settings;
}

const ScriptCase SOUND_CASES[] = {
    {"NoneAtLaunch", "expect no-sound\n", ScenarioRunner::EXIT_PASSED, "passed"},
    {"StartedOne", "card growl show\nexpect sound growl\nexpect no-sound\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"EachSoundMatchesOnce", "card growl show\nexpect sound growl\nexpect sound growl\n",
     ScenarioRunner::EXIT_FAILED,
     "t.scenario:3: failed: expect sound growl\n"
     "  expected: a sound of growl started since the expect sound of line 2\n"
     "  found:    no sound started since the expect sound of line 2"},
    {"OtherClipsAreNamed", "card bite show\nexpect sound growl\n", ScenarioRunner::EXIT_FAILED,
     "found:    only bite (on Speaker-bite, frame 1)"},
    {"NoSoundNamesWhatStarted", "card bite show\nexpect no-sound\n", ScenarioRunner::EXIT_FAILED,
     "expected: no sound started since launch\n  found:    bite (on Speaker-bite, frame 1)"},
    {"OnlyLaterSoundsCount",
     "card growl show\ncard bite show\nexpect sound bite\n"
     "expect sound growl\n",
     ScenarioRunner::EXIT_FAILED, "t.scenario:4: failed"},
    {"ARestartCountsAfresh",
     "card growl show\nexpect sound growl\nrestart\nexpect no-sound\n"
     "card growl show\nexpect sound growl\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"AfterAQuit", "card growl show\nback\nexpect quit\nexpect sound growl\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    // Voices: what sounds now. A clip of 100 samples has played out within a frame of sound.
    {"VoicesNow",
     "expect voices 0\ncard growl show\ncard growl show\ncard bite show\nexpect voices 3\n"
     "expect property @app voices 3\nframes 1\nexpect voices 0\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"VoicesNamed", "card growl show\ncard bite show\nexpect voices 1\n",
     ScenarioRunner::EXIT_FAILED,
     "expected: 1 voice sounding now\n"
     "  found:    2 voices: growl (on Speaker-growl), bite (on Speaker-bite)"},
};

// Runs the scripts of SOUND_CASES. Each script launches an app of its own, so no sound carries
// over from one case to the next.
class ScenarioRunnerSound : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScenarioRunnerSound, ExpectsTheSoundsStartedSinceTheLastMatch) {
    Outcome o = RunScript(GetParam().script, SoundSettings());
    EXPECT_EQ(o.code, GetParam().code) << o.messages;
    EXPECT_TRUE(Has(o.messages, GetParam().message)) << o.messages;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioRunnerSound, testing::ValuesIn(SOUND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] parts a build may lack, files and dumps

TEST(ScenarioRunner, CardsAndScreenshotsSayWhatTheBuildLacks) {
    // No hook is set, so RunScript adds no names: trex is a card the app's catalogue knows, the
    // script parses, and the failure comes from running it.
    Outcome o = RunScript("card trex show\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages, "cards need the app's tracking driver")) << o.messages;
    o = RunScript("screenshot shot.png\n");
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    EXPECT_TRUE(Has(o.messages, "screenshots need the renderer")) << o.messages;
}

TEST(ScenarioRunner, DevicesGivenToTheRunnerAreUsed) {
    ScenarioRunSettings settings;
    std::string calls;
    // The hook adds to a string of this test by reference, so the calls are seen here even though
    // the runner works with a copy of the settings. Of the six numbers in the script the fourth,
    // 45, arrives as the yaw.
    settings.devices.showCard = [&](HeadlessHarness&, const std::string& card, const CardPose& p,
                                    std::string&) {
        calls += "show " + card + " " + std::to_string(static_cast<int>(p.yaw)) + ";";
        return true;
    };
    // Returning false fails the command, and the text left in `error` ends up in the message
    // behind the card's name.
    settings.devices.hideCard = [&](HeadlessHarness&, const std::string& card, std::string& error) {
        error = "no such card " + card;
        return false;
    };
    Outcome o = RunScript("card trex show 0 0 -0.3 45 0 0\ncard trex hide\n", settings);
    EXPECT_EQ(calls, "show trex 45;");
    EXPECT_TRUE(Has(o.messages,
                    "t.scenario:2: failed: card trex hide\n  card trex: no such card "
                    "trex"))
        << o.messages;
}

TEST(ScenarioRunner, DumpsGoToTheOutputOrToAFileInTheOutFolder) {
    const testkit::TempDir temp;
    // Nothing here creates this folder or the trees folder within it, so the dump has to make the
    // missing folders itself.
    const fs::path outDir = temp.Path() / "out";
    ScenarioRunSettings settings;
    settings.outDir = outDir;
    // One run gives two dumps: the command's own goes to the named file, the one at the end to the
    // output stream.
    settings.dumpAtEnd = true;
    Outcome o = RunScript("dump trees/first.json\nwait 5.1\n", settings);
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_PASSED) << o.messages;
    std::ifstream in(outDir / "trees" / "first.json");
    nlohmann::json first = nlohmann::json::parse(in);
    EXPECT_EQ(first["line"], 1);
    EXPECT_EQ(first["app"]["scene"], "Splash");
    bool found = false;
    // A std::function captured by reference, so that the lambda can call itself for the children.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& object) {
        found = found || object["path"] == "SplashCanvas/SplashVersionLabel";
        // The node is const, and operator[] on const JSON needs the key to exist. Objects without
        // children must therefore still be dumped with a `children` entry.
        for (const auto& child : object["children"]) {
            walk(child);
        }
    };
    for (const auto& root : first["scenes"][0]["objects"]) {
        walk(root);
    }
    EXPECT_TRUE(found) << "the splash's objects are dumped as a tree with their paths";
    nlohmann::json last = nlohmann::json::parse(o.out);
    // The dump at the end belongs to no line of the script, so its line is null, where the dump by
    // command has 1. By then the wait of 5.1 s has moved the app on from the splash.
    EXPECT_TRUE(last["line"].is_null());
    EXPECT_EQ(last["app"]["scene"], "FamiliesPrivacyPolicy");
    // Next to the active scene, the dump lists the scene whose objects survive loads; the router
    // is found there after the change of scene.
    EXPECT_EQ(last["scenes"][1]["name"], "Persistent");
    EXPECT_EQ(last["scenes"][1]["objects"][0]["name"], "NavigationRouter");
}

TEST(ScenarioRunner, AWriteThroughASymbolicLinkOutOfTheOutFolderIsRefused) {
    const testkit::TempDir outside;
    const testkit::TempDir out;
    // A link in the middle of a path, which leads the whole folder out.
    fs::create_symlink(outside.Path(), out.Path() / "away");
    fs::create_directories(out.Path() / "trees");
    // The target does not exist, so a check for existing files alone would take this path for a
    // free name, while opening it for writing would create the file outside.
    fs::create_symlink(outside.Path() / "tree.json", out.Path() / "trees" / "tree.json");
    ScenarioRunSettings settings;
    settings.outDir = out.Path();
    bool shot = false;
    // Writes nothing and only records that it was called, so `shot` tells whether a path got as
    // far as the hook.
    settings.devices.screenshot = [&](HeadlessHarness&, const fs::path&, std::string&) {
        shot = true;
        return true;
    };
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"dump away/tree.json\n", "cannot write the dump: "},
        {"dump trees/tree.json\n", "cannot write the dump: "},  // a dangling link at the end
        {"screenshot away/shot.png\n", "cannot write the screenshot: "},
    };
    for (const Case& c : cases) {
        Outcome o = RunScript(c.script, settings);
        EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED) << c.script;
        // The message gives the path as seen from the output folder, so it begins with that folder
        // and not with the link's target.
        EXPECT_TRUE(Has(o.messages, std::string(c.message) + out.Path().string())) << o.messages;
        EXPECT_TRUE(Has(o.messages, "leads out of the output folder")) << o.messages;
    }
    // The target is relative to the link's own folder, so the link points to itself and following
    // it would never end.
    fs::create_symlink("loop", out.Path() / "loop");
    EXPECT_TRUE(
        Has(RunScript("dump loop/tree.json\n", settings).messages, "its symbolic links loop"));
    // Has to come before the allowed screenshot below, which sets the flag.
    EXPECT_FALSE(shot) << "the screenshot hook is never given a path outside the folder";
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    // Through a link that stays inside the folder is fine.
    fs::create_directories(out.Path() / "real");
    // The link resolves to a folder within the output folder, so writing through it is allowed. It
    // is the resolved place that counts, not the presence of a link.
    fs::create_symlink(out.Path() / "real", out.Path() / "here");
    EXPECT_EQ(RunScript("dump here/tree.json\nscreenshot here/shot.png\n", settings).code,
              ScenarioRunner::EXIT_PASSED);
    EXPECT_TRUE(fs::exists(out.Path() / "real" / "tree.json"));
    EXPECT_TRUE(shot);
}

// Run folders of their own, with a photo in the album and a settings file in the data folder.
struct PreparedFolders {
    // Runs given the same PreparedFolders share its files, so what one run or hook writes there is
    // found by the next.
    testkit::TempDir temp;
    ScenarioRunSettings settings;

    PreparedFolders() {
        const fs::path& root = temp.Path();
        fs::create_directories(root / "pictures" / "Morvanta");
        fs::create_directories(root / "data");
        fs::create_directories(root / "config");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a run looks for it. Its single byte is no JPEG, which one of the table cases relies on.
        std::ofstream(root / "pictures" / "Morvanta" / "shot.jpg") << "x";
        std::ofstream(root / "data" / "state.json") << "{}";
        settings.harness.paths.dataDir = root / "data";
        settings.harness.paths.configDir = root / "config";
        settings.harness.paths.picturesDir = root / "pictures";
    }
    fs::path Pictures() const { return temp.Path() / "pictures"; }
};

TEST(ScenarioRunner, ExpectFileLooksInThePicturesAndDataFolders) {
    PreparedFolders folders;
    const fs::path& root = folders.temp.Path();
    // A symbolic link is no file the app wrote, wherever it points.
    const testkit::TempDir elsewhere;
    std::ofstream(elsewhere.Path() / "other.png") << "x";
    // One link to a file and one to a folder, placed in the two folders that are searched, so that
    // neither kind can pass for a file of the app.
    fs::create_symlink(elsewhere.Path() / "other.png", root / "pictures" / "link.png");
    fs::create_symlink(elsewhere.Path(), root / "data" / "linked");
    const ScenarioRunSettings& settings = folders.settings;
    EXPECT_EQ(RunScript("expect file Morvanta/*.jpg\n", settings).code,
              ScenarioRunner::EXIT_PASSED);
    // The only name that fits is the link, and it is not counted. The next script tries the same
    // through the linked folder, which is not entered.
    EXPECT_EQ(RunScript("expect file *.png\n", settings).code, ScenarioRunner::EXIT_FAILED);
    EXPECT_EQ(RunScript("expect file linked/*.png\n", settings).code, ScenarioRunner::EXIT_FAILED);
    Outcome o = RunScript("expect file *.jpg\n", settings);  // * does not cross folders
    EXPECT_EQ(o.code, ScenarioRunner::EXIT_FAILED);
    // The list of what is there covers both folders and leaves out the two links.
    EXPECT_TRUE(Has(o.messages, "found:    none; only: Morvanta/shot.jpg, state.json\n"))
        << o.messages;
}

const ScriptCase FILE_CASES[] = {
    {"Counted", "expect file Morvanta/*.jpg 1\nexpect file * 1\nexpect file */* 1\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"CountedWrong", "expect file Morvanta/*.jpg 2\n", ScenarioRunner::EXIT_FAILED,
     "expected: 2 files matching Morvanta/*.jpg in the Pictures folder ("},
    {"CountedWrongNamesThem", "expect file Morvanta/*.jpg 0\n", ScenarioRunner::EXIT_FAILED,
     "found:    1 file: Morvanta/shot.jpg\n"},
    {"NoFile", "expect no-file Morvanta/*.png\nexpect no-file Morvanta.jpg\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
    {"NoFileButThereIs", "expect no-file */*.jpg\n", ScenarioRunner::EXIT_FAILED,
     "expected: no file matching */*.jpg in the Pictures folder"},
    // shot.jpg holds one byte; the encoder's own files are read in JpegInfoTest.
    {"NotAJpeg", "expect jpeg Morvanta/shot.jpg 16 8 100\n", ScenarioRunner::EXIT_FAILED,
     "found:    Morvanta/shot.jpg not a JPEG file"},
    {"JpegOfNoFile", "expect jpeg Morvanta/*.png 16 8 100\n", ScenarioRunner::EXIT_FAILED,
     "expected: one JPEG file matching Morvanta/*.png, 16x8 pixels at quality 100"},
    {"AfterAQuit", "back\nexpect quit\nexpect file state.json 1\nexpect no-file x\n",
     ScenarioRunner::EXIT_PASSED, "passed"},
};

class ScenarioRunnerFiles : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScenarioRunnerFiles, CountsAndNamesTheFilesOfThePicturesAndDataFolders) {
    // New for each case, so the counts do not depend on what another case left behind.
    PreparedFolders folders;
    Outcome o = RunScript(GetParam().script, folders.settings);
    EXPECT_EQ(o.code, GetParam().code) << o.messages;
    EXPECT_TRUE(Has(o.messages, GetParam().message)) << o.messages;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioRunnerFiles, testing::ValuesIn(FILE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScenarioRunner, ExpectJpegReadsTheSizeAndQualityOfAPhoto) {
    PreparedFolders folders;
    // Four bytes per pixel, 16 * 8 * 4 = 512 of them, all set to 200: an even picture, since only
    // size and quality matter here.
    std::vector<unsigned char> rgba(16 * 8 * 4, 200);
    backend::TurboJpegEncoder encoder;
    // Binary mode keeps the encoder's bytes as they are; text mode may change line end bytes on
    // some platforms.
    std::ofstream(folders.Pictures() / "Morvanta" / "photo.jpg", std::ios::binary)
        << encoder.EncodeRgba(rgba.data(), 16, 8, 90);
    EXPECT_EQ(RunScript("expect jpeg Morvanta/photo.jpg 16 8 90\n", folders.settings).code,
              ScenarioRunner::EXIT_PASSED);
    // The pattern p*.jpg leaves out the prepared shot.jpg, so exactly one file is found and the
    // failure is about its quality alone.
    Outcome o = RunScript("expect jpeg Morvanta/p*.jpg 16 8 100\n", folders.settings);
    EXPECT_TRUE(Has(o.messages,
                    "expected: one JPEG file matching Morvanta/p*.jpg, 16x8 pixels at quality 100\n"
                    "  found:    Morvanta/photo.jpg: 16x8 pixels at quality 90"))
        << o.messages;
    // Size and quality fit the photo, but the pattern also matches shot.jpg, and the expectation
    // wants one file, not one good file among several.
    o = RunScript("expect jpeg Morvanta/*.jpg 16 8 90\n", folders.settings);
    EXPECT_TRUE(Has(o.messages, "found:    2 files: Morvanta/")) << o.messages;
}

TEST(ScenarioRunner, ExpectReplacedTellsAFileWrittenAgainFromTheSameOne) {
    // A card hook stands in for the app's writes: `card NAME show` writes the file state.json of
    // the data folder anew (atomic: a new file put in its place), over itself (in place, other
    // bytes), or not at all.
    PreparedFolders folders;
    const fs::path file = folders.temp.Path() / "data" / "state.json";
    ScenarioRunSettings settings = folders.settings;
    // The path is captured by value, and the card's name selects the way of writing. Any other
    // name, such as `none`, writes nothing and still succeeds.
    settings.devices.showCard = [file](HeadlessHarness&, const std::string& how, const CardPose&,
                                       std::string& error) {
        if (how == "atomic") {
            return engine::WriteFileAtomic(file, "{}", error);  // the same bytes, a new file
        }
        if (how == "in-place") {
            // As long as the old content, two bytes, so the size alone would not show that the
            // file was written.
            std::ofstream(file, std::ios::trunc) << "[]";
        }
        if (how == "fresh") {
            std::ofstream(file.parent_path() / "fresh.json") << "{}";
        }
        return true;
    };
    struct Case {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"expect file state.json\ncard atomic show\nexpect replaced state.json\n",
         ScenarioRunner::EXIT_PASSED, "passed"},
        {"expect file state.json\ncard in-place show\nexpect replaced *.json\n",
         ScenarioRunner::EXIT_PASSED, "passed"},
        {"expect file state.json\ncard none show\nexpect replaced state.json\n",
         ScenarioRunner::EXIT_FAILED,
         "expected: state.json replaced by another file since an earlier file expectation saw "
         "it there\n  found:    state.json is the file line 1 saw (2 bytes), unchanged"},
        // Each sighting counts from then on: replaced once is not replaced again.
        {"expect file state.json\ncard atomic show\nexpect replaced state.json\nexpect replaced "
         "state.json\n",
         ScenarioRunner::EXIT_FAILED, "is the file line 3 saw"},
        {"expect file *.json\ncard fresh show\nexpect replaced fresh.json\n",
         ScenarioRunner::EXIT_FAILED,
         "fresh.json is new: no earlier file expectation saw a file there, so it was added, not "
         "replaced"},
        {"expect replaced nothing.json\n", ScenarioRunner::EXIT_FAILED,
         "found:    no file matching nothing.json in the Pictures folder"},
    };
    for (const Case& c : cases) {
        // The cases share one folder, so the files are put back to the starting state before each
        // run. It has to happen before the run, or the first expectation would see what the last
        // case left.
        std::ofstream(file, std::ios::trunc) << "{}";
        fs::remove(file.parent_path() / "fresh.json");
        Outcome o = RunScript(c.script, settings);
        EXPECT_EQ(o.code, c.code) << c.script << o.messages;
        EXPECT_TRUE(Has(o.messages, c.message)) << c.script << o.messages;
    }
}

}  // namespace
