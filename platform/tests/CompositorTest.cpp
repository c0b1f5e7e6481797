#include "platform/Compositor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

TEST(Compositor, TheScreenNumberIsReadFromTheDisplayName)
{
    const struct {
        const char* display;
        std::optional<int> screen;
    } cases[]{
        {":0", 0},
        {":1.2", 2},
        {"host:10.1", 1},
        {"[::1]:0.3", 3},
        {"", std::nullopt},
        {"wayland-0", std::nullopt},
        {":x", std::nullopt},
        {":0.y", std::nullopt},
    };
    for (const auto& each : cases)
        EXPECT_EQ(kelvast::platform::x11ScreenNumber(each.display), each.screen) << each.display;
}

// Off the X server (the tests' offscreen platform) the windows are drawn
// into images, translucency and all.
TEST(Compositor, APlatformWithoutAnXServerBlends)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_TRUE(kelvast::platform::displayComposites());
}
