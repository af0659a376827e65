/*
 * Checks the two functions that turn text into run options: one reads the command line, the other
 * a script's header. Each gives back an empty result and fills an error string when it refuses its
 * input, so the bad-case tests look for a telling part of the message. Accepted header lines come
 * out as command-line words, with @DATA@ replaced by the folder of the data copy. The header's
 * rules on folders and cameras keep a script's paths within that copy.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "main/runner/RunnerOptions.h"

namespace {

TEST(RunnerOptions, AScenarioRunTakesItsOptions) {
    std::string error;
    // --screen is split at the x, so 720x1280 gives width 720 and height 1280. --dump-tree and
    // --realtime take no value: if --realtime took the next word, --camera would be lost.
    auto o =
        ParseRunnerOptions({"--headless", "--script", "a.scenario", "--fps", "30", "--screen",
                            "720x1280", "--data-dir", "/d", "--config-dir", "/c", "--pictures-dir",
                            "/p", "--out", "o", "--dump-tree", "--realtime", "--camera", "virtual"},
                           error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->script, "a.scenario");
    EXPECT_DOUBLE_EQ(o->fps, 30.0);
    EXPECT_EQ(o->screenWidth, 720);
    EXPECT_EQ(o->screenHeight, 1280);
    EXPECT_EQ(o->paths.dataDir, "/d");
    EXPECT_EQ(o->paths.configDir, "/c");
    EXPECT_EQ(o->paths.picturesDir, "/p");
    EXPECT_EQ(o->outDir, "o");
    EXPECT_TRUE(o->dumpTree);
    EXPECT_TRUE(o->realtime);
    EXPECT_EQ(o->camera, "virtual");
}

struct BadOptions {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // a part of the error
};

// GoogleTest finds this by the argument's type and prints the refused command line, so a failure
// shows the words that were given.
void PrintTo(const BadOptions& c, std::ostream* os) {
    *os << c.name << ":";
    for (const std::string& a : c.args) {
        *os << " " << a;
    }
}

class RunnerOptionsBad : public testing::TestWithParam<BadOptions> {};

TEST_P(RunnerOptionsBad, AreRefusedWithAReason) {
    // Starts empty, so a parser that refused without giving a reason would fail the second check.
    std::string error;
    EXPECT_FALSE(ParseRunnerOptions(GetParam().args, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// The expected phrase also tells which check refused the input. 99999999999x1920 has the right
// form but a width that does not fit in 32 bits, and must still get the message about the range;
// +1080x1920 gets the one about the form. The names become parts of test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Args, RunnerOptionsBad,
    testing::Values(
        BadOptions{
            "ScriptWithoutHeadless", {"--script", "a"}, "--script runs only with --headless"},
        BadOptions{"DumpWithoutScript", {"--headless", "--dump-tree"}, "--dump-tree works only"},
        BadOptions{"SecondsWithScript",
                   {"--headless", "--script", "a", "--seconds", "3"},
                   "--seconds does not apply to --script"},
        BadOptions{"MissingValue", {"--headless", "--script"}, "option --script needs a value"},
        BadOptions{"FpsRange", {"--fps", "0"}, "from 1 to 1000"},
        BadOptions{"Screen", {"--screen", "1080"}, "WIDTHxHEIGHT"},
        BadOptions{"Unknown", {"--fast"}, "unknown option '--fast'"},
        BadOptions{"CameraThatIsNoSource",
                   {"--camera", "nope"},
                   "camera source \"nope\" is not a valid source"},
        BadOptions{"CameraEmpty", {"--camera", ""}, "no camera source given; use a folder"},
        BadOptions{"HeadlessWithNothingToDo",
                   {"--headless"},
                   "--headless needs --script FILE (a scenario to run) or --seconds N"},
        // Every number is a plain decimal, finite and in its stated range.
        BadOptions{"FpsNotANumber",
                   {"--fps", "nan"},
                   "option --fps takes a decimal number from 1 to 1000 (frames a second), not "
                   "'nan'"},
        BadOptions{"FpsInfinite", {"--fps", "inf"}, "--fps takes a decimal number"},
        BadOptions{"FpsHex", {"--fps", "0x10"}, "not '0x10'"},
        BadOptions{"FpsAboveTheRange", {"--fps", "1000.5"}, "from 1 to 1000"},
        BadOptions{"FpsBelowTheRange", {"--fps", "0.5"}, "from 1 to 1000"},
        BadOptions{"FpsWithABlank", {"--fps", " 30"}, "not ' 30'"},
        BadOptions{"SecondsNotANumber",
                   {"--headless", "--seconds", "nan"},
                   "option --seconds takes a decimal number of seconds above 0 and at most 86400 "
                   "(a day), not 'nan'"},
        BadOptions{"SecondsHuge", {"--headless", "--seconds", "1e300"}, "at most 86400"},
        BadOptions{"SecondsNegative", {"--headless", "--seconds", "-1"}, "above 0"},
        BadOptions{"SecondsZero", {"--headless", "--seconds", "0"}, "above 0"},
        BadOptions{"ScreenSigned", {"--screen", "+1080x1920"}, "WIDTHxHEIGHT in whole pixels"},
        BadOptions{"ScreenHuge", {"--screen", "99999999999x1920"}, "from 160 to 8192 each"},
        BadOptions{"ScreenTooSmall", {"--screen", "159x1920"}, "from 160 to 8192 each"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunnerOptions, HeadlessRunsGiveAScriptOrATime) {
    std::string error;
    EXPECT_TRUE(ParseRunnerOptions({"--headless", "--seconds", "2"}, error)) << error;
    // --help lifts the rule that --headless needs a script or a time, which the
    // HeadlessWithNothingToDo case checks.
    EXPECT_TRUE(ParseRunnerOptions({"--headless", "--help"}, error)) << error;
}

TEST(RunnerOptions, NumbersAtTheEdgesOfTheirRangesAreTaken) {
    std::string error;
    // The ends of a range count as inside it: 1000 frames a second, 86400 seconds and sides of 160
    // and 8192 pass, where 1000.5 and 159 are refused above.
    auto o = ParseRunnerOptions(
        {"--headless", "--fps", "1000", "--seconds", "86400", "--screen", "160x8192"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_DOUBLE_EQ(o->fps, 1000.0);
    EXPECT_DOUBLE_EQ(o->seconds, 86400.0);
    EXPECT_EQ(o->screenWidth, 160);
    EXPECT_EQ(o->screenHeight, 8192);
    // The range of --seconds is open at the bottom, 0 being refused, so a small value is tried
    // instead. An exponent is accepted in a decimal number: 1e-3 is 0.001.
    o = ParseRunnerOptions({"--headless", "--fps", "1", "--seconds", "1e-3"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_DOUBLE_EQ(o->seconds, 0.001);
}

// [SECTION] a script's header

struct HeaderCase {
    const char* name;
    // Each entry is a line number in the script and the option text found there. The number opens
    // the error message, as in "3: a script's header may give only".
    std::vector<ScriptOption> header;
    // Since empty means refused, a header that is accepted but yields no words cannot be a case
    // here.
    std::vector<std::string> args;  // empty: refused
    const char* message;            // refused: a part of the error
};

// With the copy at /copy/data, @DATA@/user/config becomes /copy/data/user/config, and @DATA@ alone
// becomes /copy/data/ with a closing slash. Quotes keep "a b" in one word and are dropped. In a
// camera source, @DATA@ is replaced in the calibration= value too. assets= is refused even when
// its folder lies under @DATA@, so a header cannot choose the virtual camera's cards.
const HeaderCase HEADER_CASES[] = {
    {"ScreenAndFps",
     {{1, " --screen 720x1280 --fps 30"}, {2, "--realtime"}},
     {"--screen", "720x1280", "--fps", "30", "--realtime"},
     ""},
    {"FoldersUnderTheDataCopy",
     {{1, "--config-dir @DATA@/user/config --data-dir \"@DATA@/a b\" --pictures-dir @DATA@"}},
     {"--config-dir", "/copy/data/user/config", "--data-dir", "/copy/data/a b", "--pictures-dir",
      "/copy/data/"},
     ""},
    {"AnOptionOnlyTheCommandLineGives",
     {{3, "--out /tmp"}},
     {},
     "3: a script's header may give only --screen, --fps, --realtime, --camera, --data-dir, "
     "--config-dir, --pictures-dir; not '--out'"},
    {"AnotherScript", {{1, "--script other.scenario"}}, {}, "not '--script'"},
    {"AFolderOutsideTheCopy",
     {{2, "--config-dir /home/someone/.config"}},
     {},
     "2: in a script's header, --config-dir names a folder under @DATA@"},
    {"AFolderLeavingTheCopy", {{1, "--data-dir @DATA@/../../etc"}}, {}, "names a folder under"},
    // A second slash makes the rest an absolute path, which would replace the copy when joined.
    {"AnAbsolutePathAfterTheDataWord",
     {{1, "--config-dir @DATA@//home/someone/.config"}},
     {},
     "1: in a script's header, --config-dir names a folder under @DATA@"},
    // A header's camera: scripted, the virtual camera with the shipped cards, or a source (and
    // its calibration) inside the data copy; never a user's folder, video or webcam.
    {"TheScriptedCamera", {{1, "--camera scripted"}}, {"--camera", "scripted"}, ""},
    {"TheVirtualCamera",
     {{1, "--camera virtual?motion=held,seed=3"}},
     {"--camera", "virtual?motion=held,seed=3"},
     ""},
    {"ASourceInTheCopy",
     {{1, "--camera @DATA@/frames?calibration=@DATA@/cal.yml,fps=10"}},
     {"--camera", "/copy/data/frames?calibration=/copy/data/cal.yml,fps=10"},
     ""},
    {"AUsersFolder",
     {{4, "--camera /home/someone/Pictures"}},
     {},
     "4: in a script's header, --camera is scripted, virtual (without assets=) or a source under "
     "@DATA@ (a fresh copy of the folder data beside the script), not '/home/someone/Pictures': "
     "a script never points the app at a user's files or devices"},
    {"AWebcam", {{1, "--camera webcam:0"}}, {}, "--camera is scripted, virtual"},
    {"ADevice", {{1, "--camera /dev/video0"}}, {}, "--camera is scripted, virtual"},
    {"VirtualCardsFromElsewhere",
     {{1, "--camera virtual?assets=/home/someone/cards"}},
     {},
     "--camera is scripted, virtual (without assets=)"},
    {"VirtualCardsFromTheCopy",
     {{1, "--camera virtual?motion=pan,assets=@DATA@/cards"}},
     {},
     "--camera is scripted, virtual (without assets=)"},
    {"ACalibrationOutsideTheCopy",
     {{1, "--camera @DATA@/frames?calibration=/home/someone/cal.yml"}},
     {},
     "takes a calibration= file under @DATA@ too, not '/home/someone/cal.yml'"},
    {"ACameraLeavingTheCopy", {{1, "--camera @DATA@/../clip.mp4"}}, {}, "--camera is scripted"},
    {"ACameraAtAnAbsolutePathAfterTheDataWord",
     {{1, "--camera @DATA@//dev/video0"}},
     {},
     "--camera is scripted"},
    {"AMissingValue", {{1, "--fps"}}, {}, "1: option --fps needs a value"},
    {"AnOpenQuote", {{1, "--config-dir \"@DATA@"}}, {}, "a quoted word is not closed"},
};

// Prints the name and then each line with its number, as in "AMissingValue | 1:--fps".
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
    for (const ScriptOption& o : c.header) {
        *os << " | " << o.line << ":" << o.text;
    }
}

class RunnerScriptHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(RunnerScriptHeader, GivesOnlyRunOptionsAndFoldersInTheDataCopy) {
    std::string error;
    auto args = ScriptHeaderArgs(GetParam().header, "/copy/data", error);
    if (GetParam().args.empty()) {
        EXPECT_FALSE(args);
        EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(args) << error;
    EXPECT_EQ(*args, GetParam().args);
}

// A case added to HEADER_CASES runs without a change here.
INSTANTIATE_TEST_SUITE_P(Headers, RunnerScriptHeader, testing::ValuesIn(HEADER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
