// Running a prepared release against the fake backend with a save that
// records every stored release: the steps in order, the clean-up after a
// failed step, and the last-resort withdrawal.

#include "PostFixtures.h"
#include "PublishTestSupport.h"

#include "publish/Release.h"

#include "core/PosixError.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvast::publish {

namespace detail_releaseruntest {

using tasks::PostJobState;
using tasks::PostRelease;

/// One request as the transport sent it.
struct Sent {
    std::string method;
    std::string path;
    QByteArray body;
};

/// The transport of the release tests: sends everything to the fake backend
/// and logs it in order, except the withdrawal (a DELETE, which the fake
/// backend refuses to take), which `withdrawal` answers.
class BackendDesk : public HTTPClient {
public:
    explicit BackendDesk(std::shared_ptr<const HTTPClient> inner) : m_inner(std::move(inner)) {}

    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override
    {
        {
            std::lock_guard lock(m_mutex);
            m_sent.push_back({request.method.toStdString(), QUrl(request.url).path().toStdString(), request.body});
        }
        if (request.method == "DELETE") {
            HTTPReply reply;
            reply.response.url = request.url;
            reply.response.status = 204;
            if (withdrawal)
                withdrawal(reply);
            return reply;
        }
        return m_inner->send(request, stop);
    }
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_inner->download(request, stop);
    }

    std::vector<Sent> sent() const
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_sent.clear();
    }
    std::vector<std::string> log() const
    {
        std::vector<std::string> lines;
        for (const Sent& s : sent())
            lines.push_back(s.method + " " + s.path);
        return lines;
    }

    /// Shapes (or throws instead of) the answer to a withdrawal; by default
    /// 204, taken back.
    std::function<void(HTTPReply&)> withdrawal;

private:
    std::shared_ptr<const HTTPClient> m_inner;
    mutable std::mutex m_mutex;
    mutable std::vector<Sent> m_sent;
};

/// How the withdrawal after a failure is answered.
enum class Withdrawal { takenBack, alreadyOnline, refused, unreachable };

const QString offlineText = QStringLiteral("Keine Verbindung. Versuch es gleich noch mal.");

} // namespace detail_releaseruntest

class ReleaseRun : public test::BackendFixture {
public:
    using LocalServer = kelvast::test::LocalServer;
    using test::BackendFixture::answer;
    using test::BackendFixture::server;
    using BackendDesk = detail_releaseruntest::BackendDesk;
    using PostJobState = tasks::PostJobState;
    using PostRelease = tasks::PostRelease;
    using Sent = detail_releaseruntest::Sent;
    using Withdrawal = detail_releaseruntest::Withdrawal;

    static constexpr const char* jobText = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";

    ReleaseRun()
    {
        desk = std::make_shared<BackendDesk>(http);
        http = desk;
        prepared.jobID = id(jobText);
        prepared.pages = {QByteArray("jpeg-eins"), QByteArray("jpeg-zwei"), QByteArray("jpeg-drei")};
        prepared.job.id = prepared.jobID;
        prepared.job.assignmentId = QUuid::createUuid();
        prepared.job.brandId = QUuid::createUuid();
        prepared.job.postAt = test::posts::testNow().addDays(1);
        prepared.job.kind = QStringLiteral("carousel");
        prepared.job.caption = QStringLiteral("Goldener Herbst");
        for (const QByteArray& page : prepared.pages)
            prepared.job.pages.append({std::nullopt, page.size(), std::nullopt});
    }

