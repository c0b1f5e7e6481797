#include "KelvastCloud/DeliveryUploader.h"

#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/OneDriveNames.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/ErrorMessage.h"
#include "core/FolderName.h"
#include "core/GermanFormat.h"
#include "core/RelativePath.h"
#include "files/FileFingerprinter.h"
#include "sync/SyncScope.h"
#include "sync/UnionPlanner.h"

#include <QFileInfo>
#include <QHash>
#include <QHashFunctions>

#include <algorithm>

namespace kelvast {

namespace detail_DeliveryUploader {

/// A given file as the delivery knows it.
struct LocalFile {
    QString location;
    Fingerprint fingerprint;
};

QStringList texts(const Json& object, const char* key)
{
    return json::required(object, key).get<QStringList>();
}

} // namespace detail_DeliveryUploader

using namespace detail_DeliveryUploader;

// DeliveryLink

QString DeliveryLink::sentence() const
{
    return GermanFormat::files(files.size()) + QStringLiteral(" in ") + title(realm) + QStringLiteral(": ") + driveName
        + QStringLiteral(" › ") + folder;
}

Json DeliveryLink::toJson(const json::DateCoding& dates) const
{
    Json object{{"realm", realm}, {"driveName", driveName}, {"folder", folder},
                {"files", files}, {"problems", problems},   {"at", dates.encode(at)}};
    if (webURL)
        object["webURL"] = webURL->toString(QUrl::FullyEncoded);
    return object;
}

DeliveryLink DeliveryLink::fromJson(const Json& value, const json::DateCoding& dates)
{
    json::requireObject(value);
    try {
        DeliveryLink link;
        link.realm = json::required(value, "realm").get<Realm>();
        link.driveName = json::required(value, "driveName").get<QString>();
        link.folder = json::required(value, "folder").get<QString>();
        link.files = texts(value, "files");
        if (const Json* address = json::optionalMember(value, "webURL")) {
            const QUrl url(address->get<QString>(), QUrl::StrictMode);
            if (!url.isValid() || url.isRelative())
                throw DecodingError(QStringLiteral("webURL ist keine Adresse"));
            link.webURL = url;
        }
        link.problems = texts(value, "problems");
        link.at = dates.decode(json::required(value, "at"));
        return link;
    } catch (const Json::exception& error) {
        throw DecodingError(QString::fromUtf8(error.what()));
    }
}

size_t qHash(const DeliveryLink& link, size_t seed)
{
    return qHashMulti(seed, toString(link.realm), link.driveName, link.folder, link.files,
                      link.webURL ? link.webURL->toString(QUrl::FullyEncoded) : QString(), link.webURL.has_value(),
                      link.problems, link.at);
}

// DeliveryError

DeliveryError DeliveryError::nothingDelivered(QStringList problems)
{
    return DeliveryError(Kind::nothingDelivered, std::move(problems));
}

QString DeliveryError::message() const
{
    if (m_problems.isEmpty())
        return errorMessage(std::exception_ptr());
    return m_problems.join(QLatin1Char('\n'));
}

// DeliveryUploader

const QString DeliveryUploader::folderName = QStringLiteral("Aufträge");

DeliveryUploader::DeliveryUploader(OneDriveClient client, CloudTarget target)
    : client(std::move(client)), target(std::move(target))
{}

QString DeliveryUploader::folder(const QString& assignmentName) const
{
    QStringList parts;
    if (!target.folder.isEmpty())
        parts.append(target.folder);
    parts.append(folderName);
    parts.append(FolderName::safe(assignmentName));
    return parts.join(QLatin1Char('/'));
}

QString DeliveryUploader::problemSentence(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const OneDriveError& failure) {
        if (failure.kind() == OneDriveError::Kind::requestFailed)
            return QStringLiteral("Upload abgelehnt (") + QString::number(failure.status()) + QLatin1Char(')');
        if (failure.kind() == OneDriveError::Kind::unauthorized)
            return QStringLiteral("Arbeitskonto nicht angemeldet");
    } catch (const TransportError&) {
        return QStringLiteral("Netz weg");
    } catch (...) {
    }
    return QStringLiteral("Upload nicht möglich");
}

