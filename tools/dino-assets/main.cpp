// dino-assets: writes the dinosaur models, their animation clips and controllers, the menu's
// instructions-panel controller and the app's synthesized sounds, and prints every path written.

#include <cstdio>
#include <exception>
#include <string>

#include "AssetWriter.h"
#include "engine/BuildInfo.h"

namespace {

const char* USAGE =
    "usage: dino-assets [--out DIR]\n"
    "Writes the Tyrannosaurus and Spinosaurus models (glTF), their clips and animation\n"
    "controllers, the instructions panel's controller and the sounds (16-bit mono WAV) below DIR\n"
    "(default: ./assets), creating folders as needed, and prints the path of every file written,\n"
    "then the sounds' peaks and loudness (it stops with an error when they break the rule:\n"
    "peaks at or below -1 dBFS, loudest 50 ms of every sound within 6 dB of every other).\n"
    "  --out DIR   the assets folder to write into\n"
    "  --help      show this text\n"
    "  --version   print the version\n";

}  // namespace

// Returns 0 on success, 1 when writing or reporting throws, and 2 for an argument it does not
// accept.
int main(int argc, char** argv) {
    std::string out = "assets";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // Like --help, this acts as soon as it is reached, so later arguments go unchecked and
        // nothing is written.
        if (a == "--version") {
            std::printf("dino-assets %s\n", engine::build::VERSION);
            return 0;
        }
        // An --out at the very end has no directory after it and falls to the error branch; when
        // --out is repeated, the last one wins.
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "dino-assets: unexpected argument '%s'\n%s", a.c_str(), USAGE);
            return 2;
        }
    }
    try {
        dinoassets::AssetWriter writer(out);
        // WriteAll runs once, before the first line is printed, so if it throws no path is listed.
        for (const std::string& path : writer.WriteAll()) {
            std::printf("%s\n", path.c_str());
        }
        // The report comes after the paths, so an exception thrown here still gives exit code 1
        // but leaves the list on stdout.
        for (const std::string& line : writer.Report()) {
            std::printf("%s\n", line.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dino-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
