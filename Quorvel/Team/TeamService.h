#pragma once

// The application's one owner of team work: the Microsoft accounts signed in
// for teams, the connected team project folders, the last known state of
// each project, the transfer and sign-in state the team screens show, and
// whether this computer publishes the team's due posts. The model builds it
// once at start; every team screen reads and changes team state through it.
//
// Lives on the GUI thread. Each observed property has its own change signal,
// emitted only when the value really changes (`states` on every
// assignment); `changed()` follows each of them for observers of the whole.
//
// Stored in the user defaults: "teamAccounts" and "teamConnections" (JSON
// data, compact, keys in field order), "teamSeen" (upper-case connection id
// → seconds since 1970) and "teamPublishesHere" (bool).

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/DriveLocation.h"
#include "KelvastCloud/OAuthClient.h"
#include "KelvastCloud/TeamInvitation.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Team/EditsTeamPublisher.h"
#include "Quorvel/Team/TeamFileTransfer.h"
#include "team/TeamConnection.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"
#include "team/TeamProjectState.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace kelvast {
class AccessTokenProvider;
class HTTPClient;
class OneDriveClient;
class OneDriveService;
class TokenManager;
class TokenStore;
namespace platform {
class Defaults;
class WebAuthSession;
} // namespace platform
namespace tasks {
class Assignment;
}
namespace team {
class TeamRepository;
}
} // namespace kelvast

namespace quorvel {

class AppModel;

/// The team post whose sheet is shown: its connection and its id.
struct TeamPostSelection {
    QUuid connectionID;
    QUuid postID;
    bool operator==(const TeamPostSelection&) const = default;
};

class TeamService : public QObject {
    Q_OBJECT
public:
    /// Where the service stores and what it asks; every member may stay
    /// empty for the application's own (standard defaults, the keychain's
    /// token store of account "default", the system clock).
    struct Environment {
        kelvast::platform::Defaults* defaults = nullptr;
        /// The token store of the application's own Microsoft sign-in.
        std::shared_ptr<kelvast::TokenStore> primaryTokens;
        std::function<QDateTime()> now;
        /// Microsoft Graph with its version path ("https://…/v1.0"), read
        /// for every client built (default: the published service root).
        std::function<QString()> graphBase;
        /// The Microsoft sign-in asking for the given permissions (default:
        /// the published authority without a client id, which no sign-in
        /// passes).
        std::function<kelvast::OAuthConfiguration(const QStringList& scopes)> oauth;
        /// The transport of Graph and sign-in requests (default: the
        /// standard retrying client, 3 retries, 1 s to 120 s apart).
        std::shared_ptr<const kelvast::HTTPClient> http;
        /// The name of this computer in publishing leases (default: the
        /// platform's pretty host name, else the host name).
        std::function<std::optional<QString>()> computerName;
        /// Seconds on a clock that keeps counting through suspend and does
        /// not follow the wall clock; it times the polling pause (default:
        /// the boot clock).
        std::function<double()> pollingClock;
        /// The longest single timer wait of the polling pause; the clock
        /// above decides whether the pause is over.
        int pollingCheckMilliseconds = 10000;
    };

    /// The outcome of one fetch run.
    using FetchResult = TeamFetchResult;
    /// A change of a post record in place by the acting member (my address);
    /// throws to leave the post as it is. Runs off the GUI thread.
    using PostChange = std::function<void(kelvast::team::TeamPost& post, const QString& me)>;

    /// A team project folder is read and written in upload pieces of 10 MiB.
    static constexpr qint64 uploadChunkSize = 10485760;

    /// "teamAccounts", "teamConnections", "teamSeen", "teamPublishesHere".
    static QString accountsKey();
    static QString connectionsKey();
    static QString seenKey();
    static QString publishesHereKey();

    /// Reads the stored accounts, connections and the publishing switch,
    /// asks the keychain (bounded, never a prompt) whether the application's
    /// own Microsoft sign-in has tokens, and adopts it as the primary
    /// account. Starts nothing: no task, no timer, no request.
    explicit TeamService(kelvast::OneDriveService& oneDrive);
    TeamService(kelvast::OneDriveService& oneDrive, Environment environment);
    ~TeamService() override;

    // ---- observed state ------------------------------------------------------

