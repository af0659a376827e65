#pragma once

#include <cairo.h>

#include <vector>

namespace cards {

// The outline of a dinosaur as a smooth closed curve, facing right, in a box 100 units wide and
// 60 high with the feet on the bottom edge. Sharp points (claws, teeth, the tail tip) stay corners.
class DinoSilhouette {
public:
    enum class Kind { TRex, Spinosaurus };

    struct Point {
        double x, y;
        bool sharp = false;
    };

    static DinoSilhouette Make(Kind kind);

    // Adds the closed outline to the current path of `cr`, in the context's current user space.
    void Trace(cairo_t* cr) const;

    Kind GetKind() const { return _kind; }
    Point Eye() const { return _eye; }
    // A point inside the body, used to place markings.
    Point Belly() const { return _belly; }

    static constexpr double WIDTH = 100.0;
    static constexpr double HEIGHT = 60.0;

private:
    Kind _kind = Kind::TRex;
    std::vector<Point> _outline;
    Point _eye{}, _belly{};
};

}  // namespace cards
