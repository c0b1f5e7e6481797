#pragma once

// The nine intents: the four backup questions (is the card free, start
// securing, how safe is the library, can I leave), a new assignment and the
// assignments due this week, and opening an adventure, an assignment or a
// smart collection. Each answers on the GUI thread from the running model
// with the sentences the window and the status menu use.

#include "Quorvel/AppIntents/IntentChannel.h"
#include "core/Calendar.h"

#include <QDateTime>

#include <functional>

namespace kelvast {
struct DepartureCheck;
}

namespace quorvel {

namespace KelvastIntents {

/// The clock and calendar the intents read "now" and "this week" by.
struct Clock {
    std::function<QDateTime()> now;
    std::function<kelvast::Calendar()> calendar;

    /// The current time and the system's calendar.
    static Clock standard();
};

/// Registers the nine intents with the channel, each with its shortcut of
/// the catalogue (a second call replaces the first).
void registerAll(Clock clock = Clock::standard());

/// The answer of the departure check: what lies only in one place and how
/// long uploading it takes.
QString departureSentence(const std::optional<kelvast::DepartureCheck>& check);
/// The answer about this week's assignments: none, one or several items.
QString thisWeekSentence(const QStringList& items);

} // namespace KelvastIntents

} // namespace quorvel
