// Any bytes as a glTF model file.
#include <cstdlib>
#include <string>

#include "engine/model/ModelAsset.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = fuzzsupport::WriteScratch("fuzz.gltf", data, size);
    std::string error;
    auto model = engine::ModelAsset::Load(file, error);
    // A refusal must come with a message; aborting makes the fuzzer report a silent one. Models
    // that load are not examined.
    if (!model && error.empty()) {
        std::abort();
    }
    return 0;
}
