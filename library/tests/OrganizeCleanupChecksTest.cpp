/*
 * Asks the checks in OrganizeCleanup whether a planned step may still run, and compares the German
 * sentence they answer with the expected one; no sentence means the step may run. Most tests walk
 * a table: a layout writes real files into a fresh temporary tree, an Action describes the step,
 * and the check gets both the action and the absolute path of its item. Unreadable content and
 * other disks come from changed permissions, another user or injected system-call faults. The
 * protection test and most path rules work on paths given as text and lay out no files.
 */
#include "library/OrganizeCleanupChecks.h"

#include "files/Posix.h"
#include "files/VolumeCheck.h"
#include "library/OrganizeCleanupFiles.h"
#include "testsupport/AsAnotherUser.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;
using OrganizeCleanup::Action;
using JunkKind = OrganizeJunk::Kind;
namespace faults = kelvast::posix::faults;

namespace detail_OrganizeCleanupChecksTest {

// A place on the disk for one case: a folder "Ort" in a temporary folder,
// with what the case lays out in it.
struct Tree {
    // Must stay declared before place: members are initialized in the order of their declaration,
    // and place is derived from dir. The folder and all it holds go away when the tree does.
    QTemporaryDir dir;
    QString place;

    Tree() : place(dir.filePath(QStringLiteral("Ort"))) { QDir().mkpath(place); }

    QString at(const QString& relative) const { return place + QLatin1Char('/') + relative; }
    // Gives a path beside the place and not in it, which is where the cases put their drives and
    // the targets of links that lead out.
    QString outside(const QString& relative) const { return dir.filePath(relative); }

    // Layouts write into folders that no one made first, such as Leer/Unter/Noch tiefer, and so
    // rely on writeFile creating the parents. A failed ASSERT returns from this helper only; the
    // case that called it goes on.
    void file(const QString& relative, const QByteArray& bytes = QByteArrayLiteral("inhalt")) const
    {
        ASSERT_TRUE(kelvast::testing::writeFile(at(relative), bytes)) << qPrintable(relative);
    }
    void folder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(at(relative))) << qPrintable(relative); }
    // A symbolic link at `relative` pointing at `target` (absolute, or as the link reads it).
    void link(const QString& target, const QString& relative) const
    {
        // The system call does not look at the target, so the same helper makes dangling links
        // too.
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(relative)).constData()), 0);
    }
    void hardLink(const QString& existing, const QString& relative) const
    {
        // Afterwards both names belong to one file with one inode; nothing is copied. The cases
        // need this to tell "same content" from "same file".
        ASSERT_EQ(::link(QFile::encodeName(at(existing)).constData(), QFile::encodeName(at(relative)).constData()), 0);
    }

    // Fills only what every kind of step has. Fields such as junk, keep or target stay unset, and
    // each test adds those its check reads.
    Action action(Action::Kind kind, const QString& path) const
    {
        Action result;
        result.kind = kind;
        result.place = place;
        result.path = path;
        return result;
    }
    // The resolved place, as the run's general check hands it on.
    QString resolvedPlace() const { return OrganizeCleanup::existingResolved(place).value_or(QString()); }
};

using Layout = std::function<void(Tree&)>;

// The answer of a check as readable text: its sentence, or that the step may run.
std::string text(const std::optional<QString>& result)
{
    // An absent answer becomes a phrase of its own, so a failed comparison prints two readable
    // sentences. The phrase must stay the same as in expectedText, or every case that may run
    // would fail.
    return result ? result->toStdString() : std::string("(darf laufen)");
}

std::string expectedText(const char* sentence)
{
    return sentence ? std::string(sentence) : std::string("(darf laufen)");
}

// The tables hold plain char literals, so that nullptr can mean "none" there. This turns them into
// QString as UTF-8, which names with umlauts need.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace detail_OrganizeCleanupChecksTest

using namespace detail_OrganizeCleanupChecksTest;

// ---- Trash ------------------------------------------------------------------

struct TrashCase {
    const char* name;
    Layout layout;
    const char* path;
    // Optional because a trash step without a junk kind is a case of its own and must be refused.
    std::optional<JunkKind> junk;
    const char* expected; // nullptr: the step may run
};

