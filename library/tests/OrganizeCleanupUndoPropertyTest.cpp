// Random cleanup plans on random trees, run and then undone: afterwards
// every file lies at its old path with its old content, and at no moment
// of the run or the undo is any original content lost (it lies either in
// the tree or in the test trash).

#include "library/OrganizeCleanupExecution.h"
#include "library/OrganizeCleanupRun.h"
#include "library/OrganizeCloudOnly.h"
#include "library/tests/OrganizeTestTree.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSet>

#include <random>

using namespace kelvast;
using namespace kelvast::OrganizeCleanup;

namespace detail_OrganizeCleanupUndoPropertyTest {

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A random tree below `place`: files in a few nested folders, some of
// them byte-identical twins, and a few empty folders. Returns the files,
// relative path → content, and the empty folders.
std::pair<QMap<QString, QByteArray>, QStringList> randomTree(std::mt19937& random, const QString& place)
{
    const QStringList folders{QStringLiteral("A"), QStringLiteral("A/B"), QStringLiteral("C"), QStringLiteral("C/D/E"),
                              QStringLiteral("F")};
    QMap<QString, QByteArray> files;
    const int count = 4 + int(random() % 8);
    for (int i = 0; i < count; ++i) {
        const QString folder = folders.at(qsizetype(random() % folders.size()));
        const QString path = folder + QStringLiteral("/f") + QString::number(i) + QStringLiteral(".jpg");
        QByteArray content = "content " + QByteArray::number(i) + " " + QByteArray::number(random());
        // Some files are twins of an earlier one.
        if (!files.isEmpty() && random() % 3 == 0)
            content = files.value(files.keys().at(qsizetype(random() % files.size())));
        files.insert(path, content);
        testtree::TestTree::write(place + QLatin1Char('/') + path, content);
    }
    QStringList empty;
    for (int i = 0; i < 2; ++i) {
        const QString folder =
            folders.at(qsizetype(random() % folders.size())) + QStringLiteral("/leer") + QString::number(i);
        QDir().mkpath(place + QLatin1Char('/') + folder);
        empty.append(folder);
    }
    return {files, empty};
}

// Every folder below `root`, relative to it, sorted.
QStringList foldersBelow(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next().mid(root.size() + 1));
    found.sort();
    return found;
}

QList<Action> randomPlan(std::mt19937& random, const QString& place, const QMap<QString, QByteArray>& files,
                         const QStringList& empty)
{
    const QStringList paths = files.keys();
    const QStringList folders{QStringLiteral("A"),       QStringLiteral("A/B"), QStringLiteral("C"),
                              QStringLiteral("C/D"),     QStringLiteral("F"),   QStringLiteral("Neu"),
                              QStringLiteral("Neu/Tief")};
    const auto pick = [&](const QStringList& list) { return list.at(qsizetype(random() % list.size())); };
    QList<Action> actions;
    const int count = 6 + int(random() % 10);
    for (int i = 0; i < count; ++i) {
        Action action;
        action.place = place;
        switch (random() % 6) {
        case 0:
        case 1: // a file to another folder
            action.kind = Action::Kind::move;
            action.path = pick(paths);
            action.target = pick(folders) + QLatin1Char('/') + action.path.section(QLatin1Char('/'), -1);
            break;
        case 2: // a folder onto another, merging or not
            action.kind = Action::Kind::move;
            action.path = pick(folders);
            action.target = pick(folders) + QStringLiteral("/Teil") + QString::number(i);
            if (random() % 2 == 0) {
                action.target = pick(folders);
                action.merges = true;
                action.sameToTrash = random() % 2 == 0;
            }
            break;
        case 3: { // a twin to the trash against the other
            action.kind = Action::Kind::trashDuplicate;
            action.path = pick(paths);
            QStringList twins;
            for (const QString& other : paths)
                if (other != action.path && files.value(other) == files.value(action.path))
                    twins.append(other);
            action.keep = twins.isEmpty() ? pick(paths) : pick(twins);
            break;
        }
        case 4:
            action.kind = Action::Kind::trash;
            action.junk = OrganizeJunk::Kind::emptyFolders;
            action.path = pick(empty);
            break;
        default: {
            const OrganizeCloudOnly::Note note{pick(folders) + QStringLiteral("/Notiz") + QString::number(i % 2),
                                               QStringLiteral("Bilder"), std::nullopt, 1, 1};
            action = OrganizeCloudOnly::action(note, place, QDateTime::currentDateTimeUtc());
            break;
        }
        }
        actions.append(action);
    }
    return actions;
}

} // namespace detail_OrganizeCleanupUndoPropertyTest

using namespace detail_OrganizeCleanupUndoPropertyTest;

TEST(OrganizeCleanupUndoProperty, RandomPlansAreUndoneWithoutLosingAnything)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        testtree::TestTree tree;
        const QString place = tree.path(QStringLiteral("Ort"));
        const auto tree0 = randomTree(random, place);
        const QMap<QString, QByteArray>& files = tree0.first;
        const QStringList& empty = tree0.second;
        const QStringList foldersBefore = foldersBelow(place);
        QSet<QByteArray> originals;
        for (const QByteArray& content : files)
            originals.insert(sha256(content));

        int lost = 0;
        const auto nothingLost = [&] {
            QSet<QByteArray> held;
            for (const QByteArray& content : testtree::TestTree::files(place))
                held.insert(sha256(content));
            for (const QByteArray& content : testtree::TestTree::files(tree.bin))
                held.insert(sha256(content));
            if (!held.contains(originals))
                ++lost;
        };
        const TrashOperation plain = tree.trash;
        const TrashOperation watched = [&](const QString& path) {
            nothingLost();
            const QString now = plain(path);
            nothingLost();
            return now;
        };

        const QList<Action> plan = randomPlan(random, place, files, empty);
        const Outcome outcome = run(plan, {}, place, false, watched, [&](qint64) { nothingLost(); });
        nothingLost();
        const UndoResult undone = undo(outcome, watched, OrganizeCloudOnly::noteUndo(watched));
        nothingLost();

        EXPECT_EQ(lost, 0);
        EXPECT_EQ(undone.failed, QStringList());
        // No folder a step made is left behind, none is missing.
        EXPECT_EQ(foldersBelow(place), foldersBefore);
        const QMap<QString, QByteArray> after = testtree::TestTree::files(place);
        EXPECT_EQ(after.keys(), files.keys());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            EXPECT_EQ(sha256(after.value(it.key())), sha256(it.value())) << qPrintable(it.key());
        for (const QString& folder : empty)
            EXPECT_TRUE(QFileInfo(place + QLatin1Char('/') + folder).isDir()) << qPrintable(folder);
    }
}
