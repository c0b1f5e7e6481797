#pragma once

// What the card sheet, its report and targets, the today page's card table
// and the setup's card step read and call of the card road. The road
// implements both surfaces; these views reach the road only through them:
// values and commands, never the road's services, its sessions' class or the
// model's own header. A view holds a session as an opaque handle
// (`CardSession*`, kept as a `CardSessionPointer`) and hands it back.

#include "Quorvel/CardRoad/CardSheetState.h"
#include "core/DateRange.h"
#include "core/ModelPointer.h"
#include "ingest/CardFlow.h"
#include "ingest/CardReport.h"
#include "library/AdventurePlanner.h"
#include "library/TripCatalog.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class CardSession;

class CardRoadModel {
public:
    /// The road object: the context of work a view starts, held weakly.
    virtual QObject* cardRoadModelObject() = 0;
    /// Brings the main window up with the card sheet of the session.
    virtual void showCardSheet(CardSession* session) = 0;
    /// What the card sheet reads of the night run now.
    virtual CardNight cardNight() const = 0;
    /// What is said about the card of the session, from the stores now.
    virtual CardSheetState cardSheetState(const CardSession& session) const = 0;
    /// Starts securing the card; false when nothing was started.
    virtual bool secureCard(CardSession& session) = 0;
    /// The report of what became of the card's files.
    virtual kelvast::CardReport cardReport(const CardSession& session,
                                           const QDateTime& now = QDateTime::currentDateTimeUtc()) const = 0;
    /// Calls `changed` on each change of what the card sheet reads (the card
    /// flow's stores, the night run, OneDrive, the planned adventures, a
    /// finished comparison) while `context` lives.
    virtual void connectCardSheetChanges(QObject* context, std::function<void()> changed) = 0;
    /// The card sessions the today page lists, in volume order: those whose
    /// card holds a file.
    virtual QList<CardSession*> todayCards() const = 0;
    /// The line of the today page's card table of the session now.
    virtual TodayCardLine todayCardLine(CardSession* session) const = 0;
    /// A card line's button: secures the card first when its action secures,
    /// then opens its sheet.
    virtual void performCardLine(CardSession* session) = 0;
    /// Where the second copy of a card's files goes.
    virtual kelvast::CardFlow::SecondPlace cardSecondPlace() const = 0;

protected:
    ~CardRoadModel() = default;
};

/// The card road surface held so that it reads null once the road is gone.
using CardRoadPointer = kelvast::ModelPointer<CardRoadModel, &CardRoadModel::cardRoadModelObject>;

/// Where a card's new files go now.
struct CardDestination {
    /// Library-relative folder the import goes to.
    QString tripFolder;
    /// The files new to the library.
    qint64 newShots = 0;
    /// The adventure the capture dates suggest.
    std::optional<QString> suggestedFolder;
    /// First and last capture of the new files.
    std::optional<kelvast::DateRange> newShotsDateRange;
    bool operator==(const CardDestination&) const = default;
};

/// The card the setup's card step shows: its display name and how many of
/// its files exist only on the card.
struct SetupCardLine {
    QString name;
    qint64 missing = 0;
    bool operator==(const SetupCardLine&) const = default;
};

/// A card session held by a view: reads null once the session went with its
/// card.
class CardSessionPointer {
public:
    CardSessionPointer(CardSession* session = nullptr);
    CardSession* data() const { return m_object ? m_session : nullptr; }
    operator CardSession*() const { return data(); }
    CardSession& operator*() const { return *data(); }

private:
    CardSession* m_session = nullptr;
    QPointer<QObject> m_object;
};

/// What the card sheet's destination parts and the setup's card step read of
/// one card's session and do with it.
class CardSessionModel {
public:
    /// The road object: the context of work a view starts, held weakly.
    virtual QObject* cardSessionModelObject() = 0;
    /// Calls `changed` on each change of what is said about the session's
    /// card, and `gone` once the session went with its card, while `context`
    /// lives.
    virtual void followCardSession(CardSession* session, QObject* context, std::function<void()> changed,
                                   std::function<void()> gone = {}) = 0;
    /// Where the session's new files go now.
    virtual CardDestination cardDestination(const CardSession& session) const = 0;
    /// The session's destination folders, untitled.
    virtual QList<CardTargetRow> cardTargetRows(const CardSession& session) const = 0;
    /// Takes `folder` as the adventure of the card's new files and plans the
    /// import again.
    virtual void chooseTripFolder(CardSession& session, const QString& folder) = 0;
    /// Stops the card's import and content check and drops the wish to free it.
    virtual void cancelCardWork(CardSession& session) = 0;
    /// The library's adventures a card's files may go to, in the library's
    /// order, and the one of a folder.
    virtual QList<kelvast::Trip> trips() const = 0;
    virtual std::optional<kelvast::Trip> trip(const QString& folder) const = 0;
    /// The planned adventures that have no folder with content yet.
    virtual QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const = 0;
    /// The first mounted card, in volume order, that holds files; null
    /// without one.
    virtual CardSessionPointer setupCard() const = 0;
    /// Brings the main window up with the card sheet of the session.
    virtual void showCardSheet(CardSession* session) = 0;
    /// What the setup's card step says of the session's card.
    virtual SetupCardLine setupCardLine(const CardSession& session) const = 0;

protected:
    ~CardSessionModel() = default;
};

/// The card session surface held so that it reads null once the road is gone.
using CardSessionModelPointer = kelvast::ModelPointer<CardSessionModel, &CardSessionModel::cardSessionModelObject>;

} // namespace quorvel
