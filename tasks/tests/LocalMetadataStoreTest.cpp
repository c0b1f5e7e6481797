/*
 * Checks a store that keeps JSON records as files below one root folder, using a real temporary
 * folder as ground truth. Tests plant files beside or through the store, then compare its answers
 * with what lies on disk. Writing is optimistic: a caller passes the tag it last saw, or
 * `std::nullopt` for a file that must not exist yet, and gets back the tag for its next write.
 * Paths that leave the root or do not name a record are refused with an exception, whereas a
 * listing of a bad folder is simply empty.
 */
#include "tasks/LocalMetadataStore.h"

#include "StoreFolderTest.h"
#include "TasksTestSupport.h"

#include "core/QuickXorHash.h"
#include "core/Unicode.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvast::tasks {

namespace detail_localstoretest {

// The store's root is a subfolder of the temporary folder, so a test can put files next to it and
// see whether a path climbs out. Nothing creates the root here; the refusal test relies on it
// being absent until something is written.
class LocalMetadataStoreTest : public testing::StoreFolderTest {
protected:
    LocalMetadataStore m_store{m_dir.path() + QStringLiteral("/store")};
};

} // namespace detail_localstoretest

using detail_localstoretest::LocalMetadataStoreTest;

// Each planted entry that must be left out has a name ending in .json, so only its kind or its
// leading dot can exclude it. The listing does not filter by record name either: notes.txt appears
// although it could not be read as a record.
TEST_F(LocalMetadataStoreTest, ListsVisibleRegularFilesInPlainOrder)
{
    put(QStringLiteral("store/a.json"), "{}");
    put(QStringLiteral("store/B.JSON"), "{}");
    put(QStringLiteral("store/notes.txt"), "x");
    put(QStringLiteral("store/.hidden.json"), "{}");
    put(QStringLiteral("store/x.json/inner.json"), "{}");
    // The link points at a regular file that is itself listed, so a listing that followed links
    // would show link.json as well.
    ASSERT_EQ(::symlink(at(QStringLiteral("store/a.json")).toLocal8Bit().constData(),
                        at(QStringLiteral("store/link.json")).toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::mkfifo(at(QStringLiteral("store/pipe.json")).toLocal8Bit().constData(), 0600), 0);
    m_store.write("{}", QStringLiteral("new.json"), std::nullopt); // makes the lock file

    // Plain order compares character codes: "B" (0x42) comes before "a" (0x61), where a
    // case-insensitive sort would put a.json first.
    const QStringList expected = {QStringLiteral("B.JSON"), QStringLiteral("a.json"), QStringLiteral("new.json"),
                                  QStringLiteral("notes.txt")};
    EXPECT_EQ(m_store.fileNames(QString()), expected);
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("store/.brevlin-store.lock"))));
    EXPECT_EQ(m_store.fileNames(QStringLiteral("x.json")), QStringList{QStringLiteral("inner.json")});
    // Empty and "." segments drop out, so this names the same folder as the line above.
    EXPECT_EQ(m_store.fileNames(QStringLiteral("./x.json//")), QStringList{QStringLiteral("inner.json")});
}

TEST_F(LocalMetadataStoreTest, ListsNothingForMissingOrForbiddenFolders)
{
    put(QStringLiteral("outside/a.json"), "{}");
    put(QStringLiteral("store/a.json"), "{}");
    // "../outside" exists and holds a file, so its empty result comes from the refusal to leave
    // the root and not from a missing folder. "x/../.." goes down one level and up two, which also
    // ends outside.
    for (const char* folder : {"missing", "a.json", "../outside", "/", "x/../..", "a\x01"})
        EXPECT_TRUE(m_store.fileNames(QString::fromUtf8(folder)).isEmpty()) << folder;
}

TEST_F(LocalMetadataStoreTest, RefusesPathsOutsideItsRecordFiles)
{
    put(QStringLiteral("outside.json"), "{}");
    // Both "../outside.json" and "a/../../outside.json" lead to the file planted above.
    // "notes.txt" and "a.json.bak" stay inside the root but are no record names, and the last two
    // contain control characters.
    for (const char* path : {"", "/", "/etc/a.json", "../outside.json", "a/../../outside.json", "notes.txt",
                             "a.json.bak", ".", "a\x01.json", "a/\x7f/b.json"}) {
        const QString text = QString::fromUtf8(path);
        try {
            m_store.read(text);
            ADD_FAILURE() << "read " << path;
        } catch (const LocalMetadataStore::Refused& refused) {
            // The message repeats the path exactly as the caller gave it, not a tidied form.
            EXPECT_EQ(refused.message(), QStringLiteral("Quorvel schreibt dort nicht: ") + text);
        }
        EXPECT_THROW(m_store.write("{}", text, std::nullopt), LocalMetadataStore::Refused) << path;
    }
    // Refused before anything happens: not even the root was made.
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("store"))));
    EXPECT_EQ(contents(QStringLiteral("outside.json")), "{}");
}

