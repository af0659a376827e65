#pragma once

#include <cairo.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace cards {

// A dinosaur as printed on its card: the side view of the app's own model (its skinned body in
// the rest pose, read from the glTF file), so the card shows the same animal in the same colours
// and proportions. Drawn as a bold cartoon: a thick dark outline round the whole animal, the
// model's vertex colours in three flat light bands, the far-side legs and arm a shade darker.
class DinoFigure {
public:
    // Null, with `error` naming the file and the problem, when the model cannot be used.
    static std::shared_ptr<const DinoFigure> Load(const std::string& gltfPath, std::string& error);

    // Height over length of the side view.
    double Aspect() const { return _aspect; }
    // Where the feet stand along the side view, as a share of its length from the tail.
    double FeetAt() const { return _feetAt; }
    // Draws the animal facing right (+x on the card), `width` long with its top-left corner at
    // the origin of the current user space; the outline is OUTLINE of the length thick.
    void Draw(cairo_t* cr, double width) const;

    DinoFigure() = default;
    DinoFigure(const DinoFigure&) = delete;
    DinoFigure& operator=(const DinoFigure&) = delete;
    ~DinoFigure();

    static constexpr double OUTLINE = 0.008;

private:
    // Drawn once as an image at a fine resolution (so that a PDF holds one picture rather than
    // fifty thousand triangles), then placed wherever it is drawn.
    static constexpr int PIXELS = 2400;

    struct Triangle {
        glm::vec2 p[3];  // side view, normalised: x along the body from the tail, y down, 0..1 in x
        glm::vec3 colour;
        float depth;  // nearer to the viewer: larger
    };

    cairo_surface_t* Render(int widthPx, double outline) const;

    std::vector<Triangle> _triangles;
    double _aspect = 0.5;
    double _feetAt = 0.5;
    cairo_surface_t* _image = nullptr;
};

}  // namespace cards