    /// The Microsoft accounts signed in for team use; "default" stands for
    /// the application's own OneDrive sign-in.
    const kelvast::CloudAccountList& accounts() const { return m_accounts; }
    void setAccounts(const kelvast::CloudAccountList& accounts);
    /// The connected team projects, in the order they were connected.
    const QList<kelvast::team::TeamConnection>& connections() const { return m_connections; }
    /// The connection the last successful `connect` made or found.
    const std::optional<QUuid>& lastConnected() const { return m_lastConnected; }
    void setConnections(const QList<kelvast::team::TeamConnection>& connections);
    /// The last refreshed state per connection id; a connection without an
    /// entry reads as an empty, never refreshed state.
    const QHash<QUuid, kelvast::team::TeamProjectState>& states() const { return m_states; }
    /// Always signals, also for an equal value.
    void setStates(const QHash<QUuid, kelvast::team::TeamProjectState>& states);
    /// The line of a running transfer ("Lade hoch: …", "Hole: …"), keyed by
    /// the assignment or post whose material moves.
    const QHash<QUuid, QString>& progress() const { return m_progress; }
    void setProgress(const QHash<QUuid, QString>& progress);
    bool isSigningIn() const { return m_isSigningIn; }
    void setSigningIn(bool signingIn);
    const std::optional<QString>& signInError() const { return m_signInError; }
    void setSignInError(const std::optional<QString>& error);
    /// The last status sentence the team screens show.
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    /// The connect sheet is shown.
    bool isConnecting() const { return m_isConnecting; }
    void setConnecting(bool connecting);
    /// Answers for the connect sheet, which takes and clears them.
    const std::optional<kelvast::team::ConnectPrefill>& connectPrefill() const { return m_connectPrefill; }
    void setConnectPrefill(const std::optional<kelvast::team::ConnectPrefill>& prefill);
    /// An invitation link waiting for the connect sheet.
    const std::optional<kelvast::TeamInvitation>& pendingInvitation() const { return m_pendingInvitation; }
    void setPendingInvitation(const std::optional<kelvast::TeamInvitation>& invitation);
    /// The connection whose add-member sheet is shown.
    const std::optional<QUuid>& addingMember() const { return m_addingMember; }
    void setAddingMember(const std::optional<QUuid>& connectionID);
    /// The post whose team post sheet is shown.
    const std::optional<TeamPostSelection>& selectedPost() const { return m_selectedPost; }
    void setSelectedPost(const std::optional<TeamPostSelection>& selection);
    /// This computer publishes the team's due posts.
    bool publishesHere() const { return m_publishesHere; }
    /// Stores the value at once, also when it is the current one.
    void setPublishesHere(bool publishesHere);

    // ---- set by the model ----------------------------------------------------

    /// Called after a team sign-in (no id) and after an account was removed
    /// (its id).
    std::function<void(const std::optional<QString>& accountID)> onAccountsChange;
    /// The running model, held weakly.
    QPointer<AppModel> model;
    /// The running model's library store, held weakly: gone with the model.
    QPointer<LibraryStore> library;
    /// Gives files (absolute paths), a title and a caption to Edits on the
    /// GUI thread; the future ends with the hand-off's sentence.
    EditsTeamPublisher::StartHandOff handOffToEdits;
    /// Shows paths selected in the file manager (empty: `FileReveal`).
    std::function<void(const QStringList& paths)> reveal;

    kelvast::OneDriveService& oneDrive() const { return *m_oneDrive; }

    // ---- bookkeeping ---------------------------------------------------------

    /// Records now as the moment the user last looked at the project.
    void markSeen(const QUuid& connectionID);
    /// That moment; the distant past when none is stored.
    QDateTime lastSeen(const QUuid& connectionID) const;
    /// Records now as the time a post's automatic publishing failed.
    void notePublishFailure(const QUuid& postID);
    /// The posts whose publishing failed less than 15 minutes ago.
    QSet<QUuid> recentPublishFailures() const;

    /// Writes "teamAccounts"; the operations that change the accounts call it.
    void saveAccounts();
    /// Writes "teamConnections"; the operations that change the list call it.
    void saveConnections();

    // ---- lookups -------------------------------------------------------------

