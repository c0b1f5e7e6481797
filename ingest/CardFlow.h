#pragma once
// The next thing to do for one mounted camera card, and its station trail
// ("SD-Karte", "Bibliothek", the second place, summit "frei").
#include "core/Trail.h"
#include "ingest/CardSafety.h"
#include "ingest/ImportPlanner.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace kelvast {

struct CardFlow {
    CardFlow() = delete;

    struct State {
        /// Card files planned for copying into the library.
        qint64 missing = 0;
        /// Card files found in the library without a content check yet.
        qint64 uncheckedAlreadyThere = 0;
        bool isBusy = false;
        bool hasSecondPlace = false;
        bool securedOnward = false;
        bool isReleased = false;
        /// Held back plus blocked.
        qint64 heldOnCard = 0;
        bool copyFailed = false;
        /// Card files whose content check came back `different` or
        /// `unreadable` and for which no copy is planned: they keep the card
        /// from ever being free, so they make it stuck instead of waiting.
        qint64 failedChecks = 0;
        bool operator==(const State&) const = default;
    };

    enum class Step { copy, checkContents, secureOnward, waitForCopies, needsSecondPlace, stuck, free };
    enum class SecondPlace { none, backup, oneDrive, both };

    struct Progress {
        bool isChecked = false;
        qint64 missing = 0;
        qint64 uncheckedAlreadyThere = 0;
        std::optional<qint64> onlyOnce;
        SecondPlace secondPlace = SecondPlace::none;
        bool isReleased = false;
        /// Card files that stay on the card although nothing is missing:
        /// held back for their name, blocked, or whose library file differs
        /// with no copy planned. While there are any, the library step is open.
        qint64 heldOnCard = 0;
        bool operator==(const Progress&) const = default;
    };

    static Step next(const State& state);
    /// The card files whose content check is `different` or `unreadable`
    /// and for which the plan holds no copy (the `failedChecks` fact).
    static qint64 failedChecks(const QList<ImportCheckResult>& results, const CardSafety::Contents& contents,
                               const ImportPlan& plan);
    static Trail trail(const Progress& progress);
};

QString toString(CardFlow::Step step);
size_t qHash(const CardFlow::State& state, size_t seed = 0);
size_t qHash(const CardFlow::Progress& progress, size_t seed = 0);

} // namespace kelvast
