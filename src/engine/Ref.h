#pragma once

#include <cstddef>
#include <memory>

namespace engine {

// Anything that can be destroyed while others still point at it: scene objects and components.
// Its life token expires at the moment it is destroyed, which is what `Ref` watches.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() = default;

    bool IsDestroyed() const { return !_life; }
    std::weak_ptr<const void> LifeToken() const { return _life; }

protected:
    void EndLife() { _life.reset(); }

private:
    std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

// A weak handle to a scene object or component. It tells "never set" apart from "set, but its
// object has been destroyed"; Get() is null in both cases. No raw pointer should outlive a scene
// load: keep a Ref instead.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* target = nullptr) {
        _target = target;
        _life = target ? target->LifeToken() : std::weak_ptr<const void>{};
    }

    T* Get() const { return (_target && !_life.expired()) ? _target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // True when the handle was set to something that has since been destroyed.
    bool IsDestroyed() const { return _target && _life.expired(); }
    // The address it was set to, valid or not (for identity comparisons only).
    const void* Address() const { return _target; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

private:
    T* _target = nullptr;
    std::weak_ptr<const void> _life;
};

}  // namespace engine
