#pragma once

#include <functional>
#include <map>
#include <string>

// The page around the app: its address's parameters, the animation frames that drive the app,
// and what the page's own script shows around the canvas (the loading screen, the closed app).
namespace webpage {

// The parameters of the page's address: "?camera=virtual&screen=1080x1920" gives
// {camera: virtual, screen: 1080x1920}; a name without a value maps to "".
std::map<std::string, std::string> Parameters();

// Calls `frame` once every animation frame (with the page's clock in seconds) until it returns
// false. Returns at once: the browser calls back.
void RunFrames(std::function<bool(double seconds)> frame);

// The page's clock, in seconds.
double Now();

// Tells the page's script a state of the app: "drawing" once the first frame is shown (the
// loading screen goes), "closed" when the app has quit, "failed" (with a sentence for the user)
// when it cannot run here.
void Announce(const std::string& state, const std::string& sentence = "");

// Notes how long the app's work in one animation frame took (the page's benchmark reads the last
// 600 as Module.morvantaFrameWork, in milliseconds).
void NoteFrameWork(double milliseconds);

// Publishes a result for the page's script and tests as Module.morvantaResults[name] (JSON text).
void Publish(const std::string& name, const std::string& json);

// Lets the page's script and tests read the app's state: Module.morvantaInspect(what) returns
// what `inspect` answers for `what` (JSON text). One inspector at a time; an empty one removes it.
void ExposeInspector(std::function<std::string(const std::string& what)> inspect);

}  // namespace webpage
