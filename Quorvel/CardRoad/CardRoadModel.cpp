/*
 * Forwards to overloads of the same name, reading the card flows and the night state from the
 * model at each call, so callers pass just the model.
 */
#include "Quorvel/CardRoad/CardRoadModel.h"

namespace quorvel {

CardSheetFacts cardSheetFacts(const CardSession& session, CardRoadModel& model, const QDateTime& now,
                              const QTimeZone& zone)
{
    return cardSheetFacts(session, model.cardFlows(), model.cardNight(), now, zone);
}

CardSheetState buildCardSheetState(const CardSession& session, CardRoadModel& model)
{
    return buildCardSheetState(session, model.cardFlows(), model.cardNight());
}

} // namespace quorvel
