#pragma once

// The application's one owner of everything Unsplash: the user name and
// access key the user entered, the signed-in token with its profile and
// collections, the last snapshot of the user's Unsplash photos and numbers
// with their matches to library originals, the portfolio of marked photos,
// and the small pieces of window state of the Unsplash studio.
//
// The service lives on the GUI thread. Its asynchronous operations are
// coroutines on that thread: each blocking call (the Unsplash API, the
// maker's token exchange, the keychain) runs on the pool and is awaited, so
// the window keeps running meanwhile; after every wait the service is
// reached again through a guarded pointer and the work ends quietly when it
// is gone. The application model is held weakly; without it every operation
// that needs the library, the assignments or the window does nothing.
//
// Secrets: the access key lives in the automation secret item
// "unsplashAccessKey", the token in the token store's keychain item; in a
// sealed ("demo") installation the key is never written and the token is
// kept in memory only. Neither is ever logged.
//
// Support files of the library: "unsplash" (the snapshot) and
// "unsplash-portfolio". When the library folder changes, what was read from
// the old library is dropped and the new library's files are read; nothing
// read from one library is ever written into another's files. The files are
// written on one serial writer thread, in the order the changes were made.
//
// The members that reach into the application model (construction with the
// installation's keychain names, `attach`, the library folder, the posted
// material, the window, the maker account's token, the adventures, post
// preparation's crops and the hand-over of an assignment draft) are defined
// with the model, in Quorvel/AppModel/AppModelUnsplash.cpp.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/UnsplashService/UnsplashAccountModel.h"
#include "Quorvel/UnsplashService/UnsplashMarksModel.h"

#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/KeychainScope.h"
#include "core/LibraryFile.h"
#include "core/PixelSize.h"
#include "core/RelativePath.h"
#include "unsplash/UnsplashAuth.h"
#include "unsplash/UnsplashChecklist.h"
#include "unsplash/UnsplashMatch.h"
#include "unsplash/UnsplashMatcher.h"
#include "unsplash/UnsplashOwnPhotos.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashProfile.h"
#include "unsplash/UnsplashRecords.h"
#include "unsplash/UnsplashSnapshot.h"
#include "unsplash/UnsplashTokenStore.h"
#include "workflow/CropPlanner.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace kelvast::unsplash {
class UnsplashClient;
}
namespace kelvast::platform {
class WebAuthSession;
}

namespace quorvel {

class AppModel;
class CollectionStore;
class LibraryStore;

/// One of the user's Unsplash photos found among the library's recordings.
using UnsplashMatch = kelvast::unsplash::UnsplashMatch;
/// The last complete read of the user's Unsplash photos and numbers.
using UnsplashSnapshot = kelvast::unsplash::UnsplashSnapshot;

class UnsplashService : public QObject, public UnsplashMarksModel, public UnsplashAccountModel {
    Q_OBJECT
public:
    /// What the service takes from its surroundings; every member left
    /// empty is the installation's own.
    struct Environment {
        /// The keychain names (release when not given; the application passes
        /// the installation's, from its desktop id).
        std::optional<kelvast::KeychainScope> keychainScope;
        /// The HTTP client of the API and the token exchange: the shared
        /// URL session.
        std::shared_ptr<const kelvast::HTTPClient> http;
        /// The current date: the system clock.
        std::function<QDateTime()> now;
        /// Runs `run` once after `ms` milliseconds unless `context` is gone
        /// (a single-shot timer).
        std::function<void(int ms, QObject* context, std::function<void()> run)> later;
        /// Asks for the folder the copies for a submission go into: the
        /// message above the buttons and the accept button's text; none when
        /// cancelled. Empty: the standard chooser the window side installs.
        std::function<std::optional<QString>(const QString& message, const QString& prompt)> chooseFolder{};
        /// Shows a folder in the file manager: FileReveal when empty.
        std::function<void(const QString& folder)> reveal{};
        /// Called after each numbered step of a sync run (tests change the
        /// library between two steps); nothing when empty.
        std::function<void(int step)> syncStep{};
        /// Asks for the folder photos from Unsplash are downloaded into: the
        /// folder it opens at (empty: none), the message above the buttons
        /// and the accept button's text; none when cancelled. Empty: the
        /// standard chooser the window side installs.
        std::function<std::optional<QString>(const QString& start, const QString& message, const QString& prompt)>
            chooseDownloadFolder{};
    };

