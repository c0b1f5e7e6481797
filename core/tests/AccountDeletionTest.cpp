#include "core/AccountDeletion.h"

#include <gtest/gtest.h>

using namespace kelvast;

TEST(AccountDeletionTest, ContentForAnAddress)
{
    const AccountDeletion summary(QStringLiteral("Mia.Berg@Example.org "));
    EXPECT_EQ(summary.email, QStringLiteral("Mia.Berg@Example.org "));
    ASSERT_EQ(summary.removed.size(), 1);
    EXPECT_EQ(summary.removed[0],
              (AccountDeletion::Point{QStringLiteral("person.crop.circle"), QStringLiteral("Dein Quorvel-Konto"),
                                      QStringLiteral("Mia.Berg@Example.org ")}));
    EXPECT_EQ(summary.removed[0].id(), QStringLiteral("Dein Quorvel-Konto"));
    const QList<AccountDeletion::Point> kept{
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("Fotos und Videos"),
         QStringLiteral("Auf SSD, im Backup und in deinem OneDrive. Quorvel löscht keine Datei.")},
        {QStringLiteral("star"), QStringLiteral("Bibliothek, Sterne und Auswahl"),
         QStringLiteral("Alles auf deinem Rechner und iPhone, auch Aufträge und Sammlungen.")}};
    EXPECT_EQ(summary.kept, kept);

    // The address stays as it is: no trimming, no change of case.
    EXPECT_EQ(summary.question(), QStringLiteral("Mia.Berg@Example.org  endgültig löschen?"));
    EXPECT_EQ(AccountDeletion(QString()).question(), QStringLiteral(" endgültig löschen?"));
}

TEST(AccountDeletionTest, StaticTexts)
{
    EXPECT_EQ(AccountDeletion::summit(), QStringLiteral("Löschen"));
    EXPECT_EQ(AccountDeletion::confirmTitle(), QStringLiteral("Konto endgültig löschen"));
    EXPECT_EQ(AccountDeletion::confirmDetail(), QStringLiteral("Das lässt sich nicht rückgängig machen."));
    EXPECT_EQ(AccountDeletion::confirmChoice(), QStringLiteral("Ja, endgültig löschen"));
    EXPECT_EQ(AccountDeletion::doneSentence(), QStringLiteral("Dein Konto ist gelöscht."));
    EXPECT_EQ(AccountDeletion::doneDetail(), QStringLiteral("Fotos, Bibliothek und Sterne sind unverändert."));
}

TEST(AccountDeletionTest, QuestionTrail)
{
    const QList<StepTrail::Step> steps{
        {QStringLiteral("removed"), QStringLiteral("Gelöscht"), QStringLiteral("Was wird gelöscht?"), false},
        {QStringLiteral("kept"), QStringLiteral("Bleibt"), QStringLiteral("Was bleibt?"), false}};
    EXPECT_EQ(AccountDeletion::steps(), steps);

    StepTrail trail = AccountDeletion::trail();
    EXPECT_EQ(trail.steps, steps);
    EXPECT_EQ(trail.summit, QStringLiteral("Löschen"));
    EXPECT_EQ(trail.position, 0);
    EXPECT_EQ(trail.answered, QSet<QString>{QStringLiteral("removed")});
    EXPECT_TRUE(trail.canAdvance());

    const StepTrail fresh = trail;
    trail.markRead();
    EXPECT_EQ(trail, fresh);

    ASSERT_TRUE(trail.advance());
    EXPECT_FALSE(trail.canFinish());
    trail.markRead();
    EXPECT_EQ(trail.answered, (QSet<QString>{QStringLiteral("removed"), QStringLiteral("kept")}));
    EXPECT_TRUE(trail.canFinish());
    ASSERT_TRUE(trail.advance());
    EXPECT_TRUE(trail.isSummary());
    const StepTrail atSummit = trail;
    trail.markRead();
    EXPECT_EQ(trail, atSummit);
    EXPECT_EQ(trail.trail().accessibilitySummary(), QStringLiteral("Löschen"));
}

TEST(AccountDeletionTest, EqualityFollowsTheAddress)
{
    const AccountDeletion a(QStringLiteral("a@example.org"));
    const AccountDeletion a2(QStringLiteral("a@example.org"));
    const AccountDeletion b(QStringLiteral("b@example.org"));
    EXPECT_EQ(a, a2);
    EXPECT_EQ(qHash(a), qHash(a2));
    EXPECT_NE(a, b);
    EXPECT_NE(a.removed[0].detail, b.removed[0].detail);
    EXPECT_EQ(a.removed[0].title, b.removed[0].title);
    EXPECT_EQ(a.kept, b.kept);
    EXPECT_NE(a.question(), b.question());
}
