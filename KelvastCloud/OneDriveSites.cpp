// SharePoint sites and libraries, the bound drive's description, web
// addresses of folders and folder creation level by level.

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/PercentEncoding.h"

#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/OneDriveError.h"

namespace kelvast {

namespace detail_OneDriveSites {

// One site as the search reply describes it. Only the id is required; searchSites finds a
// substitute for a missing name.
struct Site {
    QString id;
    std::optional<QString> displayName;
    std::optional<QString> name;
    std::optional<QString> webUrl;

    static Site fromJson(const Json& json)
    {
        json::requireObject(json);
        return {graphjson::requiredText(json, "id"), graphjson::optionalText(json, "displayName"),
                graphjson::optionalText(json, "name"), graphjson::optionalText(json, "webUrl")};
    }
};

// Serves both libraries and driveInfo. The address has to be optional because the libraries
// request does not select webUrl.
struct Drive {
    QString id;
    std::optional<QString> name;
    std::optional<QString> driveType;
    std::optional<QString> webUrl;

    static Drive fromJson(const Json& json)
    {
        json::requireObject(json);
        return {graphjson::requiredText(json, "id"), graphjson::optionalText(json, "name"),
                graphjson::optionalText(json, "driveType"), graphjson::optionalText(json, "webUrl")};
    }
};

/// The elements of one page ("value"); further pages are not read.
template <typename T> QList<T> firstPage(const HTTPReply& reply)
{
    // Decoded outside the try block, so an error raised by decodeReply itself reaches the caller
    // unchanged.
    const Json page = OneDriveClient::decodeReply(reply);
    QList<T> elements;
    // Wrong shapes and errors of the JSON library both become invalidResponse. One element that
    // cannot be read rejects the whole page, so the caller never gets a partial list.
    try {
        json::requireObject(page);
        for (const Json& element : graphjson::requiredArray(page, "value"))
            elements.append(T::fromJson(element));
    } catch (const DecodingError&) {
        throw OneDriveError::invalidResponse();
    } catch (const Json::exception&) {
        throw OneDriveError::invalidResponse();
    }
    return elements;
}

} // namespace detail_OneDriveSites

// Joins only the parts that exist: a drive without a usable address shows its name alone, with no
// trailing dot, and one with neither gives an empty text. The host is shown in its encoded ASCII
// form.
QString DriveInfo::label() const
{
    QStringList parts;
    if (!name.isEmpty())
        parts.append(name);
    if (webURL && !webURL->host(QUrl::FullyEncoded).isEmpty())
        parts.append(webURL->host(QUrl::FullyEncoded));
    return parts.join(QStringLiteral(" · "));
}

QList<SharePointSite> OneDriveClient::searchSites(const QString& text, std::stop_token stop) const
{
    using detail_OneDriveSites::Site;
    // The search text is encoded because a raw "&" in it would begin a new query parameter.
    const auto sites = detail_OneDriveSites::firstPage<Site>(get(
        QStringLiteral("/sites?search=") + percentEncoded(text) + QStringLiteral("&$select=id,displayName,name,webUrl"),
        stop));
    QList<SharePointSite> result;
    // The title is the display name, else the name, else the id. A site with the id "a1", no
    // display name and the name "team" is listed as "team".
    for (const Site& site : sites)
        result.append({site.id, site.displayName ? *site.displayName : site.name.value_or(site.id), site.webUrl});
    return result;
}

QList<DriveSummary> OneDriveClient::libraries(const QString& siteID, std::stop_token stop) const
{
    using detail_OneDriveSites::Drive;
    // The id is encoded so that it stays a single path segment. A missing name or type becomes an
    // empty text below instead of dropping the library.
    const auto drives = detail_OneDriveSites::firstPage<Drive>(
        get(QStringLiteral("/sites/") + percentEncoded(siteID) + QStringLiteral("/drives?$select=id,name,driveType"),
            stop));
    QList<DriveSummary> result;
    for (const Drive& drive : drives)
        result.append({drive.id, drive.name.value_or(QString()), drive.driveType.value_or(QString())});
    return result;
}

DriveInfo OneDriveClient::driveInfo(std::stop_token stop) const
{
    const auto drive = decodeReply<detail_OneDriveSites::Drive>(
        get(m_drive.basePath() + QStringLiteral("?$select=id,name,driveType,webUrl"), stop));
    // The address passes through httpsURL, so the result can lack one although the reply had a
    // webUrl text.
    return {drive.id, drive.name.value_or(QString()), drive.driveType.value_or(QString()),
            drive.webUrl ? httpsURL(*drive.webUrl) : std::nullopt};
}

std::optional<QUrl> OneDriveClient::webURL(const QString& path, std::stop_token stop) const
{
    const QStringList components = safeComponents(path);
    const HTTPReply reply = get(itemPath(components) + QStringLiteral("?$select=id,name,webUrl"), stop);
    // Has to come before the decoding, so that a path which does not exist is an empty result and
    // not an error. An item without a webUrl gives the same empty result.
    if (reply.response.status == 404)
        return std::nullopt;
    const DriveItem item = decodeReply<DriveItem>(reply);
    return item.webUrl ? httpsURL(*item.webUrl) : std::nullopt;
}

// Creates the levels from the top down, as each request needs its parent to exist. For "A/B/C" it
// posts A to the children of the root, B to those of "A" and C to those of "A/B". A path without
// components sends no request.
void OneDriveClient::ensureFolder(const QString& folder, std::stop_token stop) const
{
    const QStringList components = safeComponents(folder);
    for (qsizetype level = 0; level < components.size(); ++level) {
        const QString parent = level == 0 ? m_drive.basePath() + QStringLiteral("/root/children")
                                          : m_drive.basePath() + QStringLiteral("/root:/")
                + encodedPath(components.mid(0, level)) + QStringLiteral(":/children");
        const QString url = m_baseURL + parent;
        if (!parses(url))
            throw OneDriveError::invalidResponse();
        Json body = Json::object();
        // Makes the server answer 409 for a name that is already taken, instead of renaming or
        // replacing; the status check below relies on this.
        body["@microsoft.graph.conflictBehavior"] = "fail";
        body["folder"] = Json::object();
        body["name"] = components.at(level);
        const HTTPReply reply = request("POST", url, json::compact(body), QByteArray("application/json"), {}, stop);
        const int status = reply.response.status;
        // A conflict counts as success, so a call repeated after a failure halfway passes over the
        // levels already created.
        if (status == 409 || (status >= 200 && status <= 299))
            continue;
        throwRequestFailed(status, reply.body);
    }
}

} // namespace kelvast