    /// The modal folder chooser of the window side (directories only, new
    /// folders allowed); unset, copies for a submission are never started.
    using FolderChooser = std::function<std::optional<QString>(const QString& message, const QString& prompt)>;
    static void setStandardFolderChooser(FolderChooser chooser);
    /// The modal folder chooser for downloads (directories only, new folders
    /// allowed, opening at the given folder); unset, nothing is downloaded.
    using DownloadFolderChooser =
        std::function<std::optional<QString>(const QString& start, const QString& message, const QString& prompt)>;
    static void setStandardDownloadFolderChooser(DownloadFolderChooser chooser);

    /// How the originals scan of the last sync went: index entries reused,
    /// files measured anew, hashes computed.
    struct IndexCounts {
        qint64 reused = 0;
        qint64 measured = 0;
        qint64 hashed = 0;
        bool operator==(const IndexCounts&) const = default;
    };

    /// What the originals scan works on: copies taken on the GUI thread.
    struct OriginalsInput {
        /// The original index file of the library ("unsplash-originale").
        QString indexFile;
        /// The library's photo files, in the store's order.
        QList<kelvast::LibraryFile> candidates;
        QString libraryFolder;
        /// The pixel sizes and aspect ratios of the Unsplash photos.
        QSet<kelvast::PixelSize> sizes;
        QList<double> ratios;
        /// The camera model recorded for a path, where there is one.
        QHash<kelvast::RelativePath, QString> cameraModels;
    };
    /// Off the GUI thread: reads the index, measures and hashes the files
    /// that need it, saves the index and returns the originals in candidate
    /// order. `progress` is called with 0, 200, 400, … files done.
    static QList<kelvast::unsplash::UnsplashMatcher::Original>
    indexOriginals(const OriginalsInput& input, const std::function<void(qint64 done)>& progress,
                   IndexCounts* counts = nullptr);

    /// A snapshot older than this is read again shortly after the start.
    static constexpr qint64 staleAfterSeconds = 21600;
    /// The delay of that read after `attach`.
    static constexpr int startDelayMs = 20000;

    /// The user-defaults key of the user name: "unsplashUsername".
    static QString usernameKey();
    /// The web site's base address and its host name as the texts name the
    /// site, read from the user defaults each time (UnsplashConfig::webBase,
    /// UnsplashConfig::webHost).
    static QString webBase();
    static QString webHost();

    /// The installation's service: its keychain names, the shared URL
    /// session, the system clock and timers.
    UnsplashService();
    explicit UnsplashService(Environment environment);
    ~UnsplashService() override;

    /// Wires the service to the application model, once, after the model
    /// has built its other services: keeps it weakly, loads the snapshot and
    /// the portfolio of the current library, refreshes the signed-in profile
    /// and schedules the delayed start.
    void attach(AppModel* model);
    AppModel* model() const;

