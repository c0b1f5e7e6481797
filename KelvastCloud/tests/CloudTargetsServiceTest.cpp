// The further cloud targets: the stored list with its set-aside and its
// keychain items, the status line, and the check and copy passes against a
// real folder target in a temporary folder and a fake provider target that
// fails the test on anything that would replace a file.

#include "KelvastCloud/CloudTargetsService.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "KelvastCloud/tests/support/FakeBox.h"
#include "KelvastCloud/tests/support/FakeDrive.h"
#include "KelvastCloud/tests/support/FakeDropbox.h"
#include "files/FingerprintCache.h"
#include "platform/Defaults.h"
#include "testsupport/TestHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace kelvast {

using testing::waitFor;

namespace detail_CloudTargetsServiceTest {

// The listing and the upload receipt both take their checksum from here, so the two agree for the
// same bytes, down to the lowercase hex.
QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

/// A Google Drive in memory. It lists with MD5 hashes, refuses the paths in
/// `failing`, and can hold a listing until the test lets it go. Uploading
/// onto a taken path fails the test.
class MemoryDrive : public CloudDestination {
public:
    CloudProvider provider() const override { return CloudProvider::googleDrive; }
    QString placeName() const override { return QStringLiteral("Google Drive"); }
    CloudAccountInfo accountInfo(std::stop_token) const override { return {QStringLiteral("Mara"), std::nullopt}; }
    // The count goes up before the wait, so a test can tell that a listing has begun while it is
    // still held. The wait happens outside the lock, which keeps put() and files() usable
    // meanwhile. The stop token is not looked at: a held listing ends when `hold` is cleared and
    // not before.
    CloudListing listing(const QString& folder, const std::function<void(qint64)>&, std::stop_token) const override
    {
        listings.fetch_add(1);
        while (hold)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::lock_guard lock(m_mutex);
        CloudListing listing;
        // The slash keeps neighbours apart: folder "Kelvast" gives the prefix "Kelvast/", which
        // does not match "Kelvast2/x.jpg". "Kelvast/2024/a.jpg" is then listed as "2024/a.jpg". An
        // empty folder lists the whole drive, and a path that RelativePath::make turns down is
        // left out.
        const QString prefix = folder.isEmpty() ? QString() : folder + u'/';
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            if (it.key().startsWith(prefix))
                if (const auto path = RelativePath::make(it.key().mid(prefix.size())))
                    listing.files.insert(*path,
                                         CloudRemoteFile(it->size(), md5(*it), QStringLiteral("id-") + it.key()));
        return listing;
    }
    // Nothing to do, since files are keyed by their full path and folders exist only as part of
    // those keys.
    void ensureFolder(const QString&, std::stop_token) const override {}
    CloudUploadReceipt uploadFile(const QString& localFile, const QString& remotePath, const Fingerprint&,
                                  const std::function<void(qint64)>&, const std::function<bool()>&,
                                  std::stop_token) const override
    {
        // Held to the end of the upload, so looking for the path and storing the bytes are one
        // step even when several uploads run at once.
        const std::lock_guard lock(m_mutex);
        // ADD_FAILURE marks the test as failed but does not leave the function. The throw after it
        // does, so the bytes already stored survive and the service sees an ordinary refusal.
        if (m_files.contains(remotePath)) {
            ADD_FAILURE() << "upload onto a taken path: " << remotePath.toStdString();
            throw CloudTransferError::remoteExists(remotePath);
        }
        // Matched by ending, because the remote path has the target folder in front: "c.jpg"
        // refuses "Kelvast/2024/c.jpg". It would refuse "abc.jpg" as well. The throw comes before
        // the insert, so a refused file leaves no trace in files().
        for (const QString& refused : failing)
            if (remotePath.endsWith(refused))
                throw CloudServiceError::requestFailed(500);
        QFile file(localFile);
        if (!file.open(QIODevice::ReadOnly))
            throw CloudServiceError::requestFailed(400);
        const QByteArray bytes = file.readAll();
        m_files.insert(remotePath, bytes);
        // The same id and checksum that a later listing reports for this path.
        return {QStringLiteral("id-") + remotePath, md5(bytes)};
    }
    std::optional<QUrl> link(const QString& path, std::stop_token) const override
    {
        // The path is appended as it is, so `linkAnswer` has to bring its own trailing slash. Left
        // empty, it stands for a provider that has no link to give.
        return linkAnswer.isEmpty() ? std::nullopt : std::optional(QUrl(linkAnswer + path));
    }
    std::optional<QString> nameProblem(const QStringList&) const override { return std::nullopt; }

    // Places a file without the checks of uploadFile(), so it may replace one.
    void put(const QString& path, const QByteArray& bytes)
    {
        const std::lock_guard lock(m_mutex);
        m_files.insert(path, bytes);
    }
    // Returns a copy taken under the lock, which the caller can walk through while uploads go on.
    QHash<QString, QByteArray> files() const
    {
        const std::lock_guard lock(m_mutex);
        return m_files;
    }

