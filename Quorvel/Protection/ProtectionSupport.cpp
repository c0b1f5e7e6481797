/*
 * Works out in how many places the library's files exist, what would be at risk on leaving, and
 * how library and OneDrive differ, and puts a running comparison into one line of text.
 * countPlaces is the centre: it turns the inventories in CountInputs into fingerprint sets, counts
 * copies against them, then derives the verdict and, through departureBasis, the departure
 * figures. It hands back the new values with flags for what changed, and the sets and inventories
 * it returns can serve as the next call's inputs, which lets unchanged places skip the rebuild.
 * The diagnosis, the stored scopes and the progress line stand apart from that path.
 */
#include "Quorvel/Protection/ProtectionSupport.h"

#include "Quorvel/Protection/Protection.h"
#include "core/GermanFormat.h"
#include "core/KelvastError.h"
#include "core/Saturating.h"
#include "core/Unicode.h"
#include "platform/Defaults.h"
#include "platform/OwnFiles.h"
#include "sync/CloudUploadPlanner.h"
#include "sync/SyncDiagnosis.h"

#include <QDir>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvel {

namespace detail_protectionsupport {

/// The fingerprints of `inventory`; the set kept from the last count when
/// it was built from this very inventory (shared, unchanged since).
QSet<kelvast::Fingerprint> contentsOf(const kelvast::Listing& inventory, const std::optional<kelvast::Listing>& counted,
                                      const std::optional<QSet<kelvast::Fingerprint>>& kept)
{
    // isSharedWith compares the storage, not the entries, so the test costs the same for any size.
    // An equal inventory that was built separately is walked again, which costs time but gives the
    // same set.
    if (counted && kept && counted->isSharedWith(inventory))
        return *kept;
    QSet<kelvast::Fingerprint> contents;
    contents.reserve(inventory.size());
    // Files with the same content collapse into one entry: three paths with one fingerprint add a
    // single element, since a place either holds a content or does not.
    for (auto it = inventory.cbegin(); it != inventory.cend(); ++it)
        contents.insert(it.value());
    return contents;
}

/// Two hashes built alike (the same keys inserted in the same order) lie
/// alike in memory: walking both side by side spares the lookups; any
/// difference in order falls back to the plain comparison.
template <typename K, typename V> bool sameHash(const QHash<K, V>& a, const QHash<K, V>& b)
{
    if (a.isSharedWith(b))
        return true;
    // The walk below tests only x against its end, so equal sizes are what keeps y from running
    // past its own.
    if (a.size() != b.size())
        return false;
    for (auto x = a.cbegin(), y = b.cbegin(); x != a.cend(); ++x, ++y) {
        // Differing keys at one position prove nothing, as equal hashes may be laid out
        // differently; only the full comparison can tell.
        if (!(x.key() == y.key()))
            return a == b;
        // Keys are unique in both hashes, so one key with two values, say 2 here and 3 there,
        // settles the answer without a lookup.
        if (!(x.value() == y.value()))
            return false;
    }
    return true;
}

// Two absent values are equal, and an absent one differs from an empty one. The requires test
// picks sameHash for a QHash such as the copy counts; the fingerprint sets take the plain
// comparison.
template <typename T> bool differs(const std::optional<T>& a, const std::optional<T>& b)
{
    if (a.has_value() != b.has_value())
        return true;
    if (!a)
        return false;
    if constexpr (requires(const T& x) { sameHash(x, x); })
        return !sameHash(*a, *b);
    else
        return *a != *b;
}

// One file as the report shows it. The size is written as text, and a path that `from` does not
// hold still gets an entry, with size "0" and an empty hash.
kelvast::Json fileEntry(const kelvast::RelativePath& path, const kelvast::Listing& from)
{
    const auto found = from.constFind(path);
    const bool known = found != from.constEnd();
    return kelvast::Json{{"path", path.string().toStdString()},
                         {"size", known ? std::to_string(found->size) : std::string("0")},
                         {"hash", known ? found->digest.toStdString() : std::string()}};
}

} // namespace detail_protectionsupport

// With 60 files, once bytes have been read, the reports at 25, 50 and 60 pass; while nothing has
// been read, each one does.
bool hashingReportPasses(const kelvast::LibraryHasher::Progress& progress)
{
    if (progress.readBytesDone == 0)
        return true;
    return progress.done % 25 == 0 || progress.done == progress.total;
}

