#include "library/OrganizeStand.h"

#include <gtest/gtest.h>

namespace kelvast {

namespace detail_stand_test {

const QDateTime noon = QDateTime::fromSecsSinceEpoch(1'772'366'400, Qt::UTC);

OrganizeHistory::Entry run(const QDateTime& date, int moved, qint64 copied, int trashed, qint64 bytes, int skipped,
                           std::optional<int> done)
{
    OrganizeHistory::Entry e(QUuid::createUuid(), date, OrganizeHistory::Entry::Kind::run, 90);
    e.moved = moved;
    e.copied = copied;
    e.trashed = trashed;
    e.trashedBytes = bytes;
    e.skipped = skipped;
    e.done = done;
    return e;
}

OrganizeHistory::Entry check(const QDateTime& date, int openSteps, qint64 openBytes)
{
    OrganizeHistory::Entry e(QUuid::createUuid(), date, OrganizeHistory::Entry::Kind::check, 40);
    e.openSteps = openSteps;
    e.openBytes = openBytes;
    return e;
}

} // namespace detail_stand_test

TEST(OrganizeStandTest, BuildsTheStandFromSetUpAndHistory)
{
    using namespace detail_stand_test;
    using ID = OrganizeTemplate::ID;
    EXPECT_EQ(OrganizeStand::make(QString(), QStringLiteral("lightroom"), OrganizeHistory{}), std::nullopt);

    OrganizeHistory history;
    history.entries = {check(noon.addSecs(-60), 5, 10), run(noon, 1, 0, 0, 0, 0, 1)};
    // A run without a set-up: no root, the default template.
    const auto loose = OrganizeStand::make(QString(), std::nullopt, history);
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->root, std::nullopt);
    EXPECT_EQ(loose->place(), std::nullopt);
    EXPECT_EQ(loose->templateId, ID::ssd);
    EXPECT_EQ(loose->lastRun, history.entries[1]);
    EXPECT_EQ(loose->lastCheck, std::nullopt); // older than the run

    const struct {
        const char* stored;
        ID expected;
    } templates[] = {{"lightroom", ID::lightroom}, {"Lightroom", ID::ssd}, {"", ID::ssd}, {"davinci", ID::davinci}};
    for (const auto& t : templates)
        EXPECT_EQ(OrganizeStand::make(QStringLiteral("/Volumes/SSD"), QString::fromUtf8(t.stored), history)->templateId,
                  t.expected)
            << t.stored;

    // A set-up root that is no absolute path: a stand without a root, also
    // without any history.
    const auto relative = OrganizeStand::make(QStringLiteral("Volumes/SSD"), std::nullopt, OrganizeHistory{});
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->root, std::nullopt);
    EXPECT_EQ(relative->lastRun, std::nullopt);

    // A check at the same moment as the run is dropped; a later one is kept.
    history.entries.append(check(noon, 2, 5));
    EXPECT_EQ(OrganizeStand::make(QStringLiteral("/Volumes/Reise SSD"), std::nullopt, history)->lastCheck,
              std::nullopt);
    history.entries.append(check(noon.addSecs(1), 3, 5));
    const auto stand = OrganizeStand::make(QStringLiteral("/Volumes/Reise SSD"), std::nullopt, history);
    EXPECT_EQ(stand->lastCheck, history.entries.last());
    EXPECT_EQ(stand->root, QStringLiteral("/Volumes/Reise SSD"));
    EXPECT_EQ(stand->place(), QStringLiteral("Reise SSD"));
    EXPECT_EQ(qHash(*stand), qHash(*OrganizeStand::make(QStringLiteral("/Volumes/Reise SSD"), std::nullopt, history)));
}

TEST(OrganizeStandTest, GermanLinesOfHistoryEntries)
{
    using namespace detail_stand_test;
    const struct {
        OrganizeHistory::Entry entry;
        const char* summary;
        const char* steps;
    } cases[] = {
        {run(noon, 12, 1, 3, 2'500'000'000, 2, 3),
         "12 Umzüge, 1 Aufnahme kopiert, 3 Einträge im Papierkorb (2,5 GB), "
         "2 blieben liegen",
         "3 Schritte erledigt, 2 ausgelassen"},
        {run(noon, 1, 40, 1, 1'500'000, 0, 1), "1 Umzug, 40 Aufnahmen kopiert, 1 Eintrag im Papierkorb (1,5 MB)",
         "1 Schritt erledigt"},
        {run(noon, 1500, 0, 0, 0, 1500, 0), "1.500 Umzüge, 1.500 blieben liegen",
         "0 Schritte erledigt, 1.500 ausgelassen"},
        {run(noon, 0, 0, 0, 0, 0, 0), "nichts zu tun", "nichts zu tun"},
        {run(noon, 3, 0, 0, 0, 1, std::nullopt), "3 Umzüge, 1 blieb liegen", "3 Umzüge, 1 blieb liegen"},
        {run(noon, 0, 0, 0, 0, 0, 2500), "nichts zu tun", "2.500 Schritte erledigt"},
        {check(noon, 1500, 2'500'000'000), "1500 Schritte offen, 2,5 GB", "1500 Schritte offen, 2,5 GB"},
        {check(noon, 1, 0), "1 Schritt offen, Null kB", "1 Schritt offen, Null kB"},
        {check(noon, 0, 99), "alles an seinem Platz", "alles an seinem Platz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(OrganizeStand::steps(c.entry), QString::fromUtf8(c.steps));
    }
}

TEST(OrganizeStandTest, DriveListStaysSortedWithEachPathOnce)
{
    const struct {
        const char* list;
        std::optional<const char*> adding;
        const char* expected;
    } cases[] = {
        {"", "/Volumes/A", "/Volumes/A"},
        {"/Volumes/A", "/Volumes/A", "/Volumes/A"},
        {"/Volumes/C\n\n/Volumes/A", "/Volumes/A", "/Volumes/C\n\n/Volumes/A"}, // listed: left as it is
        {"/Volumes/A", "Volumes/B", "/Volumes/A"},
        {"/Volumes/A", std::nullopt, "/Volumes/A"},
        {"/Volumes/C", "/Volumes/b", "/Volumes/C\n/Volumes/b"}, // upper case first
        {"/Volumes/C\n\n/Volumes/A\n", "/Volumes/B", "/Volumes/A\n/Volumes/B\n/Volumes/C"},
        {"/Volumes/M\xC3\xBC", "/Volumes/Mu\xCC\x88", "/Volumes/M\xC3\xBC"}, // the same name, composed or not
    };
    for (const auto& c : cases) {
        const std::optional<QString> adding =
            c.adding ? std::optional<QString>(QString::fromUtf8(*c.adding)) : std::nullopt;
        EXPECT_EQ(OrganizeStand::drives(QString::fromUtf8(c.list), adding), QString::fromUtf8(c.expected)) << c.list;
    }
}

} // namespace kelvast
