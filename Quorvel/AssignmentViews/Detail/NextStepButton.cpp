/*
 * Shows the next step for one assignment and carries it out when pressed. refresh() asks the
 * display model for the step, has build() replace the control only if the step or its label
 * changed, and then settles the waiting line, the widget's own visibility and the Return
 * shortcuts. A press writes through the changes model and leaves the control as it is; the changed
 * entry comes back through the entry subscription and setEntry(), which leads to refresh() again.
 * The pointers to the button, default button, note and hand-offs all point into the current
 * control, so they are set and dropped together with it.
 */
#include "Quorvel/AssignmentViews/Detail/NextStepButton.h"

#include "Quorvel/AssignmentViews/Detail/AssignmentDetailSections.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/Calendar.h"
#include "core/RunDetached.h"
#include "core/UsageMode.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>

namespace quorvel {

namespace detail_nextstepbutton {

using kelvast::tasks::AssignmentStatus;
using NextAction = NextStepButton::NextAction;

constexpr int approveSpacing = 10;
constexpr double waitingSize = 13;

/// The status a status button moves to; none for the other steps.
std::optional<AssignmentStatus> statusOf(NextAction step)
{
    switch (step) {
    case NextAction::plan:
        return AssignmentStatus::planned;
    case NextAction::start:
        return AssignmentStatus::inProgress;
    case NextAction::finish:
        return AssignmentStatus::readyToPost;
    case NextAction::submitForReview:
        return AssignmentStatus::review;
    case NextAction::markPosted:
        return AssignmentStatus::posted;
    default:
        return std::nullopt;
    }
}

/// A text input has the focus: Return belongs to it.
bool textInputHasFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    // A combo box counts only while it is editable; otherwise it takes no typed text and Return
    // stays with the step.
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus)
        || qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus)
        || (qobject_cast<const QComboBox*>(focus) && static_cast<const QComboBox*>(focus)->isEditable());
}

} // namespace detail_nextstepbutton

