/*
 * Starts the write of the app's persistent folder to the browser and reports whether that storage
 * works. Module.morvantaStorage holds the shared state: ok and problem are read here, while busy
 * and again make sure that one sync runs at a time.
 */
#include "backend/web/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(int, morvanta_storage_available, (),
      { return Module.morvantaStorage && Module.morvantaStorage.ok ? 1 : 0; });

EM_JS(char*, morvanta_storage_problem, (), {
    var text = (Module.morvantaStorage && Module.morvantaStorage.problem) || "";
    return allocateUTF8(text);
});
// clang-format on

// clang-format off
EM_JS(void, morvanta_storage_store, (), {
    var storage = Module.morvantaStorage;
    if (!storage || !storage.ok)
        return;
    if (storage.busy) {
        // Calls made during a sync collapse into this flag: three of them lead to one more sync,
        // which picks up the changes of all three.
        storage.again = true;  // one more store once this one is done
        return;
    }
    storage.busy = true;
    FS.syncfs(
        false, function(error) {
            storage.busy = false;
            if (error)
                console.warn('Morvanta Dino AR: the preferences could not be stored: ' + error);
            if (storage.again) {
                storage.again = false;
                Module['_morvanta_storage_again']();
            }
        });
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void morvanta_storage_again() {
    WebStorage::Store();
}

bool WebStorage::Available() {
    return morvanta_storage_available() != 0;
}

std::string WebStorage::Problem() {
    char* text = morvanta_storage_problem();
    std::string problem = text ? text : "";
    // allocateUTF8 takes its memory from malloc, so the text is released here once copied.
    free(text);
    return problem;
}

void WebStorage::Store() {
    morvanta_storage_store();
}
