// Small helpers of the template: index wrapping for collections whose first entries are used
// once and the rest repeat, int arithmetic held at the int limits, and the
// pointer-over-interface test.
#pragma once

namespace KOZ::PrototypeTemplate {

class TemplateUtils {
public:
    TemplateUtils() = delete;

    /// `index` below `length` unchanged; beyond it, wrapped into startRepeatingIndex..length-1.
    /// Throws std::out_of_range when wrapping is needed and length <= startRepeatingIndex.
    static int GetModularIndexOfCollection(int index, int startRepeatingIndex, int length);
    /// a + b, held at INT_MAX or INT_MIN where it would overflow (levels, amounts, scores).
    static int SaturatingAdd(int a, int b);
    /// a - b, held at INT_MAX or INT_MIN where it would overflow.
    static int SaturatingSubtract(int a, int b);
    /// The mouse pointer is over an interface element of the current event system (false
    /// without one), in the world attached to InputWrapper.
    static bool IsPointerOverUI();
};

}  // namespace KOZ::PrototypeTemplate
