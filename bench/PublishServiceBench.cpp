// Releasing a ten-slide carousel of 24 MP JPEGs through the publishing
// service of a running model, against a fake publishing backend on
// 127.0.0.1, beside the same release done directly in the same run:
// `Release::prepare` and `Release::run` called one after the other on the
// calling thread, with a save that only keeps the record. Interleaved
// rounds, medians.
//
// Targets: the longest stretch of GUI-thread work while the service
// releases stays below one frame (16.7 ms), and the whole release takes at
// most 1.1 × the direct one (the service adds no serial waits: the
// preparation and every request run off the GUI thread, each save is one
// hop to it).
//
// Usage: bench_PublishService
#include "BenchSupport.h"
#include "CameraPicture.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/PublishService/PublishService.h"

#include "KelvastCloud/MorvaneAccountStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "files/FileFingerprinter.h"
#include "platform/Defaults.h"
#include "publish/PublishClient.h"
#include "publish/Release.h"
#include "testsupport/LocalServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <string>

namespace detail_publishservicebench {

using namespace kelvast;

// Sets the number of scripted upload slots, of picture files and of post pages alike, so a post
// with n pages finds n slots.
constexpr int pageCount = 10;
// Stall seconds are divided by this, so a figure of 1.0 means one frame of about 16.7 ms.
constexpr double frameSeconds = 1.0 / 60;

/// The account service: every request succeeds with one token.
class BenchAccountHTTP : public HTTPClient {
public:
    // The request is not looked at beyond its URL, which is echoed back. Nothing goes out over the
    // network, so the account addresses with port 9 further down need no listener.
    HTTPReply send(const HTTPRequest& request, std::stop_token) const override
    {
        HTTPReply reply;
        reply.response.url = request.url;
        reply.response.status = 200;
        reply.body = R"({"token":"tok-konto"})";
        return reply;
    }
    HTTPDownload download(const HTTPRequest&, std::stop_token) const override { return {}; }
};

/// The backend's ready call carries the job id the release picks: answered
/// here, everything else goes to the fake backend.
class BenchDesk : public HTTPClient {
public:
    explicit BenchDesk(std::shared_ptr<const HTTPClient> inner) : m_inner(std::move(inner)) {}
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override
    {
        // The path is taken out of the URL first, so a query string would not spoil the suffix
        // match. Both conditions must hold: a GET on the same path still goes to the inner client.
        if (request.method == "POST" && QUrl(request.url).path().endsWith(QLatin1String("/ready"))) {
            HTTPReply reply;
            reply.response.url = request.url;
            reply.response.status = 204;
            return reply;
        }
        return m_inner->send(request, stop);
    }
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_inner->download(request, stop);
    }

private:
    std::shared_ptr<const HTTPClient> m_inner;
};

class BenchLibrary : public quorvel::LibraryStore {
public:
    // Puts the store straight into its ready state with a folder and a first generation. Nothing
    // else would do so here, because refresh() is overridden to do nothing.
    explicit BenchLibrary(const QString& folder)
    {
        m_folder = folder;
        m_state = State::ready;
        m_generation = 1;
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchMonitor : public quorvel::VolumeMonitor {
public:
    BenchMonitor() : VolumeMonitor(Scan{}) {}
    void rescan() override {}
};

class BenchServices : public quorvel::AppServices {
public:
    // Read when makeLibraryStore() runs, so it has to be set before the model is built on these
    // services.
    QString libraryFolder;
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<BenchMonitor>(); }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        return std::make_unique<BenchLibrary>(libraryFolder);
    }
    std::unique_ptr<MorvaneAccountModel> makeAccount() override
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The session is handed to an in-memory store, so the model can come up signed in without
        // a login. Its times are set relative to now, 20 days ahead and one minute back, so they
        // do not go stale with the calendar.
        const MorvaneAccountSession session{QStringLiteral("better-auth.session_token"),
                                            QStringLiteral("k1"),
                                            QStringLiteral("u1"),
                                            QStringLiteral("lena@studio.de"),
                                            now.addDays(20),
                                            now.addSecs(-60)};
        return std::make_unique<MorvaneAccountModel>(
            MorvaneAccountClient({QStringLiteral("http://127.0.0.1:9/api/auth"), QStringLiteral("http://127.0.0.1:9")},
                                 std::make_shared<BenchAccountHTTP>()),
            std::make_shared<InMemoryMorvaneAccountStore>(session), [] { return QDateTime::currentDateTimeUtc(); },
            AccountDeletionClient::live({}));
    }
};

/// Turns the event loop until the future has finished.
template <typename T> void waitFor(const QFuture<T>& future)
{
    if (future.isFinished())
        return;
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    // Connected before setFuture(), as QFutureWatcher requires: a future that finishes in between
    // would otherwise go unnoticed and the loop would not end.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // The watcher reports through this thread's event loop. Turning it also lets work run that
    // other threads have queued for the GUI thread, which a blocking wait would hold up.
    loop.exec();
}

/// Turns the event loop until `done` holds, looking every few milliseconds.
void waitUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    // Asks once directly, so a condition that already holds costs no 5 ms tick. The timer fires
    // only while the loop turns, so quit() cannot come before exec().
    if (!done())
        loop.exec();
}

} // namespace detail_publishservicebench

