/*
 * Renders card designs through cairo, either as one PNG scaled to a pixel width or as a single A4
 * PDF page laid out in millimetres. CardPainter draws in its own card units, so both routes set a
 * scale before calling Paint. Each public writer gives OutputFile::WriteByName a callback that
 * fills the path it receives and reports a reason, which the writer then prefixes with the
 * requested path. Cairo keeps the first error of a context, so drawing is checked once at the end,
 * not call by call.
 */
#include "CardFiles.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/OutputFile.h"

namespace cards {

namespace {

std::string CairoError(cairo_status_t status) {
    return cairo_status_to_string(status);
}

// Draws in the current source colour, so callers set it first. `y` is the baseline, and `size` is
// in user units: millimetres on the sheet.
void Text(cairo_t* cr, double x, double y, double size, bool bold, const std::string& text,
          bool centred = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    if (centred) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text.c_str(), &ext);
        // Centring uses the advance, not the inked width: an advance of 40 around x = 105 starts
        // the text at 85.
        x -= ext.x_advance / 2;
    }
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// Cut marks: short lines that continue each edge outwards, leaving a gap at the corner so that
// nothing is printed on the card itself.
void CutMarks(cairo_t* cr, double x, double y, double w, double h) {
    const double gap = 2.0, len = 6.0;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.2);
    const double xs[2] = {x, x + w}, ys[2] = {y, y + h};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            // The signs point away from the card: for a left edge at 25, the horizontal marks run
            // from 23 to 17.
            const double sx = (i == 0) ? -1 : 1, sy = (j == 0) ? -1 : 1;
            cairo_move_to(cr, xs[i] + sx * gap, ys[j]);
            cairo_line_to(cr, xs[i] + sx * (gap + len), ys[j]);
            cairo_move_to(cr, xs[i], ys[j] + sy * gap);
            cairo_line_to(cr, xs[i], ys[j] + sy * (gap + len));
        }
    }
    cairo_stroke(cr);
}

void Ruler(cairo_t* cr, double x, double y, double lengthMm) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.2);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + lengthMm, y);
    // The closing tick is included, so a 100 mm ruler gets 101 ticks. They rise from the line
    // because y grows downwards.
    for (int mm = 0; mm <= static_cast<int>(lengthMm); ++mm) {
        const double tick = (mm % 10 == 0) ? 4.0 : (mm % 5 == 0 ? 2.5 : 1.5);
        cairo_move_to(cr, x + mm, y);
        cairo_line_to(cr, x + mm, y - tick);
    }
    cairo_stroke(cr);
    for (int cm = 0; cm <= static_cast<int>(lengthMm) / 10; ++cm) {
        Text(cr, x + cm * 10, y - 5, 2.6, false, std::to_string(cm), true);
    }
}

// "TYRANNOSAURUS" -> "Tyrannosaurus".
std::string Capitalised(const std::string& title) {
    // The first byte stays as it is and only ASCII capitals change, so UTF-8 sequences survive and
    // an empty title stays empty.
    std::string out = title;
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i] >= 'A' && out[i] <= 'Z') {
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
        }
    }
    return out;
}

// %g drops trailing zeros: 160.0 gives "160" and 92.5 gives "92.5".
std::string SizeText(double mm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", mm);
    return buf;
}

}  // namespace

