#include "team/TeamRepository.h"

#include "team/TeamCodec.h"

#include "core/KelvastError.h"
#include "core/Unicode.h"

#include <algorithm>

namespace kelvast::team {

namespace detail_team_repository {

/// Encodes a record and writes it; refuses data above the store's limit
/// before the store sees it.
template <typename Record>
QString writeRecord(const TeamMetadataStore& store, const Record& record, const QString& path,
                    const std::optional<QString>& ifMatch, std::stop_token stop)
{
    const QByteArray bytes = codec::encode(record);
    TeamMetadataStore::checkSize(bytes, path);
    return store.write(bytes, path, ifMatch, std::move(stop));
}

/// Read, check, change, write under the eTag read; again from the read when
/// the write lost against another writer. `missing` throws the error of an
/// absent file.
template <typename Record, typename Change, typename Missing>
Record readModifyWrite(const TeamMetadataStore& store, const QString& path, int attempts, const Change& change,
                       const Missing& missing, std::stop_token stop)
{
    const int tries = std::max(attempts, 1);
    for (int attempt = 0;; ++attempt) {
        const std::optional<VersionedData> file = store.read(path, stop);
        if (!file)
            missing();
        TolerantRead<Record> read = Record::read(codec::parse(file->data));
        if (read.value.schemaVersion > Record::currentSchema)
            throw TeamError::newerSchema(read.value.schemaVersion);
        // Writing a record that lost values on the way in would remove them
        // from the file for everyone.
        if (read.lossy)
            throw TeamError::unreadableFields();
        change(read.value);
        try {
            writeRecord(store, read.value, path, file->eTag, stop);
            return std::move(read.value);
        } catch (const TeamStoreError& error) {
            if (error.kind() != TeamStoreError::Kind::conflict)
                throw;
            if (attempt + 1 >= tries)
                throw TeamStoreError::conflict(path);
        }
    }
}

/// Time of the first log line; a post without log comes first.
bool sharedBefore(const Versioned<TeamPost>& a, const Versioned<TeamPost>& b)
{
    const std::optional<QDateTime> first = a.value.sharedAt();
    const std::optional<QDateTime> second = b.value.sharedAt();
    if (first != second)
        return !first || (second && *first < *second);
    return unicode::compareCodePoints(a.value.title, b.value.title) < 0;
}

} // namespace detail_team_repository

TeamRepository::TeamRepository(std::shared_ptr<const TeamMetadataStore> store, ProjectLayout layout)
    : m_store(std::move(store)), m_layout(std::move(layout))
{}

std::optional<Versioned<TeamProject>> TeamRepository::loadProject(std::stop_token stop) const
{
    const std::optional<VersionedData> file = m_store->read(m_layout.projectFile(), std::move(stop));
    if (!file)
        return std::nullopt;
    return Versioned<TeamProject>{TeamProject::read(codec::parse(file->data)).value, file->eTag};
}

Versioned<TeamProject> TeamRepository::createProject(const TeamProject& project, std::stop_token stop) const
{
    const QString eTag =
        detail_team_repository::writeRecord(*m_store, project, m_layout.projectFile(), std::nullopt, std::move(stop));
    return {project, eTag};
}

TeamProject TeamRepository::updateProject(const ProjectChange& change, std::stop_token stop) const
{
    const QString path = m_layout.projectFile();
    return detail_team_repository::readModifyWrite<TeamProject>(
        *m_store, path, m_attempts, change, [&path] { throw TeamStoreError::conflict(path); }, std::move(stop));
}

Versioned<TeamPost> TeamRepository::create(const TeamPost& post, std::stop_token stop) const
{
    const QString eTag =
        detail_team_repository::writeRecord(*m_store, post, m_layout.postFile(post.id), std::nullopt, std::move(stop));
    return {post, eTag};
}

std::optional<Versioned<TeamPost>> TeamRepository::loadPost(const QUuid& id, std::stop_token stop) const
{
    const std::optional<VersionedData> file = m_store->read(m_layout.postFile(id), std::move(stop));
    if (!file)
        return std::nullopt;
    return Versioned<TeamPost>{TeamPost::read(codec::parse(file->data)).value, file->eTag};
}

TeamPost TeamRepository::update(const QUuid& id, const PostChange& change, std::stop_token stop) const
{
    return detail_team_repository::readModifyWrite<TeamPost>(
        *m_store, m_layout.postFile(id), m_attempts, change, [&id] { throw TeamError::postNotFound(id); },
        std::move(stop));
}

TeamRepository::PostListing TeamRepository::loadPostsReportingProblems(std::stop_token stop) const
{
    const QString folder = m_layout.postsFolder();
    PostListing listing;
    for (const QString& name : m_store->fileNames(folder, stop)) {
        if (!unicode::lowercase(name).endsWith(QLatin1String(".json")))
            continue;
        const std::optional<VersionedData> file = m_store->read(folder + u'/' + name, stop);
        if (!file) {
            listing.problems << name;
            continue;
        }
        try {
            listing.posts << Versioned<TeamPost>{TeamPost::read(codec::parse(file->data)).value, file->eTag};
        } catch (const DecodingError&) {
            listing.problems << name;
        } catch (const Json::exception&) {
            listing.problems << name;
        }
    }
    std::stable_sort(listing.posts.begin(), listing.posts.end(), detail_team_repository::sharedBefore);
    std::stable_sort(listing.problems.begin(), listing.problems.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return listing;
}

QList<Versioned<TeamPost>> TeamRepository::loadPosts(std::stop_token stop) const
{
    return loadPostsReportingProblems(std::move(stop)).posts;
}

} // namespace kelvast::team
