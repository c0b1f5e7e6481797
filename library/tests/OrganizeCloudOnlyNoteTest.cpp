// The note for a library folder whose recordings stay only in OneDrive:
// its text, its check, its writing and its undo on a real tree.

#include "library/OrganizeCloudOnly.h"

#include "core/GermanFormat.h"
#include "files/Posix.h"
#include "library/OrganizeCleanupRun.h"
#include "library/tests/OrganizeTestTree.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace kelvast;
using namespace kelvast::OrganizeCleanup;
namespace faults = kelvast::posix::faults;

namespace detail_OrganizeCloudOnlyNoteTest {

const QDateTime kNoteDate = QDateTime(QDate(2025, 10, 3), QTime(12, 0), QTimeZone::utc());

OrganizeCloudOnly::Note sampleNote(const QString& place = QStringLiteral("2026/Neu/Tag 1"))
{
    return OrganizeCloudOnly::Note{place, QStringLiteral("Bilder/") + place, std::nullopt, 1200, 3'500'000'000};
}

} // namespace detail_OrganizeCloudOnlyNoteTest

using namespace detail_OrganizeCloudOnlyNoteTest;

TEST(OrganizeCloudOnlyNote, TextAndAction)
{
    const QString day = GermanFormat::dayYear(kNoteDate, QTimeZone::systemTimeZone());
    OrganizeCloudOnly::Note note = sampleNote(QStringLiteral("2024/Alpen"));
    EXPECT_EQ(OrganizeCloudOnly::text(note, kNoteDate),
              QStringLiteral("Nur in OneDrive\n\nDie Aufnahmen dieses Ordners liegen nur in OneDrive, nicht auf "
                             "dieser Platte.\n\nOneDrive: Bilder/2024/Alpen\n")
                  + GermanFormat::number(1200) + QStringLiteral(" Dateien, ") + GermanFormat::bytes(3'500'000'000)
                  + QStringLiteral("\nStand: ") + day + QLatin1Char('\n'));
    EXPECT_TRUE(OrganizeCloudOnly::text(note, kNoteDate).contains(QStringLiteral("1.200 Dateien, ")));

    note.files = 1;
    note.from = QStringLiteral("Alt/Alpen");
    EXPECT_TRUE(OrganizeCloudOnly::text(note, kNoteDate)
                    .endsWith(QStringLiteral("\nStand: ") + day
                              + QStringLiteral("\n\nOrdnen zieht sie in OneDrive an diesen Platz. Bis das durch ist, "
                                               "liegen sie noch unter Alt/Alpen.\n")));
    EXPECT_TRUE(OrganizeCloudOnly::text(note, kNoteDate).contains(QStringLiteral("\n1 Datei, ")));

    const Action action = OrganizeCloudOnly::action(note, QStringLiteral("/Bibliothek"), kNoteDate);
    Action expected;
    expected.kind = Action::Kind::note;
    expected.place = QStringLiteral("/Bibliothek");
    expected.path = QStringLiteral("2024/Alpen/Nur in OneDrive.txt");
    expected.note = OrganizeCloudOnly::text(note, kNoteDate);
    EXPECT_EQ(action, expected);
}

TEST(OrganizeCloudOnlyNote, CheckRefusals)
{
    testtree::TestTree tree;
    const QString library = tree.path(QStringLiteral("Bibliothek"));
    QDir().mkpath(library + QStringLiteral("/2024/Alpen"));
    tree.write(library + QStringLiteral("/2024/Datei"), "x");
    tree.write(library + QStringLiteral("/2024/Alpen/Nur in OneDrive.txt"), "alt");
    QDir().mkpath(tree.path(QStringLiteral("Draußen")));
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("Draußen")), library + QStringLiteral("/2024/Verweis")));
    const QString root = *existingResolved(library);

    const auto noteAt = [&](const QString& path, std::optional<QString> text) {
        Action action = OrganizeCloudOnly::action(sampleNote(), library, kNoteDate);
        action.path = path;
        action.note = std::move(text);
        return action;
    };
    const QString ok = QStringLiteral("Text");
    const struct {
        QString path;
        std::optional<QString> text;
        std::optional<QString> reason;
    } cases[] = {
        {QStringLiteral("2025/Neu/Nur in OneDrive.txt"), ok, std::nullopt},
        {QStringLiteral("2025/Neu/Nur in OneDrive.txt"), QString(QChar(u'a')).repeated(65'536), std::nullopt},
        {QStringLiteral("2025/Neu/Nur in OneDrive.txt"), QString(QChar(u'a')).repeated(65'537),
         QStringLiteral("Die Notiz hat keinen Text.")},
        // Two bytes a character: 32,768 of them are 65,536 bytes.
        {QStringLiteral("2025/Neu/Nur in OneDrive.txt"), QString(QChar(u'ä')).repeated(32'768), std::nullopt},
        {QStringLiteral("2025/Neu/Nur in OneDrive.txt"), QString(QChar(u'ä')).repeated(32'768) + QLatin1Char('a'),
         QStringLiteral("Die Notiz hat keinen Text.")},
        {QStringLiteral("2025/Neu/Nur in OneDrive.txt"), std::nullopt, QStringLiteral("Die Notiz hat keinen Text.")},
        {QStringLiteral("2025/Neu/Nur in OneDrive.txt"), QString(), QStringLiteral("Die Notiz hat keinen Text.")},
        {QStringLiteral("2025/Neu/Notiz.txt"), ok, QStringLiteral("Ist keine Notiz von Ordnen.")},
        {QStringLiteral("Nur in OneDrive.txt"), ok, QStringLiteral("Ist keine Notiz von Ordnen.")},
        {QStringLiteral("2024/Verweis/Nur in OneDrive.txt"), ok,
         QStringLiteral("Das Ziel führt über eine Verknüpfung.")},
        {QStringLiteral("2024/Datei/Nur in OneDrive.txt"), ok, QStringLiteral("Am Ziel liegt eine Datei.")},
        {QStringLiteral("2024/Alpen/Nur in OneDrive.txt"), ok, QStringLiteral("Am Ziel liegt schon etwas.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(OrganizeCloudOnly::checkNote(noteAt(c.path, c.text), root), c.reason);
    }
    // Through the run's general check too: an existing note, even an
    // identical one, is never overwritten.
    const Action existing = noteAt(QStringLiteral("2024/Alpen/Nur in OneDrive.txt"), QStringLiteral("alt"));
    EXPECT_EQ(check(existing), QStringLiteral("Am Ziel liegt schon etwas."));
    const Outcome outcome = run({existing}, {}, library, false, tree.trash);
    ASSERT_EQ(outcome.skipped.size(), 1);
    EXPECT_EQ(tree.read(library + QStringLiteral("/2024/Alpen/Nur in OneDrive.txt")), "alt");
}

TEST(OrganizeCloudOnlyNote, WriteAndUndo)
{
    const struct {
        const char* name;
        std::function<void(const QString& note)> meanwhile; // after writing, before the undo
        std::optional<QString> answer;
        bool noteStays;
        bool foldersStay;
    } cases[] = {
        {"untouched", [](const QString&) {}, std::nullopt, false, false},
        {"a line added",
         [](const QString& note) {
             QFile file(note);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("Meine Zeile\n");
         },
         QStringLiteral("Die Notiz wurde geändert und bleibt."), true, true},
        {"deleted by the user", [](const QString& note) { ASSERT_TRUE(QFile::remove(note)); }, std::nullopt, false,
         false},
        {"replaced by a folder",
         [](const QString& note) {
             ASSERT_TRUE(QFile::remove(note));
             ASSERT_TRUE(QDir().mkpath(note));
         },
         QStringLiteral("Die Notiz wurde geändert und bleibt."), true, true},
        {"a photo added beside it",
         [](const QString& note) {
             testtree::TestTree::write(QFileInfo(note).path() + QStringLiteral("/neu.jpg"), "jpg");
         },
         std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testtree::TestTree tree;
        const QString library = tree.path(QStringLiteral("Bibliothek"));
        QDir().mkpath(library + QStringLiteral("/2026"));
        const Action action = OrganizeCloudOnly::action(sampleNote(), library, kNoteDate);
        const Outcome outcome = run({action}, {}, library, false, tree.trash);
        ASSERT_EQ(outcome.done.size(), 1);
        const Done& done = outcome.done.at(0);
        // Only 2026 existed: the two levels below it were made, outermost first.
        EXPECT_EQ(done.created,
                  (QStringList{library + QStringLiteral("/2026/Neu"), library + QStringLiteral("/2026/Neu/Tag 1")}));
        EXPECT_EQ(QString::fromUtf8(tree.read(done.now)), *action.note);
        c.meanwhile(done.now);

        EXPECT_EQ(OrganizeCloudOnly::undoNote(done, tree.trash), c.answer);
        EXPECT_EQ(testtree::TestTree::there(done.now), c.noteStays);
        EXPECT_EQ(QFileInfo(library + QStringLiteral("/2026/Neu")).isDir(), c.foldersStay);
        EXPECT_TRUE(QFileInfo(library + QStringLiteral("/2026")).isDir());
    }
}

TEST(OrganizeCloudOnlyNote, UndoThroughTheCleanupUndoAndAFailingTrash)
{
    testtree::TestTree tree;
    const QString library = tree.path(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    const Outcome outcome =
        run({OrganizeCloudOnly::action(sampleNote(QStringLiteral("2024/Alpen")), library, kNoteDate)}, {}, library,
            false, tree.trash);
    ASSERT_EQ(outcome.done.size(), 1);
    tree.refuse.insert(OrganizeCloudOnly::noteName(), QStringLiteral("Der Papierkorb ist voll."));
    EXPECT_EQ(OrganizeCloudOnly::undoNote(outcome.done.at(0), tree.trash), QStringLiteral("Der Papierkorb ist voll."));
    EXPECT_TRUE(testtree::TestTree::there(outcome.done.at(0).now));
    tree.refuse.clear();
    const UndoResult undone = undo(outcome, tree.trash, OrganizeCloudOnly::noteUndo(tree.trash));
    EXPECT_EQ(undone.restored, 1);
    EXPECT_TRUE(undone.failed.isEmpty());
    EXPECT_EQ(testtree::TestTree::files(library), (QMap<QString, QByteArray>{}));
    EXPECT_FALSE(testtree::TestTree::there(library + QStringLiteral("/2024")));
}

TEST(OrganizeCloudOnlyNote, AFailedWriteLeavesNoNewFoldersBehind)
{
    faults::Scope scope;
    testtree::TestTree tree;
    const QString library = tree.path(QStringLiteral("Bibliothek"));
    QDir().mkpath(library + QStringLiteral("/2026"));
    const Action action = OrganizeCloudOnly::action(sampleNote(), library, kNoteDate);
    faults::add(faults::fail(faults::Call::write, ENOSPC).onPath("Nur in OneDrive"));
    const Outcome outcome = run({action}, {}, library, false, tree.trash);
    EXPECT_TRUE(outcome.done.isEmpty());
    ASSERT_EQ(outcome.skipped.size(), 1);
    EXPECT_EQ(outcome.skipped.at(0).reason, QStringLiteral("Ging nicht: ") + posix::germanText(ENOSPC));
    EXPECT_EQ(QDir(library + QStringLiteral("/2026")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());

    // A folder that cannot be made: nothing of the way stays either.
    faults::clear();
    faults::add(faults::fail(faults::Call::mkdir, EACCES).onPath("Tag 1"));
    EXPECT_THROW(OrganizeCloudOnly::writeNote(action), OperationError);
    EXPECT_FALSE(testtree::TestTree::there(library + QStringLiteral("/2026/Neu")));
}