// Several cases would pass a later rule and so show that an earlier one answers. a.dmg is a fine
// installer, yet as duplicates or macCopies it is refused for its kind alone. Music.localized/Leer
// is truly empty, yet the rule for system folders turns it down.
TEST(OrganizeCleanupChecksTest, TrashChecksEachRuleInItsOrder)
{
    // Captures the pointer and not the text, which is fine for string literals as they live as
    // long as the program. A pointer into a temporary string would dangle by the time the layout
    // runs.
    const auto emptyAt = [](const char* path) { return [path](Tree& t) { t.folder(q(path)); }; };
    const std::vector<TrashCase> cases{
        {"no junk kind", emptyAt("Leer"), "Leer", std::nullopt, "Ist kein erlaubter Datenmüll."},
        {"duplicates never go as junk", [](Tree& t) { t.file(q("a.dmg")); }, "a.dmg", JunkKind::duplicates,
         "Ist kein erlaubter Datenmüll."},
        {"copies on the computer never go as junk", [](Tree& t) { t.file(q("a.dmg")); }, "a.dmg", JunkKind::macCopies,
         "Ist kein erlaubter Datenmüll."},
        {"empty folders: a file", [](Tree& t) { t.file(q("Leer")); }, "Leer", JunkKind::emptyFolders,
         "Ist kein Ordner."},
        {"empty folders: below Music.localized", emptyAt("Music.localized/Leer"), "Music.localized/Leer",
         JunkKind::emptyFolders, "Gehört zum System."},
        {"empty folders: grown non-empty", [](Tree& t) { t.file(q("Leer/neu.txt")); }, "Leer", JunkKind::emptyFolders,
         "Ist nicht mehr leer."},
        {"empty folders: a hidden file counts", [](Tree& t) { t.file(q("Leer/Tief/.notiz")); }, "Leer",
         JunkKind::emptyFolders, "Ist nicht mehr leer."},
        {"empty folders: a dangling link counts",
         [](Tree& t) {
             // A dangling link is easy to miss: exists() follows it and says no, and a QDir
             // listing leaves it out unless system entries are asked for. It is still something a
             // person put there, so the folder must count as not empty.
             t.folder(q("Leer"));
             t.link(q("/nirgendwo"), q("Leer/verweis"));
         },
         "Leer", JunkKind::emptyFolders, "Ist nicht mehr leer."},
        {"empty folders: only what the system leaves behind",
         [](Tree& t) {
             // The names that do not count are .DS_Store, anything like ._x, Icon with a carriage
             // return at its end, and .localized. They are spread over three levels because the
             // rule must hold all the way down, and an empty subfolder does not count either. The
             // case with .notiz above shows that being hidden is not enough.
             t.file(q("Leer/.DS_Store"));
             t.file(q("Leer/._x"));
             t.file(q("Leer/Icon\r"));
             t.file(q("Leer/Unter/.localized"));
             t.file(q("Leer/Unter/Noch tiefer/._y"));
             t.folder(q("Leer/Auch leer"));
         },
         "Leer", JunkKind::emptyFolders, nullptr},
        {"reclassified name", [](Tree& t) { t.file(q("Foto.jpg")); }, "Foto.jpg", JunkKind::installers,
         "Sieht nicht mehr nach Installer aus."},
        {"a file where a cache folder was", [](Tree& t) { t.file(q("CacheClip")); }, "CacheClip",
         JunkKind::resolveCache, "Sieht nicht mehr nach DaVinci-Cache und Proxys aus."},
        {"cache folder with a raw file inside", [](Tree& t) { t.file(q("Projekt/CacheClip/a/b/IMG_1.CR3")); },
         "Projekt/CacheClip", JunkKind::resolveCache, "Enthält Fotos oder Projekte."},
        {"cache folder with render files only", [](Tree& t) { t.file(q("CacheClip/a/clip.mov")); }, "CacheClip",
         JunkKind::resolveCache, nullptr},
        {"previews beside a catalog",
         [](Tree& t) {
             // The catalog is found by name: "Reise Previews.lrdata" belongs to "Reise.lrcat" in
             // the same folder. The next case leaves the catalog out, and the same previews may
             // go.
             t.file(q("Kat/Reise Previews.lrdata/0/a.lrprev"));
             t.file(q("Kat/Reise.lrcat"));
         },
         "Kat/Reise Previews.lrdata", JunkKind::lightroomPreviews, "Gehört zu einem Katalog."},
        {"previews without a catalog", [](Tree& t) { t.file(q("Kat/Reise Previews.lrdata/0/a.lrprev")); },
         "Kat/Reise Previews.lrdata", JunkKind::lightroomPreviews, nullptr},
        {"x.zip as a backup", [](Tree& t) { t.file(q("Backups/x.zip")); }, "Backups/x.zip", JunkKind::lightroomBackups,
         "Sieht nicht mehr nach Alte Lightroom-Backups aus."},
        {"a zip that only mentions a catalog", [](Tree& t) { t.file(q("Backups/Reise.lrcat-alt.zip")); },
         "Backups/Reise.lrcat-alt.zip", JunkKind::lightroomBackups, "Ist kein Lightroom-Backup."},
        {"a catalog backup", [](Tree& t) { t.file(q("Backups/Reise.LRCAT.zip")); }, "Backups/Reise.LRCAT.zip",
         JunkKind::lightroomBackups, nullptr},
        {"360 proxy beside its original",
         [](Tree& t) {
             // The two names differ in their prefix, in the field 01 against 00 and in the
             // extension. Only the date, the time and the last number tie them together, so a
             // comparison of base names would not find this original.
             t.file(q("Clips/LRV_20240101_120000_01_001.lrv"));
             t.file(q("Clips/VID_20240101_120000_00_001.insv"));
         },
         "Clips/LRV_20240101_120000_01_001.lrv", JunkKind::cameraProxies, nullptr},
        {"GoPro proxy beside its clip",
         [](Tree& t) {
             // Here the second letter differs, GL against GX, and the digits 010001 must match.
             t.file(q("GoPro/GL010001.LRV"));
             t.file(q("GoPro/GX010001.MP4"));
         },
         "GoPro/GL010001.LRV", JunkKind::cameraProxies, nullptr},
        {"proxy beside a clip of the same name",
         [](Tree& t) {
             // For other names the base name decides: clip.lrv has its original in clip.mov.
             t.file(q("clip.lrv"));
             t.file(q("clip.mov"));
         },
         "clip.lrv", JunkKind::cameraProxies, nullptr},
        {"proxy without its original",
         [](Tree& t) {
             // Both neighbours come close and neither counts: GX010001.MP4 has another number, and
             // GL010002.jpg has the right name but is a picture, not a clip.
             t.file(q("Clips/GL010002.LRV"));
             t.file(q("Clips/GX010001.MP4"));
             t.file(q("Clips/GL010002.jpg"));
         },
         "Clips/GL010002.LRV", JunkKind::cameraProxies, "Das Original liegt nicht daneben."},
        {"an installer", [](Tree& t) { t.file(q("Downloads/Setup.dmg")); }, "Downloads/Setup.dmg", JunkKind::installers,
         nullptr},
    };
    for (const TrashCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps the files of one layout from changing the answer of the
        // next. The layout has to run before the check, which looks at the disk as it is at that
        // moment.
        Tree tree;
        c.layout(tree);
        Action action = tree.action(Action::Kind::trash, q(c.path));
        action.junk = c.junk;
        EXPECT_EQ(text(OrganizeCleanup::checkTrash(action, tree.at(action.path))), expectedText(c.expected));
    }
}

