/*
 * Describes one pass of a night run by its planned uploads and the counts reached before it began,
 * so that an interrupted pass can be reconciled afterwards. arrivedIn compares the planned uploads
 * with a remote listing, and missingFrom takes that result to work out what a restored log has not
 * yet counted. encoded and decoded carry the pass through JSON, keeping local uploads only.
 */
#include "sync/NightPass.h"

#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/Saturating.h"

#include <algorithm>

namespace kelvast {

NightPass::Arrived NightPass::arrivedIn(const Listing& remote) const
{
    Arrived arrived;
    for (qsizetype i = 0; i < uploads.size(); ++i) {
        if (uploads.from(i) != Side::local)
            continue;
        // The path alone is not enough: a file at the destination with a different fingerprint is
        // other content and does not count as arrived.
        const auto found = remote.constFind(uploads.destination(i));
        if (found == remote.cend() || *found != uploads.fingerprint(i))
            continue;
        arrived.files += 1;
        // A negative size adds no bytes, though the file still counts.
        arrived.bytes = saturatingAdd(arrived.bytes, std::max<qint64>(uploads.fingerprint(i).size, 0));
    }
    return arrived;
}

// A log that has ended or belongs to another run yields zeros, so nothing is added to it. Example:
// 10 files before the pass and 5 arrived make 15; a log showing 12 lacks 3, and one showing 16
// lacks 0, not -1.
NightPass::Arrived NightPass::missingFrom(const NightLog& restored, const Arrived& arrived) const
{
    if (!restored.isRunning() || restored.started != runStarted)
        return {};
    // The log counts what came before the pass and, of the pass, only
    // uploads that arrived; so it lacks at most the difference.
    const qint64 files = saturatingSub(saturatingAdd(uploadedFiles, arrived.files), restored.uploadedFiles);
    const qint64 bytes = saturatingSub(saturatingAdd(uploadedBytes, arrived.bytes), restored.uploadedBytes);
    return {std::max<qint64>(files, 0), std::max<qint64>(bytes, 0)};
}

// Stores the destination path but not the source, which is enough for arrivedIn. decoded uses that
// one path for both.
QByteArray NightPass::encoded() const
{
    Json list = Json::array();
    for (qsizetype i = 0; i < uploads.size(); ++i) {
        if (uploads.from(i) != Side::local)
            continue;
        const Fingerprint& content = uploads.fingerprint(i);
        list.push_back(
            Json{{"path", uploads.destination(i).string()}, {"size", content.size}, {"digest", content.digest}});
    }
    const Json value{
        {"runStarted", json::secondsSince2001(runStarted)},
        {"pass", number},
        {"uploadedFiles", uploadedFiles},
        {"uploadedBytes", uploadedBytes},
        {"uploads", list},
    };
    return json::compact(value);
}

NightPass NightPass::decoded(const QByteArray& bytes)
{
    try {
        const Json value = json::parse(bytes);
        json::requireObject(value);
        NightPass pass;
        pass.runStarted = json::decodeSeconds2001(json::required(value, "runStarted"));
        pass.number = json::decodeInt64(json::required(value, "pass"));
        pass.uploadedFiles = json::decodeInt64(json::required(value, "uploadedFiles"));
        pass.uploadedBytes = json::decodeInt64(json::required(value, "uploadedBytes"));
        const Json& list = json::required(value, "uploads");
        if (!list.is_array())
            throw DecodingError(QStringLiteral("uploads ist keine Liste"));
        // ListingPlan::of takes a SyncPlan, so the entries are first gathered as transfers. Each
        // is marked local, the only side encoded writes; otherwise arrivedIn would skip it.
        SyncPlan plan;
        plan.transfers.reserve(qsizetype(list.size()));
        for (const Json& entry : list) {
            json::requireObject(entry);
            Transfer transfer;
            transfer.from = Side::local;
            transfer.source = json::required(entry, "path").get<RelativePath>();
            transfer.destination = transfer.source;
            transfer.fingerprint = Fingerprint(json::decodeInt64(json::required(entry, "size")),
                                               json::required(entry, "digest").get<QString>());
            plan.transfers.append(std::move(transfer));
        }
        pass.uploads = ListingPlan::of(plan);
        return pass;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

} // namespace kelvast
