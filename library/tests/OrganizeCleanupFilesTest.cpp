/*
 * Runs the file queries of OrganizeCleanup, and one path check of OrganizeStrategy, against
 * expected answers. Tests that need a disk build a small real tree through ScratchFolder, with
 * hard links, symbolic links and FIFOs where they matter, and then ask about it. Read errors and
 * foreign devices are injected as faults inside a faults::Scope, after the tree is built, so that
 * the setup itself does not meet them. One rule runs through the results: a query that cannot be
 * answered gives nullopt, and a tree that cannot be walked completely counts as not empty and as
 * possibly holding media.
 */
#include "library/OrganizeCleanupFiles.h"

#include "core/Digest.h"
#include "files/Posix.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeStrategy.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;
namespace faults = kelvast::posix::faults;

namespace detail_OrganizeCleanupFilesTest {

// Decodes as UTF-8, so that literals with characters outside ASCII arrive as the intended file
// names.
QString str(const char* text)
{
    return QString::fromUtf8(text);
}

// Owns a temporary folder that QTemporaryDir removes on destruction. Relative names passed to the
// helpers land below it, so a test cannot collide with files of another one.
struct ScratchFolder {
    QTemporaryDir dir;

    QString at(const QString& relative) const { return dir.filePath(relative); }
    // Callers pass nested names such as "a/IMG_1.JPG" without making "a" first, so this relies on
    // writeFile to create missing parent folders.
    void file(const QString& relative, const QByteArray& bytes = QByteArrayLiteral("x")) const
    {
        // A failed ASSERT leaves just this helper, not the calling test. The failure is still
        // recorded, and the test goes on with an incomplete tree.
        ASSERT_TRUE(kelvast::testing::writeFile(at(relative), bytes)) << qPrintable(relative);
    }
    void folder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(at(relative))) << qPrintable(relative); }
    // The target is stored exactly as given and need not exist, which is how the tests make
    // dangling links. Only the second argument is placed below the scratch folder, so a target
    // inside it has to be passed through at().
    void link(const QString& target, const QString& relative) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(relative)).constData()), 0);
    }
};

} // namespace detail_OrganizeCleanupFilesTest

using namespace detail_OrganizeCleanupFilesTest;

