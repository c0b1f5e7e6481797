/*
 * Builds a window-modal dialog around one `SetupSheet` case and hands the confirmed choice to the
 * `AppModel`. The constructor picks the content: new cloud targets and routing embed a complete
 * sheet and return early, while the other cases get title, message, problem line and buttons, with
 * a step widget for library or backup. The step holds the pending choice; its `pendingChanged`
 * updates the button, and `takeChoice()` reads the choice back from the step when it is confirmed.
 * The members that a case does not build stay null, and the methods use this to tell the cases
 * apart.
 */
#include "Quorvel/Cards/SetupSheetView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/CloudTargetViews/NewCloudTargetSheet.h"
#include "Quorvel/SetupSteps/BackupChoiceStep.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/SetupSteps/RoutingSheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

QString SetupSheetView::message(const SetupSheet& sheet)
{
    if (sheet == SetupSheet::library())
        return QStringLiteral("Wähl einmal den Ordner auf deiner SSD.");
    // Only the step is compared here, so the case matches whichever drive the sheet carries.
    if (sheet == SetupSheet::backup() || sheet.step == SetupSheet::useAsBackup(QString()).step)
        return QStringLiteral("Wähl den Ordner für die zweite Kopie, auf einer anderen Platte als die Bibliothek.");
    return QStringLiteral("Das lässt sich hier noch nicht einrichten.");
}

SetupSheetView::SetupSheetView(SetupSheet sheet, std::function<void(const std::optional<SetupSheet>&)> replace,
                               AppModel* model, QWidget* parent, Environment environment)
    : QDialog(parent), m_sheet(std::move(sheet)), m_replace(std::move(replace)), m_model(model),
      m_environment(std::move(environment))
{
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("SetupSheetView"));
    Palette::fillWithPaper(this);
    // The early return leaves the title, message, problem and button pointers null. Callers of
    // those getters must expect that for this case and for routing.
    if (m_sheet.isNewCloudTarget()) {
        // The new-target sheet is a whole step sheet of its own.
        auto* frame = new QVBoxLayout(this);
        frame->setContentsMargins(0, 0, 0, 0);
        m_cloudTarget = new NewCloudTargetSheet(m_sheet.provider, m_sheet.iCloud, m_model, this);
        frame->addWidget(m_cloudTarget);
        connect(m_cloudTarget, &NewCloudTargetSheet::dismissRequested, this, &QDialog::accept);
        return;
    }
    if (m_sheet == SetupSheet::routing()) {
        // "Was wohin" is a whole sheet of its own; it has nothing to cancel.
        auto* frame = new QVBoxLayout(this);
        frame->setContentsMargins(0, 0, 0, 0);
        m_routing = new RoutingSheet(m_model, this);
        frame->addWidget(m_routing);
        setWindowTitle(QStringLiteral("Was wohin"));
        connect(m_routing, &RoutingSheet::dismissRequested, this, &QDialog::accept);
        return;
    }
    // The embedded sheets have returned by now, so 560 applies to library and backup, and 460 to a
    // case that only shows its message and "Schließen".
    setFixedWidth(handlesCase() ? 560 : 460);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 20);
    stack->setSpacing(8);
    const QString title = m_sheet == SetupSheet::library() ? QStringLiteral("Bibliothek wählen")
        : isBackupCase()                                   ? QStringLiteral("Backup einrichten")
                                                           : QStringLiteral("Einrichten");
    m_title = makeLabel(title, Font::text(19, 600), Palette::ink(), this);
    stack->addWidget(m_title);
    m_message = makeLabel(message(m_sheet), Font::text(14), Palette::inkMuted(), this);
    m_message->setWordWrap(true);
    stack->addWidget(m_message);
    if (m_sheet == SetupSheet::library()) {
        stack->addSpacing(8);
        m_libraryStep = new LibraryChoiceStep(m_model, this, m_environment);
        stack->addWidget(m_libraryStep);
    } else if (isBackupCase()) {
        stack->addSpacing(8);
        m_backupStep = new BackupChoiceStep(m_model, std::nullopt, this, m_environment);
        stack->addWidget(m_backupStep);
        // "Use this disk": its proposal is chosen already.
        if (m_model && m_sheet.step == SetupSheet::useAsBackup(QString()).step) {
            // The drive is looked up by path among those the step lists. When none matches,
            // nothing is preselected and the user has to pick one.
            for (const kelvast::SetupFlow::Drive& drive : m_backupStep->drives())
                if (drive.path == m_sheet.drive)
                    m_backupStep->setPending(PendingBackup(drive, m_model->library().folder()));
        }
    }
    m_problem = makeLabel(QString(), Font::text(13), Palette::alert(), this);
    m_problem->setWordWrap(true);
    m_problem->hide();
    stack->addWidget(m_problem);
    stack->addSpacing(16);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch();
    auto* cancel = new SecondaryButton(handlesCase() ? QStringLiteral("Abbrechen") : QStringLiteral("Schließen"), this);
    m_cancel = cancel;
    row->addWidget(cancel);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    if (handlesCase()) {
        auto* choose = new PrimaryButton(QStringLiteral("Übernehmen"), this);
        m_choose = choose;
        // A preselected backup drive was set before `pendingChanged` is connected below, so the
        // first state has to be read here.
        choose->setEnabled(hasChoice());
        row->addWidget(choose);
        connect(choose, &QAbstractButton::clicked, this, &SetupSheetView::takeChoice);
        // A refusal belongs to the choice that caused it, so any new choice clears it before the
        // button is updated.
        const auto follow = [this] {
            showProblem(std::nullopt);
            m_choose->setEnabled(hasChoice());
        };
        if (m_libraryStep)
            connect(m_libraryStep, &LibraryChoiceStep::pendingChanged, this, follow);
        if (m_backupStep)
            connect(m_backupStep, &BackupChoiceStep::pendingChanged, this, follow);
    }
    stack->addLayout(row);
    // The steps grow as disks are found or plugged in: the sheet follows.
    for (QWidget* step : {static_cast<QWidget*>(m_libraryStep), static_cast<QWidget*>(m_backupStep)})
        if (step)
            step->installEventFilter(this);
}

