#pragma once

// The checklist before the night run (mains power, library drive, OneDrive,
// its free space, the network, organizing, waiting cards, OneDrive's order):
// one state and one German sentence per item, the amount the night will
// move, a rough finish time and whether the run may start at all.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace kelvast {

struct NightCheck {
    /// The state of organizing before the night.
    struct Organize {
        enum class Kind {
            /// Organizing has not been set up.
            notSetUp,
            /// `count` steps are still open.
            open,
            /// Computer and library drive are in order.
            clean,
            /// Organizing is checking right now.
            checking,
            /// A pass runs first tonight; `text` describes it.
            planned,
            /// The programs in `names` must be closed first.
            busy,
        };
        Kind kind = Kind::clean;
        qint64 count = 0;
        QString text;
        QStringList names;

        static Organize notSetUp() { return {Kind::notSetUp, 0, {}, {}}; }
        static Organize open(qint64 count) { return {Kind::open, count, {}, {}}; }
        static Organize clean() { return {Kind::clean, 0, {}, {}}; }
        static Organize checking() { return {Kind::checking, 0, {}, {}}; }
        static Organize planned(QString text) { return {Kind::planned, 0, std::move(text), {}}; }
        static Organize busy(QStringList names) { return {Kind::busy, 0, {}, std::move(names)}; }

        bool operator==(const Organize&) const = default;
    };

    /// The result of the check of OneDrive's order.
    struct CloudOrder {
        bool isOK = false;
        QString text;
        bool operator==(const CloudOrder&) const = default;
    };

    enum class Kind { power, library, cloud, space, network, organize, cards, cloudOrder };
    enum class State { ok, warning, blocked };

    struct Item {
        Kind kind = Kind::power;
        State state = State::ok;
        QString text;
        bool operator==(const Item&) const = default;
    };

    struct Input {
        bool isOnPower = false;
        bool libraryReachable = false;
        /// The drive or folder that holds the library, used inside sentences.
        QString libraryName;
        /// The library lies on this computer's own disk: there is no drive
        /// to plug in, and `libraryName` names the place ("diesem Rechner").
        bool libraryOnThisComputer = false;
        bool oneDriveConnected = false;
        /// Free space in OneDrive; absent while OneDrive has not reported it.
        std::optional<qint64> freeBytes;
        qint64 neededBytes = 0;
        qint64 neededFiles = 0;
        /// A hotspot or mobile tariff (expensive or constrained).
        bool isMetered = false;
        /// Measured upload speed.
        std::optional<double> bytesPerSecond;
        qint64 cardFiles = 0;
        qint64 cardBytes = 0;
        std::optional<qint64> libraryFreeBytes;
        std::optional<Organize> organize;
        std::optional<CloudOrder> cloudOrder;

        Input() = default;
        Input(bool isOnPower, bool libraryReachable, QString libraryName, bool oneDriveConnected,
              std::optional<qint64> freeBytes, qint64 neededBytes, qint64 neededFiles, bool isMetered,
              std::optional<double> bytesPerSecond);

        bool operator==(const Input&) const = default;
    };

    /// The room that must stay free on the library drive beyond the cards' bytes.
    static constexpr qint64 cardMargin = 2000000000;
    /// The speed assumed when none has been measured (a WLAN), bytes per second.
    static constexpr double assumedBytesPerSecond = 2000000;

    QList<Item> items;
    /// What the night moves: the planned uploads, plus the cards when they fit.
    qint64 neededBytes = 0;
    qint64 neededFiles = 0;
    /// Estimated duration of the uploads.
    double seconds = 0;
    /// Absent when nothing is to be moved.
    std::optional<QString> finishLabel;
    bool cardsFit = false;
    bool organizeRuns = false;

    /// Something to move and no blocked item.
    bool canStart() const;

    static NightCheck evaluate(const Input& input, const QDateTime& now, const QTimeZone& timeZone);

    /// "fertig gegen 05:30" within 20 hours, else "fertig etwa Fr., 14:05".
    static QString finish(const QDateTime& finish, const QDateTime& from, const QTimeZone& timeZone);
    /// The wall-clock time "HH:mm" in the zone.
    static QString clock(const QDateTime& time, const QTimeZone& timeZone);
    /// The next time strictly after `after` at `hour`:00 in the zone.
    static QDateTime next(int hour, const QDateTime& after, const QTimeZone& timeZone);

    bool operator==(const NightCheck&) const = default;
};

QString toString(NightCheck::Kind kind);
QString toString(NightCheck::State state);
namespace nightCheck {
/// The kind stored under its case name; absent for any other text.
std::optional<NightCheck::Kind> kindFromString(const QString& text);
/// power, library, cloud, space, network, organize, cards, cloudOrder.
QList<NightCheck::Kind> allKinds();
} // namespace nightCheck

size_t qHash(const NightCheck::Item& item, size_t seed = 0);

} // namespace kelvast
