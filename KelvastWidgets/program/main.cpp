// kelvast-widgets: the Quorvel widgets on the desktop.
//
//   kelvast-widgets               shows the placed widgets; a second start
//                                 opens the first one's gallery and exits
//   kelvast-widgets --background  the same, but a second start only exits
//                                 (make run and the autostart entry use it)

#include "KelvastWidgets/GlanceStyle.h"
#include "KelvastWidgets/WidgetHost.h"
#include "KelvastWidgets/WidgetInstance.h"
#include "core/RunDetached.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    kelvast::reserveSharedPool();
    QApplication::setApplicationName(QStringLiteral("kelvast-widgets"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel Widgets"));
    QApplication::setDesktopFileName(QStringLiteral("kelvast-widgets"));
    // The windows of the widgets are the program; closing the gallery
    // leaves them on the desktop.
    QApplication::setQuitOnLastWindowClosed(false);

    const bool background = QApplication::arguments().contains(QStringLiteral("--background"));

    kelvast::WidgetInstance instance;
    switch (instance.claim()) {
    case kelvast::WidgetInstance::Claim::running:
        if (!background && !kelvast::WidgetInstance::askForGallery(instance.socketPath()))
            qWarning("Die laufenden Quorvel-Widgets antworten nicht.");
        return 0;
    case kelvast::WidgetInstance::Claim::alone:
        qWarning("Die Widgets finden keinen eigenen Laufzeitordner (XDG_RUNTIME_DIR) und laufen ohne Schutz vor "
                 "einem zweiten Start.");
        break;
    case kelvast::WidgetInstance::Claim::first:
        break;
    }

    kelvast::GlanceText::registerFonts();

    kelvast::WidgetHost host(kelvast::WidgetHost::standard());
    QObject::connect(&instance, &kelvast::WidgetInstance::galleryRequested, &host, &kelvast::WidgetHost::showGallery);
    host.start();
    return application.exec();
}