TEST(OrganizeCleanupFilesTest, ContentDigestIsTheSha256OfTheWholeFile)
{
    ScratchFolder f;
    f.file(QStringLiteral("abc"), QByteArrayLiteral("abc"));
    f.file(QStringLiteral("leer"), QByteArray());
    EXPECT_EQ(OrganizeCleanup::contentDigest(f.at(QStringLiteral("abc"))),
              str("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(OrganizeCleanup::contentDigest(f.at(QStringLiteral("leer"))),
              str("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));

    // More than one block: every byte counts, the last one too.
    QByteArray big(4 * 1024 * 1024 + 3, '\0');
    // Byte i holds 7 * i modulo 256, so neighbouring bytes differ and a shifted or dropped byte
    // changes the digest.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    f.file(QStringLiteral("gross"), big);
    // The expected value is hashed from memory in one go, so it does not depend on how
    // contentDigest splits the file into reads.
    const QString expected = QString::fromLatin1(Digest::hash(Digest::Algorithm::sha256, big).toHex());
    EXPECT_EQ(OrganizeCleanup::contentDigest(f.at(QStringLiteral("gross"))), expected);
    // The last index is 4194306, which is 2 modulo 256, so the byte held 14 before. Setting it to
    // 'z' (122) is a real change, and the digest must differ.
    big[big.size() - 1] = 'z';
    f.file(QStringLiteral("gross2"), big);
    EXPECT_NE(OrganizeCleanup::contentDigest(f.at(QStringLiteral("gross2"))), expected);

    // Nothing to read: absent, never a hang on a FIFO.
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.at(QStringLiteral("fifo"))).constData(), 0644), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here.
    // Without special care for this the test would never finish.
    EXPECT_EQ(OrganizeCleanup::contentDigest(f.at(QStringLiteral("fifo"))), std::nullopt);
    EXPECT_EQ(OrganizeCleanup::contentDigest(f.at(QStringLiteral("fehlt"))), std::nullopt);
    EXPECT_EQ(OrganizeCleanup::contentDigest(f.dir.path()), std::nullopt);

    // A read that fails in the second block makes the whole digest unknown.
    faults::Scope scope;
    // The first read of the file is let through and the next one fails, so part of the content is
    // already hashed when the error comes. A digest of that part must not be returned.
    faults::add(faults::fail(faults::Call::read, EIO).onPath("/gross").skipping(1));
    EXPECT_EQ(OrganizeCleanup::contentDigest(f.at(QStringLiteral("gross"))), std::nullopt);
}

TEST(OrganizeCleanupFilesTest, StandardizedPathsAreAbsoluteWithoutEmptyDotOrDotDotParts)
{
    // The work is done on the text: none of these folders is created, and "/a/../b" still becomes
    // "/b". Going up from the root stays at the root, and names that merely begin with dots, such
    // as "..c" or "...", are ordinary names.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a/b", "/a/b"},
        {"/a/b/", "/a/b"},
        {"/a//b", "/a/b"},
        {"/a/./b", "/a/b"},
        {"/a/../b", "/b"},
        {"/a/b/.", "/a/b"},
        {"/a/..", "/"},
        {"/..", "/"},
        {"/", "/"},
        {"//", "/"},
        {"/.hidden/x", "/.hidden/x"},
        {"/a/.b/..c", "/a/.b/..c"},
        {"/a/...", "/a/..."},
        {"/ä/Reise 1", "/ä/Reise 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeCleanup::standardized(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
    // A relative path is taken to start at the process's current folder.
    EXPECT_EQ(OrganizeCleanup::standardized(str("x/y")), QDir::currentPath() + str("/x/y"));
}

TEST(OrganizeCleanupFilesTest, IdentityResolutionAndSameFile)
{
    ScratchFolder f;
    f.file(QStringLiteral("a/IMG_1.JPG"), QByteArrayLiteral("12345"));
    f.file(QStringLiteral("a/IMG_2.JPG"), QByteArrayLiteral("12345"));
    f.folder(QStringLiteral("b"));
    // A second hard link to the same file whose name differs only in case. This needs a file
    // system that tells the two names apart; otherwise link() fails because the name exists.
    ASSERT_EQ(::link(QFile::encodeName(f.at(str("a/IMG_1.JPG"))).constData(),
                     QFile::encodeName(f.at(str("a/img_1.jpg"))).constData()),
              0);
    ASSERT_EQ(::link(QFile::encodeName(f.at(str("a/IMG_1.JPG"))).constData(),
                     QFile::encodeName(f.at(str("b/IMG_1.JPG"))).constData()),
              0);
    f.link(f.at(str("a")), str("verweis"));
    f.link(str("/nirgendwo"), str("lose"));

    // The temporary folder may itself be reached through a link, so the expected paths are built
    // from its resolved form.
    const std::optional<QString> real = OrganizeCleanup::existingResolved(f.dir.path());
    ASSERT_TRUE(real);
    EXPECT_EQ(OrganizeCleanup::existingResolved(f.at(str("verweis/IMG_1.JPG"))), *real + str("/a/IMG_1.JPG"));
    EXPECT_EQ(OrganizeCleanup::existingResolved(f.at(str("b/../a/./IMG_2.JPG"))), *real + str("/a/IMG_2.JPG"));
    EXPECT_EQ(OrganizeCleanup::existingResolved(f.at(str("lose"))), std::nullopt);
    EXPECT_EQ(OrganizeCleanup::existingResolved(f.at(str("fehlt"))), std::nullopt);

    // A dangling link has attributes of its own but does not exist.
    EXPECT_TRUE(OrganizeCleanup::ownAttributes(f.at(str("lose")))->isLink);
    EXPECT_FALSE(OrganizeCleanup::exists(f.at(str("lose"))));
    // isFolder follows the link and sees the folder behind it, while ownAttributes describes the
    // link itself. Code that must not leave a tree has to ask the latter.
    EXPECT_TRUE(OrganizeCleanup::isFolder(f.at(str("verweis"))));
    EXPECT_FALSE(OrganizeCleanup::ownAttributes(f.at(str("verweis")))->isFolder);

    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(f.at(str("a/IMG_1.JPG"))).constData(), &info), 0);
    // The identity is device and inode in decimal, joined by a bar: device 2049 and inode 77 give
    // "2049|77".
    EXPECT_EQ(OrganizeCleanup::fileIdentity(f.at(str("a/IMG_1.JPG"))),
              QString::number(quint64(info.st_dev)) + QLatin1Char('|') + QString::number(quint64(info.st_ino)));
    // Hard links share one identity even across folders, so equal identities do not mean equal
    // places.
    EXPECT_EQ(OrganizeCleanup::fileIdentity(f.at(str("b/IMG_1.JPG"))),
              OrganizeCleanup::fileIdentity(f.at(str("a/IMG_1.JPG"))));
    EXPECT_NE(OrganizeCleanup::fileIdentity(f.at(str("verweis"))), OrganizeCleanup::fileIdentity(f.at(str("a"))));
    EXPECT_EQ(OrganizeCleanup::fileIdentity(f.at(str("fehlt"))), std::nullopt);
    EXPECT_EQ(OrganizeCleanup::fileSize(f.at(str("a/IMG_1.JPG"))), 5);
    EXPECT_EQ(OrganizeCleanup::fileSize(f.at(str("fehlt"))), std::nullopt);

    struct SameCase {
        const char* first;
        const char* second;
        bool same;
    };
    // True needs three things at once: the same inode, the same folder and two different names.
    // "a/./IMG_1.JPG" fails on the last, because it is the same name once standardized.
    for (const SameCase& c : std::vector<SameCase>{
             {"a/IMG_1.JPG", "a/img_1.jpg", true}, // a second name in the same folder
             {"a/IMG_1.JPG", "b/IMG_1.JPG", false}, // the same file, another folder
             {"a/IMG_1.JPG", "a/./IMG_1.JPG", false}, // the same name
             {"a/IMG_1.JPG", "a/IMG_2.JPG", false}, // equal content, another file
             {"a/IMG_1.JPG", "a/fehlt.JPG", false},
         })
        EXPECT_EQ(OrganizeCleanup::sameFileInFolder(f.at(str(c.first)), f.at(str(c.second))), c.same)
            << c.first << " " << c.second;
}

