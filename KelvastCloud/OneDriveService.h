#pragma once
// The program's one connection to the user's personal OneDrive: the
// Microsoft sign-in through the system browser, the tokens in the keychain,
// the Graph client of the personal drive, the signed-in account and its
// quota, the folder that mirrors the library, a short upload speed test,
// the remembered drive snapshot ("onedrive-bestand.json") and the queue of
// moves inside OneDrive ("onedrive-umzuege.json").
//
// The service lives on the GUI thread and changes its state only there;
// every network, keychain and file step runs on a pool thread and its
// result comes back queued. Each watched property has its own change
// signal, sent only when the value really changed.
//
// What only the application knows is handed in with `Setup`: the support
// folder, the instance guard that decides whether this process may write
// there, the user defaults, the sign-in settings and the Graph address. A
// service made without a setup is detached: never connected, no files.

#include "KelvastCloud/CloudRelocation.h"
#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/OAuthClient.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveSnapshot.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kelvast {

namespace platform {
class Defaults;
class WebAuthSession;
} // namespace platform

class TokenManager;
class TokenStore;

class OneDriveService : public QObject {
    Q_OBJECT
public:
    enum class State { signedOut, signingIn, connected };

    /// What the application hands in.
    struct Setup {
        /// Holds "onedrive-bestand.json" and "onedrive-umzuege.json".
        QString supportFolder;
        /// The instance guard: false while another instance owns the folder.
        std::function<bool()> mayWrite;
        /// "oneDriveExpired", "oneDriveFolder" and the pending sign-out flag.
        platform::Defaults* defaults = nullptr;
        /// The Microsoft sign-in (client id, authority, redirect, scopes).
        OAuthConfiguration oauth;
        /// Where the tokens lie ("com.brevlin.onedrive"/"default").
        std::shared_ptr<TokenStore> tokenStore;
        /// The retrying transport of sign-in and Graph requests.
        std::shared_ptr<const HTTPClient> http;
        /// Microsoft Graph, API version 1.0.
        QString graphBaseURL;
        std::function<QDateTime()> now;
        /// Told when a stored file could not be read (kept aside as `keptAs`).
        std::function<void(const QString& path, const std::optional<QString>& keptAs)> unreadable;
    };

    /// A finished asynchronous step: its value, or the error that ended it.
    template <typename T> struct Result {
        std::optional<T> value;
        std::exception_ptr error;
    };

    /// "Kelvast": the mirror folder while no library folder is known.
    static QString fallbackFolder() { return QStringLiteral("Kelvast"); }
    /// "oneDriveExpired", "oneDriveFolder", "oneDriveSignOutPending".
    static QString expiredKey() { return QStringLiteral("oneDriveExpired"); }
    static QString folderKey() { return QStringLiteral("oneDriveFolder"); }
    static QString signOutPendingKey() { return QStringLiteral("oneDriveSignOutPending"); }
    /// "onedrive-bestand.json", "onedrive-umzuege.json".
    static QString snapshotFileName() { return QStringLiteral("onedrive-bestand.json"); }
    static QString relocationsFileName() { return QStringLiteral("onedrive-umzuege.json"); }
    /// 10 MiB upload chunks; 1.25 MiB speed sample.
    static constexpr qint64 uploadChunkSize = 10485760;
    static constexpr qint64 speedSampleBytes = 1310720;

