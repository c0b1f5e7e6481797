#pragma once

// The night run's card work over a list of card sessions: what the road does
// when the night run asks (`NightCardRoad`), kept apart so that it can be
// run over any sessions.

#include "Quorvel/CardRoad/NightCardRoad.h"
#include "ingest/CardSafety.h"

#include <QList>

namespace quorvel {

class CardSession;
class LibraryStore;

namespace NightCards {

/// The next step of the night run's card phase over `sessions` (in volume
/// order), for the library `library`.
NightCardStep takeUpNext(const QList<CardSession*>& sessions, const LibraryStore& library, const NightCardAsk& ask);
/// The plans of the sessions that do not import.
NightCardPlans plans(const QList<CardSession*>& sessions);
/// Starts the byte comparison of each compared session whose files already
/// lie in the library (by `copies`), unless busy or in `started`.
QList<NightCardVerify> verify(const QList<CardSession*>& sessions, const kelvast::CardSafety::Copies& copies,
                              const QSet<QString>& started);

} // namespace NightCards

} // namespace quorvel