TEST(LocalMetadataStoreNames, RecordNamesEndInJsonInAnyLetterCase)
{
    const struct {
        const char16_t* name;
        bool record;
    } cases[] = {
        {u"a.json", true},
        {u"B.JSON", true},
        {u"c.jSoN", true},
        {u".json", true},
        {u"\u00c4rger.Json", true},
        {u"\u0130.json", true},
        {u"\u03a3.JSON", true},
        {u"json", false},
        {u"a.jso", false},
        {u"a.json ", false},
        {u"a.json.bak", false},
        {u"a_json", false},
        {u"", false},
        {u"a.j\u017fon", false},
        {u"a.jso\u039d", false},
        {u"a.\u0130son", false},
        {u"a.JSON\u0130", false},
        {u"\uff41\uff0e\uff4a\uff53\uff4f\uff4e", false},
        {u"a.JSO\u212a", false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(LocalMetadataStore::isRecordName(name), c.record) << name.toStdString();
        // The same answer as lower-casing the whole name.
        EXPECT_EQ(LocalMetadataStore::isRecordName(name), unicode::lowercase(name).endsWith(QLatin1String(".json")))
            << name.toStdString();
    }
}

// An absent file, an absent parent folder and a folder with a record's name all give
// `std::nullopt`. The paths themselves are allowed, so none of them throws.
TEST_F(LocalMetadataStoreTest, ReadsNothingWhereNoFileCanBeRead)
{
    put(QStringLiteral("store/folder.json/a.json"), "{}");
    EXPECT_EQ(m_store.read(QStringLiteral("missing.json")), std::nullopt);
    EXPECT_EQ(m_store.read(QStringLiteral("folder.json")), std::nullopt);
    EXPECT_EQ(m_store.read(QStringLiteral("deep/missing.json")), std::nullopt);
}

TEST_F(LocalMetadataStoreTest, WritesOnlyUnderTheExpectedTag)
{
    // The path is tidied before use, so the record lands at x/r.JSON, with the letter case of its
    // name kept. The missing folder x is made on the way.
    const QString first = m_store.write("{\"a\":1}", QStringLiteral("x//./r.JSON"), std::nullopt);
    // The tag is the start of the SHA-256 of the bytes.
    EXPECT_EQ(LocalMetadataStore::versionTag("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a3"));
    EXPECT_EQ(first, LocalMetadataStore::versionTag("{\"a\":1}"));
    EXPECT_EQ(m_store.read(QStringLiteral("x/r.JSON")), (team::VersionedData{"{\"a\":1}", first}));

    // A second create loses and leaves the file as it was.
    try {
        m_store.write("{\"a\":2}", QStringLiteral("x/r.JSON"), std::nullopt);
        ADD_FAILURE() << "second create";
    } catch (const team::TeamStoreError& error) {
        EXPECT_EQ(error.path(), QStringLiteral("x/r.JSON"));
        EXPECT_EQ(error.message(), QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal."));
    }
    EXPECT_EQ(contents(QStringLiteral("store/x/r.JSON")), "{\"a\":1}");

    const QString second = m_store.write("{\"a\":2}", QStringLiteral("x/r.JSON"), first);
    EXPECT_EQ(second.size(), 40);
    EXPECT_NE(second, first);
    // The tag depends only on the bytes, so writing the same content again under the current tag
    // succeeds and returns that very tag.
    EXPECT_EQ(m_store.write("{\"a\":2}", QStringLiteral("x/r.JSON"), second), second);
    EXPECT_THROW(m_store.write("{\"a\":3}", QStringLiteral("x/r.JSON"), first), team::TeamStoreError);
    // Tags are compared exactly; upper-case hex digits do not match.
    EXPECT_THROW(m_store.write("{\"a\":3}", QStringLiteral("x/r.JSON"), second.toUpper()), team::TeamStoreError);
    // A tag says that the file exists with that content, so a write with one must fail for an
    // absent file and must not create it.
    EXPECT_THROW(m_store.write("{}", QStringLiteral("x/gone.json"), second), team::TeamStoreError);
    EXPECT_EQ(contents(QStringLiteral("store/x/r.JSON")), "{\"a\":2}");
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("store/x/gone.json"))));

    // Nothing but the record and the lock file is left behind.
    EXPECT_EQ(QDir(at(QStringLiteral("store/x"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("r.JSON")});
    struct stat lock {};
    ASSERT_EQ(::stat(at(QStringLiteral("store/.brevlin-store.lock")).toLocal8Bit().constData(), &lock), 0);
    EXPECT_EQ(lock.st_size, 0);
    EXPECT_EQ(lock.st_mode & 0777, 0600u);
}

// The records are the program's own: the folders made for them are 0700
// and the files 0600 whatever the umask, a replaced one too.
TEST_F(LocalMetadataStoreTest, WritesPrivateFoldersAndRecordsWhateverTheUmask)
{
    // With this umask, default creation modes would come out as 0755 for folders and 0644 for
    // files, so the checks pass only if the store sets its modes itself. The umask belongs to the
    // whole process and is put back before the checks.
    const mode_t before = ::umask(022);
    const QString first = m_store.write("{\"a\":1}", QStringLiteral("x/r.json"), std::nullopt);
    m_store.write("{\"a\":2}", QStringLiteral("x/r.json"), first);
    m_store.write("{}", QStringLiteral("y/z/s.json"), std::nullopt);
    ::umask(before);
    // Yields -1 if the path cannot be examined, so a missing entry fails the comparison. The mask
    // 07777 keeps the set-id and sticky bits, which must be clear too.
    const auto modeOf = [this](const char* path) {
        struct stat info {};
        return ::lstat(at(QLatin1String(path)).toLocal8Bit().constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    for (const char* folder : {"store", "store/x", "store/y", "store/y/z"})
        EXPECT_EQ(modeOf(folder), 0700) << folder;
    for (const char* file : {"store/x/r.json", "store/y/z/s.json", "store/.brevlin-store.lock"})
        EXPECT_EQ(modeOf(file), 0600) << file;
}

// Two equal-length lines swapped 160 bytes apart keep the QuickXorHash of
// the file; the tag must see the change, or a writer holding the old tag
// would overwrite the newer content unnoticed.
TEST_F(LocalMetadataStoreTest, SwappedLinesChangeTheTag)
{
    // Three bytes before the fill, 154 of fill and three after it make 160.
    const auto line = [](char fill) { return "  \"" + QByteArray(154, fill) + "\",\n"; };
    ASSERT_EQ(line('a').size(), 160);
    const QByteArray before = "[\n" + line('a') + line('b') + "]\n";
    const QByteArray after = "[\n" + line('b') + line('a') + "]\n";
    // The premise of the test: QuickXorHash moves on 11 bits per byte around a 160-bit state, so
    // bytes 160 apart are XORed into the same place and swapping them changes nothing. Were the
    // hashes different, the checks below would prove nothing about the tag.
    ASSERT_EQ(QuickXorHash::hash(before).hex(), QuickXorHash::hash(after).hex());

    const QString read = m_store.write(before, QStringLiteral("r.json"), std::nullopt);
    const QString swapped = m_store.write(after, QStringLiteral("r.json"), read);
    EXPECT_NE(swapped, read);
    // The old tag belongs to content that has been replaced, so even restoring that content under
    // it is refused.
    EXPECT_THROW(m_store.write(before, QStringLiteral("r.json"), read), team::TeamStoreError);
    EXPECT_EQ(contents(QStringLiteral("store/r.json")), after);
}

TEST_F(LocalMetadataStoreTest, AStampComesOnlyForASettledFileAndChangesWithIt)
{
    const QString path = QStringLiteral("a.json");
    m_store.write("{}", path, std::nullopt);
    EXPECT_EQ(m_store.stamp(path), std::nullopt); // just written
    EXPECT_EQ(m_store.stamp(QStringLiteral("fehlt.json")), std::nullopt);
    EXPECT_THROW(m_store.stamp(QStringLiteral("../a.json")), LocalMetadataStore::Refused);

    // Two seconds later the file has a stamp, the same on every asking.
    ::usleep(2'100'000);
    // The pause of 2.1 seconds takes the file just past the two seconds during which it counts as
    // fresh. `stamp` gives `std::nullopt` before that, so a caller has to cope with having none
    // for an existing file.
    const std::optional<QByteArray> settled = m_store.stamp(path);
    ASSERT_TRUE(settled);
    EXPECT_EQ(m_store.stamp(path), settled);

    // Any write makes it a fresh file again.
    m_store.write("{ }", path, LocalMetadataStore::versionTag("{}"));
    EXPECT_EQ(m_store.stamp(path), std::nullopt);
    QDir().mkpath(m_dir.path() + QStringLiteral("/store/ordner.json"));
    EXPECT_EQ(m_store.stamp(QStringLiteral("ordner.json")), std::nullopt);
}

} // namespace kelvast::tasks
