#pragma once

// The card flow: from the facts of a card session, the protection and the
// release book to the card's next step on its way to "frei", carried out for
// every card whose release the user asked for; and the backup report of a
// card. Owned by the central model beside the card road, bound to the GUI
// thread.

#include "core/Trail.h"
#include "ingest/CardFlow.h"
#include "ingest/CardReport.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace kelvast {
class OneDriveService;
}

namespace quorvel {

class CardReleaseStore;
class CardRoad;
class CardSession;
class LibraryStore;
class Protection;

class CardFlows : public QObject {
    Q_OBJECT
public:
    CardFlows(CardRoad& road, LibraryStore& library, Protection& protection, CardReleaseStore& releases,
              kelvast::OneDriveService& oneDrive, QObject* parent = nullptr);

    /// The stores the flow reads.
    CardRoad& road() const { return *m_road; }
    LibraryStore& library() const { return *m_library; }
    Protection& protection() const { return *m_protection; }
    CardReleaseStore& releases() const { return *m_releases; }

    /// The next step of the card on its way to "frei".
    kelvast::CardFlow::Step cardFlowStep(const CardSession& session) const;
    /// Where card copies find their second place: the backup folder, a
    /// connected OneDrive, both or none.
    kelvast::CardFlow::SecondPlace cardSecondPlace() const;
    /// Every card whose release the user asked for takes its next step, in
    /// volume order; the work started is not waited for.
    void advanceCardFlows();
    /// The user's secure action: a failed import may be tried again and the
    /// second copies asked for again, then the flow advances. Returns true.
    bool secureCard(CardSession& session);
    /// After the volumes or the backup changed: when the backup disk has
    /// just come back, or the backup has just become a second place, the
    /// cards waiting for their second copy ask for it again.
    void resumeCardsWhenBackupIsBack();
    /// The station trail of the card's progress.
    kelvast::Trail cardProgress(const CardSession& session) const;

    /// The backup report of a card session as of `now`: what became of every
    /// file, from the session, the protection's inventories and the release
    /// book. Reads only; never fails (missing inventories count as empty).
    kelvast::CardReport cardReport(const CardSession& session,
                                   const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

private:
    CardRoad* m_road;
    LibraryStore* m_library;
    Protection* m_protection;
    CardReleaseStore* m_releases;
    kelvast::OneDriveService* m_oneDrive;
    bool m_backupWasAvailable = false;
};

} // namespace quorvel
