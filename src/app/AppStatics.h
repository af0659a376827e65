#pragma once

#include <functional>

// The app's statics live for a whole run. A new launch in the same process (the scenario runner's
// `restart`, tests) puts every one of them back to its initial value through this registry.
void RegisterStaticsReset(std::function<void()> reset);
void ResetAppStatics();
