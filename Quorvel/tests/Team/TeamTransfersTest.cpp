// The team service's transfers and post actions against a fake Microsoft
// Graph on 127.0.0.1 (real bytes with their QuickXorHash) and a library in a
// real temporary folder: fetching a post's raw material and its edited
// versions without overwriting and without leaving the work folder,
// uploading material as a new team post, changing a post, and publishing a
// post now through a recorded hand-off to Edits.

#include "Quorvel/Team/TeamFileTransfer.h"
#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OneDriveNames.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/QuickXorHash.h"
#include "tasks/Assignment.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"
#include "testsupport/TestHelpers.h"

#include <QDirIterator>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>

#include <memory>
#include <string>

namespace quorvel::testing {

namespace detail_teamtransferstest {

using kelvast::team::TeamConnection;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;
using kelvast::test::FakeGraph;

// Fixed, because posts are stamped with times relative to it and the lease tests depend on the
// distance to the service's clock.
const QDateTime transfersNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

/// A library that is ready, offline or waiting for access as the test says,
/// and counts the checks it is asked for.
class TransfersLibrary : public ReadyLibrary {
public:
    // Stands for a drive that is not plugged in. It differs from locked() in the access flag
    // alone, and the service picks its sentence by that.
    void offline()
    {
        setState(State::offline);
        setNeedsAccess(false);
    }
    // The state is offline here as well; the flag is what turns the message from "not plugged in"
    // into "not allowed to read".
    void locked()
    {
        setState(State::offline);
        setNeedsAccess(true);
    }
    // Counts and does nothing else, so a test can see that a fetch asked for a new check without
    // the library's state changing.
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

/// The first 8 hexadecimal digits of the content's QuickXorHash.
QString transfersShortHash(const std::string& content)
{
    // Computes the part the service puts in brackets when it places a new version beside an old
    // file, so tests can name that file in advance.
    return kelvast::Fingerprint(qint64(content.size()), kelvast::QuickXorHash::hash(content.data(), content.size()))
        .digest.left(8);
}

QByteArray transfersRead(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as a text no test writes, so a missing file is not
    // mistaken for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

void transfersWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT needs a function returning void and leaves only this helper; the calling test goes on
    // with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// Every file below a folder, relative to it, sorted.
QStringList transfersFilesBelow(const QString& folder)
{
    QStringList found;
    // Hidden and system files are included, so a leftover temporary file would show up in the
    // comparison as well.
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext())
        found.append(QDir(folder).relativeFilePath(walk.next()));
    // The iterator promises no order. Sorting makes the lists comparable.
    found.sort();
    return found;
}

} // namespace detail_teamtransferstest

using namespace detail_teamtransferstest;

// Connects the fake drive, a temporary library and one signed-in account with the editor role,
// whose address the service takes as "me". Tests change the drive directly and then look at drive,
// folder and message after the service has acted.
class TeamTransfersTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        ASSERT_TRUE(libraryDir.isValid());
        kelvast::CloudAccountList list;
        list.accounts = {kelvast::CloudAccount(QStringLiteral("account-1"), QStringLiteral("Anna"),
                                               QStringLiteral("anna@firma.de"), kelvast::CloudAccountKind::work)};
        // Must be stored before make(), because the service reads its accounts during
        // construction.
        defaults().setData(QStringLiteral("teamAccounts"), list.encode());
        // Filed under the same id the connection names. A connection with the id "unbekannt" has
        // no such entry, which is how the tests get a signed-out one.
        kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), QStringLiteral("account-1"))
            ->save(
                kelvast::OAuthTokens{QStringLiteral("token-1"), QStringLiteral("erneuern"), transfersNow.addDays(1)});
        project = kelvast::team::TeamProject(QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt, {chef, anna});
        // The project file has to be in the drive for a refresh of the connection to find a
        // project and its members.
        graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
        // The connection is called "Sommer 26" while the project is "Alpen". Local folders and
        // messages follow the connection's name, remote paths the root, so mixing them up is
        // noticed.
        connection = TeamConnection{QUuid::createUuid(),
                                    QStringLiteral("account-1"),
                                    kelvast::DriveLocation::personal(),
                                    QStringLiteral("OneDrive"),
                                    layout.root(),
                                    QStringLiteral("Sommer 26"),
                                    std::nullopt};
        library = std::make_unique<TransfersLibrary>();
        library->ready(libraryDir.path(), 1);
    }
    void TearDown() override
    {
        graph.setIntercept({});
        // The services hold a plain pointer to the library. They are locals of the tests and are
        // gone by now, so it can be released before the base class tears down.
        library.reset();
        KeychainAppTest::TearDown();
    }

    std::unique_ptr<TeamService> make()
    {
        TeamService::Environment environment;
        environment.now = [] { return transfersNow; };
        // An empty token store of its own, so no primary sign-in is found and the account list
        // stays as stored.
        environment.primaryTokens = std::make_shared<kelvast::InMemoryTokenStore>();
        // Sends the drive requests to the fake on this machine. Its address is asked for when
        // needed and not copied here.
        environment.graphBase = [this] { return graph.baseURL(); };
        environment.http = kelvast::test::ownClient();
        environment.computerName = [] { return std::optional<QString>(QStringLiteral("Werkbank")); };
        auto team = std::make_unique<TeamService>(oneDrive, environment);
        team->setConnections({connection});
        // Not owned: the fixture keeps the library, and a test may set the pointer to null.
        team->library = library.get();
        team->reveal = [this](const QStringList& paths) { revealed.append(paths); };
        // Adds the lines of the whole progress map at each signal. The signal sent when an entry
        // is removed finds an empty map and adds nothing, so one running transfer gives one line
        // per step. The raw pointer is captured because the unique_ptr moves to the caller.
        QObject::connect(team.get(), &TeamService::progressChanged, team.get(), [this, service = team.get()] {
            for (const QString& line : service->progress())
                progressLines.append(line);
        });
        return team;
    }

    /// A post in the fake drive, shared by the chef with the raw files named.
    TeamPost addPost(const QString& title, const std::optional<kelvast::team::TeamMember>& assignee = {})
    {
        TeamPost post =
            TeamPost::share(project.id, title, kelvast::PostFormat::reel, {kelvast::team::TeamPlatform::instagram}, {},
                            title, QStringLiteral("chef@firma.de"), transfersNow.addDays(-1), QString(), std::nullopt);
        // An assignee changes the status from shared to assigned, which the tests on editing and
        // publishing start from.
        if (assignee)
            post.assign(*assignee, std::nullopt, QStringLiteral("chef@firma.de"), transfersNow.addDays(-1));
        storePost(post);
        return post;
    }
    // The path follows from the post's id, so storing a changed copy replaces the file of the same
    // post.
    void storePost(const TeamPost& post)
    {
        graph.addFile(layout.postFile(post.id).toStdString(), kelvast::team::codec::encode(post).toStdString());
    }
    // Reads from the drive and not from the service's memory, so it shows what was really saved.
    // Empty when the file is gone.
    std::optional<TeamPost> storedPost(const QUuid& id) const
    {
        const auto item = graph.item(layout.postFile(id).toStdString());
        if (!item)
            return std::nullopt;
        return kelvast::team::codec::decode<TeamPost>(QByteArray::fromStdString(item->content));
    }
    void addRaw(const QString& folder, const QString& relative, const std::string& content)
    {
        // Adding the same path again replaces the content, which is how a test makes a newer
        // version of a file.
        graph.addFile((layout.rawFolder(folder) + u'/' + relative).toStdString(), content);
    }
    QString workFolderOf(const QString& folder) const
    {
        // Spells out the layout the service must use: the folder "Reel" lies in "Team/Sommer
        // 26/Reel" below the library.
        return libraryDir.path() + QStringLiteral("/Team/Sommer 26/") + folder;
    }

    // Waits first, because result() blocks this thread without running its event loop, and work
    // that continues on this thread could then not end. result() also throws again what the future
    // carries.
    template <typename T> T settled(const QFuture<T>& future)
    {
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        return future.result();
    }
    // QFuture<void> has no result to return, so this one waits and leaves the outcome to the
    // checks on message and drive.
    void settle(const QFuture<void>& future)
    {
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
    }

    /// Answers the children listing of the drive folder `path` with `items`
    /// (a JSON array) instead of the drive's own.
    void answerChildren(const std::string& path, const std::string& items)
    {
        // The folder has to exist in the drive, because the listing is asked for by the folder's
        // id and that id makes up the marker.
        const std::optional<FakeGraph::Item> folder = graph.item(path);
        ASSERT_TRUE(folder.has_value());
        const std::string marker = folder->id + "/children";
        // Copies its strings, since the handler is kept after this method returns. Setting it
        // replaces an earlier one.
        graph.setIntercept([marker, items](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            // Catches the listing alone. An empty answer passes a request on to the fake, so
            // downloads of the listed items still work.
            if (request.method == "GET" && request.target.find(marker) != std::string::npos)
                return FakeGraph::Answer::json(200, R"({"value":)" + items + "}");
            return std::nullopt;
        });
    }
    /// A listed file of the JSON form Graph gives, with the hash of `content`.
    static std::string listedFile(const std::string& id, const std::string& name, const std::string& content)
    {
        // The hash matches the given content whatever the name and id are, so a listed file is
        // refused for its name or id and not for its checksum.
        const QString hash = kelvast::QuickXorHash::hash(content.data(), content.size()).base64();
        return R"({"id":")" + id + R"(","name":")" + name + R"(","size":)" + std::to_string(content.size())
            + R"(,"file":{"hashes":{"quickXorHash":")" + hash.toStdString() + R"("}}})";
    }

    kelvast::team::TeamMember chef{QStringLiteral("chef@firma.de"), QStringLiteral("Chef"),
                                   kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined};
    // Has the address of the signed-in account, so a post assigned to this member counts as
    // "mine"; one assigned to the chef does not.
    kelvast::team::TeamMember anna{QStringLiteral("anna@firma.de"), QStringLiteral("Anna"),
                                   kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined};
    FakeGraph graph;
    kelvast::team::ProjectLayout layout{QStringLiteral("Team/Alpen")};
    kelvast::team::TeamProject project;
    TeamConnection connection;
    kelvast::OneDriveService oneDrive;
    QTemporaryDir libraryDir;
    std::unique_ptr<TransfersLibrary> library;
    // One entry per call, so both the paths and the number of calls can be compared.
    QList<QStringList> revealed;
    // Collects over all services made in a test and is not cleared between transfers.
    QStringList progressLines;
};

