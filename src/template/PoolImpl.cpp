/*
 * Turns a type's runtime name into a short readable one, falling back to the raw name when
 * demangling fails.
 */
#include "template/PoolImpl.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace KOZ::PrototypeTemplate::detail {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : type.name();
    // Drop the namespaces of the outer name, keeping template arguments whole.
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        const char c = full[i];
        if (c == '<' || c == '(')
            ++depth;
        if (c == '>' || c == ')')
            --depth;
        // Only separators outside brackets move the start: "ns::Box<a::B>" gives "Box<a::B>".
        if (depth == 0 && c == ':' && full[i + 1] == ':')
            start = i + 2;
    }
    return full.substr(start);
}

}  // namespace KOZ::PrototypeTemplate::detail
