/*
 * Build() turns the loaded scenes into flat lists of things to draw, in two independent passes:
 * one for the 3D world seen by the main camera, one for the UI. The 3D pass first settles the
 * camera and backdrop, then gathers meshes from the active objects and derives one contact shadow
 * per animated model from their bounds. The UI pass follows the layout's element order, which
 * becomes the paint order. Signature() then hashes the finished lists, so a caller can tell
 * whether two frames would look alike without comparing them item by item.
 */
#include "backend/gles/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/animation/AnimationController.h"
#include "engine/model/Mesh.h"
#include "engine/model/MeshComponent.h"
#include "engine/render/Camera.h"
#include "engine/render/GroundPlane.h"
#include "engine/render/ImageTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiInputSystem.h"
#include "engine/ui/UiLayout.h"
#include "tracking/scene/CameraBackgroundComponent.h"

using namespace engine;

// Drops the shared references to last frame's meshes, textures and camera picture. The size and
// clear colour are left alone because Build() overwrites them straight after.
void DrawList::Clear() {
    camera = {};
    meshes.clear();
    joints.clear();
    shadows.clear();
    grounds.clear();
    sky = {};
    ui.clear();
    background = {};
}

// [SECTION] signature

namespace {

// 64-bit FNV-1a over the bytes of each value, field by field (never a struct's padding).
class Fingerprint {
public:
    // Hashes the raw bytes, so a struct with padding must be passed member by member: padding
    // bytes may differ between equal values. Values that are equal but differ in bits, such as 0.0
    // and -0.0, give different hashes.
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i) {
            _hash = (_hash ^ bytes[i]) * 0x100000001b3ull;
        }
    }
    void Add(std::string_view text) {
        // The length goes in first, so that neighbouring texts cannot trade characters unnoticed:
        // "ab" then "c" hashes differently from "a" then "bc".
        Add(text.size());
        for (char c : text) {
            Add(c);
        }
    }
    void Add(const Color& c) { Add(glm::vec4(c.r, c.g, c.b, c.a)); }
    void Add(const Rect& r) { Add(glm::vec4(r.x, r.y, r.width, r.height)); }
    template <class... T>
    void All(const T&... values) {
        (Add(values), ...);
    }
    uint64_t Value() const { return _hash; }

private:
    uint64_t _hash = 0xcbf29ce484222325ull;
};

}  // namespace

uint64_t DrawList::Signature() const {
    Fingerprint f;
    f.All(width, height, clearColor, sky.present, sky.horizon);
    // Each list's count precedes its items, which marks where one list ends and the next begins in
    // the byte stream.
    f.Add(grounds.size());
    for (const Ground& g : grounds) {
        f.All(g.center, g.axisX, g.axisZ, g.color);
    }
    f.All(camera.present, camera.view, camera.projection, camera.position);
    f.All(background.owner.get(), background.rgb, background.frame,
          glm::ivec2(background.width, background.height),
          glm::vec4(background.u0, background.v0, background.u1, background.v1));
    f.Add(meshes.size());
    for (const MeshItem& m : meshes) {
        f.All(m.mesh.get(), m.model, m.jointFirst, m.jointCount);
    }
    f.Add(joints.size());
    for (const Matrix4& j : joints) {
        f.Add(j);
    }
    f.Add(shadows.size());
    for (const Shadow& s : shadows) {
        f.All(s.center, s.axisX, s.axisZ, s.strength);
    }
    f.Add(ui.size());
    for (const UiItem& u : ui) {
        // Texts are hashed by their characters, not by the address of the view. The revision is
        // needed beside the texture pointer because a texture changed in place keeps its address.
        // A null texture contributes revision 0.
        f.All(u.kind, u.rect, u.pivot, u.rotationDegrees, u.color, u.cornerRadius, u.sprite,
              u.texture.get(), u.texture ? u.texture->Revision() : uint64_t{0}, u.text,
              u.fontPixels, u.display, u.bold, u.align, u.verticalAlign, u.lineWidth);
    }
    return f.Value();
}

void DrawList::Build(Engine& engine) {
    Clear();
    width = engine.GetScreen().Width();
    height = engine.GetScreen().Height();
    // A default camera's colour is the fallback for a scene without a main camera; Add3D()
    // replaces it when there is one.
    clearColor = engine::Camera{}.ClearColor();
    Add3D(engine);
    AddUi(engine);
}

