#pragma once

// The two dialogs of the campaign projects, opened from anywhere by setting
// a value of the application model:
//
// - `ProjectPromptModifier` keeps the name prompt: a small alert with one
//   field that creates a project (at the top or below a parent, optionally
//   with recordings to put into it) or renames one. It is open exactly
//   while `WindowState::projectPrompt` holds a prompt; the main window's sheet
//   table asks it for the dialog.
// - `ProjectMediaPicker` lets the user choose recordings from the library's
//   adventures and adds them to one project, while
//   `WindowState::projectMediaPicker` holds a request.
//
// A project holds references only: nothing is copied or moved.

#include "Quorvel/AssignmentViews/Material/MaterialPicker.h"
#include "Quorvel/Components/NamePrompt.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/ProjectStore/ProjectChangesModel.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "library/CampaignProject.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class ProjectPromptModifier : public NamePrompt {
    Q_OBJECT
public:
    /// Follows the model's prompt from now on: the value present now is
    /// not taken as a change.
    explicit ProjectPromptModifier(const ContentPlanFaces& faces, QObject* parent = nullptr);

    /// "Projekt umbenennen", "Neues Projekt", or "Neues Unterprojekt in
    /// „<parent>“" (the parent's name empty when it is not live).
    static QString title(const ProjectPrompt& prompt, const kelvast::CampaignProjectList& list);
    static QString message();
    /// "Umbenennen" or "Anlegen".
    static QString confirmTitle(const ProjectPrompt& prompt);

    /// The alert for the prompt shown now; its field follows `name`.
    QDialog* makeDialog(QWidget* window);

    /// Carries the prompt out with the name as typed, then closes it.
    void commit() override;
    /// Closes the prompt.
    void cancel() override;

private:
    void promptChanged();

    ContentPlanFacesPointer m_model;
};

/// The alert itself.
class ProjectPromptDialog : public NamePromptDialog {
    Q_OBJECT
public:
    ProjectPromptDialog(ProjectPromptModifier& modifier, const QString& title, const QString& confirm,
                        QWidget* parent = nullptr);
};

class ProjectMediaPicker : public MaterialSheet {
    Q_OBJECT
public:
    /// A fresh picker for the project: no adventure chosen, nothing chosen;
    /// the project's items show as already there.
    ProjectMediaPicker(const ContentPlanFaces& faces, const QUuid& project, QWidget* parent = nullptr);

    const QUuid& projectID() const { return m_project; }

    /// "Medien für „<project>“".
    static QString title(const QString& projectName);
    /// The chosen path texts sorted ascending by code point.
    static QStringList sorted(const QSet<QString>& chosen);
    /// Adds the chosen recordings to the project and closes the sheet;
    /// nothing while nothing is chosen.
    void addChosen();
    void confirm() override { addChosen(); }

private:
    ProjectChangesPointer m_model;
    QUuid m_project;
};

} // namespace quorvel
