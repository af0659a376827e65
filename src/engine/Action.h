#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/KindName.h"
#include "engine/Ref.h"

namespace engine {

// Something a button (or any event) calls: either a (target object, operation) pair, which can be
// compared and so removed exactly, or an anonymous callable, which equals nothing but itself
// being removed with everything else.
//
//     button.OnClick().AddListener(engine::Action(this, &MenuScript::Show));
class Action {
public:
    Action() = default;

    // The operation may be one that T inherits: Action(trex, &TRexComponent::OnAnimationWalk).
    template <class T, class Owner>
    requires std::is_base_of_v<Owner, T> Action(T* target, void (Owner::*operation)()) {
        static_assert(sizeof(operation) <= sizeof(_operationKey), "unexpected member pointer size");
        _kind = Kind::Pair;
        _type = std::type_index(typeid(T));
        std::memcpy(_operationKey.data(), &operation, sizeof(operation));
        _target = target;
        _targetAddress = target;
        _targetName = KindNameOf<T>();
        Ref<T> ref(target);
        _call = [ref, operation] {
            if (T* t = ref.Get()) {
                (t->*operation)();
            }
        };
    }

    static Action Callable(std::function<void()> callable, std::string description = "lambda") {
        Action a;
        a._kind = Kind::Callable;
        a._call = std::move(callable);
        a._targetName = std::move(description);
        return a;
    }

    // Runs it; a pair whose target has been destroyed does nothing.
    void operator()() const {
        if (_call) {
            _call();
        }
    }

    bool IsPair() const { return _kind == Kind::Pair; }
    bool IsSet() const { return _kind != Kind::None; }
    // For a pair: whether its target still exists.
    bool TargetAlive() const { return _kind != Kind::Pair || _target.Get() != nullptr; }
    const void* TargetAddress() const { return _targetAddress; }
    // "MenuScript" for a pair, the description for a callable.
    const std::string& TargetKind() const { return _targetName; }

    // Pairs are equal when target and operation are; a callable equals no other action.
    friend bool operator==(const Action& a, const Action& b) {
        return a._kind == Kind::Pair && b._kind == Kind::Pair && a._type == b._type &&
               a._targetAddress == b._targetAddress && a._operationKey == b._operationKey;
    }

private:
    enum class Kind { None, Pair, Callable };

    Kind _kind = Kind::None;
    std::type_index _type = std::type_index(typeid(void));
    std::array<unsigned char, 16> _operationKey{};
    Ref<Lifetime> _target;
    const void* _targetAddress = nullptr;
    std::string _targetName;
    std::function<void()> _call;
};

}  // namespace engine
