#pragma once

// Moving files between this computer and a team project folder, proved by
// content hash and never overwriting.
//
// Fetching brings every file of a folder of the project into a local
// folder: each file is checked against the content hash the drive reports,
// nothing that lies locally is overwritten, and a different file under a
// taken name goes beside the old one under "<stem> (<8 hex>).<ext>" (then
// "-2", …). The remote paths are names chosen by any team member: a path
// that does not stay strictly inside the local folder is never fetched, and
// every file that was not fetched is named in the result.
//
// Uploading puts local files into a new post folder below "01 Roh": each
// name is checked against the drive's rules first, each file is
// fingerprinted and uploaded create-only, and the stored copy is verified.

#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

namespace kelvast {
class OneDriveClient;
namespace team {
class ProjectLayout;
}
} // namespace kelvast

namespace quorvel {

/// The outcome of one fetch run.
struct TeamFetchResult {
    /// Files downloaded in this run.
    int fetched = 0;
    /// Files that lay locally already with the same content.
    int alreadyThere = 0;
    /// Of the downloaded files, those placed beside a different file that
    /// held their name.
    int besideOld = 0;
    /// One sentence per file not fetched ("name: why"), in the order met,
    /// then the files the drive lists without a content hash.
    QStringList notFetched;
    /// Every file that lies locally with the remote content after the run
    /// (downloaded or already there), absolute, in the order handled.
    QStringList localFiles;

    bool operator==(const TeamFetchResult&) const = default;
};

/// Called before each file with its position (from 1) and the count.
using TeamTransferProgress = std::function<void(int position, int count)>;

/// Blocking; call off the GUI thread. Lists `remoteFolder` (a path below
/// the drive root) with 8 listings at once and fetches its files one after
/// another, in plain path order, into `localFolder` (absolute), creating the
/// subfolders inside it that the files need. A failed listing gives a result
/// whose only problem is the listing's description. Never throws.
TeamFetchResult fetchTeamFolder(const kelvast::OneDriveClient& client, const QString& remoteFolder,
                                const QString& localFolder, const TeamTransferProgress& progress = {},
                                std::stop_token stop = {});

/// The one German sentence about a run, naming the local folder:
/// "Im Projektordner liegt dafür noch nichts." when nothing was found, else
/// "<n> Dateien geprüft nach „<folder>“ geholt" with what lay there already,
/// what lies beside the old and what was not fetched.
QString teamFetchSummary(const TeamFetchResult& result, const QString& folderName);

/// The outcome of uploading material as a new post folder.
struct TeamUploadResult {
    /// The post folder's name below "01 Roh".
    QString folderName;
    /// The uploaded files as paths inside the project ("01 Roh/<folder>/<name>"),
    /// in upload order.
    QStringList rawAssets;
    /// One sentence per file not uploaded, in file order.
    QStringList problems;

    bool operator==(const TeamUploadResult&) const = default;
};

/// Blocking; call off the GUI thread. Names the post folder after `title`,
/// unique against `taken` and the folders already in "01 Roh" (a listing
/// that fails leaves `taken` alone), then uploads the files one after
/// another below it (the folders come into being with the first upload).
/// Never throws.
TeamUploadResult uploadTeamFiles(const kelvast::OneDriveClient& client, const kelvast::team::ProjectLayout& layout,
                                 const QString& title, QStringList taken, const QStringList& files,
                                 const TeamTransferProgress& progress = {}, std::stop_token stop = {});

} // namespace quorvel
