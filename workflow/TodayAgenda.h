#pragma once

// The next steps of the today page: at most three German sentences, each
// with an optional button title. The page gathers the state of backup,
// copies, assignments, exports and OneDrive into one `Input`; what a
// button does is the page's business.

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast::TodayAgenda {

/// From this estimated upload time on (seconds, half an hour) the departure
/// check is suggested.
inline constexpr double departureThreshold = 1800.0;

struct Input {
    /// A second place for the recordings (backup disk or cloud) is set up.
    bool hasSecondPlace = false;
    /// The library has been compared with the second place.
    bool isCompared = false;
    /// Backing up is halted.
    bool isPaused = false;
    /// A copy or comparison is running now.
    bool isBusy = false;
    /// Recordings that exist in only one place.
    qint64 singleFiles = 0;
    /// The missing copies can be made now.
    bool canSecure = false;
    /// The drive that must be connected first.
    std::optional<QString> missingDrive;
    /// A folder on the computer's own disk cannot be reached: there is no
    /// disk to plug in, and no comparison can act until it is back.
    bool ownFolderUnreachable = false;
    qint64 overdue = 0;
    qint64 dueThisWeek = 0;
    /// New exported pictures from Lightroom that are not planned yet.
    qint64 newExports = 0;
    /// Recordings that lie only in OneDrive.
    qint64 onlyInOneDrive = 0;
    /// Estimated upload time for the departure check, in seconds.
    std::optional<double> departureUploadSeconds;
    /// Adventures that are not being backed up.
    qint64 excludedAdventures = 0;
    bool oneDriveExpired = false;

    bool operator==(const Input&) const = default;

    /// The two first fields; every other field false, 0 or absent.
    static Input make(bool hasSecondPlace, bool isCompared);
};

/// One next step. `count` is the number a counting step names, `driveName`
/// the drive of `plugIn`; the other steps carry neither.
class Step {
public:
    /// In the order of the step table (the hash uses this position).
    enum class Kind {
        resume,
        plugIn,
        setUpBackup,
        compare,
        secure,
        excluded,
        reconnectOneDrive,
        overdue,
        dueThisWeek,
        newExports,
        fetchFromOneDrive,
        departureCheck,
    };

    static Step resume() { return Step(Kind::resume); }
    static Step plugIn(QString driveName);
    static Step setUpBackup() { return Step(Kind::setUpBackup); }
    static Step compare() { return Step(Kind::compare); }
    static Step secure(qint64 count) { return Step(Kind::secure, count); }
    static Step excluded(qint64 count) { return Step(Kind::excluded, count); }
    static Step reconnectOneDrive() { return Step(Kind::reconnectOneDrive); }
    static Step overdue(qint64 count) { return Step(Kind::overdue, count); }
    static Step dueThisWeek(qint64 count) { return Step(Kind::dueThisWeek, count); }
    static Step newExports(qint64 count) { return Step(Kind::newExports, count); }
    static Step fetchFromOneDrive(qint64 count) { return Step(Kind::fetchFromOneDrive, count); }
    static Step departureCheck() { return Step(Kind::departureCheck); }

    Kind kind() const { return m_kind; }
    /// The number a counting step names; 0 for the others.
    qint64 count() const { return m_count; }
    /// The drive of `plugIn`; empty for the others.
    const QString& driveName() const { return m_driveName; }

    /// The sentence; counts other than 1 in German digits ("1.234 Dateien …").
    QString title() const;
    /// The button title; absent when the step has no button (`plugIn`).
    std::optional<QString> action() const;

    bool operator==(const Step&) const = default;

private:
    explicit Step(Kind kind, qint64 count = 0, QString driveName = {})
        : m_kind(kind), m_count(count), m_driveName(std::move(driveName))
    {}

    Kind m_kind;
    qint64 m_count = 0;
    QString m_driveName;
};

/// The steps for the input, at most three: first, at most one step about
/// the backup (paused, no second place, not compared, single copies), then
/// in this order excluded adventures, an expired OneDrive sign-in, overdue
/// assignments, new exports, assignments due this week, files only in
/// OneDrive and the departure check, each only when it applies.
QList<Step> steps(const Input& input);

size_t qHash(const Input& input, size_t seed = 0) noexcept;
size_t qHash(const Step& step, size_t seed = 0) noexcept;

} // namespace kelvast::TodayAgenda
