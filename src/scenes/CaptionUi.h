#pragma once

#include <initializer_list>

#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "ui/SoundCaption.h"

// The words by the dinosaurs for their sounds (SoundCaption), as the AR and 3D scenes build them.

// Adds the caption component to a model's root (the object with its animation controller), with
// the cues of its species' sound events: "ROAR!" and "CHOMP!" by the head, "stomp" by the feet.
SoundCaption& AddSoundCaption(engine::SceneObject& root, bool trex);

// The word's bubble under `parent` (a full-screen UI object that takes no taps), named after the
// model ("trexCaption"), hidden until a sound; wires it and `camera` into `caption`.
engine::SceneObject& CaptionBubble(engine::SceneObject& parent, SoundCaption& caption,
                                   engine::Camera& camera);

// Adds the rectangles of the objects of those names under `under` (found at any depth) to what
// the word keeps clear of.
void KeepCaptionClear(SoundCaption& caption, engine::SceneObject& under,
                      std::initializer_list<const char*> names);
