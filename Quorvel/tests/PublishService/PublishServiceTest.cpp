// The publishing service in a running model over a library in a temporary
// folder: real exported JPEGs, the personal assignment store and the brand
// store, a signed-in account whose token comes from a fake account service,
// and the publishing backend faked on 127.0.0.1 (withdrawals and the ready
// call answered by the transport, which logs every request). The loop's
// clock is the test's.

#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/OpenURL.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/MorvaneAccountStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "files/FileFingerprinter.h"
#include "platform/BootClock.h"
#include "platform/WebAuthSession.h"
#include "testsupport/LocalServer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QThread>
#include <QUndoStack>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace quorvel::testing {

namespace detail_publishservicetest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostJobState;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;
using kelvast::tasks::PostRelease;
using kelvast::test::LocalServer;

// The service's idea of now, handed over in build(). Posts are dated from it: addPost() plans them
// for one day later, 21 November at 12:00 UTC, which is also the postAt in the job list of
// JobStatesComeBackOntoPersonalPostsOnce.
const QDateTime publishTestNow = QDateTime(QDate{2026, 11, 20}, QTime(12, 0), QTimeZone::utc());

// Ids are compared as plain strings in paths, queries and JSON bodies, so both sides of a
// comparison go through this one spelling, without braces and in lower case.
QString lower(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

/// The account service: every request succeeds, the token is fixed.
class PublishTestAccountHTTP : public kelvast::HTTPClient {
public:
    kelvast::HTTPReply send(const kelvast::HTTPRequest& request, std::stop_token) const override
    {
        kelvast::HTTPReply reply;
        reply.response.url = request.url;
        reply.response.status = 200;
        reply.body = R"({"token":"tok-konto"})";
        return reply;
    }
    kelvast::HTTPDownload download(const kelvast::HTTPRequest&, std::stop_token) const override { return {}; }
};

/// One request as the service sent it.
struct PublishTestSent {
    std::string method;
    std::string path;
    std::string query;
    QByteArray body;
    // Taken inside send(), so it tells which thread the transport was called on, not which thread
    // asked for the release.
    bool onGuiThread = false;
};

/// The service's transport: logs every request; answers withdrawals, the
/// Instagram disconnection and the ready call itself (the fake backend
/// takes no DELETE, and the ready path carries the job id the release
/// chooses), everything else goes to the fake backend.
class PublishTestDesk : public kelvast::HTTPClient {
public:
    explicit PublishTestDesk(std::shared_ptr<const kelvast::HTTPClient> inner) : m_inner(std::move(inner)) {}

    // Runs on worker threads while the test reads the log from the GUI thread. A request is logged
    // before its answer is chosen, so refused requests count in sent() like successful ones.
    kelvast::HTTPReply send(const kelvast::HTTPRequest& request, std::stop_token stop) const override
    {
        const QUrl url(request.url);
        const std::string path = url.path().toStdString();
        // Zero means that the desk has no answer of its own and the request goes on to the inner
        // client. A status set by a test therefore has to be other than zero.
        int status = 0;
        QByteArray body;
        {
            // The lock covers the log and the statuses a test may change meanwhile. It is released
            // before the inner client is called, so a slow request does not hold up sent() or the
            // setters.
            std::lock_guard lock(m_mutex);
            m_sent.push_back({request.method.toStdString(), path, url.query().toStdString(), request.body,
                              QThread::currentThread() == QCoreApplication::instance()->thread()});
            // Has to come before the general DELETE branch, which would otherwise answer the
            // disconnection with the withdrawal status and an empty body.
            if (request.method == "DELETE" && path == "/instagram/connect") {
                status = disconnectStatus;
                body = disconnectBody;
            } else if (request.method == "DELETE") {
                status = withdrawStatus;
            } else if (request.method == "POST" && url.path().endsWith(QLatin1String("/ready"))) {
                status = 204;
            }
        }
        if (status) {
            kelvast::HTTPReply reply;
            reply.response.url = request.url;
            reply.response.status = status;
            reply.body = body;
            return reply;
        }
        return m_inner->send(request, stop);
    }
    kelvast::HTTPDownload download(const kelvast::HTTPRequest& request, std::stop_token stop) const override
    {
        return m_inner->download(request, stop);
    }

    // Without arguments it returns the whole log. The path is matched by its beginning:
    // "/posten/jobs" also finds "/posten/jobs/<id>/ready", so a caller that wants only creations
    // has to compare the path again, as createdJobs() does. The result is a copy, which stays
    // valid while workers go on logging.
    std::vector<PublishTestSent> sent(const std::string& method = {}, const std::string& prefix = {}) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<PublishTestSent> found;
        for (const PublishTestSent& s : m_sent)
            if ((method.empty() || s.method == method) && s.path.rfind(prefix, 0) == 0)
                found.push_back(s);
        return found;
    }
    // Holds for withdrawals from the next request on, until it is set again. It takes the lock
    // because send() reads the status on a worker.
    void setWithdrawStatus(int status)
    {
        std::lock_guard lock(m_mutex);
        withdrawStatus = status;
    }
    void setDisconnect(int status, QByteArray body)
    {
        std::lock_guard lock(m_mutex);
        disconnectStatus = status;
        disconnectBody = std::move(body);
    }

private:
    std::shared_ptr<const kelvast::HTTPClient> m_inner;
    mutable std::mutex m_mutex;
    // Mutable, like the mutex, because send() is const in the client interface and still has to
    // write the log.
    mutable std::vector<PublishTestSent> m_sent;
    int withdrawStatus = 204;
    int disconnectStatus = 200;
    QByteArray disconnectBody = R"({"withdrawn":0})";
};

/// The real assignment service; it counts its updates and where they were
/// asked for.
class PublishTestAssignments : public AssignmentService {
public:
    // Counts the call before passing it on, so an update that fails later is counted too. The
    // saving itself is left to the real service, which keeps the stored posts real.
    QFuture<Assignment> update(QUuid id, Change change) override
    {
        ++updates;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offGuiThread;
        return AssignmentService::update(id, std::move(change));
    }
    // Atomic because the very case offGuiThread looks for is a call from a worker, which would
    // otherwise race with the test reading the counters.
    std::atomic<int> updates{0};
    std::atomic<int> offGuiThread{0};
};