// The two expectations are independent. "._IMG_1.JPG" makes both true: its prefix lets the folder
// count as empty, while its ending still counts as media.
struct TreeCase {
    const char* name;
    std::function<void(ScratchFolder&)> layout;
    bool empty;
    bool media;
};

TEST(OrganizeCleanupFilesTest, EmptinessAndMediaAtEveryDepth)
{
    // Each case lays out the folder "Ordner"; what lies beside it is outside.
    const std::vector<TreeCase> cases{
        {"nothing at all", [](ScratchFolder&) {}, true, false},
        {"empty subfolders", [](ScratchFolder& f) { f.folder(str("Ordner/a/b/c")); }, true, false},
        {"system leftovers only",
         [](ScratchFolder& f) {
             f.file(str("Ordner/.DS_Store"));
             f.file(str("Ordner/a/.ds_store"));
             f.file(str("Ordner/a/b/._notiz.txt"));
             // The file name really ends in a carriage return, as macOS names the file holding a
             // folder's custom icon.
             f.file(str("Ordner/Icon\r"));
             f.file(str("Ordner/a/.Localized"));
         },
         true, false},
        {"the system's companion of a photo", [](ScratchFolder& f) { f.file(str("Ordner/a/._IMG_1.JPG")); }, true,
         true},
        {"a hidden file deep down", [](ScratchFolder& f) { f.file(str("Ordner/a/b/c/.x")); }, false, false},
        {"a video", [](ScratchFolder& f) { f.file(str("Ordner/a/clip.MOV")); }, false, false},
        {"a photo deep down", [](ScratchFolder& f) { f.file(str("Ordner/a/b/c/d/IMG_1.JPG")); }, false, true},
        {"a hidden raw file", [](ScratchFolder& f) { f.file(str("Ordner/.versteckt/IMG_1.Cr3")); }, false, true},
        {"a catalog inside a package", [](ScratchFolder& f) { f.file(str("Ordner/Reise.lrlibrary/Reise.lrcat")); },
         false, true},
        {"a project", [](ScratchFolder& f) { f.file(str("Ordner/Schnitt.drp")); }, false, true},
        {"a folder named like a photo", [](ScratchFolder& f) { f.folder(str("Ordner/a/Seite.tiff")); }, true, true},
        {"a link named like a photo", [](ScratchFolder& f) { f.link(str("/nirgendwo"), str("Ordner/IMG_1.heic")); },
         false, true},
        {"a link to a folder of photos",
         [](ScratchFolder& f) {
             f.file(str("Fotos/IMG_1.JPG"));
             // The link is an entry of its own, so the folder is not empty. The photo behind it
             // lies outside "Ordner" and is not counted, as links are not followed.
             f.link(f.at(str("Fotos")), str("Ordner/Fotos"));
         },
         false, false},
        {"a FIFO",
         [](ScratchFolder& f) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(f.at(str("Ordner/rohr"))).constData(), 0644), 0);
         },
         false, false},
        {"an ignorable name on a folder with content", [](ScratchFolder& f) { f.file(str("Ordner/._Reste/a.txt")); },
         false, false},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder f;
        // Made before the layout runs, because symlink and mkfifo do not create parent folders and
        // the first case adds nothing at all.
        f.folder(str("Ordner"));
        c.layout(f);
        EXPECT_EQ(OrganizeCleanup::isEffectivelyEmpty(f.at(str("Ordner"))), c.empty);
        EXPECT_EQ(OrganizeCleanup::containsMedia(f.at(str("Ordner"))), c.media);
    }

    // Nothing to walk: not empty, and possibly holding photos.
    ScratchFolder f;
    f.file(str("datei"));
    f.folder(str("echt"));
    f.link(f.at(str("echt")), str("verweis"));
    // "verweis" points to an empty folder and still gets the cautious answers, since the start of
    // a walk must be a real folder.
    for (const char* start : {"fehlt", "datei", "verweis"}) {
        EXPECT_FALSE(OrganizeCleanup::isEffectivelyEmpty(f.at(str(start)))) << start;
        EXPECT_TRUE(OrganizeCleanup::containsMedia(f.at(str(start)))) << start;
    }
    // The same folder asked for directly gives the opposite answers, so the link alone made the
    // difference above.
    EXPECT_TRUE(OrganizeCleanup::isEffectivelyEmpty(f.at(str("echt"))));
    EXPECT_FALSE(OrganizeCleanup::containsMedia(f.at(str("echt"))));
}

