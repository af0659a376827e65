/*
 * Plays the states of a controller asset on a scene object. Each Step takes at most one
 * transition, advances the state's time, writes the pose and only then sends the clip events that
 * were passed. Enter is the single way into a state: it resets the time and marks the bindings as
 * stale, and for a cross-fade it binds at once and records the pose to blend from. Operations
 * called by events may themselves change the state, which _generation makes visible to FireEvents.
 */
#include "engine/animation/AnimationController.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The anchored position is the pivot's place relative to the anchors' reference point; moving
// it moves both corner offsets by the same amount and keeps the size.
Vector2 AnchoredPosition(const RectTransform& rect) {
    // With pivot (0.5, 0.5) and offsets (10, 20) and (110, 60), the result is (60, 40).
    Vector2 pivot = rect.Pivot();
    return rect.OffsetMin() + (rect.OffsetMax() - rect.OffsetMin()) * pivot;
}

void SetAnchoredPosition(RectTransform& rect, Vector2 position) {
    // Taken once before either offset is written, since AnchoredPosition reads both and would give
    // another answer in between.
    Vector2 delta = position - AnchoredPosition(rect);
    rect.SetOffsetMin(rect.OffsetMin() + delta);
    rect.SetOffsetMax(rect.OffsetMax() + delta);
}

// Tracks keep w last, but the constructor takes it first.
Quaternion ToQuaternion(Vector4 v) {
    return Quaternion(v.w, v.x, v.y, v.z);
}

Vector4 FromQuaternion(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

// Weight 0 gives `from` and 1 gives `to`; from 10 to 20 at weight 0.25 is 12.5. Rotations are
// blended along the arc instead, so they stay of unit length.
Vector4 Blend(AnimatedProperty property, Vector4 from, Vector4 to, float weight) {
    if (property == AnimatedProperty::Rotation) {
        return FromQuaternion(glm::slerp(ToQuaternion(from), ToQuaternion(to), weight));
    }
    return from + (to - from) * weight;
}

}  // namespace

// [SECTION] set-up

void AnimationController::SetController(std::shared_ptr<const AnimationControllerAsset> asset) {
    // The bindings point at tracks inside the old asset's clips, so they are dropped along with
    // it. Triggers do not carry over either. A null asset leaves state -1, in which Step does
    // nothing.
    _asset = std::move(asset);
    _triggers.clear();
    _bindings.clear();
    _state = -1;
    _fading = false;
    if (_asset) {
        // There is no earlier state to fade from. The start time is set after Enter, which resets
        // it to 0; it is a fraction of the clip, so 0.25 of a 2-second clip starts at 0.5 seconds.
        // The default state must exist in the asset, as its clip is read straight away.
        Enter(_asset->FindState(_asset->DefaultState()), false);
        _time = static_cast<double>(_asset->DefaultStateTime()) * CurrentState()->clip->Length();
    }
}

bool AnimationController::LoadController(const std::filesystem::path& file) {
    std::string error;
    auto asset = AnimationControllerAsset::Load(file, error);
    // On failure the controller already in use stays in place and keeps playing.
    if (!asset) {
        GetEngine().GetLog().Error("Cannot load the animation controller of " + Describe() + ": " +
                                   error);
        return false;
    }
    SetController(std::move(asset));
    return true;
}

// [SECTION] triggers

void AnimationController::SetTrigger(std::string_view name) {
    // A name is held once however often it is set. It is not checked against the asset, so one
    // that no transition uses simply stays set until it is reset or the controller is replaced.
    if (!IsTriggerSet(name)) {
        _triggers.emplace_back(name);
    }
}

void AnimationController::ResetTrigger(std::string_view name) {
    _triggers.erase(std::remove(_triggers.begin(), _triggers.end(), name), _triggers.end());
}

bool AnimationController::IsTriggerSet(std::string_view name) const {
    return std::find(_triggers.begin(), _triggers.end(), name) != _triggers.end();
}

// [SECTION] states

const AnimationControllerAsset::State* AnimationController::CurrentState() const {
    if (!_asset || _state < 0) {
        return nullptr;
    }
    return &_asset->States()[static_cast<size_t>(_state)];
}