// Keeps team notices in a list instead of showing them, each as title and body joined by a bar,
// for example "Post ging nicht raus | „Winter“: Bild zu groß".
class PublishTestNotifier : public Notifier {
public:
    PublishTestNotifier() : Notifier(std::make_unique<kelvast::platform::Notifications>()) {}
    void postTeamNotice(const QString& title, const QString& body) override { notices << title + " | " + body; }
    QStringList notices;
};

// The parts from which AppModel is built. The factories read libraryFolder and accountStore when
// they are called, so both have to be set before build(); a change to either pointer or path
// afterwards reaches only the next model.
class PublishTestServices : public AppServices {
public:
    QString libraryFolder;
    // Shared with the account model, so a test can look into the same store the model uses, or
    // save a session there and have the model restore it.
    std::shared_ptr<kelvast::InMemoryMorvaneAccountStore> accountStore;
    // Not owned: the service belongs to whoever called makeAssignments(). Each new model replaces
    // the pointer, and it must not be used once that model is gone.
    PublishTestAssignments* assignments = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        made->ready(libraryFolder, 1);
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<PublishTestAssignments>();
        assignments = made.get();
        return made;
    }
    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override
    {
        // The account's requests end in PublishTestAccountHTTP, so the addresses given here are
        // never contacted. The account runs on the real clock, unlike the publishing service,
        // which gets publishTestNow.
        return std::make_unique<kelvast::MorvaneAccountModel>(
            kelvast::MorvaneAccountClient(
                {QStringLiteral("http://127.0.0.1:9/api/auth"), QStringLiteral("http://127.0.0.1:9")},
                std::make_shared<PublishTestAccountHTTP>()),
            accountStore, [] { return QDateTime::currentDateTimeUtc(); }, kelvast::AccountDeletionClient::live({}));
    }
};

// Both dates are counted from the real clock because the account model is built with that clock.
// Dates based on the fixed publishTestNow would drift away from it as time passes.
kelvast::MorvaneAccountSession publishTestSession()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return kelvast::MorvaneAccountSession{QStringLiteral("better-auth.session_token"),
                                          QStringLiteral("k1"),
                                          QStringLiteral("u1"),
                                          QStringLiteral("lena@studio.de"),
                                          now.addDays(20),
                                          now.addSecs(-60)};
}

} // namespace detail_publishservicetest

using namespace detail_publishservicetest;