// What a walk could not see at any depth counts: the folder is not empty and
// may hold photos, whether the listing, an entry's attributes or the opening
// of a folder failed, or the folder lies on another file system.
TEST(OrganizeCleanupFilesTest, ContentThatCannotBeSeenCounts)
{
    ScratchFolder f;
    f.folder(str("a/b/tief"));
    f.file(str("a/b/.DS_Store"));
    // Without a fault the tree is empty and free of media, so any other answer in the loop below
    // comes from the injected fault.
    ASSERT_TRUE(OrganizeCleanup::isEffectivelyEmpty(f.dir.path()));
    ASSERT_FALSE(OrganizeCleanup::containsMedia(f.dir.path()));

    const std::vector<std::pair<const char*, faults::Fault>> blind{
        {"listing fails", faults::fail(faults::Call::readdir, EIO).onPath("/a/b/tief")},
        {"attributes fail", faults::fail(faults::Call::stat, EACCES).onPath("/a/b/tief")},
        {"an ignorable name's attributes fail", faults::fail(faults::Call::stat, EIO).onPath(".DS_Store")},
        {"opening fails", faults::fail(faults::Call::open, EACCES).onPath("/a/b/tief")},
        {"another file system", faults::otherDevice(faults::Call::stat).onPath("/a/b/tief").always()},
    };
    for (const auto& [name, fault] : blind) {
        SCOPED_TRACE(name);
        faults::Scope scope;
        faults::add(fault);
        EXPECT_FALSE(OrganizeCleanup::isEffectivelyEmpty(f.dir.path()));
        // The fault is cleared and added afresh, so the second walk meets it no matter what the
        // first one used up.
        faults::clear();
        faults::add(fault);
        EXPECT_TRUE(OrganizeCleanup::containsMedia(f.dir.path()));
    }
}

