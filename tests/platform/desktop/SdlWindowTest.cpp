// The desktop window: its default size, and opening it with and without a display (run the suite
// under xvfb-run with QV_REQUIRE_DISPLAY=1 to open it for real).
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/SdlWindow.h"
#include "support/GlTestContext.h"

namespace {

using engine::SdlWindow;
using engine::WindowOptions;

TEST(SdlWindowTest, TheDefaultSizeIsPortraitAndFitsTheDisplay) {
    struct Case {
        int usableWidth, usableHeight;
        int width, height;
    };
    const Case cases[] = {
        {0, 0, 540, 960},        // the display does not say
        {-1, 900, 540, 960},     //
        {1280, 1024, 489, 870},  // 85 % of the height
        {3840, 2160, 1033, 1836},
        {2160, 3840, 1080, 1920},  // a tall display: at most the screen's own size
        {400, 1000, 400, 711},     // too narrow for 9:16 at 85 %: the width decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usableWidth << " x " << c.usableHeight);
        int width = 0;
        int height = 0;
        SdlWindow::DefaultSize(c.usableWidth, c.usableHeight, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

/// Opens a window, or skips (fails where a display is required) when there is none.
#define OPEN_OR_SKIP(var, options)                             \
    std::string var##_why;                                     \
    auto var = SdlWindow::TryOpen((options), var##_why);       \
    if (!var) {                                                \
        if (engine::testing::GlTestContext::DisplayRequired()) \
            FAIL() << "no window: " << var##_why;              \
        GTEST_SKIP() << "no window: " << var##_why;            \
    }

TEST(SdlWindowTest, OpensAPortraitWindowWithAnOpenGl33Context) {
    WindowOptions options;
    options.Hidden = true;
    OPEN_OR_SKIP(window, options);
    EXPECT_NE(window->Handle(), nullptr);
    ASSERT_NE(window->Context(), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window->Context());
    EXPECT_GE(epoxy_gl_version(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);

    ASSERT_GT(window->DrawableHeight(), 0);
    const double aspect = static_cast<double>(window->DrawableWidth()) / window->DrawableHeight();
    EXPECT_NEAR(aspect, 9.0 / 16.0, 0.01);
    EXPECT_GT(window->Width(), 0);
    // The game's screen fills a 9:16 drawable up to rounding.
    const engine::Viewport v = window->ScreenViewport(1080, 1920);
    EXPECT_LE(v.Width, window->DrawableWidth());
    EXPECT_LE(v.Height, window->DrawableHeight());
    EXPECT_GE(v.Width, window->DrawableWidth() - 1);
    EXPECT_GE(v.Height, window->DrawableHeight() - 1);
    EXPECT_GE(window->Dpi(), 0.0f);
    window->Swap();
}

TEST(SdlWindowTest, TheScreenIsLetterboxedInAWideWindow) {
    WindowOptions options;
    options.Hidden = true;
    options.Width = 800;
    options.Height = 400;
    OPEN_OR_SKIP(window, options);
    ASSERT_EQ(window->DrawableWidth(), 800);
    ASSERT_EQ(window->DrawableHeight(), 400);
    EXPECT_EQ(window->ScreenViewport(1080, 1920), (engine::Viewport{287, 0, 225, 400}));
}

/// In a child process (a fresh SDL): opens a window with the environment changed, and exits 0
/// with the reason on stderr when it is refused.
void OpenRefused(const char* unset[], int count, const char* name, const char* value) {
    for (int i = 0; i < count; ++i)
        unsetenv(unset[i]);
    if (name != nullptr)
        setenv(name, value, 1);
    std::string why;
    WindowOptions options;
    options.Hidden = true;
    auto window = SdlWindow::TryOpen(options, why);
    const bool clean = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    std::fprintf(stderr, "refused: %s (video %s)\n", why.c_str(), clean ? "closed" : "open");
    // Straight out: what the libraries keep for the process's life is not this test's to report.
    std::_Exit(window == nullptr && !why.empty() ? 0 : 1);
}

TEST(SdlWindowTest, WithoutADisplayTheWindowIsRefusedWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* unset[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    EXPECT_EXIT(OpenRefused(unset, 3, nullptr, nullptr), testing::ExitedWithCode(0),
                "refused: no display: .*\\(video closed\\)");
}

TEST(SdlWindowTest, AContextBelowOpenGl33IsRefusedAndNothingStaysOpen) {
    // The child must find Mesa untouched, so the parent opens nothing to find out.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        if (engine::testing::GlTestContext::DisplayRequired())
            FAIL() << "no DISPLAY";
        GTEST_SKIP() << "no DISPLAY";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Mesa then offers no 3.3 core context.
    EXPECT_EXIT(OpenRefused(nullptr, 0, "MESA_GL_VERSION_OVERRIDE", "3.0"),
                testing::ExitedWithCode(0),
                "refused: no OpenGL 3.3 core context: .*\\(video closed\\)");
}

}  // namespace