// ---- fetch ---------------------------------------------------------------------

TEST_F(TeamTransfersTest, AFetchBringsEveryFileOnceAndPlacesOtherContentBesideTheOld)
{
    // Three runs on one folder: the first brings everything, the second finds it there, the third
    // meets changed files.
    const std::unique_ptr<TeamService> team = make();
    addRaw(QStringLiteral("Reel Alpen"), QStringLiteral("IMG_1.jpg"), "eins");
    addRaw(QStringLiteral("Reel Alpen"), QStringLiteral("IMG_2.jpg"), "zwei");
    addRaw(QStringLiteral("Reel Alpen"), QStringLiteral("a/b.jpg"), "unten");
    const QString work = workFolderOf(QStringLiteral("Reel Alpen"));
    const QString remote = layout.rawFolder(QStringLiteral("Reel Alpen"));
    const QUuid key = QUuid::createUuid();

    const TeamService::FetchResult first = settled(team->fetch(remote, work, connection, key));
    EXPECT_EQ(first.fetched, 3);
    EXPECT_EQ(first.notFetched, QStringList{});
    // The order is that of the relative paths, with the subfolder kept below the work folder.
    EXPECT_EQ(first.localFiles,
              (QStringList{work + QStringLiteral("/IMG_1.jpg"), work + QStringLiteral("/IMG_2.jpg"),
                           work + QStringLiteral("/a/b.jpg")}));
    EXPECT_EQ(transfersRead(work + QStringLiteral("/a/b.jpg")), QByteArray("unten"));
    EXPECT_EQ(TeamService::summary(first, QStringLiteral("Reel Alpen")),
              QStringLiteral("3 Dateien geprüft nach „Reel Alpen“ geholt."));
    // Plain code-point order: "IMG_…" before "a/…".
    EXPECT_EQ(progressLines,
              (QStringList{QStringLiteral("Hole: 1 von 3"), QStringLiteral("Hole: 2 von 3"),
                           QStringLiteral("Hole: 3 von 3")}));
    // The entry for the key lives only as long as the transfer.
    EXPECT_FALSE(team->progress().contains(key));

    const TeamService::FetchResult second = settled(team->fetch(remote, work, connection, key));
    EXPECT_EQ(TeamService::summary(second, QStringLiteral("Reel Alpen")),
              QStringLiteral("0 Dateien geprüft nach „Reel Alpen“ geholt, 3 lagen schon da."));
    // Files that were there already are returned like fetched ones, so a caller gets the full list
    // either way.
    EXPECT_EQ(second.localFiles, first.localFiles);

    // Another content under the same name goes beside the old, which stays;
    // with that name taken too, the next one gets "-2".
    addRaw(QStringLiteral("Reel Alpen"), QStringLiteral("IMG_1.jpg"), "eins, neu");
    const QString shortNew = transfersShortHash("eins, neu");
    // Takes the name the new version of IMG_2 would get, with other bytes in it. The service must
    // not overwrite this file and has to try the next name.
    transfersWrite(work + QStringLiteral("/IMG_2 (") + transfersShortHash("zwei, neu") + QStringLiteral(").jpg"),
                   "fremd");
    addRaw(QStringLiteral("Reel Alpen"), QStringLiteral("IMG_2.jpg"), "zwei, neu");
    const TeamService::FetchResult third = settled(team->fetch(remote, work, connection, key));
    // IMG_1 and IMG_2 are fetched and both land beside an old file; a/b.jpg is unchanged and
    // counts as already there.
    EXPECT_EQ(third.fetched, 2);
    EXPECT_EQ(third.besideOld, 2);
    EXPECT_EQ(third.alreadyThere, 1);
    // The old content under the old name is untouched.
    EXPECT_EQ(transfersRead(work + QStringLiteral("/IMG_1.jpg")), QByteArray("eins"));
    EXPECT_EQ(transfersRead(work + QStringLiteral("/IMG_1 (") + shortNew + QStringLiteral(").jpg")),
              QByteArray("eins, neu"));
    // The number is put inside the brackets, after the hash: "IMG_2 (hash-2).jpg".
    EXPECT_EQ(
        transfersRead(work + QStringLiteral("/IMG_2 (") + transfersShortHash("zwei, neu") + QStringLiteral("-2).jpg")),
        QByteArray("zwei, neu"));
    EXPECT_EQ(TeamService::summary(third, QStringLiteral("Reel Alpen")),
              QStringLiteral("2 Dateien geprüft nach „Reel Alpen“ geholt, 1 lagen schon da, 2 neue Fassungen liegen "
                             "neben der alten."));
}

