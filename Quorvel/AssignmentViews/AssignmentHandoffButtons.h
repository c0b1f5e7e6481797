#pragma once

// The two hand-off buttons of an assignment: `OpenInEditorButton` gives its
// files to the photo or video program ("In <Programm> öffnen"), and
// `OpenInEditsButton` opens the sheet that plans the post in Edits ("In
// Edits planen …"). Both are thin views over the one hand-off each
// (`openInEditor`, `PlanInEditsSheet`); the sentence a hand-off answers
// goes to `report`, for the view that shows the button.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Services/InterfaceTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace quorvel {

class AppModel;
class HandoffModel;
class PlanInEditsSheet;

class OpenInEditorButton : public QWidget {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;

    /// `primary` draws the dark call to action, otherwise the outlined button.
    OpenInEditorButton(AppModel* model, AssignmentEntry entry, bool primary, Report report, QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    QAbstractButton* button() const { return m_button; }
    bool isPrimary() const { return m_primary; }
    /// A hand-off is under way; the button waits for its answer.
    bool isBusy() const { return m_busy; }
    /// Hands the files over (the button's action); nothing while busy.
    void handOff();

    /// The items of the files an assignment hands off, videos told by their
    /// extension.
    static QList<MediaItem> items(const AssignmentEntry& entry, HandoffModel& model);

private:
    void refresh();

    QPointer<AppModel> m_model;
    AssignmentEntry m_entry;
    bool m_primary;
    Report m_report;
    bool m_busy = false;
    QAbstractButton* m_button;
};

class OpenInEditsButton : public QWidget {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;

    OpenInEditsButton(AppModel* model, AssignmentEntry entry, bool primary, Report report, QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    QAbstractButton* button() const { return m_button; }
    bool isPrimary() const { return m_primary; }
    /// The planning sheet is open.
    bool isPlanning() const;
    /// Opens the planning sheet over the window for the assignment as it is
    /// now (the button's action); the open sheet while one is open.
    PlanInEditsSheet* openSheet();

private:
    QPointer<AppModel> m_model;
    AssignmentEntry m_entry;
    bool m_primary;
    Report m_report;
    QAbstractButton* m_button;
    QPointer<PlanInEditsSheet> m_sheet;
};

} // namespace quorvel
