// The tracker's Web Worker program (tracker-worker.js loads it): the image-target tracker on the
// frames the page's camera hands it.
#include "backend/web/WebTrackerWorker.h"

int main() {
    webworker::Serve();
    return 0;
}