TEST_F(TeamTransfersTest, FilesThatCannotBeFetchedAreNamedAndTheOthersStillArrive)
{
    // One good file and two kinds of trouble in one folder: bytes that do not match the listed
    // hash, and a listing without a hash.
    const std::unique_ptr<TeamService> team = make();
    addRaw(QStringLiteral("Reel"), QStringLiteral("gut.jpg"), "gut");
    addRaw(QStringLiteral("Reel"), QStringLiteral("kaputt.jpg"), "kaputt");
    addRaw(QStringLiteral("Reel"), QStringLiteral("ohne.jpg"), "ohne");
    // Makes the drive list this file without a checksum. Nothing could be verified then, so it is
    // not fetched.
    graph.setReported((layout.rawFolder(QStringLiteral("Reel")) + QStringLiteral("/ohne.jpg")).toStdString(), false,
                      true);
    // The drive sends other bytes than it listed for one file.
    graph.setDownloadBody(
        graph.item((layout.rawFolder(QStringLiteral("Reel")) + QStringLiteral("/kaputt.jpg")).toStdString())->id,
        "anders");
    const QString work = workFolderOf(QStringLiteral("Reel"));

    const TeamService::FetchResult result =
        settled(team->fetch(layout.rawFolder(QStringLiteral("Reel")), work, connection, QUuid::createUuid()));
    EXPECT_EQ(result.fetched, 1);
    EXPECT_EQ(result.localFiles, QStringList{work + QStringLiteral("/gut.jpg")});
    ASSERT_EQ(result.notFetched.size(), 2);
    // The text after the name is the reason of the failed transfer and is not pinned down here;
    // file name and separator are.
    EXPECT_TRUE(result.notFetched.at(0).startsWith(QStringLiteral("kaputt.jpg: ")))
        << result.notFetched.at(0).toStdString();
    EXPECT_EQ(result.notFetched.at(1), QStringLiteral("ohne.jpg: ohne Prüfsumme, nicht geholt"));
    // The bytes that failed the check leave nothing behind, not even a hidden partial file.
    EXPECT_EQ(transfersFilesBelow(work), QStringList{QStringLiteral("gut.jpg")});
    EXPECT_TRUE(TeamService::summary(result, QStringLiteral("Reel"))
                    .startsWith(QStringLiteral("Eine Datei geprüft nach „Reel“ geholt, 2 nicht: kaputt.jpg: ")));
}

