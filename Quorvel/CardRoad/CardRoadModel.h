#pragma once

// What the card sheet, its report and targets and the today page's card
// table read and call of the card road. The road implements it; these views
// reach the road only through this surface: values and commands, never the
// road's services or the model's own header.

#include "Quorvel/CardRoad/CardSheetState.h"
#include "core/ModelPointer.h"
#include "ingest/CardFlow.h"
#include "ingest/CardReport.h"
#include "library/AdventurePlanner.h"
#include "library/TripCatalog.h"

#include <QDateTime>
#include <QList>
#include <QObject>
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
    /// The library's adventures a card's files may go to, in the library's
    /// order, and the one of a folder.
    virtual QList<kelvast::Trip> trips() const = 0;
    virtual std::optional<kelvast::Trip> trip(const QString& folder) const = 0;
    /// The planned adventures that have no folder with content yet.
    virtual QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const = 0;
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

} // namespace quorvel
