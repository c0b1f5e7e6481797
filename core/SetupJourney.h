#pragma once

// The first-start journey: up to nine setup steps, computed every time from
// what is already set up, the usage mode and the steps the user skipped. It
// answers the steps, their states, the next step, the trail drawn for it and
// the reminder line of the Today page.

#include "core/Trail.h"
#include "core/UsageMode.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>
#include <set>

namespace kelvast {

struct SetupJourney {
    enum class Step { welcome, account, library, card, phone, exports, brand, claude, postPlan };
    enum class State { done, skipped, open };

    struct Facts {
        bool modeChosen = false;
        bool signedIn = false;
        bool libraryChosen = false;
        bool cardSecured = false;
        bool phonePaired = false;
        bool exportFolderChosen = false;
        bool brandHasInstagram = false;
        bool instagramConnected = false;
        bool canConnectInstagram = false;
        bool claudeOn = false;
        bool hasPost = false;
        bool operator==(const Facts&) const = default;
    };

    UsageMode mode = UsageMode::solo;
    Facts facts;
    std::set<Step> skipped;

    bool operator==(const SetupJourney&) const = default;

    /// The steps of this journey, in declared order (four in backup-only mode).
    QList<Step> steps() const;
    bool isDone(Step step) const;
    State state(Step step) const;
    /// The steps not done, in order, skipped ones included.
    QList<Step> open() const;
    bool isComplete() const;
    /// The first open step that is not skipped, else the first open step.
    std::optional<Step> next() const;
    Trail trail() const;
    /// "Noch 3 Schritte bis zum ersten Post."; absent when only the welcome
    /// step (or nothing) is open.
    std::optional<QString> todayLine() const;
    /// "Als Nächstes: Bibliothek"; absent like the line.
    std::optional<QString> todayDetail() const;

    /// User-defaults keys: "setupSkipped", "setupLineHidden", "setupCardSecured".
    static QString skippedKey();
    static QString lineHiddenKey();
    static QString cardKey();
    /// The raw values of the set in ascending text order, as stored.
    static QStringList stored(const std::set<Step>& steps);
    /// The steps named in a stored list; other texts are dropped.
    static std::set<Step> skippedFrom(const QStringList& texts);

    /// The steps named by the texts of a stored list; elements that are not
    /// texts are passed over, texts that name no step are dropped.
    static std::set<Step> skippedFromList(const QVariantList& list);
    /// The stored list of the set: its raw values in ascending text order.
    static QVariantList storedList(const std::set<Step>& steps);

    // The user defaults (platform::Defaults, or a store with its typed reads).

    /// The skipped steps stored under "setupSkipped" (none when unset or not a list).
    template <typename Defaults> static std::set<Step> readSkipped(const Defaults& defaults)
    {
        const auto list = defaults.array(skippedKey());
        return list ? skippedFromList(*list) : std::set<Step>{};
    }
    template <typename Defaults> static void writeSkipped(Defaults& defaults, const std::set<Step>& steps)
    {
        defaults.setArray(skippedKey(), storedList(steps));
    }
    /// The truth values under "setupLineHidden" and "setupCardSecured" (false when unset).
    template <typename Defaults> static bool readLineHidden(const Defaults& defaults)
    {
        return defaults.boolean(lineHiddenKey()).value_or(false);
    }
    template <typename Defaults> static void writeLineHidden(Defaults& defaults, bool hidden)
    {
        defaults.setBool(lineHiddenKey(), hidden);
    }
    template <typename Defaults> static bool readCardSecured(const Defaults& defaults)
    {
        return defaults.boolean(cardKey()).value_or(false);
    }
    template <typename Defaults> static void writeCardSecured(Defaults& defaults, bool secured)
    {
        defaults.setBool(cardKey(), secured);
    }

private:
    std::optional<Step> pickNext(const QList<Step>& openSteps) const;
    QList<Step> openForLine() const;
};

inline constexpr std::array<SetupJourney::Step, 9> allSetupJourneySteps{
    SetupJourney::Step::welcome, SetupJourney::Step::account, SetupJourney::Step::library,
    SetupJourney::Step::card,    SetupJourney::Step::phone,   SetupJourney::Step::exports,
    SetupJourney::Step::brand,   SetupJourney::Step::claude,  SetupJourney::Step::postPlan};

QString toString(SetupJourney::Step step);
std::optional<SetupJourney::Step> setupJourneyStepFromString(const QString& text);
/// The short word under the step's dot in the trail.
QString mark(SetupJourney::Step step);
QString title(SetupJourney::Step step);
/// The heading of the step's page.
QString question(SetupJourney::Step step);
/// The phone step and every step after it.
bool isSocial(SetupJourney::Step step);

size_t qHash(SetupJourney::Step step, size_t seed = 0) noexcept;
size_t qHash(SetupJourney::State state, size_t seed = 0) noexcept;
size_t qHash(const SetupJourney::Facts& facts, size_t seed = 0) noexcept;
size_t qHash(const SetupJourney& journey, size_t seed = 0) noexcept;

} // namespace kelvast
