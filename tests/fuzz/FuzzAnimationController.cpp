// Any bytes as an animation controller file (its clips resolved beside it).
#include <cstdlib>
#include <string>

#include "engine/animation/AnimationControllerAsset.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = fuzzsupport::WriteScratch("fuzz.controller.json", data, size);
    std::string error;
    auto asset = engine::AnimationControllerAsset::Load(file, error);
    if (!asset && error.empty()) {
        std::abort();
    }
    return 0;
}
