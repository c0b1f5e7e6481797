#pragma once

// The mark a status line asks for, as the status mark draws it: the same
// for the today page's hero and the tray panel.

#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/Design/StatusMark.h"

namespace quorvel {

inline MarkState markStateOf(const TodayStatusLine::Mark& mark)
{
    switch (mark.kind) {
    case TodayStatusLine::Mark::Kind::copies:
        return MarkState::copies(mark.copies);
    case TodayStatusLine::Mark::Kind::filling:
        return MarkState::filling(mark.fraction);
    case TodayStatusLine::Mark::Kind::logo:
        return MarkState::logo();
    case TodayStatusLine::Mark::Kind::empty:
        break;
    }
    return MarkState::empty();
}

} // namespace quorvel