TEST_F(TeamTransfersTest, AFailedListingIsTheOnlyProblemAndAnEmptyFolderSaysSo)
{
    const std::unique_ptr<TeamService> team = make();
    // The folder exists and is empty, so this is a successful listing with no entries and not an
    // error.
    graph.addFolder(layout.rawFolder(QStringLiteral("Leer")).toStdString());
    const TeamService::FetchResult empty = settled(
        team->fetch(layout.rawFolder(QStringLiteral("Leer")), workFolderOf(QStringLiteral("Leer")), connection, {}));
    // Equal to a default result: no counts, no files and no problems, and the summary has a
    // sentence of its own for that.
    EXPECT_EQ(empty, TeamService::FetchResult{});
    EXPECT_EQ(TeamService::summary(empty, QStringLiteral("Leer")),
              QStringLiteral("Im Projektordner liegt dafür noch nichts."));

    addRaw(QStringLiteral("Reel"), QStringLiteral("a.jpg"), "a");
    // Fails the requests that name the raw folder; "01%20Roh" is "01 Roh" as it is encoded in the
    // address.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "GET" && request.target.find("01%20Roh") != std::string::npos)
            return FakeGraph::Answer::error(400, "invalidRequest", "Kaputt");
        return std::nullopt;
    });
    const QUuid key = QUuid::createUuid();
    const TeamService::FetchResult failed = settled(
        team->fetch(layout.rawFolder(QStringLiteral("Reel")), workFolderOf(QStringLiteral("Reel")), connection, key));
    EXPECT_EQ(failed.fetched, 0);
    EXPECT_EQ(failed.localFiles, QStringList{});
    // A listing that fails gives one problem for the folder as a whole, since no file names are
    // known.
    ASSERT_EQ(failed.notFetched.size(), 1);
    EXPECT_FALSE(failed.notFetched.front().isEmpty());
    // The entry is removed after a failure too, or the display would stay at a transfer that has
    // ended.
    EXPECT_FALSE(team->progress().contains(key));

    // Without a drive client: the one sentence, and no request.
    TeamConnection signedOut = connection;
    signedOut.accountID = QStringLiteral("unbekannt");
    // Empties the log, so that an empty list afterwards proves this one call sent nothing.
    graph.clearLog();
    EXPECT_EQ(settled(team->fetch(QStringLiteral("x"), workFolderOf(QStringLiteral("x")), signedOut, {})).notFetched,
              QStringList{QStringLiteral("Konto nicht angemeldet")});
    EXPECT_TRUE(graph.requests().empty());
}

TEST_F(TeamTransfersTest, ListedNamesThatLeaveTheWorkFolderOrHaveNoItemAreReportedAndNeverWritten)
{
    // The listing is forged so that names point out of the work folder; one honest entry shows
    // that the rest of the run still goes on.
    const std::unique_ptr<TeamService> team = make();
    addRaw(QStringLiteral("Reel"), QStringLiteral("echt.jpg"), "echt");
    // The forged entries carry the id of a real file. Were a name accepted, the download would
    // succeed and the file would appear in the library.
    const std::string realID =
        graph.item((layout.rawFolder(QStringLiteral("Reel")) + QStringLiteral("/echt.jpg")).toStdString())->id;
    // Every entry points at a real item whose download would succeed.
    answerChildren(layout.rawFolder(QStringLiteral("Reel")).toStdString(),
                   "[" + listedFile(realID, "../x", "echt") + "," + listedFile(realID, "a/../../x", "echt") + ","
                       + listedFile(realID, "/x", "echt") + "," + listedFile(realID, "b\\u202ec.jpg", "echt") + ","
                       + listedFile("", "ohne-id.jpg", "echt") + "," + listedFile(realID, "echt.jpg", "echt") + "]");
    const QString work = workFolderOf(QStringLiteral("Reel"));

    const TeamService::FetchResult result =
        settled(team->fetch(layout.rawFolder(QStringLiteral("Reel")), work, connection, {}));
    // Only echt.jpg, whose entry has both a usable name and an id.
    EXPECT_EQ(result.fetched, 1);
    const QString refused = QStringLiteral(": Name taugt nicht als Pfad, nicht geholt");
    // "../x", "a/../../x" and "/x" are each reported by their last part, hence three times "x".
    // The name with the direction-changing character is refused as well, and the entry without an
    // id gets the shorter text.
    QStringList expected{QStringLiteral("b\u202Ec.jpg") + refused, QStringLiteral("ohne-id.jpg: nicht geholt"),
                         QStringLiteral("x") + refused, QStringLiteral("x") + refused, QStringLiteral("x") + refused};
    QStringList reported = result.notFetched;
    // Both lists are sorted, so the test does not depend on the order in which refusals are
    // reported.
    reported.sort();
    expected.sort();
    EXPECT_EQ(reported, expected);
    // Nothing anywhere in the library but the one real file.
    EXPECT_EQ(transfersFilesBelow(libraryDir.path()), QStringList{QStringLiteral("Team/Sommer 26/Reel/echt.jpg")});
}

// ---- edited files ----------------------------------------------------------------

