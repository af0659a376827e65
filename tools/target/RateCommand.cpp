/*
 * Rates a card image and prints the verdict, for the rate sub-command. The image passes the same
 * header check, decoding and 8-bit conversion as in build, then goes to TargetRating, whose result
 * holds the score, the reasons and the outcome of each tried view. The report goes to stdout and
 * error messages to stderr.
 */
#include <cstdio>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "CommandLine.h"
#include "Commands.h"
#include "tracking/cv/camera/ImageFileHeader.h"
#include "tracking/cv/targets/TargetRating.h"

namespace target_tool {

namespace {

constexpr const char* RATE_HELP =
    "usage: morvanta-target rate IMAGE\n"
    "\n"
    "Rates how well the card image IMAGE will track, from 0 (not at all) to 5 (very well), by\n"
    "trying the tracker itself on it: views of the card as a camera meets them (from a fifth\n"
    "of the frame wide to filling it, tilted up to 60 degrees, turned, blurred, noisy, in dim\n"
    "light, a quarter covered), each found and followed as the app does. Names in plain words\n"
    "where it fails, and prints each view's outcome. A card rated below 2 is refused by build.\n"
    "IMAGE is PNG, JPEG or BMP, at most 8192 pixels a side and 50 million pixels (larger ones are\n"
    "refused before they are decoded).\n"
    "Exit code 0 when the image could be rated, 1 when it cannot be read.\n";

}  // namespace

// The exit code tells whether a rating could be made, not how good it is: a card rated 0 still
// returns 0. A script that wants the verdict has to read the printed score.
int RunRate(int argc, char** argv) {
    CommandLine line;
    std::string error;
    if (!line.Parse(argc, argv, 2, {"--help", "-h"}, {}, error)) {
        std::fprintf(stderr, "morvanta-target rate: %s\n", error.c_str());
        return 2;
    }
    if (line.Has("--help") || line.Has("-h")) {
        std::fputs(RATE_HELP, stdout);
        return 0;
    }
    if (line.Positional().size() != 1) {
        std::fprintf(stderr, "morvanta-target rate: one IMAGE is needed\n\n%s", RATE_HELP);
        return 2;
    }
    const std::string path = line.Positional()[0];
    ::cv::Size declared;
    // Looks at the file before imread does, so an image over the size limits is refused without
    // being decoded.
    if (!tracking::cv::ImageFileHeader::CheckDecodable(path, declared, error)) {
        std::fprintf(stderr, "morvanta-target rate: %s\n", error.c_str());
        return 1;
    }
    ::cv::Mat image = ::cv::imread(path, ::cv::IMREAD_UNCHANGED);
    if (image.empty()) {
        std::fprintf(stderr,
                     "morvanta-target rate: cannot read the image %s (check the path and that it "
                     "is a PNG or JPEG file)\n",
                     path.c_str());
        return 1;
    }
    if (image.depth() != CV_8U) {
        // Converting in place works because convertTo holds on to the source pixels while it
        // allocates the new 8-bit buffer. A 16-bit 65535 becomes 255.
        image.convertTo(image, CV_8U, image.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    }
    const tracking::cv::TargetRating rating = tracking::cv::TargetRating::Rate(image);
    std::printf("%s: rating %d/5\n", path.c_str(), rating.score);
    for (const std::string& reason : rating.reasons) {
        std::printf("  - %s\n", reason.c_str());
    }
    for (const tracking::cv::TargetTrial::Outcome& view : rating.trial.views) {
        // The order of the tests matters: misplaced is asked before found, so a view with both set
        // is reported as found in the wrong place and not as found, then lost.
        std::printf("  %-36s %s, corner error %.2f px\n", view.view->name,
                    view.followed    ? "found and followed"
                    : view.misplaced ? "found in the wrong place"
                    : view.found     ? "found, then lost"
                                     : "not found",
                    view.error);
    }
    // success is a fraction, so 0.85 prints as 85%.
    std::printf(
        "  found and followed in %.0f%% of the views, corner error %.2f px; features %d, "
        "contrast %.1f\n",
        rating.success * 100.0, rating.error, rating.features, rating.contrast);
    return 0;
}

}  // namespace target_tool
