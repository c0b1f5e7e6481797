// The photo snapshot file and the downloader against a fake Unsplash on
// 127.0.0.1: names that never replace anything, the extension from the
// served address, and nothing left behind on any failure.

#include "unsplash/UnsplashSnapshot.h"
#include "unsplash/UnsplashDownloader.h"

#include "core/PosixError.h"
#include "platform/Posix.h"
#include "unsplash/tests/UnsplashFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <unistd.h>

namespace kelvast::unsplash {

namespace detail_UnsplashSnapshotTest {

using test::failure;
using test::LocalServer;

// All times lie on one fixed day in UTC, so the dates expected in the JSON do not depend on the
// time zone of the machine. They have whole seconds, the only precision the snapshot file accepts.
QDateTime snapshotTime(int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second), QTimeZone::utc());
}

// `origin` goes into the download location only. The downloader tests pass the fake's endpoint
// here, which sends the registration request to the local server instead of the real API.
UnsplashPhoto snapshotPhoto(const QString& id, const QString& origin = QStringLiteral("https://api.unsplash.com"))
{
    UnsplashPhoto photo;
    photo.id = id;
    photo.uploadedAt = snapshotTime(8, 30);
    photo.pixels = PixelSize{6000, 4000};
    photo.description = QStringLiteral("Morgenlicht");
    photo.likes = 3;
    photo.views = 1200;
    photo.downloads = 40;
    photo.pageURL = QUrl(QStringLiteral("https://unsplash.com/photos/") + id);
    photo.thumbURL = QUrl(QStringLiteral("https://images.unsplash.com/photo-") + id + QStringLiteral("?w=200"));
    photo.fullURL = QUrl(QStringLiteral("https://images.unsplash.com/photo-") + id + QStringLiteral("?q=85"));
    photo.downloadLocation = QUrl(origin + QStringLiteral("/photos/") + id + QStringLiteral("/download?ixid=M3w"));
    // Two exif members stay absent, so the round trip through the file covers a partly filled
    // record too.
    photo.exif = UnsplashExif{
        QStringLiteral("SONY"), QStringLiteral("ILCE-7RM5"), QStringLiteral("1/250"), std::nullopt, std::nullopt, 100};
    return photo;
}

// The entries are chosen so that each lookup has a case to get wrong: a photo without its optional
// members, a hash that cannot be read, and two matches for one path.
UnsplashSnapshot filledSnapshot()
{
    UnsplashSnapshot snapshot(QStringLiteral("anna"), snapshotTime(9));
    snapshot.photos = {snapshotPhoto(QStringLiteral("abc123")), snapshotPhoto(QStringLiteral("xyz"))};
    snapshot.photos[1].exif.reset();
    snapshot.photos[1].uploadedAt.reset();
    snapshot.profile = UnsplashProfileStatistics{QStringLiteral("anna"), 5000, 120, 300, std::nullopt};
    // The second text is no hexadecimal number. The file still keeps it as it stands, and only the
    // lookup answers with none.
    snapshot.hashes = {{QStringLiteral("abc123"), QStringLiteral("00000000000000ff")},
                       {QStringLiteral("xyz"), QStringLiteral("not a hash")}};
    // Both matches name the same path, so `match` has to pick the first and `matchedPaths` has to
    // fold the two into one.
    snapshot.matches = {UnsplashMatch{*RelativePath::make(QStringLiteral("2026/a.jpg")), QStringLiteral("abc123"), 1200,
                                      40, snapshotTime(8, 30), UnsplashMatch::Confidence::sure},
                        UnsplashMatch{*RelativePath::make(QStringLiteral("2026/a.jpg")), QStringLiteral("xyz"),
                                      std::nullopt, std::nullopt, std::nullopt, UnsplashMatch::Confidence::likely}};
    snapshot.lastError = QStringLiteral("Unsplash hat mit Fehler 503 geantwortet.");
    return snapshot;
}

