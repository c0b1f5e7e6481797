#pragma once

// The application's single owner of the brands, the content drafts and the
// adventure knowledge notes of the open library. The files lie in the
// support folder, never in the library: per library a brand root
// "auftraege/<library digest>/" with one JSON file per brand in "marken" and
// one per draft in "entwuerfe", and the notes in
// "abenteuer-wissen/<library digest>.json".
//
// The service lives on the GUI thread. Every file access is one blocking
// repository call on the pool whose outcome is applied on the GUI thread;
// other work may change the lists in between, so nothing keeps an index into
// them across a wait. An outcome that belongs to a library that is no longer
// bound is dropped.

#include "Quorvel/BrandService/BrandDraftsModel.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "tasks/Assignment.h"
#include "tasks/AssignmentBoard.h"
#include "tasks/Brand.h"
#include "tasks/ContentDraft.h"
#include "tasks/FolderRepository.h"
#include "tasks/ShootIdeas.h"
#include "team/TeamMetadataStore.h"

#include "core/RelativePath.h"
#include "library/OrganizeRelocation.h"
#include "library/TripCatalog.h"
#include "unsplash/UnsplashMatch.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

class AppModel;
class AssignmentService;
class Ratings;
using UnsplashMatch = kelvast::unsplash::UnsplashMatch;

class BrandService : public QObject, public BrandsModel, public BrandDraftsModel {
    Q_OBJECT
public:
    using BrandProfile = kelvast::tasks::BrandProfile;
    using ContentDraft = kelvast::tasks::ContentDraft;
    template <typename T> using Repository = kelvast::tasks::FolderRepository<T>;
    /// Edits a brand in place. It runs on a pool thread, once per attempt of
    /// the repository, each time on a freshly read record.
    using BrandChange = std::function<void(BrandProfile&)>;
    /// Edits a draft in place, under the same terms as a brand change.
    using DraftChange = std::function<void(ContentDraft&)>;

    /// Writes of one change before the repository gives up.
    static constexpr int repositoryAttempts = 5;

    /// Empty lists, no notice, no sheet, bound to no library.
    BrandService();
    ~BrandService() override;

    QObject* brandsObject() override { return this; }
    void connectBrandChanges(QObject* context, std::function<void()> changed) override;
    QObject* brandDraftsObject() override { return this; }
    void connectDraftChanges(QObject* context, std::function<void()> changed) override;
    void connectMessageChanges(QObject* context, std::function<void()> changed) override;

    /// The brand root of a library: the support folder, "auftraege", then
    /// the library digest.
    static QString brandRootFor(const QString& libraryFolder);
    /// The knowledge-notes file of a library: "abenteuer-wissen/<library
    /// digest>.json" in the support folder.
    static QString notesFileFor(const QString& libraryFolder);

    // --- State -------------------------------------------------------------

    /// All brands, archived ones included: by creation date, equal dates by
    /// name in plain text order; brands created later are appended.
    const QList<BrandProfile>& brands() const override { return m_brands; }
    /// All drafts (open, accepted, rejected) in the order read, later ones
    /// appended.
    const QList<ContentDraft>& drafts() const override { return m_drafts; }
    /// The knowledge note of each adventure, by adventure id.
    const QHash<QString, QString>& adventureNotes() const { return m_adventureNotes; }
    /// The brand and draft files the last successful reload could not read.
    const QStringList& problems() const { return m_problems; }
    /// The last one-line notice of the service.
    const std::optional<QString>& message() const override { return m_message; }
    void setMessage(const std::optional<QString>& message) override;
    /// The brand the brands sheet is to show.
    const std::optional<QUuid>& sheet() const override { return m_sheet; }
    void setSheet(const std::optional<QUuid>& sheet);
    /// The brands sheet shows while set.
    bool showsSheet() const { return m_showsSheet; }
    void setShowsSheet(bool shows) override;
    /// The post plan's stored view text, kept in the user defaults of the
    /// store in force; none when nothing is stored.
    static QString postPlanViewKey() { return QStringLiteral("postPlanView"); }
    std::optional<QString> storedPostPlanView() const override;
    void storePostPlanView(const QString& view) override;
    /// The application model, held weakly; without it accepting a draft fails.
    void attach(AppModel* model);
    AppModel* model() const;
    /// The brand root of the bound library; none while no library is bound.
    const std::optional<QString>& root() const { return m_root; }
    /// The knowledge-notes file of the bound library.
    const std::optional<QString>& notesFile() const { return m_notesFile; }

    // --- Binding and reading -------------------------------------------------

