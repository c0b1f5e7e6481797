#include "core/PlatformWords.h"

#include <gtest/gtest.h>

using namespace kelvast;

TEST(PlatformWordsTest, MacWordsHaveLinuxWords)
{
    EXPECT_EQ(PlatformWords::word(QStringLiteral("Finder")), QStringLiteral("Dateimanager"));
    EXPECT_EQ(PlatformWords::word(QStringLiteral("diesem Mac")), QStringLiteral("diesem Rechner"));
    EXPECT_EQ(PlatformWords::word(QStringLiteral("Anmeldeobjekte")), QStringLiteral("Autostart"));
    EXPECT_EQ(PlatformWords::word(QStringLiteral("Mac App Store")), QStringLiteral("App-Store"));
    EXPECT_EQ(PlatformWords::word(QStringLiteral("Spotlight")), QStringLiteral("Suche im Anwendungsstarter"));
    EXPECT_EQ(PlatformWords::word(QStringLiteral("auf iPhone und Mac")),
              QStringLiteral("auf iPhone und im Widget-Programm"));
    EXPECT_EQ(PlatformWords::word(QStringLiteral("Foto")), QStringLiteral("Foto"));
}