// A file that cannot be opened reads as empty, so callers compare with contents that are not
// empty.
QByteArray snapshotRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion leaves only this helper, not the calling test. The bytes are flushed when
// `file` is destroyed, so they can be read back as soon as the call returns.
void snapshotWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// Forwards to another client and remembers where the downloads went.
class DownloaderRememberingHTTP : public HTTPClient {
public:
    explicit DownloaderRememberingHTTP(std::shared_ptr<const HTTPClient> base) : m_base(std::move(base)) {}
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_base->send(request, stop);
    }
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override
    {
        // The path is noted after the base client has returned, so a download that throws adds no
        // entry.
        HTTPDownload result = m_base->download(request, stop);
        files.append(result.file);
        return result;
    }
    // Mutable because `download` is const in the interface but has to append here.
    mutable QStringList files;

private:
    std::shared_ptr<const HTTPClient> m_base;
};

// Runs the downloader over real HTTP connections to a local server. The client is wrapped so that
// a test can look for the temporary file of every finished download afterwards.
class UnsplashDownloaderTest : public ::testing::Test {
protected:
    // A fatal failure in `SetUp` keeps the test body from running, so no test works on a folder
    // that does not exist.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    /// Unsplash registers the download of `id` and serves the file at
    /// "/file/<id>" with `query`.
    void serve(const std::string& id, const std::string& query, const std::string& body = "IMAGE-BYTES")
    {
        // The query is part of the address handed out but not of the route registered below. It
        // matters only for the extension of the stored file.
        const std::string file = fake.server.url("/file/" + id + query).toStdString();
        fake.server.handle("GET", "/photos/" + id + "/download", [this, file](const LocalServer::Request&) {
            return fake.json(Json{{"url", file}});
        });
        fake.server.script("GET", "/file/" + id, {LocalServer::Answer::text(200, body)});
    }

    // Returns the path of the stored file. The photo is built anew on each call with the fake's
    // endpoint as its origin.
    QString download(const QString& id, const QString& folder)
    {
        return UnsplashDownloader::download(snapshotPhoto(id, fake.endpoint()), client, folder);
    }

    // Hidden entries are listed so that a leftover partial file shows, and system entries so that
    // a link without a target does. The order by name lets tests compare with a fixed list.
    QStringList names(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    // Checks nothing when no download has finished, so tests that depend on it look at the size of
    // `files` or at the stored file as well.
    void expectNoTemporaryLeft() const
    {
        for (const QString& file : http->files)
            EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    }

    QTemporaryDir dir;
    // Declared before the client: the server outlives the session's connections.
    test::FakeUnsplash fake;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    std::shared_ptr<DownloaderRememberingHTTP> http =
        std::make_shared<DownloaderRememberingHTTP>(std::make_shared<URLSessionHTTPClient>(session));
    // The first argument is the access key that has to turn up in the Authorization header of the
    // registration.
    UnsplashClient client{QStringLiteral("key-1"), std::nullopt, http, fake.endpoint()};
    // Declared last and so destroyed first, before the connections, the server and the folder are
    // taken down.
    posix::faults::Scope faults;
};

} // namespace detail_UnsplashSnapshotTest

using namespace detail_UnsplashSnapshotTest;

TEST(UnsplashSnapshotTest, StaleOnlyWhenNeverFetchedOrMoreThanSixHoursAgo)
{
    const QDateTime fetched = snapshotTime(9);
    // Without a fetch time the snapshot is stale at any moment, even this one.
    EXPECT_TRUE(UnsplashSnapshot(QStringLiteral("anna")).isStale(fetched));
    const UnsplashSnapshot snapshot(QStringLiteral("anna"), fetched);
    // Six hours are 21600 seconds. The limit itself still counts as fresh, and one second more is
    // stale.
    EXPECT_FALSE(snapshot.isStale(fetched.addSecs(21600)));
    EXPECT_TRUE(snapshot.isStale(fetched.addSecs(21601)));
    // A fetch time that lies in the future, as after the clock was set back, gives a negative age
    // and counts as fresh.
    EXPECT_FALSE(snapshot.isStale(fetched.addSecs(-3600)));
    EXPECT_TRUE(snapshot.photos.isEmpty() && !snapshot.profile && snapshot.hashes.isEmpty()
                && snapshot.matches.isEmpty() && !snapshot.lastError);
}