// Goes to the state regardless of the transitions and their conditions, cross-fading if the asset
// asks for it. Naming the current state restarts it. An unknown name logs a warning and leaves the
// present state running.
bool AnimationController::Play(std::string_view stateName) {
    int index = _asset ? _asset->FindState(stateName) : -1;
    if (index < 0) {
        GetEngine().GetLog().Warning(
            "The animation controller of " + Describe() + " has no state '" +
            std::string(stateName) + "'" +
            (_asset ? " (" + _asset->Source() + ")" : std::string(" (no controller set)")));
        return false;
    }
    Enter(index, true);
    return true;
}

std::string AnimationController::CurrentStateName() const {
    const auto* state = CurrentState();
    return state ? state->name : std::string();
}

// Not wrapped for looping states: 5 seconds into a 2-second clip gives 2.5. An exit time of 2
// therefore waits for two full rounds.
float AnimationController::NormalizedTime() const {
    const auto* state = CurrentState();
    return state ? static_cast<float>(_time / state->clip->Length()) : 0.0f;
}

void AnimationController::Enter(int state, bool crossFade) {
    // Raised even when the same state is entered again, which comparing state indices would miss.
    ++_generation;
    // Decided before _state is overwritten, because a fade needs a state that was already playing.
    bool fade = crossFade && _asset->CrossFade() > 0.0f && _state >= 0;
    _state = state;
    _time = 0.0;
    // Lets the next step include its own starting moment, so that an event at time 0 is sent.
    _fresh = true;
    _bound = false;
    _fading = false;
    if (fade) {
        // The pose shown now is where the new state's properties blend from.
        Bind();
        // The bindings are already those of the new state, but the values come from the live
        // objects. Interrupting a fade therefore continues from the half-blended pose without a
        // jump.
        for (Binding& b : _bindings) {
            b.start = ReadValue(b);
        }
        _fading = true;
        _fadeElapsed = 0.0f;
        _fadeDuration = _asset->CrossFade();
    }
}

// The first transition in asset order that meets its conditions wins, and the rest wait for a
// later step. A transition with neither trigger nor exit time is taken as soon as its source state
// matches.
bool AnimationController::TryTransition() {
    const std::string current = CurrentStateName();
    for (const auto& t : _asset->Transitions()) {
        if (t.from != AnimationControllerAsset::ANY_STATE && t.from != current) {
            continue;
        }
        int target = _asset->FindState(t.to);
        // Without this, an any-state transition that has no conditions would restart its target on
        // every step.
        if (target == _state && !t.allowSelf) {
            continue;
        }
        if (t.trigger && !IsTriggerSet(*t.trigger)) {
            continue;
        }
        if (t.exitTime && NormalizedTime() < *t.exitTime) {
            continue;
        }
        // The trigger is used up only when the transition is taken. One set at 0.5 for a
        // transition with exit time 0.8 stays set until that time is reached.
        if (t.trigger) {
            ResetTrigger(*t.trigger);
        }
        Enter(target, true);
        return true;
    }
    return false;
}

// [SECTION] stepping

void AnimationController::Step(float deltaSeconds) {
    if (!_asset || _state < 0) {
        return;
    }
    // Exit times are judged before time advances, and a newly entered state already moves forward
    // in this same step. The state is looked up only afterwards, since it may have changed.
    TryTransition();
    const auto* state = CurrentState();
    double from = _time;
    bool includeFrom = _fresh;
    _fresh = false;
    // Playback follows the state's speed but the fade does not: at speed 2, a step of 0.1 seconds
    // moves the clip by 0.2 and the fade by 0.1. Negative steps count as zero.
    _time += static_cast<double>(std::max(0.0f, deltaSeconds)) * state->speed;
    if (_fading) {
        _fadeElapsed += std::max(0.0f, deltaSeconds);
    }
    // The pose is written before the events are sent, so operations see the object as it is at
    // this moment. The fade is ended only after this call, which lets its last step blend with
    // full weight.
    ApplyPose();
    if (_fading && _fadeElapsed >= _fadeDuration) {
        _fading = false;
    }
    FireEvents(from, _time, includeFrom);
}

