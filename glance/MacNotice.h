#pragma once

// The wording of the card and backup notifications, the rule when one may be
// posted, and a small watch that turns two successive states of the backup
// into the notices the change calls for; also the three states of the
// open-at-login switch with the hints under it. Pure value code: the
// application's notifier builds the states, feeds the watch and posts what
// comes back (under `identifier`, which replaces an earlier notice of the
// same kind); the autostart entry gives the login state.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace kelvast {

struct MacNotice {
    /// A card is mounted that the application may not read yet.
    struct AllowCard {
        std::optional<QString> name;
        bool operator==(const AllowCard&) const = default;
    };
    /// A card holds files that exist only on the card.
    struct CardFound {
        std::optional<QString> name;
        qint64 missing = 0;
        bool operator==(const CardFound&) const = default;
    };
    /// The import of one card has ended.
    struct CardSecured {
        qint64 files = 0;
        qint64 failed = 0;
        bool isFree = false;
        bool operator==(const CardSecured&) const = default;
    };
    /// A backup run has ended.
    struct Secured {
        qint64 files = 0;
        qint64 failed = 0;
        bool operator==(const Secured&) const = default;
    };
    /// A backup run stopped before its end.
    struct Interrupted {
        qint64 done = 0;
        qint64 total = 0;
        QStringList missingDrives;
        bool operator==(const Interrupted&) const = default;
    };
    /// A card has become free to format.
    struct CardFree {
        std::optional<QString> name;
        qint64 files = 0;
        bool operator==(const CardFree&) const = default;
    };
    /// Files wait for the upload to OneDrive.
    struct UploadWaits {
        qint64 missing = 0;
        bool operator==(const UploadWaits&) const = default;
    };

    using Value = std::variant<AllowCard, CardFound, CardSecured, Secured, Interrupted, CardFree, UploadWaits>;
    Value value;

    bool operator==(const MacNotice&) const = default;

    /// The notification's first line.
    QString title() const;
    /// Its second line.
    QString body() const;
    /// "kelvast.karte", "kelvast.frei", "kelvast.sichern" or "kelvast.upload":
    /// a new notice replaces an earlier one of the same identifier.
    QString identifier() const;

    /// "Quorvel liest sie nur, geschrieben wird dort nie."
    static QString readOnlyPromise();
    /// Notices are enabled and the application is not the active one.
    static bool mayPost(bool isEnabled, bool appIsFrontmost);
};

/// Turns successive backup states into notices; silent on its first state,
/// so nothing already under way when it starts is announced again.
struct MacNoticeWatch {
    struct State {
        struct Interruption {
            qint64 done = 0;
            qint64 total = 0;
            QStringList missingDrives;
            bool operator==(const Interruption&) const = default;
        };
        struct Finished {
            qint64 files = 0;
            qint64 failed = 0;
            bool isFree = false;
            bool operator==(const Finished&) const = default;
        };

        std::optional<Interruption> interruption;
        /// Files that wait for the upload, while the upload waits.
        std::optional<qint64> uploadWaiting;
        /// Keys (mount paths) of the cards whose import runs.
        QSet<QString> importing;
        /// Per card key, the outcome of its last import.
        QHash<QString, Finished> finished;

        bool operator==(const State&) const = default;
    };

    /// The state of the previous update.
    std::optional<State> last;

    /// The notices the change from the last state calls for, in this order:
    /// a secured card for each ended import with files (by key), a new
    /// interruption, an upload that starts waiting.
    QList<MacNotice> update(const State& state);
};

namespace MacLoginItem {

/// `needsApproval`: registered, but the system waits for the user's approval.
enum class State { off, on, needsApproval };

/// The switch shows on for `on` and while approval is pending.
bool isOn(State state);
/// Whether the view offers to open the system's login settings.
bool needsSettings(State state, bool failed);
/// The hint under the switch.
std::optional<QString> note(State state, bool failed);

} // namespace MacLoginItem

} // namespace kelvast
