#include "CardPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CardRandom.h"

namespace cards {

namespace {

// [SECTION] palette
struct Rgb {
    double r, g, b;
};
constexpr Rgb Hex(uint32_t v) {
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}
const Rgb NEAR_BLACK = Hex(0x1E1B18);
const Rgb SAND = Hex(0xEAD7A8);
const Rgb SAND_LIGHT = Hex(0xF7EDD2);
const Rgb SAND_DARK = Hex(0xC8A66A);
const Rgb ORANGE = Hex(0xF08A24);
const Rgb ORANGE_DEEP = Hex(0xC85A17);
const Rgb GREEN = Hex(0x2E7D46);
const Rgb GREEN_DARK = Hex(0x1A4A2C);
const Rgb GREEN_LIGHT = Hex(0x8CC152);
const Rgb GREEN_PALE = Hex(0xC3DE8A);

const Rgb LEAF_COLOURS[] = {GREEN, GREEN_DARK, GREEN_LIGHT, GREEN_PALE, GREEN, GREEN_DARK};
const Rgb LEAF_COLOURS_ON_DARK[] = {GREEN_LIGHT, GREEN_PALE, SAND_LIGHT};
const Rgb STONE_COLOURS[] = {SAND_DARK, ORANGE, SAND_LIGHT, GREEN_PALE, ORANGE_DEEP};

constexpr double PI = 3.14159265358979323846;

void Set(cairo_t* cr, const Rgb& c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void FillStroke(cairo_t* cr, const Rgb& fill, const Rgb& line, double width) {
    Set(cr, fill);
    cairo_fill_preserve(cr);
    Set(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// [SECTION] jungle pieces, each drawn about its own origin
void Leaf(cairo_t* cr, CardRandom& rng, double length, bool onDark) {
    const double w = length * rng.Range(0.18, 0.34);
    const double skew = rng.Range(-0.15, 0.15);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.25, -w * (1.0 + skew), length * 0.7, -w * 0.9, length, 0);
    cairo_curve_to(cr, length * 0.7, w * 0.8, length * 0.3, w * (1.05 - skew), 0, 0);
    // On the dark ground, pale leaves keep the contrast up.
    const Rgb fill = onDark ? LEAF_COLOURS_ON_DARK[rng.Index(3)] : LEAF_COLOURS[rng.Index(6)];
    FillStroke(cr, fill, NEAR_BLACK, std::max(1.6, length * 0.025));
    // Midrib and a few veins of uneven spacing in a contrasting tone.
    const bool dark = (fill.r + fill.g + fill.b) < 1.0;
    Set(cr, dark ? GREEN_PALE : GREEN_DARK);
    cairo_set_line_width(cr, std::max(1.2, length * 0.02));
    cairo_move_to(cr, length * 0.02, 0);
    cairo_line_to(cr, length * 0.9, 0);
    const int veins = 2 + rng.Index(4);
    for (int i = 0; i < veins; ++i) {
        const double t = rng.Range(0.2, 0.75);
        const double side = (i % 2 == 0) ? -1.0 : 1.0;
        cairo_move_to(cr, length * t, 0);
        cairo_line_to(cr, length * (t + rng.Range(0.1, 0.2)), side * w * rng.Range(0.45, 0.75));
    }
    cairo_stroke(cr);
}

void Fern(cairo_t* cr, CardRandom& rng, double length) {
    const double bend = rng.Range(-0.25, 0.25) * length;
    const int leaflets = 5 + rng.Index(5);
    Set(cr, NEAR_BLACK);
    cairo_set_line_width(cr, std::max(1.5, length * 0.025));
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.3, bend, length * 0.7, bend, length, 0);
    cairo_stroke(cr);
    for (int i = 0; i < leaflets; ++i) {
        const double t = (i + rng.Range(0.2, 0.8)) / leaflets;
        // Point on the stem (cubic with both inner controls at height `bend`).
        const double x =
            length * (3 * (1 - t) * (1 - t) * t * 0.3 + 3 * (1 - t) * t * t * 0.7 + t * t * t);
        const double y = bend * 3 * (1 - t) * t;
        const double size = length * (0.32 - 0.22 * t) * rng.Range(0.8, 1.2);
        const double side = (i % 2 == 0) ? -1.0 : 1.0;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, side * rng.Range(0.6, 1.2));
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, size * 0.3, -size * 0.28, size * 0.8, -size * 0.18, size, 0);
        cairo_curve_to(cr, size * 0.8, size * 0.18, size * 0.3, size * 0.28, 0, 0);
        FillStroke(cr, rng.Chance(0.5) ? GREEN_LIGHT : GREEN, NEAR_BLACK,
                   std::max(1.0, size * 0.05));
        cairo_restore(cr);
    }
}

void Footprint(cairo_t* cr, CardRandom& rng, double size, const Rgb& colour) {
    // A three-toed track: a heel pad and three toes of different lengths.
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, size * 0.22, 0, 2 * PI);
    Set(cr, colour);
    cairo_fill(cr);
    const double angles[3] = {-0.55, 0.0, 0.5};
    for (double a : angles) {
        const double len = size * rng.Range(0.55, 0.8);
        const double ca = std::cos(a - PI / 2), sa = std::sin(a - PI / 2);
        const double px = -sa, py = ca;
        const double half = size * 0.09;
        cairo_move_to(cr, px * half, py * half);
        cairo_line_to(cr, ca * len, sa * len);
        cairo_line_to(cr, -px * half, -py * half);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

void Pebble(cairo_t* cr, CardRandom& rng, double size) {
    const int corners = 5 + rng.Index(4);
    const double start = rng.Range(0, 2 * PI);
    for (int i = 0; i < corners; ++i) {
        const double a = start + 2 * PI * (i + rng.Range(-0.3, 0.3)) / corners;
        const double r = size * rng.Range(0.55, 1.0);
        if (i == 0) {
            cairo_move_to(cr, r * std::cos(a), r * std::sin(a) * 0.75);
        } else {
            cairo_line_to(cr, r * std::cos(a), r * std::sin(a) * 0.75);
        }
    }
    cairo_close_path(cr);
    FillStroke(cr, STONE_COLOURS[rng.Index(5)], NEAR_BLACK, std::max(1.4, size * 0.08));
}

void Flower(cairo_t* cr, CardRandom& rng, double size) {
    const int petals = 4 + rng.Index(3);
    const double start = rng.Range(0, 2 * PI);
    for (int i = 0; i < petals; ++i) {
        cairo_save(cr);
        cairo_rotate(cr, start + 2 * PI * i / petals);
        cairo_scale(cr, 1.0, 0.5);
        cairo_new_path(cr);
        cairo_arc(cr, size * 0.55, 0, size * 0.45, 0, 2 * PI);
        cairo_restore(cr);
        FillStroke(cr, i % 2 == 0 ? ORANGE : SAND_LIGHT, NEAR_BLACK, std::max(1.0, size * 0.06));
    }
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, size * 0.22, 0, 2 * PI);
    Set(cr, ORANGE_DEEP);
    cairo_fill(cr);
}

void Sun(cairo_t* cr, CardRandom& rng, double x, double y, double radius) {
    // Rays of uneven length and width, so that the sun has no rotational symmetry.
    const int rays = 11;
    for (int i = 0; i < rays; ++i) {
        const double a = 2 * PI * (i + rng.Range(-0.2, 0.2)) / rays;
        const double len = radius * rng.Range(1.25, 1.65);
        const double half = rng.Range(0.08, 0.16);
        cairo_move_to(cr, x + radius * 0.9 * std::cos(a - half),
                      y + radius * 0.9 * std::sin(a - half));
        cairo_line_to(cr, x + len * std::cos(a), y + len * std::sin(a));
        cairo_line_to(cr, x + radius * 0.9 * std::cos(a + half),
                      y + radius * 0.9 * std::sin(a + half));
        cairo_close_path(cr);
        FillStroke(cr, i % 3 == 0 ? ORANGE_DEEP : ORANGE, NEAR_BLACK, 2.5);
    }
    cairo_new_path(cr);
    cairo_arc(cr, x, y, radius, 0, 2 * PI);
    FillStroke(cr, ORANGE, NEAR_BLACK, 4.0);
    cairo_new_path(cr);
    cairo_arc(cr, x - radius * 0.15, y - radius * 0.1, radius * 0.62, 0, 2 * PI);
    Set(cr, SAND_LIGHT);
    cairo_fill(cr);
}

void Hills(cairo_t* cr, CardRandom& rng, double top) {
    // Two rolling bands of ground, the far one paler, for the big shapes a distant view relies on.
    const Rgb bands[2] = {GREEN_PALE, GREEN};
    for (int b = 0; b < 2; ++b) {
        const double base = top + b * 70.0;
        cairo_move_to(cr, -10, CardPainter::HEIGHT + 10);
        cairo_line_to(cr, -10, base + rng.Range(-30, 30));
        double x = -10;
        while (x < CardPainter::WIDTH + 10) {
            const double step = rng.Range(140, 260);
            cairo_curve_to(cr, x + step * 0.3, base + rng.Range(-70, 10), x + step * 0.7,
                           base + rng.Range(-10, 60), x + step, base + rng.Range(-30, 30));
            x += step;
        }
        cairo_line_to(cr, CardPainter::WIDTH + 10, CardPainter::HEIGHT + 10);
        cairo_close_path(cr);
        FillStroke(cr, bands[b], NEAR_BLACK, 3.0);
    }
}

void Wind(cairo_t* cr, CardRandom& rng, double hillsTop) {
    // Wind in the sky: curved strokes of uneven length, bend and slant in a darker sand, so that
    // the open sky is not flat and has edges running every way.
    const int strokes = 70;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, CardPainter::WIDTH, hillsTop - 20);
    cairo_clip(cr);
    Set(cr, SAND_DARK);
    for (int k = 0; k < strokes; ++k) {
        const double x = rng.Range(0, CardPainter::WIDTH), y = rng.Range(0, hillsTop);
        const double len = rng.Range(40, 130), a = rng.Range(-0.6, 0.6);
        const double bend = rng.Range(-0.35, 0.35) * len;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a);
        cairo_set_line_width(cr, rng.Range(2.5, 5));
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, len * 0.3, bend, len * 0.7, -bend * rng.Range(0, 1.2), len,
                       rng.Range(-0.2, 0.2) * len);
        if (rng.Chance(0.5)) {
            // half of them end in a curl
            cairo_arc_negative(cr, len - 10, rng.Range(-0.2, 0.2) * len, 10, 0, -PI);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

void Sprigs(cairo_t* cr, CardRandom& rng, double hillsTop) {
    // One small leaf or flower per cell of a fine jittered grid.
    const int cols = 22, rows = 15;
    const double cw = CardPainter::WIDTH / cols, ch = CardPainter::HEIGHT / rows;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const double x = (i + rng.Range(0.1, 0.9)) * cw;
            const double y = (j + rng.Range(0.1, 0.9)) * ch;
            const double size = rng.Range(16, 34);
            const double pick = rng.Unit();
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rng.Range(0, 2 * PI));
            if (pick < 0.75) {
                Leaf(cr, rng, size, y > hillsTop + 60);
            } else {
                Flower(cr, rng, size * 0.5);
            }
            cairo_restore(cr);
        }
    }
}