bool SetupSheetView::eventFilter(QObject* watched, QEvent* event)
{
    // Resizing waits for the next turn of the event loop, so the step has handled its own layout
    // request first. The timer is bound to this dialog and does not fire once the dialog is gone.
    // The event itself is passed on, not swallowed.
    if (event->type() == QEvent::LayoutRequest
        && (watched == m_libraryStep || watched == m_backupStep))
        QTimer::singleShot(0, this, [this] { adjustSize(); });
    return QDialog::eventFilter(watched, event);
}

bool SetupSheetView::handlesCase() const
{
    return m_sheet == SetupSheet::library() || isBackupCase() || m_sheet.isNewCloudTarget()
        || m_sheet == SetupSheet::routing();
}

bool SetupSheetView::isBackupCase() const
{
    return m_sheet == SetupSheet::backup() || m_sheet.step == SetupSheet::useAsBackup(QString()).step;
}

// Also false when no step was built, because both pointers are null then.
bool SetupSheetView::hasChoice() const
{
    return (m_libraryStep && m_libraryStep->pending()) || (m_backupStep && m_backupStep->pending());
}

void SetupSheetView::showProblem(const std::optional<QString>& problem)
{
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
}

// The embedded cloud sheet answers for itself. Otherwise a refusal on the sheet's own label takes
// precedence over a problem that the backup step reports.
std::optional<QString> SetupSheetView::problem() const
{
    if (m_cloudTarget)
        return m_cloudTarget->problem();
    if (!m_problem)
        return std::nullopt;
    // `isHidden()` reflects the explicit hide or show of the label, so the answer is also right
    // while the dialog itself is not on screen; `isVisible()` would be false then.
    if (!m_problem->isHidden())
        return m_problem->text();
    if (m_backupStep && m_backupStep->problem())
        return m_backupStep->problem();
    return std::nullopt;
}

// The step's choice is compared before and after the panel. If it is unchanged, as after picking
// the folder that was already pending, nothing is taken and the sheet stays open. This relies on
// `chooseInFinder()` having updated the choice by the time it returns.
void SetupSheetView::chooseFolder()
{
    if (m_libraryStep) {
        const std::optional<PendingLibrary> before = m_libraryStep->pending();
        m_libraryStep->chooseInFinder();
        if (m_libraryStep->pending() != before)
            takeChoice();
    } else if (m_backupStep) {
        const std::optional<PendingBackup> before = m_backupStep->pending();
        m_backupStep->chooseInFinder();
        if (m_backupStep->pending() != before)
            takeChoice();
    }
}

// Without a model or a pending choice this does nothing and the sheet stays open. At most one of
// the two steps exists, so the order of the branches does not matter.
void SetupSheetView::takeChoice()
{
    if (!m_model)
        return;
    if (m_libraryStep && m_libraryStep->pending()) {
        m_model->library().choose(m_libraryStep->pending()->url);
        accept();
    } else if (m_backupStep && m_backupStep->pending()) {
        // A returned sentence means the backup was refused. The early return keeps the dialog open
        // with the choice still pending, so the user can pick another folder.
        if (const std::optional<QString> refusal = m_model->useAsBackup(*m_backupStep->pending())) {
            showProblem(refusal);
            return;
        }
        showProblem(std::nullopt);
        accept();
    }
}

} // namespace quorvel
