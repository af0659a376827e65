#pragma once

#include <cstdint>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Component;
class Log;
class Time;

// Runs the timed routines of all components. Routines started while a pass runs join after it.
class RoutineScheduler {
public:
    RoutineScheduler(const Time& time, Log& log) : _time(time), _log(log) {}
    ~RoutineScheduler();

    // Runs the first step now; keeps the routine if it waits for something.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    // The frame's routine pass: steps whose scaled or real wait has ended, and next-frame waits.
    void RunFrameSteps(uint64_t frame);
    // The end-of-frame pass.
    void RunEndOfFrame(uint64_t frame);

private:
    struct Entry {
        uint64_t id = 0;
        Routine::Handle handle;
        Ref<Component> owner;
        const void* ownerAddress = nullptr;
        WaitKind kind = WaitKind::None;
        double until = 0.0;  // scaled or real time at which the wait ends
        uint64_t frame = 0;  // frame in which the wait began
        bool stopped = false;
    };

    // Resumes one step; false when the routine has ended (done, failed or owner gone).
    bool Resume(Entry& entry, uint64_t frame);
    void Arm(Entry& entry, uint64_t frame);
    bool IsDue(const Entry& entry, uint64_t frame, bool endOfFrame) const;
    void RunPass(uint64_t frame, bool endOfFrame);
    void Purge();

    const Time& _time;
    Log& _log;
    std::vector<Entry> _entries;
    std::vector<Entry> _incoming;
    uint64_t _nextId = 1;
    int _passDepth = 0;
};

}  // namespace engine