// [SECTION] the dinosaur
void Dino(cairo_t* cr, const CardDesign& d) {
    if (!d.figure) {
        return;
    }
    const DinoFigure& f = *d.figure;
    const double height = d.dinoWidth * f.Aspect();
    cairo_save(cr);
    cairo_translate(cr, d.dinoX, d.dinoY);
    if (d.facesLeft) {
        cairo_translate(cr, d.dinoWidth, 0);
        cairo_scale(cr, -1, 1);
    }
    // a soft ground shadow under the feet
    cairo_save(cr);
    cairo_translate(cr, d.dinoWidth * f.FeetAt(), height);
    cairo_scale(cr, d.dinoWidth * 0.3, d.dinoWidth * 0.028);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
    Set(cr, GREEN_DARK);
    cairo_fill(cr);
    f.Draw(cr, d.dinoWidth);
    cairo_restore(cr);
}

// [SECTION] name banner and border
void Banner(cairo_t* cr, CardRandom& rng, const CardDesign& d) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 64);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, d.title.c_str(), &ext);
    const double padX = 92, h = 96;
    const double w = ext.x_advance + 2 * padX;
    const double x = d.facesLeft ? CardPainter::WIDTH - 40 - w : 40;
    const double y = d.bannerOnTop ? 36 : CardPainter::HEIGHT - 36 - h;
    const double r = 30;
    cairo_new_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
    FillStroke(cr, NEAR_BLACK, ORANGE, 6);
    // Bouncy letters: each with its own tilt, lean and colour, so that repeated letters (the two
    // S, R, U of TYRANNOSAURUS) do not look alike to a feature detector. They are set by their
    // ink, the same gap between every two, so that the name reads as one word.
    const Rgb letterColours[3] = {SAND_LIGHT, ORANGE, GREEN_PALE};
    const double gap = 3.0;
    double inked = 0.0;
    for (char c : d.title) {
        const char glyph[2] = {c, '\0'};
        cairo_text_extents_t g;
        cairo_text_extents(cr, glyph, &g);
        inked += g.width + gap;
    }
    inked -= gap;
    double pen = x + (w - inked) / 2;
    const double baseline = y + h / 2 - ext.y_bearing - ext.height / 2;
    int colour = rng.Index(3);
    for (char c : d.title) {
        const char glyph[2] = {c, '\0'};
        cairo_text_extents_t g;
        cairo_text_extents(cr, glyph, &g);
        cairo_save(cr);
        cairo_translate(cr, pen + g.width / 2, baseline + rng.Range(-4, 4));
        cairo_rotate(cr, rng.Range(-0.09, 0.09));
        const cairo_matrix_t lean = {rng.Range(0.94, 1.04), 0, rng.Range(-0.12, 0.12), 1, 0, 0};
        cairo_transform(cr, &lean);
        cairo_move_to(cr, -g.width / 2 - g.x_bearing, 0);
        cairo_text_path(cr, glyph);
        colour = (colour + 1 + rng.Index(2)) % 3;
        Set(cr, letterColours[colour]);
        cairo_fill(cr);
        cairo_restore(cr);
        pen += g.width + gap;
    }
    // Orange footprints at both ends of the banner, turned differently.
    cairo_save(cr);
    cairo_translate(cr, x + padX / 2, y + h / 2 + 8);
    cairo_rotate(cr, rng.Range(-0.5, -0.2));
    Footprint(cr, rng, 52, ORANGE);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x + w - padX / 2, y + h / 2 + 12);
    cairo_rotate(cr, rng.Range(0.3, 0.7));
    Footprint(cr, rng, 46, ORANGE);
    cairo_restore(cr);
}