DeliveryLink DeliveryUploader::upload(const QStringList& files, const QString& assignmentName, const QDateTime& at,
                                      const Progress& progress, const Detail& detail) const
{
    // The delivery folder.
    const QString deliveryFolder = folder(assignmentName);

    // The local index: one name per file, the later of two equal names
    // told apart by the first digits of its content's digest.
    QHash<RelativePath, LocalFile> local;
    Listing localListing;
    for (const QString& file : files) {
        const Fingerprint fingerprint = FileFingerprinter::fingerprint(file);
        std::optional<RelativePath> name = RelativePath::make(QFileInfo(file).fileName());
        if (!name)
            continue;
        bool contentIndexed = false;
        if (local.contains(*name)) {
            name = name->addingSuffix(fingerprint.shortText());
            // The suffixed name may be taken as well: by the same content,
            // which the index holds already, or by other content, from which
            // one more suffix keeps this file apart.
            for (auto taken = local.constFind(*name); taken != local.cend(); taken = local.constFind(*name)) {
                if (taken->fingerprint == fingerprint) {
                    contentIndexed = true;
                    break;
                }
                name = name->addingSuffix(fingerprint.shortText());
            }
        }
        if (contentIndexed)
            continue;
        local.insert(*name, LocalFile{file, fingerprint});
        localListing.insert(*name, fingerprint);
    }

    // What the folder holds already.
    const RemoteInventory remote = client.inventory(deliveryFolder, OneDriveClient::walkConcurrency, {});

    // Only the uploads of the union plan.
    const SyncPlan plan =
        SyncScope(SyncScope::Direction::uploadOnly).apply(UnionPlanner::plan(localListing, remote.inventory));

    // The folder itself.
    client.ensureFolder(deliveryFolder, {});

    // Files whose content lies there already are delivered: under their
    // own name when it holds that content, else under the first path that does.
    QHash<Fingerprint, RelativePath> remoteByContent;
    {
        QList<RelativePath> paths = remote.inventory.keys();
        std::sort(paths.begin(), paths.end());
        for (const RelativePath& path : paths)
            if (!remoteByContent.contains(remote.inventory.value(path)))
                remoteByContent.insert(remote.inventory.value(path), path);
    }
    QHash<RelativePath, RelativePath> delivered;
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        const auto same = remote.inventory.constFind(it.key());
        if (same != remote.inventory.cend() && same.value() == it->fingerprint)
            delivered.insert(it.key(), it.key());
        else if (const auto found = remoteByContent.constFind(it->fingerprint); found != remoteByContent.cend())
            delivered.insert(it.key(), found.value());
    }

    // The uploads, one after another; a failed one is noted and the next
    // one goes on.
    QStringList problems;
    const qsizetype n = plan.transfers.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Transfer& transfer = plan.transfers.at(i);
        if (progress)
            progress(i, n);
        const auto source = local.constFind(transfer.source);
        if (source == local.cend())
            continue;
        const QString sourceName = transfer.source.string();
        const QString remotePath = deliveryFolder + QLatin1Char('/') + transfer.destination.string();
        if (const std::optional<QString> refused = OneDriveNames::problem(transfer.destination.name())) {
            problems.append(sourceName + QStringLiteral(": ") + *refused);
            continue;
        }
        try {
            client.upload(source->location, remotePath, transfer.fingerprint, {}, {});
            delivered.insert(transfer.source, transfer.destination);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            problems.append(sourceName + QStringLiteral(": ") + problemSentence(error));
            if (detail)
                detail(sourceName + QStringLiteral(": ") + errorMessage(error));
        }
    }

    // Nothing delivered at all fails the whole delivery.
    if (progress)
        progress(n, n);
    if (delivered.isEmpty())
        throw DeliveryError::nothingDelivered(problems);

    // The delivered files in the order of their local names.
    QList<RelativePath> names = local.keys();
    std::sort(names.begin(), names.end());
    QStringList deliveredFiles;
    for (const RelativePath& name : names)
        if (const auto note = delivered.constFind(name); note != delivered.cend())
            deliveredFiles.append(note->string());

    // The folder's web address, when the drive gives it.
    std::optional<QUrl> webURL;
    try {
        webURL = client.webURL(deliveryFolder);
    } catch (...) {
        webURL.reset();
    }

    return DeliveryLink{target.realm, target.driveName, deliveryFolder, deliveredFiles, webURL, problems, at};
}

} // namespace kelvast
