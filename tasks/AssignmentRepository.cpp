#include "tasks/AssignmentRepository.h"

#include "tasks/LocalMetadataStore.h"
#include "tasks/PostLock.h"

#include "core/Json.h"
#include "core/Unicode.h"

#include <algorithm>
#include <exception>

namespace kelvast::tasks {

using team::TeamStoreError;
using team::Versioned;

namespace detail_assignmentrepository {

QString pathIn(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

QString recordFile(const QString& folder, const QUuid& id)
{
    return pathIn(folder, json::uuidText(id) + QStringLiteral(".json"));
}

/// Every record of a folder in listing order; vanished and undecodable
/// files go to `problems` by name.
template <typename T>
QList<Versioned<T>> loadFolder(const team::TeamMetadataStore& store, const QString& folder, QStringList& problems,
                               const std::stop_token& stop)
{
    QList<Versioned<T>> records;
    for (const QString& name : store.fileNames(folder, stop)) {
        if (!unicode::lowercase(name).endsWith(QLatin1String(".json")))
            continue;
        std::optional<team::VersionedData> read;
        try {
            read = store.read(pathIn(folder, name), stop);
        } catch (const LocalMetadataStore::Refused&) {
            // A listed name the store will not open (a control character in
            // it): a problem of this file, not the end of the whole load.
        }
        if (!read) {
            problems.push_back(name);
            continue;
        }
        try {
            records.push_back(Versioned<T>{T::decode(read->data), std::move(read->eTag)});
        } catch (const std::exception&) {
            problems.push_back(name);
        }
    }
    return records;
}

bool textBefore(const QString& a, const QString& b)
{
    return unicode::compareCodePoints(a, b) < 0;
}

/// The read-modify-write loop. `refuse` sees the record as read and throws
/// when it must not change; `allow` sees it before and after the change and
/// throws when the change is not allowed.
template <typename T, typename Refuse, typename Allow>
T changeRecord(const team::TeamMetadataStore& store, const QString& path, const QUuid& id, int attempts,
               const std::function<void(T&)>& change, Refuse&& refuse, Allow&& allow, const std::stop_token& stop)
{
    const int limit = std::max(attempts, 1);
    for (int attempt = 0;; ++attempt) {
        const std::optional<team::VersionedData> read = store.read(path, stop);
        if (!read)
            throw AssignmentError::notFound(id);
        T record = T::decode(read->data);
        refuse(record);
        const T before = record;
        change(record);
        allow(before, record);
        const QByteArray bytes = record.encode();
        try {
            store.write(bytes, path, read->eTag, stop);
            return record;
        } catch (const TeamStoreError&) {
            if (attempt + 1 >= limit)
                throw TeamStoreError::conflict(path);
        }
    }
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
    return detail_assignmentrepository::recordFile(m_assignmentsFolder, id);
}

QString AssignmentRepository::shotFile(const QUuid& id) const
{
    return detail_assignmentrepository::recordFile(m_shotRequestsFolder, id);
}

AssignmentRepository::Snapshot AssignmentRepository::loadAll(bool includingDeleted, std::stop_token stop) const
{
    using namespace detail_assignmentrepository;
    Snapshot snapshot;
    QStringList shotProblems;
    snapshot.assignments = loadFolder<Assignment>(*m_store, m_assignmentsFolder, snapshot.problems, stop);
    if (!includingDeleted)
        snapshot.assignments.removeIf([](const Versioned<Assignment>& a) { return a.value.isDeleted(); });
    snapshot.shotRequests = loadFolder<ShotRequest>(*m_store, m_shotRequestsFolder, shotProblems, stop);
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
    std::stable_sort(snapshot.problems.begin(), snapshot.problems.end(), textBefore);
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
    return detail_assignmentrepository::changeRecord<Assignment>(
        *m_store, file(id), id, attempts, change,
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
    return detail_assignmentrepository::changeRecord<ShotRequest>(
        *m_store, shotFile(id), id, attempts, change,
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