TEST(UnsplashSnapshotTest, LookupsFindTheFirstFitAndNothingElse)
{
    const UnsplashSnapshot snapshot = filledSnapshot();
    EXPECT_EQ(snapshot.match(*RelativePath::make(QStringLiteral("2026/a.jpg")))->photoID, QStringLiteral("abc123"));
    EXPECT_FALSE(snapshot.match(*RelativePath::make(QStringLiteral("2026/b.jpg"))));
    EXPECT_EQ(snapshot.matchedPaths(), QSet<RelativePath>{*RelativePath::make(QStringLiteral("2026/a.jpg"))});
    EXPECT_EQ(snapshot.photo(QStringLiteral("xyz")), snapshot.photos[1]);
    EXPECT_FALSE(snapshot.photo(QStringLiteral("nope")));
    // The sixteen digits are read as hexadecimal, so "00000000000000ff" gives 255.
    EXPECT_EQ(snapshot.hash(QStringLiteral("abc123")), UnsplashHash{0xff});
    // An entry that is there but unreadable gives the same answer as a missing one on the next
    // line.
    EXPECT_FALSE(snapshot.hash(QStringLiteral("xyz")));
    EXPECT_FALSE(snapshot.hash(QStringLiteral("nope")));
}

TEST(UnsplashSnapshotTest, TheFileIsCompactSortedWithWholeSecondUtcDatesAndReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "Unsplash" does not exist yet, so `save` has to make it.
    const QString path = dir.filePath(QStringLiteral("Unsplash/snapshot.json"));
    const UnsplashSnapshot snapshot = filledSnapshot();
    snapshot.save(path);
    EXPECT_EQ(UnsplashSnapshot::load(path), snapshot);

    const QByteArray bytes = snapshotRead(path);
    // Layout is checked on the raw bytes because parsing would hide it. No text in the fixture
    // holds a line feed or a colon with a blank, so either one could only come from the
    // formatting.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains(": "));
    // The prefix pins the key order, "fetchedAt" before "hashes", and the date form with a Z and
    // no fraction.
    EXPECT_TRUE(bytes.startsWith(R"({"fetchedAt":"2026-03-01T09:00:00Z","hashes":{"abc123":"00000000000000ff")"));
    const Json stored = Json::parse(bytes.toStdString());
    EXPECT_EQ(stored["photos"][0]["uploadedAt"], "2026-03-01T08:30:00Z");
    EXPECT_EQ(stored["matches"][0]["uploadedAt"], "2026-03-01T08:30:00Z");
    // An absent value leaves its key out altogether; it is not written as null.
    EXPECT_FALSE(stored["matches"][1].contains("uploadedAt"));
    EXPECT_EQ(stored["lastError"], "Unsplash hat mit Fehler 503 geantwortet.");

    // A fresh snapshot leaves the optional members out and still reads.
    const UnsplashSnapshot empty(QStringLiteral("anna"));
    // Saving to the same path replaces the larger file completely, so no old bytes may follow the
    // short text.
    empty.save(path);
    EXPECT_EQ(snapshotRead(path), QByteArray(R"({"hashes":{},"matches":[],"photos":[],"username":"anna"})"));
    EXPECT_EQ(UnsplashSnapshot::load(path), empty);
}

