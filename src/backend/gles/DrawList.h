#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/TextLabel.h"

namespace engine {
class Engine;
class ImageTexture;
class Mesh;
}  // namespace engine

// Everything one frame draws, gathered from the loaded scenes without touching GL, in the order
// it is drawn: the clear colour, the camera background, the 3D meshes seen by the main camera,
// their contact shadows, then the UI back to front, the immediate-mode GUI and the debug outline
// on top. Build() fills it; the renderer turns it into draw calls. Pointers and views into the
// scene stay valid until the scene changes, so the list is drawn in the frame it was built.
//
// Scene parts plug in here: a component that wants to be drawn is read in Build() and becomes one
// of these items, so the GL side never walks the scene.
struct DrawList {
    // [SECTION] 3D
    struct MeshItem {
        std::shared_ptr<const engine::Mesh> mesh;
        engine::Matrix4 model{1.0f};
        size_t jointFirst = 0;  // into `joints`; jointCount 0 when not skinned
        size_t jointCount = 0;
    };
    // A soft dark disc on the ground under a model, so it stands on the card or the floor.
    struct Shadow {
        engine::Vector3 center{0.0f};    // on the ground plane under the model
        engine::Vector3 axisX{1, 0, 0};  // half extents along the ground, world units
        engine::Vector3 axisZ{0, 0, 1};
        float strength = 0.45f;
    };
    // The camera picture behind everything, cropped to fill the screen as the projection does.
    struct Background {
        std::shared_ptr<const void> owner;  // keeps the picture alive while the list is drawn
        const uint8_t* rgb = nullptr;       // rows from the top, 3 bytes a pixel
        int width = 0, height = 0;
        int64_t frame = -1;                    // changes with every new picture
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // the part of the picture on screen
    };
    // The ground a model stands on in a scene of its own (not on a card): a disc on the ground
    // plane in one colour, lightly speckled, its rim fading into the sky.
    struct Ground {
        engine::Vector3 center{0.0f};
        engine::Vector3 axisX{1, 0, 0};  // half extents along the ground, world units
        engine::Vector3 axisZ{0, 0, 1};
        engine::Color color;
    };
    // The background of a 3D scene without a camera picture: `clearColor` at the top of the
    // screen blended down to `horizon` at the bottom.
    struct Sky {
        bool present = false;
        engine::Color horizon;
    };
    struct Camera3D {
        bool present = false;
        engine::Matrix4 view{1.0f};
        engine::Matrix4 projection{1.0f};
        engine::Vector3 position{0.0f};
    };

    // [SECTION] UI
    enum class UiKind { Image, Text, Outline };
    struct UiItem {
        UiKind kind = UiKind::Image;
        engine::Rect rect;            // unrotated, screen pixels from the top-left
        engine::Vector2 pivot{0.0f};  // screen pixels
        float rotationDegrees = 0;    // counter-clockwise on screen
        engine::Color color;          // opacity of the UI groups already applied to alpha
        float cornerRadius = 0;       // screen pixels
        std::string_view sprite;      // image of the UI art, or empty
        std::shared_ptr<engine::ImageTexture> texture;  // run-time image, or null
        // Text
        std::string_view text;
        float fontPixels = 0;
        bool display = false;  // the rounded display face (titles, buttons) rather than body text
        bool bold = false;
        engine::TextAlign align = engine::TextAlign::Center;
        engine::TextVerticalAlign verticalAlign = engine::TextVerticalAlign::Middle;
        float lineWidth = 0;    // Outline: the stroke width in pixels
        std::string_view name;  // the object's name (for tests and the frame report)
    };

    // [SECTION] the frame
    int width = 0, height = 0;
    engine::Color clearColor{0.93f, 0.89f, 0.80f, 1.0f};
    Sky sky;
    Camera3D camera;
    std::vector<Ground> grounds;
    Background background;
    std::vector<MeshItem> meshes;
    std::vector<engine::Matrix4> joints;
    std::vector<Shadow> shadows;
    std::vector<UiItem> ui;

    void Clear();
    void Build(engine::Engine& engine);
    // A fingerprint of everything the list draws (not the objects' names): two lists with the
    // same signature draw the same picture. Meshes count by identity, run-time textures by
    // identity and revision, the camera picture by its frame number.
    uint64_t Signature() const;

    // The text size below which a label is set in the body face; labels on buttons, bold labels
    // and labels at this size or larger (headings, titles) use the display face.
    static constexpr float DISPLAY_TEXT_DP = 24.0f;

    // The projection of a pinhole camera (intrinsics of a width × height picture) whose picture,
    // scaled to cover a screen of screenWidth × screenHeight and centred, fills the screen. Also
    // gives the part of the picture that shows (u0, v0, u1, v1 in [0, 1], rows from the top).
    static engine::Matrix4 PinholeProjection(float fx, float fy, float cx, float cy, int width,
                                             int height, int screenWidth, int screenHeight,
                                             float nearClip, float farClip, float crop[4]);

private:
    void AddUi(engine::Engine& engine);
    void Add3D(engine::Engine& engine);
};
