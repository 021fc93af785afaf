// The kind of build that runs (phone build or editor run) and the shape classes of its screen.
#pragma once

namespace KOZ::Kit::BaseKit {

/// What the running build is.
enum class RuntimeType { Android = 0, Ios = 1, Editor = 2, NotSupported = 3 };

/// Long side over short side of the screen, in three classes.
enum class ScreenRatio { ratio_16_9 = 0, ratio_4_3 = 1, ratio_18_9 = 2 };

}  // namespace KOZ::Kit::BaseKit