TEST(OrganizeCleanupFilesTest, MountRootsAndVolumes)
{
    ScratchFolder f;
    f.folder(str("Platte/Fotos"));
    EXPECT_TRUE(OrganizeCleanup::isMountRoot(str("/")));
    EXPECT_FALSE(OrganizeCleanup::isMountRoot(f.at(str("Platte"))));
    EXPECT_FALSE(OrganizeCleanup::isMountRoot(f.at(str("fehlt"))));
    EXPECT_EQ(OrganizeCleanup::volumeIdentity(f.at(str("Platte"))), OrganizeCleanup::volumeIdentity(f.dir.path()));
    EXPECT_EQ(OrganizeCleanup::volumeIdentity(f.at(str("fehlt"))), std::nullopt);
    {
        faults::Scope scope;
        // No mount takes place: "Platte" becomes a mount root merely by reporting a device other
        // than its parent's. "Platte/Fotos" inside it must stay an ordinary folder.
        faults::add(faults::otherDevice(faults::Call::stat).onPath("/Platte").always());
        EXPECT_TRUE(OrganizeCleanup::isMountRoot(f.at(str("Platte"))));
        EXPECT_FALSE(OrganizeCleanup::isMountRoot(f.at(str("Platte/Fotos"))));
        EXPECT_NE(OrganizeCleanup::volumeIdentity(f.at(str("Platte"))), OrganizeCleanup::volumeIdentity(f.dir.path()));
    }
    // A real second file system: /proc is mounted on every Linux system.
    ASSERT_TRUE(OrganizeCleanup::isMountRoot(str("/proc")));
    EXPECT_NE(OrganizeCleanup::volumeIdentity(str("/proc")), OrganizeCleanup::volumeIdentity(f.dir.path()));
}

TEST(OrganizeCleanupFilesTest, RelativePathBelowARoot)
{
    struct Case {
        const char* item;
        const char* root;
        const char* relative;
    };
    // On macOS /var and /tmp are links into /private, so both spellings must match:
    // "/private/var/x/a/b.jpg" below "/var/x" gives "a/b.jpg". Whole parts are compared, so
    // "Bibliothek 2" is not below "Bibliothek". In that case the item's path comes back without
    // its leading slash.
    for (const Case& c : std::vector<Case>{
             {"/private/var/x/a/b.jpg", "/var/x", "a/b.jpg"},
             {"/tmp/x/a", "/private/tmp/x", "a"},
             {"/private/tmp/x/a", "/private/tmp/x", "a"},
             {"/Volumes/T7/Bibliothek/2024/Alpen", "/Volumes/T7/Bibliothek", "2024/Alpen"},
             {"/Volumes/T7/Bibliothek/2024/../2025/./a.jpg", "/Volumes/T7/Bibliothek/", "2025/a.jpg"},
             {"/a/b", "/", "a/b"},
             // Not below the root: the item's own path.
             {"/Volumes/T7/Bibliothek 2/a", "/Volumes/T7/Bibliothek", "Volumes/T7/Bibliothek 2/a"},
             {"/private/a", "/privat", "private/a"},
         })
        EXPECT_EQ(OrganizeCleanup::relativePath(str(c.item), str(c.root)), str(c.relative)) << c.item << " " << c.root;
}

