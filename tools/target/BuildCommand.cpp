#include <cstdio>
#include <cstdlib>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "CommandLine.h"
#include "Commands.h"
#include "tracking/cv/targets/TargetBuilder.h"
#include "tracking/cv/targets/TargetRating.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace target_tool {

namespace {

constexpr const char* BUILD_HELP =
    "usage: morvanta-target build IMAGE --name NAME --width-mm W -o FILE\n"
    "\n"
    "Makes the tracker data file FILE from the card image IMAGE (PNG, JPEG, ...).\n"
    "  --name NAME     target name the tracker reports (1 to 64 characters)\n"
    "  --width-mm W    printed width of the card image in millimetres\n"
    "  -o FILE         the tracker data file to write (replaced atomically)\n";

}  // namespace

int RunBuild(int argc, char** argv) {
    CommandLine line;
    std::string error;
    if (!line.Parse(argc, argv, 2, {"--name", "--width-mm", "-o", "--help", "-h"}, {}, error)) {
        std::fprintf(stderr, "morvanta-target build: %s\n", error.c_str());
        return 2;
    }
    if (line.Has("--help") || line.Has("-h")) {
        std::fputs(BUILD_HELP, stdout);
        return 0;
    }
    if (line.Positional().size() != 1 || !line.Has("--name") || !line.Has("--width-mm") ||
        !line.Has("-o")) {
        std::fprintf(stderr,
                     "morvanta-target build: IMAGE, --name, --width-mm and -o are all "
                     "needed\n\n%s",
                     BUILD_HELP);
        return 2;
    }
    const std::string imagePath = line.Positional()[0];
    char* end = nullptr;
    const std::string widthText = line.Value("--width-mm");
    const float widthMm = std::strtof(widthText.c_str(), &end);
    if (end == widthText.c_str() || *end != '\0' || !(widthMm > 0.0f)) {
        std::fprintf(stderr,
                     "morvanta-target build: --width-mm wants a positive number, not '%s'\n",
                     widthText.c_str());
        return 2;
    }
    const ::cv::Mat image = ::cv::imread(imagePath, ::cv::IMREAD_UNCHANGED);
    if (image.empty()) {
        std::fprintf(stderr,
                     "morvanta-target build: cannot read the image %s (check the path and that "
                     "it is a PNG or JPEG file)\n",
                     imagePath.c_str());
        return 1;
    }
    ::cv::Mat eightBit = image;
    if (image.depth() != CV_8U) {
        image.convertTo(eightBit, CV_8U, image.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    }
    tracking::cv::TrackerData data;
    if (!tracking::cv::TargetBuilder::Build(eightBit, line.Value("--name"), widthMm, data, error)) {
        std::fprintf(stderr, "morvanta-target build: %s: %s\n", imagePath.c_str(), error.c_str());
        return 1;
    }
    const std::string out = line.Value("-o");
    if (!tracking::cv::TrackerDataFile::Write(out, data, error)) {
        std::fprintf(stderr, "morvanta-target build: %s\n", error.c_str());
        return 1;
    }
    const tracking::cv::TargetRating rating = tracking::cv::TargetRating::Rate(eightBit);
    std::printf(
        "%s: target '%s', %.1f mm wide, reference %dx%d, %zu features on %zu levels, "
        "rating %d/5\n",
        out.c_str(), data.name.c_str(), data.widthMm, data.reference.cols, data.reference.rows,
        data.FeatureCount(), data.levels.size(), rating.score);
    return 0;
}

}  // namespace target_tool
