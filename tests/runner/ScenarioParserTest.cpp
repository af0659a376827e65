/*
 * Checks how scenario text turns into a ScenarioScript: which lines become commands, which become
 * errors, and how those errors are worded. Text runs through ScenarioParser, which looks names up
 * in a NameCatalogue when it is given one, and the tests then read the commands, options and
 * errors of the result. Scripts with errors are also handed to ScenarioRunner, which must refuse
 * them with EXIT_UNREADABLE. Bad lines live in one table that drives a parameterised test, so a
 * new rejection is usually a new row. The last tests tie the command table to docs/scenarios.md
 * and to the usage list. A test that needs a catalogue builds its own, so no test depends on
 * another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "animation/TestKit.h"
#include "main/runner/CommandTable.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/ScenarioRunner.h"

namespace fs = std::filesystem;

namespace {

// Many expected messages depend on exactly these entries. The last argument of AddOperation says
// whether the operation needs a value: Initialize is refused without one, OnLeft is refused with
// one. SplashVersionLabel has no operation on purpose, for the "answers no operation by name" row.
// The button's operation is entered under its name and under its path, since a script may use
// either. No card is added, so card names go unchecked here.
NameCatalogue SmallCatalogue() {
    NameCatalogue names;
    names.AddOperation("MenuARButton", "Button", "Click", false);
    names.AddOperation("MenuCanvas/MenuARButton", "Button", "Click", false);
    names.AddOperation("SplashCanvas", "FactsViewController", "Initialize", true);
    names.AddOperation("SplashCanvas", "FactsViewController", "OnLeft", false);
    names.AddScene("Splash");
    names.AddScene("Menu");
    names.AddObject("Splash", "SplashCanvas", "SplashCanvas");
    names.AddObject("Splash", "SplashVersionLabel", "SplashCanvas/SplashVersionLabel");
    names.AddObject("Menu", "MenuARButton", "MenuCanvas/MenuARButton");
    names.AddObject("Menu", "MenuCanvas", "MenuCanvas");
    // The blank in this name means a script can only give it as a quoted word.
    names.AddObject("Menu", "(singleton) BackKeyHandler", "(singleton) BackKeyHandler");
    return names;
}

// The catalogue lives only as long as this call, so callers look at the returned script and never
// at the parser. Errors start with "t.scenario:" because of the name passed here, and many tests
// match that prefix.
ScenarioScript ParseOne(const std::string& line) {
    NameCatalogue names = SmallCatalogue();
    return ScenarioParser(&names).Parse(line, "t.scenario");
}

// [SECTION] lines that parse

TEST(ScenarioParser, ReadsEveryCommandWithItsArguments) {
    // The parser receives a pointer, so the catalogue is a named local that outlives the parse.
    NameCatalogue names = SmallCatalogue();
    ScenarioScript s = ScenarioParser(&names).Parse(
        "# a comment line\n"
        "\n"
        "wait 5.5   # trailing comment\n"
        "frames 3\n"
        "tap MenuARButton\n"
        "tap 10 20.5\n"
        "drag 1 2 3 4 0.5\n"
        "pinch 500 600 100 300 1\n"
        "touch-down 1 5 6\n"
        "touch-up 1\n"
        "device face-up\n"
        "card trex show 0.1 0.2 -0.4 10 20 30\n"
        "card trex show\n"
        "card spinosaurus hide\n"
        "expect text SplashVersionLabel \"version 0.1.0\"\n"
        "expect property MenuCanvas/MenuARButton transform.localEulerAngles.z 90 0.5\n"
        "expect property @screen orientation landscape-left\n"
        "expect property SplashCanvas RectTransform.screenRect [0,0,1080,1920]\n"
        "expect orientation auto-rotation\n"
        "expect text \"(singleton) BackKeyHandler\" \"say \\\"hi\\\"\"\n"
        "dump\n"
        "dump out/tree.json\n",
        "t.scenario");
    // The streamed part is evaluated only when the assertion fails, so front() is not called on an
    // empty error list.
    ASSERT_TRUE(s.Ok()) << s.errors.front();
    const auto& c = s.commands;
    // The text has 22 lines; the comment and the blank line give no command, which leaves 20. The
    // indexes below follow the order of the remaining lines, so a line inserted in the middle
    // shifts all later ones.
    ASSERT_EQ(c.size(), 20u);
    EXPECT_EQ(c[0].kind, CommandKind::Wait);
    EXPECT_EQ(c[0].line, 3);
    // The source keeps the line as written, but without the trailing comment and the blanks before
    // it.
    EXPECT_EQ(c[0].source, "wait 5.5");
    EXPECT_DOUBLE_EQ(c[0].numbers.at(0), 5.5);
    EXPECT_EQ(c[1].count, 3);
    EXPECT_EQ(c[2].kind, CommandKind::TapObject);
    EXPECT_EQ(c[2].name, "MenuARButton");
    EXPECT_EQ(c[3].kind, CommandKind::TapPoint);
    EXPECT_EQ(c[3].numbers, (std::vector<double>{10, 20.5}));
    EXPECT_EQ(c[4].numbers, (std::vector<double>{1, 2, 3, 4, 0.5}));
    EXPECT_EQ(c[5].kind, CommandKind::Pinch);
    // For touch commands the finger goes into count, and numbers holds the position alone. That is
    // why "touch-up 1", which gives no position, has empty numbers.
    EXPECT_EQ(c[6].count, 1);
    EXPECT_EQ(c[7].kind, CommandKind::TouchUp);
    EXPECT_TRUE(c[7].numbers.empty());
    EXPECT_EQ(c[8].device, engine::DeviceOrientation::FaceUp);
    // Asserted rather than expected, because the next lines dereference the optional.
    ASSERT_TRUE(c[9].pose.has_value());
    EXPECT_FLOAT_EQ(c[9].pose->z, -0.4f);
    EXPECT_FLOAT_EQ(c[9].pose->roll, 30.0f);
    EXPECT_EQ(c[10].kind, CommandKind::CardShow);
    // A show without numbers still carries a pose, filled with the defaults of CardPose.
    EXPECT_FLOAT_EQ(c[10].pose->z, CardPose{}.z);
    EXPECT_EQ(c[11].kind, CommandKind::CardHide);
    EXPECT_EQ(c[12].key, "version 0.1.0");
    EXPECT_EQ(c[13].key, "transform.localEulerAngles.z");
    // JSON numbers compare by value, so this holds whether 90 was stored as an integer or as a
    // floating-point number.
    EXPECT_EQ(c[13].value, 90);
    EXPECT_EQ(c[13].tolerance, 0.5);
    EXPECT_EQ(c[14].name, "@screen");
    EXPECT_EQ(c[14].value, "landscape-left");
    EXPECT_EQ(c[15].value, nlohmann::json::parse("[0,0,1080,1920]"));
    EXPECT_EQ(c[16].orientation, engine::ScreenOrientation::AutoRotation);
    EXPECT_EQ(c[17].name, "(singleton) BackKeyHandler");
    // The key has its escapes resolved, while the source of the same command still shows the
    // backslashes.
    EXPECT_EQ(c[17].key, "say \"hi\"");
    EXPECT_EQ(c[17].source, "expect text \"(singleton) BackKeyHandler\" \"say \\\"hi\\\"\"");
    // A dump without a file name is told apart by its empty name.
    EXPECT_TRUE(c[18].name.empty());
    EXPECT_EQ(c[19].name, "out/tree.json");
}

// [SECTION] lines that do not

struct BadLine {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only, as GoogleTest demands.
    const char* name;
    const char* line;
    const char* message;  // a part of the error
};

// GoogleTest finds this function through the namespace of BadLine and uses it to show the
// parameter. Without it a failure would print the struct as raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) {
    *os << c.name << " (" << c.line << ")";
}

// Each message is a fragment searched for anywhere in the error, so it can stop before the part
// that does not matter to the row. A row should break one rule only, since a second error fails
// the test. Take GestureHalfAFinger: a gesture has 1 argument for the seconds plus 5 per finger,
// so 6 or 11 would fit, and its 8 do not. Rows on limits often sit just outside a value that
// NumbersAtTheLimitsAreTaken accepts, such as 1000001 frames against 1000000.
const BadLine BAD_LINES[] = {
    {"UnknownCommand", "wiat 3", "unknown command 'wiat'; nearest: 'wait'"},
    {"UnknownExpectation", "expect txt SplashCanvas \"a\"", "unknown command 'expect txt'"},
    {"BareExpect", "expect", "'expect' needs what to expect"},
    {"MissingArgument", "drag 1 2 3 4", "'drag' takes X0 Y0 X1 Y1 SECONDS; found 4 arguments"},
    {"TooMany", "back now", "'back' takes no arguments; found 1 argument"},
    {"TapForms", "tap 1 2 3", "'tap' takes NAME, or X Y"},
    {"NotANumber", "wait soon", "SECONDS must be a number, not 'soon'"},
    {"QuotedNumber", "wait \"5\"", "SECONDS must be a number"},
    {"NegativeSeconds", "wait -1", "SECONDS must be at least 0"},
    {"NotFinite", "tap inf 3", "must be a number, not 'inf'"},
    {"FractionalFrames", "frames 2.5", "N must be a whole number"},
    {"FingerRange", "touch-down 12 1 1", "FINGER must be a whole number from 0 to 9"},
    {"TouchUpHalfPosition", "touch-up 0 5", "'touch-up' takes FINGER [X Y]"},
    {"UnknownObject", "tap MenuArButon", "unknown object name 'MenuArButon'"},
    {"NearestObject", "expect active SplashVersonLabel", "nearest: 'SplashVersionLabel'"},
    {"UnknownPath", "expect active SplashCanvas/Nothing", "unknown object name"},
    {"UnknownScene", "expect scene Splsh", "unknown scene 'Splsh'; the scenes are 'Splash'"},
    {"ReservedNameOnlyForProperties", "expect active @screen", "unknown object name '@screen'"},
    {"BadDevice", "device sideways", "'device' takes one of portrait|"},
    {"UnknownDevice", "device unknown", "'device' takes one of"},
    {"BadOrientation", "expect orientation face-up", "'expect orientation' takes one of"},
    {"CardAction", "card trex wave", "'wave' is neither show nor hide"},
    {"CardPose", "card trex show 1 2", "takes no pose, X Y Z, or X Y Z YAW PITCH ROLL"},
    {"CardHideArgs", "card trex hide 1", "'card' takes NAME show"},
    {"ScreenshotNotPng", "screenshot shot.jpg", "its name ends in .png"},
    {"AbsolutePath", "screenshot /tmp/x.png", "must be a relative path"},
    {"EscapingPath", "dump ../../etc/x", "may not leave the run's folder"},
    {"EscapingGlob", "expect file a/../../*", "may not leave the run's folder"},
    {"HomePath", "expect file ~/x", "must be a relative path"},
    // A file is named by its own name: "." and "dir/" name folders, refused before the run
    // (not at the write, as a path leading out of the folder).
    {"DumpTheFolder", "dump .",
     "the dump file must name a file inside the run's folder; '.' names a folder"},
    {"DumpIntoAFolder", "dump trees/", "'trees/' names a folder"},
    {"DumpADotBelow", "dump trees/.", "'trees/.' names a folder"},
    {"ScreenshotTheFolder", "screenshot shots/", "the screenshot file must name a file"},
    {"FilePatternOfAFolder", "expect file Morvanta/", "the file pattern must name a file"},
    {"Unterminated", "expect log \"never closed", "a quoted word is not closed"},
    {"BadEscape", "expect log \"a\\qb\"", "unknown escape \\q"},
    {"QuoteInWord", "expect log ab\"c\"", "a quote inside a word"},
    {"GluedQuote", "expect log \"ab\"c", "must be followed by a blank"},
    {"EmptyLogText", "expect no-log \"\"", "cannot be empty"},
    {"ListenersCount", "expect listeners MenuARButton many", "N must be a number"},
    {"PropertyKey", "expect property MenuARButton a..b 1", "KEY is a dotted path"},
    {"ToleranceOnText", "expect property MenuARButton text hello 0.1",
     "a TOLERANCE applies to numbers"},
    {"NegativeTolerance", "expect property MenuARButton opacity 1 -0.1",
     "TOLERANCE must be at least 0"},
    {"SoundWithoutClip", "expect sound", "'expect sound' takes CLIP; found 0 arguments"},
    {"EmptyClip", "expect sound \"\"", "CLIP is a sound's name"},
    {"NoSoundWithClip", "expect no-sound trex_growl",
     "'expect no-sound' takes no arguments; found 1 argument"},
    // Numbers are plain decimals in a stated range: times beyond an hour, coordinates beyond
    // 100000 pixels and values nested deeper than 32 are refused before anything runs.
    {"HexSeconds", "wait 0x10", "SECONDS must be a number, not '0x10' (plain decimals"},
    {"NanSeconds", "wait nan", "SECONDS must be a number, not 'nan'"},
    {"BlankInNumber", "tap \" 5\" 5", "must be a number"},
    {"SecondsBeyondAnHour", "wait 1e10", "SECONDS must be at most 3600, not '1e10'"},
    {"DragBeyondAnHour", "drag 1 2 3 4 1e12", "SECONDS must be at most 3600, not '1e12'"},
    {"PinchBeyondAnHour", "pinch 500 500 10 20 3600.5", "SECONDS must be at most 3600"},
    {"FramesBeyondTheLimit", "frames 1000001", "N must be a whole number from 0 to 1000000"},
    {"CoordinateBeyondTheLimit", "tap 1e300 3",
     "a screen coordinate must be at most 100000, not '1e300'"},
    {"NegativeCoordinateBeyondTheLimit", "touch-down 0 5 -100001",
     "a screen coordinate must be at least -100000"},
    {"FingerDistanceBeyondTheLimit", "pinch 500 500 10 1e9 1",
     "a finger distance must be at most 100000"},
    {"CardBeyondTheLimit", "card trex show 0 0 -1e9", "a card's position (metres) must be at"},
    {"CardTurnBeyondTheLimit", "card trex show 0 0 -0.3 1e6 0 0",
     "a card's turn (degrees) must be at most 3600"},
    {"ToleranceBeyondTheLimit", "expect property MenuARButton opacity 1 1e300",
     "TOLERANCE must be at most 1e+09"},
    {"CallWithoutOperation", "call MenuARButton", "'call' takes NAME OPERATION [VALUE]"},
    {"CallUnknownObject", "call MenuArButon Button.Click", "unknown object name 'MenuArButon'"},
    {"CallUnknownOperation", "call MenuARButton Button.Clik",
     "'MenuARButton' answers no operation 'Button.Clik'; nearest: 'Button.Click'"},
    {"CallOperationOfAnotherKind", "call MenuARButton Label.Click", "answers no operation"},
    {"CallNoOperations", "call SplashVersionLabel Click",
     "'SplashVersionLabel' answers no operation by name"},
    {"CallNeedsItsValue", "call SplashCanvas Initialize",
     "FactsViewController.Initialize takes a VALUE: call SplashCanvas Initialize VALUE"},
    {"CallTakesNoValue", "call SplashCanvas OnLeft 1", "FactsViewController.OnLeft takes no value"},
    {"CallBadOperation", "call MenuARButton .Click", "OPERATION is Kind.Operation"},
    {"CallTwoDots", "call MenuARButton a.b.c", "OPERATION is Kind.Operation"},
    {"GestureShort", "gesture 0.5 0 1 2 3",
     "'gesture' takes SECONDS, then FINGER X0 Y0 X1 Y1 for each finger; found 5 arguments"},
    {"GestureHalfAFinger", "gesture 0.5 0 1 2 3 4 1 5", "found 8 arguments"},
    {"GestureFingerTwice", "gesture 0 1 1 1 1 1 1 2 2 2 2", "finger 1 is given twice"},
    {"GestureFingerTen", "gesture 0 10 1 1 1 1", "FINGER must be a whole number from 0 to 9"},
    {"GestureBeyondAnHour", "gesture 3601 0 1 1 1 1", "SECONDS must be at most 3600"},
    {"GestureCoordinate", "gesture 1 0 1 1 1 1e6", "a screen coordinate must be at most 100000"},
    {"TapTogetherOne", "tap-together MenuARButton",
     "'tap-together' takes 2 to 10 objects, one finger each"},
    {"TapTogetherUnknown", "tap-together MenuARButton MenuArButon",
     "unknown object name 'MenuArButon'"},
    {"TimeScaleBeyondTheLimit", "time-scale 101", "SCALE must be at most 100"},
    {"NegativeTimeScale", "time-scale -1", "SCALE must be at least 0"},
    {"ClockWithoutTime", "clock 2024-03-05", "'clock' takes YYYY-MM-DD HH:MM:SS; found 1"},
    {"ClockShortDate", "clock 2024-3-5 10:00:00", "'clock' takes a date YYYY-MM-DD"},
    {"ClockNoSuchDay", "clock 2023-02-29 10:00:00", "not '2023-02-29'"},
    {"ClockYearZero", "clock 0000-01-01 10:00:00", "from year 0001"},
    {"ClockHour24", "clock 2024-03-05 24:00:00", "'clock' takes a time HH:MM:SS on the 24-hour"},
    {"ClockMinute60", "clock 2024-03-05 10:60:00", "not '10:60:00'"},
    {"ClockTwelveHour", "clock 2024-03-05 7:41:09PM", "'clock' takes a time"},
    {"AmPmEmpty", "am-pm \"\" PM", "a day-period designator is a word"},
    {"AmPmPath", "am-pm AM ../PM", "not '../PM'"},
    {"FileCount", "expect file Morvanta/*.jpg some", "N must be a number"},
    {"NoFileCount", "expect no-file Morvanta/*.jpg 1", "'expect no-file' takes GLOB; found 2"},
    {"JpegArguments", "expect jpeg Morvanta.jpg 1080 1920",
     "'expect jpeg' takes GLOB WIDTH HEIGHT QUALITY"},
    {"JpegQuality", "expect jpeg Morvanta.jpg 1080 1920 101",
     "QUALITY must be a whole number from 1 to 100"},
    {"JpegWidth", "expect jpeg Morvanta.jpg 0 1920 100",
     "WIDTH must be a whole number from 1 to 65535"},
    {"ReplacedEscaping", "expect replaced ../x", "may not leave the run's folder"},
    {"LengthNotANumber", "expect length MenuARButton a many", "N must be a number"},
    {"NegativeLength", "expect length MenuARButton a -1", "N must be a whole number from 0"},
    {"LengthKey", "expect length MenuARButton .a 1", "KEY is a dotted path"},
    {"ContainsWithoutValue", "expect contains MenuARButton a",
     "'expect contains' takes NAME KEY VALUE [TOLERANCE]; found 2 arguments"},
    {"AnOpenList", "expect property MenuARButton a [\"x\", \"y\"",
     "a list or an object is not closed"},
    {"AQuoteAfterAList", "expect property MenuARButton a [1]\"x\"", "a quote inside a word"},
    {"ValueNestedTooDeep",
     "expect property MenuARButton a "
     "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
     "VALUE nests lists and objects more than 32 deep"},
};

// Empty because the tests need no set-up; it only ties the BadLine parameter to the suite.
class ScenarioParserBadLine : public testing::TestWithParam<BadLine> {};

TEST_P(ScenarioParserBadLine, IsRejectedWithItsLineAndReason) {
    ScenarioScript s = ParseOne(std::string("wait 1\n") + GetParam().line);
    ASSERT_EQ(s.errors.size(), 1u) << GetParam().line;
    // The good command may be kept or dropped once there is an error, but the bad line must not
    // add one.
    EXPECT_TRUE(s.commands.size() <= 1);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. It also checks that the line number directly follows the script's name.
    EXPECT_EQ(s.errors[0].rfind("t.scenario:2: ", 0), 0u) << s.errors[0];
    EXPECT_NE(s.errors[0].find(GetParam().message), std::string::npos) << s.errors[0];
    // Refused scripts run nothing and end with their own exit code.
    std::ostringstream out;
    // Messages go to a stream of their own, so the summary can be checked apart from the run's
    // normal output.
    std::ostringstream messages;
    EXPECT_EQ(ScenarioRunner({}, out, messages).Run(s), ScenarioRunner::EXIT_UNREADABLE);
    // One error is worded in the singular. The plural form, with the note that reading stopped, is
    // checked in ReadingStopsAfterABoundedNumberOfErrors.
    EXPECT_NE(messages.str().find("1 error; nothing was run"), std::string::npos) << messages.str();
}

// The lambda replaces the default numeric suffix with the row's name, giving for example
// Lines/ScenarioParserBadLine.IsRejectedWithItsLineAndReason/UnknownCommand, which can be picked
// with a test filter.
INSTANTIATE_TEST_SUITE_P(Lines, ScenarioParserBadLine, testing::ValuesIn(BAD_LINES),
                         [](const auto& info) { return std::string(info.param.name); });

// The limits are inclusive: 3600 seconds, 0 seconds, 1000000 frames and coordinates of 100000
// either way all pass. A change that makes a comparison strict fails here, while one that loosens
// a limit fails in the table of bad lines.
TEST(ScenarioParser, NumbersAtTheLimitsAreTaken) {
    ScenarioScript s = ParseOne(
        "wait 3600\nwait 0\nframes 1000000\ntap -100000 100000\ndrag .5 -1e3 +2 3E2 1.5e3\n"
        "expect property MenuARButton a "
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]\n"
        "expect property MenuARButton a \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"\n");
    ASSERT_TRUE(s.Ok()) << s.errors.front();
    // Index 4 is the drag line. It covers the accepted spellings of a decimal: no digit before the
    // point (.5), a plus sign (+2), and exponents with a small or a capital letter (-1e3 is -1000,
    // 3E2 is 300).
    EXPECT_EQ(s.commands[4].numbers, (std::vector<double>{0.5, -1000, 2, 300, 1500}));
    // The quoted brackets are never closed, so reading them as JSON would fail. Quoting skips both
    // that reading and the depth limit.
    EXPECT_TRUE(s.commands[6].value.is_string()) << "a quoted value is text, however it looks";
}

// Comparing a huge word with all known names would be costly, and repeating it in full would flood
// the output. The same word is used once as an object name and once as a command, because both
// errors have to stay short.
TEST(ScenarioParser, ALongUnknownNameGetsNoSuggestionsAndIsShownShort) {
    std::string name(100000, 'x');
    ScenarioScript s = ParseOne("tap " + name + "\n" + name + "\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_NE(s.errors[0].find("unknown object name 'xxxx"), std::string::npos);
    // The shortened name is followed by its true length, so the reader can still tell what was
    // found.
    EXPECT_NE(s.errors[0].find("...' (100000 characters) (no scene builds it)"), std::string::npos)
        << s.errors[0].substr(0, 200);
    EXPECT_EQ(s.errors[0].find("nearest"), std::string::npos);
    EXPECT_LT(s.errors[1].size(), 300u);
    EXPECT_TRUE(NameCatalogue::Nearest(name, {"x", "xx"}).empty());
    // A word of exactly MAX_COMPARED characters is still compared and gets its suggestion, so the
    // empty result above comes from the length.
    EXPECT_EQ(NameCatalogue::Nearest(std::string(NameCatalogue::MAX_COMPARED, 'x'), {"x"}).size(),
              1u);
}

TEST(ScenarioParser, AByteOrderMarkAtTheStartIsSkipped) {
    // The three bytes are the UTF-8 byte order mark that some editors write. A hex escape takes in
    // all hex digits that follow it, and it ends here because "w" is none. A command starting with
    // a letter from a to f, such as "card", would need a split literal.
    ScenarioScript s = ParseOne("\xEF\xBB\xBFwait 1\n");
    ASSERT_TRUE(s.Ok()) << s.errors.front();
    EXPECT_EQ(s.commands[0].kind, CommandKind::Wait);
    EXPECT_FALSE(ParseOne("wait 1\n\xEF\xBB\xBFwait 1\n").Ok()) << "only at the very start";
}

TEST(ScenarioParser, OnlyAPlainFileIsAScript) {
    // Declared first so that the folder exists for the whole test, including the large file
    // written at the end.
    testkit::TempDir dir;
    struct Case {
        fs::path file;
        // Covers a folder, a device and a path that does not exist. The device matters because
        // /dev/null can be opened and reads as empty, so without a check of the file's type it
        // would pass as a script with no commands.
        const char* error;
    } cases[] = {
        {dir.Path(), "is a folder, not a scenario file"},
        {"/dev/null", "is not a plain file, not a scenario file"},
        {dir.Path() / "missing.scenario", "cannot read the scenario file"},
    };
    for (const Case& c : cases) {
        ScenarioScript s = ScenarioParser().ParseFile(c.file);
        ASSERT_EQ(s.errors.size(), 1u) << c.file;
        // These errors concern the file as a whole, so the path is followed directly by the
        // reason, with no line number.
        EXPECT_EQ(s.errors[0].rfind(c.file.string() + ": ", 0), 0u) << s.errors[0];
        EXPECT_NE(s.errors[0].find(c.error), std::string::npos) << s.errors[0];
    }
    fs::path big = dir.Path() / "big.scenario";
    // One byte over the limit. The content is a single long comment, which is valid as a script,
    // so the size alone can be the reason for refusal. The unnamed stream is destroyed at the end
    // of this statement, which flushes and closes the file before it is parsed.
    std::ofstream(big) << std::string(ScenarioParser::MAX_SCRIPT_BYTES + 1, '#');
    // at() throws if the file was accepted after all, which fails the test instead of reading past
    // an empty list.
    EXPECT_NE(ScenarioParser().ParseFile(big).errors.at(0).find("is larger than a scenario can be"),
              std::string::npos);
}

// The catalogue used here holds no clips, yet trex_growl is accepted: clip names are not checked
// while parsing.
TEST(ScenarioParser, SoundsAreExpectedByClipName) {
    ScenarioScript s = ParseOne("expect sound trex_growl\nexpect no-sound\n");
    ASSERT_TRUE(s.Ok()) << s.errors.front();
    EXPECT_EQ(s.commands[0].kind, CommandKind::ExpectSound);
    EXPECT_EQ(s.commands[0].name, "trex_growl");
    EXPECT_EQ(s.commands[1].kind, CommandKind::ExpectNoSound);
    EXPECT_TRUE(s.commands[1].IsExpectation());
}

// Only the lines before the first command count as the header. The sample mixes a Windows line
// end, a comment between the options and trailing blanks, none of which may end the header or
// reach the text.
TEST(ScenarioParser, TheHeadersOptionsComeBeforeTheFirstCommand) {
    ScenarioScript s = ParseOne(
        "# options: --screen 720x1280\r\n"
        "# A comment between option lines.\n"
        "# options: --config-dir \"@DATA@/a b\"  \n"
        "wait 1\n"
        "# options: --fps 5\n");
    ASSERT_TRUE(s.Ok()) << s.errors.front();
    ASSERT_EQ(s.options.size(), 2u) << "an options line after a command is a plain comment";
    EXPECT_EQ(s.options[0].line, 1);
    // The text begins right after the colon, so the leading blank stays, while the carriage return
    // at the end is gone.
    EXPECT_EQ(s.options[0].text, " --screen 720x1280");
    EXPECT_EQ(s.options[1].line, 3);
    // Quotes and @DATA@ come through untouched; the parser neither splits nor expands the options.
    EXPECT_EQ(s.options[1].text, " --config-dir \"@DATA@/a b\"");
}

// The bad lines are 2, 3 and 5, with a good line between them, so reading has to go on after each
// error and keep the count right.
TEST(ScenarioParser, ReportsEveryBadLineNotOnlyTheFirst) {
    ScenarioScript s = ParseOne("wait 1\nfly\nexpect scene Nowhere\nframes 2\ntap\n");
    ASSERT_EQ(s.errors.size(), 3u);
    EXPECT_EQ(s.errors[0].rfind("t.scenario:2:", 0), 0u);
    EXPECT_EQ(s.errors[1].rfind("t.scenario:3:", 0), 0u);
    EXPECT_EQ(s.errors[2].rfind("t.scenario:5:", 0), 0u);
}

TEST(ScenarioParser, ReadingStopsAfterABoundedNumberOfErrors) {
    // A file that is no scenario (every line an unknown name) costs a search for the nearest
    // names per error: reading stops once there are enough to fix first.
    std::string text;
    // Far more bad lines than the bound, so the parser has to stop by itself long before the end.
    for (int i = 0; i < 1000; ++i) {
        text += "tap NoSuchButton" + std::to_string(i) + "\n";
    }
    ScenarioScript s = ParseOne(text);
    ASSERT_EQ(s.errors.size(), ScenarioParser::MAX_ERRORS);
    EXPECT_EQ(s.errors.back().rfind("t.scenario:20: unknown object name 'NoSuchButton19'", 0), 0u)
        << s.errors.back();
    EXPECT_EQ(s.stoppedAtLine, 20);
    std::ostringstream out;
    std::ostringstream messages;
    EXPECT_EQ(ScenarioRunner({}, out, messages).Run(s), ScenarioRunner::EXIT_UNREADABLE);
    EXPECT_NE(messages.str().find("t.scenario: 20 errors, reading stopped after line 20; nothing "
                                  "was run\n"),
              std::string::npos)
        << messages.str();
    // Exactly as many errors as the bound, at the end of the script: read whole.
    s = ParseOne(text.substr(0, text.find("tap NoSuchButton20")));
    EXPECT_EQ(s.errors.size(), ScenarioParser::MAX_ERRORS);
    // Zero means the script was read to its end. The shortened text holds buttons 0 to 19, which
    // is 20 errors on 20 lines, so reaching the bound on the last line does not count as stopping
    // early.
    EXPECT_EQ(s.stoppedAtLine, 0);
}

// With no catalogue there is nothing to look names up in, so a misspelt object or scene passes at
// this stage.
TEST(ScenarioParser, WithoutACatalogueAnyNameIsTaken) {
    ScenarioScript s = ScenarioParser().Parse("tap Whatever\nexpect scene Anything\n", "t");
    EXPECT_TRUE(s.Ok());
}

TEST(ScenarioParser, CardsAreCheckedOnceTheCameraNamesThem) {
    NameCatalogue names = SmallCatalogue();
    // An empty card list means the cards are not known, not that there are none, so any card name
    // is accepted. The first AddCard turns the check on.
    EXPECT_TRUE(ScenarioParser(&names).Parse("card anything show\n", "t").Ok());
    names.AddCard("trex");
    names.AddCard("spinosaurus");
    ScenarioScript s = ScenarioParser(&names).Parse("card trex hide\ncard rex show\n", "t");
    ASSERT_EQ(s.errors.size(), 1u);
    // The cards are listed alphabetically although trex was added first, so the message does not
    // depend on the order of registration.
    EXPECT_NE(s.errors[0].find(
                  "unknown card 'rex'; nearest: 'trex' (the cards are 'spinosaurus', 'trex')"),
              std::string::npos)
        << s.errors[0];
}

TEST(ScenarioParser, AnUnreadableFileIsOneErrorNamingIt) {
    // The parent folder is missing as well, and that too has to end as one ordinary error.
    ScenarioScript s = ScenarioParser().ParseFile("/nonexistent/dir/x.scenario");
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].find("/nonexistent/dir/x.scenario: cannot read"), std::string::npos);
}

// A bare word is read as JSON when it is valid JSON and kept as text otherwise; a quoted word is
// always text. The comparisons respect the JSON type: the boolean true and the string "true" are
// different values, so the first and third lines must not give the same result.
TEST(ScenarioParser, ValuesAreJsonOrWords) {
    NameCatalogue names = SmallCatalogue();
    ScenarioScript s = ScenarioParser(&names).Parse(
        "expect property MenuARButton a true\n"
        "expect property MenuARButton a 1e2\n"
        "expect property MenuARButton a \"true\"\n"
        "expect property MenuARButton a portrait\n"
        "expect property MenuARButton a null\n",
        "t");
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(s.commands[0].value, true);
    EXPECT_EQ(s.commands[1].value, 100.0);
    EXPECT_EQ(s.commands[2].value, "true");
    EXPECT_EQ(s.commands[3].value, "portrait");
    EXPECT_TRUE(s.commands[4].value.is_null());
}

// [SECTION] words

TEST(ScenarioParser, TokenizeStopsAtACommentOnlyOutsideQuotes) {
    // The same list serves all the calls below. The sizes hold only if Tokenize starts it afresh
    // each time: the second call expects 2 tokens after the first left 3.
    std::vector<ScenarioParser::Token> tokens;
    std::string error;
    ASSERT_TRUE(ScenarioParser::Tokenize("expect log \"a # b\" # note", tokens, error));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2].text, "a # b");
    // This flag is what later tells a quoted "5" or "true" from a bare one.
    EXPECT_TRUE(tokens[2].quoted);
    ASSERT_TRUE(ScenarioParser::Tokenize("tap A#B", tokens, error));
    ASSERT_EQ(tokens.size(), 2u);  // a # inside a word is part of it
    EXPECT_EQ(tokens[1].text, "A#B");
    // A carriage return counts as a blank, so an empty line in a file with Windows line ends
    // yields no words.
    ASSERT_TRUE(ScenarioParser::Tokenize("  \t\r", tokens, error));
    EXPECT_TRUE(tokens.empty());
    // An empty pair of quotes is still a word, which lets a command see an empty argument and
    // refuse it by its own rule. In the last word the script's two backslashes become one and its
    // \n becomes a line break.
    ASSERT_TRUE(ScenarioParser::Tokenize("x \"\" \"a\\\\b\\n\"", tokens, error));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].text, "");
    EXPECT_EQ(tokens[2].text, "a\\b\n");
}

TEST(ScenarioParser, AWordThatOpensAListOrAnObjectRunsToItsClosingBracket) {
    std::vector<ScenarioParser::Token> tokens;
    std::string error;
    ASSERT_TRUE(ScenarioParser::Tokenize(
        "x [\"TRIGGER_WALK\", \"a ] # b\", \"q\\\"\"] {\"k\": [1, {\"n\": 2}]} [0-9]*.jpg # note",
        tokens, error))
        << error;
    ASSERT_EQ(tokens.size(), 4u);
    // Blanks, the closing bracket and the # inside the quoted strings do not end the word, and the
    // escaped quote does not end its string. The text is kept exactly as written, escapes
    // included, because it is still to be read as JSON.
    EXPECT_EQ(tokens[1].text, "[\"TRIGGER_WALK\", \"a ] # b\", \"q\\\"\"]");
    // The word contains quotes but does not start with one, so it counts as bare; as a quoted word
    // it would be taken for plain text.
    EXPECT_FALSE(tokens[1].quoted);
    EXPECT_EQ(tokens[2].text, "{\"k\": [1, {\"n\": 2}]}");
    EXPECT_EQ(tokens[3].text, "[0-9]*.jpg") << "a pattern goes on after its brackets";

    // The same rule seen through the whole parser: a list or an object with blanks inside arrives
    // as one VALUE and is turned into JSON.
    NameCatalogue names = SmallCatalogue();
    ScenarioScript s = ScenarioParser(&names).Parse(
        "expect property MenuARButton AnimationController.triggers [\"TRIGGER_WALK\", \"A B\"]\n"
        "expect contains MenuARButton components {\"kind\": \"Button\"}\n"
        "expect length MenuARButton components 3\n",
        "t");
    ASSERT_TRUE(s.Ok()) << s.errors.front();
    EXPECT_EQ(s.commands[0].value, nlohmann::json::parse("[\"TRIGGER_WALK\", \"A B\"]"));
    EXPECT_EQ(s.commands[0].source,
              "expect property MenuARButton AnimationController.triggers [\"TRIGGER_WALK\", "
              "\"A B\"]");
    EXPECT_EQ(s.commands[1].kind, CommandKind::ExpectContains);
    EXPECT_EQ(s.commands[1].value, nlohmann::json::parse("{\"kind\": \"Button\"}"));
    EXPECT_EQ(s.commands[2].kind, CommandKind::ExpectLength);
    // The expected length is kept in count, the field that also holds frames and fingers, and not
    // in value.
    EXPECT_EQ(s.commands[2].count, 3);
}

// The section of docs/scenarios.md that lists a group's commands, up to the next heading.
std::string DocSection(const std::string& doc, CommandGroup group) {
    const char* heading = "";
    // A group's heading has to match the document letter for letter, so renaming one there means
    // changing it here.
    switch (group) {
        case CommandGroup::Time:
            heading = "### Time";
            break;
        case CommandGroup::Touch:
            heading = "### Touch";
            break;
        case CommandGroup::KeysAndDevice:
            heading = "### Keys and device";
            break;
        case CommandGroup::Calls:
            heading = "### Calls";
            break;
        case CommandGroup::Cards:
            heading = "### Cards";
            break;
        case CommandGroup::Output:
            heading = "### Output";
            break;
        case CommandGroup::Expectations:
            heading = "### Expectations";
            break;
    }
    // The line breaks on both sides make this match a whole line: "### Time" is found neither
    // within "#### Time" nor at the start of a longer heading.
    size_t start = doc.find(std::string("\n") + heading + "\n");
    if (start == std::string::npos) {
        // An empty result tells the caller that the section is missing.
        return {};
    }
    // start is the line break before the heading itself, so the search begins one character later;
    // otherwise it would find this same heading again. A heading of any level ends the section,
    // and the last section runs to the end of the document.
    size_t end = doc.find("\n#", start + 1);
    return doc.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(ScenarioParser, EveryCommandIsDocumentedInItsSection) {
    // The document is reached from the test data folder, so the result does not depend on the
    // directory the tests are started from.
    std::ifstream in(std::string(MORVANTA_TEST_DATA_DIR) + "/../../docs/scenarios.md");
    ASSERT_TRUE(in) << "docs/scenarios.md";
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string doc = buffer.str();
    // The loop runs over the command table itself, so a command added there without documentation
    // fails here. Only the first characters of the usage, as many as form.words has, are looked
    // up; the arguments after them may be worded differently in the document.
    for (const CommandForm& form : Commands()) {
        std::string section = DocSection(doc, form.group);
        ASSERT_FALSE(section.empty()) << UsageOf(form);
        // The command as the documentation writes it: "`expect property NAME ...", "`device
        // portrait|...".
        EXPECT_NE(section.find("`" + UsageOf(form).substr(0, std::string(form.words).size())),
                  std::string::npos)
            << UsageOf(form);
    }
    // The list of what may follow a quit names exactly the commands the table allows.
    std::string listed = "`" + CommandsAfterQuit() + "`.";
    // Puts every name in backticks of its own, as the document does: "`a, b and c`." becomes "`a`,
    // `b` and `c`.".
    for (const char* separator : {", ", " and "}) {
        std::string quoted = std::string("`") + separator + "`";
        for (size_t at = 0; (at = listed.find(separator, at)) != std::string::npos;) {
            listed.replace(at, std::string(separator).size(), quoted);
            // The replacement contains the separator, so the search has to continue behind it;
            // otherwise it would find the same place forever.
            at += quoted.size();
        }
    }
    // The list must directly follow that phrase and stand on one line, because the text built
    // above has no line breaks.
    EXPECT_NE(doc.find("any other command fails:\n" + listed), std::string::npos) << listed;
}

TEST(ScenarioParser, UsagesListEveryCommand) {
    const auto& usages = ScenarioParser::Usages();
    // The first usage is pinned as well, so the order of the list matters and not only its
    // content.
    EXPECT_EQ(usages.front(), "wait SECONDS");
    EXPECT_NE(std::find(usages.begin(), usages.end(), "expect property NAME KEY VALUE [TOLERANCE]"),
              usages.end());
    EXPECT_NE(std::find(usages.begin(), usages.end(), "expect quit"), usages.end());
}

}  // namespace
