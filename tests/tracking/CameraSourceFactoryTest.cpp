// The camera-source factory without OpenCV: which SOURCE kinds a program opens and the sentence
// that lists them.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tracking/CameraSourceFactory.h"

namespace tracking {
namespace {

using Kind = CameraSpec::Kind;

// An accepted row must carry an empty expected sentence, because the test compares the error in
// both outcomes; a refused row is matched character for character.
struct FactoryCase {
    const char* name;
    std::vector<Kind> kinds;  // what the program opens
    const char* source;
    bool accepted;
    const char* expected;  // the error sentence, whole, when refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FactoryCase; without it a failing case is printed as raw bytes.
void PrintTo(const FactoryCase& c, std::ostream* os) {
    *os << c.name << " (" << c.source << ")";
}

// Both lists must stand above CASES, whose rows copy them: objects in one source file are
// initialised from top to bottom.
const std::vector<Kind> SCRIPTED_ONLY = {Kind::Scripted};
// Four kinds give five forms in the expected sentences, since a webcam can be written as
// /dev/videoN or webcam:N.
const std::vector<Kind> FRAMES = {Kind::Folder, Kind::VideoFile, Kind::Webcam, Kind::Virtual};

// The word "nope" runs against both lists: the refusal is the same, but the forms offered after
// "use" follow the kinds given to the factory.
const FactoryCase CASES[] = {
    {"ScriptedOnlyTakesScripted", SCRIPTED_ONLY, "scripted", true, ""},
    {"ScriptedOnlyRefusesTheVirtualCamera", SCRIPTED_ONLY, "virtual", false,
     "camera source \"virtual\" is the virtual camera, which this build cannot open; use "
     "scripted"},
    {"ScriptedOnlyRefusesAWebcam", SCRIPTED_ONLY, "webcam:0", false,
     "camera source \"webcam:0\" is a webcam, which this build cannot open; use scripted"},
    {"AWordThatIsNoSource", SCRIPTED_ONLY, "nope", false,
     "camera source \"nope\" is not a valid source: no file or folder is called \"nope\" and it "
     "is none of the other forms; use scripted"},
    {"FramesRefuseScripted", FRAMES, "scripted", false,
     "camera source \"scripted\" is the scripted camera, which only the scenario runner has; use "
     "a folder of images, a video file, /dev/videoN, webcam:N or virtual"},
    {"FramesListEveryForm", FRAMES, "nope", false,
     "camera source \"nope\" is not a valid source: no file or folder is called \"nope\" and it "
     "is none of the other forms; use a folder of images, a video file, /dev/videoN, webcam:N or "
     "virtual"},
    {"FramesTakeTheVirtualCamera", FRAMES, "virtual?seed=3", true, ""},
    {"EmptyIsNoSource", FRAMES, "", false,
     "no camera source given; use a folder of images, a video file, /dev/videoN, webcam:N or "
     "virtual"},
};

class CameraSourceFactoryTest : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(CameraSourceFactoryTest, ChecksTheSourceAgainstTheKindsItOpens) {
    const FactoryCase& c = GetParam();
    CameraSpec parsed;
    std::string error;
    // EXPECT rather than ASSERT, so that a wrong verdict still lets the sentence be compared
    // below.
    EXPECT_EQ(CameraSourceFactory(c.kinds).Check(c.source, parsed, error), c.accepted) << error;
    EXPECT_EQ(error, c.expected);
}

// Row names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, CameraSourceFactoryTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraSourceFactory, ThisBuildAlwaysHasTheScriptedCameraAndListsItLast) {
    const CameraSourceFactory build = CameraSourceFactory::ForThisBuild();
    EXPECT_TRUE(build.Opens(Kind::Scripted));
    const std::string forms = build.Forms();
    // Only the last eight characters are compared, so the other forms may differ from build to
    // build.
    EXPECT_EQ(forms.substr(forms.size() - std::string("scripted").size()), "scripted") << forms;
}

}  // namespace
}  // namespace tracking
