#include "core/FolderName.h"

#include <gtest/gtest.h>

namespace kelvast {

TEST(FolderName, ForbiddenCharactersBecomeDashesAndTheEndsAreTrimmed)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("Hochzeit 12/2026"), QStringLiteral("Hochzeit 12-2026")},
        {QStringLiteral("Kunde: Müller"), QStringLiteral("Kunde- Müller")},
        {QStringLiteral("\"*:<>?/\\|"), QStringLiteral("---------")},
        {QStringLiteral(" ..Sommer. "), QStringLiteral("Sommer")},
        {QStringLiteral("..."), QStringLiteral("Post")},
        {QStringLiteral(" . \t"), QStringLiteral("-")},
        {QString(), QStringLiteral("Post")},
        {QStringLiteral("Reel\t"), QStringLiteral("Reel-")},
        {QStringLiteral("\u00A0Alpen\u00A0"), QStringLiteral("Alpen")},
        {QStringLiteral("Al\u200Bpen"), QStringLiteral("Al-pen")},
        // One user-visible character is judged and replaced whole.
        {QStringLiteral("Cafe\u0301."), QStringLiteral("Cafe\u0301")},
        {QStringLiteral("x\U0001F469\u200D\U0001F4BB"), QStringLiteral("x-")},
        {QStringLiteral("Reise \U0001F1E9\U0001F1EA"), QStringLiteral("Reise \U0001F1E9\U0001F1EA")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderName::safe(c.text), c.expected) << c.text.toStdString();
}

} // namespace kelvast
