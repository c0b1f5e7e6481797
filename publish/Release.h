#pragma once

// The release of a planned Instagram photo or carousel post as a job of the
// publishing backend, in two halves.
//
// `prepare` checks the post against Instagram's rules and the brand's
// connected account, checks that every exported picture is still the file
// that was planned, renders the pages to JPEG and assembles the job body. It
// sends nothing and writes nothing; it reads the pictures (sizes, content
// hashes, rendering), so it runs off the GUI thread.
//
// `run` records the release on the assignment, creates the job, uploads the
// pictures, marks the job ready and records each step; when a step fails it
// withdraws the job again. `giveUp` withdraws a job whose release still
// stands at `uploading` after a failed attempt. Both run on a worker, one
// request at a time, and never write an assignment themselves: each new
// value of the release record goes to the caller's `save`, which blocks
// until the record is stored (the application's save hands it to the
// assignment service on the GUI thread and waits there; the GUI thread
// never waits for the worker) and may throw.
//
// Reels are not released this way: their owners post them through Edits.

#include "publish/PostRenderer.h"
#include "publish/PublishClient.h"
#include "publish/PublishRecords.h"

#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/PostPage.h"
#include "tasks/PostRelease.h"

#include "core/KelvastError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace kelvast::publish {

/// The refusals of `Release::prepare`, each with its German sentence.
class ReleaseError : public ErrorBase<ReleaseError> {
public:
    enum class Case { problems, notConnected, wrongAccount, noHandle, changed, reel };

    /// The rule problems of the post, in their order.
    static ReleaseError problems(QStringList texts) { return ReleaseError(Case::problems, std::move(texts)); }
    static ReleaseError notConnected() { return ReleaseError(Case::notConnected, {}); }
    /// The connected account's user name first, then the brand's.
    static ReleaseError wrongAccount(const QString& connected, const QString& brand)
    {
        return ReleaseError(Case::wrongAccount, {connected, brand});
    }
    static ReleaseError noHandle() { return ReleaseError(Case::noHandle, {}); }
    /// The file name of the picture that is no longer the planned one.
    static ReleaseError changed(const QString& name) { return ReleaseError(Case::changed, {name}); }
    static ReleaseError reel() { return ReleaseError(Case::reel, {}); }

    Case kind() const { return m_case; }
    /// The texts the case carries: the problems; the connected and the
    /// brand's user name; the file name; nothing for the other cases.
    const QStringList& texts() const { return m_texts; }
    QString message() const override;

    bool operator==(const ReleaseError& other) const { return m_case == other.m_case && m_texts == other.m_texts; }

private:
    ReleaseError(Case kind, QStringList texts) : m_case(kind), m_texts(std::move(texts)) {}

    Case m_case;
    QStringList m_texts;
};

/// What `prepare` hands to `run`.
struct PreparedRelease {
    QUuid jobID;
    /// Every rendered picture of the post, in posting order.
    QList<QByteArray> pages;
    /// Its `pages` hold one entry per picture, in the same order.
    NewPostJob job;

    bool operator==(const PreparedRelease&) const = default;
};

namespace Release {

/// The content hash of the file at a path, the text `ExportRef::contentHash`
/// holds (the QuickXorHash digest in lower-case hexadecimal); throws when
/// the file cannot be read. The application passes the digest of
/// `FileFingerprinter::cachedFingerprint`, which leaves the pages cached
/// for the rendering that follows.
using ContentHash = std::function<QString(const QString& path)>;
/// Stores the release record in the assignment; blocks until it is stored
/// and throws when it cannot be.
using Save = std::function<void(const tasks::PostRelease&)>;

/// Checks, renders and assembles the job, in this order, the first refusal
/// ending it: a reel; the rule problems or a post without time; no
/// connection of the brand; no Instagram account of the brand; another
/// account connected (user names compared lower-cased); then page by page
/// every picture found (else PostRenderError::missing with its file name)
/// and unchanged (else `changed`), the page rendered (its errors pass
/// unchanged) and its user tags spread over its pictures. The job id of a
/// release standing at `uploading` is reused; any other gets a new one.
/// Throws ReleaseError or PostRenderError.
PreparedRelease prepare(const tasks::Assignment& assignment, const tasks::BrandProfile& brand,
                        const PublishAccess& access, bool isTeam, const QDateTime& now,
                        const PostRenderer::Resolve& resolve, const ContentHash& contentHash);

/// Saves the release at `uploading` (a failure of that save is thrown and
/// nothing is sent), creates the job, uploads the pictures to the slots in
/// order (as many as both have), marks the job ready and saves `ready`; a
/// creation that answers another state than `uploading` saves that state
/// and uploads nothing. When a step after the first save fails, the
/// failure's sentence goes into the release's error and the job is
/// withdrawn: saved as `withdrawn` when that works, nothing saved when the
/// post is already online, saved as `uploading` otherwise (failures of
/// these saves are ignored). Then the failure of the step is thrown.
void run(const PreparedRelease& prepared, const PublishClient& client, const QString& me, const QDateTime& now,
         const Save& save);

/// Withdraws the release's job with `reason` as its error: saved as
/// `withdrawn` when that works, nothing saved when the post is already
/// online, saved as `uploading` otherwise. Never throws.
void giveUp(const tasks::PostRelease& release, const QString& reason, const PublishClient& client,
            const Save& save) noexcept;

/// The user tags of a page spread over its pictures, one list per slide.
/// A page of one slide keeps its tags as they are; on a panorama of n
/// slides a tag goes to slide floor(x·n) (held to 0…n−1) with x taken
/// relative to that slide and its user name normalised. A position that
/// is no finite number never becomes an index: it lands on the nearest
/// end (the first slide for NaN).
QList<QList<tasks::PostUserTag>> distributeTags(const tasks::PostPage& page);

} // namespace Release

} // namespace kelvast::publish