    // Read by uploads without any protection against a writer, so fill it before the copy starts.
    QStringList failing;
    QString linkAnswer;
    // Atomic because the test thread clears it while the thread inside listing() polls it.
    std::atomic<bool> hold = false;
    // Mutable because listing() is const but has to count its calls.
    mutable std::atomic<int> listings = 0;

private:
    // Guards m_files, which uploads and listings touch away from the test's thread.
    mutable std::mutex m_mutex;
    // Keyed by the full remote path, target folder included. Mutable because uploadFile() is const
    // in the interface.
    mutable QHash<QString, QByteArray> m_files;
};

/// The transport with a provider's published addresses pointed at a fake.
class ToFake : public HTTPClient {
public:
    // Each pair holds the published address first and the fake's address second, both without a
    // trailing slash, as moved() adds the separator itself.
    ToFake(std::shared_ptr<const HTTPClient> base, QList<std::pair<QString, QString>> moves)
        : m_base(std::move(base)), m_moves(std::move(moves))
    {}
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_base->send(moved(request), stop);
    }
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_base->download(moved(request), stop);
    }

private:
    // Works on its own copy, so the caller's request keeps its address. A request that matches no
    // pair is passed on unchanged and goes to the address it names.
    HTTPRequest moved(HTTPRequest request) const
    {
        // The character after the prefix must be a slash or a question mark. A prefix ending in
        // "/2" therefore matches "/2/files" and "/2?x=1" but not "/20/files". An address equal to
        // the prefix with nothing behind it is not moved either.
        for (const auto& [from, to] : m_moves)
            if (request.url.startsWith(from + u'/') || request.url.startsWith(from + u'?')) {
                // Path and query behind the prefix are carried over untouched, so the fake sees
                // what the client really asked for.
                request.url = to + request.url.mid(from.size());
                // One move per request. Without the break the rewritten address would be compared
                // with the remaining pairs and could be moved again.
                break;
            }
        return request;
    }

    std::shared_ptr<const HTTPClient> m_base;
    QList<std::pair<QString, QString>> m_moves;
};

// The service with its Google Drive swapped for the one in memory, and with doors to its protected
// state. Statuses can be planted without running a pass, and the encoding of the list can be made
// to fail.
class TestTargets : public CloudTargetsService {
public:
    using CloudTargetsService::CloudTargetsService;
    std::shared_ptr<CloudDestination> destination(const CloudConnection& connection) override
    {
        // Other providers fall through to the service's own choice, so folder targets in these
        // tests work on real files.
        if (connection.provider == CloudProvider::googleDrive)
            return drive;
        return CloudTargetsService::destination(connection);
    }
    // Writes straight into the status map: the entry is created if missing, the id need not be in
    // the list, and nobody is told of the change.
    void setProblem(const QString& id, const QString& problem) { m_statuses[id].problem = problem; }
    void setRemote(const QString& id, const Listing& files)
    {
        // Just the file listing is filled; the other four parts of the inventory stay empty.
        m_statuses[id].remote = RemoteInventory{files, {}, {}, {}, {}};
    }

    // Set by make(). An instance constructed directly has a null pointer here, which does no harm
    // as long as no Google Drive destination is asked for.
    std::shared_ptr<MemoryDrive> drive;
    bool encodingFails = false;

protected:
    QByteArray encodeList(const CloudConnectionList& list) const override
    {
        if (encodingFails)
            throw std::runtime_error("encoding failed");
        return CloudTargetsService::encodeList(list);
    }
};

