/*
 * Turns the object's transform and the lens settings into view and projection matrices, and maps
 * world points to screen pixels through both. Valid intrinsics take precedence over the field of
 * view and give an off-centre pinhole projection that also reports which part of the picture the
 * screen shows.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace engine {

Matrix4 Camera::View() const {
    const Transform& t = GetTransform();
    // Built from position and rotation only, so the object's scale does not affect the view.
    return glm::inverse(glm::translate(Matrix4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation()));
}

Matrix4 Camera::Projection(int screenWidth, int screenHeight, float crop[4]) const {
    float unused[4];
    float* out = crop != nullptr ? crop : unused;
    // The whole picture is the default; only the pinhole path narrows it.
    out[0] = out[1] = 0.0f;
    out[2] = out[3] = 1.0f;
    if (_intrinsics.Valid()) {
        return PinholeProjection(_intrinsics.fx, _intrinsics.fy, _intrinsics.cx, _intrinsics.cy,
                                 _intrinsics.imageWidth, _intrinsics.imageHeight, screenWidth,
                                 screenHeight, _nearClip, _farClip, out);
    }
    const float aspect = screenHeight > 0
                             ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight)
                             : 1.0f;
    float fieldOfView = glm::radians(_fieldOfView);
    // With a 90 degree field, aspect 0.5 and share 1, the vertical half tangent becomes 1 / 0.25 =
    // 4, and the half width 4 * 0.5 = 2, the same as lying.
    if (_keepsWidthUpright && aspect < 1.0f) {
        // Lying, the screen would show tan(fov / 2) / aspect across half its width; upright, that
        // half width is tan(vertical / 2) * aspect.
        fieldOfView =
            2.0f * std::atan(std::tan(fieldOfView * 0.5f) * _uprightWidthShare / (aspect * aspect));
    }
    return glm::perspective(fieldOfView, aspect, _nearClip, _farClip);
}

bool Camera::WorldToScreen(Vector3 world, int screenWidth, int screenHeight,
                           Vector2& screen) const {
    const Vector4 clip = Projection(screenWidth, screenHeight) * View() * Vector4(world, 1.0f);
    // w is the depth in front of the camera; at or behind it the divide would blow up or mirror
    // the point. `screen` is then left untouched. Points outside the screen's edges still return
    // true.
    if (clip.w <= 1e-6f) {
        return false;
    }
    screen = {(clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(screenWidth),
              (1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(screenHeight)};
    return true;
}

Matrix4 Camera::PinholeProjection(float fx, float fy, float cx, float cy, int width, int height,
                                  int screenWidth, int screenHeight, float nearClip, float farClip,
                                  float crop[4]) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float SW = static_cast<float>(screenWidth), SH = static_cast<float>(screenHeight);
    // A 640x480 picture on a 1280x720 screen gives s = max(2, 1.5) = 2, so 360 of 480 rows show
    // and crop is 0, 0.125, 1, 0.875.
    const float s = std::max(SW / W, SH / H);  // picture pixels to screen pixels, covering
    // The screen's edges in picture pixels, then as fractions of the picture.
    crop[0] = (W - SW / s) * 0.5f / W;
    crop[1] = (H - SH / s) * 0.5f / H;
    crop[2] = 1.0f - crop[0];
    crop[3] = 1.0f - crop[1];
    // The camera looks down -z with y up; the pinhole picture has y down and depth along +z.
    Matrix4 m(0.0f);
    m[0][0] = 2.0f * s * fx / SW;
    // This column is multiplied by z and then divided by w = -z, which flips its sign: a cx right
    // of the middle shifts the image right, a cy below it shifts the image down.
    m[2][0] = -2.0f * s * (cx - W * 0.5f) / SW;
    m[1][1] = 2.0f * s * fy / SH;
    m[2][1] = 2.0f * s * (cy - H * 0.5f) / SH;
    // With the next entry, depth nearClip maps to -1 and farClip to 1, so the two must differ.
    m[2][2] = -(farClip + nearClip) / (farClip - nearClip);
    m[3][2] = -2.0f * farClip * nearClip / (farClip - nearClip);
    m[2][3] = -1.0f;
    return m;
}

void Camera::Inspect(nlohmann::json& p) const {
    p["fieldOfView"] = _fieldOfView;
    p["main"] = _isMain;
    p["keepsWidthUpright"] = _keepsWidthUpright;
    if (_keepsWidthUpright) {
        p["uprightWidthShare"] = _uprightWidthShare;
    }
    if (_intrinsics.Valid()) {
        p["intrinsics"] = {{"fx", _intrinsics.fx},
                           {"fy", _intrinsics.fy},
                           {"cx", _intrinsics.cx},
                           {"cy", _intrinsics.cy},
                           {"width", _intrinsics.imageWidth},
                           {"height", _intrinsics.imageHeight}};
    }
}

}  // namespace engine