// Gives each test a signed-in model with one brand and no posts. A test then adds posts, scripts
// the backend and calls startLoop(), in the order it needs: what the first pass should find must
// be there before the loop starts.
class PublishServiceTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        libraryFolder = tempPath(QStringLiteral("Bibliothek"));
        // addPicture() writes into this folder, and QImageWriter does not create missing folders.
        ASSERT_TRUE(QDir().mkpath(libraryFolder + QStringLiteral("/Exporte")));
        // Set before build(), so the model finds the fake backend from its beginning. The origin
        // comes from the running server and is not a fixed text.
        defaults().setString(QStringLiteral("makerServiceBase"), QString::fromStdString(server.origin()));
        defaults().setString(QStringLiteral("instagramAuthorizeURL"),
                             QStringLiteral("https://instagram.example/oauth/authorize"));
        Notifier::setShared(&notifier);
        services.libraryFolder = libraryFolder;
        services.accountStore = std::make_shared<kelvast::InMemoryMorvaneAccountStore>(publishTestSession());
        build();
        // The session is restored in the background. Brands are touched only after the account
        // reports that it is signed in.
        ASSERT_TRUE(waitFor([this] { return model->account().isSignedIn(); }));
        ASSERT_EQ(futureError(model->brands().reload()), std::nullopt);
        QFuture<std::optional<kelvast::tasks::BrandProfile>> made =
            model->brands().createBrand(QStringLiteral("Studio am See"));
        // The future can finish without an error and still carry no brand, so both are checked
        // before the id is read.
        ASSERT_EQ(futureError(made), std::nullopt);
        ASSERT_TRUE(made.result());
        brandID = made.result()->id;
        // The same name that answerAccess() reports by default, so the brand's handle and its
        // connection agree unless a test changes one of them.
        setBrandHandle(brandID, QStringLiteral("studio.see"));
    }
    // The browser goes back first, since a test's replacement may point into the fixture. The
    // model goes next, while the notifier is still in place, and only then is the shared notifier
    // cleared, before the fixture member behind it is destroyed.
    void TearDown() override
    {
        kelvast::platform::WebAuthSession::setBrowser(oldBrowser);
        model.reset();
        Notifier::setShared(nullptr);
        AppCoreTest::TearDown();
    }

    // The old model is destroyed before the new one is made, so two never live side by side on the
    // same services. Transport, clock, date and pass counter belong to one PublishService and have
    // to be set again for each model.
    void build()
    {
        model.reset();
        model = std::make_unique<AppModel>(&services);
        publish().setTransport(desk);
        publish().setLoopClock([this] { return clock; }, 5);
        publish().setNow([] { return publishTestNow; });
        // Needs no context object: the connection ends with its sender, the service, which goes
        // with the model before the fixture does.
        QObject::connect(&publish(), &PublishService::passFinished, [this] { ++passes; });
    }

    PublishService& publish() { return model->publish(); }

    // Writes straight through the brand store, which leaves no step on the undo stack. An empty
    // handle removes the entry, so brandHandle() returns nothing afterwards.
    void setBrandHandle(const QUuid& brand, const QString& handle)
    {
        QFuture<bool> written = model->brands().updateBrand(brand, [handle](kelvast::tasks::BrandProfile& b) {
            b.setHandle(handle, kelvast::tasks::Platform::instagram);
        });
        EXPECT_EQ(futureError(written), std::nullopt);
    }
    // Returns nothing both for an unknown brand and for a brand without an Instagram handle.
    std::optional<QString> brandHandle(const QUuid& brand)
    {
        const auto found = model->brands().brand(brand);
        return found ? found->handle(kelvast::tasks::Platform::instagram) : std::nullopt;
    }

    /// The access names the brand connected as `studio.see`.
    void answerAccess(const QString& username = QStringLiteral("studio.see"))
    {
        // The brand id is written into the answer because the service looks up connections by
        // brand. Without a matching one, a release ends with the text that the brand is not
        // connected.
        answer("GET", "/posten/access", 200,
               R"({"allowed":true,"canConnect":true,"connections":[{"brandId":")" + lower(brandID).toStdString()
                   + R"(","username":")" + username.toStdString() + R"(","host":"ig"}]})");
    }
    // Scripts one answer, which also serves repeated requests: the access scripted once in
    // startLoop() is enough for several passes. Calling it again for the same method and path puts
    // the new answer in place, as the job list in JobStatesComeBackOntoPersonalPostsOnce does.
    void answer(const std::string& method, const std::string& path, int status, const std::string& body)
    {
        server.script(method, path,
                      {LocalServer::Answer::text(status, body).header("Content-Type", "application/json")});
    }
    /// A new loop whose first pass fetched the access.
    void startLoop()
    {
        // Scripted before start(), since the first pass runs at once and asks for the access.
        answerAccess();
        // The counter runs on across loops, so the wait compares with its value just before the
        // start and not with a fixed number.
        const int before = passes;
        publish().start();
        ASSERT_TRUE(waitFor([&] { return passes > before; }));
        // Only for the failure text: if the access did not arrive, the requests sent so far show
        // how far the pass came.
        std::string log;
        for (const PublishTestSent& s : desk->sent())
            log += s.method + " " + s.path + "; ";
        ASSERT_TRUE(publish().access()) << log;
    }
    /// The backend creates every job with one upload slot and takes it.
    void backendTakesJobs()
    {
        // The upload address points back at the fake server, so the whole path of a release can be
        // followed: POST to /posten/jobs, PUT to /u/1, then the ready call, which the desk answers
        // itself with 204.
        answer("POST", "/posten/jobs", 200,
               R"({"state":"uploading","uploads":[{"key":"p1","url":")" + server.url("/u/1").toStdString() + R"("}]})");
        server.script("PUT", "/u/1", {LocalServer::Answer::text(200, "")});
    }

    ExportRef addPicture(const QString& name)
    {
        // Writes a real JPEG and fingerprints it only after writing, because the digest is that of
        // the file on disk. The name must form a valid relative path, since the result of make()
        // is dereferenced without a check.
        const QString path = libraryFolder + QStringLiteral("/Exporte/") + name;
        QImage image(800, 1000, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 60));
        QImageWriter writer(path, "jpeg");
        EXPECT_TRUE(writer.write(image));
        return ExportRef{QStringLiteral("library"), *kelvast::RelativePath::make(QStringLiteral("Exporte/") + name),
                         kelvast::FileFingerprinter::cachedFingerprint(path).digest};
    }
    /// A planned photo post of the brand, stored in the personal store.
    QUuid addPost(const QString& title, std::function<void(Assignment&)> change = {})
    {
        // The title also names the picture: "Herbst" gives Exporte/Herbst.jpg. Two posts with the
        // same title in one test would share and overwrite one file.
        Assignment post(QUuid::createUuid(), title, AssignmentFormat::photo, publishTestNow.addDays(-3));
        post.postAt = publishTestNow.addDays(1);
        post.caption = QStringLiteral("Goldener Herbst #see");
        post.brandID = brandID;
        post.status = AssignmentStatus::planned;
        post.postPages = {PostPage({PostItem{addPicture(title + QStringLiteral(".jpg")), {}}}, PostLayoutKind::fill)};
        // Runs last and before the post is stored, so a test can replace any default, such as the
        // brand or the status, without a later update that would raise the update counter.
        if (change)
            change(post);
        EXPECT_EQ(futureError(model->assignments().create(post, AssignmentScope::solo())), std::nullopt);
        return post.id;
    }
    Assignment post(const QUuid& id) const
    {
        // Returns a copy of the current state, which does not follow later saves; tests call it
        // again after each step. A missing post fails the test and yields an empty assignment, so
        // no empty optional is dereferenced.
        const std::optional<AssignmentEntry> entry = model->assignments().entry(id);
        EXPECT_TRUE(entry);
        return entry ? entry->assignment : Assignment();
    }
    // Waits with the event loop running. A release saves on the GUI thread, which is also the
    // thread of the test, so simply blocking on the future would keep the release from finishing.
    template <typename T> T resultOf(QFuture<T> future)
    {
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        return future.result();
    }
    /// The job ids of the creation requests of a post, in order.
    QStringList createdJobs(const QUuid& post) const
    {
        QStringList ids;
        for (const PublishTestSent& s : desk->sent("POST", "/posten/jobs")) {
            // The log is searched by the beginning of the path, so the ready calls below
            // /posten/jobs are found too and have to be left out here. Repeated creations stay in
            // the list: a job sent twice appears twice.
            if (s.path != "/posten/jobs")
                continue;
            const QJsonObject job = QJsonDocument::fromJson(s.body).object();
            if (job.value(QStringLiteral("assignmentId")).toString().toLower() == lower(post))
                ids << job.value(QStringLiteral("id")).toString().toLower();
        }
        return ids;
    }

    LocalServer server;
    // Held by the fixture and by the service, and kept across build(), so the log covers all
    // models of one test.
    std::shared_ptr<PublishTestDesk> desk = std::make_shared<PublishTestDesk>(
        std::make_shared<kelvast::URLSessionHTTPClient>(std::make_shared<kelvast::HTTPSession>()));
    PublishTestNotifier notifier;
    PublishTestServices services;
    QString libraryFolder;
    /// Far behind the boot clock, so the model's own start is never due
    /// before a test starts the loop.
    double clock = -1e6;
    int passes = 0;
    QUuid brandID;
    // setBrowser() returns the browser it replaces, which TearDown() puts back. The one installed
    // here opens nothing and returns false, so a test never starts a real browser.
    kelvast::platform::WebAuthSession::Browser oldBrowser =
        kelvast::platform::WebAuthSession::setBrowser([](const QString&) { return false; });
    // Declared last and so destroyed first if TearDown() has not done it already: services, desk
    // and server outlive the model that uses them.
    std::unique_ptr<AppModel> model;
};