kelvast::Json oneDriveDiagnosis(const kelvast::Listing& local, const kelvast::Listing& remote,
                                const QList<kelvast::RelativePath>& withoutHash, const QString& remoteFolder)
{
    using namespace detail_protectionsupport;
    using kelvast::Json;
    const kelvast::SyncDiagnosis diagnosis = kelvast::SyncDiagnosis::analyze(local, remote);
    // Both helpers shorten only the samples; the totals in the report come from the full lists.
    const auto paths = [](const QList<kelvast::RelativePath>& list, qsizetype cap) {
        Json array = Json::array();
        for (qsizetype i = 0; i < std::min(cap, list.size()); ++i)
            array.push_back(list[i].string().toStdString());
        return array;
    };
    const auto entries = [](const QList<kelvast::RelativePath>& list, const kelvast::Listing& from) {
        Json array = Json::array();
        for (qsizetype i = 0; i < std::min<qsizetype>(30, list.size()); ++i)
            array.push_back(fileEntry(list[i], from));
        return array;
    };
    // OneDrive paths by their lower-cased name, in the order of the listing.
    QHash<QString, QList<kelvast::RelativePath>> byName;
    QList<kelvast::RelativePath> remotePaths = remote.keys();
    // Sorting settles which three candidates are shown when more than three match, so the same
    // inventories give the same report.
    std::sort(remotePaths.begin(), remotePaths.end());
    for (const kelvast::RelativePath& path : remotePaths)
        byName[path.name().toLower()] << path;
    Json pairs = Json::array();
    const QList<kelvast::RelativePath>& differing = diagnosis.sameNameAndSizeButDifferentHash;
    // The candidates are matched by name alone, whatever their folder or letter case: a local
    // "2023/IMG_1.JPG" can be paired with "Archiv/img_1.jpg" if the sizes agree.
    for (qsizetype i = 0; i < std::min<qsizetype>(30, differing.size()); ++i) {
        const kelvast::RelativePath& path = differing[i];
        const auto mine = local.constFind(path);
        Json candidates = Json::array();
        for (const kelvast::RelativePath& other : byName.value(path.name().toLower())) {
            // The limit counts accepted candidates, not inspected ones, so entries of another size
            // do not use up the three places.
            if (candidates.size() == 3)
                break;
            const auto theirs = remote.constFind(other);
            // Sizes are read only when both entries exist, because an end iterator must not be
            // dereferenced. With one side absent the sizes count as different, with both absent as
            // equal.
            const bool sameSize = mine == local.constEnd() || theirs == remote.constEnd()
                ? (mine == local.constEnd()) == (theirs == remote.constEnd())
                : mine->size == theirs->size;
            if (sameSize)
                candidates.push_back(fileEntry(other, remote));
        }
        pairs.push_back(Json{{"local", fileEntry(path, local)}, {"remote", candidates}});
    }
    Json report = Json::object();
    report["remoteFolder"] = remoteFolder.toStdString();
    report["localFiles"] = local.size();
    report["remoteFiles"] = remote.size();
    report["remoteWithoutHash"] = withoutHash.size();
    report["remoteWithoutHashSample"] = paths(withoutHash, 20);
    report["sameContent"] = diagnosis.sameContent;
    report["onlyLocal"] = diagnosis.onlyLocal.size();
    report["onlyLocalBytes"] = diagnosis.onlyLocalBytes;
    report["onlyLocalSample"] = entries(diagnosis.onlyLocal, local);
    report["onlyRemote"] = diagnosis.onlyRemote.size();
    report["onlyRemoteBytes"] = diagnosis.onlyRemoteBytes;
    report["onlyRemoteSample"] = entries(diagnosis.onlyRemote, remote);
    report["sameNameAndSizeButDifferentHash"] = differing.size();
    report["sameNameAndSizeButDifferentHashSample"] = pairs;
    report["emptyLocal"] = diagnosis.emptyLocal.size();
    report["emptyLocalSample"] = paths(diagnosis.emptyLocal, 30);
    return report;
}

