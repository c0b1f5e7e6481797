/*
 * Copies files between a drive folder and this computer, one at a time, and words the outcome of a
 * fetch. A fetch lists the whole remote folder first, then decides for each path whether to refuse
 * it, keep a local copy or download. An upload settles one folder name first, then sends every
 * file below it. In both loops an exception from a single file becomes a sentence in the result
 * and the loop goes on, so a run can succeed in part.
 */
#include "Quorvel/Team/TeamFileTransfer.h"

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveNames.h"
#include "KelvastCloud/RemoteInventory.h"
#include "core/ErrorMessage.h"
#include "core/RelativePath.h"
#include "files/ExistingVersion.h"
#include "files/FileFingerprinter.h"
#include "team/ProjectLayout.h"

#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace detail_teamfetch {

/// The listing requests that may run at once.
constexpr int listingConcurrency = 8;

/// The last "/"-separated part of a listed text (all of it without "/").
QString lastPart(const QString& text)
{
    // "a/b.mp4" gives "b.mp4"; a text ending in "/" gives an empty string.
    const qsizetype slash = text.lastIndexOf(u'/');
    return slash < 0 ? text : text.mid(slash + 1);
}

QString refusedAsPath(const QString& name)
{
    return name + QStringLiteral(": Name taugt nicht als Pfad, nicht geholt");
}

} // namespace detail_teamfetch

TeamFetchResult fetchTeamFolder(const kelvast::OneDriveClient& client, const QString& remoteFolder,
                                const QString& localFolder, const TeamTransferProgress& progress, std::stop_token stop)
{
    using namespace detail_teamfetch;
    TeamFetchResult result;
    kelvast::RemoteInventory remote;
    try {
        remote = client.inventory(remoteFolder, listingConcurrency, {}, stop);
    } catch (const std::exception& error) {
        // The summary relies on this entry: with all counts at zero, an empty notFetched would
        // read as a folder without files.
        result.notFetched.append(kelvast::errorMessage(error));
        return result;
    }

    QList<kelvast::RelativePath> paths = remote.inventory.keys();
    // Sorting makes the progress positions and the order of localFiles the same for the same set
    // of paths.
    std::sort(paths.begin(), paths.end());
    const int count = int(paths.size());
    const kelvast::ExistingVersion::FingerprintOf fingerprintOf = [](const QString& path) {
        return kelvast::FileFingerprinter::fingerprint(path);
    };
    for (int index = 0; index < count; ++index) {
        if (progress)
            progress(index + 1, count);
        const kelvast::RelativePath& path = paths.at(index);
        const QString name = path.name();
        // Only a path that stays strictly inside the local folder is fetched.
        const std::optional<kelvast::RelativePath> checked = kelvast::RelativePath::strict(path.string());
        // A path refused by the strict check and one that yields no local location both end as
        // nullopt, so one test below covers them.
        const std::optional<QString> preferred = checked ? checked->url(localFolder) : std::nullopt;
        if (!preferred) {
            result.notFetched.append(refusedAsPath(name));
            continue;
        }
        // This one fingerprint serves twice: it decides whether a local file already matches, and
        // the download is given it as the expected content.
        const kelvast::Fingerprint expected = remote.inventory.value(path);
        const kelvast::ExistingVersion::Decision decision =
            kelvast::ExistingVersion::destination(expected, *preferred, fingerprintOf);
        if (decision.kind == kelvast::ExistingVersion::Decision::Kind::useExisting) {
            // The decision's location is recorded rather than the preferred one, since the two can
            // differ.
            result.localFiles.append(decision.url);
            ++result.alreadyThere;
            continue;
        }
        // The download addresses the file by its drive ID, not its path, so a missing or empty ID
        // rules it out.
        const auto itemID = remote.itemIDs.constFind(path);
        if (itemID == remote.itemIDs.cend() || itemID.value().isEmpty()) {
            result.notFetched.append(name + QStringLiteral(": nicht geholt"));
            continue;
        }
        try {
            client.download(itemID.value(), decision.url, expected, stop);
        } catch (const std::exception& error) {
            result.notFetched.append(name + QStringLiteral(": ") + kelvast::errorMessage(error));
            continue;
        }
        result.localFiles.append(decision.url);
        ++result.fetched;
        // Counted only after a successful download, so besideOld never exceeds fetched. One match
        // already there, one plain download and one placed beside an old file give alreadyThere 1,
        // fetched 2, besideOld 1.
        if (decision.url != *preferred)
            ++result.besideOld;
    }
    // Listed texts that form no path inside the folder at all ("..", a
    // leading "/") were kept apart by the listing.
    for (const QString& text : std::as_const(remote.unusablePaths))
        result.notFetched.append(refusedAsPath(lastPart(text)));
    // These files, like the unusable paths above, are not part of the count given to progress.
    for (const kelvast::RelativePath& path : std::as_const(remote.withoutHash))
        result.notFetched.append(path.name() + QStringLiteral(": ohne Prüfsumme, nicht geholt"));
    return result;
}

