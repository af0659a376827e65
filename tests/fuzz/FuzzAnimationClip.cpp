// Any text as an animation clip: either a clip or an error naming the source, never a crash.
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto clip = engine::AnimationClip::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.clip.json", error);
    if (!clip && error.rfind("fuzz.clip.json", 0) != 0) {
        std::abort();  // every refusal names what it refused
    }
    return 0;
}
