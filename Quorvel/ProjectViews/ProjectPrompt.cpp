/*
 * Runs the project name prompt and the media picker against the shared planning models. When the
 * plan window's prompt changes, a rename fills the name field with the project's current name, and
 * makeDialog builds the alert from that same prompt. Confirming ends in commit, which renames or
 * creates the project and then clears the prompt; cancelling only clears it. Both empty the name
 * afterwards, which the next create prompt relies on. The picker works separately: it takes the
 * project's title and items once at construction and hands the chosen paths to the project changes
 * model on confirmation.
 */
#include "Quorvel/ProjectViews/ProjectPrompt.h"

#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/ProjectStore/ProjectChangesModel.h"
#include "Quorvel/ProjectStore/ProjectListModel.h"
#include "Quorvel/WindowState/PlanWindowModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

// ---- the name prompt ----------------------------------------------------------------

ProjectPromptModifier::ProjectPromptModifier(const ContentPlanFaces& faces, QObject* parent)
    : NamePrompt(parent), m_model(faces)
{
    if (faces.planWindow)
        faces.planWindow->connectProjectPromptChanges(this, [this] { promptChanged(); });
}

// The rename case is tested first, so a parent set on a rename prompt has no effect on the title.
QString ProjectPromptModifier::title(const ProjectPrompt& prompt, const kelvast::CampaignProjectList& list)
{
    if (prompt.which == ProjectPrompt::Case::rename)
        return QStringLiteral("Projekt umbenennen");
    if (!prompt.parent)
        return QStringLiteral("Neues Projekt");
    // The parent is looked up by id in the given list. If it is gone by now, the quotation marks
    // stay and enclose nothing.
    const std::optional<kelvast::CampaignProject> parent = list.project(*prompt.parent);
    return QStringLiteral("Neues Unterprojekt in „") + (parent ? parent->name : QString()) + QStringLiteral("“");
}

QString ProjectPromptModifier::message()
{
    return QStringLiteral("Ein Projekt enthält nur Verweise. Kopiert oder verschoben wird nichts.");
}

QString ProjectPromptModifier::confirmTitle(const ProjectPrompt& prompt)
{
    return prompt.which == ProjectPrompt::Case::rename ? QStringLiteral("Umbenennen") : QStringLiteral("Anlegen");
}

void ProjectPromptModifier::promptChanged()
{
    // Closing the prompt is a change too and ends here, with the name left alone.
    if (!m_model || !m_model.planWindow()->projectPrompt())
        return;
    const ProjectPrompt& prompt = *m_model.planWindow()->projectPrompt();
    // A create prompt leaves the name untouched. Its field starts empty because commit and cancel
    // both reset the name.
    if (prompt.which != ProjectPrompt::Case::rename)
        return;
    const std::optional<kelvast::CampaignProject> project = m_model.projects()->list().project(prompt.project);
    setName(project ? project->name : QString());
}

QDialog* ProjectPromptModifier::makeDialog(QWidget* window)
{
    // Without a model or an open prompt the dialog is still built, from a create prompt, so
    // callers get a dialog in every case.
    const ProjectPrompt prompt = m_model && m_model.planWindow()->projectPrompt()
        ? *m_model.planWindow()->projectPrompt()
        : ProjectPrompt::create(std::nullopt);
    const kelvast::CampaignProjectList list = m_model ? m_model.projects()->list() : kelvast::CampaignProjectList();
    return new ProjectPromptDialog(*this, title(prompt, list), confirmTitle(prompt), window);
}

void ProjectPromptModifier::commit()
{
    if (m_model && m_model.planWindow()->projectPrompt()) {
        // The prompt that was shown: read before the alert's closing clears it.
        const ProjectPrompt prompt = *m_model.planWindow()->projectPrompt();
        if (prompt.which == ProjectPrompt::Case::rename) {
            m_model.projects()->rename(prompt.project, name());
        } else if (const std::optional<kelvast::CampaignProject> made =
                       m_model.projects()->create(name(), prompt.parent)) {
            // The paths need the id of the new project, so they can only be added once create has
            // returned one.
            if (!prompt.paths.isEmpty())
                m_model.projectChanges()->addToProject(prompt.paths, made->id);
            if (SelectionRequestModel* requests = m_model.selectionRequests())
                requests->setRequestedSelection(SidebarSelection::project(made->id));
        }
    }
    // Outside the block above, so the prompt also closes when create returned no project.
    if (m_model)
        m_model.planWindow()->setProjectPrompt(std::nullopt);
    setName(QString());
}

void ProjectPromptModifier::cancel()
{
    if (m_model)
        m_model.planWindow()->setProjectPrompt(std::nullopt);
    setName(QString());
}

ProjectPromptDialog::ProjectPromptDialog(ProjectPromptModifier& modifier, const QString& title, const QString& confirm,
                                         QWidget* parent)
    : NamePromptDialog(modifier, title, ProjectPromptModifier::message(), confirm, parent)
{
    setObjectName(QStringLiteral("ProjectPromptDialog"));
}

// ---- the media picker -----------------------------------------------------------------

namespace {

// An unknown id and a missing project list give the same empty result. The project is returned by
// value, so it stays usable when the list changes.
std::optional<kelvast::CampaignProject> liveProject(const ContentPlanFaces& faces, const QUuid& id)
{
    return faces.projects ? faces.projects->list().project(id) : std::nullopt;
}

QSet<QString> projectItemTexts(const std::optional<kelvast::CampaignProject>& project)
{
    QSet<QString> texts;
    if (project)
        for (const kelvast::RelativePath& path : project->items())
            texts.insert(path.string());
    return texts;
}

} // namespace

// The base class is constructed before the members, so the lookups go through the parameters and
// not through m_model or m_project. A project that is not live gives an empty name and no items.
ProjectMediaPicker::ProjectMediaPicker(const ContentPlanFaces& faces, const QUuid& project, QWidget* parent)
    : MaterialSheet(faces, title(liveProject(faces, project) ? liveProject(faces, project)->name : QString()),
                    QStringLiteral("Aus jedem Abenteuer. Nur Verweise: Die Dateien bleiben, wo sie liegen."),
                    projectItemTexts(liveProject(faces, project)), parent),
      m_model(faces.projectChanges), m_project(project)
{
    setObjectName(QStringLiteral("ProjectMediaPicker"));
}

QString ProjectMediaPicker::title(const QString& projectName)
{
    return QStringLiteral("Medien für „") + projectName + QStringLiteral("“");
}

// A QSet has no dependable order, so sorting makes the result repeatable. Capitals come before
// small letters: "Z" (90) precedes "a" (97). U+FF5E precedes U+1F600 here, whereas UTF-16 would
// compare 0xFF5E with the surrogate 0xD83D and reverse them.
QStringList ProjectMediaPicker::sorted(const QSet<QString>& chosen)
{
    QStringList texts(chosen.cbegin(), chosen.cend());
    // By code point: UTF-16 order would put characters beyond the basic
    // plane before the last part of it.
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return texts;
}

void ProjectMediaPicker::addChosen()
{
    // The sheet stays open in this case, since accept is not reached.
    if (!m_model || browser()->chosen().isEmpty())
        return;
    m_model->addToProject(sorted(browser()->chosen()), m_project);
    accept();
}

} // namespace quorvel
