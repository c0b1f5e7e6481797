#pragma once

// The card road: one session per mounted camera card, kept in the order of
// the monitor's volumes; the announcements of new and write-locked cards;
// the card sheet; and the judgement of the release book, which says when a
// card may be erased. Owned by the central model, bound to the GUI thread.

#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardSession.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace quorvel {

class Protection;
class VolumeMonitor;

class CardRoad : public QObject {
    Q_OBJECT
public:
    /// Makes the session of a card (the model's services; tests hand in fakes).
    using SessionMaker = std::function<std::unique_ptr<CardSession>(
        const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library)>;

    CardRoad(SessionMaker makeSession, VolumeMonitor& monitor, LibraryStore& library, CardReleaseStore& releases,
             Protection& protection, QObject* parent = nullptr);

    /// The card sessions in the order of the monitor's volumes.
    QList<CardSession*> cardSessions() const;
    /// The card session of each mounted card, by volume URL.
    QMap<QString, CardSession*> sessions() const;
    /// Whether a card session imports.
    bool isImporting() const;

    CardSession* cardSheet() const { return m_cardSheet; }
    void setCardSheet(CardSession* session);
    /// Brings the main window up with the card sheet of the session.
    void showCardSheet(CardSession* session);
    /// Brings the main window up (set by the model).
    std::function<void()> openWindow;

    /// Takes the cards of a volume report: the same card on the same volume
    /// keeps its session and all its progress, a new or changed card gets a
    /// new session, and volumes that hold a protected folder get none.
    void followVolumes(const QList<MountedVolume>& volumes);
    /// The notice for a card taken out during its import.
    static QString pulledCardMessage(const QString& cardName);
    /// "wizardOnCard": a new card opens its sheet; true when absent or of
    /// another type.
    static bool sheetOnCard();
    static void setSheetOnCard(bool on);
    /// Calls `changed` on each change of "wizardOnCard" while `context` lives.
    static QMetaObject::Connection connectSheetOnCardChanges(QObject* context, std::function<void()> changed);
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
    /// Every card whose release the user asked for takes its next flow step
    /// (the model's card flow, through `advanceFlows`).
    void advanceCardFlows();
    /// Carries the asked card flows on (set by the model).
    std::function<void()> advanceFlows;
    /// Tell the user of a card found, of a card become free and of a
    /// write-locked card, each just before the road's own signal (set by the
    /// model: the notifier's notices).
    std::function<void(const CardSession& session)> noticeCardFound;
    std::function<void(const CardRelease& release)> noticeCardFree;
    std::function<void(const QString& name)> noticeLockedCard;

    /// The card key of a session: volume name, "|", recordings, "|", bytes.
    static QString cardKey(const CardSession& session);

signals:
    void sessionsChanged();
    void cardSheetChanged();
    /// A card was announced (the card notice).
    void cardAnnounced(const QString& volumeUrl);
    /// A write-locked card was announced.
    void lockedCardAnnounced(const QString& name);
    /// A card became free to erase.
    void cardReleased(const CardRelease& release);

private:
    void setSessions(const QList<std::pair<QString, CardSession*>>& ordered);
    CardSession* newSession(const MountedVolume& volume, const kelvast::CameraCard& card);

    SessionMaker m_makeSession;
    VolumeMonitor* m_monitor;
    LibraryStore* m_library;
    CardReleaseStore* m_releases;
    Protection* m_protection;

    // Sessions in volume order, each a child of the road.
    QList<std::pair<QString, CardSession*>> m_sessions;
    QPointer<CardSession> m_cardSheet;
    QSet<QString> m_announced;
    QSet<QString> m_announcedLocked;
};

} // namespace quorvel
