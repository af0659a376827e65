#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiInputSystem.h"

// A bare engine with the UI input system and one canvas whose editor pixels are screen pixels,
// for UI tests that place elements by their screen rectangles and tap them.
class UiTestScene {
public:
    explicit UiTestScene(int width = 1000, int height = 2000) {
        engine::EngineConfig config;
        config.screenWidth = width;
        config.screenHeight = height;
        config.echoLog = false;
        engine = std::make_unique<engine::Engine>(config);
        ui = &engine->AddSystem(std::make_unique<engine::UiInputSystem>());
        canvas = &engine->CreateObject("Canvas");
        canvas->AddComponent<engine::RectTransform>().SetStretched({0, 0}, {1, 1});
        canvas->AddComponent<engine::CanvasScaler>().SetFixedScale(1.0f);
    }

    // A child anchored to its parent's top-left corner, placed at `rect` (pixels, y down) from
    // that corner: for a child of the canvas, or of an element at the screen's corner, `rect` is
    // its screen rectangle.
    engine::SceneObject& Element(engine::SceneObject& parent, const std::string& name,
                                 engine::Rect rect) {
        engine::SceneObject& o = parent.CreateChild(name);
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.SetAnchorMin({0.0f, 1.0f});
        rt.SetAnchorMax({0.0f, 1.0f});
        rt.SetOffsetMin({rect.x, -(rect.y + rect.height)});
        rt.SetOffsetMax({rect.x + rect.width, -rect.y});
        return o;
    }

    // A button that records its clicks as "<name>;".
    engine::Button& AddButton(engine::SceneObject& parent, const std::string& name,
                              engine::Rect rect) {
        engine::SceneObject& o = Element(parent, name, rect);
        o.AddComponent<engine::ImageWidget>();
        auto& button = o.AddComponent<engine::Button>();
        button.OnClick().AddListener(
            engine::Action::Callable([this, name] { clicks += name + ";"; }));
        return button;
    }

    engine::UiGroup& AddGroup(engine::SceneObject& object, float opacity, bool interactable,
                              bool blocksInput) {
        auto& group = object.AddComponent<engine::UiGroup>();
        group.SetOpacity(opacity);
        group.SetInteractable(interactable);
        group.SetBlocksInput(blocksInput);
        return group;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine->Step(1.0 / 60.0);
        }
    }
    void Press(engine::Vector2 p, int finger = 0) {
        engine->GetInput().InjectTouchDown(finger, p);
        Step();
    }
    void Release(engine::Vector2 p, int finger = 0) {
        engine->GetInput().InjectTouchUp(finger, p);
        Step();
    }
    void Tap(engine::Vector2 p) {
        Press(p);
        Release(p);
    }

    std::unique_ptr<engine::Engine> engine;
    engine::UiInputSystem* ui = nullptr;
    engine::SceneObject* canvas = nullptr;
    std::string clicks;
};
