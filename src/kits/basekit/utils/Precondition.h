// Argument checks shared by the template and both kits: an absent reference argument is refused
// before an operation does anything else. The message is a view, so a check that passes (most do,
// many in every frame) builds no string.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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
    static void CheckNotNull(const T* value, std::string_view errorMessage) {
        if (value == nullptr)
            throw std::invalid_argument(std::string(errorMessage));
    }

    template <typename T>
    static void CheckNotNull(const std::optional<T>& value) {
        CheckNotNull(value, NullMessage);
    }
    template <typename T>
    static void CheckNotNull(const std::optional<T>& value, std::string_view errorMessage) {
        if (!value.has_value())
            throw std::invalid_argument(std::string(errorMessage));
    }

    template <typename T>
    static void CheckNotNull(const std::shared_ptr<T>& value) {
        CheckNotNull(value.get());
    }
    template <typename T>
    static void CheckNotNull(const std::shared_ptr<T>& value, std::string_view errorMessage) {
        CheckNotNull(value.get(), errorMessage);
    }
    template <typename T>
    static void CheckNotNull(const std::unique_ptr<T>& value) {
        CheckNotNull(value.get());
    }
    template <typename T>
    static void CheckNotNull(const std::unique_ptr<T>& value, std::string_view errorMessage) {
        CheckNotNull(value.get(), errorMessage);
    }

    /// Callables (std::function and the like) are absent when empty.
    template <typename F>
    requires requires(const F& f) { static_cast<bool>(f); }
    static void CheckNotNull(const F& value) { CheckNotNull(value, NullMessage); }
    template <typename F>
    requires requires(const F& f) { static_cast<bool>(f); }
    static void CheckNotNull(const F& value, std::string_view errorMessage) {
        if (!static_cast<bool>(value))
            throw std::invalid_argument(std::string(errorMessage));
    }
};

}  // namespace KOZ::Kit::BaseKit::Utils
