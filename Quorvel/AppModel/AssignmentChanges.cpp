// The undoable actions on assignments: a new status, archiving, the trash,
// removing one material reference and a named change of the caller's own.
// Each waits for the assignment service and registers its undo step only
// once the change is stored, then confirms with a toast. An undo or redo
// flips its step at once, shows the feedback and then starts the service
// call; a failure then shows as the actions themselves show it.

#include "Quorvel/AppModel/AssignmentChanges.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ChangeStep.h"
#include "Quorvel/AppModel/ModelCommand.h"
#include "core/ErrorMessage.h"

#include <QFuture>

#include <exception>
#include <memory>
#include <utility>

namespace quorvel {

namespace detail_assignmentactions {

using kelvast::tasks::Assignment;
using Change = AssignmentService::Change;

const QString statusName = QStringLiteral("Stand ändern");
const QString archiveName = QStringLiteral("Archivieren");
const QString trashName = QStringLiteral("Löschen");
const QString materialName = QStringLiteral("Verweis entfernen");

/// The label of a status in the status toast.
QString statusLabel(AssignmentStatus status)
{
    switch (status) {
    case AssignmentStatus::idea:
        return QStringLiteral("Idee");
    case AssignmentStatus::planned:
        return QStringLiteral("Geplant");
    case AssignmentStatus::inProgress:
        return QStringLiteral("In Arbeit");
    case AssignmentStatus::review:
        return QStringLiteral("Zur Abnahme");
    case AssignmentStatus::readyToPost:
        return QStringLiteral("Fertig");
    case AssignmentStatus::posted:
        return QStringLiteral("Gepostet");
    }
    return QString();
}

/// The German sentence of a finished future's error; none when it succeeded.
template <typename T> std::optional<QString> failure(QFuture<T>& done)
{
    try {
        done.waitForFinished();
    } catch (...) {
        return kelvast::errorMessage(std::current_exception());
    }
    return std::nullopt;
}

/// A failed service call in the toast: its sentence, not undoable.
void showError(AppModel& model, const QString& text)
{
    model.showToast(text, QStringLiteral("exclamationmark.circle"), false);
}

/// A failed change on the status line of the assignment screens.
void tellService(AppModel& model, const QString& text)
{
    model.assignments().setMessage(text);
}

/// A new status: each undo or redo sets the one it holds and keeps the
/// other for the next.
class StatusStep : public ModelCommand {
public:
    StatusStep(AppModel& model, QUuid id, AssignmentStatus now, AssignmentStatus next)
        : ModelCommand(model, statusName), m_id(id), m_now(now), m_next(next)
    {}

protected:
    void revert() override { flip(); }
    void reapply() override { flip(); }

private:
    void flip()
    {
        std::swap(m_now, m_next);
        if (!m_model)
            return;
        m_model->showUndoFeedback(text());
        QPointer<AppModel> model = m_model;
        m_model->assignments().setStatus(m_id, m_now).then(m_model, [model](QFuture<void> done) {
            if (const std::optional<QString> error = failure(done); error && model)
                showError(*model, *error);
        });
    }

    QUuid m_id;
    AssignmentStatus m_now;
    AssignmentStatus m_next;
};

/// A move to the trash: the undo restores into the scope, the redo deletes again.
class TrashStep : public ModelCommand {
public:
    TrashStep(AppModel& model, QUuid id, AssignmentScope scope)
        : ModelCommand(model, trashName), m_id(id), m_scope(scope)
    {}

protected:
    void revert() override { flip(); }
    void reapply() override { flip(); }

private:
    void flip()
    {
        const bool restoring = std::exchange(m_restore, !m_restore);
        if (!m_model)
            return;
        m_model->showUndoFeedback(text());
        QPointer<AppModel> model = m_model;
        const auto report = [model](auto done) {
            if (const std::optional<QString> error = failure(done); error && model)
                showError(*model, *error);
        };
        AssignmentService& service = m_model->assignments();
        if (restoring)
            service.restore(m_id, m_scope).then(m_model, [report](QFuture<void> done) { report(done); });
        else
            service.delete_(m_id).then(m_model, [report](QFuture<AssignmentScope> done) { report(done); });
    }

