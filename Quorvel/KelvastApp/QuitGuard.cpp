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

QString informativeText(bool pauseOffered)
{
    QString text = QStringLiteral(
        "Beendest du jetzt, bleibt die angefangene Datei unfertig und wird beim nächsten Start weggeräumt. Gesichert "
        "ist nur, was schon geprüft drüben liegt.");
    // "Pause" is the today page's button of a running copy to the backup or
    // the cloud; a card import has none, so the hint is only given with it.
    if (pauseOffered)
        text += QStringLiteral(" Mit Pause hältst du sauber zwischen zwei Dateien an.");
    return text;
}

bool offersPause(AppModel* model)
{
    return model && model->protection().phase() == Protection::Phase::copying;
}

Answer ask(QWidget* parent, bool pauseOffered)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("quitGuard"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Quorvel"));
    box.setText(QStringLiteral("Quorvel sichert gerade."));
    box.setInformativeText(informativeText(pauseOffered));
    QPushButton* keep = box.addButton(QStringLiteral("Weiter sichern"), QMessageBox::RejectRole);
    QPushButton* quit = box.addButton(QStringLiteral("Trotzdem beenden"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == quit ? Answer::quitAnyway : Answer::keepSecuring;
}

bool allowsQuit(AppModel* model, QWidget* parent)
{
    if (!needsAsking(model))
        return true;
    return ask(parent, offersPause(model)) == Answer::quitAnyway;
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
