#pragma once

// What the repository and runner tests share: a project on the fake
// Microsoft Graph behind the real drive store, and a store in front of it
// that counts calls and can make writes fail without sending them.

#include "team/DriveTeamStore.h"
#include "team/TeamRepository.h"

#include "KelvastCloud/tests/support/GraphClientFixture.h"

#include <QTimeZone>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kelvast::team::test_support {

/// Passes every call on to `inner`; counts them and fails the next writes
/// as told (with nothing sent).
class ScriptedStore : public TeamMetadataStore {
public:
    explicit ScriptedStore(std::shared_ptr<const TeamMetadataStore> inner) : m_inner(std::move(inner)) {}

    std::optional<VersionedData> read(const QString& path, std::stop_token stop = {}) const override
    {
        ++reads;
        return m_inner->read(path, stop);
    }
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop = {}) const override
    {
        ++writes;
        {
            const std::lock_guard lock(m_mutex);
            if (m_failing > 0) {
                --m_failing;
                m_failure(path);
            }
        }
        ++sent;
        return m_inner->write(data, path, ifMatch, stop);
    }
    QStringList fileNames(const QString& folder, std::stop_token stop = {}) const override
    {
        return m_inner->fileNames(folder, stop);
    }

    /// The next `count` writes throw a conflict for their path.
    void conflictOnNextWrites(int count)
    {
        failNextWrites(count, [](const QString& path) { throw TeamStoreError::conflict(path); });
    }
    void failNextWrites(int count, std::function<void(const QString&)> failure)
    {
        const std::lock_guard lock(m_mutex);
        m_failing = count;
        m_failure = std::move(failure);
    }
    void resetCounts() { reads = writes = sent = 0; }

    mutable std::atomic<int> reads{0};
    mutable std::atomic<int> writes{0};
    /// Writes passed on to the drive.
    mutable std::atomic<int> sent{0};

private:
    std::shared_ptr<const TeamMetadataStore> m_inner;
    mutable std::mutex m_mutex;
    mutable int m_failing = 0;
    std::function<void(const QString&)> m_failure;
};

/// A team project "Team/Sommer" on the fake Graph.
struct TeamDrive : kelvast::test::GraphClientFixture {
    ProjectLayout layout{QStringLiteral("Team/Sommer")};
    std::shared_ptr<ScriptedStore> scripted = std::make_shared<ScriptedStore>(driveStore());

    /// A drive store on a client and connection of its own.
    std::shared_ptr<DriveTeamStore> driveStore()
    {
        auto http = std::make_shared<RetryingHTTPClient>(
            std::make_shared<URLSessionHTTPClient>(std::make_shared<HTTPSession>()), RetryPolicy::standard(),
            sleeps.sleep());
        return std::make_shared<DriveTeamStore>(
            OneDriveClient(http, tokens, graph.baseURL(), 10485760, DriveLocation::personal()));
    }
    /// Through the scripted store.
    TeamRepository repository() const { return TeamRepository(scripted, layout); }
    /// Straight on a drive store of its own.
    TeamRepository ownRepository() { return TeamRepository(driveStore(), layout); }

    std::string postPath(const QUuid& id) const { return layout.postFile(id).toStdString(); }
    /// The bytes on the drive (empty when there is no file).
    std::string content(const QString& path) const
    {
        const auto item = graph.item(path.toStdString());
        return item ? item->content : std::string();
    }
};

inline QDateTime march1(int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second), QTimeZone::utc());
}

/// A shared post with one log line at `sharedAt`.
inline TeamPost samplePost(const QString& title, const QDateTime& sharedAt = march1(9))
{
    return TeamPost::share(std::nullopt, title, PostFormat::reel, {TeamPlatform::instagram}, {QStringLiteral("a.jpg")},
                           title, QStringLiteral("anna@x.de"), sharedAt, QString(), std::nullopt);
}

} // namespace kelvast::team::test_support
