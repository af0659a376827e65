#include "engine/KindName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string KindNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    // Drop template arguments' namespaces are kept as written; strip only the leading scope.
    size_t angle = name.find('<');
    std::string head = name.substr(0, angle);
    size_t scope = head.rfind("::");
    if (scope != std::string::npos) {
        name = name.substr(scope + 2);
    }
    return name;
}

}  // namespace engine
