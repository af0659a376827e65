// morvanta-frame-bench: the cost of one engine frame over a scene of 1,000 objects and 3,000
// components where nothing changes between frames.
//
// "kept" is the engine as it runs: the list of live components is kept between frames.
// "rebuilt" is the baseline measured in the same run: the list is rebuilt, allocating, before
// every pass, as the engine did before it kept one. Prints the medians, their ratio and the heap
// allocations of one unchanged frame; exit code 1 when the kept list is under 3x faster or an
// unchanged frame allocates.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/BuildInfo.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

// [SECTION] heap allocations, counted

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace engine {
// The benchmark's switch for its baseline.
struct LiveListBaseline {
    static void Set(Engine& engine, bool rebuildEveryPass) {
        engine._rebuildLiveEveryPass = rebuildEveryPass;
    }
};
}  // namespace engine

namespace {

constexpr int ROOTS = 250;
constexpr int CHILDREN_PER_ROOT = 3;      // 250 roots + 750 children = 1,000 objects
constexpr int COMPONENTS_PER_OBJECT = 3;  // 3,000 components
constexpr double DT = 1.0 / 60.0;

// A small per-frame behaviour: what a typical component does each frame is little.
struct Ticker : engine::Component {
    int frames = 0;
    void OnFrame() override { ++frames; }
};

// An engine with the scene built, loaded and started.
struct FrameScene {
    std::filesystem::path folder;
    std::unique_ptr<engine::Engine> engine;

    explicit FrameScene(bool rebuildEveryPass) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvanta-frame-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        engine::EngineConfig config;
        config.app.persistentDataPath = folder / "data";
        config.preferencesFile = folder / "config" / "preferences.json";
        config.echoLog = false;
        engine = std::make_unique<engine::Engine>(config);
        engine->GetScenes().Register("Bench", [](engine::Scene& scene) {
            for (int r = 0; r < ROOTS; ++r) {
                auto& root = scene.CreateObject("Root" + std::to_string(r));
                for (int k = 0; k < COMPONENTS_PER_OBJECT; ++k) {
                    root.AddComponent<Ticker>();
                }
                for (int c = 0; c < CHILDREN_PER_ROOT; ++c) {
                    auto& child = root.CreateChild("Child" + std::to_string(c));
                    for (int k = 0; k < COMPONENTS_PER_OBJECT; ++k) {
                        child.AddComponent<Ticker>();
                    }
                }
            }
        });
        engine::LiveListBaseline::Set(*engine, rebuildEveryPass);
        engine->Boot();
        for (int i = 0; i < 3; ++i) {
            engine->Step(DT);  // load, create, start; then steady frames
        }
    }
    ~FrameScene() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void CheckScene(engine::Engine& engine, benchmark::State& state) {
    auto tickers = engine.FindComponents<Ticker>();
    if (tickers.size() != 3000 || engine.FindObject("Root249/Child2") == nullptr) {
        state.SkipWithError("the scene does not hold 1,000 objects and 3,000 components");
    }
}

void Frame(benchmark::State& state, bool rebuildEveryPass) {
    FrameScene scene(rebuildEveryPass);
    CheckScene(*scene.engine, state);
    long before = gAllocations.load();
    for (auto _ : state) {
        scene.engine->Step(DT);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_FrameListRebuilt(benchmark::State& state) {
    Frame(state, true);
}
void BM_FrameListKept(benchmark::State& state) {
    Frame(state, false);
}
BENCHMARK(BM_FrameListRebuilt)->Unit(benchmark::kMicrosecond)->Repetitions(9);
BENCHMARK(BM_FrameListKept)->Unit(benchmark::kMicrosecond)->Repetitions(9);

// Keeps what the console shows and remembers each benchmark's median time per frame.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
                auto it = run.counters.find("allocs/frame");
                if (it != run.counters.end()) {
                    allocations[run.run_name.function_name] = it->second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
    std::map<std::string, double> allocations;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts(
            "usage: morvanta-frame-bench [benchmark options]\n\nTimes one engine frame over a "
            "scene of 1,000 objects and 3,000 components where\nnothing changes, with the list "
            "of live components kept between frames and,\nas the baseline, rebuilt before every "
            "pass; prints the medians, their ratio\nand the allocations of a frame. Exit code 1 "
            "when the kept list is under 3x\nfaster or an unchanged frame allocates. The "
            "benchmark library's own options\n(--benchmark_repetitions=N, ...) are passed on.");
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("morvanta-frame-bench %s\n", engine::build::VERSION);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto rebuilt = reporter.medians.find("BM_FrameListRebuilt");
    auto kept = reporter.medians.find("BM_FrameListKept");
    if (rebuilt == reporter.medians.end() || kept == reporter.medians.end()) {
        std::printf("Both frame benchmarks must run for the ratio (no --benchmark_filter).\n");
        return 0;
    }
    double ratio = rebuilt->second / kept->second;
    double keptAllocations = reporter.allocations["BM_FrameListKept"];
    std::printf(
        "\nOne frame, 1,000 objects and 3,000 components, nothing changing (median of 9):\n"
        "  list rebuilt every pass (before): %8.1f us, %6.1f allocations a frame\n"
        "  list kept between frames (now):   %8.1f us, %6.1f allocations a frame\n"
        "  ratio: %.1fx faster (goal: at least 3x, and no allocation)\n",
        rebuilt->second, reporter.allocations["BM_FrameListRebuilt"], kept->second, keptAllocations,
        ratio);
    return (ratio >= 3.0 && keptAllocations == 0.0) ? 0 : 1;
}
