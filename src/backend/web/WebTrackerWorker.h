#pragma once

// The tracker's Web Worker: the page's camera hands it grey frames, it answers each with the cards
// it found (tracking::cv::TrackerService). tracker-worker.js is its script; these are the calls it
// makes into the program:
//   morvanta_worker_add_target(bytes, size, label)  -> null, or the reason (JSON string)
//   morvanta_worker_configure(running, mode, jitter, generation)
//   morvanta_worker_track(grey, width, height, index, seconds, zoom) -> the answer (JSON)
// Serve() makes the service; the worker program's main calls it.
namespace webworker {
void Serve();
}