TEST_F(PublishServiceTest, ChecksAndPreparationFailuresLeaveThePostAsItWas)
{
    const QUuid id = addPost(QStringLiteral("Herbst"));
    const Assignment before = post(id);

    // Already under way: nothing, the message stays.
    publish().setMessage(QStringLiteral("alt"));
    // The post is marked busy before releasePost() returns, with no turn of the event loop in
    // between. That is what lets the second call recognise the running release.
    QFuture<std::optional<QString>> first = publish().releasePost(id);
    EXPECT_TRUE(publish().busy().contains(id));
    QFuture<std::optional<QString>> second = publish().releasePost(id);
    ASSERT_TRUE(second.isFinished());
    // The same empty result as for a release that went out, so the result alone does not tell a
    // caller that the second call did nothing.
    EXPECT_EQ(second.result(), std::nullopt);
    EXPECT_EQ(publish().message(), QStringLiteral("alt"));

    // No access fetched: the preparation fails on the connection.
    const QString notConnected = QStringLiteral("Diese Marke ist nicht mit Instagram verbunden.");
    EXPECT_EQ(resultOf(first), notConnected);
    EXPECT_EQ(publish().message(), notConnected);
    EXPECT_TRUE(publish().busy().isEmpty());
    EXPECT_EQ(post(id), before);

    // A post whose brand is gone: its own text, message and busy untouched.
    const QUuid orphan = addPost(QStringLiteral("Waise"), [](Assignment& p) { p.brandID = QUuid::createUuid(); });
    EXPECT_EQ(resultOf(publish().releasePost(orphan)), QStringLiteral("Der Post gehört zu keiner Marke."));
    EXPECT_EQ(publish().message(), notConnected);

    // Connected, but the picture is gone: no release before, so no give-up.
    startLoop();
    // Removed only after the access is there. Otherwise the release would end on the missing
    // connection, as above, and the missing picture would not be reached.
    ASSERT_TRUE(QFile::remove(libraryFolder + QStringLiteral("/Exporte/Herbst.jpg")));
    EXPECT_EQ(resultOf(publish().releasePost(id)),
              QStringLiteral("„Herbst.jpg“ ist nicht mehr da. Liegt der Export-Ordner noch am selben Ort?"));
    // The pictures are checked before the job is created. Nothing has reached the backend and
    // nothing has been saved, so there is no job to withdraw and the post equals its earlier copy.
    EXPECT_TRUE(desk->sent("DELETE").empty());
    EXPECT_TRUE(desk->sent("POST", "/posten/jobs").empty());
    EXPECT_EQ(post(id), before);
    EXPECT_EQ(publish().message(),
              QStringLiteral("„Herbst.jpg“ ist nicht mehr da. Liegt der Export-Ordner noch am selben Ort?"));
}

TEST_F(PublishServiceTest, AReleaseGoesOutWithItsSavesOnTheGuiThreadAndClearsTheMessage)
{
    const QUuid id = addPost(QStringLiteral("Herbst"));
    startLoop();
    backendTakesJobs();
    publish().setMessage(QStringLiteral("alt"));
    // The counter covers the model's whole life, so only the difference belongs to this release.
    const int updatesBefore = services.assignments->updates;

    EXPECT_EQ(resultOf(publish().releasePost(id)), std::nullopt);
    const Assignment released = post(id);
    ASSERT_TRUE(released.release);
    EXPECT_EQ(released.release->state, PostJobState::ready);
    EXPECT_EQ(released.release->by, model->assignments().myAddress(AssignmentScope::solo()));
    EXPECT_EQ(released.status, AssignmentStatus::readyToPost);
    EXPECT_EQ(publish().message(), std::nullopt);
    EXPECT_TRUE(publish().busy().isEmpty());
    // Saved at uploading and at ready, each through the assignment service on
    // the GUI thread, while every request went out from a worker.
    EXPECT_EQ(services.assignments->updates - updatesBefore, 2);
    EXPECT_EQ(services.assignments->offGuiThread, 0);
    const auto sent = desk->sent();
    ASSERT_FALSE(sent.empty());
    for (const PublishTestSent& s : sent)
        EXPECT_FALSE(s.onGuiThread) << s.method << " " << s.path;
    // The job id is made on this side and sent with the creation. The id stored in the post, the
    // one in the request body and the one in the ready path must therefore be the same.
    EXPECT_EQ(createdJobs(id), QStringList{lower(released.release->jobID)});
    EXPECT_EQ(desk->sent("POST", "/posten/jobs/" + lower(released.release->jobID).toStdString() + "/ready").size(), 1u);
}

