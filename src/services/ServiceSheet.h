#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace services {

// One button of a service sheet: the object's name, the word it shows and what a tap does.
struct SheetChoice {
    std::string objectName;
    std::string text;
    std::function<void()> chosen;
};

// What a service sheet shows. Its objects are named after `prefix`: PREFIXCanvas,
// PREFIXBackdrop, PREFIXPanel, PREFIXTitle, PREFIXMessage (when there is a message) and
// PREFIXCancelButton; each choice's button has the choice's own name, its word the name + "Label".
struct SheetContent {
    std::string prefix;
    std::string title;
    std::string message;  // a line under the title; empty: none
    std::string cancelText = "Cancel";
    std::vector<SheetChoice> choices;
};

// A sheet that a platform service shows over the app, as a phone's own sheets are: a dimmed
// backdrop, where a tap cancels, and a panel along the bottom of the screen with the title, the
// message under it, one button per choice (the first at the top) and the cancel button last. Built
// as a new root object of the active scene, in the app's palette; `cancel` runs for the backdrop
// and the cancel button (it usually destroys the sheet). Returns the sheet's root.
engine::SceneObject& ShowServiceSheet(engine::Engine& engine, const SheetContent& content,
                                      std::function<void()> cancel);

}  // namespace services