TEST(OrganizeCleanupFilesTest, GuardedFoldersAreProtectedPathsAndWhatLiesBelowThem)
{
    struct Case {
        const char* place;
        const char* path;
        QStringList guarded;
        bool isGuarded;
    };
    // Place and path are joined and standardized before comparing: "/Volumes/T7" with
    // "Fotos/../Bibliothek" becomes "/Volumes/T7/Bibliothek". One matching entry of the list is
    // enough, an empty list guards nothing, and "Bib" does not guard "Bibliothek".
    for (const Case& c : std::vector<Case>{
             {"/Volumes/T7", "Fotos/../Bibliothek", {str("/Volumes/T7/Bibliothek")}, true},
             {"/Volumes/T7", "Fotos/../Bibliothek", {str("/Volumes/T7/Bib")}, false},
             {"/Volumes/T7", "Bibliothek/2024", {str("/Volumes/T8"), str("/Volumes/T7/Bibliothek/")}, true},
             {"/Volumes/T7/", "Bibliothek", {str("/Volumes/T7/./Bibliothek")}, true},
             {"/Volumes/T7", "Backup alt", {str("/Volumes/T7/Backup")}, false},
             {"/Volumes/T7", "Fotos", {}, false},
         })
        EXPECT_EQ(OrganizeStrategy::isGuarded(str(c.place), str(c.path), c.guarded), c.isGuarded)
            << c.place << " " << c.path;
}

// Resolving below a place resolved already gives what the system gives for
// the whole path, in every form of path: plain names, links on the way and
// at the end (dangling ones too), "." and "..", doubled "/", a file where a
// folder should be, missing parts, and a place reached through a link.
TEST(OrganizeCleanupFilesTest, ResolvingBelowAResolvedPlaceMatchesTheSystem)
{
    ScratchFolder f;
    f.file(str("Platte/Ort/a/b/c.jpg"));
    f.file(str("Platte/Ort/x.jpg"));
    f.file(str("Platte/Anderswo/d.jpg"));
    // The target lies outside "Ort", so "a/weg/d.jpg" resolves to a path that does not begin with
    // the resolved root.
    f.link(f.at(str("Platte/Anderswo")), str("Platte/Ort/a/weg"));
    f.link(f.at(str("Platte/Ort/x.jpg")), str("Platte/Ort/a/zeiger.jpg"));
    f.link(f.at(str("Platte/fehlt")), str("Platte/Ort/a/ins-leere"));
    f.link(f.at(str("Platte/Ort")), str("Verweis"));
    const char* const relatives[] = {
        "a/b/c.jpg",   "a",           "a/b",
        "a/weg/d.jpg", "a/weg",       "a/zeiger.jpg",
        "a/ins-leere", "a/./b/c.jpg", "a/b/../b/c.jpg",
        "a//b/c.jpg",  "x.jpg/c.jpg", "a/fehlt/c.jpg",
        "fehlt",       "a/b/c.jpg/",
    };
    for (const char* placeName : {"Platte/Ort", "Verweis"}) {
        const QString place = f.at(str(placeName));
        const std::optional<QString> root = OrganizeCleanup::existingResolved(place);
        // Both spellings of the place must lead to the same root, and the root must be present
        // before it is dereferenced below. The comparison uses the unresolved scratch path, so it
        // holds when no link lies on the way to the temporary folder.
        ASSERT_EQ(root, f.at(str("Platte/Ort")));
        for (const char* relative : relatives) {
            // The full resolution serves as the reference, so paths that do not resolve are
            // compared too: both sides must then be nullopt.
            const std::optional<QString> expected =
                OrganizeCleanup::existingResolved(OrganizeCleanup::appended(place, str(relative)));
            EXPECT_EQ(OrganizeCleanup::existingResolvedBelow(place, *root, str(relative)), expected)
                << placeName << " " << relative;
            // Told that the last part is no link, the last part is not read again.
            const std::optional<OrganizeCleanup::Attributes> own =
                OrganizeCleanup::ownAttributes(OrganizeCleanup::appended(place, str(relative)));
            // The hint may be passed only when the last part exists and is no link, which leaves
            // out "a/weg" and "a/ins-leere". For "a/weg/d.jpg" it is allowed, and the link on the
            // way must still be followed.
            if (own && !own->isLink) {
                EXPECT_EQ(OrganizeCleanup::existingResolvedBelow(place, *root, str(relative), true), expected)
                    << placeName << " " << relative;
            }
        }
    }
}
