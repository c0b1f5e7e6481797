// The recovery of a cleanup that was broken off: a run killed at any record
// of its journal or at any instant (kill -9 in a child process, a real Trash
// in the test's home), or cut by a power loss after its journal's last flush, is recorded
// at the next start as a protocol whose undo brings the tree back, with one
// history entry, its references carried and no partial copy left. And what
// a start does with journals it must not take.

#include "Quorvel/OrganizeStores/OrganizeRecovery.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/OrganizeFollowUpTestSupport.h"
#include "core/Digest.h"
#include "files/VolumeCheck.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeJournal.h"
#include "library/OrganizeJunk.h"
#include "library/OrganizeRun.h"
#include "platform/Posix.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::testing {

namespace detail_organizerecoverytest {

using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Done;
using kelvast::OrganizeCleanup::Outcome;
using Part = kelvast::OrganizeRun::Part;

/// Every item below `folder`: a file by its SHA-256, a folder as "/".
QMap<QString, QString> treeOf(const QString& folder)
{
    QMap<QString, QString> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(folder).relativeFilePath(path);
        if (info.isDir() && !info.isSymLink()) {
            tree.insert(relative, QStringLiteral("/"));
            continue;
        }
        QFile file(path);
        tree.insert(relative,
                    file.open(QIODevice::ReadOnly) ? QString::fromLatin1(
                        kelvast::Digest::hash(kelvast::Digest::Algorithm::sha256, file.readAll()).toHex())
                                                   : QStringLiteral("?"));
    }
    return tree;
}

/// Only the files of a tree (folders a run made and its undo removed again
/// are not the user's data).
QMap<QString, QString> filesOf(const QMap<QString, QString>& tree)
{
    QMap<QString, QString> files;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        if (*it != QLatin1String("/"))
            files.insert(it.key(), *it);
    return files;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(kelvast::testing::writeFile(path, bytes)) << path.toStdString();
}

/// Each record of the journal at `file` in turn, named by its kind and,
/// where it belongs to an action, the action's kind (a merging move apart);
/// a step also by whether it sends an item to the Trash, and by whether it
/// is its action's first step: "header", "list", "begin copy", "step copy",
/// "later step copy", "step transfer to the Trash", "moved move merging",
/// "done trashDuplicate", …
QStringList kindsOfRecords(const QString& file)
{
    QFile journal(file);
    EXPECT_TRUE(journal.open(QIODevice::ReadOnly)) << file.toStdString();
    QMap<qint64, QString> actions;
    QSet<qint64> stepped;
    QStringList kinds;
    for (const QByteArray& line : journal.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        const QString kind = record.value(QStringLiteral("record")).toString();
        if (kind == QLatin1String("list")) {
            const QJsonArray listed = record.value(QStringLiteral("actions")).toArray();
            const qint64 first = record.value(QStringLiteral("first")).toInteger();
            for (qsizetype i = 0; i < listed.size(); ++i) {
                const QJsonObject action = listed.at(i).toObject();
                actions.insert(
                    first + i,
                    action.value(QStringLiteral("kind")).toString()
                        + (action.value(QStringLiteral("merges")).toBool() ? QStringLiteral(" merging") : QString()));
            }
        }
        if (!record.contains(QStringLiteral("index"))) {
            kinds.append(kind);
            continue;
        }
        const qint64 index = record.value(QStringLiteral("index")).toInteger();
        QString name = kind + QLatin1Char(' ') + actions.value(index, QStringLiteral("?"));
        if (kind == QLatin1String("step")) {
            if (record.value(QStringLiteral("to")).toString().isEmpty())
                name += QStringLiteral(" to the Trash");
            else if (stepped.contains(index))
                name.prepend(QStringLiteral("later "));
            stepped.insert(index);
        }
        kinds.append(name);
    }
    return kinds;
}

/// The records (1 is the header) to kill a run at: the first of each kind
/// and the last one, in the journal's order.
std::vector<qint64> sampleOfRecords(const QStringList& kinds)
{
    std::vector<qint64> sample;
    QSet<QString> met;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (!met.contains(kinds[i]) || i + 1 == kinds.size())
            sample.push_back(i + 1);
        met.insert(kinds[i]);
    }
    return sample;
}

