#include "backend/gles/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/model/MeshComponent.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiInputSystem.h"
#include "engine/ui/UiLayout.h"

using namespace engine;

void DrawList::Clear() {
    camera = {};
    meshes.clear();
    joints.clear();
    shadows.clear();
    ui.clear();
}

void DrawList::Build(Engine& engine) {
    Clear();
    width = engine.GetScreen().Width();
    height = engine.GetScreen().Height();
    clearColor = engine::Camera{}.ClearColor();
    Add3D(engine);
    AddUi(engine);
}

// [SECTION] 3D

namespace {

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
    if (!main) {
        return;
    }
    clearColor = main->ClearColor();
    clearColor.a = 1.0f;
    Transform& t = main->GetTransform();
    Matrix4 world = glm::translate(Matrix4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    camera.present = true;
    camera.position = t.Position();
    camera.view = glm::inverse(world);
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    camera.projection = glm::perspective(glm::radians(main->FieldOfView()), aspect,
                                         main->NearClip(), main->FarClip());

    std::vector<MeshComponent*> found;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            CollectMeshes(*root, found);
        }
    }
    std::vector<Matrix4> jointMatrices;
    for (MeshComponent* m : found) {
        if (!m->GetMesh()) {
            continue;
        }
        MeshItem item;
        item.mesh = m->GetMesh();
        item.model = m->GetTransform().LocalToWorld();
        if (m->IsSkinned()) {
            m->JointMatrices(jointMatrices);
            item.jointFirst = joints.size();
            item.jointCount = jointMatrices.size();
            joints.insert(joints.end(), jointMatrices.begin(), jointMatrices.end());
        }
        meshes.push_back(item);
    }
}

// [SECTION] UI

void DrawList::AddUi(Engine& engine) {
    UiLayout layout;
    const std::vector<UiElement>& elements = layout.Run(engine);
    for (const UiElement& e : elements) {
        RectTransform* rect = e.rect.Get();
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
        if (ImageWidget* image = object.GetComponent<ImageWidget>()) {
            UiItem item = base;
            item.kind = UiKind::Image;
            item.color = image->GetColor();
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
            bool onButton = object.GetComponent<Button>() ||
                            (object.Parent() && object.Parent()->GetComponent<Button>());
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
        back.cornerRadius = std::min(8.0f, std::min(g.rect.width, g.rect.height) * 0.5f);
        back.name = g.label;
        ui.push_back(back);
        UiItem text = back;
        text.kind = UiKind::Text;
        text.color = {1, 1, 1, 1};
        text.text = g.label;
        text.fontPixels = std::clamp(g.rect.height * 0.45f, 12.0f, 40.0f);
        ui.push_back(text);
    }

    // The debug outline of the element under the pointer.
    if (auto* input = engine.GetSystem<UiInputSystem>()) {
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
