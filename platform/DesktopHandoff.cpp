/*
 * Hands addresses, files and folders to other programs and puts failures into German sentences.
 * open passes a request either to an installed Opener or to openWithHandler, which looks the
 * program up on a pool thread and starts it back on the thread of context. openOrTell wraps that
 * and turns a failure into report, whose text comes from sentence and goes to the installed
 * Reporter or the log. Both hooks live in one State without a lock, so they are to be set and used
 * on the same thread.
 */
#include "platform/DesktopHandoff.h"

#include "platform/Keychain.h"
#include "platform/MimeApps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace kelvast::platform::DesktopHandoff {

namespace detail_desktophandoff {

// The program the desktop's rules name for the address, looked up off the
// GUI thread, then started with it here.
void openWithHandler(const QUrl& url, QObject* context, Done done)
{
    DesktopApps& apps = DesktopApps::shared();
    // QPromise can be moved but not copied; the shared pointer lets the pool task hold it after
    // this function has returned.
    auto promise = std::make_shared<QPromise<std::optional<DesktopApp>>>();
    promise->start();
    QFuture<std::optional<DesktopApp>> found = promise->future();
    // The continuation is in place before the lookup starts: on a future
    // that has already finished, then() would run it at once, inside this
    // call, when the lookup was quicker than this thread.
    found.then(context, [url, &apps, done = std::move(done)](const std::optional<DesktopApp>& app) {
        if (!app)
            qWarning("No program opens %s", qPrintable(url.isLocalFile() ? url.toLocalFile() : url.scheme()));
        // done is called without a check, so it must not be empty. Without a handler the && skips
        // the start and passes false.
        done(app && apps.openAddress(*app, url));
    });
    QThreadPool::globalInstance()->start([promise, url, &apps] {
        promise->addResult(MimeApps::handlerFor(url, apps));
        promise->finish();
    });
}

// The status of an item whose stored bytes do not decode (the keychain
// items' own, beside the keychain's statuses).
constexpr std::int32_t undecodableItem = -26275;

struct State {
    Opener opener;
    Reporter reporter;
};

State& state()
{
    static State instance;
    return instance;
}

} // namespace detail_desktophandoff

QString sentence(Missing what, const QString& detail)
{
    switch (what) {
    case Missing::browser:
        return QStringLiteral("Der Browser konnte nicht geöffnet werden. Kopier die Adresse und öffne sie in einem "
                              "Browser, dann geht die Anmeldung hier weiter.");
    case Missing::fileManager:
        if (detail.isEmpty())
            return QStringLiteral("Kein Dateimanager antwortet, darum lässt sich der Ordner nicht zeigen.");
        return QStringLiteral("Kein Dateimanager antwortet, darum lässt sich der Ordner nicht zeigen. Er liegt "
                              "unter „%1“.")
            .arg(detail);
    case Missing::audioOutput:
        return QStringLiteral("Ohne Ton: Es läuft kein Audio-Dienst (PipeWire oder PulseAudio), darum spielt das "
                              "Video stumm.");
    case Missing::webPage:
        return QStringLiteral("Kein Browser antwortet, darum lässt sich die Seite nicht öffnen. Kopier die Adresse "
                              "und öffne sie in einem Browser.");
    case Missing::address:
        return QStringLiteral("Kein Programm antwortet, darum lässt sich die Adresse nicht öffnen. Kopier sie und "
                              "öffne sie selbst.");
    case Missing::file:
        return QStringLiteral("Kein Programm antwortet, darum lässt sich die Datei nicht öffnen. Sie liegt unter "
                              "„%1“.")
            .arg(detail);
    case Missing::programStart:
        return QStringLiteral("%1 ließ sich nicht starten. Starte es selbst, dann geht es hier weiter.").arg(detail);
    case Missing::program:
        return QStringLiteral("%1 ist auf diesem Rechner nicht installiert.").arg(detail);
    // Leaves the switch for the sentence at the end, which also answers a value outside the
    // enumeration.
    case Missing::secretService:
        break;
    }
    return QStringLiteral("Kein Schlüsselbund-Dienst erreichbar (etwa GNOME-Schlüsselbund oder KWallet), darum "
                          "lässt sich nichts sicher ablegen.");
}

