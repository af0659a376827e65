/*
 * Draws cards onto a desk image at known placements, runs the detector on the grey frame and
 * checks how far the corners it finds lie from the true ones. Homographies are compared through
 * the four corners they map, which gives an error in pixels. The synthetic cases share one lazily
 * built fixture, which holds the card images and the models made from them. Further tests feed in
 * scenes without a known card, hand-made quads for the outline check, and sample photographs whose
 * tests are skipped when the images are not installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include <opencv2/core/persistence.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/SyntheticScene.h"
#include "tracking/cv/tracker/HomographyRefiner.h"
#include "tracking/cv/tracker/TargetDetector.h"

namespace {

using tracking::cv::TargetDetector;
using tracking::cv::TargetModel;
using tracking_test::CornerError;
using tracking_test::Corners;
using tracking_test::Placement;

// One card model shared by the cases (building it is the slow part).
class DetectionFixture {
public:
    // The function-local static is built on the first call and lives until the program ends, so
    // the model pointers passed to Detect stay valid in each test.
    static DetectionFixture& Get() {
        static DetectionFixture fixture;
        return fixture;
    }
    ::cv::Mat card = tracking_test::MakeCard(11);
    ::cv::Mat otherCard = tracking_test::MakeCard(12);
    ::cv::Mat desk = tracking_test::MakeDesk(3);
    // Members are initialised in the order they are declared, so both card images must stay above
    // the models built from them.
    TargetModel model{tracking_test::BuildTarget(card, "card"), "target-0"};
    TargetModel otherModel{tracking_test::BuildTarget(otherCard, "other"), "target-1"};
};

struct Case {
    // Also becomes the last part of the gtest case name, so it must be unique within the table and
    // use only letters and digits.
    const char* name;
    Placement placement;
    tracking_test::Look look;
};

// gtest finds this by argument-dependent lookup and prints the case name on failure; without it
// the parameter would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Sizes from a fifth of the frame width up to filling it, any in-plane rotation, tilts to 60°,
// blur, noise and light changes, and a small tilted card that gives only a few dozen matches (so
// the RANSAC fit runs on few samples). Corner error after refinement must be sub-pixel: the binary
// features alone are only good to about 2 px.
const Case kCases[] = {
    {"FaceOn", {{320, 240}, 300, 0, 0, 0}, {}},
    {"FifthOfTheWidth", {{250, 200}, 128, 0, 0, 0}, {}},
    {"SmallAndTiltedFewMatches", {{300, 220}, 110, 15, 45, 0}, {}},
    {"FillingTheFrame", {{320, 240}, 600, 0, 0, 0}, {}},
    {"Rotated90", {{320, 240}, 260, 90, 0, 0}, {}},
    {"Rotated200", {{330, 250}, 260, 200, 0, 0}, {}},
    {"Rotated45", {{320, 240}, 240, 45, 0, 0}, {}},
    {"TiltedForward60", {{320, 240}, 320, 0, 60, 0}, {}},
    {"TiltedSideways55AndTurned", {{320, 240}, 300, 30, 0, 55}, {}},
    {"BlurredAndNoisy", {{300, 230}, 280, 10, 20, 0}, {4.0, 1.2, 1.0, 0.0, 5, {}}},
    {"DimLight", {{320, 240}, 280, -15, 0, 20}, {2.0, 0.0, 0.55, 10.0, 6, {}}},
    {"PartlyCovered",
     {{320, 240}, 300, 0, 0, 0},
     {2.0, 0.0, 1.0, 0.0, 8, ::cv::Rect(170, 150, 110, 200)}},
};

class Detection : public ::testing::TestWithParam<Case> {};

TEST_P(Detection, FindsTheCardWithSubPixelCorners) {
    DetectionFixture& f = DetectionFixture::Get();
    const Case& c = GetParam();
    // Maps card pixels to pixels of the 640x480 frame. The same matrix draws the card and supplies
    // the expected corners, so the two cannot drift apart.
    const ::cv::Matx33d truth =
        tracking_test::PlacementHomography(f.card.size(), {640, 480}, c.placement);
    const ::cv::Mat frame = tracking_test::Render(f.desk, {{&f.card, truth}}, c.look);
    ::cv::Mat grey;
    ::cv::cvtColor(frame, grey, ::cv::COLOR_BGR2GRAY);

    TargetDetector detector;
    // The position in this list is the index reported back: the card drawn is first, hence target
    // 0 below. The second model is a decoy that must not be reported.
    const auto found = detector.Detect(grey, {&f.model, &f.otherModel});
    // This has to be an ASSERT, because found[0] is read next and does not exist when the result
    // is empty.
    ASSERT_EQ(found.size(), 1u) << "the card, and only it";
    EXPECT_EQ(found[0].target, 0u);
    const auto expected = Corners(truth, f.card.size());
    // The homography found starts from the model's reference image, not from the card image.
    // CardToReference is applied first (rightmost), so the product goes from card pixels to frame
    // pixels, like truth.
    const auto actual =
        Corners(found[0].homography * tracking_test::CardToReference(f.card.size(), f.model.Data()),
                f.card.size());
    // Blur, strong noise and cover take some texture away from the alignment.
    const bool hard = c.look.blur > 0 || c.look.noise > 3 || c.look.occluder.area() > 0;
    // PartlyCovered, for example, has a 110x200 occluder, an area of 22000, and so gets the 1.0 px
    // limit.
    EXPECT_LT(CornerError(expected, actual), hard ? 1.0 : 0.6);
}

INSTANTIATE_TEST_SUITE_P(Synthetic, Detection, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DetectionNegative, FindsNothingOnAnEmptyDeskOrAnUnknownCard) {
    DetectionFixture& f = DetectionFixture::Get();
    TargetDetector detector;
    ::cv::Mat grey;
    ::cv::cvtColor(f.desk, grey, ::cv::COLOR_BGR2GRAY);
    // Both models are offered, so an empty result means that neither was matched to the bare desk
    // texture.
    EXPECT_TRUE(detector.Detect(grey, {&f.model, &f.otherModel}).empty());

    // Only cards 11 and 12 have models. Card 99 puts a real card outline and print in the frame,
    // which is a harder negative than the desk alone.
    const ::cv::Mat stranger = tracking_test::MakeCard(99);
    const ::cv::Mat frame = tracking_test::Render(
        f.desk, {{&stranger, tracking_test::PlacementHomography(stranger.size(), {640, 480}, {})}},
        {});
    ::cv::cvtColor(frame, grey, ::cv::COLOR_BGR2GRAY);
    EXPECT_TRUE(detector.Detect(grey, {&f.model, &f.otherModel}).empty());
}

TEST(DetectionNegative, OutlineCheckRejectsMirroredAndDegenerateQuads) {
    const ::cv::Size frame(640, 480);
    // Corners run top-left, top-right, bottom-right, bottom-left, with y pointing down. This quad
    // is 200x150 px and has a signed area of +30000; the mirrored one below covers the same pixels
    // but winds the other way, giving -30000.
    EXPECT_TRUE(TargetDetector::PlausibleOutline({{{100, 100}, {300, 100}, {300, 250}, {100, 250}}},
                                                 frame));
    EXPECT_FALSE(TargetDetector::PlausibleOutline(
        {{{300, 100}, {100, 100}, {100, 250}, {300, 250}}}, frame));  // mirrored
    // The edge from (100,100) to (300,250) meets the edge from (300,100) to (100,250) at
    // (200,175), and the two halves cancel to a signed area of zero.
    EXPECT_FALSE(TargetDetector::PlausibleOutline(
        {{{100, 100}, {300, 250}, {300, 100}, {100, 250}}}, frame));  // crossed
    // The winding is right here; only the size, 10x8 px, is at fault.
    EXPECT_FALSE(TargetDetector::PlausibleOutline(
        {{{100, 100}, {110, 100}, {110, 108}, {100, 108}}}, frame));  // too small
}

// [SECTION] real photographs of Debian's opencv-doc package

std::string SamplePath(const std::string& name) {
    // The directory is a macro set at compile time. An empty name yields the directory itself,
    // which the skip messages use.
    return std::string(MORVANTA_OPENCV_SAMPLES_DIR) + "/" + name;
}

TEST(DetectionPhotos, FindsTheGraffitiUnderAStrongViewpointChange) {
    const ::cv::Mat graf1 = ::cv::imread(SamplePath("graf1.png"), ::cv::IMREAD_GRAYSCALE);
    const ::cv::Mat graf3 = ::cv::imread(SamplePath("graf3.png"), ::cv::IMREAD_GRAYSCALE);
    ::cv::FileStorage truthFile(SamplePath("H1to3p.xml"), ::cv::FileStorage::READ);
    // imread reports an unreadable file by returning an empty Mat rather than throwing, so this
    // check turns absent samples into a skip instead of a failure.
    if (graf1.empty() || graf3.empty() || !truthFile.isOpened()) {
        GTEST_SKIP() << "opencv-doc sample images are not installed (" << SamplePath("") << ")";
    }
    ::cv::Mat truthMat;
    truthFile["H13"] >> truthMat;
    // The file opened but may lack the H13 node, which leaves the matrix empty. That counts as a
    // failure, not a skip.
    ASSERT_FALSE(truthMat.empty());
    const TargetModel model(tracking_test::BuildTarget(graf1, "graf"), "target-0");
    const ::cv::Matx33d cardToReference =
        tracking_test::CardToReference(graf1.size(), model.Data());
    TargetDetector detector;
    const auto found = detector.Detect(graf3, {&model});
    ASSERT_EQ(found.size(), 1u);
    // H13 takes graf1 pixels to graf3 pixels, so graf1 has to be the target and graf3 the frame
    // searched.
    const auto expected = Corners(::cv::Matx33d(truthMat), graf1.size());
    const auto actual = Corners(found[0].homography * cardToReference, graf1.size());
    double sum = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        // The distances are averaged, so one corner may exceed the limit: errors of 3, 1, 1 and
        // 0.5 px give 1.375 and pass.
        sum += std::hypot(expected[i].x - actual[i].x, expected[i].y - actual[i].y);
    }
    // The ground truth homography itself is good to about a pixel.
    EXPECT_LT(sum / 4.0, 1.5);
}

TEST(DetectionPhotos, FindsTheBoxInTheClutteredScene) {
    const ::cv::Mat box = ::cv::imread(SamplePath("box.png"), ::cv::IMREAD_GRAYSCALE);
    const ::cv::Mat scene = ::cv::imread(SamplePath("box_in_scene.png"), ::cv::IMREAD_GRAYSCALE);
    if (box.empty() || scene.empty()) {
        GTEST_SKIP() << "opencv-doc sample images are not installed (" << SamplePath("") << ")";
    }
    const TargetModel model(tracking_test::BuildTarget(box, "box"), "target-0");
    TargetDetector detector;
    const auto found = detector.Detect(scene, {&model});
    ASSERT_EQ(found.size(), 1u);
    // No ground truth comes with this pair: the box lies left of the centre, turned a little,
    // about 100 to 160 px wide in the 512x384 scene.
    const auto corners = Corners(found[0].homography, model.ReferenceSize());
    // The corner mean stands for the middle of the box; the wide limits only pin down which part
    // of the scene was matched.
    const ::cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    EXPECT_GT(centre.x, 80);
    EXPECT_LT(centre.x, 260);
    EXPECT_GT(centre.y, 120);
    EXPECT_LT(centre.y, 320);
    // Length of the top edge, measured along the edge so that turning the box does not shrink it:
    // a 120 px edge turned by 30° spans only 104 px in x.
    const double width = std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
    EXPECT_GT(width, 80);
    EXPECT_LT(width, 200);
    EXPECT_GT(found[0].similarity, 0.5);
}

}  // namespace
