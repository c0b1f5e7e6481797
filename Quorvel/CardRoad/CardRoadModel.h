#pragma once

// What the card sheet, its report and targets and the today page's card
// table read and call of the card road. The central model implements it;
// these views reach the road only through this surface and never include
// the model's own header.

#include "Quorvel/CardRoad/CardSheetState.h"
#include "core/ModelPointer.h"
#include "ingest/CardFlow.h"
#include "ingest/CardReport.h"
#include "library/AdventurePlanner.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimeZone>

#include <functional>

namespace quorvel {

class CardFlows;
class CardRoad;
class CardSession;
class LibraryStore;
class SetupModel;

class CardRoadModel {
public:
    /// The model object: the context of work a view starts, held weakly.
    virtual QObject* cardRoadModelObject() = 0;
    /// The card sessions, the announcements and the card sheet's session.
    virtual CardRoad& cardRoad() = 0;
    /// Each card's next step on its way to "frei", its report.
    virtual CardFlows& cardFlows() = 0;
    /// What the card sheet reads of the night run now.
    virtual CardNight cardNight() const = 0;
    /// Starts securing the card; false when nothing was started.
    virtual bool secureCard(CardSession& session) = 0;
    /// The report of what became of the card's files.
    virtual kelvast::CardReport cardReport(const CardSession& session,
                                           const QDateTime& now = QDateTime::currentDateTimeUtc()) const = 0;
    /// Calls `changed` on each change of what the card sheet reads (the card
    /// flow's stores, the night run, OneDrive, the planned adventures, a
    /// finished comparison) while `context` lives.
    virtual void connectCardSheetChanges(QObject* context, std::function<void()> changed) = 0;
    /// For the adventures a card's files may go to.
    virtual LibraryStore& library() = 0;
    /// The planned adventures that have no folder with content yet.
    virtual QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const = 0;
    /// What a line of the today page's card table reads of the session now.
    virtual CardSheetFacts todayCardFacts(CardSession* session) const = 0;
    /// A card line's button: secures the card first when its action secures,
    /// then opens its sheet.
    virtual void performCardLine(CardSession* session) = 0;
    /// Where the second copy of a card's files goes.
    virtual kelvast::CardFlow::SecondPlace cardSecondPlace() const = 0;
    /// The setup surface the setup sheets opened from the card sheet are built on.
    virtual SetupModel* setupSheetModel() = 0;

protected:
    ~CardRoadModel() = default;
};

/// The facts of the session from the model's card flow and its night run now.
CardSheetFacts cardSheetFacts(const CardSession& session, CardRoadModel& model,
                              const QDateTime& now = QDateTime::currentDateTimeUtc(),
                              const QTimeZone& zone = QTimeZone::systemTimeZone());
/// The card's state from the model's card flow and its night run now.
CardSheetState buildCardSheetState(const CardSession& session, CardRoadModel& model);

/// The card road surface held so that it reads null once the model object is
/// gone.
using CardRoadPointer = kelvast::ModelPointer<CardRoadModel, &CardRoadModel::cardRoadModelObject>;

} // namespace quorvel