    /// Detached: never connected, reads and writes nothing.
    explicit OneDriveService(QObject* parent = nullptr);
    /// Reads the stored state, then restores a stored sign-in (queued).
    explicit OneDriveService(Setup setup, QObject* parent = nullptr);
    ~OneDriveService() override;

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::connected; }
    const std::optional<OneDriveAccount>& account() const { return m_account; }
    const std::optional<DriveQuota>& quota() const { return m_quota; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    /// The token manager of the personal sign-in, which every Graph client
    /// of this account shares; null for a detached service.
    const std::shared_ptr<TokenManager>& tokenManager() const { return m_tokens; }
    bool isExpired() const { return m_isExpired; }
    /// The OneDrive folder chosen to mirror the library; none chosen yet.
    std::optional<QString> chosenFolder() const { return m_chosenFolder; }
    /// The folder used while none is chosen: the library folder's name.
    const QString& defaultFolder() const { return m_defaultFolder; }
    void setDefaultFolder(const QString& folder);
    /// The chosen folder, else the default one.
    QString mirrorFolder() const { return m_chosenFolder.value_or(m_defaultFolder); }
    const QStringList& rootFolders() const { return m_rootFolders; }
    /// The measured upload speed in bytes per second; unknown before a test ran.
    virtual std::optional<double> uploadSpeed() const { return m_uploadSpeed; }
    bool isTestingSpeed() const { return m_isTestingSpeed; }
    const CloudRelocationQueue& relocations() const { return m_relocations; }
    bool isRelocating() const { return m_isRelocating; }
    /// Whether a pending move holds back an upload to `destination` (it
    /// would land where a move is still to be carried out).
    virtual bool relocationHoldsBack(const RelativePath& destination) const;

    /// Called after each account refresh that did not end in expiry.
    std::function<void()> onConnected;
    /// Called after sign-out and after expiry.
    std::function<void()> onSignedOut;

    /// Opens the Microsoft sign-in in the browser when signed out.
    void signIn();
    /// Forgets the tokens and the account.
    void signOut();
    /// Reads account, quota and root folders; notices an expired sign-in.
    void refreshAccount(std::function<void()> done = {});
    /// Reads the quota again; keeps the old value on failure.
    void refreshQuota(std::function<void()> done = {});
    /// Stores the cleaned folder path as the chosen folder; an empty result
    /// changes nothing.
    void chooseFolder(const QString& path);
    /// One upload speed measurement when connected and none runs.
    void testUploadSpeed();
    /// Brings the drive inventory up to date; `progress` is called on the
    /// GUI thread. Fails with OneDriveError::unauthorized when not connected.
    void refreshSnapshot(std::function<void(const DriveRefreshProgress&)> progress,
                         std::function<void(Result<DriveRefresh>)> done);
    /// Adds one move job, saves the queue and starts a move run.
    void queueRelocation(const QList<CloudRelocation::Move>& moves);
    /// Carries out the pending move jobs one after the other.
    virtual void runRelocations(std::function<void()> done = {});
    /// The upload and download run over this drive below the mirror folder;
    /// none for a detached service.
    std::optional<CloudSyncRunner> syncRunner(const QString& localRoot,
                                              const QHash<RelativePath, QString>& itemIDs) const;

    /// The cleaned form of a folder path: pieces between "/" trimmed of
    /// blanks and tabs, empty ones dropped, joined by "/".
    static QString cleanedFolder(const QString& path);

signals:
    void stateChanged();
    void accountChanged();
    void quotaChanged();
    void lastErrorChanged();
    void isExpiredChanged();
    void chosenFolderChanged();
    void defaultFolderChanged();
    void rootFoldersChanged();
    void uploadSpeedChanged();
    void isTestingSpeedChanged();
    void relocationsChanged();

protected:
    void setState(State state);
    void setAccount(const std::optional<OneDriveAccount>& account);
    void setQuota(const std::optional<DriveQuota>& quota);
    void setLastError(const std::optional<QString>& error);
    /// Written to "oneDriveExpired" on every assignment.
    void setExpired(bool expired);
    void setRootFolders(const QStringList& folders);
    void setUploadSpeed(std::optional<double> speed);
    void setTestingSpeed(bool testing);
    void setRelocations(const CloudRelocationQueue& queue);

    State m_state = State::signedOut;
    std::optional<QString> m_chosenFolder;

private:
    struct AccountRead;
    void restore();
    void finishSignIn(const QString& callbackURL, const AuthorizationRequest& request);
    void applyAccount(const AccountRead& read, std::function<void()> done);
    void saveRelocations();
    void runNextRelocation(QList<CloudRelocation> jobs, std::function<void()> done);
    void retrySignOut();
    QString supportFile(const QString& name) const;
    bool mayWrite() const { return m_setup.mayWrite && m_setup.mayWrite(); }

    Setup m_setup;
    bool m_attached = false;
    std::shared_ptr<TokenManager> m_tokens;
    std::shared_ptr<const OneDriveClient> m_client;
    std::optional<OAuthClient> m_oauth;
    QPointer<platform::WebAuthSession> m_authSession;

    std::optional<OneDriveAccount> m_account;
    std::optional<DriveQuota> m_quota;
    std::optional<QString> m_lastError;
    bool m_isExpired = false;
    QString m_defaultFolder = fallbackFolder();
    QStringList m_rootFolders;
    std::optional<double> m_uploadSpeed;
    bool m_isTestingSpeed = false;
    std::optional<OneDriveSnapshot> m_snapshot;
    bool m_snapshotLoaded = false;
    CloudRelocationQueue m_relocations;
    bool m_isRelocating = false;
};

} // namespace kelvast