void writeOneDriveDiagnosis(const kelvast::Listing& local, const kelvast::RemoteInventory& remote,
                            const QString& remoteFolder, const QString& supportFolder)
{
    // Building the report lies inside the try as well, so an exception there also ends before the
    // file is touched.
    try {
        const QString folder = supportFolder + QStringLiteral("/reports");
        const QByteArray bytes =
            kelvast::json::pretty(oneDriveDiagnosis(local, remote.inventory, remote.withoutHash, remoteFolder));
        // Private, in a private folder made on the way.
        (void)kelvast::platform::writeFileAtomically(folder + QStringLiteral("/onedrive.json"), bytes, 0600);
    } catch (const std::exception&) {
        // Best effort: the old report stays.
    }
}

// The stored direction is dropped here on purpose of use: callers get upload-only whatever was
// saved, while storeScope reads the saved direction again for itself.
kelvast::SyncScope loadScope(const QString& key)
{
    const auto stored =
        kelvast::SyncScope::load(kelvast::platform::Defaults::standard(), key, QDateTime::currentDateTimeUtc());
    return kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, stored ? stored->folders : std::nullopt);
}

// The direction inside `scope` is ignored. Stored data that cannot be decoded is replaced, with
// upload-only as its direction; with nothing stored the same default applies.
void storeScope(const QString& key, const kelvast::SyncScope& scope)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    // The direction already stored stays; the scopes are used upload-only.
    auto direction = kelvast::SyncScope::Direction::uploadOnly;
    if (const auto data = defaults.data(key)) {
        try {
            direction = kelvast::SyncScope::decoded(*data).direction;
        } catch (const kelvast::DecodingError&) {
        }
    }
    kelvast::SyncScope::store(defaults, key, kelvast::SyncScope(direction, scope.folders));
}

kelvast::DepartureCheck departureBasis(const QList<kelvast::LibraryFile>& files, const kelvast::Listing& inventory,
                                       const QHash<kelvast::RelativePath, qint64>& copies)
{
    // Files added or changed since the last pass count once, at their size
    // now. A changed file also loses the count its old content had: the new
    // content has not been seen anywhere else yet.
    const kelvast::Listing* listing = &inventory;
    // Both pointers start at the caller's data and move to a local copy at the first difference,
    // so a pass without changes copies nothing.
    const QHash<kelvast::RelativePath, qint64>* counts = &copies;
    kelvast::Listing extended;
    QHash<kelvast::RelativePath, qint64> reduced;
    // Path and size decide whether a file is unchanged. With a.mov at 100 bytes and 2 copies in
    // the inventory, and the files a.mov at 120 and b.mov at 50, the result has placeholders of
    // 120 and 50 bytes and no count for either.
    for (const kelvast::LibraryFile& file : files) {
        const auto found = inventory.constFind(file.path);
        if (found != inventory.constEnd() && found->size == file.size)
            continue;
        // The copy must be made once only: a second one would throw away the placeholders already
        // inserted.
        if (listing != &extended) {
            extended = inventory;
            listing = &extended;
        }
        // The path within the digest keeps two new files of equal size from sharing a fingerprint.
        extended.insert(file.path,
                        kelvast::Fingerprint(file.size, QStringLiteral("unverglichen:") + file.path.string()));
        if (copies.contains(file.path)) {
            // Copying again here would bring back the counts removed for earlier files.
            if (counts != &reduced) {
                reduced = copies;
                counts = &reduced;
            }
            reduced.remove(file.path);
        }
    }
    return kelvast::DepartureCheck::evaluate(*listing, *counts, std::nullopt);
}

