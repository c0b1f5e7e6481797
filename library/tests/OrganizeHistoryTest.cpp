#include "library/OrganizeHistory.h"
#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizeStrategy.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvast {

namespace detail_history_test {

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);

OrganizeLibrary::Inventory inventory(std::initializer_list<std::pair<const char*, int>> folders)
{
    OrganizeLibrary::Inventory result;
    for (const auto& [path, count] : folders) {
        OrganizeLibrary::Folder folder{QString::fromUtf8(path)};
        folder.photos = count - count / 3;
        folder.videos = count / 3;
        result.folders.insert(folder.path, folder);
    }
    return result;
}

OrganizeStrategy strategy(int score, int steps)
{
    OrganizeStrategy s;
    s.score = score;
    for (int i = 0; i < steps; ++i) {
        OrganizeStrategy::Step step;
        step.kind = OrganizeStrategy::Step::Kind::junk;
        s.steps.append(step);
    }
    OrganizeStrategy::Step habit; // advice is no open step
    s.steps.append(habit);
    return s;
}

OrganizeCleanup::Action action(OrganizeCleanup::Action::Kind kind, const char* path, qint64 bytes)
{
    OrganizeCleanup::Action a;
    a.kind = kind;
    a.place = QStringLiteral("/media/anna/SSD");
    a.path = QString::fromUtf8(path);
    a.bytes = bytes;
    return a;
}

} // namespace detail_history_test

TEST(OrganizeHistoryTest, KeepsTheNewestHundredEntries)
{
    using namespace detail_history_test;
    OrganizeHistory history;
    for (int i = 0; i < 101; ++i)
        history.record(i % 100, i, 0, start.addSecs(i), false);
    ASSERT_EQ(history.entries.size(), OrganizeHistory::limit);
    EXPECT_EQ(history.entries.first().openSteps, 1);
    EXPECT_EQ(history.entries.last().openSteps, 100);
    // A list that somehow grew beyond the limit is cut back to it.
    history.entries.append(history.entries.mid(0, 5));
    history.record(50, 7, 0, start, true);
    EXPECT_EQ(history.entries.size(), OrganizeHistory::limit);
    EXPECT_EQ(history.entries.last().openSteps, 7);
}