// Content that cannot be seen is never taken for nothing: a subfolder deeper
// down that cannot be listed makes the folder not empty, and the cache
// folder that holds it counts as holding photos.
TEST(OrganizeCleanupChecksTest, AFolderNobodyCanListIsNeitherEmptyNorFreeOfPhotos)
{
    Tree tree;
    // QTemporaryDir creates its folder for the owner alone. Without this the other user could not
    // even enter it, and the checks would fail at the top instead of at the locked subfolder.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.dir.path()).constData(), 0755), 0);
    tree.folder(QStringLiteral("Leer/Unter/Gesperrt"));
    tree.folder(QStringLiteral("CacheClip/Unter/Gesperrt"));
    // Mode 0 does not keep root from listing a folder, so the permission alone would prove nothing
    // where the tests run as root. The checks therefore run as another user below.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.at(QStringLiteral("Leer/Unter/Gesperrt"))).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tree.at(QStringLiteral("CacheClip/Unter/Gesperrt"))).constData(), 0), 0);
    Action empty = tree.action(Action::Kind::trash, QStringLiteral("Leer"));
    empty.junk = JunkKind::emptyFolders;
    Action cache = tree.action(Action::Kind::trash, QStringLiteral("CacheClip"));
    cache.junk = JunkKind::resolveCache;
    {
        // The braces end the life of this guard before the modes are set back, since only the
        // owner of a folder or root may change its mode.
        kelvast::testing::AsAnotherUser asUser;
        // These two make sure of the setting itself: the folder above can be read and the locked
        // one cannot. Otherwise the answers below could come from the wrong level.
        ASSERT_FALSE(kelvast::testing::AsAnotherUser::cannotRead(tree.at(QStringLiteral("Leer/Unter"))));
        ASSERT_TRUE(kelvast::testing::AsAnotherUser::cannotRead(tree.at(QStringLiteral("Leer/Unter/Gesperrt"))));
        EXPECT_EQ(text(OrganizeCleanup::checkTrash(empty, tree.at(empty.path))), "Ist nicht mehr leer.");
        EXPECT_EQ(text(OrganizeCleanup::checkTrash(cache, tree.at(cache.path))), "Enthält Fotos oder Projekte.");
    }
    // Nothing but the mode changes here, so the two passes that follow show that the locked
    // folders alone caused the refusals.
    for (const char* folder : {"Leer/Unter/Gesperrt", "CacheClip/Unter/Gesperrt"})
        ::chmod(QFile::encodeName(tree.at(q(folder))).constData(), 0755);
    // With every folder readable again both may run.
    EXPECT_EQ(OrganizeCleanup::checkTrash(empty, tree.at(empty.path)), std::nullopt);
    EXPECT_EQ(OrganizeCleanup::checkTrash(cache, tree.at(cache.path)), std::nullopt);
}

// ---- Duplicates -------------------------------------------------------------

struct DuplicateCase {
    const char* name;
    Layout layout;
    // Read relative to the step's own place, or to keepPlace where one is given.
    std::optional<QString> keep;
    std::optional<QString> keepPlace; // relative to the temporary folder
    const char* expected;
};

// The item to go is b/IMG_1.jpg in every case, and keep names the copy that stays. The cases lead
// from the path of that copy over its presence, links and identity to size and content. An item
// may go only if a second, separate file with the very same bytes remains.
TEST(OrganizeCleanupChecksTest, DuplicateIsProvedAgainstTheCopyThatStays)
{
    // The variants are built to defeat shortcuts. lastByteDiffers has the same 5000 bytes up to
    // index 4999, so comparing sizes or only the beginning would call it equal. Content with "!"
    // added has 5001 bytes and is already refused for its size.
    const QByteArray content(5000, 'k');
    QByteArray lastByteDiffers = content;
    lastByteDiffers[lastByteDiffers.size() - 1] = 'x';
    // Both byte arrays are captured by value because the returned layout runs long after this
    // call, when the parameter is gone.
    const auto withCopy = [content](const QByteArray& other) {
        return [content, other](Tree& t) {
            t.file(q("b/IMG_1.jpg"), content);
            t.file(q("a/IMG_1.jpg"), other);
        };
    };
    // The item can be named as its own copy in two ways. "b/IMG_1.jpg" equals the path as text and
    // counts as no copy at all. "./b//IMG_1.jpg" differs as text and is a valid relative path, so
    // only the identity of the file on disk gives it away.
    const std::vector<DuplicateCase> cases{
        {"keep absent", withCopy(content), std::nullopt, std::nullopt, "Keine Kopie, die bleibt."},
        {"keep empty", withCopy(content), QString(), std::nullopt, "Keine Kopie, die bleibt."},
        {"keep absolute", withCopy(content), QStringLiteral("/a/IMG_1.jpg"), std::nullopt, "Keine Kopie, die bleibt."},
        {"keep with ..", withCopy(content), QStringLiteral("a/../a/IMG_1.jpg"), std::nullopt,
         "Keine Kopie, die bleibt."},
        {"keep equal to the path", withCopy(content), QStringLiteral("b/IMG_1.jpg"), std::nullopt,
         "Keine Kopie, die bleibt."},
        {"keep is a folder",
         [content](Tree& t) {
             // Something does exist under the kept name, but it is a folder. The check must ask
             // for a file and not just for presence.
             t.file(q("b/IMG_1.jpg"), content);
             t.folder(q("a/IMG_1.jpg"));
         },
         QStringLiteral("a/IMG_1.jpg"), std::nullopt, "Die Kopie, die bleibt, ist nicht da."},
        {"keep missing", [content](Tree& t) { t.file(q("b/IMG_1.jpg"), content); }, QStringLiteral("a/IMG_1.jpg"),
         std::nullopt, "Die Kopie, die bleibt, ist nicht da."},
        {"keep a link to an equal copy",
         [content](Tree& t) {
             // Read through the link, the bytes would be equal, so comparing content cannot catch
             // this. The link has to be noticed before anything follows it.
             t.file(q("b/IMG_1.jpg"), content);
             t.file(q("c/IMG_1.jpg"), content);
             t.folder(q("a"));
             t.link(t.at(q("c/IMG_1.jpg")), q("a/IMG_1.jpg"));
         },
         QStringLiteral("a/IMG_1.jpg"), std::nullopt, "Die Kopie, die bleibt, ist eine Verknüpfung."},
        {"keep a hard link of the item",
         [content](Tree& t) {
             // Comparing content would succeed here as well, since both names lead to the same
             // bytes. It would prove nothing, as there is no second copy.
             t.file(q("b/IMG_1.jpg"), content);
             t.folder(q("a"));
             t.hardLink(q("b/IMG_1.jpg"), q("a/IMG_1.jpg"));
         },
         QStringLiteral("a/IMG_1.jpg"), std::nullopt, "Die Kopie, die bleibt, ist dieselbe Datei."},
        {"keep the item through another spelling", withCopy(content), QStringLiteral("./b//IMG_1.jpg"), std::nullopt,
         "Die Kopie, die bleibt, ist dieselbe Datei."},
        {"sizes differ", withCopy(content + "!"), QStringLiteral("a/IMG_1.jpg"), std::nullopt,
         "Die beiden sind verschieden groß."},
        {"last byte differs", withCopy(lastByteDiffers), QStringLiteral("a/IMG_1.jpg"), std::nullopt,
         "Der Inhalt ist nicht ganz gleich."},
        {"an equal copy", withCopy(content), QStringLiteral("a/IMG_1.jpg"), std::nullopt, nullptr},
        {"keep place missing", withCopy(content), QStringLiteral("a/IMG_1.jpg"), QStringLiteral("Fehlt"),
         "Die Kopie, die bleibt, ist nicht da."},
        {"an equal copy in another place",
         [content](Tree& t) {
             // The place itself has no a/IMG_1.jpg in this case, so the pass shows that keep is
             // looked up in keepPlace.
             t.file(q("b/IMG_1.jpg"), content);
             ASSERT_TRUE(kelvast::testing::writeFile(t.outside(q("Laufwerk/a/IMG_1.jpg")), content));
         },
         QStringLiteral("a/IMG_1.jpg"), QStringLiteral("Laufwerk"), nullptr},
        {"a copy in another place reached through a link out of it",
         [content](Tree& t) {
             // Laufwerk/a/IMG_1.jpg can be opened and has equal content, but the link takes it to
             // Anderswo, outside the place it is said to lie in. That counts as not being there.
             t.file(q("b/IMG_1.jpg"), content);
             ASSERT_TRUE(kelvast::testing::writeFile(t.outside(q("Anderswo/IMG_1.jpg")), content));
             ASSERT_TRUE(QDir().mkpath(t.outside(q("Laufwerk"))));
             ASSERT_TRUE(QFile::link(t.outside(q("Anderswo")), t.outside(q("Laufwerk/a"))));
         },
         QStringLiteral("a/IMG_1.jpg"), QStringLiteral("Laufwerk"), "Die Kopie, die bleibt, ist nicht da."},
    };
    for (const DuplicateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        c.layout(tree);
        Action action = tree.action(Action::Kind::trashDuplicate, QStringLiteral("b/IMG_1.jpg"));
        action.keep = c.keep;
        // The table can only hold a relative name, because the temporary folder gets its path when
        // the tree is made. Without a keepPlace the field stays unset.
        if (c.keepPlace)
            action.keepPlace = tree.outside(*c.keepPlace);
        EXPECT_EQ(text(OrganizeCleanup::checkDuplicate(action, tree.at(action.path))), expectedText(c.expected));
    }
}

