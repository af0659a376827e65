/*
 * Runs each routine's first step as it is started, then its later steps from two kinds of pass:
 * one for timed and next-frame waits, one for end-of-frame waits. After a step, the wait left in
 * the promise becomes the deadline or frame that later passes test. A depth counter keeps the
 * entry list fixed while steps run, so new routines queue apart, and stopped ones are only flagged
 * until a pass frees them.
 */
#include "engine/RoutineScheduler.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace {
// Frame times are sums of floats: forgive what rounding leaves of a wait.
constexpr double WAIT_EPSILON = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto* list : {&_entries, &_incoming}) {
        for (Entry& e : *list) {
            if (e.handle) {
                e.handle.destroy();
            }
        }
    }
}

// An empty routine gives handle 0. One that ends in its first step still gives a real id but is
// not stored, so IsRunning() is false for it.
RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Entry entry;
    entry.id = _nextId++;
    entry.handle = routine.Release();
    entry.owner = &owner;
    entry.ownerAddress = &owner;
    if (!entry.handle) {
        return {};
    }
    uint64_t frame = _time.FrameCount();
    if (!Resume(entry, frame)) {
        return {entry.id};
    }
    RoutineHandle handle{entry.id};
    (_passDepth > 0 ? _incoming : _entries).push_back(entry);
    return handle;
}

bool RoutineScheduler::Resume(Entry& entry, uint64_t frame) {
    if (entry.stopped || !entry.owner) {
        entry.handle.destroy();
        entry.handle = {};
        return false;
    }
    // Raised here as well as in RunPass(), so a first step run by Start() cannot change _entries
    // either when it starts or stops other routines.
    ++_passDepth;
    entry.handle.resume();
    --_passDepth;
    auto& promise = entry.handle.promise();
    if (promise.error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Component* owner = entry.owner.Get();
        _log.Error("Timed routine of " + (owner ? owner->Describe() : std::string("?")) +
                   " ended by an error: " + what);
        entry.handle.destroy();
        entry.handle = {};
        return false;
    }
    // A step may stop its own routine. The flag is acted on only here, once the coroutine is
    // suspended again and its frame can be destroyed.
    if (entry.handle.done() || entry.stopped) {
        entry.handle.destroy();
        entry.handle = {};
        return false;
    }
    Arm(entry, frame);
    return true;
}

void RoutineScheduler::Arm(Entry& entry, uint64_t frame) {
    WaitRequest wait = entry.handle.promise().wait;
    entry.kind = wait.kind;
    entry.frame = frame;
    if (wait.kind == WaitKind::ScaledSeconds) {
        // Counted from the time of the step: WaitSeconds{0.5} reached at 2.0 ends at 2.5.
        entry.until = _time.Now() + wait.seconds;
    } else if (wait.kind == WaitKind::RealSeconds) {
        entry.until = _time.RealNow() + wait.seconds;
    } else if (wait.kind == WaitKind::None) {
        entry.kind = WaitKind::NextFrame;  // a bare suspension waits one frame
    }
}

// Timed and next-frame waits need a later frame, so WaitSeconds{0} begun in frame 10 resumes in
// frame 11 at the earliest. End-of-frame waits have no such test and can end in the frame they
// began.
bool RoutineScheduler::IsDue(const Entry& e, uint64_t frame, bool endOfFrame) const {
    if (endOfFrame) {
        return e.kind == WaitKind::EndOfFrame;
    }
    switch (e.kind) {
        case WaitKind::ScaledSeconds:
            return frame > e.frame && _time.Now() + WAIT_EPSILON >= e.until;
        case WaitKind::RealSeconds:
            return frame > e.frame && _time.RealNow() + WAIT_EPSILON >= e.until;
        case WaitKind::NextFrame:
            return frame > e.frame;
        default:
            return false;
    }
}

void RoutineScheduler::RunPass(uint64_t frame, bool endOfFrame) {
    ++_passDepth;
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (!e.handle) {
            continue;
        }
        // Comes before the wait test, so a stopped or orphaned routine is freed by the next pass
        // that reaches it, however long its wait.
        if (e.stopped || !e.owner) {
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        if (!IsDue(e, frame, endOfFrame)) {
            continue;
        }
        // Routines started during the pass go to _incoming, so `e` stays valid.
        if (!Resume(e, frame)) {
            e.handle = {};
        }
    }
    --_passDepth;
    Purge();
}

void RoutineScheduler::Purge() {
    if (_passDepth > 0) {
        return;
    }
    _entries.erase(
        std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.handle; }),
        _entries.end());
    for (Entry& e : _incoming) {
        _entries.push_back(e);
    }
    _incoming.clear();
}

void RoutineScheduler::RunFrameSteps(uint64_t frame) {
    RunPass(frame, false);
}

void RoutineScheduler::RunEndOfFrame(uint64_t frame) {
    RunPass(frame, true);
}

// Only sets a flag, since the caller may be the routine itself. Handle 0 matches nothing, as ids
// begin at 1.
void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto* list : {&_entries, &_incoming}) {
        for (Entry& e : *list) {
            if (e.id == handle.id) {
                e.stopped = true;
            }
        }
    }
    Purge();
}

// Compares raw addresses because a Ref gives null once its component is destroyed.
void RoutineScheduler::StopAllOf(const Component& owner) {
    for (auto* list : {&_entries, &_incoming}) {
        for (Entry& e : *list) {
            if (e.ownerAddress == &owner) {
                e.stopped = true;
            }
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto* list : {&_entries, &_incoming}) {
        for (const Entry& e : *list) {
            if (e.id == handle.id && e.handle && !e.stopped && e.owner) {
                return true;
            }
        }
    }
    return false;
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (auto* list : {&_entries, &_incoming}) {
        for (const Entry& e : *list) {
            n += (e.handle && !e.stopped && e.owner) ? 1 : 0;
        }
    }
    return n;
}

}  // namespace engine
