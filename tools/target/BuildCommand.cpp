/*
 * Turns a card image into a tracker data file, for the build sub-command. Control runs through a
 * chain of checks from cheap to costly: arguments, output path, image header, decoded pixels,
 * built features, trial rating. A failed step prints its message to stderr and returns, so the
 * data file is written after everything before it has passed. The helpers report through one error
 * string, printed straight after the call that failed. Exit code 2 stands for bad arguments, 1 for
 * the image or the output.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "CommandLine.h"
#include "Commands.h"
#include "engine/OutputFile.h"
#include "tracking/cv/camera/ImageFileHeader.h"
#include "tracking/cv/targets/TargetBuilder.h"
#include "tracking/cv/targets/TargetRating.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace target_tool {

namespace {

constexpr const char* BUILD_HELP =
    "usage: morvanta-target build IMAGE --name NAME --width-mm W -o FILE\n"
    "\n"
    "Makes the tracker data file FILE from the card image IMAGE (PNG, JPEG or BMP, at most 8192\n"
    "pixels a side and 50 million pixels). An image the tracker cannot use (rated below 2 when\n"
    "the tracker is tried on it, see rate) is refused with the rating's reasons and nothing is\n"
    "written.\n"
    "  --name NAME     target name the tracker reports (1 to 64 bytes of UTF-8 text)\n"
    "  --width-mm W    printed width of the card image in millimetres\n"
    "  -o FILE         the tracker data file to write (replaced atomically)\n"
    "Exit code 0 when FILE was written, 1 for an image that cannot be used, 2 for bad arguments.\n";

}  // namespace

int RunBuild(int argc, char** argv) {
    CommandLine line;
    std::string error;
    // Parsing starts at index 2: argv[0] is the program and argv[1] the sub-command.
    if (!line.Parse(argc, argv, 2, {"--name", "--width-mm", "-o", "--help", "-h"}, {}, error)) {
        std::fprintf(stderr, "morvanta-target build: %s\n", error.c_str());
        return 2;
    }
    // Answered before the required arguments are checked, so --help works on its own.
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
    const std::string name = line.Value("--name");
    if (!tracking::cv::TrackerDataFile::ValidName(name)) {
        std::string shown;  // the bytes as given, those that are not plain ASCII as \xNN
        // The loop variable is unsigned because a negative char would be widened by %02x and no
        // longer fit the four characters and terminator of hex. The bytes 41 c3 84 are shown as
        // A\xc3\x84.
        for (unsigned char c : name) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += (c >= 0x20 && c < 0x7f) ? std::string(1, static_cast<char>(c)) : hex;
        }
        std::fprintf(stderr,
                     "morvanta-target build: --name wants 1 to 64 bytes of printable UTF-8 text "
                     "(the name the tracker reports), not '%s'\n",
                     shown.c_str());
        return 2;
    }
    char* end = nullptr;
    const std::string widthText = line.Value("--width-mm");
    const float widthMm = std::strtof(widthText.c_str(), &end);
    // An end still at the start means no number was read, as with an empty text; a leftover
    // character refuses 12mm. The negated comparison also refuses NaN, which a test for widthMm <=
    // 0 would let through.
    if (end == widthText.c_str() || *end != '\0' || !(widthMm > 0.0f)) {
        std::fprintf(stderr,
                     "morvanta-target build: --width-mm wants a positive number, not '%s'\n",
                     widthText.c_str());
        return 2;
    }
    const std::string out = line.Value("-o");
    // Tested ahead of decoding and rating, so an unusable path is told before the slow work.
    if (!engine::OutputFile::CheckPath(out, error)) {
        std::fprintf(stderr, "morvanta-target build: cannot write %s: %s\n", out.c_str(),
                     error.c_str());
        return 1;
    }
    ::cv::Size declared;
    // Has to come before imread, which would otherwise allocate and decode an oversized image
    // first.
    if (!tracking::cv::ImageFileHeader::CheckDecodable(imagePath, declared, error)) {
        std::fprintf(stderr, "morvanta-target build: %s\n", error.c_str());
        return 1;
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
    // Dividing by 257 maps the 16-bit range onto 8 bits exactly: 65535 becomes 255 and 25700
    // becomes 100. Other depths keep their values, rounded and clamped to 0..255.
    if (image.depth() != CV_8U) {
        image.convertTo(eightBit, CV_8U, image.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    }
    tracking::cv::TrackerData data;
    if (!tracking::cv::TargetBuilder::Build(eightBit, name, widthMm, data, error)) {
        std::fprintf(stderr, "morvanta-target build: %s: %s\n", imagePath.c_str(), error.c_str());
        return 1;
    }
    // Rates the data just built, so the verdict is about what would go into the file.
    const tracking::cv::TargetRating rating = tracking::cv::TargetRating::Rate(data);
    if (!rating.Trackable()) {
        std::fprintf(stderr,
                     "morvanta-target build: %s cannot be tracked, so no tracker data is written "
                     "(%s)\n",
                     imagePath.c_str(), rating.Summary().c_str());
        return 1;
    }
    if (!tracking::cv::TrackerDataFile::Write(out, data, error)) {
        std::fprintf(stderr, "morvanta-target build: %s\n", error.c_str());
        return 1;
    }
    std::printf(
        "%s: target '%s', %.1f mm wide, reference %dx%d, %zu features on %zu levels, "
        "rating %d/5\n",
        out.c_str(), data.name.c_str(), data.widthMm, data.reference.cols, data.reference.rows,
        data.FeatureCount(), data.levels.size(), rating.score);
    return 0;
}

}  // namespace target_tool