    /// The creation answers `state` with an upload slot per path.
    void createAnswers(const std::string& state, const std::vector<std::string>& addresses)
    {
        std::string uploads;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const std::string key = "p" + std::to_string(i + 1);
            const std::string url = server.url(addresses[i]).toStdString();
            uploads += std::string(i ? "," : "") + "{\"key\":\"" + key + "\",\"url\":\"" + url + "\"}";
        }
        answer("POST", "/posten/jobs", 200, R"({"state":")" + state + R"(","uploads":[)" + uploads + "]}");
    }

    /// Three slots, each taking its upload, and the job marked ready.
    void backendTakesAll()
    {
        createAnswers("uploading", {"/u/1", "/u/2", "/u/3"});
        for (const char* slot : {"/u/1", "/u/2", "/u/3"})
            server.script("PUT", slot, {LocalServer::Answer::text(200, "")});
        server.script("POST", readyPath(), {LocalServer::Answer::text(204, "")});
    }

    /// The second upload loses its connection.
    void secondUploadDrops()
    {
        LocalServer::Answer cut = LocalServer::Answer::text(200, std::string(100, 'x'));
        cut.dropAfter = 0;
        server.script("PUT", "/u/2", {cut});
    }

    void withdrawalIs(Withdrawal how)
    {
        desk->withdrawal = [how](HTTPReply& reply) {
            switch (how) {
            case Withdrawal::takenBack:
                return;
            case Withdrawal::alreadyOnline:
                reply.response.status = 409;
                reply.body = R"({"code":"PUBLISHED","message":"Schon online."})";
                return;
            case Withdrawal::refused:
                reply.response.status = 500;
                return;
            case Withdrawal::unreachable:
                throw std::runtime_error("connection refused");
            }
        };
    }

    static std::string readyPath() { return std::string("/posten/jobs/") + jobText + "/ready"; }
    static std::string jobPath() { return std::string("/posten/jobs/") + jobText; }

    /// Stores every release it is given; the call numbered `failAt` (from
    /// 1) throws `failure` instead.
    Release::Save recordingSave(int failAt = 0, std::function<void()> failure = {})
    {
        return [this, failAt, failure](const PostRelease& release) {
            ++saveCalls;
            if (saveCalls == failAt)
                failure();
            saved.push_back(release);
        };
    }

    PostRelease releaseAt(PostJobState state, std::optional<QString> error = std::nullopt) const
    {
        return PostRelease{prepared.jobID, me,           test::posts::testNow(), state,
                           std::nullopt,   std::nullopt, std::move(error)};
    }

    std::shared_ptr<BackendDesk> desk;
    PreparedRelease prepared;
    const QString me = QStringLiteral("lena@studio.de");
    std::vector<PostRelease> saved;
    int saveCalls = 0;
};

TEST_F(ReleaseRun, SavesUploadingThenUploadsEveryPictureAndSavesReady)
{
    using namespace detail_releaseruntest;
    backendTakesAll();
    Release::run(prepared, client(), me, test::posts::testNow(), recordingSave());

    EXPECT_EQ(saved, (std::vector<PostRelease>{releaseAt(PostJobState::uploading), releaseAt(PostJobState::ready)}));
    EXPECT_EQ(
        desk->log(),
        (std::vector<std::string>{"POST /posten/jobs", "PUT /u/1", "PUT /u/2", "PUT /u/3", "POST " + readyPath()}));
    const std::vector<Sent> sent = desk->sent();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sent[std::size_t(i) + 1].body, prepared.pages[i]);
    // The job body names the job the release records.
    EXPECT_NE(sent[0].body.indexOf(QByteArray("A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D")), -1);
}

TEST_F(ReleaseRun, ACreationThatIsNotUploadingIsSavedAndNothingUploaded)
{
    using namespace detail_releaseruntest;
    createAnswers("ready", {"/u/1", "/u/2", "/u/3"});
    Release::run(prepared, client(), me, test::posts::testNow(), recordingSave());

    EXPECT_EQ(saved, (std::vector<PostRelease>{releaseAt(PostJobState::uploading), releaseAt(PostJobState::ready)}));
    EXPECT_EQ(desk->log(), (std::vector<std::string>{"POST /posten/jobs"}));
}