// Holds what outlives a single service: the temporary folder, the defaults, the keychain and the
// drive. A test can therefore build a second service on the same state and see what was really
// stored.
class CloudTargetsServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defaults = std::make_unique<platform::Defaults>(home.filePath(QStringLiteral("defaults.json")));
        QDir().mkpath(library());
        QDir().mkpath(targetRoot());
    }
    // The services are locals of the test bodies and gone by now, but their pool work may still
    // run. Waiting here keeps the temporary folder and the drive alive until that work has ended.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    CloudTargetsService::Setup setup()
    {
        // The callbacks capture the fixture and `defaults` is handed over as a bare pointer, so a
        // service built from this setup must not outlive the test.
        CloudTargetsService::Setup setup;
        setup.supportFolder = home.filePath(QStringLiteral("support"));
        setup.cachesFolder = home.filePath(QStringLiteral("caches"));
        setup.defaults = defaults.get();
        setup.keepDamaged = [this](const QString& key) { damaged.append(key); };
        // The same scope and id as the tests use when they store or look up tokens, so both sides
        // mean the same keychain item.
        setup.tokenStore = [](const QString& id) { return keychainScope::cloudTokenStore(KeychainScope::release, id); };
        // A clock that stands still, which lets a test compare lastChecked exactly.
        setup.now = [] { return test::utc(1'800'000'000); };
        setup.openURL = [this](const QUrl& url) { openedLinks.append(url); };
        return setup;
    }
    std::unique_ptr<TestTargets> make()
    {
        // Each call builds a new service that reads the stored list afresh, while the drive and
        // the change counter are shared between all of them.
        auto targets = std::make_unique<TestTargets>(setup());
        targets->drive = drive;
        targets->onChange = [this] { ++changes; };
        return targets;
    }

    QString library() const { return home.filePath(QStringLiteral("Bibliothek")); }
    QString targetRoot() const { return home.filePath(QStringLiteral("Ziel")); }

    /// A provider connection whose tokens are stored, in the stored list.
    void storeConnection(const CloudConnection& target)
    {
        // Has to run before the service is constructed, as the tests expect list() to show the
        // connection from the start.
        defaults->setData(CloudConnectionList::defaultsKey(), CloudConnectionList{{target}}.encode());
        // The time given lies 100'000'000 seconds after the fixed clock of setup(). The provider
        // tests then expect requests to carry token-1 itself.
        keychainScope::cloudTokenStore(KeychainScope::release, target.id)
            ->save(OAuthTokens{QStringLiteral("token-1"), QStringLiteral("r"), test::utc(1'900'000'000)});
    }

    /// The library holds 2024/a.jpg (already at the target), 2024/b.jpg and
    /// 2025/c.jpg: the check plans the two, the copy sends them, and the
    /// next check finds everything there.
    void expectListedAndBackedUp(CloudTargetsService& targets, const CloudConnection& target)
    {
        // An ASSERT in a helper leaves only the helper. The calling test goes on with its own
        // checks even when this one fails.
        ASSERT_EQ(targets.list(), QList<CloudConnection>({target}));
        check(targets, inventory, library());
        const CloudTargetsService::Status listed = targets.statuses().value(target.id);
        EXPECT_FALSE(listed.problem) << listed.problem.value_or(QString()).toStdString();
        ASSERT_TRUE(listed.remote);
        ASSERT_TRUE(listed.plan);
        QStringList planned;
        for (const Transfer& transfer : listed.plan->transfers)
            planned.append(transfer.destination.string());
        // Sorted so that the expectation does not depend on the order in which the plan lists its
        // transfers.
        planned.sort();
        // 2024/a.jpg is missing here because the same bytes already lie at the target.
        EXPECT_EQ(planned, QStringList({QStringLiteral("2024/b.jpg"), QStringLiteral("2025/c.jpg")}));

        copy(targets, library());
        const CloudTargetsService::Status copied = targets.statuses().value(target.id);
        EXPECT_FALSE(copied.problem) << copied.problem.value_or(QString()).toStdString();
        ASSERT_TRUE(copied.lastReport);
        EXPECT_EQ(copied.lastReport->done.size(), 2);
        // The copy itself takes finished transfers off the plan; no new check has run at this
        // point.
        EXPECT_TRUE(copied.plan->transfers.isEmpty());
        // A second listing asks the provider again, so the line below rests on what really arrived
        // and not on what the copy believes it sent.
        check(targets, inventory, library());
        // One file that was there plus two copied make three. The foreign file the provider tests
        // put at the target would be a fourth and is not counted.
        EXPECT_EQ(targets.statusLine(target, inventory), QStringLiteral("Alles da (3 Dateien)."));
    }

    /// Writes a library file and enters it in the inventory.
    void addToLibrary(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(testing::writeFile(library() + u'/' + path, bytes));
        // Size and hash come from the very bytes written above, so inventory and disk agree. The
        // path is dereferenced unchecked and has to be one that RelativePath::make accepts.
        inventory.insert(*RelativePath::make(path),
                         Fingerprint(bytes.size(), QuickXorHash::hash(bytes.constData(), std::size_t(bytes.size()))));
    }

    CloudConnection folderTarget(const QString& id = QStringLiteral("cloud-ordner")) const
    {
        // Files of this target land below targetRoot()/Sicherung. The last argument is the name
        // that appears in messages such as "Der Ordner für Ziel ist nicht da.". Two calls give
        // equal connections, so tests compare against a fresh call.
        return CloudConnection(id, CloudProvider::folder, Realm::personal, {}, {}, QStringLiteral("Sicherung"),
                               targetRoot(), QStringLiteral("Ziel"));
    }
    CloudConnection driveTarget(const QString& id = QStringLiteral("cloud-drive")) const
    {
        // Has no local root. Its files lie below "Kelvast" on the drive.
        return CloudConnection(id, CloudProvider::googleDrive, Realm::personal, QStringLiteral("Mara"),
                               QStringLiteral("mara@example.com"), QStringLiteral("Kelvast"), std::nullopt);
    }

    /// Every file below the target root with its bytes.
    QHash<QString, QByteArray> targetFiles() const
    {
        QHash<QString, QByteArray> files;
        // Hidden files are included so that leftovers of a copy would show up in a comparison too.
        QDirIterator it(targetRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // A file that cannot be opened is left out, so in a before-and-after comparison it
            // looks like a missing one.
            if (file.open(QIODevice::ReadOnly))
                files.insert(QDir(targetRoot()).relativeFilePath(path), file.readAll());
        }
        return files;
    }

    static void check(CloudTargetsService& targets, const Listing& inventory, const QString& root)
    {
        bool done = false;
        // Waits for the callback, so the statuses a test reads afterwards are those of the
        // finished pass.
        targets.runCheck(inventory, root, [&done] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    static void copy(CloudTargetsService& targets, const QString& root, std::function<bool()> isCancelled = {})
    {
        bool done = false;
        // The callers run check() first, so a plan is already in the status when the copy starts.
        targets.runSecuring({root, std::nullopt, std::move(isCancelled)}, {}, {}, [&done] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }

    // Declared first and therefore destroyed last, after the defaults that live in it.
    QTemporaryDir home;
    test::InstalledKeychain installed;
    std::unique_ptr<platform::Defaults> defaults;
    std::shared_ptr<MemoryDrive> drive = std::make_shared<MemoryDrive>();
    // Filled by addToLibrary() alongside the files on disk; the passes are given this listing and
    // do not get it from the fixture's folder by themselves.
    Listing inventory;
    QStringList damaged;
    QList<QUrl> openedLinks;
    // Counts the onChange calls of services built by make(). Tests set it back to zero when only
    // the passes matter.
    int changes = 0;
};

} // namespace detail_CloudTargetsServiceTest

using namespace detail_CloudTargetsServiceTest;

TEST_F(CloudTargetsServiceTest, ADamagedListIsSetAsideAndAFailedEncodingKeepsTheStoredOne)
{
    // Spelled out instead of taken from defaultsKey(), so the test also notices if the stored name
    // changes, which would make existing lists disappear.
    const QString key = QStringLiteral("cloudConnections");
    defaults->setData(key, "{kaputt");
    const auto targets = make();
    EXPECT_TRUE(targets->list().isEmpty());
    EXPECT_EQ(damaged, QStringList({key}));
    // The damaged bytes stay until the first save replaces them.
    EXPECT_EQ(defaults->data(key), QByteArray("{kaputt"));
    targets->save(folderTarget());
    ASSERT_TRUE(defaults->data(key));
    EXPECT_EQ(CloudConnectionList::decode(*defaults->data(key)).connections, QList<CloudConnection>({folderTarget()}));

    // An encoding failure leaves the stored list alone instead of clearing it.
    const QByteArray stored = *defaults->data(key);
    // The save still takes effect in memory, which gives two connections there, while the stored
    // bytes remain those with one.
    targets->encodingFails = true;
    targets->save(driveTarget());
    EXPECT_EQ(targets->list().size(), 2);
    EXPECT_EQ(defaults->data(key), stored);

    // A new service knows just what was stored, so the connection whose encoding failed is gone.
    const auto next = make();
    EXPECT_EQ(next->list(), QList<CloudConnection>({folderTarget()}));
}

TEST_F(CloudTargetsServiceTest, SavingRemovingAndForgettingTouchOnlyTheirOwnKeychainItems)
{
    const auto targets = make();
    QSignalSpy listChanges(targets.get(), &CloudTargetsService::listChanged);
    const CloudConnection first = driveTarget(QStringLiteral("cloud-a"));
    const CloudConnection second = folderTarget(QStringLiteral("cloud-b"));
    targets->save(first);
    targets->save(second);
    // Planted without a notification. The save of the edited connection must wipe it, and the
    // counts below stay at one for each of the three saves.
    targets->setProblem(first.id, QStringLiteral("alt"));
    CloudConnection edited = first;
    edited.folder = QStringLiteral("Anderswo");
    targets->save(edited);
    // Replaced in its place, with a fresh status.
    EXPECT_EQ(targets->list(), QList<CloudConnection>({edited, second}));
    EXPECT_EQ(targets->statuses().value(first.id), CloudTargetsService::Status{});
    EXPECT_EQ(listChanges.count(), 3);
    EXPECT_EQ(changes, 3);

    const OAuthTokens tokens{QStringLiteral("a"), QStringLiteral("r"), test::utc(1'900'000'000)};
    // cloud-b is a folder target and gets an item anyway, to show that it survives the others'
    // removal. cloud-p is in no list, like a sign-in that was not completed.
    for (const QString& id : {QStringLiteral("cloud-a"), QStringLiteral("cloud-b"), QStringLiteral("cloud-p")})
        keychainScope::cloudTokenStore(KeychainScope::release, id)->save(tokens);
    auto item = [this](const QString& id) {
        // Looks into the store directly, past the token store, so the service name is pinned down
        // as well.
        return installed.store->peek(QStringLiteral("com.brevlin.cloud"), id).has_value();
    };

    targets->remove(first.id);
    EXPECT_EQ(targets->list(), QList<CloudConnection>({second}));
    EXPECT_FALSE(targets->statuses().contains(first.id));
    EXPECT_EQ(changes, 4);
    // The item may go some time after remove() has returned, hence the wait. The list and the
    // statuses are checked above without one.
    ASSERT_TRUE(waitFor([&] { return !item(QStringLiteral("cloud-a")); }));
    EXPECT_TRUE(item(QStringLiteral("cloud-b")));

    // This id is in the list, so its item has to stay. It is asked for before cloud-p, so that
    // waiting for cloud-p to vanish also gives a wrong deletion of cloud-b time to show.
    targets->forgetPending(second.id);
    targets->forgetPending(QStringLiteral("cloud-p"));
    ASSERT_TRUE(waitFor([&] { return !item(QStringLiteral("cloud-p")); }));
    EXPECT_TRUE(item(QStringLiteral("cloud-b")));
    // Forgetting changes neither list nor statuses and is not announced, so the count is still
    // three saves and one removal.
    EXPECT_EQ(changes, 4);
}

TEST_F(CloudTargetsServiceTest, TheStatusLineSaysWhatLiesAtTheTarget)
{
    const auto a = *RelativePath::make(QStringLiteral("2024/a.jpg"));
    const auto b = *RelativePath::make(QStringLiteral("2024/b.jpg"));
    const Fingerprint fa(3, QuickXorHash::hash("aaa", 3));
    const Fingerprint fb(3, QuickXorHash::hash("bbb", 3));
    const Listing library{{a, fa}, {b, fb}};
    // b lies at the target under another name.
    const Listing remote{{*RelativePath::make(QStringLiteral("x.jpg")), fb}};

    // `state` prepares a fresh service for the row. A missing `library` means that no inventory is
    // at hand yet, which is not the same as an empty one.
    struct Row {
        const char* name;
        CloudConnection target;
        std::function<void(TestTargets&, const QString&)> state;
        std::optional<Listing> library;
        QString line;
    };
    // Copies the listing into the closure, and each row that uses it gets its own copy of the
    // closure.
    const auto withRemote = [remote](TestTargets& t, const QString& id) { t.setRemote(id, remote); };
    CloudConnection work = folderTarget();
    work.realm = Realm::work;
    // The rows show the order of precedence: a problem hides the counts even when a listing
    // exists, and without a listing or a library there is nothing to count. Files are matched by
    // fingerprint and not by name, so b under x.jpg gives 1 of 2, and a under y.jpg makes it 2 of
    // 2.
    const QList<Row> rows{
        {"problem wins", folderTarget(),
         [remote](TestTargets& t, const QString& id) {
             t.setRemote(id, remote);
             t.setProblem(id, QStringLiteral("Ziel war nicht erreichbar: weg"));
         },
         library, QStringLiteral("Ziel war nicht erreichbar: weg")},
        {"no listing", folderTarget(), [](TestTargets&, const QString&) {}, library,
         QStringLiteral("Noch nicht verglichen.")},
        {"no library", folderTarget(), withRemote, std::nullopt, QStringLiteral("Noch nicht verglichen.")},
        {"nothing routed to work", work, withRemote, library, QStringLiteral("Nach Arbeit geht noch nichts.")},
        {"part there", folderTarget(), withRemote, library, QStringLiteral("1 von 2 Dateien liegen dort.")},
        {"all there", folderTarget(),
         [fa, fb](TestTargets& t, const QString& id) {
             t.setRemote(id,
                         Listing{{*RelativePath::make(QStringLiteral("x.jpg")), fb},
                                 {*RelativePath::make(QStringLiteral("y.jpg")), fa}});
         },
         library, QStringLiteral("Alles da (2 Dateien).")},
    };
    for (const Row& row : rows) {
        // A new service for each row, so no status is carried over. The target is not saved
        // either, since statusLine() takes it as an argument.
        TestTargets targets;
        row.state(targets, row.target.id);
        EXPECT_EQ(targets.statusLine(row.target, row.library), row.line) << row.name;
    }
}

TEST_F(CloudTargetsServiceTest, CheckAndCopyNeverReplaceOrRemoveAnythingAtAFolderTarget)
{
    addToLibrary(QStringLiteral("2024/a.jpg"), "aaaa");
    addToLibrary(QStringLiteral("2024/b.jpg"), "bbbbb");
    addToLibrary(QStringLiteral("2024/c.jpg"), "cccccc");
    // The target holds another a.jpg, b under another name, and a foreign file.
    ASSERT_TRUE(testing::writeFile(targetRoot() + QStringLiteral("/Sicherung/2024/a.jpg"), "anders"));
    ASSERT_TRUE(testing::writeFile(targetRoot() + QStringLiteral("/Sicherung/alt/b-kopie.jpg"), "bbbbb"));
    ASSERT_TRUE(testing::writeFile(targetRoot() + QStringLiteral("/Sicherung/fremd.txt"), "fremd"));
    // Taken before the service first sees the folder, as the measure for everything that must
    // survive both passes.
    const QHash<QString, QByteArray> before = targetFiles();

    const auto targets = make();
    targets->save(folderTarget());
    // Saving the target has already counted as a change; from here on each pass is expected to add
    // exactly one.
    changes = 0;
    QSignalSpy phases(targets.get(), &CloudTargetsService::phaseChanged);
    check(*targets, inventory, library());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(targets->phase(), CloudTargetsService::Phase::idle());
    // At least once away from idle and once back.
    EXPECT_GE(phases.count(), 2);
    const CloudTargetsService::Status listed = targets->statuses().value(folderTarget().id);
    ASSERT_TRUE(listed.remote);
    ASSERT_TRUE(listed.plan);
    EXPECT_FALSE(listed.problem);
    EXPECT_EQ(listed.lastChecked, test::utc(1'800'000'000));
    // Just b counts, found by its bytes under another name. The a.jpg at the target has the right
    // name but other content, and c.jpg is missing.
    EXPECT_EQ(targets->statusLine(folderTarget(), inventory), QStringLiteral("1 von 3 Dateien liegen dort."));

    copy(*targets, library());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(targets->phase(), CloudTargetsService::Phase::idle());
    const QHash<QString, QByteArray> after = targetFiles();
    // Walks the old files only, so new ones are allowed while a changed or missing old one fails.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(after.value(QStringLiteral("Sicherung/2024/c.jpg")), QByteArray("cccccc"));
    const CloudTargetsService::Status copied = targets->statuses().value(folderTarget().id);
    ASSERT_TRUE(copied.lastReport);
    EXPECT_FALSE(copied.lastReport->done.isEmpty());
    // What is left of the plan is what failed. This holds whether the library's a.jpg was refused
    // or found another place beside the one already there, and the test leaves that open.
    EXPECT_EQ(copied.plan->transfers.size(), copied.lastReport->failed.size());
    // The book is written in the support folder after the pass.
    EXPECT_TRUE(
        waitFor([&] { return QFile::exists(home.filePath(QStringLiteral("support/ziele/pruefsummen.json"))); }));
    // Progress of the finished run never moves the phase again.
    QCoreApplication::processEvents();
    EXPECT_EQ(targets->phase(), CloudTargetsService::Phase::idle());
}

TEST_F(CloudTargetsServiceTest, FailedAndHeldBackTransfersStayPlannedAtAProviderTarget)
{
    // Five files with different bytes, "aaaaaaa" to "eeeeeee". Equal content would count as the
    // same file, as fingerprints decide.
    for (const char* name : {"a", "b", "c", "d", "e"})
        addToLibrary(QStringLiteral("2024/%1.jpg").arg(QLatin1String(name)), QByteArray(name).repeated(7));
    drive->failing = {QStringLiteral("c.jpg"), QStringLiteral("d.jpg")};
    const auto targets = make();
    // Admission holds e back (a metered network would).
    targets->admit = [](const SyncPlan& plan) {
        // The filter keeps what the predicate accepts, so e.jpg is not handed to the copy.
        return plan.filtered(
            [](const Transfer& t) { return !t.destination.string().endsWith(QStringLiteral("e.jpg")); });
    };
    targets->save(driveTarget());
    check(*targets, inventory, library());
    // All five are planned although admission is already set: the check does not ask it, the copy
    // does.
    ASSERT_EQ(targets->statuses().value(driveTarget().id).plan->transfers.size(), 5);

    copy(*targets, library());
    const CloudTargetsService::Status status = targets->statuses().value(driveTarget().id);
    QStringList left;
    for (const Transfer& transfer : status.plan->transfers)
        left.append(transfer.destination.string());
    left.sort();
    // Of five, a and b were sent. c and d were refused by the drive and e was not tried, yet all
    // three stay planned for the next pass.
    EXPECT_EQ(left,
              QStringList({QStringLiteral("2024/c.jpg"), QStringLiteral("2024/d.jpg"), QStringLiteral("2024/e.jpg")}));
    ASSERT_TRUE(status.problem);
    EXPECT_TRUE(status.problem->startsWith(QStringLiteral("Google Drive: "))) << status.problem->toStdString();
    EXPECT_EQ(status.lastReport->done.size(), 2);
    EXPECT_EQ(drive->files().size(), 2);
    // The checksums the provider reported are kept for the next listing.
    EXPECT_EQ(targets->book().count(), 2);
    // The problem takes the place of the counts, although two of the files did arrive.
    EXPECT_EQ(targets->statusLine(driveTarget(), inventory), *status.problem);
}

TEST_F(CloudTargetsServiceTest, ATargetEditedWhileListedKeepsNothingAndOverlappingPassesAreDropped)
{
    addToLibrary(QStringLiteral("a.jpg"), "aaaa");
    const auto targets = make();
    targets->save(driveTarget());
    // Set before the check starts, so the listing is certain to stop inside the drive.
    drive->hold = true;
    bool done = false;
    targets->runCheck(inventory, library(), [&done] { done = true; });
    // From here the check is known to be in the middle of its listing. Without this wait the calls
    // below could come too early to overlap it.
    ASSERT_TRUE(waitFor([&] { return drive->listings.load() == 1; }));
    EXPECT_EQ(targets->phase(), CloudTargetsService::Phase::listing(QStringLiteral("Google Drive")));

    // A second check and a copy while the check runs change nothing.
    bool second = false;
    targets->runCheck(inventory, library(), [&second] { second = true; });
    // Looked at without waiting: a dropped pass calls back before it returns, so whoever started
    // it is not left hanging.
    EXPECT_TRUE(second);
    bool copied = false;
    targets->runSecuring({library(), std::nullopt, {}}, {}, {}, [&copied] { copied = true; });
    EXPECT_TRUE(copied);

    CloudConnection edited = driveTarget();
    edited.folder = QStringLiteral("Anders");
    // The held listing was begun for the old folder, so its result no longer fits the connection
    // when it arrives.
    targets->save(edited);
    drive->hold = false;
    ASSERT_TRUE(waitFor([&] { return done; }));
    // Still one: neither the dropped passes nor the edit led to another listing.
    EXPECT_EQ(drive->listings.load(), 1);
    // The finished check called back but left nothing behind, so the edited target counts as not
    // yet compared.
    EXPECT_EQ(targets->statuses().value(edited.id), CloudTargetsService::Status{});
}

TEST_F(CloudTargetsServiceTest, AFolderTargetWhoseDiskIsGoneGetsTheProblemAndReceivesNothing)
{
    addToLibrary(QStringLiteral("a.jpg"), "aaaa");
    ASSERT_TRUE(testing::writeFile(targetRoot() + QStringLiteral("/Sicherung/alt.jpg"), "alt"));
    const auto targets = make();
    targets->save(folderTarget());
    // The first pass runs with the disk in place. It leaves a plan and the cache file that is
    // altered below.
    check(*targets, inventory, library());
    ASSERT_EQ(targets->statuses().value(folderTarget().id).plan->transfers.size(), 1);

    // The cache tells the target lay on a disk that is not here: the folder
    // now seen is an empty mount point on the system disk.
    const QString cacheFile = home.filePath(QStringLiteral("caches/ziele/ziel-cloud-ordner.json"));
    // Loaded and saved back with just the volume changed, so the rest of the cache stays as the
    // check wrote it.
    FingerprintCache cache = FingerprintCache::load(cacheFile);
    cache.volume = QStringLiteral("uuid:0000-ABGEZOGEN");
    cache.save(cacheFile);
    const QHash<QString, QByteArray> before = targetFiles();

    copy(*targets, library());
    EXPECT_EQ(targets->statuses().value(folderTarget().id).problem,
              QStringLiteral("Der Ordner für Ziel ist nicht da."));
    EXPECT_EQ(targetFiles(), before);
    // The transfer stays planned, so it can be made up for once the disk is back.
    EXPECT_EQ(targets->statuses().value(folderTarget().id).plan->transfers.size(), 1);

    check(*targets, inventory, library());
    EXPECT_EQ(targets->statuses().value(folderTarget().id).problem,
              QStringLiteral("Der Ordner für Ziel ist nicht da."));
    // The problem is set beside the earlier listing and does not wipe it out.
    EXPECT_TRUE(targets->statuses().value(folderTarget().id).remote);
    EXPECT_EQ(targetFiles(), before);
}

TEST_F(CloudTargetsServiceTest, AStoredBoxConnectionIsListedAndBackedUpToThroughTheBoxClient)
{
    // A folder's id is the parent for the next call, starting at "0", the root folder in Box.
    test::FakeBox box;
    const std::string kelvast = box.addFolder("0", "Kelvast");
    const std::string year = box.addFolder(kelvast, "2024");
    box.addFile(year, "a.jpg", "aaaa");
    // Not in the library. It has to be there unchanged at the end and must not enter the count of
    // files.
    box.addFile(kelvast, "fremd.txt", "fremd");
    addToLibrary(QStringLiteral("2024/a.jpg"), "aaaa");
    addToLibrary(QStringLiteral("2024/b.jpg"), "bbbbb");
    addToLibrary(QStringLiteral("2025/c.jpg"), "cccccc");

    const CloudConnection target(QStringLiteral("cloud-box"), CloudProvider::box, Realm::personal,
                                 QStringLiteral("Mara"), QStringLiteral("mara@example.com"), QStringLiteral("Kelvast"),
                                 std::nullopt);
    storeConnection(target);
    CloudTargetsService::Setup boxSetup = setup();
    const ProviderEndpoints& published = ProviderEndpoints::published();
    // API and uploads have separate addresses, and both are moved to the fake.
    boxSetup.http = std::make_shared<ToFake>(
        test::ownClient(),
        QList<std::pair<QString, QString>>{{published.boxAPI, box.apiURL()}, {published.boxUpload, box.uploadURL()}});
    boxSetup.signInConfig = [](CloudProvider provider) {
        return CloudProviderConfig::oauth(provider, CloudProviderConfig::Settings{{}, {}, {}, "box-id", "web.example"},
                                          QStringLiteral("geheim"));
    };
    // The service itself and not TestTargets, so destination() builds the real provider client.
    CloudTargetsService targets(boxSetup);
    expectListedAndBackedUp(targets, target);
    // The whole content is compared, so a file too many, a lost one or one under a different name
    // fails. 2025 did not exist before and had to be created.
    EXPECT_EQ(box.files(),
              (std::map<std::string, std::string>{{"Kelvast/2024/a.jpg", "aaaa"},
                                                  {"Kelvast/2024/b.jpg", "bbbbb"},
                                                  {"Kelvast/2025/c.jpg", "cccccc"},
                                                  {"Kelvast/fremd.txt", "fremd"}}));
    // Every request carried the stored token; nothing was replaced or deleted (the fake checks).
    for (const test::FakeBox::Request& request : box.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer token-1") << request.target;
}

TEST_F(CloudTargetsServiceTest, AStoredDropboxConnectionIsListedAndBackedUpToThroughTheDropboxClient)
{
    test::FakeDropbox dropbox;
    // Dropbox is addressed by path with a leading slash, so no folders need to be set up first.
    dropbox.addFile("/Kelvast/2024/a.jpg", "aaaa");
    dropbox.addFile("/Kelvast/fremd.txt", "fremd");
    addToLibrary(QStringLiteral("2024/a.jpg"), "aaaa");
    addToLibrary(QStringLiteral("2024/b.jpg"), "bbbbb");
    addToLibrary(QStringLiteral("2025/c.jpg"), "cccccc");

    const CloudConnection target(QStringLiteral("cloud-dropbox"), CloudProvider::dropbox, Realm::personal,
                                 QStringLiteral("Mara"), QStringLiteral("mara@example.com"), QStringLiteral("Kelvast"),
                                 std::nullopt);
    storeConnection(target);
    CloudTargetsService::Setup dropboxSetup = setup();
    const ProviderEndpoints& published = ProviderEndpoints::published();
    // Calls and file contents go to different addresses at Dropbox, so two moves are needed.
    dropboxSetup.http =
        std::make_shared<ToFake>(test::ownClient(),
                                 QList<std::pair<QString, QString>>{{published.dropboxAPI, dropbox.apiURL()},
                                                                    {published.dropboxContent, dropbox.contentURL()}});
    dropboxSetup.signInConfig = [](CloudProvider provider) {
        return CloudProviderConfig::oauth(provider, CloudProviderConfig::Settings{{}, {}, "dropbox-key", {}, {}});
    };
    CloudTargetsService targets(dropboxSetup);
    expectListedAndBackedUp(targets, target);
    // The leading slashes belong to the fake's keys; apart from them the expected result is the
    // same as at Box.
    EXPECT_EQ(dropbox.files(),
              (std::map<std::string, std::string>{{"/Kelvast/2024/a.jpg", "aaaa"},
                                                  {"/Kelvast/2024/b.jpg", "bbbbb"},
                                                  {"/Kelvast/2025/c.jpg", "cccccc"},
                                                  {"/Kelvast/fremd.txt", "fremd"}}));
    for (const test::FakeDropbox::Request& request : dropbox.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer token-1") << request.path;
}

TEST_F(CloudTargetsServiceTest, AStoredGoogleDriveConnectionIsListedAndBackedUpToThroughTheGoogleDriveClient)
{
    // Hides the fixture's MemoryDrive of the same name. This one is spoken to over HTTP by the
    // real client.
    test::FakeDrive drive;
    const std::string kelvast = drive.addFolder("root", "Kelvast");
    const std::string year = drive.addFolder(kelvast, "2024");
    drive.addFile(year, "a.jpg", "aaaa");
    drive.addFile(kelvast, "fremd.txt", "fremd");
    addToLibrary(QStringLiteral("2024/a.jpg"), "aaaa");
    addToLibrary(QStringLiteral("2024/b.jpg"), "bbbbb");
    addToLibrary(QStringLiteral("2025/c.jpg"), "cccccc");

    const CloudConnection target(QStringLiteral("cloud-google"), CloudProvider::googleDrive, Realm::personal,
                                 QStringLiteral("Mara"), QStringLiteral("mara@example.com"), QStringLiteral("Kelvast"),
                                 std::nullopt);
    storeConnection(target);
    CloudTargetsService::Setup googleSetup = setup();
    const ProviderEndpoints& published = ProviderEndpoints::published();
    const auto toFake =
        std::make_shared<ToFake>(test::ownClient(),
                                 QList<std::pair<QString, QString>>{{published.googleAPI, drive.apiURL()},
                                                                    {published.googleUpload, drive.uploadURL()}});
    googleSetup.http = toFake;
    // The same redirecting transport is given for both, so requests sent through either one are
    // moved to the fake.
    googleSetup.base = toFake;
    googleSetup.signInConfig = [](CloudProvider provider) {
        return CloudProviderConfig::oauth(
            provider, CloudProviderConfig::Settings{{}, "1234-abc.apps.googleusercontent.com", {}, {}, {}});
    };
    // TestTargets would answer with the drive in memory here, so the plain service is needed to
    // reach the Google Drive client.
    CloudTargetsService targets(googleSetup);
    expectListedAndBackedUp(targets, target);
    EXPECT_EQ(drive.files(),
              (std::map<std::string, std::string>{{"Kelvast/2024/a.jpg", "aaaa"},
                                                  {"Kelvast/2024/b.jpg", "bbbbb"},
                                                  {"Kelvast/2025/c.jpg", "cccccc"},
                                                  {"Kelvast/fremd.txt", "fremd"}}));
    // The token went to the API only, never to the session host (the fake checks that too).
    for (const test::FakeDrive::Request& request : drive.requests())
        EXPECT_EQ(request.header("Authorization"), request.session ? "" : "Bearer token-1") << request.target;
}

TEST_F(CloudTargetsServiceTest, OnlyTheTargetsOwnPlaceIsEverOpened)
{
    const auto targets = make();
    struct Row {
        const char* name;
        QString answer;
        bool opens;
    };
    const QList<Row> rows{
        {"https", QStringLiteral("https://drive.example.com/"), true},
        {"plain http", QStringLiteral("http://drive.example.com/"), false},
        {"a file", QStringLiteral("file:///etc/"), false},
    };
    for (const Row& row : rows) {
        // The list belongs to the fixture and keeps growing, so a link opened for the row before
        // would count for this one.
        openedLinks.clear();
        drive->linkAnswer = row.answer;
        targets->open(driveTarget());
        // A link that should open ends the wait as soon as it arrives, within five seconds. For
        // the others the full 200 ms pass, and the row holds if nothing was opened by then.
        EXPECT_EQ(waitFor([&] { return !openedLinks.isEmpty(); }, row.opens ? 5000 : 200), row.opens) << row.name;
    }
    openedLinks.clear();
    targets->open(folderTarget());
    ASSERT_TRUE(waitFor([&] { return !openedLinks.isEmpty(); }));
    EXPECT_TRUE(openedLinks[0].isLocalFile());
    // cleanPath evens out details such as a trailing slash, so the comparison is about the folder
    // itself: the target's own folder and not the root above it.
    EXPECT_EQ(QDir::cleanPath(openedLinks[0].toLocalFile()), targetRoot() + QStringLiteral("/Sicherung"));
}

} // namespace kelvast