int main(int argc, char** argv)
{
    using namespace detail_publishservicebench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    // Declared ahead of everything that keeps files in it, so it is destroyed last and the
    // directory is removed only after its users are gone.
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library + QStringLiteral("/Exporte"));
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);

    test::LocalServer server;
    // Stored before the model exists, so the fake backend's address is in place from the model's
    // first use of the defaults.
    defaults.setString(QStringLiteral("makerServiceBase"), QString::fromStdString(server.origin()));
    std::string uploads;
    // Builds the inside of a JSON array: i = 1 gives {"key":"p1","url":…} for slot /u/1, and from
    // i = 2 on each object is preceded by a comma. The same pass scripts the PUT answer for the
    // slot.
    for (int i = 1; i <= pageCount; ++i) {
        const std::string slot = "/u/" + std::to_string(i);
        uploads += std::string(i > 1 ? "," : "") + R"({"key":"p)" + std::to_string(i) + R"(","url":")"
            + server.url(slot).toStdString() + "\"}";
        server.script("PUT", slot, {test::LocalServer::Answer::text(200, "")});
    }
    server.script("POST", "/posten/jobs",
                  {test::LocalServer::Answer::text(200, R"({"state":"uploading","uploads":[)" + uploads + "]}")
                       .header("Content-Type", "application/json")});

    const QByteArray picture = kelvast::bench::cameraJpeg(6000, 4000);
    if (picture.isEmpty()) {
        std::fprintf(stderr, "the picture could not be made\n");
        return 1;
    }
    QList<tasks::PostPage> pages;
    for (int i = 1; i <= pageCount; ++i) {
        const QString name = QStringLiteral("export-%1.jpg").arg(i);
        const QString path = library + QStringLiteral("/Exporte/") + name;
        QFile file(path);
        // The page number is appended after the JPEG data, so page 1 ends in "1" and page 10 in
        // "10". Decoders ignore bytes after the end of the image, but each file gets its own
        // digest; identical files would share one. A failed write returns -1 and is caught by the
        // same size comparison.
        if (!file.open(QIODevice::WriteOnly) || file.write(picture + QByteArray::number(i)) < picture.size()) {
            std::fprintf(stderr, "%s could not be written\n", qPrintable(path));
            return 1;
        }
        // Flushes QFile's buffer, so that the fingerprint taken next is read from the complete
        // file.
        file.close();
        const tasks::ExportRef ref{QStringLiteral("library"), *RelativePath::make(QStringLiteral("Exporte/") + name),
                                   FileFingerprinter::cachedFingerprint(path).digest};
        pages.append(tasks::PostPage({tasks::PostItem{ref, {}}}, tasks::PostLayoutKind::fill));
    }

    BenchServices services;
    services.libraryFolder = library;
    // Held by pointer so that it can be destroyed by hand at the end, while the defaults are still
    // installed.
    auto model = std::make_unique<quorvel::AppModel>(&services);
    quorvel::PublishService& publish = model->publish();
    const auto transport = std::make_shared<BenchDesk>(std::make_shared<URLSessionHTTPClient>());
    publish.setTransport(transport);
    waitUntil([&] { return model->account().isSignedIn(); });
    waitFor(model->brands().reload());
    const QFuture<std::optional<tasks::BrandProfile>> made = model->brands().createBrand(QStringLiteral("Studio"));
    waitFor(made);
    // The count is checked first because result() may not be asked of a future that ended without
    // one, for example a cancelled one.
    if (made.resultCount() == 0 || !made.result()) {
        std::fprintf(stderr, "the brand could not be made\n");
        return 1;
    }
    const QUuid brandID = made.result()->id;
    waitFor(model->brands().updateBrand(brandID, [](tasks::BrandProfile& b) {
        b.setHandle(QStringLiteral("studio.see"), tasks::Platform::instagram);
    }));
    // Scripted only now because the answer must name the id of the brand just created. The
    // username equals the handle set above.
    server.script("GET", "/posten/access",
                  {test::LocalServer::Answer::text(200,
                                                   R"({"allowed":true,"canConnect":true,"connections":[{"brandId":")"
                                                       + publish::PublishClient::pathID(brandID).toStdString()
                                                       + R"(","username":"studio.see","host":"ig"}]})")
                       .header("Content-Type", "application/json")});
    waitFor(publish.refreshAccess());
    if (!publish.access()) {
        std::fprintf(stderr, "no access\n");
        return 1;
    }
    // Copied after the handle update, so the direct release works with the finished brand too.
    const tasks::BrandProfile brand = *model->brands().brand(brandID);
    const publish::PublishAccess access = *publish.access();

    // Each call makes a post with a new id, so no round meets a post that an earlier round has
    // released. The pages are shared by all of them.
    const auto newPost = [&] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        tasks::Assignment post(QUuid::createUuid(), QStringLiteral("Zehn Seiten"), tasks::AssignmentFormat::carousel,
                               now.addDays(-2));
        post.postAt = now.addDays(1);
        post.caption = QStringLiteral("Ein Tag am See #see");
        post.brandID = brandID;
        post.status = tasks::AssignmentStatus::planned;
        post.postPages = pages;
        return post;
    };
    // Joins the relative path to the library folder: Exporte/export-1.jpg becomes
    // Bibliothek/Exporte/export-1.jpg under the temporary home.
    const publish::PostRenderer::Resolve resolve = [&library](const tasks::ExportRef& ref) -> std::optional<QString> {
        return ref.path.url(library);
    };
    // The same function produced the digests in the pages, so they match as long as the files stay
    // unchanged.
    const publish::Release::ContentHash contentHash = [](const QString& path) {
        return FileFingerprinter::cachedFingerprint(path).digest;
    };
    std::printf("%d pages of a 24 MP JPEG (%lld bytes each), backend on %s\n", pageCount, qlonglong(picture.size()),
                server.origin().c_str());

    const bench::Summary release = bench::compare(
        "release of a ten-slide carousel", bench::rounds(),
        [&] {
            const tasks::Assignment post = newPost();
            // Done before measuring, so storing the post is not timed, and waited for because
            // releasePost() is given only the id.
            waitFor(model->assignments().create(post, quorvel::AssignmentScope::solo()));
            return bench::measure([&](bench::Run& r) {
                // A heartbeat on the GUI thread: the longest gap between two
                // of its beats is the longest stretch of other work.
                QElapsedTimer sinceBeat;
                double longest = 0;
                QTimer beat;
                beat.setTimerType(Qt::PreciseTimer);
                beat.setInterval(1);
                QObject::connect(&beat, &QTimer::timeout, [&] {
                    // A 20 ms piece of work delays the next beat, so the gap reads about 20 ms, or
                    // 1.2 frames. The gap includes the timer's own interval, so an idle thread
                    // shows about 1 ms rather than zero.
                    longest = std::max(longest, double(sinceBeat.nsecsElapsed()) / 1e9);
                    sinceBeat.restart();
                });
                // Must start before the first beat, since an elapsed timer that was never started
                // has no valid reading.
                sinceBeat.start();
                beat.start();
                QElapsedTimer call;
                call.start();
                const QFuture<std::optional<QString>> done = publish.releasePost(post.id);
                // No beat can fire while this call holds the GUI thread, so its synchronous part
                // is also timed by itself.
                longest = std::max(longest, double(call.nsecsElapsed()) / 1e9);
                waitFor(done);
                // Counts the stretch after the last beat, which no further beat would report once
                // the loop has ended.
                longest = std::max(longest, double(sinceBeat.nsecsElapsed()) / 1e9);
                beat.stop();
                const std::optional<quorvel::AssignmentEntry> after = model->assignments().entry(post.id);
                // The future carries an error text, so an empty optional means success. The round
                // also needs the stored post to have reached the ready state, read back from the
                // model.
                r.ok = done.resultCount() > 0 && !done.result() && after && after->assignment.release
                    && after->assignment.release->state == tasks::PostJobState::ready;
                if (done.resultCount() > 0 && done.result())
                    std::fprintf(stderr, "release failed: %s\n", qPrintable(*done.result()));
                r.figure("longest GUI stall in frames", longest / frameSeconds);
            });
        },
        [&] {
            const tasks::Assignment post = newPost();
            const publish::PublishClient client = publish.client();
            return bench::measure([&](bench::Run& r) {
                // Written by the worker and read only after the wait below has seen it finish, so
                // neither variable needs a lock.
                tasks::PostRelease last;
                int saves = 0;
                // Runs directly on the GUI thread and blocks it. That is harmless to the figures,
                // since stalls are measured only on the service side.
                const publish::PreparedRelease prepared = publish::Release::prepare(
                    post, brand, access, false, QDateTime::currentDateTimeUtc(), resolve, contentHash);
                // The token provider waits for the GUI thread: the direct
                // release runs on a worker, the GUI thread waits for it.
                QFuture<void> ran = QtConcurrent::run([&] {
                    publish::Release::run(prepared, client, QStringLiteral("ich"), QDateTime::currentDateTimeUtc(),
                                          [&](const tasks::PostRelease& release) {
                                              last = release;
                                              ++saves;
                                          });
                });
                waitFor(ran);
                // A complete run saves exactly twice, and the record kept from the second save
                // must be ready.
                r.ok = saves == 2 && last.state == tasks::PostJobState::ready;
            });
        });

    const double stall = release.figure("longest GUI stall in frames");
    std::printf("longest GUI stall: %.2f frames of 16.7 ms\n", stall);
    // A failed round leaves the target unmet however short the stall was.
    bench::printTarget("longest GUI-thread stall below one frame", release.ok && stall < 1.0);
    bench::printTarget("release through the service at most 1.1x prepare + run directly",
                       release.ok && release.ratio <= 1.1);
    // Destroyed before the standard defaults are cleared, so its destructors still find them.
    // Clearing comes before the local defaults object goes away, which leaves no dangling pointer.
    model.reset();
    platform::Defaults::setStandard(nullptr);
    // Missed targets are only printed; the exit code 1 is kept for a setup that failed.
    return 0;
}