// Each case starts from a file that loads and breaks one thing in it, so a refusal can be put down
// to that change.
TEST(UnsplashSnapshotTest, AFileWithoutARequiredPartDoesNotLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("snapshot.json"));
    filledSnapshot().save(path);
    const Json whole = Json::parse(snapshotRead(path).toStdString());

    // These four keys are required. The other three are left out together further down, and there
    // the file still loads.
    for (const char* key : {"hashes", "matches", "photos", "username"}) {
        SCOPED_TRACE(key);
        Json partial = whole;
        partial.erase(key);
        snapshotWrite(path, QByteArray::fromStdString(partial.dump()));
        EXPECT_FALSE(UnsplashSnapshot::load(path));
    }
    // All six variants are valid JSON and fail only on a value of the wrong type or form.
    Json brokenDate = whole;
    brokenDate["photos"][0]["uploadedAt"] = "gestern";
    Json brokenMatch = whole;
    brokenMatch["matches"][0]["confidence"] = 1;
    Json brokenHash = whole;
    // 255 is the value of the stored "ff" digits, but a hash has to be text.
    brokenHash["hashes"]["abc123"] = 255;
    Json fraction = whole;
    fraction["fetchedAt"] = "2026-03-01T09:00:00.500Z";
    Json offset = whole;
    // 09:30 at +01:00 is the same instant as the 08:30Z it replaces, so this is refused for its
    // form alone.
    offset["matches"][0]["uploadedAt"] = "2026-03-01T09:30:00+01:00";
    Json number = whole;
    number["fetchedAt"] = 800000000;
    for (const Json& broken : {brokenDate, brokenMatch, brokenHash, fraction, offset, number}) {
        snapshotWrite(path, QByteArray::fromStdString(broken.dump()));
        EXPECT_FALSE(UnsplashSnapshot::load(path));
    }
    // Text that breaks off in the middle is no JSON at all. Like a missing file, it gives an empty
    // result and no exception.
    snapshotWrite(path, "{\"username\":");
    EXPECT_FALSE(UnsplashSnapshot::load(path));
    EXPECT_FALSE(UnsplashSnapshot::load(dir.filePath(QStringLiteral("missing.json"))));

    Json lean = whole;
    lean.erase("profile");
    lean.erase("fetchedAt");
    lean.erase("lastError");
    snapshotWrite(path, QByteArray::fromStdString(lean.dump()));
    const std::optional<UnsplashSnapshot> loaded = UnsplashSnapshot::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->profile || loaded->fetchedAt || loaded->lastError);
    EXPECT_EQ(loaded->photos, filledSnapshot().photos);
}

TEST(UnsplashSnapshotTest, ASaveThatFailsLeavesThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("snapshot.json"));
    const UnsplashSnapshot before(QStringLiteral("anna"));
    before.save(path);
    posix::faults::Scope faults;
    // Set only after the first save, which has to succeed. The fault stays in force until `clear`.
    posix::faults::add(posix::faults::fail(posix::faults::Call::rename, ENOSPC).always());
    EXPECT_EQ(failure<PosixError>([&] { filledSnapshot().save(path); }), PosixError(ENOSPC));
    posix::faults::clear();
    EXPECT_EQ(UnsplashSnapshot::load(path), before);
    // Hidden files are listed too, so a temporary file left by the failed save would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("snapshot.json")});
}

TEST(UnsplashDownloaderTest_Names, TheExtensionComesFromTheFirstFormatItem)
{
    // Only the first item named exactly "fm" counts. Its value is percent-decoded and compared
    // without regard to case, so "p%6Eg" gives "png". An unknown first value gives "jpg" at once:
    // "fm=gif&fm=png" does not move on to the second item.
    const struct {
        const char* url;
        const char* extension;
    } cases[] = {
        {"https://images.unsplash.com/photo-1?fm=PNG&w=10", "png"},
        {"https://images.unsplash.com/photo-1?ixid=a&fm=webp", "webp"},
        {"https://images.unsplash.com/photo-1?fm=avif", "avif"},
        {"https://images.unsplash.com/photo-1?fm=jpg", "jpg"},
        {"https://images.unsplash.com/photo-1?fm=gif", "jpg"},
        {"https://images.unsplash.com/photo-1?w=10", "jpg"},
        {"https://images.unsplash.com/photo-1", "jpg"},
        {"https://images.unsplash.com/photo-1?fm=", "jpg"},
        {"https://images.unsplash.com/photo-1?fm", "jpg"},
        {"https://images.unsplash.com/photo-1?fm=jpg&fm=png", "jpg"},
        {"https://images.unsplash.com/photo-1?fm=gif&fm=png", "jpg"},
        {"https://images.unsplash.com/photo-1?FM=png", "jpg"},
        {"https://images.unsplash.com/photo-1?fm=p%6Eg", "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UnsplashDownloader::fileExtension(QUrl(QString::fromLatin1(c.url))),
                  QString::fromLatin1(c.extension));
    }
    // The first attempt has the plain name; numbers appear from the second one on.
    EXPECT_EQ(UnsplashDownloader::fileName(QStringLiteral("abc123"), QStringLiteral("jpg"), 1),
              QStringLiteral("unsplash-abc123.jpg"));
    EXPECT_EQ(UnsplashDownloader::fileName(QStringLiteral("abc123"), QStringLiteral("jpg"), 2),
              QStringLiteral("unsplash-abc123 (2).jpg"));
}