Counts countPlaces(const CountInputs& in)
{
    using namespace detail_protectionsupport;
    Counts out;
    out.recounted = in.recount;
    if (in.recount) {
        // The two large sets are built side by side.
        QFuture<QSet<kelvast::Fingerprint>> backup;
        // The worker reads `in` by reference, so the inputs have to stay alive and unchanged until
        // result() below has waited for it. Meanwhile this thread builds the OneDrive set.
        if (in.backup)
            backup = QtConcurrent::run([&in] { return contentsOf(*in.backup, in.backupCounted, in.backupContents); });
        if (in.drive)
            out.oneDriveContents = contentsOf(*in.drive, in.driveCounted, in.oneDriveContents);
        if (in.backup)
            out.backupContents = backup.result();
        if (in.library) {
            // `places` holds addresses into `out` and `extra`, so each set must be in its final
            // position before its address is taken; that is why `extra` is filled completely
            // first.
            QList<const QSet<kelvast::Fingerprint>*> places;
            if (out.backupContents)
                places << &*out.backupContents;
            if (out.oneDriveContents)
                places << &*out.oneDriveContents;
            QList<QSet<kelvast::Fingerprint>> extra;
            extra.reserve(in.extra.size());
            for (const kelvast::Listing& listing : in.extra)
                extra.append(contentsOf(listing, std::nullopt, std::nullopt));
            for (const QSet<kelvast::Fingerprint>& set : extra)
                places << &set;
            // Without a place to compare with, the counts stay absent, which is not the same as a
            // count of zero.
            if (!places.isEmpty())
                out.copies = kelvast::CopyCounter::copiesIn(*in.library, places);
        }
        // Stored together with the sets, also when absent, so that a set is never paired with an
        // inventory it was not built from.
        out.backupCounted = in.backup;
        out.driveCounted = in.drive;
        out.backupContentsChanged = differs(out.backupContents, in.backupContents);
        out.oneDriveContentsChanged = differs(out.oneDriveContents, in.oneDriveContents);
        out.copiesChanged = differs(out.copies, in.copies);
    } else {
        // The change flags of the carried values stay false and the counted inventories stay
        // empty; `recounted` tells the receiver that this was no new count.
        out.backupContents = in.backupContents;
        out.oneDriveContents = in.oneDriveContents;
        out.copies = in.copies;
    }
    // Evaluated on both paths, since a changed file list can alter the verdict while the counts
    // stay the same.
    out.status = kelvast::CopyStatus::evaluate(in.files, in.library, out.copies);
    out.statusChanged = out.status != in.status;
    if (in.library && out.copies)
        out.departure = departureBasis(in.files, *in.library, *out.copies);
    out.departureChanged = out.departure != in.departure;
    return out;
}

} // namespace quorvel

namespace quorvel {

// The stages are tested in their order, library, backup, OneDrive, and the first unfinished one
// supplies the text, for example "12 von 300 Dateien · gerade Rom". A comparison without a backup
// goes straight on to OneDrive, and a finished one gives an empty line.
QString Protection::CompareProgress::line(const std::function<std::optional<QString>(const QString& folder)>& tripTitle,
                                          const QDateTime& now, const QTimeZone& zone) const
{
    using kelvast::GermanFormat::number;
    QStringList parts;
    if (!library.isFinished) {
        parts << number(library.done) + QStringLiteral(" von ") + number(library.total) + QStringLiteral(" Dateien");
        if (folder) {
            const std::optional<QString> title = tripTitle ? tripTitle(*folder) : std::nullopt;
            parts << QStringLiteral("gerade ") + title.value_or(*folder);
        }
    } else if (backup && !backup->isFinished) {
        QString part = QStringLiteral("Backup");
        if (backupPlace)
            part += QStringLiteral(" (") + *backupPlace + QLatin1Char(')');
        parts << part + QStringLiteral(": ") + number(backup->done) + QStringLiteral(" von ") + number(backup->total)
                + QStringLiteral(" Dateien");
    } else if (isCloudFinished) {
        // Nothing left to tell.
    } else if (cloudListed) {
        parts << QStringLiteral("OneDrive: ") + number(*cloudListed) + QStringLiteral(" Dateien gefunden");
    } else if (!cloudSince) {
        parts << QStringLiteral("Ich schaue in OneDrive");
    } else {
        // The day is compared in `zone`: 22:30 UTC is already 00:30 of the next day at UTC+2, so
        // at 06:00 UTC it counts as today and shows the time without a weekday.
        const bool today = cloudSince->toTimeZone(zone).date() == now.toTimeZone(zone).date();
        const QString when = today ? kelvast::GermanFormat::dateWithSkeleton(*cloudSince, QStringLiteral("jm"), zone)
                                   : kelvast::GermanFormat::weekdayTime(*cloudSince, zone);
        parts << QStringLiteral("OneDrive: Änderungen seit ") + when + QStringLiteral(" …");
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace quorvel
