#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The name of a type as written in the code, without namespaces: "BackKeyHandler".
std::string KindNameOf(const std::type_info& type);

template <class T>
std::string KindNameOf() {
    return KindNameOf(typeid(T));
}

}  // namespace engine
