#include "Quorvel/KelvastApp/QuitGuard.h"

#include <QCloseEvent>

#include "Quorvel/AppModel/AppModel.h"

#include <QMessageBox>
#include <QPushButton>

namespace quorvel::QuitGuard {

bool needsAsking(Protection::Phase phase, bool anyCardImporting)
{
    return phase == Protection::Phase::copying || anyCardImporting;
}

bool needsAsking(const AppModel* model)
{
    return model && model->isSecuring();
}

Answer ask(QWidget* parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Quorvel"));
    box.setText(QStringLiteral("Quorvel sichert gerade."));
    box.setInformativeText(QStringLiteral(
        "Beendest du jetzt, bleibt die angefangene Datei unfertig und wird beim nächsten Start weggeräumt. Gesichert "
        "ist nur, was schon geprüft drüben liegt. Mit Pause hältst du sauber zwischen zwei Dateien an."));
    QPushButton* keep = box.addButton(QStringLiteral("Weiter sichern"), QMessageBox::RejectRole);
    QPushButton* quit = box.addButton(QStringLiteral("Trotzdem beenden"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == quit ? Answer::quitAnyway : Answer::keepSecuring;
}

bool allowsQuit(const AppModel* model, QWidget* parent)
{
    if (!needsAsking(model))
        return true;
    return ask(parent) == Answer::quitAnyway;
}

void closeWindow(QCloseEvent* event, const std::function<bool()>& closeHides,
                 const std::function<void()>& onQuitRequested)
{
    if (!closeHides || closeHides()) {
        event->accept();
        return;
    }
    // No tray to come back through: closing the window means quitting.
    event->ignore();
    if (onQuitRequested)
        onQuitRequested();
}

} // namespace quorvel::QuitGuard
