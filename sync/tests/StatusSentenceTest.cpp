#include "sync/StatusSentence.h"

#include <gtest/gtest.h>

using namespace kelvast;

TEST(StatusSentenceTest, Table)
{
    using V = CopyStatus::Verdict;
    const QString singleDetail =
        QStringLiteral("Mit „Jetzt sichern“ in Quorvel kommt die zweite Kopie dazu. Gelöscht wird nichts.");
    struct Case {
        CopyStatus status;
        bool second;
        QString drive;
        StatusSentence expected;
    };
    const Case cases[] = {
        {{V::safe, 5, 0, 0, 0, 0},
         false,
         QStringLiteral("der SSD"),
         {QStringLiteral("Deine Bibliothek liegt nur auf der SSD."),
          QStringLiteral("Richte ein Backup ein, dann gibt es jede Datei zweimal."), false}},
        {{V::safe, 5, 0, 0, 0, 0},
         false,
         QString(),
         {QStringLiteral("Deine Bibliothek liegt nur auf ."),
          QStringLiteral("Richte ein Backup ein, dann gibt es jede Datei zweimal."), false}},
        {{V::notCompared, 5, 0, 0, 0, 0},
         true,
         QStringLiteral("x"),
         {QStringLiteral("Noch nicht verglichen."),
          QStringLiteral("Bis Quorvel verglichen hat, zählt nichts als gesichert."), false}},
        {{V::singleCopies, 5, 1, 10, 3, 0},
         true,
         QStringLiteral("x"),
         {QStringLiteral("Eine Datei gibt es nur einmal."), singleDetail, false}},
        {{V::singleCopies, 5000, 1234, 10, 0, 0},
         true,
         QStringLiteral("x"),
         {QStringLiteral("1.234 Dateien gibt es nur einmal."), singleDetail, false}},
        {{V::notFullyCompared, 5, 0, 0, 1, 10},
         true,
         QStringLiteral("x"),
         {QStringLiteral("Eine Datei ist noch nicht verglichen."),
          QStringLiteral("Bis dahin zählen sie nicht als gesichert."), false}},
        {{V::notFullyCompared, 5, 0, 0, 2, 10},
         true,
         QStringLiteral("x"),
         {QStringLiteral("2 Dateien sind noch nicht verglichen."),
          QStringLiteral("Bis dahin zählen sie nicht als gesichert."), false}},
        {{V::notFullyCompared, 5, 0, 0, 0, 0},
         true,
         QStringLiteral("x"),
         {QStringLiteral("0 Dateien sind noch nicht verglichen."),
          QStringLiteral("Bis dahin zählen sie nicht als gesichert."), false}},
        {{V::safe, 5, 0, 0, 0, 0},
         true,
         QStringLiteral("x"),
         {QStringLiteral("Alles liegt mindestens zweimal."), std::nullopt, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusSentence::make(c.status, c.second, c.drive), c.expected) << c.expected.title.toStdString();

    EXPECT_EQ(StatusSentence::make({V::safe, 1, 0, 0, 0, 0}, true, {}).spoken(),
              QStringLiteral("Alles liegt mindestens zweimal."));
    EXPECT_EQ(StatusSentence::make({V::notCompared, 1, 0, 0, 0, 0}, true, {}).spoken(),
              QStringLiteral("Noch nicht verglichen. Bis Quorvel verglichen hat, zählt nichts als gesichert."));
}
