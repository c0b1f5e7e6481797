#include "tasks/AssignmentRepository.h"

#include "tasks/FolderRepository.h"
#include "tasks/PostLock.h"

#include "core/Json.h"
#include "core/Unicode.h"

#include <algorithm>
#include <exception>

namespace kelvast::tasks {

using team::TeamStoreError;
using team::Versioned;

namespace detail_assignmentrepository {

bool textBefore(const QString& a, const QString& b)
{
    return unicode::compareCodePoints(a, b) < 0;
}

} // namespace detail_assignmentrepository

AssignmentRepository::AssignmentRepository(std::shared_ptr<const team::TeamMetadataStore> store,
                                           QString assignmentsFolder, QString shotRequestsFolder)
    : m_store(std::move(store)), m_assignmentsFolder(std::move(assignmentsFolder)),
      m_shotRequestsFolder(std::move(shotRequestsFolder))
{}

AssignmentRepository AssignmentRepository::solo(std::shared_ptr<const team::TeamMetadataStore> store)
{
    return AssignmentRepository(std::move(store), QString(), QStringLiteral("shotwuensche"));
}

AssignmentRepository AssignmentRepository::team(std::shared_ptr<const team::TeamMetadataStore> store,
                                                const team::ProjectLayout& layout)
{
    return AssignmentRepository(std::move(store), layout.assignmentsFolder(), layout.shotRequestsFolder());
}

QString AssignmentRepository::file(const QUuid& id) const
{
    return records::file(m_assignmentsFolder, id);
}

QString AssignmentRepository::shotFile(const QUuid& id) const
{
    return records::file(m_shotRequestsFolder, id);
}

AssignmentRepository::Snapshot AssignmentRepository::loadAll(bool includingDeleted, std::stop_token stop,
                                                             Memo* memo) const
{
    using namespace detail_assignmentrepository;
    Snapshot snapshot;
    QStringList shotProblems;
    snapshot.assignments = records::loadFolder<Assignment>(*m_store, m_assignmentsFolder, snapshot.problems, stop,
                                                           memo ? &memo->assignments : nullptr);
    if (!includingDeleted)
        snapshot.assignments.removeIf([](const Versioned<Assignment>& a) { return a.value.isDeleted(); });
    snapshot.shotRequests = records::loadFolder<ShotRequest>(*m_store, m_shotRequestsFolder, shotProblems, stop,
                                                             memo ? &memo->shotRequests : nullptr);
    snapshot.problems += shotProblems;

    std::stable_sort(snapshot.assignments.begin(), snapshot.assignments.end(),
                     [](const Versioned<Assignment>& a, const Versioned<Assignment>& b) {
                         if (a.value.created != b.value.created)
                             return a.value.created < b.value.created;
                         return textBefore(a.value.title, b.value.title);
                     });
    std::stable_sort(snapshot.shotRequests.begin(), snapshot.shotRequests.end(),
                     [](const Versioned<ShotRequest>& a, const Versioned<ShotRequest>& b) {
                         if (a.value.created != b.value.created)
                             return a.value.created < b.value.created;
                         return textBefore(a.value.text, b.value.text);
                     });
    records::sortNames(snapshot.problems);
    return snapshot;
}

Versioned<Assignment> AssignmentRepository::create(const Assignment& assignment, std::stop_token stop) const
{
    const QByteArray bytes = assignment.encode();
    return Versioned<Assignment>{assignment, m_store->write(bytes, file(assignment.id), std::nullopt, stop)};
}

Versioned<ShotRequest> AssignmentRepository::create(const ShotRequest& request, std::stop_token stop) const
{
    const QByteArray bytes = request.encode();
    return Versioned<ShotRequest>{request, m_store->write(bytes, shotFile(request.id), std::nullopt, stop)};
}

Assignment AssignmentRepository::update(const QUuid& id, const Change& change, std::stop_token stop) const
{
    return records::change<Assignment>(
        *m_store, file(id), attempts, change, [&id] { return AssignmentError::notFound(id); },
        [](const Assignment& read) {
            if (read.isNewerSchema())
                throw AssignmentError::newerSchema(read.schemaVersion());
        },
        [](const Assignment& before, const Assignment& after) {
            if (PostLock::violation(before, after))
                throw AssignmentError::postLocked();
        },
        stop);
}

ShotRequest AssignmentRepository::updateShotRequest(const QUuid& id, const ShotChange& change,
                                                    std::stop_token stop) const
{
    return records::change<ShotRequest>(
        *m_store, shotFile(id), attempts, change, [&id] { return AssignmentError::notFound(id); },
        [](const ShotRequest& read) {
            if (read.schemaVersion > ShotRequest::currentSchema)
                throw AssignmentError::newerSchema(read.schemaVersion);
        },
        [](const ShotRequest&, const ShotRequest&) {}, stop);
}

Assignment AssignmentRepository::markDeleted(const QUuid& id, const QDateTime& at, std::stop_token stop) const
{
    return update(
        id, [at](Assignment& a) { a.deletedAt = at; }, stop);
}

Assignment AssignmentRepository::restore(const QUuid& id, std::stop_token stop) const
{
    return update(
        id, [](Assignment& a) { a.deletedAt.reset(); }, stop);
}

} // namespace kelvast::tasks
