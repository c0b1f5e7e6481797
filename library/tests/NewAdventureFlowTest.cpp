#include "library/NewAdventureFlow.h"

#include "core/QuickDate.h"

#include <gtest/gtest.h>

using namespace kelvast;

TEST(NewAdventureFlowTest, TrailsAndSummary)
{
    const auto alone = NewAdventureFlow::steps(false);
    ASSERT_EQ(alone.size(), 2);
    EXPECT_EQ(alone[0].question, QString::fromUtf8("Wohin geht\u2019s?"));
    EXPECT_EQ(NewAdventureFlow::steps(true).last().id, QStringLiteral("team"));
    const auto manual = NewCollectionFlow::steps(false);
    ASSERT_EQ(manual.size(), 2);
    EXPECT_EQ(manual[1].id, QStringLiteral("name"));
    EXPECT_EQ(NewCollectionFlow::steps(true)[1].id, QStringLiteral("rule"));

    const Calendar calendar = Calendar::utc();
    EXPECT_EQ(NewAdventureFlow::summary(NewAdventure{QStringLiteral("x"), std::nullopt, std::nullopt, false}, calendar),
              QStringLiteral("Zeitraum offen · allein"));
    const QDateTime start(QDate(2026, 4, 12), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(NewAdventureFlow::summary(NewAdventure{QStringLiteral("x"), start, std::nullopt, true}, calendar),
              QuickDate::rangeLabel(start, start, calendar) + QStringLiteral(" · mit Team"));
}

TEST(NewAdventureFlowTest, NameProposals)
{
    const QList<std::pair<QString, std::optional<int>>> adventures{{QStringLiteral("Alpen"), 2026},
                                                                   {QStringLiteral("Lofoten"), 2024},
                                                                   {QStringLiteral("Alpen"), 2025},
                                                                   {QStringLiteral("Rom"), std::nullopt}};
    EXPECT_EQ(NewAdventureFlow::suggestions(adventures, {}, 2026, 6), QStringList{QStringLiteral("Lofoten")});
    EXPECT_EQ(NewAdventureFlow::suggestions(adventures, {}, 2027, 6),
              (QStringList{QStringLiteral("Alpen"), QStringLiteral("Lofoten")}));
    EXPECT_EQ(
        NewAdventureFlow::suggestions(adventures,
                                      {QStringLiteral(" lofoten "), QStringLiteral("  "), QStringLiteral("\tAuswahl "),
                                       QStringLiteral("ALPEN"), QStringLiteral("Favoriten")},
                                      2026, 6),
        (QStringList{QStringLiteral("Lofoten"), QStringLiteral("Auswahl"), QStringLiteral("Favoriten")}));
    EXPECT_EQ(
        NewAdventureFlow::suggestions({}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2026, 2),
        (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