    /// Binds the service to the library folder: the same brand root again
    /// does nothing; otherwise the notes are read at once and a reload is
    /// started, which this call does not wait for. Brands, drafts and
    /// problems keep the previous library's values until that reload ends.
    void useLibrary(const QString& libraryFolder);
    /// Reads all brands, then all drafts of the bound library and puts them
    /// in place together; on an error "Marken nicht lesbar: " and its
    /// description as the notice, and nothing changes. Without a library it
    /// does nothing. Never fails.
    QFuture<void> reload();
    /// The repository of brands or drafts (the type's folder below the
    /// brand root, 5 attempts); none while no library is bound.
    template <typename T> std::optional<Repository<T>> repository() const
    {
        if (!m_root)
            return std::nullopt;
        return Repository<T>(makeStore(*m_root), T::storeFolder(), repositoryAttempts);
    }

    // --- Lookups ---------------------------------------------------------------

    /// The brands that are not archived, in the order of `brands`.
    QList<BrandProfile> activeBrands() const override;
    /// The first brand with the id, archived ones included; none for no id.
    std::optional<BrandProfile> brand(const std::optional<QUuid>& id) const override;
    /// A brand named by id text (any brand, letter case ignored) or else by
    /// name (active brands only, letter case ignored); spaces and tabs
    /// around the text do not count.
    std::optional<BrandProfile> brandMatching(const QString& reference) const;
    /// The first draft with the id.
    std::optional<ContentDraft> draft(const QUuid& id) const;
    /// A draft named by id text, else by title: an open one in the inbox's
    /// order first, then any; letter case ignored, spaces and tabs around the
    /// text do not count.
    std::optional<ContentDraft> draftMatching(const QString& reference) const;

    // --- Brands ------------------------------------------------------------------

    /// The colours new brands receive in turn ("#2E6B47" …), each with its
    /// name ("Forest" …).
    static const QList<std::pair<QString, QString>>& palette();
    /// The palette's colours mapped to their names.
    static const QHash<QString, QString>& colorNames();
    /// The palette name of a colour in any letter case, "Farbe" for any
    /// other text.
    static QString colorName(const QString& hex);
    /// Stores a new brand (blank name: "Neue Marke"; the next palette colour
    /// by the number of brands; 3 posts a week) and appends it. None when it
    /// was not stored; the notice says why.
    QFuture<std::optional<BrandProfile>> createBrand(QString name) override;
    /// Applies the change and the time of the change to the stored brand and
    /// puts the stored record in place of the listed one. False without a
    /// library (no notice) or when the update failed (its description as the
    /// notice).
    QFuture<bool> updateBrand(QUuid id, BrandChange change);

    // --- Drafts ------------------------------------------------------------------

    /// Stores the drafts one after the other and appends each stored one; a
    /// draft that cannot be stored leaves its error as the notice and the
    /// others go on. The stored drafts, in input order.
    QFuture<QList<ContentDraft>> addDrafts(QList<ContentDraft> drafts) override;
    /// Changes the stored draft and puts the stored record in place of the
    /// listed one. Fails without a library ("Erst eine Bibliothek wählen.")
    /// and with the repository's error.
    QFuture<ContentDraft> updateDraft(QUuid id, DraftChange change);
    /// Makes an open draft an assignment of the idea stage in the personal
    /// store and marks the draft accepted. Fails with "Der Entwurf ist nicht
    /// mehr offen." for a draft that is gone or no longer open (or without
    /// the model), and with the error of storing the assignment or marking
    /// the draft.
    QFuture<kelvast::tasks::Assignment> accept(QUuid draftID, QUuid assignmentID) override;
    /// Marks the draft rejected, whatever its state; the outcome is the notice.
    QFuture<void> reject(QUuid draftID) override;
    /// The change that brings a rejected draft back into the inbox; any
    /// other draft stays as it is. For `updateDraft`.
    static void restore(ContentDraft& draft);
    /// `updateDraft` with `restore`.
    QFuture<ContentDraft> restoreDraft(QUuid draftID) override;

    // --- Adventure knowledge notes ---------------------------------------------

    /// The note of the adventure; empty when it has none.
    QString adventureNote(const QString& adventureID) const;
    /// Keeps the text exactly as written under the adventure, or removes the
    /// adventure's note when nothing but white space and line breaks is
    /// left, then writes all notes to the notes file. Without a library the
    /// change stays in memory; the support-file save decides whether this
    /// instance may write.
    void setAdventureNote(const QString& note, const QString& adventureID);
    /// Carries every note to the adventure folder its folder was moved to
    /// (a note already there stays) and writes the notes file.
    void applyRelocation(const kelvast::OrganizeRelocation& relocation);

    // --- Shoot ideas and archive treasures -------------------------------------