Action step(Action::Kind kind, const QString& place, const QString& path, std::optional<QString> target = {})
{
    Action action;
    action.kind = kind;
    action.place = place;
    action.path = path;
    action.target = std::move(target);
    return action;
}

} // namespace detail_organizerecoverytest

using namespace detail_organizerecoverytest;

class OrganizeRecoveryTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        root = QDir::cleanPath(tempPath(QStringLiteral("Baum")));
        place = root + QStringLiteral("/Platte");
        drive = root + QStringLiteral("/Zweite");
        mac = root + QStringLiteral("/Rechner");
        library = place + QStringLiteral("/Bibliothek");
    }
    void TearDown() override
    {
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        SupportFile::waitForWrites();
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QDir(OrganizeCleanupLog::journalFolder()).removeRecursively();
        QFile::remove(OrganizeHistoryStore::file());
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"))
            .removeRecursively();
        AppCoreTest::TearDown();
    }

    /// The tree of the run, made anew.
    void makeTree() const
    {
        ASSERT_TRUE(QDir(root).removeRecursively() || !QFileInfo::exists(root));
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"))
            .removeRecursively();
        ASSERT_NO_FATAL_FAILURE(writeFile(library + QStringLiteral("/Reise/IMG_1.JPG"), "reise 1"));
        ASSERT_NO_FATAL_FAILURE(writeFile(library + QStringLiteral("/Reise/IMG_2.JPG"), "reise 2"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Neu/a.jpg"), "zwilling"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Neu/b.jpg"), "neu b"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Neu/x/c.jpg"), "neu c"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Alt/a.jpg"), "zwilling"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Alt/b.jpg"), "alt b"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Doppelt/d.jpg"), "doppelt"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Doppelt/d Kopie.jpg"), "doppelt"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Archiv/e.jpg"), "rechner e"));
        ASSERT_NO_FATAL_FAILURE(writeFile(mac + QStringLiteral("/e.jpg"), "rechner e"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Karte/DCIM/100CANON/IMG_0001.JPG"), "karte 1"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Karte/DCIM/100CANON/IMG_0002.JPG"), "karte 2"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Projekt/p.txt"), "projekt p"));
        ASSERT_NO_FATAL_FAILURE(writeFile(place + QStringLiteral("/Projekt/q/r.txt"), "projekt r"));
        ASSERT_TRUE(QDir().mkpath(place + QStringLiteral("/Leer")));
        ASSERT_TRUE(QDir().mkpath(drive));
    }

    /// The plan: a folder move in the library, a merge with a twin, an empty
    /// folder, a same-place and a computer duplicate, a copy of a card and
    /// the transfer of a project to the other drive.
    kelvast::OrganizeRun::Work work(bool merges = true) const
    {
        const std::optional<QString> volume = kelvast::VolumeCheck::identityOf(drive);
        kelvast::OrganizeRun::Work work;
        work.library = library;
        work.date = date;
        work.actions.insert(Part::library,
                            {step(Action::Kind::move, place, QStringLiteral("Bibliothek/Reise"),
                                  QStringLiteral("Bibliothek/2026/Reise"))});
        if (merges) {
            Action merge = step(Action::Kind::move, place, QStringLiteral("Neu"), QStringLiteral("Alt"));
            merge.merges = true;
            merge.sameToTrash = true;
            work.actions.insert(Part::sort, {merge});
        }
        Action empty = step(Action::Kind::trash, place, QStringLiteral("Leer"));
        empty.junk = kelvast::OrganizeJunk::Kind::emptyFolders;
        Action twin = step(Action::Kind::trashDuplicate, place, QStringLiteral("Doppelt/d Kopie.jpg"));
        twin.keep = QStringLiteral("Doppelt/d.jpg");
        work.actions.insert(Part::trash, {empty, twin});
        Action computer = step(Action::Kind::trashDuplicate, mac, QStringLiteral("e.jpg"));
        computer.keep = QStringLiteral("Archiv/e.jpg");
        computer.keepPlace = place;
        work.actions.insert(Part::mac, {computer});
        Action copy = step(Action::Kind::copy, place, QStringLiteral("Karte"), QStringLiteral("Kopien/Karte"));
        copy.targetPlace = drive;
        copy.targetVolume = volume;
        work.actions.insert(Part::copy, {copy});
        Action transfer =
            step(Action::Kind::transfer, place, QStringLiteral("Projekt"), QStringLiteral("Projekte/Projekt"));
        transfer.targetPlace = drive;
        transfer.targetVolume = volume;
        work.actions.insert(Part::catalogs, {transfer});
        return work;
    }

    QString journal() const { return OrganizeCleanupLog::journalFile(date); }

    /// The children of a property test are split off (fork) from a process
    /// that runs only that test: a thread of another test could hold a lock
    /// the child then waits for. True in the first process, once the second
    /// has run the test and passed.
    bool ranAlone(const char* test)
    {
        static constexpr const char* variable = "QUORVEL_RECOVERY_ALONE";
        if (qEnvironmentVariableIsSet(variable))
            return false;
        QProcess second;
        startSecondProcess(second, QStringLiteral("OrganizeRecoveryTest.") + QLatin1String(test),
                           {{QString::fromLatin1(variable), QStringLiteral("1")}});
        EXPECT_TRUE(second.waitForStarted(10000));
        // As long as it takes: the suite's own time limit is the bound.
        EXPECT_TRUE(second.waitForFinished(-1));
        const QByteArray output = second.readAll();
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return true;
    }

    /// Runs the plan in a child process that kills itself right before it
    /// writes record `k` of its journal (the header is record 1). Whether it
    /// was killed (else it ran to its end, the journal still open).
    bool runKilledAt(qint64 k, bool merges = true) const
    {
        return runChild(k, merges, [](pid_t) {});
    }

    /// Runs the whole plan in a child process; `recordTimes` gets, for each
    /// record of its journal in turn, when the child was about to write it
    /// (µs after the child was split off). Whether it was killed.
    bool runTimed(std::vector<qint64>& recordTimes) const
    {
        return runChild(
            0, true, [](pid_t) {}, &recordTimes);
    }

    /// Runs the whole plan in a child process and kills it from here after
    /// `delay`, wherever it is then. Whether it was killed before its end.
    bool runKilledAfter(std::chrono::microseconds delay) const
    {
        return runChild(0, true, [delay](pid_t child) {
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        });
    }

    /// The child's run of the plan; `k` as for runKilledAt (0: no record
    /// kills it). `meanwhile` runs in this process once the child is split
    /// off; `recordTimes` as for runTimed.
    bool runChild(qint64 k, bool merges, const std::function<void(pid_t)>& meanwhile,
                  std::vector<qint64>* recordTimes = nullptr) const
    {
        kelvast::OrganizeJournal::Header header;
        header.date = date;
        header.library = library;
        header.startScore = 40;
        const kelvast::OrganizeRun::Work plan = work(merges);
        const QString file = journal();
        OrganizeCleanupLog::makeJournalFolder();
        // No pool thread is busy when the child is split off.
        kelvast::testing::waitForPools();
        int times[2] = {-1, -1};
        if (recordTimes) {
            EXPECT_EQ(::pipe2(times, O_CLOEXEC), 0);
        }
        const auto split = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            if (times[0] >= 0)
                ::close(times[0]);
            const auto note = [&times, split] {
                if (times[1] < 0)
                    return;
                const qint64 at =
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - split)
                        .count();
                (void)!::write(times[1], &at, sizeof at);
            };
            // The disk flushes of the run are no part of what is tested.
            const kelvast::posix::faults::Scope faults;
            kelvast::posix::faults::add(
                kelvast::posix::faults::fail(kelvast::posix::faults::Call::syncfs, EIO).always());
            qint64 count = 1;
            const auto hit = [&count, k, &note] {
                note();
                if (++count == k)
                    ::raise(SIGKILL);
            };
            try {
                note();
                if (k == 1)
                    ::raise(SIGKILL);
                kelvast::OrganizeJournal::Writer writer(file, header);
                const kelvast::OrganizeCleanup::JournalSink inner = writer.sink();
                kelvast::OrganizeCleanup::JournalSink sink;
                sink.list = [&](const QList<Action>& actions) {
                    hit();
                    inner.list(actions);
                };
                sink.begin = [&](qint64 index) {
                    hit();
                    inner.begin(index);
                };
                sink.step = [&](const QString& from, const QString& to) {
                    hit();
                    inner.step(from, to);
                };
                sink.done = [&](const Done& done) {
                    hit();
                    inner.done(done);
                };
                sink.skipped = [&](const kelvast::OrganizeCleanup::Skipped& skipped) {
                    hit();
                    inner.skipped(skipped);
                };
                kelvast::OrganizeRun::perform(plan, kelvast::OrganizeCleanup::systemTrash(), {}, {}, sink);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        if (times[1] >= 0)
            ::close(times[1]);
        meanwhile(child);
        // A child split off a process with threads may hang on a lock one of
        // them held at the fork, whatever the run does: one that has not
        // ended after two minutes is killed where it stands, which the
        // recovery must take like any other kill.
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; (ended = ::waitpid(child, &status, WNOHANG)) == 0; waited += 50) {
            if (waited == 120'000)
                ::kill(child, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(ended, child);
        EXPECT_TRUE(WIFSIGNALED(status) ? WTERMSIG(status) == SIGKILL : WEXITSTATUS(status) == 0)
            << "the child ended otherwise: " << status;
        if (times[0] >= 0) {
            qint64 at = 0;
            while (::read(times[0], &at, sizeof at) == ssize_t(sizeof at))
                recordTimes->push_back(at);
            ::close(times[0]);
        }
        return WIFSIGNALED(status);
    }

    /// The next start's recovery; how many runs it recorded.
    qint64 recover(OrganizeCleanupLog& log, OrganizeHistoryStore& history, OrganizeFollowUp& followUp) const
    {
        OrganizeRecovery recovery(log, history, followUp);
        std::optional<qint64> runs;
        kelvast::whenFinished(&recovery, recovery.start(),
                              [&runs](const QFuture<qint64>& done) { runs = done.resultCount() ? done.result() : -1; });
        EXPECT_TRUE(waitFor([&runs] { return runs.has_value(); }));
        return runs.value_or(-1);
    }

    /// Undoes the newest protocol; its sentence.
    std::optional<QString> undoLatest(OrganizeCleanupLog& log) const
    {
        const std::optional<OrganizeCleanupLog::Stored> latest = log.latest();
        if (!latest)
            return std::nullopt;
        std::optional<QString> sentence;
        bool answered = false;
        kelvast::whenFinished(&log, log.undo(latest->outcome), [&](const QFuture<QString>& done) {
            answered = true;
            if (done.resultCount() > 0)
                sentence = done.result();
        });
        EXPECT_TRUE(waitFor([&answered] { return answered; }));
        return sentence;
    }

    /// The properties after one broken-off run: every change on disk is a
    /// done step of the recovered protocol, no partial is left, the history
    /// holds one run, the references were carried, and the undo of the
    /// protocol gives back every file with its content.
    void checkRecovered(const QMap<QString, QString>& before, const QString& what)
    {
        const QMap<QString, QString> after = treeOf(root);
        QFile::remove(OrganizeHistoryStore::file());
        OrganizeCleanupLog log;
        OrganizeHistoryStore history;
        FollowUpRecorder stores;
        stores.library = library;
        OrganizeFollowUp followUp(stores);
        followUp.later = [](std::chrono::milliseconds, QObject*, std::function<void()>) {};
        const bool changed = filesOf(after) != filesOf(before);
        const qint64 runs = recover(log, history, followUp);
        for (const QString& path : treeOf(root).keys()) {
            EXPECT_FALSE(path.endsWith(QLatin1String(".morvane-teil")))
                << what.toStdString() << ": partial left: " << path.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(journal())) << what.toStdString() << ": the journal stays";
        const std::optional<OrganizeCleanupLog::Stored> latest = log.latest();
        if (changed) {
            EXPECT_EQ(runs, 1) << what.toStdString();
            ASSERT_TRUE(latest) << what.toStdString() << ": no protocol for a run that changed the tree";
            EXPECT_EQ(latest->outcome.date.toSecsSinceEpoch(), date.toSecsSinceEpoch());
            const auto entries = history.history().entries;
            EXPECT_EQ(std::count_if(
                          entries.cbegin(), entries.cend(),
                          [](const auto& entry) { return entry.kind == kelvast::OrganizeHistory::Entry::Kind::run; }),
                      1)
                << what.toStdString();
            // The stored references follow the moves inside the library.
            const bool movedInLibrary =
                std::any_of(latest->outcome.done.cbegin(), latest->outcome.done.cend(), [this](const Done& done) {
                    return done.action.kind == Action::Kind::move && done.original.startsWith(library + '/');
                });
            EXPECT_EQ(stores.lastRelocation.has_value(), movedInLibrary)
                << what.toStdString() << ": the references were not carried along the library's moves";
            if (stores.lastRelocation && movedInLibrary) {
                EXPECT_EQ(stores.lastRelocation->carrier().path(QStringLiteral("Reise/IMG_1.JPG")),
                          QStringLiteral("2026/Reise/IMG_1.JPG"));
            }
        }
        // Every file that is gone from its place or new is named by a done step.
        QSet<QString> named;
        if (latest)
            for (const Done& done : latest->outcome.done) {
                named.insert(QDir(root).relativeFilePath(done.original));
                named.insert(QDir(root).relativeFilePath(done.now));
                if (done.copy)
                    named.insert(QDir(root).relativeFilePath(*done.copy));
                for (const QString& copied : done.copied.value_or(QStringList()))
                    named.insert(QDir(root).relativeFilePath(done.now + '/' + copied));
            }
        // A transfer broken off between its verified copy and the Trash
        // keeps the copy (and says so); the undo leaves it too.
        QStringList kept;
        if (latest)
            for (const kelvast::OrganizeCleanup::Skipped& skipped : latest->outcome.skipped)
                if (skipped.reason == kelvast::OrganizeJournal::transferCopyStaysReason()) {
                    const QString copy = QDir(root).relativeFilePath(kelvast::OrganizeCleanup::appended(
                        skipped.action.targetPlace.value_or(QString()), skipped.action.target.value_or(QString())));
                    named.insert(copy);
                    kept.append(copy + '/');
                }
        const auto covered = [&named](const QString& path) {
            for (QString at = path; !at.isEmpty() && at != QLatin1String("."); at = QFileInfo(at).path())
                if (named.contains(at))
                    return true;
            return false;
        };
        const QMap<QString, QString> beforeFiles = filesOf(before);
        const QMap<QString, QString> afterFiles = filesOf(after);
        for (auto it = beforeFiles.cbegin(); it != beforeFiles.cend(); ++it) {
            if (afterFiles.value(it.key()) != *it) {
                EXPECT_TRUE(covered(it.key()))
                    << what.toStdString() << ": changed without a record: " << it.key().toStdString();
            }
        }
        // A run killed in the middle of a copy leaves its partial; the
        // recovery removes it (checked above), so it is no change of the run.
        const auto inRemovedPartial = [this](const QString& path) {
            for (QString at = path; !at.isEmpty() && at != QLatin1String("."); at = QFileInfo(at).path())
                if (at.endsWith(QLatin1String(".morvane-teil")))
                    return !QFileInfo::exists(QDir(root).filePath(at));
            return false;
        };
        for (auto it = afterFiles.cbegin(); it != afterFiles.cend(); ++it) {
            if (!beforeFiles.contains(it.key()) && !inRemovedPartial(it.key())) {
                EXPECT_TRUE(covered(it.key()))
                    << what.toStdString() << ": new without a record: " << it.key().toStdString();
            }
        }

        if (latest) {
            ASSERT_TRUE(undoLatest(log)) << what.toStdString();
            QMap<QString, QString> undone;
            const QMap<QString, QString> left = filesOf(treeOf(root));
            for (auto it = left.cbegin(); it != left.cend(); ++it)
                if (std::none_of(kept.cbegin(), kept.cend(),
                                 [&it](const QString& copy) { return it.key().startsWith(copy); }))
                    undone.insert(it.key(), *it);
            EXPECT_EQ(undone, beforeFiles) << what.toStdString() << ": the undo left the tree changed";
        }
    }

    QString root;
    QString place;
    QString drive;
    QString mac;
    QString library;
    QDateTime date = QDateTime::currentDateTimeUtc().addSecs(-120);
};

// kill -9 right before a record of the journal: each time the next start
// records what happened, and its undo brings every file back. The records
// are those of each kind (`kindsOfRecords`): the first "begin", "step",
// "done", "moved" and "skipped" of each kind of action, the first later
// step of an action, the header and each list, and the last record, so
// every kind of state a kill can leave between two records is met once.
// The long run (QUORVEL_LONG_TESTS=1) kills at every record, one after the
// other, until the run gets to its end.
TEST_F(OrganizeRecoveryTest, ARunKilledAtAnyRecordIsRecordedAndUndone)
{
    if (ranAlone("ARunKilledAtAnyRecordIsRecordedAndUndone"))
        return;
    ASSERT_NO_FATAL_FAILURE(makeTree());
    const QMap<QString, QString> untouched = treeOf(root);
    ASSERT_FALSE(runKilledAt(0)) << "the run to its end was killed";
    const QStringList kinds = kindsOfRecords(journal());
    const std::vector<qint64> sample = sampleOfRecords(kinds);
    ASSERT_GT(sample.size(), 8u) << "the journal of a whole run names too few kinds of record";
    ASSERT_NO_FATAL_FAILURE(checkRecovered(untouched, QStringLiteral("the run to its end")));
    AppNotices::shared().clearForTesting();
    std::printf("%lld records; the sample:", static_cast<long long>(kinds.size()));
    for (const qint64 k : sample)
        std::printf(" %lld (%s)", static_cast<long long>(k), qPrintable(kinds[qsizetype(k - 1)]));
    std::printf("\n");
    std::fflush(stdout);
    if (!kelvast::testing::longRun()) {
        for (const qint64 k : sample) {
            ASSERT_NO_FATAL_FAILURE(makeTree());
            const QMap<QString, QString> before = treeOf(root);
            EXPECT_TRUE(runKilledAt(k)) << "record " << k << " was not written";
            ASSERT_NO_FATAL_FAILURE(checkRecovered(before, QStringLiteral("killed at record %1").arg(k)));
            AppNotices::shared().clearForTesting();
        }
        return;
    }
    for (qint64 k = 1; k < 200; ++k) {
        ASSERT_NO_FATAL_FAILURE(makeTree());
        const QMap<QString, QString> before = treeOf(root);
        const bool killed = runKilledAt(k);
        ASSERT_NO_FATAL_FAILURE(checkRecovered(before, QStringLiteral("killed at record %1").arg(k)));
        if (!killed)
            return;
        AppNotices::shared().clearForTesting();
    }
    FAIL() << "the run never got to its end";
}

// kill -9 at any instant, not only at a record: between two records, in
// the middle of a move, a copy or a Trash. A timed whole run tells when
// each record came; each instant is random within the span that a record of
// the sample (as above) opens, up to the next record or the run's end, so
// each kind of work is broken off in its middle once. The long run
// (QUORVEL_LONG_TESTS=1) adds 24 instants random within the whole run's
// length. The seed is printed, and QUORVEL_RECOVERY_SEED runs the same
// instants again (on a machine as busy as then).
TEST_F(OrganizeRecoveryTest, ARunKilledAtAnyInstantIsRecordedAndUndone)
{
    if (ranAlone("ARunKilledAtAnyInstantIsRecordedAndUndone"))
        return;
    bool given = false;
    const quint32 asked = qgetenv("QUORVEL_RECOVERY_SEED").toUInt(&given);
    const quint32 used = given ? asked : QRandomGenerator::global()->generate();
    QRandomGenerator random(used);
    std::printf("the kill instants of seed %u (QUORVEL_RECOVERY_SEED=%u runs them again)\n", used, used);
    std::fflush(stdout);

    // When each record comes on this machine now, and how long a whole run takes.
    ASSERT_NO_FATAL_FAILURE(makeTree());
    const QMap<QString, QString> untouched = treeOf(root);
    std::vector<qint64> times;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_FALSE(runTimed(times)) << "the run to its end was killed";
    const qint64 whole = std::max<qint64>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    const std::vector<qint64> records = sampleOfRecords(kindsOfRecords(journal()));
    ASSERT_GT(records.size(), 8u) << "the journal of a whole run names too few kinds of record";
    ASSERT_NO_FATAL_FAILURE(checkRecovered(untouched, QStringLiteral("the run to its end")));
    AppNotices::shared().clearForTesting();
    ASSERT_FALSE(times.empty());

    std::vector<qint64> delays;
    for (const qint64 k : records) {
        if (k < 1 || k > qint64(times.size()))
            continue;
        const qint64 from = times[std::size_t(k - 1)];
        const qint64 to = k < qint64(times.size()) ? times[std::size_t(k)] : whole;
        delays.push_back(from + qint64(random.bounded(quint64(std::max<qint64>(0, to - from)) + 1)));
    }
    if (kelvast::testing::longRun())
        for (int round = 0; round < 24; ++round)
            delays.push_back(qint64(random.bounded(quint64(whole) + 1)));
    for (const qint64 delay : delays) {
        ASSERT_NO_FATAL_FAILURE(makeTree());
        const QMap<QString, QString> before = treeOf(root);
        runKilledAfter(std::chrono::microseconds(delay));
        ASSERT_NO_FATAL_FAILURE(checkRecovered(
            before, QStringLiteral("killed after %1 of %2 µs (seed %3)").arg(delay).arg(whole).arg(used)));
        AppNotices::shared().clearForTesting();
    }
}

// A power cut: the journal keeps only what was on the medium, cut at some
// byte after its last flush. Every listed action is told from the disk.
TEST_F(OrganizeRecoveryTest, APowerCutAfterTheLastFlushIsToldFromTheDisk)
{
    if (ranAlone("APowerCutAfterTheLastFlushIsToldFromTheDisk"))
        return;
    QRandomGenerator random(20260314);
    for (const qint64 k : {6, 9, 12, 15, 18, 40}) {
        ASSERT_NO_FATAL_FAILURE(makeTree());
        const QMap<QString, QString> before = treeOf(root);
        runKilledAt(k, false);
        QFile file(journal());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        // The journal is flushed after its header, each list and each step.
        qsizetype flushed = 0;
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype end = bytes.indexOf('\n', at);
            if (end < 0)
                break;
            const QByteArray line = bytes.mid(at, end - at);
            if (line.contains("\"record\":\"list\"") || line.contains("\"record\":\"header\"")
                || line.contains("\"record\":\"step\""))
                flushed = end + 1;
            at = end + 1;
        }
        const qsizetype cut = flushed + qsizetype(random.bounded(int(bytes.size() - flushed + 1)));
        ASSERT_TRUE(file.resize(cut));
        file.close();
        ASSERT_NO_FATAL_FAILURE(
            checkRecovered(before, QStringLiteral("cut at byte %1 after record %2").arg(cut).arg(k)));
    }
}