TEST(OrganizeCleanupChecksTest, DuplicateWhoseContentCannotBeReadStays)
{
    faults::Scope scope;
    Tree tree;
    tree.file(QStringLiteral("b/IMG_1.jpg"), QByteArray(100, 'k'));
    tree.file(QStringLiteral("a/IMG_1.jpg"), QByteArray(100, 'k'));
    Action action = tree.action(Action::Kind::trashDuplicate, QStringLiteral("b/IMG_1.jpg"));
    action.keep = QStringLiteral("a/IMG_1.jpg");
    // Without faults the pair passes. The refusals below thus come from the injected errors and
    // not from the files.
    ASSERT_EQ(OrganizeCleanup::checkDuplicate(action, tree.at(action.path)), std::nullopt);
    // Both files hold the same 100 bytes, yet when one cannot be read, equality is unproven and
    // the item has to stay.
    faults::add(faults::fail(faults::Call::read, EIO).onPath("a/IMG_1.jpg"));
    EXPECT_EQ(text(OrganizeCleanup::checkDuplicate(action, tree.at(action.path))), "Der Inhalt ist nicht ganz gleich.");
    // Takes the read fault away, so that the next answer depends on the stat fault alone.
    faults::clear();
    // The count of 2 is tied to how often the check asks for the attributes of the kept copy
    // before it compares identities. One more stat ahead of that would let an earlier question
    // fail and could change the sentence. When the identity is unknown the two are taken for the
    // same file, which keeps the item.
    faults::add(faults::fail(faults::Call::stat, EIO).onPath("a/IMG_1.jpg").skipping(2).always());
    // The first reads pass (it exists, is no link); the identity can no longer be read.
    EXPECT_EQ(text(OrganizeCleanup::checkDuplicate(action, tree.at(action.path))),
              "Die Kopie, die bleibt, ist dieselbe Datei.");
}

// ---- Moves ------------------------------------------------------------------

struct MoveCase {
    const char* name;
    Layout layout;
    const char* path;
    std::optional<QString> target;
    // Unset and false are both refused when a folder already lies at the target; only true allows
    // the merge.
    std::optional<bool> merges;
    const char* expected;
};

