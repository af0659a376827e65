#pragma once

#include <string>
#include <vector>

namespace dinoassets {

// One animation controller in our controller format ("morvanta-animator", version 1).
class ControllerBuilder {
public:
    ControllerBuilder(std::string defaultState, float crossFade);

    void AddTrigger(const std::string& name) { _triggers.push_back(name); }
    // `clip` is the clip file's path relative to the controller's own file.
    void AddState(const std::string& name, const std::string& clip, bool loop, float speed = 1.0f);
    void AddTriggerTransition(const std::string& from, const std::string& to,
                              const std::string& trigger, bool allowSelf = false);
    void AddExitTransition(const std::string& from, const std::string& to, float exitTime);
    // Normalised time (0 start, 1 end) at which the default state begins when the controller
    // starts; written only when it is not 0.
    void SetDefaultStateTime(float normalisedTime) { _defaultStateTime = normalisedTime; }

    // The controller as JSON text, one state or transition a line.
    std::string ToText() const;

private:
    std::string _defaultState;
    float _crossFade;
    float _defaultStateTime = 0.0f;
    std::vector<std::string> _triggers;
    std::vector<std::string> _states;       // JSON text of each
    std::vector<std::string> _transitions;  // JSON text of each
};

}  // namespace dinoassets