TEST_F(PublishServiceTest, AFailedCreationWithdrawsTheJobAndAFailedWithdrawalIsRetriedWithTheSameJob)
{
    const QUuid taken = addPost(QStringLiteral("Herbst"));
    startLoop();
    // The message in the error body becomes the text for the user. An error without a body leads
    // to a general text instead, as AWithdrawalChangesThePostOnlyAfterTheBackendTookItBack shows.
    answer("POST", "/posten/jobs", 500, R"({"code":"KAPUTT","message":"Der Dienst streikt."})");
    const QString failure = QStringLiteral("Der Dienst streikt.");

    // The job is deleted: withdrawn with the error, back to planned.
    EXPECT_EQ(resultOf(publish().releasePost(taken)), failure);
    Assignment after = post(taken);
    ASSERT_TRUE(after.release);
    EXPECT_EQ(after.release->state, PostJobState::withdrawn);
    EXPECT_EQ(after.release->error, failure);
    EXPECT_EQ(after.status, AssignmentStatus::planned);
    EXPECT_EQ(desk->sent("DELETE", "/posten/jobs/" + lower(after.release->jobID).toStdString()).size(), 1u);
    EXPECT_EQ(publish().message(), failure);

    // The deletion fails too: the post stays uploading, and the next pass
    // of the loop sends the same job again.
    desk->setWithdrawStatus(500);
    const QUuid stuck = addPost(QStringLiteral("Winter"));
    EXPECT_EQ(resultOf(publish().releasePost(stuck)), failure);
    after = post(stuck);
    ASSERT_TRUE(after.release);
    // While the withdrawal is unconfirmed the backend may still hold the job. The post therefore
    // keeps its job id and stays at uploading, the state from which the loop resumes it.
    EXPECT_EQ(after.release->state, PostJobState::uploading);
    const QString job = lower(after.release->jobID);
    EXPECT_EQ(createdJobs(stuck), QStringList{job});

    const int before = passes;
    // Moves the test's clock by one whole interval, which makes the next pass due without waiting
    // for it.
    clock += PublishService::loopSeconds;
    ASSERT_TRUE(waitFor([&] { return passes > before; }));
    EXPECT_EQ(createdJobs(stuck), (QStringList{job, job}));
    // The withdrawn one is not picked up again.
    EXPECT_EQ(createdJobs(taken).size(), 1);
    // Creation and withdrawal are both still answered with 500, so the second try ends where the
    // first did, ready for another pass.
    EXPECT_EQ(post(stuck).release->state, PostJobState::uploading);
}

TEST_F(PublishServiceTest, APostedPostStaysPostedWhenItsResumedReleaseIsSaved)
{
    // Posted already (a reel marked as posted, or a job reported online),
    // with a release left at uploading.
    const QUuid job = QUuid::createUuid();
    const QUuid id = addPost(QStringLiteral("Herbst"), [job](Assignment& p) {
        p.status = AssignmentStatus::posted;
        p.postedAt = publishTestNow.addDays(-1);
        p.release = PostRelease{
            job,          QStringLiteral("ich"), publishTestNow.addDays(-2), PostJobState::uploading, std::nullopt,
            std::nullopt, std::nullopt};
    });
    // Has to be scripted before startLoop(), because the first pass already resumes the upload.
    backendTakesJobs();
    const int updatesBefore = services.assignments->updates;
    // The loop's first pass picks it up.
    startLoop();
    // The same two saves as for a new release, at uploading and at ready, although the post
    // already stood at uploading.
    EXPECT_EQ(services.assignments->updates - updatesBefore, 2);
    EXPECT_EQ(createdJobs(id), QStringList{lower(job)});
    // The release is at ready by now, so resuming again finds nothing to send and the number of
    // creations stays at one.
    EXPECT_EQ(futureError(publish().resumeUploads()), std::nullopt);
    EXPECT_EQ(createdJobs(id).size(), 1);
    const Assignment after = post(id);
    // An ordinary release sets readyToPost at this point. For a post that is already out, that
    // would be a step back.
    EXPECT_EQ(after.status, AssignmentStatus::posted);
    ASSERT_TRUE(after.release);
    EXPECT_EQ(after.release->jobID, job);
    EXPECT_EQ(after.release->state, PostJobState::ready);
}

TEST_F(PublishServiceTest, ReleasingSeveralPostsListsOnlyThoseThatDidNotGoOut)
{
    const QUuid one = addPost(QStringLiteral("Erster"));
    const QUuid two = addPost(QStringLiteral("Zweiter"), [](Assignment& p) { p.brandID = QUuid::createUuid(); });
    const QUuid three = addPost(QStringLiteral("Dritter"));
    startLoop();
    backendTakesJobs();

    // The failure in the middle does not stop the third post. Each text begins with the title of
    // its post, since the list itself carries no ids.
    EXPECT_EQ(resultOf(publish().releasePosts({one, two, three})),
              QStringList{QStringLiteral("„Zweiter“: Der Post gehört zu keiner Marke.")});
    EXPECT_EQ(post(one).release->state, PostJobState::ready);
    EXPECT_FALSE(post(two).release);
    EXPECT_EQ(post(three).release->state, PostJobState::ready);
}

TEST_F(PublishServiceTest, AWithdrawalChangesThePostOnlyAfterTheBackendTookItBack)
{
    const QUuid job = QUuid::createUuid();
    const QUuid id = addPost(QStringLiteral("Herbst"), [job](Assignment& p) {
        p.status = AssignmentStatus::readyToPost;
        p.release = PostRelease{job,          QStringLiteral("ich"), publishTestNow,       PostJobState::ready,
                                std::nullopt, std::nullopt,          QStringLiteral("alt")};
    });
    const QUuid unreleased = addPost(QStringLiteral("Winter"));
    // Without a release there is no job to take back: the call succeeds and sends nothing.
    EXPECT_EQ(resultOf(publish().withdrawPost(unreleased)), std::nullopt);
    EXPECT_TRUE(desk->sent("DELETE").empty());

    // Refused: the text, and the post as it was.
    desk->setWithdrawStatus(500);
    const Assignment before = post(id);
    const QString refused = QStringLiteral("Das Quorvel-Konto antwortet gerade nicht. Versuch es später noch mal.");
    EXPECT_EQ(resultOf(publish().withdrawPost(id)), refused);
    EXPECT_EQ(publish().message(), refused);
    // The request comes first and the save only after a successful answer. The other order would
    // show a post as planned while its job could still go out.
    EXPECT_EQ(post(id), before);
    EXPECT_TRUE(publish().busy().isEmpty());

    // Taken back: withdrawn without error, back to planned, message cleared.
    desk->setWithdrawStatus(204);
    EXPECT_EQ(resultOf(publish().withdrawPost(id)), std::nullopt);
    // Two requests for the same job, the refused one and the accepted one. The refusal kept the
    // job id in the post, which made the second try possible.
    EXPECT_EQ(desk->sent("DELETE", "/posten/jobs/" + lower(job).toStdString()).size(), 2u);
    const Assignment after = post(id);
    EXPECT_EQ(after.release->state, PostJobState::withdrawn);
    EXPECT_EQ(after.release->error, std::nullopt);
    EXPECT_EQ(after.status, AssignmentStatus::planned);
    EXPECT_EQ(publish().message(), std::nullopt);
}