// Targets are relative to the place and may name folders that do not exist yet. The last cases
// show how "inside the item" is meant: Alpen must not move to Alpen/2024/Alpen, nor to
// ./Alpen//Neu, but "Alpen 2024" is fine. Comparing bare text beginnings would refuse that one
// too, so the comparison has to respect whole folder names.
TEST(OrganizeCleanupChecksTest, MoveStaysInsideItsPlaceAndNeverReplaces)
{
    const auto item = [](Tree& t) { t.file(q("Import/IMG_1.JPG")); };
    const std::vector<MoveCase> cases{
        {"no target", item, "Import/IMG_1.JPG", std::nullopt, std::nullopt, "Das Ziel zeigt aus dem Ort heraus."},
        {"empty target", item, "Import/IMG_1.JPG", QString(), std::nullopt, "Das Ziel zeigt aus dem Ort heraus."},
        {"absolute target", item, "Import/IMG_1.JPG", QStringLiteral("/tmp/IMG_1.JPG"), std::nullopt,
         "Das Ziel zeigt aus dem Ort heraus."},
        {"target with ..", item, "Import/IMG_1.JPG", QStringLiteral("2024/../../IMG_1.JPG"), std::nullopt,
         "Das Ziel zeigt aus dem Ort heraus."},
        {"catalog open",
         [](Tree& t) {
             // The sign of an open catalog is a neighbour with the full name of the catalog plus
             // .lock. The target is free here, so the lock is the only reason to refuse.
             t.file(q("Lightroom/Reise.lrcat"));
             t.file(q("Lightroom/Reise.lrcat.lock"));
         },
         "Lightroom/Reise.lrcat", QStringLiteral("Katalog/Reise.lrcat"), std::nullopt,
         "Lightroom hat den Katalog offen."},
        {"target exists",
         [](Tree& t) {
             t.file(q("Import/IMG_1.JPG"));
             t.file(q("2024/IMG_1.JPG"));
         },
         "Import/IMG_1.JPG", QStringLiteral("2024/IMG_1.JPG"), std::nullopt, "Am Ziel liegt schon etwas."},
        {"a plain move into a new folder", item, "Import/IMG_1.JPG", QStringLiteral("2024/Alpen/IMG_1.JPG"),
         std::nullopt, nullptr},
        {"merge of a folder into a folder",
         [](Tree& t) {
             // Source and target are both folders and merging was planned, so the existing target
             // is no obstacle.
             t.file(q("Import/Alpen/a.jpg"));
             t.file(q("2024/Alpen/b.jpg"));
         },
         "Import/Alpen", QStringLiteral("2024/Alpen"), true, nullptr},
        {"folder onto a folder without merging",
         [](Tree& t) {
             // The same files as in the case before; only the flag differs, so the flag decides.
             t.file(q("Import/Alpen/a.jpg"));
             t.file(q("2024/Alpen/b.jpg"));
         },
         "Import/Alpen", QStringLiteral("2024/Alpen"), false, "Am Ziel liegt schon etwas."},
        {"merge of a file into a folder",
         [](Tree& t) {
             // The plan said merge, but a file now lies where a folder was expected. The flag must
             // not be enough: both ends have to be folders, and the next case turns the mismatch
             // around.
             t.file(q("Import/Alpen"));
             t.file(q("2024/Alpen/b.jpg"));
         },
         "Import/Alpen", QStringLiteral("2024/Alpen"), true, "Am Ziel liegt schon etwas."},
        {"merge of a folder onto a file",
         [](Tree& t) {
             t.file(q("Import/Alpen/a.jpg"));
             t.file(q("2024/Alpen"));
         },
         "Import/Alpen", QStringLiteral("2024/Alpen"), true, "Am Ziel liegt schon etwas."},
        {"a second name of the same file",
         [](Tree& t) {
             // On a disk that ignores case, a rename from IMG_1.JPG to img_1.jpg finds the item
             // itself at the target. The hard link gives the same picture where case matters: the
             // target exists but is the same file, so nothing would be replaced.
             t.file(q("Import/IMG_1.JPG"));
             t.hardLink(q("Import/IMG_1.JPG"), q("Import/img_1.jpg"));
         },
         "Import/IMG_1.JPG", QStringLiteral("Import/img_1.jpg"), std::nullopt, nullptr},
        {"a dangling link at the target",
         [](Tree& t) {
             // exists() would call this target free because it follows the link into nothing. The
             // link itself is there, though, and a rename would replace it.
             t.file(q("Import/IMG_1.JPG"));
             t.folder(q("2024"));
             t.link(q("/nirgendwo"), q("2024/IMG_1.JPG"));
         },
         "Import/IMG_1.JPG", QStringLiteral("2024/IMG_1.JPG"), std::nullopt, "Das Ziel führt über eine Verknüpfung."},
        {"a linked folder on the way",
         [](Tree& t) {
             // The link stays inside the place and is refused all the same: the rule is about any
             // link on the way, not only about where it ends.
             t.file(q("Import/IMG_1.JPG"));
             t.folder(q("Echt"));
             t.link(t.at(q("Echt")), q("Verweis"));
         },
         "Import/IMG_1.JPG", QStringLiteral("Verweis/2024/IMG_1.JPG"), std::nullopt,
         "Das Ziel führt über eine Verknüpfung."},
        {"a linked folder out of the place",
         [](Tree& t) {
             // As text the target stays in the place, but 2024/Alpen leads to Fremd beside it,
             // where the item would really end up.
             t.file(q("Import/IMG_1.JPG"));
             ASSERT_TRUE(QDir().mkpath(t.outside(q("Fremd"))));
             t.folder(q("2024"));
             t.link(t.outside(q("Fremd")), q("2024/Alpen"));
         },
         "Import/IMG_1.JPG", QStringLiteral("2024/Alpen/IMG_1.JPG"), std::nullopt,
         "Das Ziel führt über eine Verknüpfung."},
        {"target inside the item", [](Tree& t) { t.file(q("Alpen/a.jpg")); }, "Alpen",
         QStringLiteral("Alpen/2024/Alpen"), std::nullopt, "Das Ziel liegt im Ordner selbst."},
        {"target inside the item by another spelling", [](Tree& t) { t.file(q("Alpen/a.jpg")); }, "Alpen",
         QStringLiteral("./Alpen//Neu"), std::nullopt, "Das Ziel liegt im Ordner selbst."},
        {"a name beginning like the item is not inside it", [](Tree& t) { t.file(q("Alpen/a.jpg")); }, "Alpen",
         QStringLiteral("Alpen 2024"), std::nullopt, nullptr},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        c.layout(tree);
        Action action = tree.action(Action::Kind::move, q(c.path));
        action.target = c.target;
        action.merges = c.merges;
        // The resolved place is handed in because the temporary folder can itself lie behind a
        // link, as /tmp does on macOS. A resolved target compared with the unresolved place would
        // then seem to lie outside.
        EXPECT_EQ(text(OrganizeCleanup::checkMove(action, tree.at(action.path), tree.resolvedPlace())),
                  expectedText(c.expected));
    }
}