    /// The first connection with the id; none for an unknown or null id.
    std::optional<kelvast::team::TeamConnection> connection(const QUuid& id) const;
    /// The first connection linked to the adventure folder.
    std::optional<kelvast::team::TeamConnection> connection(const QString& adventureID) const;
    /// The Graph client of an account's drive, made anew on every call;
    /// null while the account has no token provider.
    virtual std::shared_ptr<const kelvast::OneDriveClient> oneDriveClient(const QString& accountID,
                                                                          const kelvast::DriveLocation& drive) const;
    /// The repository of a connection's project over the drive's team
    /// store; null while no client can be made.
    virtual std::shared_ptr<const kelvast::team::TeamRepository>
    repository(const kelvast::team::TeamConnection& connection) const;
    /// What was last read of a connection's project; null before the first
    /// refresh or local change.
    virtual std::shared_ptr<const kelvast::team::TeamProjectState>
    state(const kelvast::team::TeamConnection& connection) const;
    /// The address of the account the connection uses; for "default" without
    /// a listed account, the OneDrive account's address in lower case.
    virtual std::optional<QString> myEmail(const kelvast::team::TeamConnection& connection) const;
    /// The member with the address in the connection's loaded project.
    std::optional<kelvast::team::TeamMember> member(const std::optional<QString>& email,
                                                    const kelvast::team::TeamConnection& connection) const;
    /// True while the project is not loaded; else whether my address may invite.
    bool mayInvite(const kelvast::team::TeamConnection& connection) const;
    /// The connection and post an assignment belongs to: by its team post id,
    /// else by the post shared from it.
    std::optional<std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>>
    teamPost(const kelvast::tasks::Assignment& assignment) const;
    /// The first connection and post shared from the assignment `sourceID`.
    std::optional<std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>>
    teamPost(const QUuid& sourceID) const;
    /// The first post whose id (any case) or else title equals `reference`
    /// ignoring case, in the connections whose project name equals
    /// `project` ignoring case (all connections without one).
    std::optional<std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>>
    teamPost(const QString& reference, const std::optional<QString>& project) const;

    // ---- accounts and sign-in --------------------------------------------------

    /// The bearer tokens of an account: for "default" the personal
    /// OneDrive's; for a listed account a manager over its keychain tokens,
    /// made once per launch; null for an account that is not listed.
    std::shared_ptr<kelvast::AccessTokenProvider> tokenProvider(const QString& accountID) const;
    /// The name of the connection's account; else the personal OneDrive
    /// account's; else empty.
    QString accountName(const kelvast::team::TeamConnection& connection) const;
    /// Opens the Microsoft sign-in of an account of that kind in the
    /// browser, with the account chooser; nothing while one runs. The
    /// outcome lands in `accounts` and `message`, or in `signInError`.
    void startSignIn(kelvast::CloudAccountKind kind);
    /// Ends a waiting sign-in without a message (the browser never tells
    /// that the user gave up; this is the sign-in's "Abbrechen").
    void cancelSignIn();

    // ---- changes -------------------------------------------------------------

    /// Removes the connection (the others keep their order) and its state;
    /// the shared folder is not touched.
    void disconnect(const QUuid& connectionID);
    /// Clears the adventure link of every connection linked to it; the list
    /// is not saved here.
    void unlinkAdventure(const QString& adventureID);
    /// Puts a post this computer just saved into the connection's state.
    void applyLocally(const kelvast::team::TeamPost& post, const QUuid& connectionID);
    /// Removes a team account other than "default": forgets its stored
    /// tokens and token manager, drops it from the list, saves the list and
    /// tells `onAccountsChange`.
    void signOut(const QString& accountID);
    /// Records the personal OneDrive's account as the primary team account
    /// once OneDrive is connected and reports an address.
    void adoptPrimaryAccount();

    /// Reloads the assignments of a connection's team project; set by the
    /// model (which ends the future at once once it is gone).
    std::function<QFuture<void>(const QUuid& connectionID)> reloadTeamAssignments;

    // ---- joining, members and posts of a project -------------------------------

    using QObject::connect;
    /// Links this computer to the project in the drive folder `root`: joins
    /// the project there when my address is among its members, or creates a
    /// new one with me as its owner; makes the three work folders, stores the
    /// connection as the last of `connections` and loads it. Fails with a
    /// TeamUIError or the repository's error and then stores nothing. A
    /// folder that is connected already (the same drive, and for the
    /// personal OneDrive the same account, and the same folder in any
    /// letter case) gets no second connection: the existing one is loaded
    /// anew and becomes `lastConnected`. Connected for an adventure, the
    /// existing one without an adventure becomes that adventure's (which no
    /// other connection keeps; the list is saved); one that belongs to
    /// another adventure stays so, and connecting fails with a TeamUIError
    /// that names it.
    QFuture<void> connect(QString accountID, kelvast::DriveLocation drive, QString driveName, QString root,
                          QString projectName, std::optional<QString> adventureID);
    /// Invites a person into the project with the role; only a joined owner
    /// of the freshly read project may. Never fails; tells in `message`.
    QFuture<void> addMember(QString email, QString name, kelvast::team::TeamRole role,
                            kelvast::team::TeamConnection connection);
    /// The posts of the connection's state assigned to the address (mine when
    /// none is given) since the user last looked at the project.
    QList<kelvast::team::TeamPost> newlyAssigned(const kelvast::team::TeamConnection& connection,
                                                 const std::optional<QString>& me = std::nullopt) const;
    /// Records by hand that the post was published: an edited post is first
    /// planned for now on its own platforms, then published through its
    /// hand-over's channel, else through `via`. Throws TeamError and then
    /// leaves the post as it was.
    void confirmPublished(kelvast::team::TeamPost& post, const QString& by, const QString& via) const;
    /// The same at the time `at`; callable from any thread.
    static void confirmPublished(kelvast::team::TeamPost& post, const QString& by, const QString& via,
                                 const QDateTime& at);

