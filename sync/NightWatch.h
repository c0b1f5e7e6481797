#pragma once

// The decision of the night run's watch loop: on every tick the night-run
// service describes the situation and asks what to do next. No state is kept
// here; the service holds the counters and carries the action out.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct NightWatch {
    /// A copying or uploading pass without progress for longer than this has stalled.
    static constexpr qint64 copyStallAfter = 900;
    /// A comparing pass (fingerprinting or listing) stalls after this long.
    static constexpr qint64 compareStallAfter = 3600;
    /// After this many upload passes with files still missing, the night gives up.
    static constexpr qint64 maxPasses = 60;
    /// After this many consecutive passes without progress, the night gives up.
    static constexpr qint64 maxPassesWithoutProgress = 3;

    struct Snapshot {
        QDateTime now;
        bool isBusy = false;
        bool isCopying = false;
        QDateTime lastProgressAt;
        std::optional<qint64> pendingUploads;
        bool isOnline = false;
        QStringList missingDrives;
        qint64 passes = 0;
        qint64 passesWithoutProgress = 0;
        bool waitsForWiFi = false;
        /// OneDrive is signed out, or it refused the sign-in.
        bool needsSignIn = false;

        bool operator==(const Snapshot&) const = default;
    };

    struct Action {
        enum class Kind {
            keepWatching,
            startPass,
            restartStalled,
            waitForNetwork,
            waitForDrives,
            waitForSignIn,
            finished,
            giveUp
        };
        Kind kind = Kind::keepWatching;
        /// The drives to wait for (`waitForDrives` only).
        QStringList names;
        /// The German sentence for the log (`giveUp` only).
        QString reason;

        static Action keepWatching() { return {Kind::keepWatching, {}, {}}; }
        static Action startPass() { return {Kind::startPass, {}, {}}; }
        static Action restartStalled() { return {Kind::restartStalled, {}, {}}; }
        static Action waitForNetwork() { return {Kind::waitForNetwork, {}, {}}; }
        static Action waitForSignIn() { return {Kind::waitForSignIn, {}, {}}; }
        static Action waitForDrives(QStringList names) { return {Kind::waitForDrives, std::move(names), {}}; }
        static Action finished() { return {Kind::finished, {}, {}}; }
        static Action giveUp(QString reason) { return {Kind::giveUp, {}, std::move(reason)}; }

        bool operator==(const Action&) const = default;
    };

    /// What to do on this tick. Never fails.
    ///
    /// The stall test measures `now - lastProgressAt`. A clock that was set
    /// back makes that negative; such a pass counts as just having moved (the
    /// service should then take `now` as its new progress time), so a clock
    /// change never restarts a pass that is working.
    static Action decide(const Snapshot& snapshot);

    /// Whether a finished pass made no progress: false without an earlier
    /// count or after an interrupted pass, else whether `pending` did not go down.
    static bool stalled(qint64 pending, std::optional<qint64> before, bool interrupted);
};

} // namespace kelvast
