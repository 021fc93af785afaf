// Argument checks shared by the template and both kits: an absent reference argument is refused
// before an operation does anything else.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace KOZ::Kit::BaseKit::Utils {

class Precondition {
public:
    /// Message of the error raised for an absent value.
    static constexpr const char* NullMessage = "Object is null";

    template <typename T>
    static void CheckNotNull(const T* value) {
        CheckNotNull(value, NullMessage);
    }
    template <typename T>
    static void CheckNotNull(const T* value, const std::string& errorMessage) {
        if (value == nullptr)
            throw std::invalid_argument(errorMessage);
    }

    template <typename T>
    static void CheckNotNull(const std::optional<T>& value) {
        CheckNotNull(value, NullMessage);
    }
    template <typename T>
    static void CheckNotNull(const std::optional<T>& value, const std::string& errorMessage) {
        if (!value.has_value())
            throw std::invalid_argument(errorMessage);
    }

    template <typename T>
    static void CheckNotNull(const std::shared_ptr<T>& value) {
        CheckNotNull(value.get());
    }
    template <typename T>
    static void CheckNotNull(const std::shared_ptr<T>& value, const std::string& errorMessage) {
        CheckNotNull(value.get(), errorMessage);
    }
    template <typename T>
    static void CheckNotNull(const std::unique_ptr<T>& value) {
        CheckNotNull(value.get());
    }
    template <typename T>
    static void CheckNotNull(const std::unique_ptr<T>& value, const std::string& errorMessage) {
        CheckNotNull(value.get(), errorMessage);
    }

    /// Callables (std::function and the like) are absent when empty.
    template <typename F>
    requires requires(const F& f) { static_cast<bool>(f); }
    static void CheckNotNull(const F& value) { CheckNotNull(value, NullMessage); }
    template <typename F>
    requires requires(const F& f) { static_cast<bool>(f); }
    static void CheckNotNull(const F& value, const std::string& errorMessage) {
        if (!static_cast<bool>(value))
            throw std::invalid_argument(errorMessage);
    }
};

}  // namespace KOZ::Kit::BaseKit::Utils
