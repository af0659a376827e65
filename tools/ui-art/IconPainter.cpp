#include "ui-art/IconPainter.h"

#include <cmath>

#include "ui-art/DinoSilhouette.h"

namespace uiart {

namespace {

constexpr double PI = 3.14159265358979323846;

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

void Stroke(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void ArrowNext(cairo_t* cr) {
    cairo_move_to(cr, 18, 50);
    cairo_line_to(cr, 80, 50);
    cairo_move_to(cr, 56, 24);
    cairo_line_to(cr, 82, 50);
    cairo_line_to(cr, 56, 76);
    Stroke(cr, 13);
}

void Camera(cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    RoundedRect(cr, 8, 28, 84, 58, 12);
    // The viewfinder bump on top.
    cairo_move_to(cr, 34, 29);
    cairo_line_to(cr, 40, 16);
    cairo_line_to(cr, 60, 16);
    cairo_line_to(cr, 66, 29);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 50, 57, 19, 0, 2 * PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 50, 57, 11, 0, 2 * PI);
    cairo_fill(cr);
    cairo_arc(cr, 79, 39, 4, 0, 2 * PI);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void Card(cairo_t* cr) {
    // A card tilted a little, with a dinosaur printed on it.
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, -0.18);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    RoundedRect(cr, -40, -30, 80, 60, 9);
    RoundedRect(cr, -32, -22, 64, 44, 4);
    cairo_fill(cr);
    cairo_translate(cr, -26, -15);
    cairo_scale(cr, 0.52, 0.52);
    cards::DinoSilhouette::Make(cards::DinoSilhouette::Kind::TRex).Trace(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Check(cairo_t* cr) {
    cairo_move_to(cr, 16, 52);
    cairo_line_to(cr, 40, 76);
    cairo_line_to(cr, 84, 26);
    Stroke(cr, 14);
}

void Cube(cairo_t* cr) {
    // Three faces of a cube, the top one solid, so it reads as "3D" at button size.
    cairo_move_to(cr, 50, 10);
    cairo_line_to(cr, 86, 29);
    cairo_line_to(cr, 50, 48);
    cairo_line_to(cr, 14, 29);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 14, 36);
    cairo_line_to(cr, 46, 53);
    cairo_line_to(cr, 46, 90);
    cairo_line_to(cr, 14, 72);
    cairo_close_path(cr);
    cairo_move_to(cr, 86, 36);
    cairo_line_to(cr, 54, 53);
    cairo_line_to(cr, 54, 90);
    cairo_line_to(cr, 86, 72);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 4);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void Help(cairo_t* cr) {
    cairo_arc(cr, 50, 50, 40, 0, 2 * PI);
    Stroke(cr, 9);
    cairo_arc(cr, 50, 38, 13, PI * 1.05, PI * 2.35);
    cairo_line_to(cr, 50, 62);
    Stroke(cr, 10);
    cairo_arc(cr, 50, 76, 6.5, 0, 2 * PI);
    cairo_fill(cr);
}

void Share(cairo_t* cr) {
    const double points[3][2] = {{74, 22}, {26, 50}, {74, 78}};
    cairo_move_to(cr, points[0][0], points[0][1]);
    cairo_line_to(cr, points[1][0], points[1][1]);
    cairo_line_to(cr, points[2][0], points[2][1]);
    Stroke(cr, 8);
    for (const auto& p : points) {
        cairo_arc(cr, p[0], p[1], 14, 0, 2 * PI);
        cairo_fill(cr);
    }
}

void Touch(cairo_t* cr) {
    // A fingertip pressing, with two ripples around the point it touches.
    cairo_arc(cr, 44, 34, 15, PI * 0.95, PI * 2.05);
    Stroke(cr, 6);
    cairo_arc(cr, 44, 34, 27, PI * 1.05, PI * 1.95);
    Stroke(cr, 6);
    cairo_move_to(cr, 36, 76);
    cairo_line_to(cr, 36, 36);
    cairo_arc(cr, 44, 36, 8, PI, 2 * PI);
    cairo_line_to(cr, 52, 56);
    cairo_curve_to(cr, 58, 52, 64, 54, 66, 58);
    cairo_curve_to(cr, 72, 55, 78, 58, 80, 63);
    cairo_line_to(cr, 80, 80);
    cairo_curve_to(cr, 80, 90, 72, 96, 62, 96);
    cairo_line_to(cr, 52, 96);
    cairo_curve_to(cr, 44, 96, 40, 90, 34, 84);
    cairo_line_to(cr, 22, 70);
    cairo_curve_to(cr, 18, 64, 26, 58, 32, 64);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Spinner(cairo_t* cr) {
    // Eight dots round a circle, fading behind the leading one, so a turn reads as motion.
    for (int i = 0; i < 8; ++i) {
        double angle = -PI / 2 + i * PI / 4;
        cairo_arc(cr, 50 + 36 * std::cos(angle), 50 + 36 * std::sin(angle), 6 + i * 0.9, 0, 2 * PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.2 + 0.8 * i / 7.0);
        cairo_fill(cr);
    }
}

void Silhouette(cairo_t* cr, cards::DinoSilhouette::Kind kind) {
    using cards::DinoSilhouette;
    const double scale = 96.0 / DinoSilhouette::WIDTH;
    cairo_translate(cr, 2, 50 - DinoSilhouette::HEIGHT * scale * 0.5);
    cairo_scale(cr, scale, scale);
    DinoSilhouette::Make(kind).Trace(cr);
    cairo_fill(cr);
}

void TRex(cairo_t* cr) {
    Silhouette(cr, cards::DinoSilhouette::Kind::TRex);
}

void Spinosaurus(cairo_t* cr) {
    Silhouette(cr, cards::DinoSilhouette::Kind::Spinosaurus);
}

}  // namespace

const std::vector<Icon>& AllIcons() {
    static const std::vector<Icon> icons = {
        {"icon_arrow_next", 192, ArrowNext},
        {"icon_camera", 192, Camera},
        {"icon_card", 192, Card},
        {"icon_check", 192, Check},
        {"icon_cube", 192, Cube},
        {"icon_help", 192, Help},
        {"icon_share", 192, Share},
        {"icon_touch", 192, Touch},
        {"spinner", 192, Spinner},
        {"silhouette_trex", 384, TRex},
        {"silhouette_spinosaurus", 384, Spinosaurus},
    };
    return icons;
}

}  // namespace uiart
