/*
 * Gives each component type T its own shared instance, lock and quitting flag, all held as statics
 * of the template. Instance() tests the flag first, then, under the lock, returns the held
 * reference, searches the scenes or creates an object. OnDestroyed() raises the flag, and a
 * callback handed to RegisterStaticsReset puts the statics back to their starting values.
 */
#pragma once

#include <mutex>
#include <string>

#include "app/AppStatics.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/KindName.h"
#include "engine/SceneObject.h"

// Base of a component of which one shared instance is wanted. Instance() finds the active one
// among the loaded scenes or makes one that survives scene loads. Once any instance of T has been
// destroyed, Instance() returns null for the rest of the run.
template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance(engine::Engine& engine);

    // A derived class that overrides this must call it, or the quitting flag stays down.
    void OnDestroyed() override {
        EnsureRegistered();
        applicationIsQuitting = true;
    }

    static bool IsQuitting() { return applicationIsQuitting; }

private:
    static void EnsureRegistered() {
        // The initializer of a static local runs once for each T, so repeated calls register a
        // single callback.
        static bool registered = [] {
            RegisterStaticsReset([] {
                _instance.Reset();
                applicationIsQuitting = false;
            });
            return true;
        }();
        (void)registered;
    }

    static inline engine::Ref<T> _instance;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;
};

template <class T>
T* Singleton<T>::Instance(engine::Engine& engine) {
    EnsureRegistered();
    const std::string typeName = engine::KindNameOf<T>();
    if (applicationIsQuitting) {
        engine.GetLog().Warning("[Singleton] Instance '" + typeName +
                                "' already destroyed on application quit. Won't create again - "
                                "returning null.");
        return nullptr;
    }
    // Covers both the test and the creation, so two callers cannot each make an instance. The
    // mutex is not recursive: nothing run below may call Instance() for the same T.
    std::lock_guard guard(_lock);
    if (!_instance) {
        _instance = engine.FindComponent<T>();
        // With duplicates the component found first is already held and is returned after the
        // error. Later calls skip this search while the reference holds.
        if (engine.FindComponents<T>().size() > 1) {
            engine.GetLog().Error(
                "[Singleton] Something went really wrong  - there should never be more than 1 "
                "singleton! Reopening the scene might fix it.");
            return _instance.Get();
        }
        if (!_instance) {
            engine::SceneObject& singleton = engine.CreateObject("(singleton) " + typeName);
            _instance = &singleton.AddComponent<T>();
            singleton.MarkSurviveLoads();
            engine.GetLog().Info("[Singleton] An instance of " + typeName +
                                 " is needed in the scene, so '" + singleton.Describe() +
                                 "' was created to survive scene loads.");
        } else {
            engine.GetLog().Info("[Singleton] Using instance already created: " +
                                 _instance->Object().Name());
        }
    }
    return _instance.Get();
}