    using Downloads = BrandDraftsModel::Downloads;
    /// Downloads from which a picture counts as popular.
    static constexpr qint64 popularDownloadCount = 100;
    /// The most drafts one archive search stores.
    static constexpr qint64 archiveDraftLimit = 10;
    /// Unsplash matches count from this many downloads on.
    static constexpr qint64 unsplashMinimumDownloads = 1;

    /// Post ideas from the adventure's pictures rated 4 stars or more, for
    /// the brand (else the first active one), stored in the inbox; the notice
    /// tells how many or that nothing is rated high enough. The stored
    /// drafts; empty (and no notice) without the model.
    QFuture<QList<ContentDraft>> proposeShootIdeas(kelvast::Trip trip, std::optional<BrandProfile> brand);
    /// Archive treasures of the whole library for the first active brand,
    /// stored in the inbox: five-star pictures never posted and older than a
    /// year, and the ones downloaded at least 100 times on Unsplash
    /// (`downloads`, else the Unsplash matches), leaving out what any draft
    /// already holds. The stored drafts; empty (and no notice) without the
    /// model.
    QFuture<QList<ContentDraft>> searchArchive(std::optional<Downloads> downloads) override;

    /// The photos, then the videos of the adventure as a shoot: each file
    /// whose extension names a photo or a video, with its rating in force
    /// (0 without one).
    static QList<kelvast::tasks::RatedItem> shootItems(const kelvast::Trip& trip, const Ratings& ratings);
    /// For every path of the board's posted assignments, how many of them use it.
    static QHash<kelvast::RelativePath, qint64> postedUsage(const kelvast::tasks::AssignmentBoard& board);
    /// One signal per photo and video of every adventure, in the adventures'
    /// order, photos before videos: its rating in force (0 without one), its
    /// capture date, its adventure, how often posted, and its downloads.
    static QList<kelvast::tasks::ArchiveSignal> archiveSignals(const QList<kelvast::Trip>& trips,
                                                               const Ratings& ratings,
                                                               const QHash<kelvast::RelativePath, qint64>& posted,
                                                               const Downloads& downloads);

    // --- Post-date swap ----------------------------------------------------------

    /// The two planned posts exchange their post dates, as two undo steps
    /// "Posttermine tauschen", first the first post, then the second; the
    /// notice is the swap sentence. Nothing (and no notice) for a missing or
    /// posted post, one without a date or the same post twice. A post whose
    /// release is under way stops the swap before anything changes, with
    /// the lock's sentence. When the first change fails nothing else
    /// happens; when the second fails, the first is undone. Either way the
    /// failure's text is the notice.
    QFuture<void> swapPostDates(QUuid first, QUuid second) override;

signals:
    void brandsChanged();
    void draftsChanged();
    void adventureNotesChanged();
    void problemsChanged();
    void messageChanged();
    void sheetChanged();
    void showsSheetChanged();

protected:
    /// The assignment service of the model; null without the model.
    virtual AssignmentService* assignmentService() const;
    /// The store a repository works on: the metadata store over the folder.
    virtual std::shared_ptr<const kelvast::team::TeamMetadataStore> makeStore(const QString& root) const;
    /// The Unsplash service's matches of library pictures that no posted
    /// assignment uses, from one download on; none without the model.
    virtual QList<UnsplashMatch> unpostedUnsplashMatches() const;

private:
    void setBrands(const QList<BrandProfile>& brands);
    void setDrafts(const QList<ContentDraft>& drafts);
    void setAdventureNotes(const QHash<QString, QString>& notes);
    void setProblems(const QStringList& problems);
    /// Writes all notes to the notes file of the bound library.
    void saveNotes();
    /// Stores the proposed drafts and ends with the notice that `outcome`
    /// words for the number stored; with none proposed, `none` is the
    /// notice and nothing is stored.
    QFuture<QList<ContentDraft>> storeIdeas(QList<ContentDraft> proposed, QString none,
                                            std::function<QString(qsizetype)> outcome);
    /// Stores `drafts[index]` and, when that is done, the ones after it.
    void addDraftsFrom(std::shared_ptr<QList<ContentDraft>> drafts, qsizetype index,
                       Repository<ContentDraft> repository, QString root, std::shared_ptr<QList<ContentDraft>> stored,
                       std::shared_ptr<QPromise<QList<ContentDraft>>> promise);

    QList<BrandProfile> m_brands;
    QList<ContentDraft> m_drafts;
    QHash<QString, QString> m_adventureNotes;
    QStringList m_problems;
    std::optional<QString> m_message;
    std::optional<QUuid> m_sheet;
    bool m_showsSheet = false;
    QPointer<AppModel> m_model;
    std::optional<QString> m_root;
    std::optional<QString> m_notesFile;
};

} // namespace quorvel