    QUuid m_id;
    AssignmentScope m_scope;
    bool m_restore = true;
};

/// An assignment change with its inverse; a failed write shows on the
/// status line of the assignment screens.
class AssignmentChangeStep : public ChangeStep<Change> {
public:
    using ChangeStep::ChangeStep;

protected:
    void write(AppModel& model, const QUuid& id, const Change& change) override
    {
        QPointer<AppModel> weak = &model;
        model.assignments().update(id, change).then(&model, [weak](QFuture<Assignment> done) {
            if (const std::optional<QString> error = failure(done); error && weak)
                tellService(*weak, *error);
        });
    }
};

/// Puts a removed material path back: at its old place (or the end when
/// the list is now shorter), the cover only when none was chosen meanwhile,
/// and each crop the briefing does not hold.
struct MaterialRestore {
    kelvast::RelativePath path;
    qsizetype position = 0;
    std::optional<kelvast::tasks::BriefingCover> cover;
    QList<kelvast::tasks::BriefingCrop> crops;

    static MaterialRestore of(const Assignment& before, const kelvast::RelativePath& path)
    {
        MaterialRestore restore{path, before.material.indexOf(path), std::nullopt, {}};
        if (restore.position < 0)
            restore.position = before.material.size();
        if (before.briefing.cover && before.briefing.cover->path == path)
            restore.cover = before.briefing.cover;
        for (const kelvast::tasks::BriefingCrop& crop : before.briefing.crops)
            if (crop.path() == path)
                restore.crops.append(crop);
        return restore;
    }