bool CardFiles::WritePng(const std::string& path, const CardDesign& design, int widthPx,
                         std::string& error) {
    const int heightPx =
        static_cast<int>(std::lround(widthPx * CardPainter::HEIGHT / CardPainter::WIDTH));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, widthPx, heightPx);
    cairo_t* cr = cairo_create(surface);
    // The height was rounded to whole pixels, so each axis has its own scale and the card reaches
    // the last row exactly.
    cairo_scale(cr, widthPx / CardPainter::WIDTH, heightPx / CardPainter::HEIGHT);
    CardPainter().Paint(cr, design);
    // The status is copied out because the context is destroyed before the file is written; the
    // surface holds the pixels until then.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    std::string why;
    const bool written = engine::OutputFile::WriteByName(
        path,
        [&](const std::filesystem::path& temporary, std::string& reason) {
            // A drawing error skips the write and is reported as the reason; otherwise the result
            // of the write takes its place.
            if (status == CAIRO_STATUS_SUCCESS) {
                status = cairo_surface_write_to_png(surface, temporary.c_str());
            }
            reason = CairoError(status);
            return status == CAIRO_STATUS_SUCCESS;
        },
        why);
    cairo_surface_destroy(surface);
    if (!written) {
        error = "cannot write the card image " + path + ": " + why;
        return false;
    }
    return true;
}

namespace {

// The sheet drawn into the PDF file `path`; false with cairo's reason.
bool DrawSheet(const std::string& path, const std::vector<CardDesign>& designs,
               std::string& error) {
    cairo_surface_t* surface =
        cairo_pdf_surface_create(path.c_str(), CardFiles::A4_WIDTH_MM * CardFiles::POINTS_PER_MM,
                                 CardFiles::A4_HEIGHT_MM * CardFiles::POINTS_PER_MM);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                   "Morvanta Dino AR - printable cards");
    // A fixed date keeps the file the same from run to run, like the images.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00Z");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, CardFiles::POINTS_PER_MM,
                CardFiles::POINTS_PER_MM);  // page coordinates in millimetres

    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, CardFiles::A4_WIDTH_MM / 2, 16, 6, true, "Morvanta Dino AR \xE2\x80\x94 cards", true);
    Text(cr, CardFiles::A4_WIDTH_MM / 2, 24, 3.5, false,
         "Print at 100 % (actual size, no \"fit to page\"), on matt paper or card. "
         "Cut along the marks.",
         true);

    double y = 36;
    for (const CardDesign& d : designs) {
        const double x = (CardFiles::A4_WIDTH_MM - d.widthMm) / 2;
        // The restore below brings back millimetres, which CutMarks and the caption rely on.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, d.widthMm / CardPainter::WIDTH, d.heightMm / CardPainter::HEIGHT);
        CardPainter().Paint(cr, d);
        cairo_restore(cr);
        CutMarks(cr, x, y, d.widthMm, d.heightMm);
        cairo_set_source_rgb(cr, 0, 0, 0);
        Text(cr, CardFiles::A4_WIDTH_MM / 2, y + d.heightMm + 12, 3.5, false,
             Capitalised(d.title) + " card \xC2\xB7 " + SizeText(d.widthMm) + " \xC3\x97 " +
                 SizeText(d.heightMm) + " mm \xC2\xB7 target \"" + d.target + "\"",
             true);
        // The caption sits within these 26 mm. A 90 mm card at y = 36 puts the next one at 152.
        // There is no page break, so the cards, captions and ruler must fit on one page.
        y += d.heightMm + 26;
    }
    Ruler(cr, (CardFiles::A4_WIDTH_MM - 100) / 2, y + 14, 100);
    Text(cr, CardFiles::A4_WIDTH_MM / 2, y + 20, 3.0, false,
         "This ruler is 100 mm long when the page is printed at true size.", true);

    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing flushes the PDF to disk and can itself fail, so the surface status is read
    // afterwards, unless drawing had already failed.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    error = CairoError(status);
    return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Cards are stacked in list order; an empty list still gives a page with the heading and ruler.
bool CardFiles::WritePdf(const std::string& path, const std::vector<CardDesign>& designs,
                         std::string& error) {
    std::string why;
    if (!engine::OutputFile::WriteByName(
            path,
            [&](const std::filesystem::path& temporary, std::string& reason) {
                return DrawSheet(temporary.string(), designs, reason);
            },
            why)) {
        error = "cannot write the card sheet " + path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace cards
