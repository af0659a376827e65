// Any bytes as a preferences file: loading never crashes, and what a load keeps is written back
// in a form the next load reads whole, without a warning (nothing good is lost on a round trip).
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fuzzsupport::ScratchFolder(), ec)) {
        fs::remove(entry.path(), ec);
    }
    fs::path file = fuzzsupport::WriteScratch("preferences.json", data, size);
    engine::Log log;
    log.SetEchoToStderr(false);
    engine::Preferences first(file, log);
    first.SetInt("touched", 1);  // makes every kept value go through a save
    if (!first.Save()) {
        std::abort();
    }
    engine::Log again;
    again.SetEchoToStderr(false);
    engine::Preferences second(file, again);
    if (again.Size() != 0 || second.Size() != first.Size()) {
        std::abort();
    }
    return 0;
}