// [SECTION] 3D

namespace {

// Depth first, parents before children. ActiveSelf() is asked at each level, and stopping at an
// inactive or destroyed object leaves out its whole subtree, so a child needs no look back at its
// ancestors. Disabled components are still collected here; Add3D() filters them.
void CollectMeshes(const SceneObject& object, std::vector<MeshComponent*>& out) {
    if (object.IsDestroyed() || !object.ActiveSelf()) {
        return;
    }
    for (MeshComponent* m : object.GetComponents<MeshComponent>()) {
        out.push_back(m);
    }
    for (const auto& child : object.Children()) {
        CollectMeshes(*child, out);
    }
}

}  // namespace

void DrawList::Add3D(Engine& engine) {
    engine::Camera* main = nullptr;
    for (engine::Camera* c : engine.FindComponents<engine::Camera>()) {
        if (c->IsMain()) {
            main = c;
            break;
        }
    }
    // Without a main camera the whole 3D part stays empty, including the grounds, the camera
    // picture and the shadows, and camera.present stays false.
    if (!main) {
        return;
    }
    clearColor = main->ClearColor();
    clearColor.a = 1.0f;
    if (main->HasSkyGradient()) {
        sky.present = true;
        sky.horizon = main->HorizonColor();
        sky.horizon.a = 1.0f;
    }
    for (const GroundPlane* g : engine.FindComponents<GroundPlane>()) {
        const Matrix4 world = g->GetTransform().LocalToWorld();
        Ground ground;
        // The centre uses w = 1 and so takes the object's translation; the axes use w = 0 and take
        // only rotation and scale. A size of 10 under a scale of 2 gives a half axis of 0.5 * 10 *
        // 2 = 10 world units.
        ground.center = Vector3(world * Vector4(0, 0, 0, 1));
        ground.axisX = Vector3(world * Vector4(0.5f * g->Size().x, 0, 0, 0));
        ground.axisZ = Vector3(world * Vector4(0, 0, 0.5f * g->Size().y, 0));
        ground.color = g->GetColor();
        grounds.push_back(ground);
    }
    camera.present = true;
    camera.position = main->GetTransform().Position();
    camera.view = main->View();
    // Starts as the whole picture. The projection call receives it so that the camera picture
    // below can be cropped to match the 3D view.
    float crop[4] = {0, 0, 1, 1};
    camera.projection = main->Projection(width, height, crop);
    const engine::Camera::Intrinsics& k = main->GetIntrinsics();
    for (auto* bg : engine.FindComponents<tracking::CameraBackgroundComponent>()) {
        const auto& state = bg->State();
        // A background without a picture yet is passed over, and the first one that has a picture
        // ends the search, so at most one is drawn.
        if (!state || state->Image().Empty()) {
            continue;
        }
        const tracking::CameraImage& image = state->Image();
        // The raw pixel pointer below belongs to this shared state, so the list must hold the
        // owner for as long as it holds the pointer.
        background.owner = state;
        background.rgb = image.rgb.data();
        background.width = image.width;
        background.height = image.height;
        background.frame = state->Frame();
        if (!k.Valid()) {
            // No intrinsics: the picture simply covers the screen, centred.
            float unused[4];
            // Called for its crop alone, with the optical centre in the middle of the picture; the
            // returned matrix is dropped and camera.projection stays as set above.
            PinholeProjection(1, 1, image.width * 0.5f, image.height * 0.5f, image.width,
                              image.height, width, height, 0.1f, 1.0f, unused);
            std::copy(unused, unused + 4, crop);
        }
        background.u0 = crop[0];
        background.v0 = crop[1];
        background.u1 = crop[2];
        background.v1 = crop[3];
        break;
    }

    std::vector<MeshComponent*> found;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            CollectMeshes(*root, found);
        }
    }
    std::vector<Matrix4> jointMatrices;
    // Bounds of every model under an animation controller, in that root's own frame.
    struct ModelBounds {
        SceneObject* root;
        Vector3 low{std::numeric_limits<float>::max()};
        Vector3 high{std::numeric_limits<float>::lowest()};
    };
    std::vector<ModelBounds> models;
    for (MeshComponent* m : found) {
        if (!m->GetMesh() || !m->IsEnabled()) {
            continue;
        }
        SceneObject* root = nullptr;
        // The walk starts at the mesh's own object and does not stop at the first hit, so the
        // outermost animation controller wins. Parts with controllers of their own inside a larger
        // model thus share one shadow with it.
        for (SceneObject* o = &m->Object(); o; o = o->Parent()) {
            if (o->GetComponent<AnimationController>()) {
                root = o;
            }
        }
        if (root) {
            auto it = std::find_if(models.begin(), models.end(),
                                   [&](const ModelBounds& b) { return b.root == root; });
            if (it == models.end()) {
                models.push_back({root});
                // push_back may move the vector's storage, so the iterator is taken again.
                it = models.end() - 1;
            }
            // Goes from mesh space to world space and back into the root's space, so that the
            // bounds of all meshes under one root can be merged. Joint matrices are not applied,
            // so the shadow's size does not follow the animated pose.
            Matrix4 toRoot = glm::inverse(root->GetTransform().LocalToWorld()) *
                             m->GetTransform().LocalToWorld();
            for (const Mesh::Primitive& p : m->GetMesh()->Primitives()) {
                // A coarse sample of the vertices is enough for a soft shadow's size.
                size_t step = std::max<size_t>(1, p.positions.size() / 64);
                // With 1000 vertices the step is 1000 / 64 = 15 and 67 of them are read. Below 128
                // vertices the step is 1 and all are read.
                for (size_t i = 0; i < p.positions.size(); i += step) {
                    Vector3 q = Vector3(toRoot * Vector4(p.positions[i], 1.0f));
                    it->low = glm::min(it->low, q);
                    it->high = glm::max(it->high, q);
                }
            }
        }
        MeshItem item;
        item.mesh = m->GetMesh();
        item.model = m->GetTransform().LocalToWorld();
        if (m->IsSkinned()) {
            m->JointMatrices(jointMatrices);
            // The offset is taken before the insert. With 20 matrices already in the shared array
            // and 15 for this mesh, the item gets first 20 and count 15.
            item.jointFirst = joints.size();
            item.jointCount = jointMatrices.size();
            joints.insert(joints.end(), jointMatrices.begin(), jointMatrices.end());
        }
        meshes.push_back(item);
    }
    for (const ModelBounds& b : models) {
        // The bounds start inverted, low at the largest float and high at the lowest, so they are
        // still inverted if no vertex was read. Such a model gets no shadow.
        if (b.low.x > b.high.x) {
            continue;
        }
        // A disc on the root's ground plane (its own y = 0, where the feet stand), a little
        // wider than the body and longer along it.
        Matrix4 rootWorld = b.root->GetTransform().LocalToWorld();
        Vector3 center{(b.low.x + b.high.x) * 0.5f, b.low.y, (b.low.z + b.high.z) * 0.5f};
        float halfX = (b.high.x - b.low.x) * 0.5f * 0.8f;
        float halfZ = (b.high.z - b.low.z) * 0.5f * 0.8f;
        // Keeps a thin model's shadow from shrinking to a line. Bounds 1.0 wide and 0.2 deep give
        // half extents of 0.4 and 0.08; the least is 0.4 * 0.35 = 0.14, so the depth becomes 0.14.
        float least = std::max(halfX, halfZ) * 0.35f;
        Shadow s;
        s.center = Vector3(rootWorld * Vector4(center, 1.0f));
        s.axisX = Vector3(rootWorld * Vector4(std::max(halfX, least), 0, 0, 0));
        s.axisZ = Vector3(rootWorld * Vector4(0, 0, std::max(halfZ, least), 0));
        shadows.push_back(s);
    }
}

