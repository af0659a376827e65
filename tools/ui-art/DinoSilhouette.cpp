/*
 * Keeps the outline points of two dinosaurs and turns them into a smooth closed cairo path. Make
 * copies one point list, with its eye and belly positions, into an object; Trace then walks that
 * list and adds one cubic curve from each point to the next, the last one leading back to the
 * first. Nothing is painted here: the caller sets position and scale beforehand and fills or
 * strokes the path afterwards.
 */
#include "DinoSilhouette.h"

#include <cstddef>

namespace cards {

namespace {

using P = DinoSilhouette::Point;

// Clockwise from the tail tip, along the back to the snout, then back along the belly and legs.
const std::vector<P> TREX_OUTLINE = {
    {0, 24, true},      {8, 20.5},          {18, 16.5},         {30, 12.5},
    {40, 10},           {50, 10.5},         {58, 13},           {64, 16},
    {68, 14.5},         {71, 9.5},          {76, 6.5},          {84, 5.8},
    {92, 7.5},          {97.5, 10},         {99.5, 13, true},   {97, 15.8, true},
    {94, 15.6, true},   {93, 17.2, true},   {91.5, 16.0, true}, {89, 16.2, true},
    {88, 17.8, true},   {86.5, 16.6, true}, {81, 17.5, true},   {87, 19.2, true},
    {88.5, 18.3, true}, {90, 19.6, true},   {91.8, 18.8, true}, {95.5, 19.6, true},
    {93.5, 22.8},       {84, 24.8},         {76, 25},           {71, 27},
    {68, 31},           {70, 32.5},         {73.5, 35},         {76, 38, true},
    {73, 37.2, true},   {74, 39.5, true},   {71, 36.8},         {68.5, 35.5},
    {66.5, 38.5},       {66, 43},           {63, 48},           {58.5, 54},
    {64.5, 57},         {68.5, 60, true},   {54, 60, true},     {52.5, 55.5},
    {53, 50},           {50.5, 46.5},       {47.5, 45},         {45.5, 48.5},
    {44.5, 53.5},       {49.5, 57.5},       {51.5, 60, true},   {39, 60, true},
    {38.3, 55.5},       {38.5, 50},         {35.5, 41},         {31, 33},
    {22, 29},           {12, 27},
};

// Runs the same way round as TREX_OUTLINE, with y growing downwards and the feet at y = 60. The
// order is the shape, since Trace joins neighbours in the list. The arc between the sharp points
// at x = 31 and x = 62.5 is the sail, which rises to y = 0.3.
const std::vector<P> SPINO_OUTLINE = {
    {0, 30, true},
    {10, 27},
    {20, 24},
    {28, 21},
    {31, 18, true},
    {33.5, 8},
    {38, 2.5},
    {44, 0.3},
    {50, 0.8},
    {55, 4},
    {59, 10},
    {62.5, 17, true},
    {66, 20},
    {71, 19},
    {75, 16.8},
    {80, 16.3},
    {88, 17.5},
    {96, 19},
    {99.8, 20.8, true},
    {97.5, 22.4, true},
    {95, 22.3, true},
    {94, 23.4, true},
    {92.5, 22.4, true},
    {84, 22.4, true},
    {92, 23.6, true},
    {93.5, 24.5, true},
    {97.5, 24.2, true},
    {93, 25.8},
    {84, 26},
    {77, 25.6},
    {73, 27},
    {69, 29.5},
    {66, 33},
    {68, 35},
    {72, 38.5},
    {74.5, 42, true},
    {71.8, 41.2, true},
    {72.5, 43.5, true},
    {69, 39.2},
    {65.5, 37.8},
    {62, 40.5},
    {58, 42},
    {59.5, 47},
    {56.5, 53},
    {56.5, 56.3},
    {62, 57.8},
    {64.5, 60, true},
    {51.5, 60, true},
    {50, 56.5},
    {50.5, 51},
    {48, 46},
    {45, 45.5},
    {43, 48},
    {41.5, 54},
    {46, 57.5},
    {48, 60, true},
    {36.5, 60, true},
    {35.5, 56.5},
    {36, 50},
    {33, 42},
    {26, 37},
    {16, 34},
    {8, 32},
};

}  // namespace

// Every kind except TRex gets the Spinosaurus data, so a new Kind needs its own branch. Eye and
// belly are tied to their outline and have to move with it.
DinoSilhouette DinoSilhouette::Make(Kind kind) {
    DinoSilhouette s;
    s._kind = kind;
    if (kind == Kind::TRex) {
        s._outline = TREX_OUTLINE;
        s._eye = {80.5, 11.0};
        s._belly = {50, 28};
    } else {
        s._outline = SPINO_OUTLINE;
        s._eye = {77.5, 19.6};
        s._belly = {48, 32};
    }
    return s;
}

void DinoSilhouette::Trace(cairo_t* cr) const {
    const size_t n = _outline.size();
    // Also covers a default-constructed object, whose empty list would make the access to point 0
    // and the modulo by n invalid.
    if (n < 3) {
        return;
    }
    // Closed Catmull-Rom spline drawn as cubic Bezier segments; a sharp point has no tangent.
    auto tangent = [&](size_t i, double& tx, double& ty) {
        const P& p = _outline[i];
        if (p.sharp) {
            tx = ty = 0.0;
            return;
        }
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0, where the
        // neighbour is the last point.
        const P& prev = _outline[(i + n - 1) % n];
        const P& next = _outline[(i + 1) % n];
        // A Catmull-Rom tangent is half the way from prev to next, and a Bezier control point lies
        // a third of the tangent away, hence the 6. For the T. rex point (8, 20.5) this gives (18
        // - 0) / 6 = 3 and (16.5 - 24) / 6 = -1.25.
        tx = (next.x - prev.x) / 6.0;
        ty = (next.y - prev.y) / 6.0;
    };
    cairo_move_to(cr, _outline[0].x, _outline[0].y);
    for (size_t i = 0; i < n; ++i) {
        const P& a = _outline[i];
        const P& b = _outline[(i + 1) % n];
        double ta[2], tb[2];
        tangent(i, ta[0], ta[1]);
        tangent((i + 1) % n, tb[0], tb[1]);
        // The controls lie ahead of a and behind b, so two curves meeting in a smooth point share
        // its direction. Between two sharp points both controls fall on the ends and the segment
        // is straight.
        cairo_curve_to(cr, a.x + ta[0], a.y + ta[1], b.x - tb[0], b.y - tb[1], b.x, b.y);
    }
    cairo_close_path(cr);
}

}  // namespace cards
