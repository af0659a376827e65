#include "ui-art/IconPainter.h"

#include <cmath>

#include "ui-art/DinoSilhouette.h"

namespace uiart {

namespace {

constexpr double PI = 3.14159265358979323846;

// Only adds to the path; the caller paints it. The corners are quarter arcs, and cairo_arc draws a
// straight line from the current point to its start, which makes the sides. The new sub-path keeps
// such a line from coming in from an earlier figure. r must not exceed half the shorter side.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

// Paints and then clears the path, so whatever follows starts afresh. Round caps reach half the
// width beyond the end points: a line starting at x = 18 with width 13 begins at 11.5.
void Stroke(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Shaft and head go into one stroke, so their overlap is covered once and does not show darker
// with a half-transparent source.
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
    // The even-odd rule makes the lens: between the radii 11 and 19 a point lies in two shapes,
    // body and outer circle, and stays open; inside the smaller circle it lies in three and is
    // filled.
    cairo_arc(cr, 50, 57, 19, 0, 2 * PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 50, 57, 11, 0, 2 * PI);
    cairo_fill(cr);
    cairo_arc(cr, 79, 39, 4, 0, 2 * PI);
    // CLEAR removes what the body's fill just painted. The operator outlasts the fill, so it has
    // to go back to OVER or later drawing would erase as well.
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
    // With the even-odd rule the inner rectangle is left open, which leaves a frame 8 units thick:
    // 40 - 32 at the sides, 30 - 22 above and below.
    RoundedRect(cr, -40, -30, 80, 60, 9);
    RoundedRect(cr, -32, -22, 64, 44, 4);
    cairo_fill(cr);
    // The dinosaur's 100 by 60 box shrinks to 52 by 31.2 and so spans -26 to 26 across and -15 to
    // 16.2 down, inside the open window of the frame.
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

void Close(cairo_t* cr) {
    cairo_move_to(cr, 24, 24);
    cairo_line_to(cr, 76, 76);
    cairo_move_to(cr, 76, 24);
    cairo_line_to(cr, 24, 76);
    Stroke(cr, 13);
}

void Growl(cairo_t* cr) {
    // A dinosaur's head facing right with its jaws wide open, teeth showing, and the roar
    // going out of its mouth in two waves.
    cairo_save(cr);
    cairo_translate(cr, 0, 6);
    // Narrows the head to leave room for the waves: its largest x of 88 lands below 69.
    cairo_scale(cr, 0.78, 0.84);
    cairo_move_to(cr, 8, 56);
    cairo_curve_to(cr, 6, 40, 12, 22, 30, 18);
    cairo_curve_to(cr, 44, 14, 54, 20, 62, 24);
    cairo_line_to(cr, 82, 30);
    cairo_curve_to(cr, 88, 32, 88, 38, 84, 40);
    cairo_line_to(cr, 42, 50);
    cairo_line_to(cr, 78, 68);
    cairo_curve_to(cr, 82, 72, 80, 78, 74, 80);
    cairo_curve_to(cr, 56, 86, 30, 86, 18, 78);
    cairo_curve_to(cr, 12, 72, 9, 64, 8, 56);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Teeth: down from the upper jaw, up from the lower one.
    for (double x : {76.0, 62.0}) {
        // Follows the edge of the upper jaw from (84, 40) to (42, 50). At x = 62 it gives about
        // 45.0 where the edge is at 45.2, so the tooth's base sits just inside the head and no gap
        // opens.
        double y = 40 + (84 - x) * 0.227;
        cairo_move_to(cr, x - 6, y + 1.4);
        cairo_line_to(cr, x + 6, y - 1.4);
        cairo_line_to(cr, x - 1, y + 11);
        cairo_close_path(cr);
    }
    for (double x : {70.0, 56.0}) {
        // The lower jaw's edge runs from (42, 50) to (78, 68), a slope of 0.5; the base offsets of
        // 6 and 3 keep to it. At x = 70 the base is centred on y = 64 and the tip points up to
        // (68, 53).
        double y = 50 + (x - 42) * 0.5;
        cairo_move_to(cr, x - 6, y - 3);
        cairo_line_to(cr, x + 6, y + 3);
        cairo_line_to(cr, x - 2, y - 11);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    // The eye, cut out.
    cairo_arc(cr, 38, 32, 6, 0, 2 * PI);
    // The eye must come after the head's fill, since clearing only affects what is already there.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_restore(cr);
    // Drawn after the restore, because the uneven scale of the head would distort the line width.
    // The outer wave ends at 68 + 28 + 3.5 = 99.5, just within the square.
    for (double r : {16.0, 28.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 68, 46, r, -PI * 0.24, PI * 0.24);
        Stroke(cr, 7);
    }
}

void Run(cairo_t* cr) {
    // A figure running to the right, leaning into it, with speed lines behind.
    cairo_arc(cr, 64, 15, 10, 0, 2 * PI);
    cairo_fill(cr);
    cairo_move_to(cr, 58, 32);
    cairo_line_to(cr, 46, 56);
    // Each Stroke call closes a group of one width: 13 for the trunk, 9 for the limbs, 6 for the
    // speed lines. A segment moved across such a call changes its thickness.
    Stroke(cr, 13);
    cairo_move_to(cr, 56, 36);
    cairo_line_to(cr, 70, 48);
    cairo_line_to(cr, 80, 40);
    cairo_move_to(cr, 54, 36);
    cairo_line_to(cr, 40, 38);
    cairo_line_to(cr, 32, 30);
    cairo_move_to(cr, 46, 56);
    cairo_line_to(cr, 64, 66);
    cairo_line_to(cr, 62, 88);
    cairo_move_to(cr, 46, 56);
    cairo_line_to(cr, 36, 74);
    cairo_line_to(cr, 18, 78);
    Stroke(cr, 9);
    cairo_move_to(cr, 6, 44);
    cairo_line_to(cr, 24, 44);
    cairo_move_to(cr, 4, 60);
    cairo_line_to(cr, 30, 60);
    Stroke(cr, 6);
}

void Skip(cairo_t* cr) {
    // Two chevrons: straight on, past the rest.
    cairo_move_to(cr, 20, 24);
    cairo_line_to(cr, 46, 50);
    cairo_line_to(cr, 20, 76);
    cairo_move_to(cr, 54, 24);
    cairo_line_to(cr, 80, 50);
    cairo_line_to(cr, 54, 76);
    Stroke(cr, 12);
}

// One three-toed dinosaur footprint: a heel pad and three thick toes with pointed tips
// spreading up from it, centred at (x, y) and turned by `angle` radians.
void Footprint(cairo_t* cr, double x, double y, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_arc(cr, 0, 10, 11, 0, 2 * PI);
    cairo_fill(cr);
    for (double toe : {-0.72, 0.0, 0.72}) {
        cairo_save(cr);
        // The toes turn about (0, 8), inside the heel pad of radius 11 around (0, 10). Their 14
        // units wide roots stay hidden in the pad at each angle.
        cairo_translate(cr, 0, 8);
        cairo_rotate(cr, toe);
        // The exact comparison works because toe comes unchanged from the literals in the loop.
        // Lengths are used negated, as up is negative y.
        double length = toe == 0.0 ? 34 : 29;
        cairo_move_to(cr, -7, 0);
        cairo_curve_to(cr, -7, -length * 0.55, -3, -length + 5, 0, -length);
        cairo_curve_to(cr, 3, -length + 5, 7, -length * 0.55, 7, 0);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

void Walk(cairo_t* cr) {
    // Two footprints, one step apart, walking up the picture.
    Footprint(cr, 29, 62, -0.12);
    Footprint(cr, 71, 30, 0.12);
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
    // Keeps the path so the same faces can be stroked too. The 4 wide line rounds the corners and
    // adds 2 on each side, which narrows the gap between the side faces from 8 to 4.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void Help(cairo_t* cr) {
    cairo_arc(cr, 50, 50, 40, 0, 2 * PI);
    Stroke(cr, 9);
    // Starts at the left, goes over the top and ends at the lower right, near (56, 50); the line
    // that follows continues from there into the stem.
    cairo_arc(cr, 50, 38, 13, PI * 1.05, PI * 2.35);
    cairo_line_to(cr, 50, 62);
    Stroke(cr, 10);
    cairo_arc(cr, 50, 76, 6.5, 0, 2 * PI);
    cairo_fill(cr);
}

void Save(cairo_t* cr) {
    // An arrow going down into a tray: kept on this device.
    cairo_move_to(cr, 50, 12);
    cairo_line_to(cr, 50, 60);
    cairo_move_to(cr, 30, 42);
    cairo_line_to(cr, 50, 62);
    cairo_line_to(cr, 70, 42);
    Stroke(cr, 12);
    cairo_move_to(cr, 14, 62);
    cairo_line_to(cr, 14, 84);
    cairo_line_to(cr, 86, 84);
    cairo_line_to(cr, 86, 62);
    Stroke(cr, 11);
}

void Share(cairo_t* cr) {
    const double points[3][2] = {{74, 22}, {26, 50}, {74, 78}};
    cairo_move_to(cr, points[0][0], points[0][1]);
    cairo_line_to(cr, points[1][0], points[1][1]);
    cairo_line_to(cr, points[2][0], points[2][1]);
    Stroke(cr, 8);
    for (const auto& p : points) {
        // Each fill clears the path, so the next circle starts without a line from the one before.
        cairo_arc(cr, p[0], p[1], 14, 0, 2 * PI);
        cairo_fill(cr);
    }
}

void Touch(cairo_t* cr) {
    // A fingertip pressing, with two ripples around the point it touches.
    cairo_arc(cr, 44, 34, 15, PI * 0.95, PI * 2.05);
    Stroke(cr, 6);
    // Like the inner ripple, this arc is open at the bottom, where the finger comes up between the
    // ends.
    cairo_arc(cr, 44, 34, 27, PI * 1.05, PI * 1.95);
    Stroke(cr, 6);
    cairo_move_to(cr, 36, 76);
    cairo_line_to(cr, 36, 36);
    // Rounds the fingertip: radius 8 about x = 44 joins the finger's sides at 36 and 52.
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
        // Dot 0 sits at the top and the rest follow clockwise in steps of 45 degrees. Size and
        // opacity grow with i, from radius 6 at 0.2 to 12.3 at full opacity, so dot 7, just left
        // of the top, leads.
        double angle = -PI / 2 + i * PI / 4;
        cairo_arc(cr, 50 + 36 * std::cos(angle), 50 + 36 * std::sin(angle), 6 + i * 0.9, 0, 2 * PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.2 + 0.8 * i / 7.0);
        cairo_fill(cr);
    }
}

void Silhouette(cairo_t* cr, cards::DinoSilhouette::Kind kind) {
    using cards::DinoSilhouette;
    // Fits the outline to a width of 96 with a margin of 2. Its height becomes 57.6, so the box
    // runs from y = 21.2 to 78.8, centred on 50. The shift comes before the scale and is therefore
    // in icon units.
    const double scale = 96.0 / DinoSilhouette::WIDTH;
    cairo_translate(cr, 2, 50 - DinoSilhouette::HEIGHT * scale * 0.5);
    cairo_scale(cr, scale, scale);
    DinoSilhouette::Make(kind).Trace(cr);
    cairo_fill(cr);
}

void AppIcon(cairo_t* cr) {
    // The app's icon: the Tyrannosaurus in sand on a warm orange tile with a jungle-green ground.
    RoundedRect(cr, 4, 4, 92, 92, 20);
    cairo_set_source_rgb(cr, 0.95, 0.55, 0.18);
    // The tile's path is needed once more as the clip, which trims the ground rectangle to the
    // rounded corners.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 72, 100, 28);
    cairo_set_source_rgb(cr, 0.13, 0.37, 0.25);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.99, 0.97, 0.91);
    using cards::DinoSilhouette;
    const double scale = 84.0 / DinoSilhouette::WIDTH;
    // At scale 0.84 the box is 50.4 high and ends at y = 74, 2 units below the upper edge of the
    // ground, so the feet stand on the green.
    cairo_translate(cr, 8, 74 - DinoSilhouette::HEIGHT * scale);
    cairo_scale(cr, scale, scale);
    DinoSilhouette::Make(DinoSilhouette::Kind::TRex).Trace(cr);
    cairo_fill(cr);
}

void MaskableAppIcon(cairo_t* cr) {
    // The same picture for a phone's home screen, which cuts its own shape (a circle, a squircle)
    // out of a full square: the tile fills the square, the dinosaur keeps inside the middle 80 %.
    cairo_rectangle(cr, 0, 0, 100, 100);
    cairo_set_source_rgb(cr, 0.95, 0.55, 0.18);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 70, 100, 30);
    cairo_set_source_rgb(cr, 0.13, 0.37, 0.25);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.99, 0.97, 0.91);
    using cards::DinoSilhouette;
    const double scale = 64.0 / DinoSilhouette::WIDTH;
    cairo_translate(cr, 18, 72 - DinoSilhouette::HEIGHT * scale);
    cairo_scale(cr, scale, scale);
    DinoSilhouette::Make(DinoSilhouette::Kind::TRex).Trace(cr);
    cairo_fill(cr);
}

// Fixes the kind, because a list entry takes a painter whose only parameter is the context;
// Spinosaurus does the same.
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
        {"icon_close", 192, Close},
        {"icon_cube", 192, Cube},
        {"icon_growl", 192, Growl},
        {"icon_help", 192, Help},
        {"icon_run", 192, Run},
        {"icon_save", 192, Save},
        {"icon_share", 192, Share},
        {"icon_skip", 192, Skip},
        {"icon_touch", 192, Touch},
        {"icon_walk", 192, Walk},
        {"spinner", 192, Spinner},
        {"app_icon", 256, AppIcon},
        // The web site's icons (its manifest's sizes); the app itself does not read them.
        {"web_icon_192", 192, AppIcon},
        {"web_icon_512", 512, AppIcon},
        {"web_icon_maskable_512", 512, MaskableAppIcon},
        {"silhouette_trex", 384, TRex},
        {"silhouette_spinosaurus", 384, Spinosaurus},
    };
    return icons;
}

}  // namespace uiart
