// morvanta-target: makes tracker data files from card images, rates card images, and tracks
// targets through a camera source.

#include <cstdio>
#include <cstring>
#include <string>

#include <opencv2/core/utils/logger.hpp>

#include "Commands.h"
#include "engine/BuildInfo.h"

namespace {

constexpr const char* USAGE =
    "usage: morvanta-target COMMAND ...\n"
    "\n"
    "commands:\n"
    "  build IMAGE --name NAME --width-mm W -o FILE\n"
    "      make the tracker data file FILE of the card image IMAGE: target NAME, printed W mm "
    "wide\n"
    "  rate IMAGE\n"
    "      rate how well IMAGE will track, 0 to 5, with the reasons that cost points\n"
    "  track --target FILE... --camera SOURCE [--csv OUT] [--frames N] [--mode MODE] [--smooth]\n"
    "      find and follow the targets of the tracker data FILEs in the frames of SOURCE\n"
    "  record --camera SOURCE --frames N -o VIDEO.y4m [--truth OUT.csv]\n"
    "      write N frames of SOURCE as a video a browser's fake camera plays, with the truth\n"
    "\n"
    "SOURCE: a folder (its images in name order), a video file, /dev/videoN or webcam:N, or\n"
    "virtual (the built-in virtual camera with both cards).\n"
    "\n"
    "morvanta-target COMMAND --help tells more about one command; --version prints the version.\n";

}  // namespace

int main(int argc, char** argv) {
    // Every failure is told in a sentence of ours; OpenCV's own log lines would only repeat it in
    // its terms (and its video back ends log guesses that are not errors).
    ::cv::utils::logging::setLogLevel(::cv::utils::logging::LOG_LEVEL_SILENT);
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("morvanta-target %s\n", engine::build::VERSION);
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(USAGE, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    if (command == "build") {
        return target_tool::RunBuild(argc, argv);
    }
    if (command == "rate") {
        return target_tool::RunRate(argc, argv);
    }
    if (command == "track") {
        return target_tool::RunTrack(argc, argv);
    }
    if (command == "record") {
        return target_tool::RunRecord(argc, argv);
    }
    std::fprintf(stderr, "morvanta-target: unknown command '%s'\n\n%s", command.c_str(), USAGE);
    return 2;
}