TEST_F(TeamTransfersTest, EditedFilesNeedTheLibraryAndEveryFile)
{
    // Unlike a plain fetch, this call is all or nothing: it gives the complete list of files or
    // fails with a sentence.
    const std::unique_ptr<TeamService> team = make();
    const TeamPost post = addPost(QStringLiteral("Reel Alpen"));

    // Offline and locked are tried before anything lies in the drive. Their sentences differ from
    // the one for an empty folder, so the library is checked first.
    library->offline();
    EXPECT_EQ(futureError(team->editedFiles(post, connection)), QStringLiteral("Die SSD ist nicht angesteckt."));
    library->locked();
    EXPECT_EQ(futureError(team->editedFiles(post, connection)),
              QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."));
    library->ready(libraryDir.path(), 2);

    // The edited folder does not exist yet, and that reads as "nothing there" and not as a failed
    // request.
    EXPECT_EQ(futureError(team->editedFiles(post, connection)),
              QStringLiteral("In „02 Bearbeitet/Reel Alpen“ liegt noch nichts."));

    const std::string edited = layout.editedFolder(post.folder).toStdString();
    graph.addFile(edited + "/final.mp4", "fertig");
    graph.addFile(edited + "/zweit.mp4", "auch fertig");
    // The listing keeps the right hash while the download sends other bytes, so this file fails
    // its check.
    graph.setDownloadBody(graph.item(edited + "/zweit.mp4")->id, "verdorben");
    const std::optional<QString> failure = futureError(team->editedFiles(post, connection));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(
        failure->startsWith(QStringLiteral("Eine Datei geprüft nach „Bearbeitet“ geholt, 1 nicht: zweit.mp4: ")))
        << failure->toStdString();
    const QString local = workFolderOf(QStringLiteral("Reel Alpen")) + QStringLiteral("/Bearbeitet");
    // The good file stays although the call as a whole failed, and the next try need not bring it
    // again.
    EXPECT_EQ(transfersFilesBelow(local), QStringList{QStringLiteral("final.mp4")});

    // Sends the right bytes from now on. The second call finds final.mp4 in place, fetches the
    // other one and returns both.
    graph.setDownloadBody(graph.item(edited + "/zweit.mp4")->id, "auch fertig");
    const QFuture<QStringList> files = team->editedFiles(post, connection);
    EXPECT_EQ(futureError(files), std::nullopt);
    EXPECT_EQ(files.result(),
              (QStringList{local + QStringLiteral("/final.mp4"), local + QStringLiteral("/zweit.mp4")}));
}

// ---- fetching a post's raw material ----------------------------------------------------

TEST_F(TeamTransfersTest, FetchingRawMaterialMovesMyAssignedPostIntoEditOnlyWhenEverythingArrived)
{
    // The post moves on only if it is assigned to the signed-in user and no file is missing; each
    // row after the first breaks one of these conditions.
    struct Case {
        const char* name;
        bool mine;
        bool oneWithoutHash;
        // Expected status in the drive after the fetch. "assigned" is also the status before it,
        // so it means the post was left alone.
        TeamPostStatus after;
    } cases[]{
        {"Mein Post", true, false, TeamPostStatus::inEdit},
        {"Fremder Post", false, false, TeamPostStatus::assigned},
        {"Halber Post", true, true, TeamPostStatus::assigned},
    };
    for (const Case& c : cases) {
        // A new service per row, while drive and library are shared. The titles differ, so each
        // post has its own folder.
        const std::unique_ptr<TeamService> team = make();
        const QString title = QString::fromUtf8(c.name);
        const TeamPost post = addPost(title, c.mine ? anna : chef);
        addRaw(post.folder, QStringLiteral("a.jpg"), "a");
        if (c.oneWithoutHash) {
            addRaw(post.folder, QStringLiteral("b.jpg"), "b");
            // The second file is listed without a hash and is refused, so one of two arrives and
            // the post stays assigned.
            graph.setReported((layout.rawFolder(post.folder) + QStringLiteral("/b.jpg")).toStdString(), false, true);
        }
        revealed.clear();
        // The library counts across the rows, so the check below uses the difference.
        const int refreshesBefore = library->refreshes;
        settle(team->fetchRaw(post, connection));
        EXPECT_EQ(storedPost(post.id)->status, c.after) << c.name;
        // The folder is shown once, also when a file is missing or the post belongs to someone
        // else.
        EXPECT_EQ(revealed, QList<QStringList>{QStringList{workFolderOf(post.folder)}}) << c.name;
        EXPECT_EQ(library->refreshes, refreshesBefore + 1) << c.name;
        EXPECT_TRUE(team->message()->startsWith(QStringLiteral("Eine Datei geprüft nach „") + post.folder))
            << team->message()->toStdString();
        if (c.after == TeamPostStatus::inEdit) {
            ASSERT_NE(team->state(connection), nullptr);
            // The new status is in the service's memory right after the call, not only in the
            // drive. This row runs first, so its post is the only one there.
            EXPECT_EQ(team->state(connection)->posts.front().status, TeamPostStatus::inEdit);
            EXPECT_EQ(storedPost(post.id)->assignee, QStringLiteral("anna@firma.de"));
        }
    }
}

TEST_F(TeamTransfersTest, FetchingWhatIsAlreadyThereStillShowsTheFolderAndAMissingLibraryFetchesNothing)
{
    // The first half repeats a fetch with nothing new in the drive, the second tries three ways of
    // having no usable library.
    const std::unique_ptr<TeamService> team = make();
    const TeamPost post = addPost(QStringLiteral("Gipfel"));
    addRaw(post.folder, QStringLiteral("a.jpg"), "a");
    settle(team->fetchRaw(post, connection));
    // Forgets the first fetch, so the entry checked next comes from the second.
    revealed.clear();
    settle(team->fetchRaw(post, connection));
    EXPECT_EQ(team->message(), QStringLiteral("0 Dateien geprüft nach „Gipfel“ geholt, 1 lagen schon da."));
    EXPECT_EQ(revealed, QList<QStringList>{QStringList{workFolderOf(QStringLiteral("Gipfel"))}});

    // Cleared once for the three calls that follow; the checks at the end show that none of them
    // sent a request or showed a folder.
    graph.clearLog();
    revealed.clear();
    library->offline();
    settle(team->fetchRaw(post, connection));
    EXPECT_EQ(team->message(), QStringLiteral("Holen geht, wenn die SSD mit der Bibliothek angesteckt ist."));
    library->locked();
    settle(team->fetchRaw(post, connection));
    EXPECT_EQ(team->message(),
              QStringLiteral("Holen geht, sobald Quorvel die Bibliothek lesen darf. Erlaub sie auf „Heute“."));
    // Having no library at all gives the same sentence as one that is not plugged in.
    team->library = nullptr;
    settle(team->fetchRaw(post, connection));
    EXPECT_EQ(team->message(), QStringLiteral("Holen geht, wenn die SSD mit der Bibliothek angesteckt ist."));
    EXPECT_TRUE(graph.requests().empty());
    EXPECT_TRUE(revealed.isEmpty());
}

// ---- changing a post -------------------------------------------------------------

TEST_F(TeamTransfersTest, AChangeIsSavedUnderTheETagOrSaysWhyNot)
{
    // Goes from a change that succeeds to a refused one, then to a post that is gone and an
    // account that is missing. The result is false in the last three, with a message for each.
    const std::unique_ptr<TeamService> team = make();
    const TeamPost post = addPost(QStringLiteral("Gipfel"));
    QString actor;
    // The change works on the record it is handed, not on the caller's `post`, and gets the
    // address of the connection's account as the acting person.
    EXPECT_TRUE(settled(team->updatePost(post, connection, [&actor](TeamPost& record, const QString& me) {
        actor = me;
        record.assign(kelvast::team::TeamMember(me, QStringLiteral("Anna"), kelvast::team::TeamRole::editor,
                                                kelvast::team::MemberStatus::joined),
                      std::nullopt, me, transfersNow);
    })));
    EXPECT_EQ(actor, QStringLiteral("anna@firma.de"));
    EXPECT_EQ(storedPost(post.id)->status, TeamPostStatus::assigned);
    EXPECT_EQ(team->state(connection)->posts.front().assignee, QStringLiteral("anna@firma.de"));
    // Success is silent: the message is used for problems here.
    EXPECT_EQ(team->message(), std::nullopt);

    // A change the post's rules refuse, and a post deleted meanwhile.
    EXPECT_FALSE(settled(team->updatePost(post, connection, [](TeamPost& record, const QString& me) {
        // The post is merely assigned, and its own rules do not allow the step to published. The
        // refusal ends the update and becomes the message.
        record.move(TeamPostStatus::published, me, transfersNow);
    })));
    EXPECT_TRUE(team->message().has_value());
    graph.remove(layout.postFile(post.id).toStdString());
    // The change does nothing, yet the call fails, because the post is looked up in the drive
    // before it can be saved.
    EXPECT_FALSE(settled(team->updatePost(post, connection, [](TeamPost&, const QString&) {})));
    EXPECT_EQ(team->message(), kelvast::team::TeamError::postNotFound(post.id).message());

    TeamConnection signedOut = connection;
    signedOut.accountID = QStringLiteral("unbekannt");
    EXPECT_FALSE(settled(team->updatePost(post, signedOut, [](TeamPost&, const QString&) {})));
    EXPECT_EQ(team->message(), QStringLiteral("Das Konto ist nicht angemeldet."));
}

// ---- publishing now ----------------------------------------------------------------

TEST_F(TeamTransfersTest, PublishingNowHandsTheEditedFilesToEditsAndRefreshes)
{
    // Covers a publish that goes through and one stopped by a lease of another computer.
    const std::unique_ptr<TeamService> team = make();
    TeamPost post = addPost(QStringLiteral("Gipfel"), anna);
    post.recordEdited({layout.editedFolder(post.folder) + QStringLiteral("/final.mp4")},
                      QStringLiteral("anna@firma.de"), transfersNow);
    // Recording the edited file changed the local copy only; storing it again puts that version
    // into the drive, where the service reads it.
    storePost(post);
    graph.addFile((layout.editedFolder(post.folder) + QStringLiteral("/final.mp4")).toStdString(), "fertig");
    QStringList handed;
    // Records files and title in one list and answers with a finished future. The answer's text
    // does not appear in the message checked below.
    team->handOffToEdits = [&handed](const QStringList& files, const QString& title, const std::optional<QString>&) {
        handed = files;
        handed.append(title);
        QPromise<QString> answer;
        answer.start();
        answer.addResult(QStringLiteral("Edits ist nicht installiert."));
        // Result and end are reported before the promise goes out of scope, so the returned future
        // is complete and not cancelled.
        answer.finish();
        return answer.future();
    };

    graph.clearLog();
    settle(team->publishNow(post, connection));
    EXPECT_EQ(team->message(), QStringLiteral("„Gipfel“ liegt in Edits mit Text. Nach dem Posten hier bestätigen."));
    // The hand-off gets local paths, so the edited file is fetched into the library first, below
    // the post's "Bearbeitet" folder.
    const QString local = workFolderOf(QStringLiteral("Gipfel")) + QStringLiteral("/Bearbeitet/final.mp4");
    EXPECT_EQ(handed, (QStringList{local, QStringLiteral("Gipfel")}));
    EXPECT_EQ(transfersRead(local), QByteArray("fertig"));
    // The project was read again afterwards, and the post waits for a confirmation.
    EXPECT_FALSE(graph.requests("GET", "project.json").empty());
    ASSERT_NE(team->state(connection), nullptr);
    ASSERT_TRUE(storedPost(post.id)->handover.has_value());
    // The lease taken for publishing is given back, so the post is free for others while it waits
    // for confirmation.
    EXPECT_EQ(storedPost(post.id)->lease, std::nullopt);

    // A lease held by another computer: its text, and a refresh all the same.
    TeamPost held = addPost(QStringLiteral("Tal"), anna);
    held.recordEdited({QStringLiteral("x.mp4")}, QStringLiteral("anna@firma.de"), transfersNow);
    // Due sixty seconds before the service's clock, so being too early is not what stops this
    // post.
    held.schedule(transfersNow.addSecs(-60), {kelvast::team::TeamPlatform::instagram}, QStringLiteral("anna@firma.de"),
                  transfersNow);
    // Claimed ten seconds before the service's clock by another holder and still running, so this
    // computer cannot take it.
    held.claim(QStringLiteral("chef@firma.de · Studio"), transfersNow.addSecs(-10), 600);
    storePost(held);
    // The list still holds the files of the first publish and would hide that nothing is handed
    // over this time.
    handed.clear();
    graph.clearLog();
    settle(team->publishNow(held, connection));
    EXPECT_EQ(team->message(), kelvast::team::TeamError::leaseHeld(QStringLiteral("chef@firma.de · Studio")).message());
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_FALSE(graph.requests("GET", "project.json").empty());
}

TEST_F(TeamTransfersTest, TheLeaseHolderNamesMeAndThisComputer)
{
    // The holder text is "address · computer", and each part has its own replacement when it is
    // unknown.
    const std::unique_ptr<TeamService> team = make();
    EXPECT_EQ(team->leaseHolder(connection), QStringLiteral("anna@firma.de · Werkbank"));
    TeamConnection signedOut = connection;
    signedOut.accountID = QStringLiteral("unbekannt");
    // The computer is still named when the account is not; "?" takes the place of the address.
    EXPECT_EQ(team->leaseHolder(signedOut), QStringLiteral("? · Werkbank"));

    // A computer that reports no name at all is "Rechner".
    TeamService::Environment environment;
    environment.primaryTokens = std::make_shared<kelvast::InMemoryTokenStore>();
    // Reports that no name is known, which is different from leaving the function unset.
    environment.computerName = [] { return std::optional<QString>(); };
    TeamService nameless(oneDrive, environment);
    EXPECT_EQ(nameless.leaseHolder(signedOut), QStringLiteral("? · Rechner"));
    // Publishing without an account does nothing and says nothing.
    graph.clearLog();
    // An empty post is enough here, because the missing account ends the call before the post
    // matters.
    settle(nameless.publishNow(TeamPost(), signedOut));
    EXPECT_EQ(nameless.message(), std::nullopt);
    EXPECT_TRUE(graph.requests().empty());
}

// ---- upload ----------------------------------------------------------------------

class TeamUploadTest : public TeamTransfersTest {
protected:
    // Makes an assignment with a fresh id, which the uploaded post later names as its source, and
    // a caption that has to reach the post.
    kelvast::tasks::Assignment assignment(const QString& title, kelvast::tasks::AssignmentFormat format) const
    {
        kelvast::tasks::Assignment made(QUuid::createUuid(), title, format, transfersNow);
        made.caption = QStringLiteral("Oben angekommen.");
        return made;
    }
    QString localFile(const QString& relative, const QByteArray& bytes)
    {
        // The relative path may contain folders, so two files with the same name can be prepared
        // side by side.
        const QString path = tempPath(QStringLiteral("material/") + relative);
        transfersWrite(path, bytes);
        return path;
    }
    /// The one post the drive holds besides `before`.
    std::optional<TeamPost> newPost() const
    {
        // Returns the first post found, so the test must see to it that the drive holds no other.
        // Empty if there is none.
        for (const auto& [path, content] : graph.files())
            if (QString::fromStdString(path).startsWith(layout.postsFolder()))
                return kelvast::team::codec::decode<TeamPost>(QByteArray::fromStdString(content));
        return std::nullopt;
    }
};

TEST_F(TeamUploadTest, MaterialBecomesANewPostWithVerifiedFilesAndItsFolders)
{
    // One upload with a taken folder name, a repeated file name and a name the drive does not
    // allow, followed from the files to the post and the message.
    const std::unique_ptr<TeamService> team = make();
    // Differs from "Reel" only in case and must still count as taken, so the new post gets "Reel
    // (2)".
    graph.addFolder(
        (layout.absolute(kelvast::team::ProjectLayout::rawFolderName) + QStringLiteral("/reel")).toStdString());
    const kelvast::tasks::Assignment reel = assignment(QStringLiteral("Reel"), kelvast::tasks::AssignmentFormat::reel);
    // The two IMG_1.jpg come from different folders with different content but would share one
    // remote name; "bild." is not a valid name in the drive. Two of four can be uploaded.
    const QStringList files{localFile(QStringLiteral("a/IMG_1.jpg"), "eins"), localFile(QStringLiteral("bild."), "x"),
                            localFile(QStringLiteral("b/IMG_1.jpg"), "anders"),
                            localFile(QStringLiteral("clip.mov"), "film")};
    // Has no display name, so the message has to fall back to the address.
    const kelvast::team::TeamMember nameless(QStringLiteral("lena@firma.de"), QString(),
                                             kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined);

    EXPECT_TRUE(settled(team->upload(reel, files, connection, nameless, transfersNow.addDays(3), {})));
    const QString folder = QStringLiteral("Reel (2)");
    const QString raw = layout.rawFolder(folder);
    // The first of the two files with this name is kept; the later one does not overwrite it.
    EXPECT_EQ(graph.item((raw + QStringLiteral("/IMG_1.jpg")).toStdString())->content, "eins");
    EXPECT_EQ(graph.item((raw + QStringLiteral("/clip.mov")).toStdString())->content, "film");
    EXPECT_FALSE(graph.item((raw + QStringLiteral("/bild.")).toStdString()).has_value());
    // The folders for edited and published files are made along with the post, although nothing
    // lies in them yet.
    EXPECT_TRUE(graph.item(layout.editedFolder(folder).toStdString())->folder);
    EXPECT_TRUE(graph.item(layout.publishedFolder(folder).toStdString())->folder);
    EXPECT_EQ(progressLines,
              (QStringList{QStringLiteral("Lade hoch: 1 von 4"), QStringLiteral("Lade hoch: 2 von 4"),
                           QStringLiteral("Lade hoch: 3 von 4"), QStringLiteral("Lade hoch: 4 von 4")}));
    // Progress is filed under the assignment's id, since no post exists while the files go up.
    EXPECT_FALSE(team->progress().contains(reel.id));

    const std::optional<TeamPost> post = newPost();
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(post->folder, folder);
    // Paths are relative to the project's root and name the uploaded files only, not the two
    // refused ones.
    EXPECT_EQ(post->rawAssets,
              (QStringList{QStringLiteral("01 Roh/Reel (2)/IMG_1.jpg"), QStringLiteral("01 Roh/Reel (2)/clip.mov")}));
    EXPECT_EQ(post->format, kelvast::PostFormat::reel);
    // No platforms were passed; a reel then goes to both of these.
    EXPECT_EQ(post->platforms,
              (QList<kelvast::team::TeamPlatform>{kelvast::team::TeamPlatform::instagram,
                                                  kelvast::team::TeamPlatform::tiktok}));
    // Passing an assignee makes the new post assigned at once; without one it would be shared.
    EXPECT_EQ(post->status, TeamPostStatus::assigned);
    EXPECT_EQ(post->assignee, QStringLiteral("lena@firma.de"));
    EXPECT_EQ(post->sourcePostID, reel.id);
    EXPECT_EQ(post->caption, QStringLiteral("Oben angekommen."));
    ASSERT_NE(team->state(connection), nullptr);
    // The service's memory holds the same post as the drive, without a separate refresh.
    EXPECT_EQ(team->state(connection)->posts, QList<TeamPost>{*post});

    const QString message = *team->message();
    // Taken from the naming rules themselves, so the test follows their wording and checks only
    // that it is passed on.
    const QString nameProblem = *kelvast::OneDriveNames::problem(QStringLiteral("bild."));
    EXPECT_TRUE(message.startsWith(QStringLiteral("„Reel“ ist im Projekt Sommer 26: 2 Dateien geprüft hochgeladen, "
                                                  "zugewiesen an lena@firma.de. 2 nicht: ")
                                   + nameProblem + QStringLiteral("; IMG_1.jpg: ")))
        << message.toStdString();
}

TEST_F(TeamUploadTest, FormatsPlatformsAndTheOutcomeSentences)
{
    // Each row uploads one file and checks which post format and platforms come out of the
    // assignment's format.
    struct Case {
        const char* name;
        kelvast::tasks::AssignmentFormat format;
        // An empty list leaves the choice to the service. A list that is given replaces the
        // default: the last row has TikTok alone where a reel would otherwise get two platforms.
        QList<kelvast::team::TeamPlatform> given;
        kelvast::PostFormat postFormat;
        QList<kelvast::team::TeamPlatform> platforms;
    } cases[]{
        {"photo",
         kelvast::tasks::AssignmentFormat::photo,
         {},
         kelvast::PostFormat::single,
         {kelvast::team::TeamPlatform::instagram}},
        {"carousel",
         kelvast::tasks::AssignmentFormat::carousel,
         {},
         kelvast::PostFormat::carousel,
         {kelvast::team::TeamPlatform::instagram}},
        {"story",
         kelvast::tasks::AssignmentFormat::story,
         {},
         kelvast::PostFormat::story,
         {kelvast::team::TeamPlatform::instagram}},
        {"podcast",
         kelvast::tasks::AssignmentFormat::podcast,
         {},
         kelvast::PostFormat::single,
         {kelvast::team::TeamPlatform::instagram}},
        {"reel for TikTok",
         kelvast::tasks::AssignmentFormat::reel,
         {kelvast::team::TeamPlatform::tiktok},
         kelvast::PostFormat::reel,
         {kelvast::team::TeamPlatform::tiktok}},
    };
    for (const Case& c : cases) {
        // newPost takes the first post it finds, so the one from the row before has to go. The raw
        // folders stay, but each row uses another title.
        for (const auto& [path, content] : graph.files())
            if (QString::fromStdString(path).startsWith(layout.postsFolder()))
                graph.remove(path);
        const std::unique_ptr<TeamService> team = make();
        const QString title = QString::fromUtf8(c.name);
        EXPECT_TRUE(
            settled(team->upload(assignment(title, c.format), {localFile(title + QStringLiteral("/a.jpg"), "a")},
                                 connection, std::nullopt, std::nullopt, c.given)))
            << c.name;
        const std::optional<TeamPost> post = newPost();
        ASSERT_TRUE(post.has_value()) << c.name;
        EXPECT_EQ(post->format, c.postFormat) << c.name;
        EXPECT_EQ(post->platforms, c.platforms) << c.name;
        // Nobody was named, so the post is open to the team and not assigned.
        EXPECT_EQ(post->status, TeamPostStatus::shared) << c.name;
        // "01 Roh" did not exist before the first upload made it.
        EXPECT_EQ(team->message(),
                  QStringLiteral("„") + title
                      + QStringLiteral("“ ist im Projekt Sommer 26: 1 Dateien geprüft hochgeladen."));
    }
}

TEST_F(TeamUploadTest, NothingUploadedOrNoPostFileMeansFalse)
{
    // Three ways to end without a post: nothing to upload, a post file that cannot be written, and
    // no account.
    const std::unique_ptr<TeamService> team = make();
    const kelvast::tasks::Assignment photo =
        assignment(QStringLiteral("Foto"), kelvast::tasks::AssignmentFormat::photo);
    EXPECT_FALSE(settled(team->upload(photo, {}, connection, std::nullopt, std::nullopt, {})));
    // The sentence is followed by the reasons. With no files there are none, so it ends with the
    // space.
    EXPECT_EQ(team->message(), QStringLiteral("Nichts freigegeben. "));
    EXPECT_TRUE(progressLines.isEmpty());

    EXPECT_FALSE(settled(
        team->upload(photo, {localFile(QStringLiteral("bild."), "x")}, connection, std::nullopt, std::nullopt, {})));
    EXPECT_EQ(team->message(),
              QStringLiteral("Nichts freigegeben. ") + *kelvast::OneDriveNames::problem(QStringLiteral("bild.")));
    // No folder is created when no file can go up, so the name "Foto" is still free for the next
    // try.
    EXPECT_FALSE(graph.item(layout.rawFolder(QStringLiteral("Foto")).toStdString()).has_value());

    // The post file cannot be written: the files stay, and so do the folders.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        // Matches the writing of the post file, whose path contains ".kelvast", and lets the
        // upload of the material through.
        if (request.method == "PUT" && request.target.find(".kelvast") != std::string::npos)
            return FakeGraph::Answer::error(507, "insufficientStorage", "Voll");
        return std::nullopt;
    });
    EXPECT_FALSE(settled(
        team->upload(photo, {localFile(QStringLiteral("ok.jpg"), "ok")}, connection, std::nullopt, std::nullopt, {})));
    // The beginning tells the user that the files did arrive; the reason after it comes from the
    // failed write.
    EXPECT_TRUE(team->message()->startsWith(QStringLiteral("Hochgeladen, aber der Post ließ sich nicht anlegen: ")))
        << team->message()->toStdString();
    EXPECT_EQ(graph.item((layout.rawFolder(QStringLiteral("Foto")) + QStringLiteral("/ok.jpg")).toStdString())->content,
              "ok");
    EXPECT_TRUE(graph.item(layout.editedFolder(QStringLiteral("Foto")).toStdString()).has_value());
    EXPECT_TRUE(graph.item(layout.publishedFolder(QStringLiteral("Foto")).toStdString()).has_value());
    // A post that was not saved must not appear in memory either, so no state has been created.
    EXPECT_EQ(team->state(connection), nullptr);

    TeamConnection signedOut = connection;
    signedOut.accountID = QStringLiteral("unbekannt");
    graph.clearLog();
    EXPECT_FALSE(settled(
        team->upload(photo, {localFile(QStringLiteral("ok.jpg"), "ok")}, signedOut, std::nullopt, std::nullopt, {})));
    EXPECT_EQ(team->message(), QStringLiteral("Das Konto ist nicht angemeldet."));
    // The account is checked before any work, so not even the folder names are asked for.
    EXPECT_TRUE(graph.requests().empty());
}

} // namespace quorvel::testing