TEST_F(PublishServiceTest, JobStatesComeBackOntoPersonalPostsOnce)
{
    const QUuid jobA = QUuid::createUuid();
    const QUuid jobB = QUuid::createUuid();
    const QDateTime earlier = publishTestNow.addDays(-5);
    // Used both to store a release and to build the expected value later, so the comparison covers
    // every field and not only the state.
    const auto releasedAs = [](const QUuid& job) {
        return PostRelease{job,          QStringLiteral("ich"), publishTestNow, PostJobState::ready,
                           std::nullopt, std::nullopt,          std::nullopt};
    };
    const QUuid a = addPost(QStringLiteral("Herbst"), [&](Assignment& p) {
        p.status = AssignmentStatus::readyToPost;
        // A post time is already there. The published job must leave it alone instead of putting
        // its own time in its place.
        p.postedAt = earlier;
        p.release = releasedAs(jobA);
    });
    const QUuid b = addPost(QStringLiteral("Winter"), [&](Assignment& p) {
        p.status = AssignmentStatus::readyToPost;
        p.release = releasedAs(jobB);
    });
    // A team project's post with a live release of its own.
    AssignmentEntry team{AssignmentScope::team(QUuid::createUuid()), post(a)};
    team.assignment.id = QUuid::createUuid();
    team.assignment.release = releasedAs(QUuid::createUuid());
    // Puts the team post directly into the list of entries, beside the personal ones. The backend
    // reports its job as published too, so an unchanged entry shows that only personal posts take
    // over job states here.
    model->assignments().setEntries(model->assignments().entries() + QList<AssignmentEntry>{team});

    // Builds one job of the backend's list. The extra text is placed just before the closing
    // brace, so it has to begin with a comma.
    const auto status = [this](const QUuid& job, const QUuid& post, const char* state, const char* extra = "") {
        return R"({"id":")" + lower(job).toStdString() + R"(","assignmentId":")" + lower(post).toStdString()
            + R"(","brandId":")" + lower(brandID).toStdString() + R"(","state":")" + state
            + R"(","postAt":"2026-11-21T12:00:00Z")" + extra + "}";
    };
    // Three jobs in one answer: the one post a is waiting for, a foreign job that names post b,
    // and the team post's own. Only the first may change anything.
    answer("GET", "/posten/jobs", 200,
           "[" + status(jobA, a, "published", R"(,"mediaId":"1789")") + "," + status(QUuid::createUuid(), b, "running")
               + "," + status(team.assignment.release->jobID, team.id(), "published") + "]");
    ASSERT_EQ(futureError(publish().fetchJobStatuses(brandID)), std::nullopt);
    ASSERT_FALSE(desk->sent("GET", "/posten/jobs").empty());
    EXPECT_EQ(desk->sent("GET", "/posten/jobs").back().query, "brand=" + lower(brandID).toStdString());
    Assignment after = post(a);
    EXPECT_EQ(after.status, AssignmentStatus::posted);
    EXPECT_EQ(after.postedAt, earlier);
    EXPECT_EQ(after.release->state, PostJobState::published);
    EXPECT_EQ(after.release->mediaID, QStringLiteral("1789"));
    // Another job of a post with a live release changes nothing.
    EXPECT_EQ(post(b).release, releasedAs(jobB));
    EXPECT_EQ(model->assignments().entry(team.id())->assignment, team.assignment);
    EXPECT_TRUE(notifier.notices.isEmpty());

    // A failed job: back to planned and one notice; the same again: nothing.
    answer("GET", "/posten/jobs", 200, "[" + status(jobB, b, "failed", R"(,"error":"Bild zu groß")") + "]");
    // In the second round the post already stands at failed with the same job, so the unchanged
    // answer changes nothing and the list still holds one notice.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(futureError(publish().fetchJobStatuses(brandID)), std::nullopt);
        EXPECT_EQ(post(b).status, AssignmentStatus::planned);
        EXPECT_EQ(post(b).release->state, PostJobState::failed);
        EXPECT_EQ(notifier.notices, QStringList{QStringLiteral("Post ging nicht raus | „Winter“: Bild zu groß")});
    }
}

TEST_F(PublishServiceTest, TheLoopRunsAtOnceThenAfterFiveMinutesOfBootClockAndFollowsTheAccount)
{
    // Counts separately from passes, because a pass of a signed-out account runs without asking
    // for the access.
    const auto accessRequests = [this] { return desk->sent("GET", "/posten/access").size(); };
    startLoop();
    EXPECT_EQ(accessRequests(), 1u);
    EXPECT_EQ(passes, 1);

    // Not before 300 seconds after the pass ended.
    clock += PublishService::loopSeconds - 1;
    (void)waitFor([] { return false; }, 100);
    EXPECT_EQ(passes, 1);
    clock += 1;
    ASSERT_TRUE(waitFor([&] { return passes == 2; }));
    EXPECT_EQ(accessRequests(), 2u);

    // Out of a suspend the boot clock jumped while the timers stood: the
    // next look at the clock runs the pass.
    clock += 3 * 3600;
    ASSERT_TRUE(waitFor([&] { return passes == 3; }));
    (void)waitFor([] { return false; }, 100);
    EXPECT_EQ(passes, 3);

    // Signed out: the next pass clears the access without asking.
    waitFor([this] { return model->account().isSignedIn(); });
    model->account().signOut();
    ASSERT_TRUE(waitFor([this] { return !model->account().isSignedIn(); }));
    clock += PublishService::loopSeconds;
    ASSERT_TRUE(waitFor([&] { return passes == 4; }));
    EXPECT_FALSE(publish().access());
    // Four passes but three requests. The access is emptied by the pass, not by the sign-out
    // itself, which is why the clock is moved first.
    EXPECT_EQ(accessRequests(), 3u);

    // Signed in again: the same loop fills it. The sign-out removes the
    // stored session on the model's storage thread; saved before that
    // removal ran, the session would be removed again and never restored.
    ASSERT_TRUE(waitFor([this] { return !services.accountStore->load(); }));
    services.accountStore->save(publishTestSession());
    // Saving into the store alone does not sign the running account in; it reads the store when
    // told to restore.
    model->account().restore();
    ASSERT_TRUE(waitFor([this] { return model->account().isSignedIn(); }));
    clock += PublishService::loopSeconds;
    ASSERT_TRUE(waitFor([&] { return passes == 5; }));
    EXPECT_TRUE(publish().access());
    EXPECT_EQ(accessRequests(), 4u);
}

