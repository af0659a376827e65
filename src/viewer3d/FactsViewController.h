#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabel.h"
#include "ui/ComponentButton.h"

// The facts carousel of the 3D page: one fact about the dinosaur shown at a time in a label, with
// a left and a right arrow that page through the list and wrap round at both ends. The 3D scene's
// controller hands it the list once, when the scene starts.
class FactsViewController : public engine::Component {
public:
    // Answers OnLeft and OnRight by name, and Initialize with a list of texts as its value (the
    // carousel then keeps that list).
    FactsViewController();

    // [SECTION] editor values
    ComponentButton _leftButton;   // the previous fact
    ComponentButton _rightButton;  // the next fact
    engine::Ref<engine::TextLabel> _infoText;

    void Inspect(nlohmann::json& properties) const override;

    // Adds OnLeft and OnRight as listeners of the arrows (earlier listeners stay, so a second
    // call makes every press move two facts), keeps a view of `infos` itself (the caller's list,
    // which must outlive the carousel) and shows the first fact. An empty list empties the label
    // and leaves the arrows doing nothing.
    void Initialize(std::span<const std::string> infos);
    // The previous fact, from the first to the last.
    void OnLeft();
    // The next fact, from the last to the first.
    void OnRight();

    int CurrentIndex() const { return _currentIndex; }

private:
    // Puts `_infos[index]` into the label, exactly as stored.
    void SetInfo(int index);

    int _currentIndex = 0;
    std::span<const std::string> _infos;
    std::vector<std::string> _givenInfos;  // a list given by name, which the carousel owns
};