// Finds the target objects once per entered state instead of on every step. A track whose target
// is missing is skipped, and as _bound is set regardless, the search is not repeated on the next
// step.
void AnimationController::Bind() {
    _bindings.clear();
    _bound = true;
    const auto* state = CurrentState();
    if (!state) {
        return;
    }
    for (const AnimationTrack& track : state->clip->Tracks()) {
        Binding b;
        b.track = &track;
        SceneObject* target = track.path.empty() ? &Object() : Object().Find(track.path);
        if (!target) {
            WarnOnce(_warnedTargets, track.path,
                     "Animation clip '" + state->clip->Name() + "' played by " + Describe() +
                         ": no object at path '" + track.path + "' below '" + Object().Name() +
                         "'");
            continue;
        }
        b.object = target;
        if (IsRectProperty(track.property)) {
            b.rect = target->GetComponent<RectTransform>();
            if (!b.rect) {
                // The suffix keeps this warning apart from the one for a missing object at the
                // same path, so each can appear once.
                WarnOnce(_warnedTargets, track.path + "#rect",
                         "Animation clip '" + state->clip->Name() + "' played by " + Describe() +
                             ": '" + target->Name() + "' has no rectangle transform for '" +
                             AnimatedPropertyName(track.property) + "'");
                continue;
            }
        }
        _bindings.push_back(std::move(b));
    }
}

void AnimationController::ApplyPose() {
    if (!_bound) {
        Bind();
    }
    const auto* state = CurrentState();
    double length = state->clip->Length();
    // A looping state wraps: 5 seconds into a 2-second clip samples at 1 second. Other states hold
    // their last pose once the end is reached.
    float clipTime =
        static_cast<float>(state->loop ? std::fmod(_time, length) : std::min(_time, length));
    // 0.1 seconds into a 0.4-second fade gives 0.25.
    float weight =
        _fading && _fadeDuration > 0.0f ? std::min(1.0f, _fadeElapsed / _fadeDuration) : 1.0f;
    for (const Binding& b : _bindings) {
        Vector4 value = b.track->Sample(clipTime);
        if (_fading) {
            value = Blend(b.track->property, b.start, value, weight);
        }
        WriteValue(b, value);
    }
}

// Returns the same layout as the track values, with w last and unused numbers zero, so that Blend
// can mix the two. If the object or its rectangle is gone, the recorded start value is returned
// unchanged.
Vector4 AnimationController::ReadValue(const Binding& b) const {
    SceneObject* object = b.object.Get();
    if (!object) {
        return b.start;
    }
    const Transform& t = object->GetTransform();
    RectTransform* rect = b.rect.Get();
    switch (b.track->property) {
        case AnimatedProperty::Position:
            return Vector4(t.LocalPosition(), 0.0f);
        case AnimatedProperty::Rotation:
            return FromQuaternion(t.LocalRotation());
        case AnimatedProperty::Scale:
            return Vector4(t.LocalScale(), 0.0f);
        case AnimatedProperty::AnchorMin:
            return rect ? Vector4(rect->AnchorMin(), 0.0f, 0.0f) : b.start;
        case AnimatedProperty::AnchorMax:
            return rect ? Vector4(rect->AnchorMax(), 0.0f, 0.0f) : b.start;
        case AnimatedProperty::AnchoredPosition:
            return rect ? Vector4(AnchoredPosition(*rect), 0.0f, 0.0f) : b.start;
    }
    return b.start;
}

