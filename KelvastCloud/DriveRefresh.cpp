// What lies in the whole drive right now: a remembered snapshot caught up
// through a delta query, or, when that cannot be trusted, a full listing.

#include "KelvastCloud/OneDriveClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/OneDriveError.h"

namespace kelvast {

namespace detail_DriveRefresh {

struct DriveID {
    QString id;
    static DriveID fromJson(const Json& json)
    {
        json::requireObject(json);
        return {graphjson::requiredText(json, "id")};
    }
};

void report(const std::function<void(const DriveRefreshProgress&)>& progress, DriveRefreshProgress value)
{
    if (progress)
        progress(value);
}

} // namespace detail_DriveRefresh

using detail_DriveRefresh::report;

DriveRefresh OneDriveClient::whole(const std::optional<OneDriveSnapshot>& remembered, const QDateTime& now,
                                   const std::function<void(const DriveRefreshProgress&)>& progress,
                                   std::stop_token stop) const
{
    if (remembered && remembered->format == OneDriveSnapshot::currentFormat && remembered->listedAt <= now
        && remembered->listedAt.secsTo(now) < OneDriveSnapshot::maxAge) {
        try {
            return catchUp(*remembered, now, progress, stop);
        } catch (const OneDriveError& error) {
            if (error.kind() == OneDriveError::Kind::unauthorized)
                throw;
        } catch (const CancelledError&) {
            throw;
        } catch (const std::exception&) {
            // Anything else that went wrong with the catch-up: list anew.
        }
        if (stop.stop_requested())
            throw CancelledError();
    }
    return listWhole(now, progress, stop);
}

DriveRefresh OneDriveClient::catchUp(const OneDriveSnapshot& remembered, const QDateTime& now,
                                     const std::function<void(const DriveRefreshProgress&)>& progress,
                                     std::stop_token stop) const
{
    const QDateTime since = remembered.caughtUpAt;
    report(progress, {DriveRefreshProgress::CatchingUp{since, 0}});
    if (currentDriveID(stop) != remembered.driveID)
        throw OneDriveError::invalidResponse();
    QString url = trustedLink(remembered.deltaLink);
    QList<OneDriveDeltaItem> received;
    QString deltaLink;
    for (;;) {
        const DeltaPage page = decodeReply<DeltaPage>(request("GET", url, std::nullopt, std::nullopt, {}, stop));
        received.append(page.value);
        report(progress, {DriveRefreshProgress::CatchingUp{since, received.size()}});
        if (page.nextLink) {
            url = trustedLink(*page.nextLink);
            continue;
        }
        if (!page.deltaLink)
            throw OneDriveError::invalidResponse();
        trustedLink(*page.deltaLink);
        deltaLink = *page.deltaLink;
        break;
    }
    OneDriveSnapshot copy = remembered;
    const int changes = copy.apply(received);
    QSet<QString> deleted;
    for (const OneDriveDeltaItem& item : std::as_const(received))
        if (item.deleted)
            deleted.insert(item.id.toLower());
    if (!remembered.isPlausible(copy, deleted, 25))
        throw OneDriveError::invalidResponse();
    copy.deltaLink = deltaLink;
    copy.caughtUpAt = now;
    DriveRefresh result;
    result.inventory = copy.remoteInventory();
    result.snapshot = std::move(copy);
    result.source = DriveRefreshSource::caughtUp(since, changes);
    return result;
}

DriveRefresh OneDriveClient::listWhole(const QDateTime& now,
                                       const std::function<void(const DriveRefreshProgress&)>& progress,
                                       std::stop_token stop) const
{
    // Losing the drive identifier or the starting link costs only the snapshot.
    const auto quietly = [&stop](auto read) -> std::optional<QString> {
        try {
            return read();
        } catch (const CancelledError&) {
            throw;
        } catch (const std::exception&) {
            if (stop.stop_requested())
                throw CancelledError();
            return std::nullopt;
        }
    };
    const std::optional<QString> driveID = quietly([&] { return currentDriveID(stop); });
    const std::optional<QString> deltaLink = quietly([&] { return latestDeltaLink(stop); });
    WalkResult walked = walk(
        QString(), walkConcurrency,
        [&progress](qint64 found) { report(progress, {DriveRefreshProgress::ListingFiles{found}}); }, stop);
    DriveRefresh result;
    if (driveID && deltaLink && walked.rootID) {
        OneDriveSnapshot snapshot;
        snapshot.format = OneDriveSnapshot::currentFormat;
        snapshot.driveID = *driveID;
        snapshot.deltaLink = *deltaLink;
        snapshot.rootID = *walked.rootID;
        snapshot.nodes = std::move(walked.nodes);
        snapshot.skippedFolders = walked.inventory.skippedFolders;
        snapshot.listedAt = now;
        snapshot.caughtUpAt = now;
        snapshot.normalizeKeys();
        result.snapshot = std::move(snapshot);
    }
    result.inventory = std::move(walked.inventory);
    result.source = DriveRefreshSource::listed();
    return result;
}

QString OneDriveClient::currentDriveID(std::stop_token stop) const
{
    return decodeReply<detail_DriveRefresh::DriveID>(get(m_drive.basePath() + QStringLiteral("?$select=id"), stop)).id;
}

QString OneDriveClient::latestDeltaLink(std::stop_token stop) const
{
    const DeltaPage page = decodeReply<DeltaPage>(get(
        m_drive.basePath()
            + QStringLiteral("/root/delta?token=latest&$select=id,name,size,file,folder,parentReference,deleted,root"),
        stop));
    if (!page.deltaLink)
        throw OneDriveError::invalidResponse();
    trustedLink(*page.deltaLink);
    return *page.deltaLink;
}

} // namespace kelvast