void Border(cairo_t* cr, CardRandom& rng) {
    const double W = CardPainter::WIDTH, H = CardPainter::HEIGHT, b = 18;
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_rectangle(cr, b, b, W - 2 * b, H - 2 * b);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    Set(cr, NEAR_BLACK);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Notches of uneven spacing and length from the inner edge: corners near the card's rim, and a
    // rim that reads differently on every side.
    Set(cr, NEAR_BLACK);
    // Each notch is a trapezoid of its own width, depth and slant; (u, v) = (along, inwards).
    auto notches = [&](double length, auto toCard) {
        double t = rng.Range(20, 60);
        while (t < length - 40) {
            const double w = rng.Range(4, 14), depth = rng.Range(8, 24);
            const double slant = rng.Range(-8, 8), narrow = rng.Range(0.2, 0.9);
            const double u[4] = {t, t + w, t + w * (0.5 + 0.5 * narrow) + slant,
                                 t + w * (0.5 - 0.5 * narrow) + slant};
            const double v[4] = {-1, -1, depth, depth};
            for (int k = 0; k < 4; ++k) {
                double x, y;
                toCard(u[k], v[k], x, y);
                k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            t += w + rng.Range(24, 90);
        }
    };
    notches(W, [&](double u, double v, double& x, double& y) { x = u, y = b + v; });
    notches(W, [&](double u, double v, double& x, double& y) { x = u, y = H - b - v; });
    notches(H, [&](double u, double v, double& x, double& y) { x = b + v, y = u; });
    notches(H, [&](double u, double v, double& x, double& y) { x = W - b - v, y = u; });
    cairo_fill(cr);
}

}  // namespace

