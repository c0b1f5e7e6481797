// The central model's own readings beside the today surface: the compare
// line of the adventure page and the card sheet's state.

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

QString AppModel::compareLine(const Protection::CompareProgress& progress) const
{
    return m_today->compareLine(progress);
}

CardSheetState AppModel::cardSheetState(CardSession* session) const
{
    return m_cardRoad->cardSheetState(*session);
}

} // namespace quorvel