NextStepButton::NextStepButton(const ContentPlanFaces& faces, AssignmentEntry entry, std::function<void()> addMaterial,
                               std::function<void(const QString&)> report, QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(std::move(entry)), m_addMaterial(std::move(addMaterial)),
      m_report(std::move(report))
{
    setObjectName(QStringLiteral("nextStepButton"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(detail_nextstepbutton::approveSpacing);
    // The label exists for the widget's whole life and is only shown or hidden; build() inserts
    // each control at index 0, in front of it.
    m_waiting = makeLabel(QString(), Font::text(detail_nextstepbutton::waitingSize), Palette::inkMuted(), this);
    m_waiting->setObjectName(QStringLiteral("nextStepWaiting"));
    m_waiting->setWordWrap(true);
    m_waiting->hide();
    m_row->addWidget(m_waiting);
    // Return and the keypad's Enter, for the whole window.
    m_return = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    // Qt treats Return and the keypad's Enter as different keys, so each needs its own shortcut;
    // both run the same check and click.
    for (QShortcut* shortcut : {m_return, m_enter}) {
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The button's enabled state is looked at here, at the moment of the key press,
            // because updateShortcut() doesn't take it into account.
            if (m_default && m_default->isEnabled() && !detail_nextstepbutton::textInputHasFocus())
                m_default->click();
        });
    }
    connect(qApp, &QApplication::focusChanged, this, &NextStepButton::updateShortcut);
    if (faces.plan) {
        faces.assignments->connectEntryChanges(this, [this] {
            if (!m_model)
                return;
            // Looks the assignment up again by its id. If it is no longer found, the last known
            // entry stays on show.
            if (const std::optional<AssignmentEntry> now = m_model.assignments()->entry(m_entry.assignment.id))
                setEntry(*now);
        });
        if (faces.workingMode)
            faces.workingMode->connectUsageModeChanges(this, [this] { refresh(); });
    }
    // Has to come last: it uses the waiting label and both shortcuts created above.
    refresh();
}

NextStepButton::~NextStepButton()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void NextStepButton::setEntry(const AssignmentEntry& entry)
{
    // An equal entry is skipped only after a first build. If refresh() had no model to work with
    // in the constructor, m_built is still false and the same entry is worked through again.
    if (entry == m_entry && m_built)
        return;
    m_entry = entry;
    refresh();
}

QString NextStepButton::markPostedLabel(const kelvast::tasks::Assignment& assignment, const WorkingModeModel& mode)
{
    // The format is tested before the profile, so a delivery reads "Abgegeben" in every usage
    // mode.
    if (assignment.format == kelvast::tasks::AssignmentFormat::delivery)
        return QStringLiteral("Abgegeben");
    if (kelvast::profile(mode.usageMode()).shows(kelvast::ModeProfile::Area::clients))
        return QStringLiteral("Als abgegeben markieren");
    return QStringLiteral("Als gepostet markieren");
}

void NextStepButton::refresh()
{
    if (!m_model)
        return;
    const std::optional<NextAction> step = m_model.display()->nextAction(m_entry);
    // Only the posted step has a label that varies while the step stays the same. When the usage
    // mode changes from a profile with clients to one without, "Als abgegeben markieren" becomes
    // "Als gepostet markieren", and this difference alone triggers a rebuild. For other steps the
    // label is empty and a mode change leaves the control alone.
    const QString label = step == NextAction::markPosted && m_model.workingMode()
        ? markPostedLabel(m_entry.assignment, *m_model.workingMode())
        : QString();
    if (!m_built || step != m_step || label != m_shownLabel) {
        m_step = step;
        m_shownLabel = label;
        build();
    } else {
        // The step is unchanged, so the control stays and keeps its focus. The hand-off buttons
        // hold an entry of their own and need the new one; the status, accept and approve buttons
        // read m_entry when pressed.
        if (m_editor)
            m_editor->setEntry(m_entry);
        if (m_edits)
            m_edits->setEntry(m_entry);
    }
    if (!m_step) {
        namespace document = kelvast::tasks::AssignmentDocument;
        const kelvast::tasks::Assignment& assignment = m_entry.assignment;
        const document::NextActionFacts facts = m_model.display()->nextActionFacts(m_entry);
        std::optional<QString> person;
        // The name stays unset without an assignee, so waiting() can tell "nobody" from a person.
        if (assignment.assignee)
            person = m_model.assignments()->personName(assignment.assignee, m_entry.scope);
        const std::optional<QString> waiting =
            document::waiting(assignment, facts.team, facts.isAssignee, person, QDateTime::currentDateTime(),
                              kelvast::Calendar::system());
        m_waiting->setText(waiting.value_or(QString()));
        m_waiting->setVisible(waiting.has_value());
    } else {
        m_waiting->hide();
    }
    // Without a step or a waiting line the control takes no room; inside
    // its row it shows again with the next one.
    const bool shows = m_step.has_value() || !m_waiting->isHidden();
    // Showing again requires a parent, since show() on a parentless widget would open it as a
    // window of its own.
    if (!shows)
        hide();
    else if (isHidden() && parentWidget())
        show();
    updateShortcut();
}

void NextStepButton::clear()
{
    // The control is hidden at once but deleted later: this can be reached from a click on one of
    // its own buttons, which must outlive the handling of that click.
    if (m_control) {
        m_row->removeWidget(m_control);
        m_control->hide();
        m_control->deleteLater();
    }
    forgetControl();
}

// All of these lead to the control or its children, so none may survive it. refresh() relies on
// null to know that there is no hand-off button to update.
void NextStepButton::forgetControl()
{
    m_control = nullptr;
    m_button = nullptr;
    m_default = nullptr;
    m_note = nullptr;
    m_editor = nullptr;
    m_edits = nullptr;
}

void NextStepButton::build()
{
    using namespace detail_nextstepbutton;
    m_built = true;
    // The step that was pressed gives way to the next one: a keyboard user
    // who pressed it goes on with the next step's button, so the focus
    // moves there before the old control leaves (which would send it
    // elsewhere in the window).
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = m_control && focus && (focus == m_control || m_control->isAncestorOf(focus));
    // Without focus to pass on, or without a next step to receive it, the old control goes right
    // away. m_control is then null, so `old` is null as well and dropOld() does nothing.
    if (!m_step || !m_model || !hadFocus)
        clear();
    // The old control stays in the row while the new one is built. The QPointer turns null if it
    // is deleted in the meantime, which dropOld() checks.
    QPointer<QWidget> old = m_control;
    forgetControl();
    const auto dropOld = [this, &old] {
        if (!old)
            return;
        m_row->removeWidget(old);
        old->hide();
        old->deleteLater();
    };
    if (!m_step || !m_model)
        return;
    const NextAction step = *m_step;
    auto* control = new QWidget(this);
    auto* row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(approveSpacing);
    // Creates the step's main button and records it as m_button. It leaves m_default alone, so
    // each case decides for itself whether Return presses the button.
    auto primary = [&](const QString& title) {
        auto* button = new PrimaryButton(title, control);
        button->setObjectName(QStringLiteral("nextStep"));
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_button = button;
        return button;
    };
    switch (step) {
    case NextAction::plan:
    case NextAction::start:
    case NextAction::finish:
    case NextAction::submitForReview:
    case NextAction::markPosted: {
        // The posted step is missing here because its title depends on format and profile; it
        // comes from m_shownLabel, which refresh() sets before calling build().
        static const QHash<int, QString> titles{{int(NextAction::plan), QStringLiteral("Einplanen")},
                                                {int(NextAction::start), QStringLiteral("Loslegen")},
                                                {int(NextAction::finish), QStringLiteral("Fertig")},
                                                {int(NextAction::submitForReview), QStringLiteral("Zur Abnahme")}};
        const QString title = step == NextAction::markPosted ? m_shownLabel : titles.value(int(step));
        QAbstractButton* button = primary(title);
        m_default = button;
        // The step is captured by value, so the button keeps to the step it was built for.
        connect(button, &QAbstractButton::clicked, this, [this, step] { press(step); });
        break;
    }
    case NextAction::accept: {
        QAbstractButton* button = primary(QStringLiteral("Annehmen"));
        button->setToolTip(
            QStringLiteral("Ich mach das: Der Auftrag ist angenommen, dann geht es mit „Loslegen“ weiter."));
        m_default = button;
        connect(button, &QAbstractButton::clicked, this, &NextStepButton::accept);
        break;
    }
    case NextAction::addMaterial: {
        // m_default stays null for this step and for the two hand-offs, so Return doesn't trigger
        // them.
        QAbstractButton* button = primary(QStringLiteral("Material hinzufügen"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (m_addMaterial)
                m_addMaterial();
        });
        break;
    }
    case NextAction::openInEditor:
        m_editor = new OpenInEditorButton(m_model.faces(), m_entry, true, m_report, control);
        // The hand-off widget creates its own button; m_button points to it so that focus can move
        // there as with any other step.
        m_button = m_editor->button();
        row->addWidget(m_editor, 0, Qt::AlignVCenter);
        break;
    case NextAction::planInEdits:
        m_edits = new OpenInEditsButton(m_model.faces(), m_entry, true, m_report, control);
        m_button = m_edits->button();
        row->addWidget(m_edits, 0, Qt::AlignVCenter);
        break;
    case NextAction::approve: {
        m_note = new VersionNoteButton(m_model.faces(), m_entry.assignment.id, control);
        // Added before the primary button, so the note button comes first in the row.
        row->addWidget(m_note, 0, Qt::AlignVCenter);
        QAbstractButton* button = primary(QStringLiteral("Abnehmen"));
        m_default = button;
        connect(button, &QAbstractButton::clicked, this, &NextStepButton::approve);
        break;
    }
    }
    m_control = control;
    m_row->insertWidget(0, control);
    // A child created after its parent was shown stays hidden until told otherwise, and it must be
    // visible before it can take the focus below.
    control->show();
    if (hadFocus && m_button)
        m_button->setFocus(Qt::OtherFocusReason);
    // Only now, with the focus on the new button, can the old control be hidden without sending
    // the focus elsewhere.
    dropOld();
}

void NextStepButton::press(NextAction step)
{
    const std::optional<kelvast::tasks::AssignmentStatus> status = detail_nextstepbutton::statusOf(step);
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    // Only the change is requested here. The control moves on when the updated entry arrives, so
    // m_step stays as it is.
    if (changes && status)
        changes->setStatus(*status, m_entry.assignment.id);
}

void NextStepButton::accept()
{
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes)
        return;
    changes->changeAssignment(m_entry.assignment.id, QStringLiteral("Annehmen"),
                              [](kelvast::tasks::Assignment& assignment, const QString& me) {
                                  // The name is trimmed and lower-cased before it is stored: "
                                  // Anna " becomes "anna".
                                  assignment.accept(me.trimmed().toLower(), QDateTime::currentDateTimeUtc());
                              });
}

