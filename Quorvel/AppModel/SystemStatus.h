#pragma once

// The one status of the application outside its main window: what Quorvel is
// doing and what the user should do now, with its mark, its progress and its
// one button. The tray panel, the launcher progress, the glance snapshot, the
// notifications and the intents all read it; nothing else computes a status.
// These are the pure decisions over a record of facts; the central model
// gathers the facts from its live stores on every call and carries out what
// the decisions ask (AppModelStatus.cpp), so nothing here is ever cached.

#include "Quorvel/AppModel/TodayReadings.h"
#include "glance/MenuBarStatus.h"
#include "workflow/TodayAgenda.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quorvel {

/// The status mark and the status line.
struct SystemStatus {
    TodayStatusLine::Mark mark;
    kelvast::MenuBarStatus status;
    bool operator==(const SystemStatus&) const = default;
};

/// What the status reads of the live model.
struct SystemStatusFacts {
    /// The today page's status line.
    TodayStatusLine line;
    /// The usage profile's button title when nothing is to be run.
    QString idleTitle;
    Protection::Phase phase = Protection::Phase::idle;
    ProtectionPhaseCounts phaseCounts;
    /// The model's copy progress (`AppModel::statusProgress`).
    std::optional<double> statusProgress;
    QStringList problemLines;
    bool cloudWaitsForWiFi = false;
    /// The first of the today page's next steps.
    std::optional<kelvast::TodayAgenda::Step> firstStep;
    /// The focused card's state.
    std::optional<CardSheetState> card;
    /// The name of the first volume whose card may not be read yet.
    std::optional<QString> lockedVolume;
};

/// What securing now does besides answering.
enum class SecureNowAction { none, secureCard, startSecuring, resume };

/// What securing now reads of the live model.
struct SecureNowFacts {
    explicit SecureNowFacts(kelvast::MenuBarStatus computed) : status(std::move(computed)) {}
    /// The status computed at the start.
    kelvast::MenuBarStatus status;
    bool hasCard = false;
    /// The focused card's volume name.
    QString cardName;
    bool cardIsFree = false;
    /// Files of the focused card missing in the library, once it was compared.
    qint64 cardMissingFiles = 0;
    bool anyImporting = false;
    Protection::Phase phase = Protection::Phase::idle;
    bool needsLibrary = false;
    std::optional<kelvast::TodayAgenda::Step> firstStep;
    QStringList missingDrives;
};

namespace SystemStatusReadings {

/// The problem line that is no problem but a wait.
QString waitsForWiFi();

/// The input of the status line, from the facts.
kelvast::MenuBarStatus::Input input(const SystemStatusFacts& facts);
/// The mark and the status line.
SystemStatus status(const SystemStatusFacts& facts);
/// The answer to "back up now" and what to do for it.
std::pair<kelvast::MacSecureAnswer::Outcome, SecureNowAction> secureNow(const SecureNowFacts& facts);

} // namespace SystemStatusReadings

} // namespace quorvel