// The machine has no second mount inside a temporary folder: the system-call
// layer says the folder lies on another device.
TEST(OrganizeCleanupChecksTest, MoveNeverLeavesItsDisk)
{
    faults::Scope scope;
    Tree tree;
    tree.file(QStringLiteral("Import/IMG_1.JPG"));
    tree.folder(QStringLiteral("Platte/2024"));
    tree.file(QStringLiteral("Fremd/IMG_2.JPG"));
    // The rules name only the end of the folder's path, as the temporary folder is called
    // something else in every run. always() is needed because a check may ask for the same
    // attributes more than once.
    faults::add(faults::otherDevice(faults::Call::stat).onPath("/Ort/Platte").always());
    faults::add(faults::otherDevice(faults::Call::stat).onPath("/Ort/Fremd").always());

    // The file does not exist at the target yet, so its disk has to be read from the nearest
    // folder that does exist, Platte/2024.
    Action toOtherDisk = tree.action(Action::Kind::move, QStringLiteral("Import/IMG_1.JPG"));
    toOtherDisk.target = QStringLiteral("Platte/2024/IMG_1.JPG");
    EXPECT_EQ(text(OrganizeCleanup::checkMove(toOtherDisk, tree.at(toOtherDisk.path), tree.resolvedPlace())),
              "Das Ziel liegt auf einer anderen Platte.");

    // Now the item is the one lying elsewhere, while the target would be on the disk of the place.
    // The sentence speaks of the item and not of the target, which keeps the two cases apart.
    Action fromOtherDisk = tree.action(Action::Kind::move, QStringLiteral("Fremd/IMG_2.JPG"));
    fromOtherDisk.target = QStringLiteral("2025/IMG_2.JPG");
    EXPECT_EQ(text(OrganizeCleanup::checkMove(fromOtherDisk, tree.at(fromOtherDisk.path), tree.resolvedPlace())),
              "Liegt auf einer anderen Platte.");

    // An unknown volume never blocks a move: once the item's own attributes
    // cannot be read, nothing says it lies elsewhere.
    faults::add(faults::fail(faults::Call::stat, EIO).onPath("/Ort/Fremd/IMG_2.JPG").always());
    EXPECT_EQ(OrganizeCleanup::checkMove(fromOtherDisk, tree.at(fromOtherDisk.path), tree.resolvedPlace()),
              std::nullopt);
}

// Where the machine has a second mount inside a folder (the shared memory
// below /dev), the check meets a real other disk; only reads are made.
TEST(OrganizeCleanupChecksTest, MoveOntoARealSecondMountIsRefused)
{
    const QString dev = QStringLiteral("/dev");
    const QString shm = QStringLiteral("/dev/shm");
    // The case needs three things: a mount at /dev/shm, a volume other than that of /dev, and a
    // path that is no link. If /dev/shm were a link, the rule about links would answer before the
    // one about disks.
    if (!OrganizeCleanup::isMountRoot(shm)
        || OrganizeCleanup::volumeIdentity(shm) == OrganizeCleanup::volumeIdentity(dev)
        || OrganizeCleanup::existingResolved(shm) != shm)
        GTEST_SKIP() << "no second mount below /dev on this machine";
    Action action;
    action.kind = Action::Kind::move;
    action.place = dev;
    action.path = QStringLiteral("null");
    // Neither the folder nor the file below shm exists, so the check has to climb up to the mount
    // itself to learn the disk. Nothing is created on the way.
    action.target = QStringLiteral("shm/organize-nie-angelegt/null");
    EXPECT_EQ(text(OrganizeCleanup::checkMove(action, QStringLiteral("/dev/null"), dev)),
              "Das Ziel liegt auf einer anderen Platte.");
}

// ---- Copies and transfers ---------------------------------------------------

struct DriveCase {
    const char* name;
    Layout layout;
    // Decides which check runs, checkCopy or checkTransfer; the table holds no other kinds.
    Action::Kind kind;
    const char* path;
    std::optional<QString> drive; // relative to the temporary folder
    std::optional<QString> target;
    const char* expected;
};

