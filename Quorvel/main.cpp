// Quorvel: from the camera card to the published post.
#include "Quorvel/AppIntents/IntentClient.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/KelvastApp/HandoffNotices.h"
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/KelvastApp/SingleInstance.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/AllocatorHeaps.h"
#include "core/RunDetached.h"
#include "platform/Defaults.h"
#include "platform/FirstFrame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // The start's steps are noted for the start benchmark (docs/performance).
    kelvast::platform::FirstFrame::mark("main");
    kelvast::limitAllocatorHeaps();

    // The desktop registration asks which link schemes, besides "brevlin",
    // end a provider's sign-in: one per line, nothing else, no window.
    if (argc == 2 && std::strcmp(argv[1], "--callback-schemes") == 0) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
        QCoreApplication::setOrganizationName(QStringLiteral("Brevlin"));
        kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
        defaults.setReadOnly(true);
        for (const QString& scheme : quorvel::MakerServices::callbackSchemes(defaults))
            std::printf("%s\n", scheme.toUtf8().constData());
        return 0;
    }

    // A script's or terminal's intent call: a client without display, lock
    // or settings that asks the running instance and prints its answer.
    if (argc >= 2
        && (std::strcmp(argv[1], "--intent") == 0 || std::strcmp(argv[1], "--entities") == 0
            || std::strcmp(argv[1], "--say") == 0)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
        QCoreApplication::setOrganizationName(QStringLiteral("Brevlin"));
        const quorvel::IntentClient::Output output = quorvel::IntentClient::run(
            QCoreApplication::arguments().mid(1),
            quorvel::IntentClient::Environment::standard(QCoreApplication::applicationFilePath(),
                                                         quorvel::SingleInstance::socketPath()));
        const QByteArray out = output.out.toUtf8();
        const QByteArray err = output.err.toUtf8();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
        std::fflush(nullptr);
        return output.exitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Brevlin"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    kelvast::platform::FirstFrame::mark("application");
    kelvast::reserveSharedPool();
    kelvast::platform::FirstFrame::mark("pool");

    const QStringList arguments = QApplication::arguments().mid(1);
    const std::optional<QString> socket = quorvel::SingleInstance::socketPath();

    // A running instance takes the arguments over; this start then ends.
    // Whatever else a running copy answers (a refusal, a request too long,
    // no answer in time), this start says so and ends too: only where
    // nobody listens does it become the program.
    if (socket) {
        const quorvel::SingleInstance::Forward forwarded = quorvel::SingleInstance::forward(*socket, arguments);
        if (forwarded == quorvel::SingleInstance::Forward::delivered)
            return 0;
        if (forwarded != quorvel::SingleInstance::Forward::noServer) {
            const QByteArray message = quorvel::SingleInstance::failureMessage(forwarded).toUtf8() + '\n';
            std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
            std::fflush(stderr);
            return 2;
        }
    }

    // Nobody listens. The lock decides whether this process may write: a
    // process that does not hold it changes neither settings nor files.
    const bool holdsLock = quorvel::SupportFile::instanceLockState() == quorvel::LockState::held;
    // A background start exists to answer the channel: when another
    // instance holds the lock (one that is still coming up), it has nothing
    // to do.
    const bool background = arguments.contains(QStringLiteral("--background"));
    if (background && !holdsLock)
        return 0;
    if (!holdsLock)
        kelvast::platform::Defaults::standard().setReadOnly(true);
    kelvast::platform::FirstFrame::mark("single instance and lock");

    // Settings are written a moment after they change; what changed just
    // before quitting is written on the way out.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { kelvast::platform::Defaults::standard().sync(); });

    quorvel::AppLook::apply(app);
    quorvel::AppLook::keepModalWindowsActive(app);
    quorvel::AppLook::loadQtTranslations(&app);
    kelvast::platform::FirstFrame::mark("look and translations");
    quorvel::Font::registerAppFonts();
    kelvast::platform::FirstFrame::mark("fonts");
    quorvel::ReduceMotion::followPortal();
    QApplication::setFont(quorvel::Font::text(13));
    kelvast::platform::FirstFrame::mark("motion");

    // A hand-off the desktop does not take (no browser, no file manager)
    // is told at once.
    quorvel::HandoffNotices::install();

    quorvel::KelvastApp application;
    // A termination signal from here on ends the program cleanly, even one
    // that comes while the window is being built (it waits in a pipe for the
    // event loop): nothing a later start or a script can see of this
    // instance, its socket above all, exists before.
    application.quitOnSignals();
    // Listening before the model is built: an intent call that started this
    // instance is taken at once and answered once the model is there.
    if (socket && holdsLock)
        application.listen(*socket);
    kelvast::platform::FirstFrame::mark("listening");
    // A background start (an intent call's) keeps the window in the tray.
    application.start(background);
    if (!socket)
        quorvel::AppNotices::shared().addMessage(quorvel::SingleInstance::noRuntimeFolderMessage());
    const QStringList links = quorvel::SingleInstance::linksIn(
        arguments, quorvel::MakerServices::callbackSchemes(kelvast::platform::Defaults::standard()));
    if (!links.isEmpty())
        application.open(links);
    // The start check of CI (docs/building.md): show the window, then quit.
    // "library" waits for the stored library as well; "settled" (or
    // "settled:<seconds>") keeps running until 30 s (or the seconds given)
    // after the first frame and prints the memory held then.
    if (qEnvironmentVariableIsSet("QUORVEL_QUIT_AFTER_START")) {
        const QString quit = qEnvironmentVariable("QUORVEL_QUIT_AFTER_START");
        int settledMs = 0;
        if (quit == QLatin1String("settled"))
            settledMs = 30000;
        else if (quit.startsWith(QLatin1String("settled:")))
            settledMs = std::max(1, quit.mid(8).toInt()) * 1000;
        // Settled, the library may take the whole span to be shown (under a
        // profiler that slows every allocation).
        application.quitOnceShown(std::max(10000, settledMs), quit == QLatin1String("library"), settledMs);
    }
    kelvast::platform::FirstFrame::mark("event loop");
    const int result = app.exec();
    // However it was quit, the running copies stop now.
    return quorvel::KelvastApp::leave(result, quorvel::KelvastApp::quitWaitMs);
}