TEST_F(ReleaseRun, MorePicturesThanSlotsUploadsAsManyAsBothHave)
{
    using namespace detail_releaseruntest;
    backendTakesAll();
    createAnswers("uploading", {"/u/1", "/u/2"});
    Release::run(prepared, client(), me, test::posts::testNow(), recordingSave());

    EXPECT_EQ(desk->log(),
              (std::vector<std::string>{"POST /posten/jobs", "PUT /u/1", "PUT /u/2", "POST " + readyPath()}));
    EXPECT_EQ(saved.back(), releaseAt(PostJobState::ready));
}

TEST_F(ReleaseRun, AFailedFirstSaveSendsNothing)
{
    using namespace detail_releaseruntest;
    backendTakesAll();
    EXPECT_EQ(failureOf<PosixError>([&] {
                  Release::run(prepared, client(), me, test::posts::testNow(),
                               recordingSave(1, [] { throw PosixError(ENOSPC); }));
              }),
              PosixError(ENOSPC));
    EXPECT_TRUE(desk->log().empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(saved.empty());
}

TEST_F(ReleaseRun, AFailedStepIsWithdrawnRecordedAndThrown)
{
    using namespace detail_releaseruntest;
    const QString general = QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden.");
    const std::vector<std::string> untilSecondUpload{"POST /posten/jobs", "PUT /u/1", "PUT /u/2",
                                                     "DELETE " + jobPath()};
    const std::vector<std::string> throughReady{"POST /posten/jobs",   "PUT /u/1",           "PUT /u/2", "PUT /u/3",
                                                "POST " + readyPath(), "DELETE " + jobPath()};
    struct Case {
        const char* what;
        std::function<void(ReleaseRun&)> script;
        Withdrawal withdrawal;
        /// The save call that throws (0: none) and what it throws.
        int failingSave;
        std::function<void()> saveFailure;
        /// The release saved after the first one; absent: nothing more.
        std::optional<PostJobState> lastState;
        QString error;
        std::vector<std::string> log;
        /// Checks the thrown failure.
        std::function<void(const std::exception_ptr&)> thrown;
    };
    const auto throwsPublish = [](PublishError expected) {
        return [expected](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const PublishError& e) {
                EXPECT_EQ(e, expected);
            } catch (...) {
                ADD_FAILURE() << "another error";
            }
        };
    };
    const PublishError offline(PublishError::Case::offline);
    const std::vector<Case> cases = {
        {"the second upload drops, the job is taken back",
         [](ReleaseRun& f) { f.secondUploadDrops(); },
         Withdrawal::takenBack,
         0,
         {},
         PostJobState::withdrawn,
         offlineText,
         untilSecondUpload,
         throwsPublish(offline)},
        {"the second upload drops, the post is already online",
         [](ReleaseRun& f) { f.secondUploadDrops(); },
         Withdrawal::alreadyOnline,
         0,
         {},
         std::nullopt,
         QString(),
         untilSecondUpload,
         throwsPublish(offline)},
        {"the second upload drops, the withdrawal is refused",
         [](ReleaseRun& f) { f.secondUploadDrops(); },
         Withdrawal::refused,
         0,
         {},
         PostJobState::uploading,
         offlineText,
         untilSecondUpload,
         throwsPublish(offline)},
        {"the second upload drops, the backend cannot be reached for the withdrawal",
         [](ReleaseRun& f) { f.secondUploadDrops(); },
         Withdrawal::unreachable,
         0,
         {},
         PostJobState::uploading,
         offlineText,
         untilSecondUpload,
         throwsPublish(offline)},
        {"the withdrawn release cannot be saved: ignored, the upload's failure thrown",
         [](ReleaseRun& f) { f.secondUploadDrops(); }, Withdrawal::takenBack, 2, [] { throw PosixError(EIO); },
         std::nullopt, QString(), untilSecondUpload, throwsPublish(offline)},
        {"the creation is refused",
         [](ReleaseRun& f) { f.answer("POST", "/posten/jobs", 409, R"({"code":"RUNNING","message":"x"})"); },
         Withdrawal::takenBack,
         0,
         {},
         PostJobState::withdrawn,
         QStringLiteral("Wird gerade gepostet."),
         {"POST /posten/jobs", "DELETE " + jobPath()},
         throwsPublish(PublishError(PublishError::Case::running))},
        {"the ready call is refused",
         [](ReleaseRun& f) {
             f.server.script("POST", readyPath(),
                             {LocalServer::Answer::text(403, R"({"code":"NOT_ALLOWED","message":"x"})")});
         },
         Withdrawal::takenBack,
         0,
         {},
         PostJobState::withdrawn,
         QStringLiteral("Posten ist für dieses Konto noch nicht eingerichtet."),
         throughReady,
         throwsPublish(PublishError(PublishError::Case::notAllowed))},
        {"the save of ready fails with an error of ours", [](ReleaseRun&) {}, Withdrawal::takenBack, 2,
         [] { throw PosixError(ENOSPC); }, PostJobState::withdrawn, PosixError(ENOSPC).message(), throughReady,
         [](const std::exception_ptr& error) {
             try {
                 std::rethrow_exception(error);
             } catch (const PosixError& e) {
                 EXPECT_EQ(e, PosixError(ENOSPC));
             } catch (...) {
                 ADD_FAILURE() << "another error";
             }
         }},
        {"the save of ready fails with a foreign error", [](ReleaseRun&) {}, Withdrawal::takenBack, 2,
         [] { throw std::runtime_error("database locked"); }, PostJobState::withdrawn, general, throughReady,
         [](const std::exception_ptr& error) {
             try {
                 std::rethrow_exception(error);
             } catch (const std::runtime_error& e) {
                 EXPECT_STREQ(e.what(), "database locked");
             } catch (...) {
                 ADD_FAILURE() << "another error";
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh script, log and record for each case.
        server.clearLog();
        desk->clear();
        saved.clear();
        saveCalls = 0;
        backendTakesAll();
        c.script(*this);
        withdrawalIs(c.withdrawal);

        std::exception_ptr thrown;
        try {
            Release::run(prepared, client(), me, test::posts::testNow(), recordingSave(c.failingSave, c.saveFailure));
        } catch (...) {
            thrown = std::current_exception();
        }
        ASSERT_TRUE(thrown) << "no failure";
        c.thrown(thrown);
        std::vector<PostRelease> expected{releaseAt(PostJobState::uploading)};
        if (c.lastState)
            expected.push_back(releaseAt(*c.lastState, c.error));
        EXPECT_EQ(saved, expected);
        EXPECT_EQ(desk->log(), c.log);
    }
}

TEST_F(ReleaseRun, GivingUpWithdrawsAndRecordsButNeverThrows)
{
    using namespace detail_releaseruntest;
    const QString reason = QStringLiteral("Ein Bild ließ sich nicht hochladen.");
    const struct {
        const char* what;
        Withdrawal withdrawal;
        int failingSave;
        std::vector<PostRelease> expected;
    } cases[] = {
        {"taken back", Withdrawal::takenBack, 0, {releaseAt(PostJobState::withdrawn, reason)}},
        {"already online", Withdrawal::alreadyOnline, 0, {}},
        {"refused", Withdrawal::refused, 0, {releaseAt(PostJobState::uploading, reason)}},
        {"unreachable", Withdrawal::unreachable, 0, {releaseAt(PostJobState::uploading, reason)}},
        {"taken back, the save fails", Withdrawal::takenBack, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saved.clear();
        saveCalls = 0;
        withdrawalIs(c.withdrawal);
        const std::size_t before = desk->sent().size();
        PostRelease standing = releaseAt(PostJobState::uploading, QStringLiteral("früher"));
        Release::giveUp(standing, reason, client(),
                        recordingSave(c.failingSave, [] { throw std::runtime_error("database locked"); }));
        EXPECT_EQ(saved, c.expected);
        ASSERT_EQ(desk->sent().size(), before + 1);
        EXPECT_EQ(desk->log().back(), "DELETE " + jobPath());
    }
}

} // namespace kelvast::publish