TEST_F(UnsplashDownloaderTest, TheFileArrivesUnderItsNameWithTheServedFormat)
{
    // The first format wins over the second and is lower-cased, which gives ".png" in the name.
    serve("abc123", "?ixid=M3w&fm=PNG&fm=jpg");
    const QString folder = dir.filePath(QStringLiteral("Fotos"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = download(QStringLiteral("abc123"), folder);
    EXPECT_EQ(file, folder + QStringLiteral("/unsplash-abc123.png"));
    EXPECT_EQ(snapshotRead(file), QByteArray("IMAGE-BYTES"));
    EXPECT_EQ(names(folder), QStringList{QStringLiteral("unsplash-abc123.png")});
    expectNoTemporaryLeft();
    // The registration went to the API with the access key.
    const auto registered = fake.server.requests("GET", "/photos/abc123/download");
    // The size has to be asserted before the first request is read, or an empty list would be
    // indexed.
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].header("Authorization"), "Client-ID key-1");
}

TEST_F(UnsplashDownloaderTest, TakenNamesAreSkippedAndNothingIsReplaced)
{
    serve("abc123", "?fm=jpg");
    const QString folder = dir.path();
    // The names of attempts one and two are taken, so the third is the first free one.
    snapshotWrite(folder + QStringLiteral("/unsplash-abc123.jpg"), "FIRST");
    snapshotWrite(folder + QStringLiteral("/unsplash-abc123 (2).jpg"), "SECOND");
    EXPECT_EQ(download(QStringLiteral("abc123"), folder), folder + QStringLiteral("/unsplash-abc123 (3).jpg"));
    EXPECT_EQ(snapshotRead(folder + QStringLiteral("/unsplash-abc123.jpg")), QByteArray("FIRST"));
    EXPECT_EQ(snapshotRead(folder + QStringLiteral("/unsplash-abc123 (2).jpg")), QByteArray("SECOND"));
    EXPECT_EQ(snapshotRead(folder + QStringLiteral("/unsplash-abc123 (3).jpg")), QByteArray("IMAGE-BYTES"));
    expectNoTemporaryLeft();
}