    // ---- state ------------------------------------------------------------
    const QString& username() const { return m_username; }
    /// Trims white space and line breaks, removes every "@", stores the name
    /// in the user defaults and drops a snapshot of another user name.
    void setUsername(const QString& username) override;
    /// The key exactly as typed; trimmed only where it is used.
    const QString& storedAccessKey() const { return m_storedAccessKey; }
    /// Writes every set to the keychain (an empty key removes the item).
    void setStoredAccessKey(const QString& key) override;
    const std::optional<UnsplashSnapshot>& snapshot() const { return m_snapshot; }
    bool isSyncing() const { return m_isSyncing; }
    const std::optional<QString>& progress() const { return m_progress; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const kelvast::unsplash::UnsplashRateLimit& rateLimit() const { return m_rateLimit; }
    const std::optional<kelvast::unsplash::UnsplashToken>& token() const { return m_token; }
    const std::optional<kelvast::unsplash::UnsplashProfile>& profile() const { return m_profile; }
    const QList<kelvast::unsplash::UnsplashCollection>& collections() const { return m_collections; }
    bool isSigningIn() const { return m_isSigningIn; }
    const std::optional<QString>& accountMessage() const { return m_accountMessage; }
    const kelvast::unsplash::UnsplashTokenStore& tokenStore() const { return m_tokenStore; }
    /// The sign-in waiting for its callback, while the browser is open.
    kelvast::platform::WebAuthSession* authSession() const;
    const kelvast::unsplash::UnsplashPortfolio& portfolio() const override { return m_portfolio; }
    const std::optional<QString>& portfolioMessage() const { return m_portfolioMessage; }
    const QList<kelvast::RelativePath>& freshlyOnline() const { return m_freshlyOnline; }
    const QHash<kelvast::RelativePath, kelvast::PixelSize>& measuredPixels() const { return m_measuredPixels; }
    const QSet<kelvast::RelativePath>& measuring() const { return m_measuring; }
    /// The Unsplash studio sheet shows while set.
    bool showsStudio() const { return m_showsStudio; }
    void setShowsStudio(bool shows);
    UnsplashStudioTab studioTab() const { return m_studioTab; }
    void setStudioTab(UnsplashStudioTab tab);
    const std::optional<QList<kelvast::RelativePath>>& licenseRequest() const { return m_licenseRequest; }
    void setLicenseRequest(const std::optional<QList<kelvast::RelativePath>>& paths);
    /// Drops both messages: the studio does so when it comes on screen, so
    /// that it never shows a sentence from before it was opened.
    void clearMessages();

    // ---- derived values ---------------------------------------------------
    /// A token is there.
    bool isSignedIn() const { return m_token.has_value(); }
    /// A user name and a key that is more than white space, or a sign-in.
    bool canSync() const;
    /// A user name, a sign-in or a portfolio entry: the Unsplash entries of
    /// the window appear.
    bool inUse() const override;
    /// The connection in one German sentence.
    QString statusLine() const;

    // ---- entry points of the rest of the program -------------------------
    /// A fresh API client for one conversation: the trimmed key, the token,
    /// the configured API base.
    std::unique_ptr<kelvast::unsplash::UnsplashClient> makeClient() const;
    /// The sync run of the user's photos and numbers: reads them, hashes new
    /// thumbnails, scans the library's originals, matches and stores the
    /// snapshot. Its outcome shows only in the service's state; never throws.
    virtual QCoro::Task<> sync();
    /// The matcher's view of the library's photo files for the Unsplash
    /// photos just read (the scan runs on the pool at low priority).
    QCoro::Task<QList<kelvast::unsplash::UnsplashMatcher::Original>>
    collectOriginals(QList<kelvast::unsplash::UnsplashPhoto> photos);
    /// The counts of the last originals scan.
    const IndexCounts& lastIndexCounts() const { return m_lastIndexCounts; }
    /// The snapshot's match of a library path; none without a snapshot, for
    /// a text that is no library path or without a match.
    std::optional<UnsplashMatch> match(const QString& path) const override;
    /// (matched paths, their views, their downloads); none when no path has
    /// a match. Missing numbers add 0; the sums saturate.
    std::optional<std::tuple<qint64, qint64, qint64>> totals(const QList<kelvast::RelativePath>& paths) const override;
    /// The Unsplash page of the match's photo with the referral items; none
    /// without a snapshot, without the photo, or for an address that is not
    /// https (it came in a reply and goes to the desktop's opener).
    std::optional<QUrl> pageURL(const UnsplashMatch& match) const override;
    /// Hands an https address of the Unsplash web site to the browser (when
    /// none opens it, the hand-off says so with the address to copy); any
    /// other address opens nothing. False when it was not handed over.
    bool openWebPage(const QUrl& url) const override;
    /// The matches of recordings that no posted assignment uses, with at
    /// least `minimumDownloads` downloads.
    QList<UnsplashMatch> unpostedMatches(qint64 minimumDownloads) const;
    /// Brings the main window forward and shows the studio, on `tab` when given.
    void openStudio(std::optional<UnsplashStudioTab> tab = std::nullopt) override;
    /// Forgets the sign-in, the user name and the numbers; keeps the key and
    /// the portfolio. Nothing on disk is deleted.
    void disconnect() override;

    /// The snapshot file of the current library; none without model or library.
    std::optional<QString> snapshotURL() const;
    /// Reads the current library's snapshot; one of another user name is
    /// ignored and stays on disk.
    void loadSnapshot();
    /// Writes the snapshot into the current library's file (nothing without
    /// a snapshot); a failure is not reported. The future ends once written.
    QFuture<void> saveSnapshot();
    /// The portfolio file of the current library; none without model or library.
    std::optional<QString> portfolioURL() const;
    /// Reads the current library's portfolio and applies the snapshot's matches.
    void loadPortfolio();
    /// Writes the portfolio into the current library's file; a failure is not
    /// reported. The future ends once written.
    QFuture<void> savePortfolio();

    // ---- the portfolio ------------------------------------------------------
    /// Marks the photos (path texts; invalid ones skipped but counted) for
    /// Unsplash, applies the snapshot's matches, saves and measures them.
    void mark(const QStringList& paths) override;
    /// Takes the photos out of the portfolio unless they are online.
    void unmark(const QStringList& paths) override;

    QObject* unsplashMarksObject() override { return this; }
    void connectSnapshotChanges(QObject* context, std::function<void()> changed) override;
    void connectPortfolioChanges(QObject* context, std::function<void()> changed) override;

    // The account's surface for the settings' rows (UnsplashAccount.cpp).
    QObject* unsplashAccountObject() override { return this; }
    UnsplashAccountReading accountReading() const override;
    void connectUsernameChanges(QObject* context, std::function<void()> changed) override;
    void connectAccountChanges(QObject* context, std::function<void()> changed) override;
    /// `sync` when `canSync`.
    void readNumbers() override;
    /// Whether the path's pixel size is neither known nor being read.
    bool needsMeasuring(const kelvast::RelativePath& path) const;
    /// Reads the pixel sizes of the paths that need it, one after the other
    /// on the pool.
    void measure(const QList<kelvast::RelativePath>& paths);
    /// The checklist of the photo from its size and library facts.
    kelvast::unsplash::UnsplashChecklist checklist(const kelvast::RelativePath& path) const;
    /// The candidates whose checklist is ready with their confirmed questions.
    QList<kelvast::RelativePath> readyCandidates() const;
    void setCheck(const QString& id, bool confirmed, const kelvast::RelativePath& path);
    void setMetadata(const kelvast::unsplash::UnsplashPhotoMetadata& metadata, const kelvast::RelativePath& path);
    /// Judges the photos and copies them for a submission when all are
    /// ready; otherwise says why not or asks for the licence.
    virtual QCoro::Task<> prepare(QList<kelvast::RelativePath> paths);
    /// Asks for a folder and copies the photos into it, verified, never
    /// over anything; then shows the folder and opens the submit page.
    QCoro::Task<> copyForSubmission(QList<kelvast::RelativePath> paths);
    void confirmLicense();
    /// The photos count as submitted; an earlier submission date stays.
    void markSubmitted(const QList<kelvast::RelativePath>& paths);
    /// The web site's submit page with the referral items, in the browser.
    void openSubmitPage() const;

    // ---- changes at Unsplash -----------------------------------------------
    // Each checks first that the token grants the right it needs, talks to
    // Unsplash with a fresh client, says its outcome in one German sentence
    // in `accountMessage` or `portfolioMessage` and never throws. They are
    // virtual so that the pages can be tried without a server.
    /// Changes the public profile ("write_user").
    virtual QCoro::Task<> updateProfile(kelvast::unsplash::UnsplashProfileUpdate update);
    /// Sends the texts of one photo ("write_photos"); true when Unsplash took them.
    virtual QCoro::Task<bool> updatePhoto(kelvast::unsplash::UnsplashPhotoMetadata metadata, QString id);
    /// Notes the texts in the portfolio of the photo's original (when it has
    /// one), sends them and then notes when they were sent.
    virtual QCoro::Task<> sendText(kelvast::unsplash::UnsplashPhotoMetadata metadata,
                                   kelvast::unsplash::UnsplashOwnPhoto photo);
    /// Sends the texts stored in the portfolio entry of `path`.
    virtual QCoro::Task<> sendText(kelvast::RelativePath path);
    /// Creates a collection ("write_collections"); an empty description is sent as none.
    virtual QCoro::Task<> createCollection(QString title, QString description, bool isPrivate);
    /// Adds the photos to the collection one after the other; the first
    /// failure stops.
    virtual QCoro::Task<> addPhotos(QStringList ids, kelvast::unsplash::UnsplashCollection collection);
    /// Adds the portfolio's photos that are online to the collection.
    virtual QCoro::Task<> addOnlinePortfolio(kelvast::unsplash::UnsplashCollection collection);

    // ---- assignment drafts ---------------------------------------------------
    /// Opens the new-assignment sheet for the matched library photos.
    virtual void startAssignment(const QList<UnsplashMatch>& matches);
    /// The same for own photos: those without a library photo are first
    /// downloaded into a folder the user chooses.
    virtual QCoro::Task<> startAssignment(QList<kelvast::unsplash::UnsplashOwnPhoto> photos);
    /// Asks for a folder and downloads the photos into it, one after the
    /// other; the library paths of the files that came into the library.
    /// None when the chooser was cancelled or a download failed (files
    /// already loaded stay where they are).
    QCoro::Task<std::optional<QList<kelvast::RelativePath>>>
    downloadForAssignment(QList<kelvast::unsplash::UnsplashPhoto> photos);
    /// The draft of an Instagram post of the material: a photo post for one
    /// path with its 4:5 crop, a carousel for more, the caption with the
    /// description and the mention of Unsplash. Paths that are no strict
    /// library path are left out.
    AssignmentDraft assignmentDraft(const QList<kelvast::RelativePath>& material,
                                    const std::optional<QString>& description) const;
    /// The 4:5 crop of a photo: post preparation's proposal, else the one
    /// planned for its known pixel size; none otherwise or for a path that
    /// is no strict library path.
    std::optional<kelvast::tasks::BriefingCrop> cropSuggestion(const kelvast::RelativePath& path) const;
    /// Hands the draft to the assignment service, whose sheet the window
    /// shows; an open studio closes first and the draft follows 0.4 s later.
    void openDraft(const AssignmentDraft& draft);

    // ---- sign-in and account ---------------------------------------------
    /// Starts a sign-in and returns at once; the outcome arrives in `token`,
    /// `profile`, `collections`, `username` and `accountMessage`.
    void signIn() override;
    /// Reloads the profile and the collections with the token; nothing
    /// without one.
    QCoro::Task<> refreshProfile();
    /// Forgets the sign-in; keeps the user name, the numbers and the portfolio.
    void signOut() override;
    bool canSignIn(bool accountSignedIn) const override;
    QString signInHint(bool accountSignedIn) const override;

signals:
    void usernameChanged();
    void storedAccessKeyChanged();
    void snapshotChanged();
    void isSyncingChanged();
    void progressChanged();
    void lastErrorChanged();
    void rateLimitChanged();
    void tokenChanged();
    void profileChanged();
    void collectionsChanged();
    void isSigningInChanged();
    void accountMessageChanged();
    void portfolioChanged();
    void portfolioMessageChanged();
    void freshlyOnlineChanged();
    void measuredPixelsChanged();
    void measuringChanged();
    void showsStudioChanged();
    void studioTabChanged();
    void licenseRequestChanged();
    /// `inUse` turned.
    void inUseChanged();
    /// `canSync` turned.
    void canSyncChanged();
    /// One of the values `statusLine` reads changed.
    void statusLineChanged();

protected:
    // The sync run writes these.
    void setSnapshot(const std::optional<UnsplashSnapshot>& snapshot);
    void setSyncing(bool syncing);
    void setProgress(const std::optional<QString>& progress);
    void setLastError(const std::optional<QString>& error);
    void setRateLimit(const kelvast::unsplash::UnsplashRateLimit& limit);
    void setToken(const std::optional<kelvast::unsplash::UnsplashToken>& token);
    void setProfile(const std::optional<kelvast::unsplash::UnsplashProfile>& profile);
    void setCollections(const QList<kelvast::unsplash::UnsplashCollection>& collections);
    void setSigningIn(bool signingIn);
    void setAccountMessage(const std::optional<QString>& message);
    void setPortfolio(const kelvast::unsplash::UnsplashPortfolio& portfolio);

    QDateTime now() const;
    const std::shared_ptr<const kelvast::HTTPClient>& http() const { return m_http; }

private:
    /// The derived values before a change, to tell their observers after it.
    struct Derived {
        bool inUse;
        bool canSync;
    };
    Derived derived() const;
    void noteDerived(const Derived& before);
    template <typename T, typename Signal> void assign(T& field, const T& value, Signal changed);

    /// The model's library folder; none without model or library.
    std::optional<QString> libraryFolder() const;
    /// The model's library store and collection store; null without model.
    const LibraryStore* libraryStore() const;
    const CollectionStore* collectionStore() const;
    /// Asks the model's library store to look at the library again.
    void refreshLibrary();
    /// The model's adventure of the paths; none without model.
    std::optional<QString> adventureOf(const QList<kelvast::RelativePath>& paths) const;
    /// Post preparation's crop proposal of the path; none without model.
    std::optional<kelvast::CropProposal> cropProposalOf(const kelvast::RelativePath& path) const;
    /// The maker's web service of the token exchange, from the settings.
    static QString makerServiceBase();
    /// Drops what was read from the old library and reads the new one's files.
    void followLibrary();
    /// The sync after the start when the snapshot is missing or stale.
    void scheduleStart();

    // The sign-in flow and its waits (UnsplashAccount.cpp).
    static QCoro::Task<> signInFlow(QPointer<UnsplashService> self);
    /// Shows the browser at `url` and waits for the callback link; throws
    /// the cancellation or the browser's failure.
    static QCoro::Task<QUrl> openBrowser(QPointer<UnsplashService> self, QString url, QString state);
    static QCoro::Task<std::optional<QString>> accountToken(QPointer<AppModel> model);
    static QCoro::Task<> refreshFlow(QPointer<UnsplashService> self);
    void clearSession();

    // The sync run and the portfolio's waits (UnsplashSync.cpp,
    // UnsplashPortfolioOps.cpp).
    static QCoro::Task<> syncFlow(QPointer<UnsplashService> self);
    static QCoro::Task<QList<kelvast::unsplash::UnsplashMatcher::Original>>
    collectFlow(QPointer<UnsplashService> self, QList<kelvast::unsplash::UnsplashPhoto> photos);
    /// The originals scan as one pool task at low priority.
    static QFuture<QList<kelvast::unsplash::UnsplashMatcher::Original>>
    scanTask(OriginalsInput input, QPointer<UnsplashService> weak, std::shared_ptr<IndexCounts> counts);
    static QCoro::Task<> measureFlow(QPointer<UnsplashService> self, QString library,
                                     QList<kelvast::RelativePath> paths);
    static QCoro::Task<> prepareFlow(QPointer<UnsplashService> self, QList<kelvast::RelativePath> paths);
    static QCoro::Task<> copyFlow(QPointer<UnsplashService> self, QList<kelvast::RelativePath> paths);
    /// Where a folder lies, in the words of the first start and the settings.
    static QString placeOf(const QString& folder);

    // The changes at Unsplash and the assignment drafts (UnsplashChanges.cpp,
    // UnsplashDrafts.cpp).
    /// Whether the token grants `scope`; otherwise says the missing right in
    /// the operation's message.
    bool checkRight(kelvast::unsplash::UnsplashScope scope);
    static QCoro::Task<> updateProfileFlow(QPointer<UnsplashService> self,
                                           kelvast::unsplash::UnsplashProfileUpdate update);
    static QCoro::Task<bool> updatePhotoFlow(QPointer<UnsplashService> self,
                                             kelvast::unsplash::UnsplashPhotoMetadata metadata, QString id);
    static QCoro::Task<> sendTextFlow(QPointer<UnsplashService> self, kelvast::unsplash::UnsplashPhotoMetadata metadata,
                                      kelvast::unsplash::UnsplashOwnPhoto photo);
    static QCoro::Task<> sendStoredTextFlow(QPointer<UnsplashService> self, kelvast::RelativePath path);
    static QCoro::Task<> createCollectionFlow(QPointer<UnsplashService> self, QString title, QString description,
                                              bool isPrivate);
    static QCoro::Task<> addPhotosFlow(QPointer<UnsplashService> self, QStringList ids,
                                       kelvast::unsplash::UnsplashCollection collection);
    static QCoro::Task<> addOnlinePortfolioFlow(QPointer<UnsplashService> self,
                                                kelvast::unsplash::UnsplashCollection collection);
    /// Notes when the texts of the path's entry were sent, when it still has one.
    void noteTextSent(const kelvast::RelativePath& path);
    static QCoro::Task<> startFromPhotosFlow(QPointer<UnsplashService> self,
                                             QList<kelvast::unsplash::UnsplashOwnPhoto> photos);
    static QCoro::Task<std::optional<QList<kelvast::RelativePath>>>
    downloadFlow(QPointer<UnsplashService> self, QList<kelvast::unsplash::UnsplashPhoto> photos);
    void setPortfolioMessage(const std::optional<QString>& message);
    void setFreshlyOnline(const QList<kelvast::RelativePath>& paths);
    /// The library is there to be read: a folder, and the store ready.
    bool libraryReady() const;
    /// Calls the test hook of a sync step.
    void syncStepDone(int step);

    // Stored state, in the order of the description.
    QString m_username;
    QString m_storedAccessKey;
    std::optional<UnsplashSnapshot> m_snapshot;
    bool m_isSyncing = false;
    std::optional<QString> m_progress;
    std::optional<QString> m_lastError;
    kelvast::unsplash::UnsplashRateLimit m_rateLimit;
    QPointer<AppModel> m_model;
    std::optional<kelvast::unsplash::UnsplashToken> m_token;
    std::optional<kelvast::unsplash::UnsplashProfile> m_profile;
    QList<kelvast::unsplash::UnsplashCollection> m_collections;
    bool m_isSigningIn = false;
    std::optional<QString> m_accountMessage;
    kelvast::unsplash::UnsplashTokenStore m_tokenStore;
    QPointer<kelvast::platform::WebAuthSession> m_authSession;
    kelvast::unsplash::UnsplashPortfolio m_portfolio;
    std::optional<QString> m_portfolioMessage;
    QList<kelvast::RelativePath> m_freshlyOnline;
    QHash<kelvast::RelativePath, kelvast::PixelSize> m_measuredPixels;
    QSet<kelvast::RelativePath> m_measuring;
    bool m_showsStudio = false;
    UnsplashStudioTab m_studioTab = UnsplashStudioTab::portfolio;
    std::optional<QList<kelvast::RelativePath>> m_licenseRequest;

    Environment m_environment;
    kelvast::KeychainScope m_scope;
    std::shared_ptr<const kelvast::HTTPClient> m_http;
    /// The library folder whose files the snapshot and portfolio came from.
    std::optional<QString> m_loadedLibrary;
    /// The portfolio file of this library could not be read nor set aside:
    /// it is never written over.
    bool m_portfolioBlocked = false;
    IndexCounts m_lastIndexCounts;
    /// One thread: the support files are written in the order of the changes.
    QThreadPool m_writer;
};

} // namespace quorvel
