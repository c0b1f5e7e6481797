#pragma once

// The card's facts and state as the central model's card sheet reads them:
// over the model's card flow and its night run now.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardSheetState.h"

namespace quorvel::testing {

inline CardSheetFacts cardSheetFacts(const CardSession& session, AppModel& model,
                                     const QDateTime& now = QDateTime::currentDateTimeUtc(),
                                     const QTimeZone& zone = QTimeZone::systemTimeZone())
{
    return quorvel::cardSheetFacts(session, model.cardFlows(), model.cardNight(), now, zone);
}

inline CardSheetState buildCardSheetState(const CardSession& session, AppModel& model)
{
    return quorvel::buildCardSheetState(session, model.cardFlows(), model.cardNight());
}

} // namespace quorvel::testing