    // ---- network work (the polling loop and the refreshes) --------------------

    /// Starts the polling loop unless it runs already.
    void startPolling();
    bool isPolling() const { return m_polling; }
    /// Reads one connection's project again; never fails (a failure lands in
    /// the project's state). While a read runs, further calls wait for it and
    /// ask for one more, which the first caller runs and waits for.
    virtual QFuture<void> refresh(const kelvast::team::TeamConnection& connection);
    /// Refreshes every connection present now, one after another.
    QFuture<void> refreshAll();
    /// Publishes the connection's due posts when this computer publishes:
    /// posts that failed here within 15 minutes are left out, each post
    /// handed to Edits is told in a notice, and the project is refreshed
    /// when anything happened. Never fails.
    QFuture<void> publishDue(kelvast::team::TeamConnection connection);

    /// Uploads an edited file for a team post into the post's folder for
    /// edited files; every outcome goes to `message`, and a successful upload
    /// is followed by a refresh of the connection. Never fails.
    virtual QFuture<void> uploadEdited(QString file, kelvast::team::TeamPost post,
                                       kelvast::team::TeamConnection connection);

    // ---- one post and its files ----------------------------------------------

    /// Changes the post (found by its id) by read-modify-write under the
    /// eTag with my address as the acting member; the saved record goes
    /// into the project's state at once. The future says whether it was
    /// saved; a failure is told in `message`.
    virtual QFuture<bool> updatePost(kelvast::team::TeamPost post, kelvast::team::TeamConnection connection,
                                     PostChange change);
    /// The folder (ending in "/") in the library into which the post's
    /// material is fetched; none without a library folder.
    std::optional<QString> workFolder(const kelvast::team::TeamPost& post,
                                      const kelvast::team::TeamConnection& connection) const;
    /// Fetches the post's raw material into its work folder when the
    /// library is ready, shows the folder and has the library checked again
    /// when anything lies there, and moves my assigned post into edit when
    /// every file arrived. Reports in `message`.
    virtual QFuture<void> fetchRaw(kelvast::team::TeamPost post, kelvast::team::TeamConnection connection);
    /// Publishes the post now through Edits with its edited files fetched
    /// into the work folder, then refreshes the connection. Reports in
    /// `message`; without a signed-in account nothing happens.
    virtual QFuture<void> publishNow(kelvast::team::TeamPost post, kelvast::team::TeamConnection connection);
    /// "<my address or ?> · <this computer's name>", the holder text of the
    /// leases this computer takes.
    QString leaseHolder(const kelvast::team::TeamConnection& connection) const;

