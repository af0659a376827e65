/*
 * Checks when routines resume, stop and fail inside a running engine. A Runner component starts
 * the routine its factory makes, and both write into the runner's log, so the tests read order and
 * timing from one string. The scene callback sets the factory before the engine makes the start
 * call. After stepping some frames, a test looks at that log and at the scheduler's count of
 * routines still alive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "support/TestEngine.h"

namespace {

using WaitFactory = std::function<engine::Routine(struct Runner&)>;

// Starts one routine from its start call and records in which frame each step ran.
struct Runner : engine::Component {
    // Must be set before the start call, since calling an empty std::function throws.
    WaitFactory factory;
    std::string log;
    engine::RoutineHandle handle;
    uint64_t Frame() { return GetEngine().GetTime().FrameCount(); }
    void OnStart() override {
        // The routine runs up to its first co_await within this call, so its "first;" is logged
        // before "returned@".
        handle = StartRoutine(factory(*this));
        log += "returned@" + std::to_string(Frame()) + ";";
    }
    void OnFrame() override {
        log += 'f';
        log += std::to_string(Frame());
        log += ';';
    }
};

struct WaitCase {
    const char* name;
    float timeScale;
    std::function<engine::Routine(Runner&)> routine;
    uint64_t resumeFrame;  // the frame whose routine (or end-of-frame) pass resumes it
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name << " (time scale " << c.timeScale << ", resumes in frame " << c.resumeFrame
        << ")";
}

// The coroutine keeps the reference and not a copy of the runner, so the runner must outlive the
// routine. The same holds for the routines below.
engine::Routine Scaled(Runner& r) {
    r.log += "first;";
    co_await engine::WaitSeconds{0.5f};
    r.log += "resumed@" + std::to_string(r.Frame()) + ";";
}
engine::Routine Real(Runner& r) {
    r.log += "first;";
    co_await engine::WaitRealSeconds{0.5f};
    r.log += "resumed@" + std::to_string(r.Frame()) + ";";
}
engine::Routine EndOfFrame(Runner& r) {
    r.log += "first;";
    co_await engine::WaitEndOfFrame{};
    r.log += "resumed@" + std::to_string(r.Frame()) + ";";
}
engine::Routine NextFrame(Runner& r) {
    r.log += "first;";
    co_await engine::WaitNextFrame{};
    r.log += "resumed@" + std::to_string(r.Frame()) + ";";
}

// At half speed, 0.5 scaled seconds take 1 real second, or 60 frames: 1 + 60 = 61. At time scale 0
// scaled time stands still, but real time still passes 0.5 s after 30 frames: 1 + 30 = 31.
const WaitCase WAIT_CASES[] = {
    // Started in frame 1 at t = 1/60: 0.5 s later is frame 31.
    {"ScaledSeconds", 1.0f, Scaled, 31},
    {"ScaledSecondsAtHalfSpeed", 0.5f, Scaled, 61},
    {"RealSecondsIgnoreTheTimeScale", 0.0f, Real, 31},
    {"EndOfFrameSameFrame", 1.0f, EndOfFrame, 1},
    {"NextFrame", 1.0f, NextFrame, 2},
};

class RoutineWaits : public testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, FirstStepRunsBeforeStartReturnsAndTheRestWhenTheWaitEnds) {
    const WaitCase& c = GetParam();
    TestEngine t;
    Runner* runner = nullptr;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        runner = &scene.CreateObject("Runner").AddComponent<Runner>();
        runner->factory = c.routine;
    });
    t->GetTime().SetTimeScale(c.timeScale);
    t->Boot();
    // One frame more than the wait needs, so the routine must be finished when the count is
    // checked.
    t.Step(static_cast<int>(c.resumeFrame) + 1);
    std::string expected = "first;returned@1;";
    EXPECT_EQ(runner->log.substr(0, expected.size()), expected);
    std::string resumed = "resumed@" + std::to_string(c.resumeFrame) + ";";
    EXPECT_NE(runner->log.find(resumed), std::string::npos) << runner->log;
    // Guards against resuming a frame early: for 31, "resumed@30;" must be absent. The closing
    // semicolon keeps a frame number from matching the start of a longer one.
    EXPECT_EQ(runner->log.find("resumed@" + std::to_string(c.resumeFrame - 1) + ";"),
              std::string::npos);
    EXPECT_EQ(t->GetRoutines().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(All, RoutineWaits, testing::ValuesIn(WAIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Has no end of its own, so the count can fall to 0 only if the engine ends it.
engine::Routine Forever(Runner& r) {
    for (;;) {
        co_await engine::WaitNextFrame{};
        r.log += "tick;";
    }
}

TEST(Routine, StopsByHandleAndEndsWithItsComponent) {
    TestEngine t;
    Runner* stopped = nullptr;
    Runner* destroyed = nullptr;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        stopped = &scene.CreateObject("Stopped").AddComponent<Runner>();
        destroyed = &scene.CreateObject("Destroyed").AddComponent<Runner>();
        stopped->factory = destroyed->factory = Forever;
    });
    t->Boot();
    t.Step(3);
    EXPECT_EQ(t->GetRoutines().Count(), 2u);
    // Takes effect at once, with no frame in between, as the next check shows.
    stopped->StopRoutine(stopped->handle);
    EXPECT_FALSE(t->GetRoutines().IsRunning(stopped->handle));
    // Its length marks the moment of the stop; ticks before it are expected, so the search below
    // starts there.
    std::string before = stopped->log;
    t->Destroy(*t->FindObject("Destroyed"));
    t.Step(3);
    EXPECT_EQ(t->GetRoutines().Count(), 0u);
    // No tick after the stop.
    EXPECT_EQ(stopped->log.find("tick;", before.size()), std::string::npos);
}

// The first step succeeds, so the exception comes in frame 2, when the routine is resumed, and not
// out of the StartRoutine call.
engine::Routine FailsOnSecondStep(Runner& r) {
    r.log += "first;";
    co_await engine::WaitNextFrame{};
    throw std::runtime_error("step two broke");
}

TEST(Routine, AnExceptionEndsItAndIsLoggedAsAnError) {
    TestEngine t;
    Runner* runner = nullptr;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        runner = &scene.CreateObject("Failing").AddComponent<Runner>();
        runner->factory = FailsOnSecondStep;
    });
    t->Boot();
    t.Step(3);
    auto entries = t->GetLog().Entries();
    ASSERT_FALSE(entries.empty());
    // The failure must be the newest entry, so frame 3 may log nothing after it.
    EXPECT_EQ(entries.back().level, engine::LogLevel::Error);
    // The entry names the object first and then the component's type in parentheses.
    EXPECT_NE(entries.back().text.find("Failing (Runner)"), std::string::npos);
    EXPECT_NE(entries.back().text.find("step two broke"), std::string::npos);
    EXPECT_EQ(t->GetRoutines().Count(), 0u);
    EXPECT_NE(runner->log.find("f3;"), std::string::npos);  // the component lives on
}

}  // namespace