void NextStepButton::approve()
{
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    // Without a version there is nothing to approve, and last() below requires a list that isn't
    // empty.
    if (!changes || m_entry.assignment.versions.isEmpty())
        return;
    // The list is sorted by number: the last is the newest.
    const qint64 number = m_entry.assignment.versions.last().number;
    // The number, id and model are copied because the work can finish after this widget shows
    // another entry or is gone. With versions 1, 2 and 3 the number stays 3, even if a version 4
    // arrives before the change is applied.
    const QUuid id = m_entry.assignment.id;
    const ContentPlanFacesPointer model = m_model;
    // The move follows whatever the approval returned; a team refuses it
    // unless the newest version is approved, and says so.
    kelvast::whenFinished(
        m_model.object(),
        changes->changeAssignment(id, QStringLiteral("Abnehmen"),
                                  [number](kelvast::tasks::Assignment& assignment, const QString& me) {
                                      assignment.approve(number, me, QDateTime::currentDateTimeUtc());
                                  }),
        [model, id](const QFuture<bool>&) {
            // The continuation uses no member of this widget, and it fetches the changes model
            // afresh, since that may be gone by the time the approval has finished.
            if (AssignmentChangesModel* later = model.assignmentChanges())
                later->setStatus(kelvast::tasks::AssignmentStatus::readyToPost, id);
        });
}

void NextStepButton::updateShortcut()
{
    // A disabled shortcut doesn't consume its key, so Return reaches the focused text input. This
    // runs on each focus change and at the end of refresh(), as both the focus and m_default
    // decide the result.
    const bool enabled = m_default != nullptr && !detail_nextstepbutton::textInputHasFocus();
    m_return->setEnabled(enabled);
    m_enter->setEnabled(enabled);
}

} // namespace quorvel