CardDesign CardPainter::TRexDesign() {
    CardDesign d;
    d.target = "trex";
    d.title = "TYRANNOSAURUS";
    d.model = "trex.gltf";
    d.seed = 0x7e3a31;
    d.facesLeft = false;
    d.dinoX = 60;
    d.dinoY = 120;
    d.dinoWidth = 640;
    d.sunX = 835;
    d.sunY = 150;
    d.sunRadius = 78;
    d.bannerOnTop = false;
    return d;
}

CardDesign CardPainter::SpinosaurusDesign() {
    CardDesign d;
    d.target = "spinosaurus";
    d.title = "SPINOSAURUS";
    d.model = "spinosaurus.gltf";
    d.seed = 0x5b1105;
    d.facesLeft = true;
    d.dinoX = 300;
    d.dinoY = 150;
    d.dinoWidth = 660;
    d.sunX = 150;
    d.sunY = 140;
    d.sunRadius = 70;
    d.bannerOnTop = true;
    return d;
}

void CardPainter::Paint(cairo_t* cr, const CardDesign& d) const {
    // One random stream per layer, so that changing one layer leaves the others as they were.
    auto stream = [&](uint64_t layer) { return CardRandom(d.seed * 0x100000001B3ull + layer); };
    CardRandom rng = stream(1);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, WIDTH, HEIGHT);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    Set(cr, SAND);
    cairo_paint(cr);
    const double hillsTop = d.bannerOnTop ? 430 : 380;
    CardRandom hills = stream(2);
    Hills(cr, hills, hillsTop);
    CardRandom wind = stream(5);
    Wind(cr, wind, hillsTop);

    // Jungle: one piece per cell of a jittered grid, in three sizes, so that the whole card is
    // covered without a pattern.
    const int cols = 12, rows = 9;
    const double cw = WIDTH / cols, ch = HEIGHT / rows;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const double x = (i + rng.Range(0.1, 0.9)) * cw;
            const double y = (j + rng.Range(0.1, 0.9)) * ch;
            const double pick = rng.Unit();
            const double size = (rng.Chance(0.25) ? 1.9 : 1.0) * rng.Range(45, 95);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rng.Range(0, 2 * PI));
            if (pick < 0.55) {
                Leaf(cr, rng, size, y > hillsTop + 60);
            } else if (pick < 0.68) {
                Fern(cr, rng, size * 1.2);
            } else if (pick < 0.8) {
                Pebble(cr, rng, size * 0.35);
            } else if (pick < 0.9) {
                Flower(cr, rng, size * 0.3);
            } else {
                // big enough to read as a track in the ground, never as a bug
                Footprint(cr, rng, size * 0.85, y > hillsTop + 60 ? SAND_LIGHT : SAND_DARK);
            }
            cairo_restore(cr);
        }
    }
    // Small leaves and flowers between the big pieces: detail for close views in what would
    // otherwise be flat sky and ground.
    CardRandom small = stream(12);
    Sprigs(cr, small, hillsTop);
    CardRandom sun = stream(4), banner = stream(6), border = stream(7);
    Sun(cr, sun, d.sunX, d.sunY, d.sunRadius);
    Dino(cr, d);
    Banner(cr, banner, d);
    Border(cr, border);
    cairo_restore(cr);
}

}  // namespace cards