QString keychainProblem(std::int32_t status)
{
    using detail_desktophandoff::undecodableItem;
    switch (status) {
    case KeychainStatus::success:
        return {};
    case KeychainStatus::noBackend:
        return sentence(Missing::secretService);
    // Shares the switch with the KeychainStatus values, so it has to differ from each of them or
    // the labels clash.
    case undecodableItem:
        return QStringLiteral("Der Eintrag im Schlüsselbund-Dienst ist nicht lesbar.");
    case KeychainStatus::itemNotFound:
        return QStringLiteral("Im Schlüsselbund-Dienst fehlt der Eintrag.");
    case KeychainStatus::denied:
        return QStringLiteral("Der Schlüsselbund-Dienst hat den Zugriff abgelehnt.");
    case KeychainStatus::timedOut:
        return QStringLiteral("Der Schlüsselbund-Dienst hat nicht rechtzeitig geantwortet; vielleicht ist er "
                              "gesperrt.");
    default:
        break;
    }
    return QStringLiteral("Der Schlüsselbund-Dienst hat einen Fehler gemeldet.");
}

Missing missingFor(const QUrl& url)
{
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        // A trailing slash decides without asking the disk, so a folder that no longer exists
        // still counts as one; without the slash it would count as a file.
        return path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir() ? Missing::fileManager : Missing::file;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return Missing::webPage;
    return Missing::address;
}

QString wayOnFor(const QUrl& url)
{
    // A relative or roundabout path is straightened for display: /home/a/../b becomes /home/b.
    // Other addresses come percent-encoded, a space as %20.
    if (url.isLocalFile())
        return QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
    return url.toString(QUrl::FullyEncoded);
}

void openOrTell(const QUrl& url, QObject* context, Done done)
{
    QObject* owner = context ? context : QCoreApplication::instance();
    // The wrapper can always be called, which open requires, and so makes done optional here. The
    // report comes before done. If owner is destroyed first, neither happens.
    open(url, owner, [url, done = std::move(done)](bool opened) {
        if (!opened)
            report(missingFor(url), wayOnFor(url));
        if (done)
            done(opened);
    });
}

bool start(const DesktopApp& app, const QStringList& files)
{
    if (DesktopApps::shared().open(app, files))
        return true;
    // A program without a name is reported by its file name, so that the sentence has a subject:
    // /usr/bin/player gives player.
    report(Missing::programStart, app.name.isEmpty() ? QFileInfo(app.program).fileName() : app.name);
    return false;
}

void open(const QUrl& url, QObject* context, Done done)
{
    const Opener& opener = detail_desktophandoff::state().opener;
    if (opener) {
        // Never inside this call, whatever the opener does.
        QPointer<QObject> guard(context);
        // An opener may answer at once or later; queueing puts done in a later turn of the event
        // loop either way. Each answer queues one call, so an opener must answer once for done to
        // run once.
        opener(url, context, [guard, done = std::move(done)](bool opened) {
            // Checked here because invokeMethod needs a living object. A null context fails this
            // check from the start, and done would then never run.
            if (guard)
                QMetaObject::invokeMethod(
                    guard.data(),
                    [guard, done, opened] {
                        if (guard)
                            done(opened);
                    },
                    Qt::QueuedConnection);
        });
    } else
        detail_desktophandoff::openWithHandler(url, context, std::move(done));
}

Opener setOpener(Opener opener)
{
    return std::exchange(detail_desktophandoff::state().opener, std::move(opener));
}

Reporter setReporter(Reporter reporter)
{
    // An empty reporter brings back the log, just as an empty opener brings back openWithHandler.
    return std::exchange(detail_desktophandoff::state().reporter, std::move(reporter));
}

void report(Missing what, const QString& detail)
{
    const QString text = sentence(what, detail);
    // The detail goes along separately, because the sentences for webPage and address do not
    // contain it.
    if (const Reporter& reporter = detail_desktophandoff::state().reporter)
        reporter(what, text, detail);
    else
        qWarning("%s", qPrintable(text));
}

} // namespace kelvast::platform::DesktopHandoff