    void apply(Assignment& assignment) const
    {
        if (!assignment.material.contains(path))
            assignment.material.insert(std::min(position, assignment.material.size()), path);
        if (cover && !assignment.briefing.cover)
            assignment.briefing.cover = cover;
        for (const kelvast::tasks::BriefingCrop& crop : crops)
            if (!assignment.briefing.crops.contains(crop))
                assignment.briefing.crops.append(crop);
    }
};

/// The undo of a named change: the planning fields of the before-image,
/// and every field the change itself altered (`altered` holds the record
/// before and after the change as it was written).
void putBack(Assignment& current, const Assignment& image, const std::pair<Assignment, Assignment>& altered)
{
    current.takeBack(altered.first, altered.second);
    current.title = image.title;
    current.format = image.format;
    current.length = image.length;
    current.due = image.due;
    current.postAt = image.postAt;
    current.assignee = image.assignee;
    current.briefing = image.briefing;
    current.adventureID = image.adventureID;
    current.steps = image.steps;
    current.versions = image.versions;
    current.caption = image.caption;
    current.pages = image.pages;
    current.platform = image.platform;
    current.brandID = image.brandID;
    current.setPillar(image.pillar());
    current.setClient(image.client());
}

} // namespace detail_assignmentactions

AssignmentChanges::AssignmentChanges(Links links, QObject* parent) : QObject(parent), m_links(links)
{}

QFuture<void> AssignmentChanges::setStatus(AssignmentStatus status, const QUuid& id)
{
    using namespace detail_assignmentactions;
    const std::optional<AssignmentEntry> entry = m_links.assignments.entry(id);
    if (!entry || entry->assignment.status == status)
        return QtFuture::makeReadyFuture();
    const AssignmentStatus old = entry->assignment.status;
    const QString title = entry->assignment.title;
    return m_links.assignments.setStatus(id, status).then(this, [this, id, status, old, title](QFuture<void> done) {
        if (const std::optional<QString> error = failure(done)) {
            // The toast goes after a moment; the status line of the
            // assignment screens keeps the reason until the next change.
            showError(m_links.model, *error);
            tellService(m_links.model, *error);
            return;
        }
        if (m_links.assignments.message())
            m_links.assignments.setMessage(std::nullopt);
        m_links.model.registerUndo(std::make_unique<StatusStep>(m_links.model, id, status, old));
        m_links.model.showToast(QStringLiteral("„") + title + QStringLiteral("“ · ") + statusLabel(status),
                                QStringLiteral("arrow.right.circle"), true);
    });
}

QFuture<void> AssignmentChanges::archive(const QUuid& id)
{
    using namespace detail_assignmentactions;
    const std::optional<AssignmentEntry> entry = m_links.assignments.entry(id);
    if (!entry)
        return QtFuture::makeReadyFuture();
    const QString title = entry->assignment.title;
    const Change archived = [](Assignment& a, const QString&) { a.archived = true; };
    const Change back = [](Assignment& a, const QString&) { a.archived = false; };
    return m_links.assignments.update(id, archived)
        .then(this, [this, id, title, archived, back](QFuture<Assignment> done) {
            if (const std::optional<QString> error = failure(done)) {
                tellService(m_links.model, *error);
                return;
            }
            m_links.model.registerUndo(
                std::make_unique<AssignmentChangeStep>(m_links.model, archiveName, id, archived, back));
            m_links.model.showToast(QStringLiteral("„") + title + QStringLiteral("“ archiviert"),
                                    QStringLiteral("archivebox"), true);
        });
}

QFuture<void> AssignmentChanges::trash(const QUuid& id)
{
    using namespace detail_assignmentactions;
    const std::optional<AssignmentEntry> entry = m_links.assignments.entry(id);
    if (!entry)
        return QtFuture::makeReadyFuture();
    const QString title = entry->assignment.title;
    return m_links.assignments.delete_(id).then(this, [this, id, title](QFuture<AssignmentScope> done) {
        if (const std::optional<QString> error = failure(done)) {
            showError(m_links.model, *error);
            return;
        }
        m_links.model.registerUndo(std::make_unique<TrashStep>(m_links.model, id, done.result()));
        m_links.model.showToast(QStringLiteral("„") + title + QStringLiteral("“ gelöscht"), QStringLiteral("trash"),
                                true);
    });
}

QFuture<void> AssignmentChanges::removeMaterial(const kelvast::RelativePath& path, const QUuid& id)
{
    using namespace detail_assignmentactions;
    const std::optional<AssignmentEntry> entry = m_links.assignments.entry(id);
    if (!entry)
        return QtFuture::makeReadyFuture();
    const MaterialRestore restore = MaterialRestore::of(entry->assignment, path);
    const Change remove = [path](Assignment& a, const QString&) { a.removeMaterial(path); };
    const Change back = [restore](Assignment& a, const QString&) { restore.apply(a); };
    return m_links.assignments.update(id, remove).then(this, [this, id, remove, back](QFuture<Assignment> done) {
        if (const std::optional<QString> error = failure(done)) {
            tellService(m_links.model, *error);
            return;
        }
        m_links.model.registerUndo(
            std::make_unique<AssignmentChangeStep>(m_links.model, materialName, id, remove, back));
        // The file itself is never touched.
        m_links.model.showToast(QStringLiteral("Verweis entfernt · die Datei bleibt"), QStringLiteral("minus.circle"),
                                true);
    });
}

QFuture<bool> AssignmentChanges::changeAssignment(const QUuid& id, const QString& actionName, Change change)
{
    using namespace detail_assignmentactions;
    const std::optional<AssignmentEntry> entry = m_links.assignments.entry(id);
    if (!entry || !change)
        return QtFuture::makeReadyFuture(false);
    const Assignment image = entry->assignment;
    // What the change altered on the record it was applied to; the last
    // attempt of the store is the one written.
    auto altered = std::make_shared<std::pair<Assignment, Assignment>>();
    const Change recording = [change, altered](Assignment& a, const QString& me) {
        Assignment before = a;
        change(a, me);
        *altered = {std::move(before), a};
    };
    return m_links.assignments.update(id, recording)
        .then(this, [this, id, actionName, change, image, altered](QFuture<Assignment> done) {
            if (const std::optional<QString> error = failure(done)) {
                tellService(m_links.model, *error);
                return false;
            }
            const Change back = [image, altered = *altered](Assignment& a, const QString&) {
                putBack(a, image, altered);
            };
            m_links.model.registerUndo(
                std::make_unique<AssignmentChangeStep>(m_links.model, actionName, id, change, back));
            return true;
        });
}

} // namespace quorvel
