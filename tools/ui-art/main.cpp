// morvanta-ui-art --out DIR: writes every picture of the UI art as DIR/<name>.png.

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/OutputFile.h"
#include "ui-art/IconPainter.h"

namespace fs = std::filesystem;

// Parses the arguments, then gives each icon a fresh transparent surface, lets its paint function
// draw there and passes OutputFile a callback that encodes the PNG. Bad arguments exit with 2. The
// first failed write ends the run with 1, and pictures written before it are not removed.
int main(int argc, char** argv) {
    fs::path out;
    for (int i = 1; i < argc; ++i) {
        // A trailing --out with no value fails this test and ends up reported as an unknown
        // argument; if --out is repeated, the last one wins.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::puts(
                "usage: morvanta-ui-art --out DIR\n"
                "Draws the app's button icons and dinosaur silhouettes as PNG files in DIR.");
            return 0;
        } else {
            std::fprintf(stderr, "morvanta-ui-art: unknown argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "morvanta-ui-art: say where to write with --out DIR\n");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    for (const uiart::Icon& icon : uiart::AllIcons()) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.size, icon.size);
        cairo_t* cr = cairo_create(surface);
        // Maps the painters' 100-unit box to pixels: at size 192 the factor is 1.92, so (50, 50)
        // lands on pixel (96, 96).
        cairo_scale(cr, icon.size / 100.0, icon.size / 100.0);
        // Default colour for painters that set none; Spinner and the app icons choose their own.
        cairo_set_source_rgb(cr, 1, 1, 1);
        icon.paint(cr);
        cairo_destroy(cr);
        fs::path file = out / (std::string(icon.name) + ".png");
        std::string error;
        const bool written = engine::OutputFile::WriteByName(
            file,
            [&](const fs::path& temporary, std::string& reason) {
                const cairo_status_t status =
                    cairo_surface_write_to_png(surface, temporary.c_str());
                reason = cairo_status_to_string(status);
                return status == CAIRO_STATUS_SUCCESS;
            },
            error);
        // The callback reads the surface, so it is released only after WriteByName, yet before the
        // check so that both outcomes free it.
        cairo_surface_destroy(surface);
        if (!written) {
            std::fprintf(stderr, "morvanta-ui-art: cannot write %s: %s\n", file.c_str(),
                         error.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}