// What a start leaves alone: a journal whose run ended goes without a
// protocol; a damaged last line is passed over; a journal whose drive is
// not mounted stays for the next start; a second start recovers nothing
// twice.
TEST_F(OrganizeRecoveryTest, AStartTakesEachJournalOnce)
{
    if (ranAlone("AStartTakesEachJournalOnce"))
        return;
    OrganizeCleanupLog log;
    OrganizeHistoryStore history;
    FollowUpRecorder stores;
    OrganizeFollowUp followUp(stores);
    followUp.later = [](std::chrono::milliseconds, QObject*, std::function<void()>) {};

    // Ended: only removed.
    ASSERT_NO_FATAL_FAILURE(makeTree());
    runKilledAt(1000);
    {
        QFile file(journal());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("{\"record\":\"end\"}\n");
    }
    EXPECT_EQ(recover(log, history, followUp), 0);
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_FALSE(log.latest());
    EXPECT_TRUE(history.history().entries.isEmpty());

    // A damaged last line: the run before it is recorded all the same, once.
    ASSERT_NO_FATAL_FAILURE(makeTree());
    runKilledAt(8);
    {
        QFile file(journal());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("{\"record\":\"done\",\"index\":3,\"do");
    }
    EXPECT_EQ(recover(log, history, followUp), 1);
    EXPECT_TRUE(log.latest());
    EXPECT_EQ(AppNotices::shared().messages().size(), 1);
    EXPECT_EQ(AppNotices::shared().messages().value(0), OrganizeRecovery::notice(1));
    EXPECT_EQ(recover(log, history, followUp), 0) << "a second start recovers again";
    EXPECT_EQ(history.history().entries.size(), 1);

    // A drive that is not mounted: the journal stays, nothing is guessed.
    ASSERT_NO_FATAL_FAILURE(makeTree());
    date = date.addSecs(5);
    kelvast::OrganizeJournal::Header header;
    header.date = date;
    header.volumes = {drive};
    {
        kelvast::OrganizeJournal::Writer writer(journal(), header);
        writer.sink().list(work().actions.value(Part::copy));
        writer.sink().begin(0);
    }
    const QString protocols = OrganizeCleanupLog::folder();
    const QStringList stored = QDir(protocols).entryList(QDir::Files);
    EXPECT_EQ(recover(log, history, followUp), 0);
    EXPECT_TRUE(QFileInfo::exists(journal())) << "a journal of an unmounted drive went";
    EXPECT_EQ(QDir(protocols).entryList(QDir::Files), stored);
}

} // namespace quorvel::testing
