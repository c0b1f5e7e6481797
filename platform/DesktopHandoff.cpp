#include "platform/DesktopHandoff.h"

#include "platform/Keychain.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <utility>

namespace kelvast::platform::DesktopHandoff {

namespace detail_desktophandoff {

void openWithXdgOpen(const QUrl& url, QObject* context, Done done)
{
    auto* process = new QProcess;
    auto settled = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    auto settle = [settled, guard, done = std::move(done)](bool opened) {
        if (std::exchange(*settled, true) || !guard)
            return;
        done(opened);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, settle](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        settle(false);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, settle](int code, QProcess::ExitStatus status) {
        settle(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QTimer::singleShot(handlerGraceMs, process, [settle] { settle(true); });
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->start();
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

void open(const QUrl& url, QObject* context, Done done)
{
    const Opener& opener = detail_desktophandoff::state().opener;
    if (opener) {
        // Never inside this call, whatever the opener does.
        QPointer<QObject> guard(context);
        opener(url, context, [guard, done = std::move(done)](bool opened) {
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
        detail_desktophandoff::openWithXdgOpen(url, context, std::move(done));
}

Opener setOpener(Opener opener)
{
    return std::exchange(detail_desktophandoff::state().opener, std::move(opener));
}

Reporter setReporter(Reporter reporter)
{
    return std::exchange(detail_desktophandoff::state().reporter, std::move(reporter));
}

void report(Missing what, const QString& detail)
{
    const QString text = sentence(what, detail);
    if (const Reporter& reporter = detail_desktophandoff::state().reporter)
        reporter(what, text);
    else
        qWarning("%s", qPrintable(text));
}

} // namespace kelvast::platform::DesktopHandoff