Matrix4 DrawList::PinholeProjection(float fx, float fy, float cx, float cy, int width, int height,
                                    int screenWidth, int screenHeight, float nearClip,
                                    float farClip, float crop[4]) {
    return engine::Camera::PinholeProjection(fx, fy, cx, cy, width, height, screenWidth,
                                             screenHeight, nearClip, farClip, crop);
}

// [SECTION] UI

void DrawList::AddUi(Engine& engine) {
    UiLayout layout;
    const std::vector<UiElement>& elements = layout.Run(engine);
    for (const UiElement& e : elements) {
        RectTransform* rect = e.rect.Get();
        // Elements faded out completely by their groups are dropped here, before any item is made.
        if (!rect || e.groups.opacity <= 0.0f) {
            continue;
        }
        SceneObject& object = rect->Object();
        float scale = rect->UiScale();
        UiItem base;
        base.rect = e.screenRect;
        base.pivot = rect->PivotPoint();
        base.rotationDegrees = rect->RotationDegrees();
        base.name = object.Name();
        // The image goes in before the label, so text on the same object is painted over its
        // picture.
        if (ImageWidget* image = object.GetComponent<ImageWidget>()) {
            UiItem item = base;
            item.kind = UiKind::Image;
            item.color = image->GetColor();
            // Colour and group opacity multiply: alpha 0.8 in a group at 0.5 gives 0.4.
            item.color.a *= e.groups.opacity;
            item.cornerRadius = image->CornerRadius() * scale;
            item.sprite = image->Sprite();
            item.texture = image->Texture();
            if (item.color.a > 0.0f) {
                ui.push_back(std::move(item));
            }
        }
        if (TextLabel* label = object.GetComponent<TextLabel>()) {
            UiItem item = base;
            item.kind = UiKind::Text;
            item.color = label->GetColor();
            item.color.a *= e.groups.opacity;
            item.text = label->Text();
            item.fontPixels = label->FontSize() * scale;
            // Looks at the label's own object and its direct parent only; a button further up does
            // not count.
            bool onButton = object.GetComponent<Button>() ||
                            (object.Parent() && object.Parent()->GetComponent<Button>());
            // The unscaled font size is compared, so the choice of face does not depend on the
            // screen. A size of 20 at scale 3 is drawn at 60 pixels but still uses the body face
            // unless it is bold or on a button.
            item.display = onButton || label->Bold() || label->FontSize() >= DISPLAY_TEXT_DP;
            item.bold = label->Bold();
            item.align = label->Align();
            item.verticalAlign = label->VerticalAlign();
            if (item.color.a > 0.0f && !item.text.empty()) {
                ui.push_back(std::move(item));
            }
        }
    }

    // The immediate-mode GUI: fixed pixel rectangles, on top of the scene's UI.
    for (const Gui::Item& g : engine.GetGui().Items()) {
        UiItem back;
        back.kind = UiKind::Image;
        back.rect = g.rect;
        back.pivot = g.rect.Center();
        back.color =
            g.pressed ? Color{0.30f, 0.30f, 0.28f, 0.92f} : Color{0.11f, 0.11f, 0.10f, 0.80f};
        // The radius is capped at half the shorter side: a box 100 by 12 gets 6, not 8.
        back.cornerRadius = std::min(8.0f, std::min(g.rect.width, g.rect.height) * 0.5f);
        back.name = g.label;
        ui.push_back(back);
        // Copying the box gives the text the same rectangle, pivot and name.
        UiItem text = back;
        text.kind = UiKind::Text;
        text.color = {1, 1, 1, 1};
        text.text = g.label;
        // A box 40 high gets 18-pixel text; one 20 high would get 9 and is raised to 12, one 100
        // high would get 45 and is held to 40.
        text.fontPixels = std::clamp(g.rect.height * 0.45f, 12.0f, 40.0f);
        ui.push_back(text);
    }

    // The debug outline of the element under the pointer.
    if (auto* input = engine.GetSystem<UiInputSystem>()) {
        // Added last so that nothing covers it. It takes the element's pivot and rotation too, so
        // it turns with a rotated element.
        if (RectTransform* hovered = input->HoveredElement()) {
            UiItem outline;
            outline.kind = UiKind::Outline;
            outline.rect = hovered->ScreenRect();
            outline.pivot = hovered->PivotPoint();
            outline.rotationDegrees = hovered->RotationDegrees();
            outline.color = {1.0f, 0.0f, 0.6f, 1.0f};
            outline.lineWidth = 4.0f;
            outline.name = hovered->Object().Name();
            ui.push_back(outline);
        }
    }
}