    /// Uploads the material into a new post folder below "01 Roh" and shares
    /// it as a new team post (assigned when an assignee is given). True
    /// exactly when the post was created; the outcome is told in `message`,
    /// the files' progress in `progress` under the assignment's id.
    virtual QFuture<bool> upload(kelvast::tasks::Assignment assignment, QStringList files,
                                 kelvast::team::TeamConnection connection,
                                 std::optional<kelvast::team::TeamMember> assignee, std::optional<QDateTime> due,
                                 QList<kelvast::team::TeamPlatform> platforms);
    /// Fetches every file of the drive folder `remoteFolder` into the local
    /// folder, verified and never overwriting; "Hole: i von n" in `progress`
    /// under the key while it runs. Never fails.
    QFuture<FetchResult> fetch(QString remoteFolder, QString localFolder, kelvast::team::TeamConnection connection,
                               QUuid progressKey);
    /// The one sentence about a fetch run, naming the local folder.
    static QString summary(const FetchResult& result, const QString& folderName);
    /// The post's edited versions fetched from its folder below
    /// "02 Bearbeitet" into the work folder's "Bearbeitet"; fails with
    /// TeamError::publishFailed when the library cannot take them, when any
    /// file was not fetched, or when there is none.
    QFuture<QStringList> editedFiles(kelvast::team::TeamPost post, kelvast::team::TeamConnection connection);

signals:
    void accountsChanged();
    void connectionsChanged();
    void statesChanged();
    void progressChanged();
    void signingInChanged();
    void signInErrorChanged();
    void messageChanged();
    void connectingChanged();
    void connectPrefillChanged();
    void pendingInvitationChanged();
    void addingMemberChanged();
    void selectedPostChanged();
    void publishesHereChanged();
    /// Follows every change signal above.
    void changed();

protected:
    /// The loop itself, started once: a pass at once, the next one 60
    /// seconds (counted through suspend) after the previous one ended.
    virtual void runPolling();
    /// One pass: the primary account adopted, every connection present now
    /// refreshed in turn, the assignments of every connection present then
    /// reloaded, and, when this computer publishes, the due posts of every
    /// connection present then published.
    virtual QFuture<void> pollOnce();
    /// One publishing run over the due posts, off the GUI thread.
    virtual QFuture<kelvast::team::PublishOutcome>
    runPublishing(std::shared_ptr<const kelvast::team::TeamPublishRunner> runner, QDateTime at,
                  std::shared_ptr<kelvast::team::TeamPostPublisher> publisher, QSet<QUuid> excluding);
    /// One read of a connection's project into its state (the body of a
    /// refresh); a result older than a local change is dropped and the
    /// read asked for again.
    QFuture<void> load(kelvast::team::TeamConnection connection);
    /// Records the edited files that appeared in the folders of posts not yet
    /// planned and gives back the posts in the same order, each as loaded or
    /// as saved after recording.
    virtual QFuture<QList<kelvast::team::TeamPost>>
    recordEditedFiles(QList<kelvast::team::TeamPost> posts, kelvast::team::TeamConnection connection,
                      std::shared_ptr<const kelvast::OneDriveClient> client, QString me);
    /// Tells in a notice about each post newly assigned to me, once per post
    /// while the application runs.
    virtual void announceNewPosts(const kelvast::team::TeamConnection& connection);

private:
    /// Stores `value` and signals, only when it differs from `field`.
    template <typename T> void assign(T& field, const T& value, void (TeamService::*signal)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*signal)();
        emit changed();
    }
    QDateTime now() const;
    kelvast::platform::Defaults& defaults() const;
    std::shared_ptr<const kelvast::HTTPClient> http() const;
    kelvast::OAuthClient oauthClient(kelvast::CloudAccountKind kind) const;
    /// Sets the state's last error, keeping everything else of it, and
    /// logs a sentence that differs from the one before.
    void noteLoadError(const kelvast::team::TeamConnection& connection, const QString& error);
    void finishSignIn(QString callbackURL, kelvast::AuthorizationRequest request, kelvast::OAuthClient oauth,
                      kelvast::CloudAccountKind kind);
    void endSignIn();
    void schedulePass(double due);
    double pollingSeconds() const;

    kelvast::CloudAccountList m_accounts;
    QList<kelvast::team::TeamConnection> m_connections;
    std::optional<QUuid> m_lastConnected;
    QHash<QUuid, kelvast::team::TeamProjectState> m_states;
    QHash<QUuid, QString> m_progress;
    bool m_isSigningIn = false;
    std::optional<QString> m_signInError;
    std::optional<QString> m_message;
    bool m_isConnecting = false;
    std::optional<kelvast::team::ConnectPrefill> m_connectPrefill;
    std::optional<kelvast::TeamInvitation> m_pendingInvitation;
    std::optional<QUuid> m_addingMember;
    std::optional<TeamPostSelection> m_selectedPost;
    bool m_publishesHere = true;
    kelvast::OneDriveService* m_oneDrive;
    mutable std::map<QString, std::shared_ptr<kelvast::TokenManager>> m_tokens;
    bool m_polling = false;
    QPointer<kelvast::platform::WebAuthSession> m_authSession;
    QHash<QUuid, QDateTime> m_failedAt;
    QSet<QUuid> m_announced;
    QHash<QUuid, QFuture<void>> m_refreshing;
    QSet<QUuid> m_refreshAgain;
    QHash<QUuid, int> m_changeCount;
    Environment m_environment;
};

} // namespace quorvel
