// Quorvel: from the camera card to the published post.
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Motion.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Brevlin"));
    quorvel::Font::registerAppFonts();
    quorvel::ReduceMotion::followPortal();
    QApplication::setFont(quorvel::Font::text(13));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(1180, 800);
    window.setMinimumSize(960, 640);
    window.show();
    return app.exec();
}