TEST_F(PublishServiceTest, AStartedModelWithASignedOutAccountRunsOnePassThatSendsNothing)
{
    // Replaced before build(), because the account model receives the store when it is made.
    services.accountStore = std::make_shared<kelvast::InMemoryMorvaneAccountStore>();
    // The model from SetUp() is replaced in build(), so the count starts at zero for the new one
    // and the passes below can be compared with fixed numbers.
    passes = 0;
    build();
    EXPECT_TRUE(publish().isLooping());
    EXPECT_EQ(publish().owner(), static_cast<QObject*>(model.get()));
    // The model's own start used the boot clock; it is due at once.
    publish().setLoopClock(&kelvast::platform::BootClock::seconds, 5);
    ASSERT_TRUE(waitFor([&] { return passes == 1; }));
    (void)waitFor([] { return false; }, 100);
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(publish().access());
    // The pass ran to its end and was counted, but without a session it left out the access, the
    // jobs and the uploads alike.
    EXPECT_TRUE(desk->sent().empty());
}

// ---- Instagram ----------------------------------------------------------------------

class PublishServiceInstagramTest : public PublishServiceTest {
public:
    using PublishServiceTest::answer;

protected:
    void SetUp() override
    {
        PublishServiceTest::SetUp();
        // With the stack in place, a handle filled in by a connection can be undone, and the tests
        // can count those steps.
        model->setUndoManager(&undo);
        // The state sent here is the one in the default callback. The link that comes back has to
        // carry it to belong to the sign-in that was started.
        answer("GET", "/instagram/state", 200,
               R"({"state":"zustand-1","clientId":"ig-app","redirectUri":"https://dienst.example/ig","scopes":[]})");
        answer("POST", "/instagram/connect", 200, R"({"username":"studio.neu"})");
        // Differs from the studio.see set up for the brand, so a test can tell a handle filled in
        // by the connection from one that was there before.
        answerAccess(QStringLiteral("studio.neu"));
        // The browser follows the address; Instagram sends the user back
        // with a link that reaches the running instance.
        kelvast::platform::WebAuthSession::setBrowser([this](const QString& url) {
            opened << url;
            // An empty callback stands for a user who stays on the page: the browser has opened,
            // but no link ever comes back.
            if (callback.isEmpty())
                return true;
            // Copied, because the queued call runs later and the test may have changed the
            // callback by then. Queueing lets the browser call return before the link arrives, as
            // it would from outside, and with the model as context the call is dropped if the
            // model goes first.
            const QString link = callback;
            QMetaObject::invokeMethod(
                model.get(), [this, link] { openURL(*model, link); }, Qt::QueuedConnection);
            return true;
        });
    }

    // The brand must be in the store, since the lookup is dereferenced. The busy mark is set
    // before connectInstagram() returns and cleared when the flow ends, whether it succeeded or
    // not, so its disappearance serves as the end of the flow.
    void connectAndWait(const QUuid& brand)
    {
        publish().connectInstagram(*model->brands().brand(brand));
        EXPECT_EQ(publish().instagramBusy(), brand);
        ASSERT_TRUE(waitFor([this] { return !publish().instagramBusy(); }));
    }
    // Takes the latest request, so after a second connection it shows that one. Without a request
    // the object is empty and its values read as empty strings.
    QJsonObject connectBody() const
    {
        const auto sent = desk->sent("POST", "/instagram/connect");
        return sent.empty() ? QJsonObject() : QJsonDocument::fromJson(sent.back().body).object();
    }

    // Lives in the fixture and not in a test, so it outlasts the model, which TearDown() destroys
    // while the stack still exists.
    QUndoStack undo;
    QStringList opened;
    // The code decodes to "abc#_", and the ending "#_" is cut off before it is sent, which leaves
    // "abc" in the request body.
    QString callback = QStringLiteral("brevlin://instagram/fertig?state=zustand-1&code=abc%23_");
};

TEST_F(PublishServiceInstagramTest, ConnectingSendsTheCodeAndFillsOnlyAMissingHandle)
{
    // SetUp() gave the brand a handle. It is removed here because only a missing one is filled in.
    setBrandHandle(brandID, QString());
    ASSERT_FALSE(brandHandle(brandID));
    const int undoBefore = undo.count();
    connectAndWait(brandID);

    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery asked{QUrl(opened[0])};
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("state")), QStringLiteral("zustand-1"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("client_id")), QStringLiteral("ig-app"));
    ASSERT_FALSE(desk->sent("GET", "/instagram/state").empty());
    EXPECT_EQ(desk->sent("GET", "/instagram/state").back().query, "brand=" + lower(brandID).toStdString());
    const QJsonObject body = connectBody();
    EXPECT_EQ(body.value(QStringLiteral("code")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(body.value(QStringLiteral("state")).toString(), QStringLiteral("zustand-1"));
    EXPECT_EQ(body.value(QStringLiteral("brand")).toString(), lower(brandID));
    EXPECT_EQ(publish().instagramMessage(), std::nullopt);
    EXPECT_EQ(publish().authSession(), nullptr);
    // Waits because the handle is written by a store update of its own, which may finish after the
    // busy mark is cleared.
    EXPECT_TRUE(waitFor([this] { return brandHandle(brandID) == QStringLiteral("studio.neu"); }));
    EXPECT_EQ(undo.count(), undoBefore + 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Handle ändern"));
    // The new connection is in the access, and the brand's jobs were asked for.
    ASSERT_TRUE(publish().access());
    EXPECT_EQ(publish().access()->connections.value(0).username, QStringLiteral("studio.neu"));
    EXPECT_FALSE(desk->sent("GET", "/posten/jobs").empty());

    // A handle of its own stays, also when another account was connected.
    setBrandHandle(brandID, QStringLiteral("alt.konto"));
    connectAndWait(brandID);
    EXPECT_EQ(brandHandle(brandID), QStringLiteral("alt.konto"));
    // The count still stands at one step: setting the handle in the test adds none, and the second
    // connection had nothing to fill in.
    EXPECT_EQ(undo.count(), undoBefore + 1);
}

TEST_F(PublishServiceInstagramTest, OneConnectionAtATimeAndClosingTheSignInIsSilent)
{
    callback.clear(); // the user looks at the page and closes it
    publish().connectInstagram(*model->brands().brand(brandID));
    // The session exists only once the backend has answered with the state, so the test waits for
    // it before trying a second connection.
    ASSERT_TRUE(waitFor([this] { return publish().authSession() != nullptr; }));
    // This brand is in no store. That does not matter here, because both calls are turned away on
    // the busy mark before they send anything.
    kelvast::tasks::BrandProfile other(QUuid::createUuid(), QStringLiteral("Andere"), publishTestNow);
    publish().connectInstagram(other);
    EXPECT_EQ(publish().instagramBusy(), brandID);
    EXPECT_EQ(resultOf(publish().disconnectInstagram(other.id)), std::nullopt);
    EXPECT_EQ(desk->sent("GET", "/instagram/state").size(), 1u);
    EXPECT_TRUE(desk->sent("DELETE", "/instagram/connect").empty());

    // Closing the page is the user's own choice and leaves no message, unlike the refusal that
    // comes back in the link in FailuresOfTheFlowEndInTheBrandsMessage.
    publish().authSession()->cancel();
    ASSERT_TRUE(waitFor([this] { return !publish().instagramBusy(); }));
    EXPECT_EQ(publish().instagramMessage(), std::nullopt);
    EXPECT_EQ(publish().authSession(), nullptr);
    EXPECT_TRUE(desk->sent("POST", "/instagram/connect").empty());
}

TEST_F(PublishServiceInstagramTest, FailuresOfTheFlowEndInTheBrandsMessage)
{
    struct Case {
        const char* what;
        QString callback;
        /// Before the connection starts.
        std::function<void(PublishServiceInstagramTest&)> setUp;
        QString text;
    };
    // In the first case the error outweighs the code and matching state beside it. In the second
    // the code decodes to "#_", of which nothing is left after the ending is cut off. The third
    // fails before a browser opens and stays last, because its 503 would also meet every case
    // after it.
    const std::vector<Case> cases = {
        {"declined, even with a code",
         QStringLiteral("brevlin://instagram?error=access_denied&code=x&state=zustand-1"),
         {},
         QStringLiteral("Du hast die Anmeldung bei Instagram abgebrochen.")},
        {"no code",
         QStringLiteral("brevlin://instagram?state=zustand-1&code=%23_"),
         {},
         QStringLiteral("Instagram hat keinen Code geschickt. Verbinde noch einmal.")},
        {"the backend refuses the start", QString(),
         [](PublishServiceInstagramTest& t) { t.answer("GET", "/instagram/state", 503, ""); },
         QStringLiteral("Das Quorvel-Konto antwortet gerade nicht. Versuch es später noch mal.")},
    };
    const std::optional<QString> handle = brandHandle(brandID);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        callback = c.callback;
        if (c.setUp)
            c.setUp(*this);
        connectAndWait(brandID);
        EXPECT_EQ(publish().instagramMessage(brandID), c.text);
        EXPECT_EQ(publish().authSession(), nullptr);
        // A failed flow must not touch the handle, which is still the one from SetUp().
        EXPECT_EQ(brandHandle(brandID), handle);
    }
    // Checked over all cases together: none of them got as far as sending a code to the backend.
    EXPECT_TRUE(desk->sent("POST", "/instagram/connect").empty());
}

TEST_F(PublishServiceInstagramTest, DisconnectingTellsHowManyReleasedPostsStayBehind)
{
    const QUuid other = QUuid::createUuid();
    struct Case {
        int status;
        QByteArray body;
        std::optional<QString> text;
    };
    // The number decides the text: 0 gives none, 1 the singular and 3 the plural. The last case
    // has an error status and an empty body, which gives the general text.
    const std::vector<Case> cases = {
        {200, R"({"withdrawn":0})", std::nullopt},
        {200, R"({"withdrawn":1})", QStringLiteral("Getrennt. 1 freigegebener Post geht nicht raus.")},
        {200, R"({"withdrawn":3})", QStringLiteral("Getrennt. 3 freigegebene Posts gehen nicht raus.")},
        {500, "", QStringLiteral("Das Quorvel-Konto antwortet gerade nicht. Versuch es später noch mal.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        desk->setDisconnect(c.status, c.body);
        // Each successful round asks for the jobs again, so the log grows from case to case and
        // only the difference counts.
        const std::size_t jobsBefore = desk->sent("GET", "/posten/jobs").size();
        const std::optional<QString> returned = resultOf(publish().disconnectInstagram(brandID));
        EXPECT_EQ(publish().instagramBusy(), std::nullopt);
        EXPECT_EQ(publish().instagramMessage(brandID), c.text);
        // The message belongs to the brand it was written for; asked for any other brand, it is
        // empty.
        EXPECT_EQ(publish().instagramMessage(other), std::nullopt);
        if (c.status == 200) {
            // A successful disconnection returns nothing, even when posts stay behind: that text
            // is found only in instagramMessage(). A failure gives the same text in both places.
            EXPECT_EQ(returned, std::nullopt);
            EXPECT_EQ(desk->sent("GET", "/posten/jobs").size(), jobsBefore + 1);
        } else {
            EXPECT_EQ(returned, c.text);
        }
    }
    ASSERT_FALSE(desk->sent("DELETE", "/instagram/connect").empty());
    EXPECT_EQ(desk->sent("DELETE", "/instagram/connect").back().query, "brand=" + lower(brandID).toStdString());
}

} // namespace quorvel::testing