// The item lies in the place and the target on a drive, here a folder beside the place. The target
// is relative to that drive. For a copy it names a folder that may already exist, for a transfer
// the final path of the item, which must be free.
TEST(OrganizeCleanupChecksTest, CopiesAndTransfersStayOnTheirDrive)
{
    const auto card = [](Tree& t) {
        t.file(q("DCIM/100CANON/IMG_1.CR3"));
        ASSERT_TRUE(QDir().mkpath(t.outside(q("SSD"))));
    };
    // The text of the path Bibliothek/2024/Alpen stays on the SSD, while its folder 2024 leads to
    // Fremd. Both kinds of step are tried against this layout.
    const auto withLinkOut = [card](Tree& t) {
        card(t);
        ASSERT_TRUE(QDir().mkpath(t.outside(q("Fremd"))));
        ASSERT_TRUE(QDir().mkpath(t.outside(q("SSD/Bibliothek"))));
        ASSERT_TRUE(QFile::link(t.outside(q("Fremd")), t.outside(q("SSD/Bibliothek/2024"))));
    };
    const auto copy = Action::Kind::copy;
    const auto transfer = Action::Kind::transfer;
    const QString ssd = QStringLiteral("SSD");
    const DriveCase cases[] = {
        {"copy of a file", card, copy, "DCIM/100CANON/IMG_1.CR3", ssd, QStringLiteral("Eingang"), "Ist kein Ordner."},
        {"copy without a drive", card, copy, "DCIM", std::nullopt, QStringLiteral("Eingang"),
         "Das Laufwerk ist nicht da."},
        {"copy to a drive that is missing", card, copy, "DCIM", QStringLiteral("Abgesteckt"), QStringLiteral("Eingang"),
         "Das Laufwerk ist nicht da."},
        {"copy to a drive that is a file",
         [card](Tree& t) {
             // Something exists under the name of the drive, but a file cannot take in a copy, so
             // it counts as a missing drive.
             card(t);
             ASSERT_TRUE(kelvast::testing::writeFile(t.outside(q("Datei")), "x"));
         },
         copy, "DCIM", QStringLiteral("Datei"), QStringLiteral("Eingang"), "Das Laufwerk ist nicht da."},
        {"copy without a target", card, copy, "DCIM", ssd, std::nullopt, "Das Ziel zeigt aus dem Laufwerk heraus."},
        {"copy to a target with ..", card, copy, "DCIM", ssd, QStringLiteral("../Eingang"),
         "Das Ziel zeigt aus dem Laufwerk heraus."},
        {"copy escaping through a link", withLinkOut, copy, "DCIM", ssd, QStringLiteral("Bibliothek/2024/Alpen"),
         "Das Ziel führt über eine Verknüpfung."},
        {"copy into an existing folder",
         [card](Tree& t) {
             card(t);
             ASSERT_TRUE(QDir().mkpath(t.outside(q("SSD/Eingang/2024"))));
         },
         copy, "DCIM", ssd, QStringLiteral("Eingang/2024"), nullptr},
        {"copy to a drive reached through a link",
         [card](Tree& t) {
             // A link to the drive itself is allowed. Only links below it, on the way to the
             // target, are refused, as withLinkOut shows.
             card(t);
             ASSERT_TRUE(QFile::link(t.outside(q("SSD")), t.outside(q("SSD-Verweis"))));
         },
         copy, "DCIM", QStringLiteral("SSD-Verweis"), QStringLiteral("Eingang/Neu"), nullptr},
        {"transfer without a drive", card, transfer, "DCIM", QStringLiteral("Abgesteckt"), QStringLiteral("Eingang"),
         "Das Laufwerk ist nicht da."},
        {"transfer to an absolute target", card, transfer, "DCIM", ssd, QStringLiteral("/Eingang"),
         "Das Ziel zeigt aus dem Laufwerk heraus."},
        {"transfer of an open catalog",
         [card](Tree& t) {
             card(t);
             t.file(q("Lightroom/Reise.lrcat"));
             t.file(q("Lightroom/Reise.lrcat.lock"));
         },
         transfer, "Lightroom/Reise.lrcat", ssd, QStringLiteral("Lightroom/Katalog/Reise.lrcat"),
         "Lightroom hat den Katalog offen."},
        {"transfer to a taken target",
         [card](Tree& t) {
             // The target is taken by a mere file, while the item is a folder. Whatever lies there
             // blocks the transfer.
             card(t);
             ASSERT_TRUE(kelvast::testing::writeFile(t.outside(q("SSD/Eingang/DCIM")), "x"));
         },
         transfer, "DCIM", ssd, QStringLiteral("Eingang/DCIM"), "Am Ziel liegt schon etwas."},
        {"transfer onto a dangling link",
         [card](Tree& t) {
             // The entry counts although it leads nowhere. A move onto a dangling link is refused
             // as well, but with the sentence about links.
             card(t);
             ASSERT_TRUE(QDir().mkpath(t.outside(q("SSD/Eingang"))));
             ASSERT_TRUE(QFile::link(q("/nirgendwo"), t.outside(q("SSD/Eingang/DCIM"))));
         },
         transfer, "DCIM", ssd, QStringLiteral("Eingang/DCIM"), "Am Ziel liegt schon etwas."},
        {"transfer escaping through a link", withLinkOut, transfer, "DCIM", ssd, QStringLiteral("Bibliothek/2024/DCIM"),
         "Das Ziel führt über eine Verknüpfung."},
        {"transfer to a free target", card, transfer, "DCIM", ssd, QStringLiteral("Eingang/Neu/DCIM"), nullptr},
        {"transfer of a single file", card, transfer, "DCIM/100CANON/IMG_1.CR3", ssd,
         QStringLiteral("Eingang/IMG_1.CR3"), nullptr},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        c.layout(tree);
        Action action = tree.action(c.kind, q(c.path));
        if (c.drive) {
            // The place has to be set before the next line reads it. Without a drive both fields
            // stay unset, which is the case of a step planned without one.
            action.targetPlace = tree.outside(*c.drive);
            action.targetVolume = VolumeCheck::identityOf(*action.targetPlace); // as planned
        }
        action.target = c.target;
        const QString item = tree.at(action.path);
        const std::optional<QString> result = c.kind == Action::Kind::copy
            ? OrganizeCleanup::checkCopy(action, item)
            : OrganizeCleanup::checkTransfer(action, item);
        EXPECT_EQ(text(result), expectedText(c.expected));
        // The same drive folder on another volume than the one planned on
        // (an unplugged drive's empty mount point), or planned without one.
        if (c.drive && !c.expected) {
            // Runs again only for cases that have just passed, so the volume is the single thing
            // that changed. An identity that does not match and an absent one must both be
            // refused. Otherwise files could land in the empty folder an unplugged drive leaves
            // behind.
            for (const std::optional<QString>& volume :
                 {std::optional<QString>(QStringLiteral("uuid:abgesteckt")), std::optional<QString>()}) {
                action.targetVolume = volume;
                const std::optional<QString> missing = c.kind == Action::Kind::copy
                    ? OrganizeCleanup::checkCopy(action, item)
                    : OrganizeCleanup::checkTransfer(action, item);
                EXPECT_EQ(missing, QStringLiteral("Das Laufwerk ist nicht da."));
            }
        }
    }
}

// ---- Protection -------------------------------------------------------------

struct ProtectionCase {
    const char* name;
    Action::Kind kind;
    const char* place;
    const char* path;
    const char* target; // nullptr: none
    const char* targetPlace; // nullptr: none
    bool withLibrary;
    // Tells whether the run is meant to rearrange the library itself. Items inside the library may
    // move only then, and only if a library is given.
    bool reorganizes;
    bool isProtected;
};

