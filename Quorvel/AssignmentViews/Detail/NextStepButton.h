#pragma once

// The one control for an assignment's next step: a status button
// ("Einplanen", "Loslegen", "Fertig", "Zur Abnahme", "Als gepostet
// markieren" …), "Annehmen", "Material hinzufügen", the editor or Edits
// hand-off, the review note button beside "Abnehmen", or, when nothing is
// to be done here, the line saying who the assignment waits for. The step
// follows the assignment as the service publishes it. The status buttons,
// "Annehmen" and "Abnehmen" are the window's default action: Return presses
// them while no text input has the focus (several such buttons in one
// window leave Return to nobody).

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "tasks/AssignmentDocument.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QShortcut;

namespace quorvel {

class OpenInEditorButton;
class OpenInEditsButton;
class VersionNoteButton;

class NextStepButton : public QWidget {
    Q_OBJECT
public:
    using NextAction = kelvast::tasks::AssignmentDocument::NextAction;

    /// `addMaterial` runs for "Material hinzufügen"; `report` receives a
    /// notice for the page that shows the button.
    NextStepButton(const ContentPlanFaces& faces, AssignmentEntry entry, std::function<void()> addMaterial,
                   std::function<void(const QString&)> report, QWidget* parent = nullptr);
    /// Stops following the focus before the widget goes (closing a window
    /// moves the focus while the widget is half gone).
    ~NextStepButton() override;
    const AssignmentEntry& entry() const { return m_entry; }
    const std::function<void()>& addMaterial() const { return m_addMaterial; }
    const std::function<void(const QString&)>& report() const { return m_report; }
    /// Takes the assignment as it is now (the button also follows the
    /// service's entries by the assignment's id).
    void setEntry(const AssignmentEntry& entry);

    /// The step shown; none for the waiting line or nothing.
    const std::optional<NextAction>& step() const { return m_step; }
    /// The primary button of the step ("Abnehmen" for the approval, the
    /// hand-off's own button); null without one.
    QAbstractButton* button() const { return m_button; }
    /// Only for the approval: the review note button beside "Abnehmen".
    VersionNoteButton* noteButton() const { return m_note; }
    OpenInEditorButton* editorButton() const { return m_editor; }
    OpenInEditsButton* editsButton() const { return m_edits; }
    /// The waiting line; hidden unless the assignment waits for someone.
    QLabel* waitingLine() const { return m_waiting; }
    /// The button Return presses: a status button, "Annehmen" or
    /// "Abnehmen"; null otherwise.
    QAbstractButton* defaultButton() const { return m_default; }

    /// The label of the status button for "posted": "Abgegeben" for a
    /// delivery, "Als abgegeben markieren" while the usage profile shows
    /// clients, else "Als gepostet markieren".
    static QString markPostedLabel(const kelvast::tasks::Assignment& assignment, const WorkingModeModel& mode);

private:
    void refresh();
    void build();
    void clear();
    /// Drops the pointers into the control, leaving its widgets alone.
    void forgetControl();
    void press(NextAction step);
    void accept();
    void approve();
    void updateShortcut();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    std::function<void()> m_addMaterial;
    std::function<void(const QString&)> m_report;
    std::optional<NextAction> m_step;
    QString m_shownLabel;
    bool m_built = false;
    QHBoxLayout* m_row;
    QWidget* m_control = nullptr;
    QAbstractButton* m_button = nullptr;
    QAbstractButton* m_default = nullptr;
    VersionNoteButton* m_note = nullptr;
    OpenInEditorButton* m_editor = nullptr;
    OpenInEditsButton* m_edits = nullptr;
    QLabel* m_waiting;
    QShortcut* m_return;
    QShortcut* m_enter;
};

} // namespace quorvel
