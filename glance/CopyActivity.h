#pragma once

// The state of one card copy as a progress display shows it (how far, paused
// or interrupted, how it ended, with its German title and detail lines and
// its copy trail), and the throttle that decides which successive states are
// worth passing on, so a display is not updated for every file.

#include "core/Json.h"
#include "glance/GlanceTrail.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace kelvast {

struct CopyActivityContent {
    enum class Phase {
        copying, // the copy runs
        paused, // the user paused it
        interrupted, // it stopped and waits for the application
        driveMissing, // the card or the target drive is gone
        finished, // the copy has ended
    };

    Phase phase = Phase::copying;
    qint64 doneFiles = 0;
    qint64 totalFiles = 0;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
    /// Estimated seconds still needed.
    std::optional<double> remainingSeconds;
    /// Files that could not be secured.
    qint64 failedFiles = 0;
    /// The card counts as free.
    bool cardReleased = false;

    bool operator==(const CopyActivityContent&) const = default;

    /// "copying", "paused", "interrupted", "driveMissing", "finished".
    static QString rawValue(Phase phase);
    static std::optional<Phase> phaseFromRawValue(const QString& text);

    bool isFinished() const { return phase == Phase::finished; }
    bool isRunning() const { return phase == Phase::copying; }
    /// 1 when finished; else doneBytes / totalBytes held to 0 … 0.99 (0
    /// without a positive total): a running copy never shows as complete.
    double fraction() const;
    /// 100 when finished; else the whole percent of the same quotient, at
    /// most 99.
    int percent() const;

    /// "Sichere 12 von 40", "Angehalten bei …", "40 Dateien geprüft", "1 Datei nicht gesichert".
    QString title() const;
    QString detail() const;
    /// The stale sentence while the application no longer reports and the
    /// copy has not finished; else `detail()`.
    QString detail(bool isStale) const;
    /// "SD-Karte", "Bibliothek", "OneDrive" leading to "frei".
    GlanceTrail trail() const;

    /// The eight keys; "remainingSeconds" only when present. Throws
    /// GlanceEncodingError for a remaining time that is not a finite number.
    Json toJson() const;
    /// Every key but "remainingSeconds" required; a text that is no phase
    /// fails. Throws DecodingError.
    static CopyActivityContent fromJson(const Json& value);
};

size_t qHash(const CopyActivityContent& content, size_t seed = 0) noexcept;

/// Passes a new phase, a changed failure count or release state at once; a
/// progress only once `minimumGap` has passed and it moved by `percentStep`
/// percent, or after `interval` whatever moved.
class ActivityThrottle {
public:
    ActivityThrottle(double interval, double minimumGap, int percentStep);

    /// Whether to pass `content` on at `now`; an admitted content is
    /// remembered with its time. Repeating a state never moves its time.
    bool admit(const CopyActivityContent& content, const QDateTime& now);
    /// Forgets the last state, so the next one is admitted.
    void reset();

    double interval() const { return m_interval; }
    double minimumGap() const { return m_minimumGap; }
    int percentStep() const { return m_percentStep; }

private:
    double m_interval;
    double m_minimumGap;
    int m_percentStep;
    std::optional<std::pair<QDateTime, CopyActivityContent>> m_last;
};

} // namespace kelvast
