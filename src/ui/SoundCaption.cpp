#include "ui/SoundCaption.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

void SoundCaption::OnCreate() {
    for (size_t i = 0; i < _cues.size(); ++i) {
        DeclareOperation(_cues[i].operation, [this, i] { Show(_cues[i]); });
    }
    if (engine::TextLabel* label = _label.Get()) {
        _fontSize = label->FontSize();
    }
    Hide();
}

void SoundCaption::Show(const Cue& cue) {
    _showing = true;
    _age = 0.0f;
    _atHead = cue.atHead;
    _word = cue.text;
    if (engine::TextLabel* label = _label.Get()) {
        label->SetText(_word);
    }
    Place();
}

void SoundCaption::Hide() {
    if (engine::UiGroup* group = _group.Get()) {
        group->SetOpacity(0.0f);
        group->SetInteractable(false);
        group->SetBlocksInput(false);
    }
}

void SoundCaption::OnFrame() {
    if (!_showing) {
        return;
    }
    _age += GetEngine().GetTime().DeltaTime();
    if (_age >= SHOW_SECONDS) {
        _showing = false;
        Hide();
        return;
    }
    Place();
}

void SoundCaption::Place() {
    engine::RectTransform* caption = _caption.Get();
    engine::Camera* camera = _camera.Get();
    engine::SceneObject* anchor = _atHead ? _head.Get() : _feet.Get();
    engine::UiGroup* group = _group.Get();
    if (caption == nullptr || camera == nullptr || anchor == nullptr || group == nullptr) {
        return;
    }
    const tracking::ImageTargetComponent* card = _shownWith.Get();
    const engine::Screen& screen = GetEngine().GetScreen();
    // Above the head: the head's point is inside the skull, so the word goes up from it by a
    // share of the head's height above the feet (so it sits over the head, not on it).
    engine::Vector3 point = anchor->GetTransform().Position();
    if (_atHead && _feet.Get() != nullptr) {
        const engine::Transform& feet = _feet.Get()->GetTransform();
        const engine::Vector3 up =
            glm::normalize(feet.Rotation() * engine::Vector3(0.0f, 1.0f, 0.0f));
        point += up * (HEAD_RISE * std::max(0.0f, glm::dot(point - feet.Position(), up)));
    }
    engine::Vector2 at{0.0f};
    if ((card != nullptr && !card->IsShown()) ||
        !camera->WorldToScreen(point, screen.Width(), screen.Height(), at)) {
        group->SetOpacity(0.0f);
        return;
    }
    // Pops in (the word grows to its size), stays, then fades.
    const float pop = std::clamp(_age / POP_SECONDS, 0.0f, 1.0f);
    if (engine::TextLabel* label = _label.Get()) {
        label->SetFontSize(_fontSize * (0.6f + 0.4f * pop));
    }
    group->SetOpacity(std::clamp((SHOW_SECONDS - _age) / FADE_SECONDS, 0.0f, 1.0f));

    // The word's rectangle in screen pixels: above the head, or below the feet.
    const float scale = caption->UiScale();
    const engine::Vector2 size = caption->SizeDelta() * scale;
    const float gap = GAP_DP * scale;
    engine::Rect r{at.x - 0.5f * size.x, _atHead ? at.y - gap - size.y : at.y + gap, size.x,
                   size.y};
    auto clampToScreen = [&] {
        r.x = std::clamp(r.x, gap, std::max(gap, screen.Width() - size.x - gap));
        r.y = std::clamp(r.y, gap, std::max(gap, screen.Height() - size.y - gap));
    };
    clampToScreen();
    // Out of every rectangle it must keep clear of: to the nearer side, above or below it. A word
    // for the head that has no room above it (under the top row) goes beside the head instead.
    const engine::Rect wanted = r;
    auto keepClear = [&] {
        for (int pass = 0; pass < 2; ++pass) {
            KeepClearOnce(r, size, gap, screen);
        }
    };
    keepClear();
    if (_atHead && r.y > wanted.y + 0.5f) {
        const bool right = at.x + 4.0f * gap + size.x <= screen.Width() - gap;
        r = {right ? at.x + 4.0f * gap : at.x - 4.0f * gap - size.x, at.y - 0.5f * size.y, size.x,
             size.y};
        clampToScreen();
        keepClear();
    }

    // Into the caption's parent: anchored at its bottom-left corner, offsets in editor pixels.
    const engine::RectTransform* parent = caption->ParentRect();
    const engine::Rect p = parent ? parent->ScreenRect()
                                  : engine::Rect{0.0f, 0.0f, static_cast<float>(screen.Width()),
                                                 static_cast<float>(screen.Height())};
    caption->SetAnchorMin({0.0f, 0.0f});
    caption->SetAnchorMax({0.0f, 0.0f});
    caption->SetPivot({0.5f, 0.5f});
    caption->SetAnchoredPosition(
        {(r.x + 0.5f * r.width - p.x) / scale, (p.y + p.height - (r.y + 0.5f * r.height)) / scale});
}

void SoundCaption::KeepClearOnce(engine::Rect& r, engine::Vector2 size, float gap,
                                 const engine::Screen& screen) const {
    for (const auto& ref : _keepClear) {
        const engine::RectTransform* keep = ref.Get();
        if (keep == nullptr || !keep->Object().ActiveInHierarchy()) {
            continue;
        }
        const engine::Rect k = keep->ScreenRect();
        const bool overlaps = r.x < k.x + k.width && k.x < r.x + r.width && r.y < k.y + k.height &&
                              k.y < r.y + r.height;
        if (!overlaps) {
            continue;
        }
        const float up = k.y - gap - size.y, down = k.y + k.height + gap;
        const bool roomAbove = up >= gap, roomBelow = down + size.y <= screen.Height() - gap;
        const bool goUp = roomAbove && (!roomBelow || std::abs(up - r.y) <= std::abs(down - r.y));
        r.y = goUp ? up : down;
    }
}

void SoundCaption::Inspect(nlohmann::json& p) const {
    p["showing"] = _showing;
    p["word"] = _word;
    p["age"] = _age;
}