// A step is protected if its item or its target touches a guarded folder, with two narrow
// exceptions for the library: rearranging what lies in it, and putting something new into it.
// Hidden and system parts, the library folder itself and other guarded folders inside it stay
// closed in both.
TEST(OrganizeCleanupChecksTest, ProtectionKeepsStepsAwayFromLibraryAndBackup)
{
    // The first entry ends in a slash while lib below does not, so both spellings have to match.
    // Projekte lies inside the library and is guarded in its own right; the exceptions for the
    // library do not open it.
    const QStringList guarded{QStringLiteral("/Volumes/T7/Bibliothek/"), QStringLiteral("/Volumes/T7/Backup"),
                              QStringLiteral("/Volumes/T7/Bibliothek/Projekte")};
    const auto move = Action::Kind::move;
    const auto note = Action::Kind::note;
    const char* lib = "/Volumes/T7/Bibliothek";
    const char* drive = "/Volumes/T7";
    // The second to fourth cases show the exception: 2024/Alpen in the library is free with a
    // library and reorganizing, and protected as soon as either is missing. Paths are also
    // compared after .. is worked out: Fotos/../Backup/Alpen ends in Backup. "Backup alt" is a
    // neighbour and not part of Backup, so a shared beginning must not count.
    const std::vector<ProtectionCase> cases{
        {"a hidden part of the library", move, lib, "Lightroom/.backup/x", "2024/x", nullptr, true, true, true},
        {"an adventure inside the library", move, lib, "2024/Alpen", "2024/Alpen Neu", nullptr, true, true, false},
        {"the same without reorganizing", move, lib, "2024/Alpen", "2024/Alpen Neu", nullptr, true, false, true},
        {"the same without a library", move, lib, "2024/Alpen", "2024/Alpen Neu", nullptr, false, true, true},
        {"_gsdata_ inside the library", move, lib, "_gsdata_/x", "2024/x", nullptr, true, true, true},
        {"a $ folder inside the library", move, lib, "$RECYCLE.BIN/x", "2024/x", nullptr, true, true, true},
        {"System Volume Information", move, lib, "System Volume Information/x", "2024/x", nullptr, true, true, true},
        {"the library itself", move, drive, "Bibliothek", "Alt/Bibliothek", nullptr, true, true, true},
        {"a folder holding the library", move, "/Volumes", "T7", "T8", nullptr, true, true, true},
        {"into the library, not reorganizing", move, drive, "Eingang/Alpen", "Bibliothek/2024/Alpen", nullptr, true,
         false, false},
        {"onto the library itself", move, drive, "Eingang/Alpen", "Bibliothek", nullptr, true, false, true},
        {"into the backup", move, drive, "Eingang/Alpen", "Backup/Alpen", nullptr, true, true, true},
        {"into another protected folder inside the library", move, drive, "Eingang/P", "Bibliothek/Projekte/P", nullptr,
         true, true, true},
        {"the backup even when reorganizing", move, drive, "Backup/2024", "Eingang/2024", nullptr, true, true, true},
        {"a target given with ..", move, drive, "Eingang/Alpen", "Fotos/../Backup/Alpen", nullptr, true, true, true},
        {"a target climbing above the root", move, drive, "Eingang/Alpen", "../../../Volumes/T7/Backup/Alpen", nullptr,
         true, true, true},
        {"a neighbour whose name begins like the backup", move, drive, "Backup alt/x", "Eingang/x", nullptr, true, true,
         false},
        {"a transfer onto the backup drive's folder", Action::Kind::transfer, "/home/jana/Bilder", "Urlaub",
         "Backup/Urlaub", drive, true, false, true},
        {"a transfer elsewhere on that drive", Action::Kind::transfer, "/home/jana/Bilder", "Urlaub", "Eingang/Urlaub",
         drive, true, false, false},
        {"a note inside the library", note, lib, "2024/Alpen/Nur in OneDrive.txt", nullptr, nullptr, true, false,
         false},
        {"a note without a library", note, lib, "2024/Alpen/Nur in OneDrive.txt", nullptr, nullptr, false, false, true},
        {"a note in another place", note, drive, "Bibliothek/2024/Nur in OneDrive.txt", nullptr, nullptr, true, false,
         true},
        {"a note in a hidden part", note, lib, ".Papierkorb/Nur in OneDrive.txt", nullptr, nullptr, true, false, true},
        {"a note in a protected folder of the library", note, lib, "Projekte/Nur in OneDrive.txt", nullptr, nullptr,
         true, false, true},
    };
    for (const ProtectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No tree is needed, since the case is nothing but paths. Target and target place stay
        // unset where the table says nullptr, as for the notes.
        Action action;
        action.kind = c.kind;
        action.place = q(c.place);
        action.path = q(c.path);
        if (c.target)
            action.target = q(c.target);
        if (c.targetPlace)
            action.targetPlace = q(c.targetPlace);
        // One branch has to be spelled out as an optional, because a QString and std::nullopt have
        // no common type for the conditional.
        const std::optional<QString> library = c.withLibrary ? std::optional<QString>(q(lib)) : std::nullopt;
        EXPECT_EQ(OrganizeCleanup::isProtected(action, guarded, library, c.reorganizes), c.isProtected);
    }
    // Nothing protected, nothing to keep away from.
    Action free;
    // The target is the Backup folder that the list above guards. With an empty list the same step
    // is free, so protection comes from the list and not from the name.
    free.kind = Action::Kind::move;
    free.place = q(drive);
    free.path = QStringLiteral("Bibliothek/x");
    free.target = QStringLiteral("Backup/x");
    EXPECT_FALSE(OrganizeCleanup::isProtected(free, {}, std::nullopt, false));
}

// ---- Path rules -------------------------------------------------------------

TEST(OrganizeCleanupChecksTest, PathRules)
{
    struct SafeCase {
        const char* path;
        bool safe;
    };
    // Doubled slashes, a slash at the end and a single dot inside a path are harmless, and "..a"
    // is an ordinary name. A whole part ".." is refused even in "a/../b", which would end up
    // inside again. "." alone names the place itself and not something in it.
    for (const SafeCase& c : std::vector<SafeCase>{{"a/b.jpg", true},
                                                   {"a//b/", true},
                                                   {"a/./b", true},
                                                   {"..a/b..", true},
                                                   {"", false},
                                                   {"/a", false},
                                                   {"a/../b", false},
                                                   {"..", false},
                                                   {".", false}})
        EXPECT_EQ(OrganizeCleanup::isSafeRelativePath(q(c.path)), c.safe) << c.path;
    // System calls end a path at the first null character, so "a", null, "b" would be checked as
    // one name and opened as "a". It is put together from pieces because q() would stop reading at
    // the null as well.
    EXPECT_FALSE(OrganizeCleanup::isSafeRelativePath(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));

    // One folder ending in .localized anywhere in the path is enough, in upper or lower case.
    EXPECT_TRUE(OrganizeCleanup::isSystemFolder(QStringLiteral("Music.localized/Leer")));
    EXPECT_TRUE(OrganizeCleanup::isSystemFolder(QStringLiteral("a/Filme.LOCALIZED")));
    // Near misses: "localized" lacks the dot before it, and "a.localized.x" does not end in it.
    EXPECT_FALSE(OrganizeCleanup::isSystemFolder(QStringLiteral("localized/a.localized.x")));

    // This form gets the names in the folder handed in, so the folder /x need not exist. GL010001
    // finds GH010001 here, just as it finds GX010001 in the trash cases.
    const QStringList names{QStringLiteral("GH010001.mp4"), QStringLiteral("notes.txt")};
    EXPECT_TRUE(OrganizeCleanup::hasOriginalBeside(QStringLiteral("/x/GL010001.LRV"), names));
    EXPECT_FALSE(OrganizeCleanup::hasOriginalBeside(QStringLiteral("/x/GL010002.LRV"), names));
    // The base name matches notes.txt, but a text file is not a clip that a proxy could have been
    // made from.
    EXPECT_FALSE(OrganizeCleanup::hasOriginalBeside(QStringLiteral("/x/notes.thm"), names));
    // A folder that cannot be listed has no original in it.
    EXPECT_FALSE(OrganizeCleanup::hasOriginalBeside(QStringLiteral("/gibt/es/nicht/clip.lrv")));
}
