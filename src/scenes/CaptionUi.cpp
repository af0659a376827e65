/*
 * Gives a dinosaur model its sound captions and builds the bubble they appear in. AddSoundCaption
 * comes first and creates the component with its cues and its head and feet objects. CaptionBubble
 * then builds the UI and hands its parts and the camera to that component, and KeepCaptionClear
 * adds the rectangles of other UI objects to its list.
 */
#include "scenes/CaptionUi.h"

#include <string>

#include "engine/ui/RectTransform.h"
#include "scenes/Theme.h"
#include "scenes/UiBuild.h"

using namespace uibuild;

namespace {

constexpr const char* CAPTION_GROWL = "ROAR!";
constexpr const char* CAPTION_BITE = "CHOMP!";
constexpr const char* CAPTION_STEP = "stomp";
// The bubble, in dp: room for the longest word in the heading size.
constexpr float CAPTION_WIDTH = 132.0f;
constexpr float CAPTION_HEIGHT = 48.0f;

// Searches depth first: a child's whole subtree comes before its next sibling, and the first match
// wins when names repeat. `object` itself is not tested, and the result is null when nothing
// matches.
engine::SceneObject* FindDescendant(const engine::SceneObject& object, const std::string& name) {
    for (const auto& child : object.Children()) {
        if (child->Name() == name) {
            return child.get();
        }
        if (engine::SceneObject* found = FindDescendant(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The model's name for its objects: the AR scene's target ("trex") above its model object, or the
// 3D scene's root itself ("TRex").
std::string ModelName(const engine::SceneObject& root) {
    // With two ancestors the grandparent's name is used, so the bubble becomes "trexCaption"; with
    // fewer, the root's own name gives "TRexCaption".
    const engine::SceneObject* model = root.Parent();
    if (model != nullptr && model->Parent() != nullptr) {
        return model->Parent()->Name();
    }
    return root.Name();
}

}  // namespace

SoundCaption& AddSoundCaption(engine::SceneObject& root, bool trex) {
    auto& caption = root.AddComponent<SoundCaption>();
    // The same animation events as the species' sound component answers.
    if (trex) {
        // These cue names are the operations of SoundOnAnimation; the other branch uses those of
        // SoundOnAnimationHandler. Renaming an operation there means changing its cue here.
        caption._cues = {{"SoundOnGrowlTrex", CAPTION_GROWL, true},
                         {"SoundOnBiteTrex", CAPTION_BITE, true},
                         {"SoundOnWalkTrex", CAPTION_STEP, false}};
    } else {
        caption._cues = {{"SoundOnGrowl", CAPTION_GROWL, true},
                         {"SoundOnBite", CAPTION_BITE, true},
                         {"SoundOnStep", CAPTION_STEP, false}};
    }
    // Finds nothing when no object below the root is called "Head".
    caption._head = FindDescendant(root, "Head");
    caption._feet = &root;
    return caption;
}

engine::SceneObject& CaptionBubble(engine::SceneObject& parent, SoundCaption& caption,
                                   engine::Camera& camera) {
    // The name comes from the object the caption sits on, so the component must already be
    // attached to its model.
    const std::string name = ModelName(caption.Object()) + "Caption";
    engine::SceneObject& bubble =
        Box(parent, name, {0.0f, 0.0f}, {0.0f, 0.0f}, {CAPTION_WIDTH, CAPTION_HEIGHT});
    caption._group = &Group(bubble, 0.0f, false, false);
    Panel(bubble, theme::SAND_LIGHT);
    caption._label = &Text(Stretched(bubble, name + "Text", {0, 0}, {1, 1}), "",
                           theme::TEXT_HEADING, theme::CAPTION_INK);
    caption._label->SetBold(true);
    caption._caption = bubble.GetComponent<engine::RectTransform>();
    caption._camera = &camera;
    return bubble;
}

void KeepCaptionClear(SoundCaption& caption, engine::SceneObject& under,
                      std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // A name that is not found below `under` is skipped without a message, and repeated calls
        // add to the list.
        if (engine::SceneObject* o = FindDescendant(under, name)) {
            caption._keepClear.push_back(o->GetComponent<engine::RectTransform>());
        }
    }
}