// The counterpart of ReadValue. Targets are checked on each write because they may disappear after
// binding; the other bindings go on working.
void AnimationController::WriteValue(const Binding& b, Vector4 v) const {
    SceneObject* object = b.object.Get();
    if (!object) {
        return;
    }
    Transform& t = object->GetTransform();
    RectTransform* rect = b.rect.Get();
    switch (b.track->property) {
        case AnimatedProperty::Position:
            t.SetLocalPosition(Vector3(v));
            break;
        case AnimatedProperty::Rotation:
            t.SetLocalRotation(ToQuaternion(v));
            break;
        case AnimatedProperty::Scale:
            t.SetLocalScale(Vector3(v));
            break;
        case AnimatedProperty::AnchorMin:
            if (rect) {
                rect->SetAnchorMin({v.x, v.y});
            }
            break;
        case AnimatedProperty::AnchorMax:
            if (rect) {
                rect->SetAnchorMax({v.x, v.y});
            }
            break;
        case AnimatedProperty::AnchoredPosition:
            if (rect) {
                SetAnchoredPosition(*rect, {v.x, v.y});
            }
            break;
    }
}

// [SECTION] events

void AnimationController::FireEvents(double from, double to, bool includeFrom) {
    const auto* state = CurrentState();
    const auto& events = state->clip->Events();
    // Time that ran backwards sends nothing.
    if (events.empty() || to < from) {
        return;
    }
    // An operation may enter another state, and the time range and event list used here then no
    // longer apply. Both loops stop at the first such change.
    const uint64_t generation = _generation;
    // The start is excluded and the end included, so neighbouring steps do not send an event
    // twice: for steps 0 to 0.5 and 0.5 to 1, an event at 0.5 belongs to the first.
    auto passed = [&](double t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    if (!state->loop) {
        for (const AnimationEvent& e : events) {
            if (passed(e.time)) {
                Dispatch(e);
                if (_generation != generation) {
                    return;  // an operation changed the state
                }
            }
        }
        return;
    }
    double length = state->clip->Length();
    // _time keeps growing over the rounds, so each event is shifted by whole lengths. With length
    // 2 and a step from 1.9 to 2.3, rounds 0 and 1 are visited, and an event at 0.1 is sent as
    // time 2.1.
    auto firstLoop = static_cast<int64_t>(std::floor(from / length));
    auto lastLoop = static_cast<int64_t>(std::floor(to / length));
    // A frame longer than many loops sends each event at most a few times, not unboundedly.
    lastLoop = std::min(lastLoop, firstLoop + 4);
    // At most five rounds are visited. Events in later rounds of the same step are dropped, not
    // postponed, since the next step starts from `to`.
    for (int64_t loop = firstLoop; loop <= lastLoop; ++loop) {
        for (const AnimationEvent& e : events) {
            if (passed(static_cast<double>(loop) * length + e.time)) {
                Dispatch(e);
                if (_generation != generation) {
                    return;
                }
            }
        }
    }
}

void AnimationController::Dispatch(const AnimationEvent& event) {
    auto components = Object().Components();  // an operation may add or remove components
    bool answered = false;
    for (const auto& c : components) {
        // An operation called earlier in this loop may have destroyed a component that is still in
        // the copied list.
        if (c->IsDestroyed() || !c->AnswersOperation(event.operation)) {
            continue;
        }
        // Noted before the call, so the component counts as answering whatever comes of the
        // operation.
        answered = true;
        GetEngine().Guarded(*c, "animation event", [&] { c->CallOperation(event.operation); });
    }
    if (!answered) {
        const auto* state = CurrentState();
        // Keyed by the operation alone, so several clips naming the same unanswered operation give
        // one warning.
        WarnOnce(_warnedEvents, event.operation,
                 "Animation event '" + event.operation + "' of clip '" +
                     (state ? state->clip->Name() : std::string("?")) + "' played by " +
                     Describe() + ": no component on '" + Object().Name() + "' answers it");
    }
}

void AnimationController::WarnOnce(std::set<std::string>& warned, const std::string& key,
                                   const std::string& text) {
    // insert reports true only the first time a key is added, which keeps a looping clip from
    // filling the log.
    if (warned.insert(key).second) {
        GetEngine().GetLog().Warning(text);
    }
}

// [SECTION] inspection

void AnimationController::Inspect(nlohmann::json& p) const {
    // Without a controller this gives an empty state name and a time of 0.
    p["state"] = CurrentStateName();
    p["normalizedTime"] = NormalizedTime();
    p["triggers"] = _triggers;
}

}  // namespace engine
