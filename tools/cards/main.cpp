// morvanta-cards: draws the Tyrannosaurus and Spinosaurus image-target cards.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CardFiles.h"
#include "CardPainter.h"
#include "engine/BuildInfo.h"

namespace {

// Goes to stdout when asked for, and to stderr after the message when an option is unknown or
// incomplete or --out is missing.
const char* USAGE =
    "Usage: morvanta-cards --out DIR [--models DIR] [--png-width PX]\n"
    "\n"
    "Draws the two image-target cards of Morvanta Dino AR into DIR:\n"
    "  trex_card.png, spinosaurus_card.png   reference images (default 1000 px wide)\n"
    "  cards.pdf                             both cards on an A4 page at true size (100 x 70 mm)\n"
    "                                        with cut marks\n"
    "\n"
    "Options:\n"
    "  --out DIR         folder to write to (must exist)\n"
    "  --models DIR      the app's dinosaur models (trex.gltf, spinosaurus.gltf), drawn on the\n"
    "                    cards (default: assets/models)\n"
    "  --png-width PX    width of the PNG images, 200 to 8000 (default 1000)\n"
    "  --help            show this text\n"
    "  --version         print the version\n";

}  // namespace

// Reads the options, loads both models, then writes the PNGs and the PDF. Returns 0 on success, 1
// when a model or an output file fails and 2 for a bad command line.
int main(int argc, char** argv) {
    std::string out;
    std::string models = "assets/models";
    int pngWidth = 1000;
    // Options take effect from left to right: a repeated one keeps its last value, and --help ends
    // the run at once unless a bad option came before it.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("morvanta-cards %s\n", engine::build::VERSION);
            return 0;
        }
        // An option that needs a value but stands last fails this test and ends in the final
        // branch as incomplete.
        if ((arg == "--out" || arg == "-o") && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--models" && i + 1 < argc) {
            models = argv[++i];
        } else if (arg == "--png-width" && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // The end pointer must reach the end of the text, so "800px" is refused. An empty
            // value reads as 0 and an overflowing one as the largest long, and the range refuses
            // both.
            if (*end != '\0' || v < 200 || v > 8000) {
                std::fprintf(stderr,
                             "morvanta-cards: --png-width wants a number of pixels from 200 "
                             "to 8000, not \"%s\"\n",
                             argv[i]);
                return 2;
            }
            pngWidth = static_cast<int>(v);
        } else {
            std::fprintf(stderr, "morvanta-cards: unknown or incomplete option \"%s\"\n\n%s",
                         arg.c_str(), USAGE);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "morvanta-cards: say where to write with --out DIR\n\n%s", USAGE);
        return 2;
    }

    std::vector<cards::CardDesign> designs = {cards::CardPainter::TRexDesign(),
                                              cards::CardPainter::SpinosaurusDesign()};
    std::string error;
    // Both models are loaded before anything is written, so a missing one leaves no half-finished
    // set. The loop takes references because it stores the figure in the design, for the PNGs and
    // the PDF alike.
    for (cards::CardDesign& d : designs) {
        d.figure = cards::DinoFigure::Load(models + "/" + d.model, error);
        if (!d.figure) {
            std::fprintf(stderr, "morvanta-cards: %s\n", error.c_str());
            return 1;
        }
    }
    for (const cards::CardDesign& d : designs) {
        const std::string path = out + "/" + d.target + "_card.png";
        // Stops at the first failure; images already written stay in the folder.
        if (!cards::CardFiles::WritePng(path, d, pngWidth, error)) {
            std::fprintf(stderr, "morvanta-cards: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s (target \"%s\", %g x %g mm)\n", path.c_str(), d.target.c_str(),
                    d.widthMm, d.heightMm);
    }
    const std::string pdf = out + "/cards.pdf";
    if (!cards::CardFiles::WritePdf(pdf, designs, error)) {
        std::fprintf(stderr, "morvanta-cards: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", pdf.c_str());
    return 0;
}