// Builds the sentence from optional clauses. With fetched 2, alreadyThere 1, besideOld 1 and
// folder "Roh" it reads "2 Dateien geprüft nach „Roh“ geholt, 1 lagen schon da, eine neue Fassung
// liegt neben der alten."
QString teamFetchSummary(const TeamFetchResult& result, const QString& folderName)
{
    // besideOld needs no test here because it counts a subset of fetched.
    if (result.fetched == 0 && result.alreadyThere == 0 && result.notFetched.isEmpty())
        return QStringLiteral("Im Projektordner liegt dafür noch nichts.");
    QString sentence = result.fetched == 1 ? QStringLiteral("Eine Datei")
                                           : QString::number(result.fetched) + QStringLiteral(" Dateien");
    sentence += QStringLiteral(" geprüft nach „") + folderName + QStringLiteral("“ geholt");
    if (result.alreadyThere > 0)
        sentence += QStringLiteral(", ") + QString::number(result.alreadyThere) + QStringLiteral(" lagen schon da");
    if (result.besideOld > 0)
        sentence += QStringLiteral(", ")
            + (result.besideOld == 1 ? QStringLiteral("eine neue Fassung liegt")
                                     : QString::number(result.besideOld) + QStringLiteral(" neue Fassungen liegen"))
            + QStringLiteral(" neben der alten");
    if (!result.notFetched.isEmpty())
        sentence += QStringLiteral(", ") + QString::number(result.notFetched.size()) + QStringLiteral(" nicht: ")
            + result.notFetched.join(QStringLiteral("; "));
    return sentence + u'.';
}

TeamUploadResult uploadTeamFiles(const kelvast::OneDriveClient& client, const kelvast::team::ProjectLayout& layout,
                                 const QString& title, QStringList taken, const QStringList& files,
                                 const TeamTransferProgress& progress, std::stop_token stop)
{
    try {
        // taken is this function's own copy, so the caller's list stays as it was.
        taken.append(client.folders(layout.absolute(kelvast::team::ProjectLayout::rawFolderName), stop));
    } catch (const std::exception&) {
        // No "01 Roh" yet, or it cannot be listed: the posts' folders decide.
    }
    TeamUploadResult done;
    // Chosen once before the loop so that all files of the run share one folder. It is set even if
    // no file gets uploaded; rawAssets is then empty.
    done.folderName = kelvast::team::ProjectLayout::uniqueFolderName(title, taken);
    const int count = int(files.size());
    for (int index = 0; index < count; ++index) {
        if (progress)
            progress(index + 1, count);
        const QString& file = files.at(index);
        const QString name = QFileInfo(file).fileName();
        if (const std::optional<QString> problem = kelvast::OneDriveNames::problem(name)) {
            // This sentence is added as it comes, while the errors caught below get the file name
            // put in front.
            done.problems.append(*problem);
            continue;
        }
        const QString destination = layout.rawFolder(done.folderName) + u'/' + name;
        try {
            // Taken inside the try, so a local file that cannot be read becomes a problem of that
            // file alone.
            const kelvast::Fingerprint expected = kelvast::FileFingerprinter::fingerprint(file);
            client.upload(
                file, destination, expected, {}, [] { return false; }, stop);
        } catch (const std::exception& error) {
            done.problems.append(name + QStringLiteral(": ") + kelvast::errorMessage(error));
            continue;
        }
        // The upload needs the path on the drive, but the result keeps it relative to the project;
        // a failed file never gets here.
        done.rawAssets.append(layout.relative(destination));
    }
    return done;
}

} // namespace quorvel
