#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// The camera the scene is seen through. The main camera (one per scene) is what the renderer
// draws from; it looks down its object's −Z axis with +Y up. The projection is either a vertical
// field of view (degrees) with the screen's aspect, or, when intrinsics are set (the AR camera,
// from the tracking camera), the pinhole model of that camera's image fitted to fill the screen.
class Camera : public Component {
public:
    struct Intrinsics {
        float fx = 0, fy = 0, cx = 0, cy = 0;  // pixels of the camera image
        int imageWidth = 0, imageHeight = 0;
        bool Valid() const { return fx > 0 && fy > 0 && imageWidth > 0 && imageHeight > 0; }
    };

    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] projection
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClip() const { return _nearClip; }
    float FarClip() const { return _farClip; }
    void SetClipPlanes(float nearClip, float farClip) {
        _nearClip = nearClip;
        _farClip = farClip;
    }
    // A scene framed for a lying (landscape) screen, shown on an upright one: the camera keeps
    // `widthShare` of the width of view it has on the same screen lying (1: all of it, so what
    // fits across a landscape screen fits across the upright one too; less comes closer, for a
    // subject that is narrower than the lying view), and more shows above and below. The field
    // of view is still the one set (and read); only the projection on upright screens changes.
    void SetKeepsWidthUpright(bool keeps, float widthShare = 1.0f) {
        _keepsWidthUpright = keeps;
        _uprightWidthShare = widthShare > 0.0f ? widthShare : 1.0f;
    }
    bool KeepsWidthUpright() const { return _keepsWidthUpright; }
    float UprightWidthShare() const { return _uprightWidthShare; }
    const Intrinsics& GetIntrinsics() const { return _intrinsics; }
    void SetIntrinsics(const Intrinsics& intrinsics) { _intrinsics = intrinsics; }
    void ClearIntrinsics() { _intrinsics = {}; }

    // [SECTION] seeing the world
    // World to camera space (the camera's object, without its scale).
    Matrix4 View() const;
    // The projection for a screen of `screenWidth` × `screenHeight` pixels, as the renderer draws
    // through it: the field of view with the screen's aspect, or, with intrinsics, the pinhole
    // picture scaled to cover the screen, centred. `crop`, when given, gets the part of the
    // picture that shows (u0, v0, u1, v1 in [0, 1], rows from the top; 0 0 1 1 without intrinsics).
    Matrix4 Projection(int screenWidth, int screenHeight, float crop[4] = nullptr) const;
    // Where a world point is drawn, in screen pixels from the top-left. False when it lies behind
    // the camera (`screen` is then left alone).
    bool WorldToScreen(Vector3 world, int screenWidth, int screenHeight, Vector2& screen) const;
    // The projection of a pinhole camera (intrinsics of a width × height picture) whose picture,
    // scaled to cover a screen of screenWidth × screenHeight and centred, fills the screen; `crop`
    // as above.
    static Matrix4 PinholeProjection(float fx, float fy, float cx, float cy, int width, int height,
                                     int screenWidth, int screenHeight, float nearClip,
                                     float farClip, float crop[4]);

    // [SECTION] what is behind everything
    Color ClearColor() const { return _clearColor; }
    void SetClearColor(Color c) { _clearColor = c; }
    // A sky behind everything instead of one colour: the clear colour at the top of the screen,
    // `horizon` at the bottom, blended from one to the other down the screen.
    void SetSkyGradient(Color horizon) {
        _horizonColor = horizon;
        _skyGradient = true;
    }
    bool HasSkyGradient() const { return _skyGradient; }
    Color HorizonColor() const { return _horizonColor; }
    bool IsMain() const { return _isMain; }
    void SetMain(bool main) { _isMain = main; }

private:
    float _fieldOfView = 60.0f;
    float _nearClip = 0.01f;
    float _farClip = 100.0f;
    Intrinsics _intrinsics;
    Color _clearColor{0.93f, 0.89f, 0.80f, 1.0f};
    Color _horizonColor{0.93f, 0.89f, 0.80f, 1.0f};
    bool _skyGradient = false;
    bool _isMain = true;
    bool _keepsWidthUpright = false;
    float _uprightWidthShare = 1.0f;
};

}  // namespace engine