TEST(OrganizeHistoryTest, ChecksReportFoldersThatGrewSinceThePreviousCheck)
{
    using namespace detail_history_test;
    using Kind = OrganizeCleanup::Action::Kind;
    OrganizeCleanup::Plan plan;
    plan.drive = QStringLiteral("/media/anna/SSD");
    plan.layout = OrganizeLayout(OrganizeTemplate::ID::ssd, QStringLiteral("Bibliothek"));
    plan.library = {action(Kind::move, "Bibliothek/2026/Japan/Tag 1", 0)};
    plan.trash = {action(Kind::trash, "Eingang/.DS_Store", 4'000), action(Kind::trash, "Eingang/Thumbs.db", 1'000)};

    OrganizeHistory history;
    // Without an inventory: an entry, no news, the snapshot untouched.
    EXPECT_TRUE(history.record(strategy(40, 3), plan, std::nullopt, start, true).isEmpty());
    EXPECT_TRUE(history.snapshot.isEmpty());
    const OrganizeHistory::Entry first = history.entries.last();
    EXPECT_EQ(first.kind, OrganizeHistory::Entry::Kind::check);
    EXPECT_EQ(first.score, 40);
    EXPECT_EQ(first.openSteps, 3);
    EXPECT_EQ(first.openBytes, 5'000);
    EXPECT_TRUE(first.automatic);
    EXPECT_EQ(first.done, std::nullopt);

    // The first check with an inventory lays the baseline.
    EXPECT_TRUE(
        history
            .record(
                strategy(50, 2), plan,
                inventory(
                    {{"2026", 30}, {"2026/Japan", 10}, {"2026/Island", 9}, {"2025/Rom", 5}, {"2026/Japan/Tag 1", 10}}),
                start.addDays(1), false)
            .isEmpty());
    EXPECT_EQ(history.snapshot, (QHash<QString, qint64>{{"2026/Japan", 10}, {"2026/Island", 9}, {"2025/Rom", 5}}));

    // The next one tells what grew; a new folder counts from nothing, a
    // folder that lost recordings says nothing.
    const QList<OrganizeHistory::News> news = history.record(
        strategy(50, 2), plan, inventory({{"2026/Japan", 25}, {"2026/Island", 8}, {"2025/Rom", 20}, {"2026/Neu", 3}}),
        start.addDays(2), false);
    EXPECT_EQ(news,
              (QList<OrganizeHistory::News>{{"2025/Rom", 15, true}, // same count: by folder
                                            {"2026/Japan", 15, false}, // a library action inside it
                                            {"2026/Neu", 3, true}}));

    // Without a library path in the layout the folder itself is compared.
    plan.layout = OrganizeLayout(OrganizeTemplate::ID::ssd);
    plan.library = {action(Kind::move, "2026/Japan", 0)};
    EXPECT_EQ(history.record(strategy(60, 0), plan, inventory({{"2026/Japan", 26}, {"2026/Japanisch", 1}}),
                             start.addDays(3), false),
              (QList<OrganizeHistory::News>{{"2026/Japan", 1, false}, {"2026/Japanisch", 1, true}}));

    // A run empties the snapshot: the next check only lays a new baseline.
    history.record(OrganizeCleanup::Outcome{}, 80, start.addDays(4));
    EXPECT_TRUE(history.snapshot.isEmpty());
    EXPECT_TRUE(
        history.record(strategy(80, 0), plan, inventory({{"2026/Japan", 90}}), start.addDays(5), false).isEmpty());
    EXPECT_EQ(history.snapshot, (QHash<QString, qint64>{{"2026/Japan", 90}}));

    EXPECT_EQ(history.checks().size(), 5);
    EXPECT_EQ(history.line().first(), (std::pair<QDateTime, int>{start, 40}));
    EXPECT_EQ(history.line().last(), (std::pair<QDateTime, int>{start.addDays(5), 80}));
}

TEST(OrganizeHistoryTest, RunsCountWhatTheCleanupDid)
{
    using namespace detail_history_test;
    using Kind = OrganizeCleanup::Action::Kind;
    OrganizeCleanup::Outcome outcome;
    const auto add = [&outcome](const OrganizeCleanup::Action& a, std::optional<qint64> files = std::nullopt) {
        OrganizeCleanup::Done d;
        d.action = a;
        d.files = files;
        outcome.done.append(d);
    };
    const OrganizeCleanup::Action folder = action(Kind::move, "Import/Alpen", 0);
    add(folder);
    add(folder); // the same move twice counts once
    add(action(Kind::move, "Import/Rom", 0));
    add(action(Kind::transfer, "Katalog", 0));
    add(action(Kind::trash, ".DS_Store", 2'000'000'000));
    add(action(Kind::trashDuplicate, "IMG 2.jpg", 500'000'000));
    add(action(Kind::copy, "DCIM", 0), 12);
    add(action(Kind::copy, "DCIM2", 0), 3);
    outcome.skipped.append({action(Kind::move, "X", 0), QStringLiteral("Ziel belegt")});

    OrganizeHistory history;
    history.snapshot.insert(QStringLiteral("2026/Japan"), 4);
    history.record(strategy(10, 4), OrganizeCleanup::Plan{}, std::nullopt, start, false);
    history.record(outcome, 90, start.addSecs(60));
    const OrganizeHistory::Entry run = *history.lastRun();
    EXPECT_EQ(run.kind, OrganizeHistory::Entry::Kind::run);
    EXPECT_EQ(run.score, 90);
    EXPECT_EQ(run.moved, 3);
    EXPECT_EQ(run.trashed, 2);
    EXPECT_EQ(run.trashedBytes, 2'500'000'000);
    EXPECT_EQ(run.copied, 15);
    EXPECT_EQ(run.skipped, 1);
    EXPECT_EQ(run.done, 8);
    EXPECT_EQ(run.openSteps, 0);
    EXPECT_FALSE(run.automatic);
    EXPECT_TRUE(history.snapshot.isEmpty());
    EXPECT_EQ(history.lastCheck()->score, 10);

    // The newest by position, whatever the dates say.
    history.record(20, 1, 0, start.addDays(-30), false);
    EXPECT_EQ(history.lastCheck()->score, 20);
    EXPECT_EQ(OrganizeHistory{}.lastRun(), std::nullopt);
    EXPECT_EQ(OrganizeHistory{}.lastCheck(), std::nullopt);
}

// A run read back from a protocol or a journal on disk may carry any
// counts: the sums stop at the end of the range instead of wrapping or
// stopping the program.
TEST(OrganizeHistoryTest, RunCountsNearTheEndOfTheRangeStopThere)
{
    using namespace detail_history_test;
    using Kind = OrganizeCleanup::Action::Kind;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    OrganizeCleanup::Outcome outcome;
    for (const char* path : {"a", "b", "c"}) {
        OrganizeCleanup::Done d;
        d.action = action(Kind::trash, path, max - 1);
        d.files = max - 2;
        outcome.done.append(d);
    }
    OrganizeHistory history;
    history.record(outcome, 50, start);
    const OrganizeHistory::Entry run = *history.lastRun();
    EXPECT_EQ(run.trashed, 3);
    EXPECT_EQ(run.trashedBytes, max);
    EXPECT_EQ(run.copied, max);
    EXPECT_EQ(outcome.bytes(), max);

    OrganizeCleanup::Plan plan;
    plan.library = {action(Kind::trash, "x", max), action(Kind::trash, "y", 1)};
    history.record(strategy(40, 1), plan, std::nullopt, start.addSecs(60), false);
    EXPECT_EQ(history.lastCheck()->openBytes, max);
}

TEST(OrganizeHistoryTest, JsonFormOfTheHistoryFile)
{
    using namespace detail_history_test;
    OrganizeHistory history;
    history.record(55, 4, 1'234, start, true);
    OrganizeCleanup::Outcome outcome;
    outcome.done.append(OrganizeCleanup::Done{action(OrganizeCleanup::Action::Kind::trash, "a", 7), "/a", "/t/a",
                                              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    history.record(outcome, 70, start.addSecs(90));
    history.snapshot.insert(QStringLiteral("2026/M\u00FCnchen"), 12);

    const Json written = history.toJson();
    const Json& check = written["entries"][0];
    EXPECT_EQ(check["date"], "2026-03-01T09:30:00Z");
    EXPECT_EQ(check["kind"], "check");
    EXPECT_FALSE(check.contains("done"));
    EXPECT_EQ(written["entries"][1]["done"], 1);
    EXPECT_EQ(check["id"], json::uuidText(history.entries[0].id).toStdString());
    EXPECT_EQ(written["snapshot"], Json::parse(R"({"2026/München":12})"));
    EXPECT_EQ(OrganizeHistory::fromJson(written), history);
    EXPECT_EQ(qHash(OrganizeHistory::fromJson(written)), qHash(history));

    // Every key but "done" is required; unknown keys are ignored.
    Json extra = written;
    extra["entries"][0]["neu"] = true;
    EXPECT_EQ(OrganizeHistory::fromJson(extra), history);
    for (const char* key : {"id", "date", "kind", "score", "openSteps", "openBytes", "automatic", "moved", "trashed",
                            "trashedBytes", "copied", "skipped"}) {
        Json missing = written;
        missing["entries"][0].erase(key);
        EXPECT_THROW(OrganizeHistory::fromJson(missing), DecodingError) << key;
    }
    for (const char* key : {"entries", "snapshot"}) {
        Json missing = written;
        missing.erase(key);
        EXPECT_THROW(OrganizeHistory::fromJson(missing), DecodingError) << key;
    }
    Json wrongKind = written;
    wrongKind["entries"][0]["kind"] = "scan";
    EXPECT_THROW(OrganizeHistory::fromJson(wrongKind), DecodingError);
    Json textFlag = written;
    textFlag["entries"][0]["automatic"] = "ja";
    EXPECT_THROW(OrganizeHistory::fromJson(textFlag), DecodingError);
}

} // namespace kelvast
