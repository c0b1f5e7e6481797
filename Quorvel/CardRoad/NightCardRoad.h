#pragma once

// What the night run asks of the card road: take up the next plugged-in card
// (compare it first, see that it fits on the library's drive, start its
// import), the figures of the cards' plans for the check before a run, and
// the byte comparison of the cards whose files already lie in the library.
// The road implements it; the night run reaches the cards only through this
// surface and keeps its own log, waits and texts.

#include "core/ModelPointer.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

/// What the night run hands the road when it asks for the next card.
struct NightCardAsk {
    /// The cards (by volume) the run took up already; none of them again.
    QSet<QString> tried;
    /// Whether the run still waits for the comparison of the card on this
    /// volume; the first ask starts the wait.
    std::function<bool(const QString& volume)> waitsForCard;
    /// Whether the run still waits for the cards that have no plan yet; the
    /// first ask starts the wait.
    std::function<bool()> waitsForCards;
    /// The free bytes of the library folder's drive; absent when they
    /// cannot be measured or the folder is not on its drive.
    std::function<std::optional<qint64>(const QString& folder)> freeBytes;
};

/// What became of the ask.
struct NightCardStep {
    enum class Kind {
        /// A card imports (`card`, `progress`): nothing else is started.
        importing,
        /// There is no library folder: the cards wait for one.
        noLibrary,
        /// The card (`card`) is compared with the library first.
        comparing,
        /// The card (`volume`, `card`) does not fit on the library's drive
        /// (`drive`) with the night's margin to spare and stays on the card.
        noRoom,
        /// The import of the card (`volume`, `card`) started: `files`
        /// recordings, `bytes` bytes.
        started,
        /// The cards without a plan yet are compared with the library.
        comparingCards,
        /// No card is left to take up; `failed` names the cards whose copy
        /// failed, in volume order.
        done,
    };
    Kind kind = Kind::done;
    QString volume;
    /// The card's name as the log and the activity line say it.
    QString card;
    /// What a running import has copied ("… von …").
    QString progress;
    QString drive;
    qint64 files = 0;
    qint64 bytes = 0;
    QStringList failed;

    bool operator==(const NightCardStep&) const = default;
};

/// What the plugged-in cards that do not import still have to bring.
struct NightCardPlans {
    qint64 files = 0;
    qint64 bytes = 0;
};

/// A card whose byte comparison the road started for the night run.
struct NightCardVerify {
    QString volume;
    QString card;
};

class NightCardRoad {
public:
    /// The road object, held weakly.
    virtual QObject* nightCardRoadObject() = 0;
    /// Takes up the next card in volume order, one step per ask.
    virtual NightCardStep takeUpNextCard(const NightCardAsk& ask) = 0;
    /// The plans of the cards plugged in now that do not import.
    virtual NightCardPlans nightCardPlans() const = 0;
    /// Starts the byte comparison of each compared card whose files already
    /// lie in the library, unless its volume is in `started` or it is busy;
    /// the cards started.
    virtual QList<NightCardVerify> verifyCardsForNight(const QSet<QString>& started) = 0;

protected:
    ~NightCardRoad() = default;
};

/// The night run's card road, held so that it reads null once the road is gone.
using NightCardRoadPointer = kelvast::ModelPointer<NightCardRoad, &NightCardRoad::nightCardRoadObject>;

} // namespace quorvel