TEST_F(UnsplashDownloaderTest, ALinkThatLeadsNowhereTakesItsName)
{
    serve("abc123", "");
    const QString folder = dir.path();
    const QString target = dir.filePath(QStringLiteral("elsewhere.jpg"));
    const QString link = folder + QStringLiteral("/unsplash-abc123.jpg");
    // `QFile::exists` follows links and reports false for this one, so a check built on it would
    // take the name for free.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(download(QStringLiteral("abc123"), folder), folder + QStringLiteral("/unsplash-abc123 (2).jpg"));
    // The link still points to its target and nothing was written through it.
    EXPECT_EQ(QFile::symLinkTarget(link), target);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(UnsplashDownloaderTest, ANameTakenJustBeforeTheCommitGivesTheNextNumber)
{
    serve("abc123", "?fm=webp");
    const QString folder = dir.path();
    const QString first = folder + QStringLiteral("/unsplash-abc123.webp");
    // Another program puts a file under the chosen name right before the commit.
    posix::faults::add(posix::faults::run(posix::faults::Call::renameat2, [&] { snapshotWrite(first, "OTHER"); }));
    EXPECT_EQ(download(QStringLiteral("abc123"), folder), folder + QStringLiteral("/unsplash-abc123 (2).webp"));
    EXPECT_EQ(snapshotRead(first), QByteArray("OTHER"));
    // A blank sorts before a dot, so the numbered name comes first.
    EXPECT_EQ(names(folder),
              (QStringList{QStringLiteral("unsplash-abc123 (2).webp"), QStringLiteral("unsplash-abc123.webp")}));
    expectNoTemporaryLeft();
}

TEST_F(UnsplashDownloaderTest, ACommitTheFileSystemRefusesLeavesNothingBehind)
{
    serve("abc123", "?fm=jpg");
    const QString folder = dir.filePath(QStringLiteral("Fotos"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // EIO does not mean that the name is taken, so the downloader has to report it instead of
    // trying the next number.
    posix::faults::add(posix::faults::fail(posix::faults::Call::renameat2, EIO).always());
    EXPECT_EQ(failure<PosixError>([&] { download(QStringLiteral("abc123"), folder); }), PosixError(EIO));
    posix::faults::clear();
    EXPECT_TRUE(names(folder).isEmpty()) << names(folder).join(u',').toStdString();
    // Makes sure that one download did finish, so that the check for temporary files has something
    // to look at.
    ASSERT_EQ(http->files.size(), 1);
    expectNoTemporaryLeft();

    // A full disk while the partial file is written: the same.
    posix::faults::add(posix::faults::fail(posix::faults::Call::write, ENOSPC).onPath(".brevlin-partial"));
    const std::optional<PosixError> full = failure<PosixError>([&] { download(QStringLiteral("abc123"), folder); });
    ASSERT_TRUE(full);
    EXPECT_EQ(full->code(), ENOSPC);
    EXPECT_FALSE(full->message().isEmpty());
    EXPECT_TRUE(names(folder).isEmpty());
    expectNoTemporaryLeft();
}

TEST_F(UnsplashDownloaderTest, TheFolderIsMadeOnlyInsideAFolderThatExists)
{
    serve("abc123", "?fm=jpg");
    const QString fresh = dir.filePath(QStringLiteral("Neu"));
    // One missing level is made because its parent exists. The slash at the end of the folder must
    // not turn up doubled in the result.
    EXPECT_EQ(download(QStringLiteral("abc123"), fresh + u'/'), fresh + QStringLiteral("/unsplash-abc123.jpg"));

    // An unplugged disk leaves its mount point missing: nothing is made on the system disk.
    const QString unplugged = dir.filePath(QStringLiteral("Volumes/Karte/Fotos"));
    // Here the parent "Volumes/Karte" is missing as well, so the call fails with ENOENT.
    EXPECT_EQ(failure<PosixError>([&] { download(QStringLiteral("abc123"), unplugged); }), PosixError(ENOENT));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Volumes"))));
    // Both calls fetched their image, so the refused folder came to light only after the download,
    // and that temporary file had to be removed too.
    EXPECT_EQ(http->files.size(), 2);
    expectNoTemporaryLeft();
}

TEST_F(UnsplashDownloaderTest, AnIdThatBreaksTheRuleIsRefusedBeforeAnythingIsAsked)
{
    const QString folder = dir.path();
    // The id becomes part of the file name, where a slash would lead into another folder. The
    // empty id and the one with a blank break the rule as well.
    for (const char* id : {"../x", "a/b", "..", "", "abc def"}) {
        SCOPED_TRACE(id);
        // The photo is built with a good id first, so its download address is valid and only the
        // id can cause the refusal.
        UnsplashPhoto photo = snapshotPhoto(QStringLiteral("abc123"), fake.endpoint());
        photo.id = QString::fromLatin1(id);
        EXPECT_EQ(failure([&] { UnsplashDownloader::download(photo, client, folder); }),
                  UnsplashError::invalidResponse());
    }
    // Not even the registration was sent, so Unsplash counts no download for a refused photo.
    EXPECT_TRUE(fake.server.requests().empty());
    EXPECT_TRUE(names(folder).isEmpty());
}

TEST_F(UnsplashDownloaderTest, TheClientsFailuresReachTheCallerUnchanged)
{
    // The first failure comes from the registration, the second further down from the image
    // itself. Each status code has to arrive in the error as it was sent.
    fake.server.script("GET", "/photos/abc123/download", {LocalServer::Answer::text(503, "busy")});
    EXPECT_EQ(failure([&] { download(QStringLiteral("abc123"), dir.path()); }), UnsplashError::requestFailed(503));

    const std::string file = fake.server.url("/file/def456?fm=png").toStdString();
    // The handler refers to the local `file`, so requests to it have to end within this test. A
    // second id is used because the route of the first one answers with 503.
    fake.server.handle("GET", "/photos/def456/download", [&](const LocalServer::Request&) {
        return fake.json(Json{{"url", file}});
    });
    fake.server.script("GET", "/file/def456", {LocalServer::Answer::text(500, "broken")});
    EXPECT_EQ(failure([&] { download(QStringLiteral("def456"), dir.path()); }), UnsplashError::requestFailed(500));
    EXPECT_TRUE(names(dir.path()).isEmpty());
    expectNoTemporaryLeft();
}

} // namespace kelvast::unsplash
