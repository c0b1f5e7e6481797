#pragma once

// The card road: one session per mounted camera card, kept in the order of
// the monitor's volumes; the announcements of new and write-locked cards;
// the card sheet; the judgement of the release book, which says when a card
// may be erased; each card's flow on its way to "frei"; and the surfaces the
// card views (`CardRoadModel`), a prepared adventure (`CardInReachModel`) and
// the night run (`NightCardRoad`) read.
// It follows the monitor's scans, the library's scans and the protection's
// comparisons and backup itself, each report queued after the reporting
// call. Built by the central model, bound to the GUI thread.

#include "Quorvel/CardRoad/CardInReachModel.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/CardRoad/NightCardRoad.h"
#include "Quorvel/CardRoad/UnreleasedCardModel.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelvast {
class OneDriveService;
}

namespace quorvel {

class CardFlows;
class Protection;
class VolumeMonitor;

class CardRoad : public QObject,
                 public CardRoadModel,
                 public CardSessionModel,
                 public CardInReachModel,
                 public NightCardRoad,
                 public UnreleasedCardModel {
    Q_OBJECT
public:
    /// Makes the session of a card (the model's services; tests hand in fakes).
    using SessionMaker = std::function<std::unique_ptr<CardSession>(
        const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library)>;

    CardRoad(SessionMaker makeSession, VolumeMonitor& monitor, LibraryStore& library, CardReleaseStore& releases,
             Protection& protection, kelvast::OneDriveService& oneDrive, QObject* parent = nullptr);
    ~CardRoad() override;

    /// Each card's next step on its way to "frei", its report.
    CardFlows& flows() { return *m_flows; }
    const CardFlows& flows() const { return *m_flows; }

    /// The card sessions in the order of the monitor's volumes.
    QList<CardSession*> cardSessions() const;
    bool hasUnreleasedCard() const override;
    /// The card session of each mounted card, by volume URL.
    QMap<QString, CardSession*> sessions() const;
    /// Whether a card session imports.
    bool isImporting() const;

    CardSession* cardSheet() const { return m_cardSheet; }
    void setCardSheet(CardSession* session);
    /// Brings the main window up with the card sheet of the session.
    void showCardSheet(CardSession* session) override;
    /// Brings the main window up (set by the model).
    std::function<void()> openWindow;

    /// Takes the cards of a volume report: the same card on the same volume
    /// keeps its session and all its progress, a new or changed card gets a
    /// new session, and volumes that hold a protected folder get none.
    void followVolumes(const QList<MountedVolume>& volumes);
    /// What an applied scan of the monitor leads to: the cards of the report,
    /// the write-locked volumes and compared cards announced, the releases
    /// judged, and the cards that waited for the backup disk go on.
    void followVolumeReport(const QList<MountedVolume>& volumes);
    /// After a scan of the library: the protected folders, then every card
    /// that does not import compares itself again; the cards are announced
    /// and the releases judged.
    void followLibrary();
    /// After a comparison of the library with the backup: the protected
    /// folders, the releases and the asked card flows, then
    /// `comparisonFinished`.
    void followComparison();
    /// When the library or the backup folder moved: the sessions whose card
    /// now holds one of them go, and the volumes are scanned again.
    void followProtectedFolders();
    /// The protected folders the road last followed.
    const QStringList& protectedPaths() const { return m_protectedPaths; }
    /// The notice for a card taken out during its import.
    static QString pulledCardMessage(const QString& cardName);
    /// Drops the sessions whose card now holds the library or the backup,
    /// after stopping everything that works on them.
    void dropProtectedSessions();
    /// Every session that does not import compares itself with the library again.
    void refreshSessions();

    /// Announces every compared card with recordings once per mount, in
    /// volume order, keeps "seenCards" and opens the card sheet of a new card
    /// or of one with missing recordings (when "wizardOnCard" allows).
    void announceCards();
    /// Announces each write-locked volume once per mount.
    void announceLockedVolumes(const QList<MountedVolume>& volumes);
    /// Updates the release book for every compared card that does not import.
    void rejudgeReleases();
    /// Every card whose release the user asked for takes its next flow step.
    void advanceCardFlows();
    /// The night run's state now, and the planned adventures that have no
    /// folder with content yet (set by the model; their changes come as
    /// `nightRunChanged` and `plannedAdventuresChanged`).
    std::function<CardNight()> readNight;
    std::function<QList<kelvast::PlannedAdventure>()> readPlannedAdventures;
    /// Tell the user of a card found, of a card become free and of a
    /// write-locked card, each just before the road's own signal (set by the
    /// model: the notifier's notices).
    std::function<void(const CardSession& session)> noticeCardFound;
    std::function<void(const CardRelease& release)> noticeCardFree;
    std::function<void(const QString& name)> noticeLockedCard;

    /// Calls `changed` when the sessions change or a card line's words may
    /// (a session's comparison, device name, import, content check or release
    /// wish), and `progress` on a copy-progress tick, while `context` lives.
    void connectCardLineChanges(QObject* context, std::function<void()> changed, std::function<void()> progress);

    /// The card key of a session: volume name, "|", recordings, "|", bytes.
    static QString cardKey(const CardSession& session);

    // ---- the status, the assistant, the notices' answers and quitting --------
    /// The card the status speaks of: what is said of it now, its name and the
    /// recordings the library lacks (once compared).
    struct Focus {
        QString name;
        CardSheetState state;
        qint64 missing = 0;
    };
    /// The card the status speaks of: the first that imports, else the first
    /// in volume order; null (none) without a card.
    CardSession* focusedCard() const;
    std::optional<Focus> focus() const;
    /// Starts securing the focused card; false without one.
    bool secureFocusedCard();
    /// Brings the main window up with the focused card's sheet; false without one.
    bool showFocusedCardSheet();
    /// How far the first card that imports is copied (0 … 1, 0 before its
    /// first figures); none while no card imports.
    std::optional<double> importShare() const;
    /// The volume paths and the volume names of the card sessions, in volume order.
    QStringList cardSessionPaths() const;
    QStringList cardNames() const;
    /// The mounted cards that may not be read yet, in volume order.
    QList<MountedVolume> lockedVolumes() const;
    /// Starts securing the card on the volume at `volumePath`; nothing
    /// without a session there.
    void secureCardOn(const QString& volumePath);
    /// Brings the main window up with the sheet of the card on that volume;
    /// false without a session there.
    bool showCardSheetOn(const QString& volumePath);
    /// The assistant's answer whether the card is free: the focused card, a
    /// write-locked card, the last release of the last seven days.
    QString cardAnswer(const QDateTime& now) const;
    /// Quitting: raises the cancel flag of every running card import and
    /// content check. The files in flight end on their worker threads.
    void stopCardWork();

    // ---- CardRoadModel: what the card views read and call --------------------
    QObject* cardRoadModelObject() override { return this; }
    CardNight cardNight() const override;
    CardSheetState cardSheetState(const CardSession& session) const override;
    bool secureCard(CardSession& session) override;
    kelvast::CardReport cardReport(const CardSession& session,
                                   const QDateTime& now = QDateTime::currentDateTimeUtc()) const override;
    void connectCardSheetChanges(QObject* context, std::function<void()> changed) override;
    QList<CardSession*> todayCards() const override;
    TodayCardLine todayCardLine(CardSession* session) const override;
    void performCardLine(CardSession* session) override;
    kelvast::CardFlow::SecondPlace cardSecondPlace() const override;

    // ---- CardSessionModel: what the views read and do of one card ------------
    QObject* cardSessionModelObject() override { return this; }
    void followCardSession(CardSession* session, QObject* context, std::function<void()> changed,
                           std::function<void()> gone = {}) override;
    CardDestination cardDestination(const CardSession& session) const override;
    QList<CardTargetRow> cardTargetRows(const CardSession& session) const override;
    void chooseTripFolder(CardSession& session, const QString& folder) override;
    void cancelCardWork(CardSession& session) override;
    QList<kelvast::Trip> trips() const override;
    std::optional<kelvast::Trip> trip(const QString& folder) const override;
    QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const override;
    CardSessionPointer setupCard() const override;
    SetupCardLine setupCardLine(const CardSession& session) const override;
    // ---- CardInReachModel: the card a prepared adventure offers to secure ----
    QObject* cardInReachObject() override { return this; }
    std::optional<CardInReach> cardInReach() const override;
    void secureCardInto(const QString& folder) override;
    void connectCardsInReachChanges(QObject* context, std::function<void()> changed) override;

    // ---- NightCardRoad: what the night run asks of the cards ------------------
    QObject* nightCardRoadObject() override { return this; }
    NightCardStep takeUpNextCard(const NightCardAsk& ask) override;
    NightCardPlans nightCardPlans() const override;
    QList<NightCardVerify> verifyCardsForNight(const QSet<QString>& started) override;

signals:
    void sessionsChanged();
    void cardSheetChanged();
    /// A card was announced (the card notice).
    void cardAnnounced(const QString& volumeUrl);
    /// A write-locked card was announced.
    void lockedCardAnnounced(const QString& name);
    /// A card became free to erase.
    void cardReleased(const CardRelease& release);
    /// The night run's state changed (the model passes the night run's
    /// change on).
    void nightRunChanged();
    /// The list of planned adventures changed (passed on by the model).
    void plannedAdventuresChanged();
    /// A comparison of the library with the backup finished and the road
    /// has judged the cards by it.
    void comparisonFinished();

private:
    void setSessions(const QList<std::pair<QString, CardSession*>>& ordered);
    CardSession* newSession(const MountedVolume& volume, const kelvast::CameraCard& card);
    CardSession* sessionOn(const QString& volumePath) const;

    SessionMaker m_makeSession;
    VolumeMonitor* m_monitor;
    LibraryStore* m_library;
    CardReleaseStore* m_releases;
    Protection* m_protection;
    kelvast::OneDriveService* m_oneDrive;
    std::unique_ptr<CardFlows> m_flows;

    // Sessions in volume order, each a child of the road.
    QList<std::pair<QString, CardSession*>> m_sessions;
    QPointer<CardSession> m_cardSheet;
    QSet<QString> m_announced;
    QSet<QString> m_announcedLocked;
    QStringList m_protectedPaths;
};

} // namespace quorvel
