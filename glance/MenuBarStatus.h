#pragma once

// The one status line about backups that the application shows in several
// places (the tray panel and its icon, the menu commands, the backup block of
// the glance snapshot), decided from the facts the application collects;
// and the spoken answers to "Is the card free?" and "Back up now". The
// application decides the facts and carries out the button's step.

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace kelvast {

struct MenuBarStatus {
    /// What the status button does.
    enum class Step {
        allowCard, // ask for read access to the locked card
        secureCard, // start securing the card
        showCard, // show the card
        runNext, // run the next step
        showToday, // show the home page
    };

    /// A mounted card that the status speaks about.
    struct Card {
        QString sentence;
        QString detail;
        std::optional<QString> problem;
        /// The card's copy progress, 0 … 1.
        std::optional<double> progress;
        /// Title of the button that starts securing the card, when it can be.
        std::optional<QString> secureTitle;

        bool operator==(const Card&) const = default;
    };

    /// The facts the status is decided from.
    struct Input {
        /// The sentence when no card needs attention.
        QString sentence;
        QString detail;
        /// Button title when nothing is to be run next.
        QString idleTitle;
        /// Title of the next step the button may run.
        std::optional<QString> nextTitle;
        std::optional<Card> card;
        /// Name of a mounted card that may not be read yet.
        std::optional<QString> lockedCard;
        /// Progress 0 … 1 of the running work.
        std::optional<double> progress;
        bool isBusy = false;
        std::optional<QString> problem;
        /// What the work waits for ("OneDrive wartet auf WLAN.").
        std::optional<QString> waiting;

        Input(QString sentence, QString detail, QString idleTitle);
        bool operator==(const Input&) const = default;
    };

    /// The number of steps of the tray icon.
    static constexpr int iconStepCount = 12;

    QString sentence;
    QString detail;
    bool isProblem = false;
    /// 0 … 1.
    std::optional<double> progress;
    QString buttonTitle;
    Step step = Step::showToday;

    /// A card wins, then a locked card, then the general facts.
    explicit MenuBarStatus(const Input& input);
    bool operator==(const MenuBarStatus&) const = default;

    /// The reached steps of the icon, 0 … 12: whole twelfths of the progress,
    /// so only a complete progress reaches 12. Absent without a progress
    /// (and for one that is not a finite number).
    static std::optional<int> iconSteps(std::optional<double> progress);
    /// A progress held to 0 … 1; one that is not a finite number is absent.
    static std::optional<double> clamped(std::optional<double> progress);
};

namespace MacCardAnswer {

/// The card the answer is about, with its status lines.
struct Card {
    std::optional<QString> name;
    QString sentence;
    QString detail;
    bool isFree = false;

    bool operator==(const Card&) const = default;
};

/// The last release of a card.
struct Release {
    std::optional<QString> name;
    qint64 files = 0;
    QDateTime releasedAt;

    bool operator==(const Release&) const = default;
};

/// The answer whether the card is free.
QString sentence(const std::optional<Card>& card, bool hasLockedCard, const std::optional<Release>& lastRelease,
                 const QDateTime& now, const Calendar& calendar);

} // namespace MacCardAnswer

namespace MacSecureAnswer {

/// Securing a mounted card has started.
struct CardStarted {
    std::optional<QString> name;
    qint64 files = 0;
    bool operator==(const CardStarted&) const = default;
};
/// A backup of the library has started.
struct Started {
    qint64 files = 0;
    bool operator==(const Started&) const = default;
};
/// Nothing to back up, with the reason.
struct NothingToDo {
    QString sentence;
    bool operator==(const NothingToDo&) const = default;
};
/// The backup needs the user in the application, with the reason.
struct NeedsApp {
    QString sentence;
    bool operator==(const NeedsApp&) const = default;
};
/// The card needs a decision in the window.
struct CardNeedsWindow {
    bool operator==(const CardNeedsWindow&) const = default;
};
/// The card may not be read yet.
struct CardLocked {
    bool operator==(const CardLocked&) const = default;
};
/// A paused backup continues.
struct Resumed {
    bool operator==(const Resumed&) const = default;
};
/// A backup is already running.
struct AlreadyRunning {
    bool operator==(const AlreadyRunning&) const = default;
};

/// The result of a request to back up now.
using Outcome =
    std::variant<CardStarted, Started, NothingToDo, NeedsApp, CardNeedsWindow, CardLocked, Resumed, AlreadyRunning>;

/// The answer to the request.
QString sentence(const Outcome& outcome);

} // namespace MacSecureAnswer

} // namespace kelvast
