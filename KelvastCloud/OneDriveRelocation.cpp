// Library moves replayed on the server: an existing item gets a new parent
// and name; nothing is deleted, nothing uploaded, nothing replaced.

#include "KelvastCloud/OneDriveClient.h"

#include "KelvastCloud/OneDriveError.h"
#include "core/Unicode.h"

namespace kelvast {

CloudRelocation::Report OneDriveClient::relocate(const CloudRelocation& job, std::stop_token stop) const
{
    const QStringList base = safeComponents(job.mirror());
    CloudRelocation::Report report;
    for (const CloudRelocation::Move& step : job.moves()) {
        const QStringList from = safeComponents(step.from);
        const QStringList to = safeComponents(step.to);
        if (from.isEmpty() || to.isEmpty())
            continue;
        const std::optional<DriveItem> source = item(base + from, stop);
        if (!source)
            continue;
        const std::optional<DriveItem> target = item(base + to, stop);
        if (target && target->id != source->id) {
            merge(*source, *target, step.to, report, stop);
            continue;
        }
        const std::optional<DriveItem> parent = folderItem(base + to.mid(0, to.size() - 1), stop);
        if (!parent) {
            report.occupied.append(step.to);
            continue;
        }
        if (move(source->id, parent->id, to.last(), stop))
            ++report.moved;
        else
            report.occupied.append(step.to);
    }
    return report;
}

std::optional<DriveItem> OneDriveClient::item(const QStringList& segments, std::stop_token stop) const
{
    const HTTPReply reply = get(itemPath(segments) + QStringLiteral("?$select=id,name,size,file,folder"), stop);
    if (reply.response.status == 404)
        return std::nullopt;
    return decodeReply<DriveItem>(reply);
}

QList<DriveItem> OneDriveClient::children(const QString& itemID, std::stop_token stop) const
{
    return childrenPages(itemURL(itemID) + QStringLiteral("/children?$top=1000&$select=id,name,size,file,folder"),
                         stop);
}

std::optional<DriveItem> OneDriveClient::folderItem(const QStringList& segments, std::stop_token stop) const
{
    std::optional<DriveItem> current = item({}, stop);
    if (!current)
        throw OneDriveError::invalidResponse();
    for (qsizetype level = 0; level < segments.size(); ++level) {
        const QStringList upTo = segments.mid(0, level + 1);
        if (const std::optional<DriveItem> found = item(upTo, stop)) {
            if (!found->isFolder())
                return std::nullopt;
            current = found;
            continue;
        }
        const QString url = itemURL(current->id) + QStringLiteral("/children");
        if (!parses(url))
            throw OneDriveError::invalidResponse();
        Json body = Json::object();
        body["name"] = segments.at(level);
        body["folder"] = Json::object();
        body["@microsoft.graph.conflictBehavior"] = "fail";
        const HTTPReply reply = request("POST", url, json::compact(body), QByteArray("application/json"), {}, stop);
        if (reply.response.status == 409) {
            const std::optional<DriveItem> again = item(upTo, stop);
            if (!again || !again->isFolder())
                return std::nullopt;
            current = again;
            continue;
        }
        current = decodeReply<DriveItem>(reply);
    }
    return current;
}

bool OneDriveClient::move(const QString& itemID, const QString& parentID, const QString& name,
                          std::stop_token stop) const
{
    const QString url = itemURL(itemID) + QStringLiteral("?@microsoft.graph.conflictBehavior=fail");
    if (!parses(url))
        throw OneDriveError::invalidResponse();
    Json body = Json::object();
    body["parentReference"] = Json{{"id", parentID}};
    body["name"] = name;
    const HTTPReply reply = request("PATCH", url, json::compact(body), QByteArray("application/json"), {}, stop);
    const int status = reply.response.status;
    if (status == 409)
        return false;
    if (status >= 200 && status <= 299)
        return true;
    throwRequestFailed(status, reply.body);
}

void OneDriveClient::merge(const DriveItem& source, const DriveItem& target, const QString& path,
                           CloudRelocation::Report& report, std::stop_token stop) const
{
    if (!source.isFolder() || !target.isFolder()) {
        report.occupied.append(path);
        return;
    }
    const QList<DriveItem> there = children(target.id, stop);
    const QList<DriveItem> moving = children(source.id, stop);
    for (const DriveItem& child : moving) {
        const QString childPath = path + QLatin1Char('/') + child.name;
        const QString key = unicode::lowercase(child.name);
        const auto same = std::find_if(there.cbegin(), there.cend(), [&key](const DriveItem& other) {
            return unicode::lowercase(other.name) == key;
        });
        if (same != there.cend()) {
            merge(child, *same, childPath, report, stop);
            continue;
        }
        if (move(child.id, target.id, child.name, stop))
            ++report.moved;
        else
            report.occupied.append(childPath);
    }
}

} // namespace kelvast
