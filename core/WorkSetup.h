#pragma once

// The user's answer to how they work: who does the work, which kinds of work
// there are, or that only cards are secured. The usage mode follows from it;
// it is stored in the user defaults as a small JSON object.

#include "core/UsageMode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <set>

namespace kelvast {

struct WorkSetup {
    enum class Who { alone, team, both };
    enum class Kind { socialMedia, clients, stock, podcast };

    Who who = Who::alone;
    std::set<Kind> kinds;
    bool backupOnly = false;

    bool operator==(const WorkSetup&) const = default;

    /// The user-defaults key: "workSetup".
    static QString defaultsKey();
    /// Alone, social media, not backup-only.
    static const WorkSetup& standard();
    /// The setup that stands for a usage mode.
    static WorkSetup forMode(UsageMode mode);
    /// The decoded stored form when there is one and it reads; otherwise the
    /// setup of the fallback mode, or the standard setup without one.
    static WorkSetup fromStored(const std::optional<QByteArray>& data, std::optional<UsageMode> fallbackMode);
    /// Decodes the stored form; throws DecodingError when it does not read.
    static WorkSetup decode(const QByteArray& data);

    /// The stored form (a JSON object with "who", "kinds" and "backupOnly").
    std::optional<QByteArray> encoded() const;

    UsageMode mode() const;
    bool involvesTeam() const;
    /// One line for the window, e.g. "Allein · Social Media".
    QString summary() const;

    /// Removes the kind when present, adds it otherwise; clears backup-only.
    void toggle(Kind kind);
    /// Sets who does the work; clears backup-only.
    void choose(Who newWho);

    /// Reads "workSetup" as the application does at start: the fallback is
    /// the usage mode stored under "usageMode", none when that key is unset.
    /// `defaults` is platform::Defaults or a store with its typed reads.
    template <typename Defaults> static WorkSetup read(const Defaults& defaults)
    {
        std::optional<UsageMode> fallback;
        if (defaults.contains(usageModeDefaultsKey()))
            fallback = readUsageMode(defaults);
        return fromStored(defaults.data(defaultsKey()), fallback);
    }
    /// Writes the stored form under "workSetup"; removes the key when the
    /// setup cannot be encoded. The usage mode is left to the caller.
    template <typename Defaults> void write(Defaults& defaults) const
    {
        if (const auto data = encoded())
            defaults.setData(defaultsKey(), *data);
        else
            defaults.remove(defaultsKey());
    }
};

inline constexpr std::array<WorkSetup::Who, 3> allWorkSetupWhos{WorkSetup::Who::alone, WorkSetup::Who::team,
                                                                WorkSetup::Who::both};
inline constexpr std::array<WorkSetup::Kind, 4> allWorkSetupKinds{
    WorkSetup::Kind::socialMedia, WorkSetup::Kind::clients, WorkSetup::Kind::stock, WorkSetup::Kind::podcast};

QString toString(WorkSetup::Who who);
std::optional<WorkSetup::Who> workSetupWhoFromString(const QString& text);
QString title(WorkSetup::Who who);
QString detail(WorkSetup::Who who);
QString symbol(WorkSetup::Who who);
/// The symbols drawn side by side where one picture is not enough.
QStringList symbols(WorkSetup::Who who);
bool involvesTeam(WorkSetup::Who who);

QString toString(WorkSetup::Kind kind);
std::optional<WorkSetup::Kind> workSetupKindFromString(const QString& text);
QString title(WorkSetup::Kind kind);
QString detail(WorkSetup::Kind kind);
QString symbol(WorkSetup::Kind kind);

size_t qHash(WorkSetup::Who who, size_t seed = 0) noexcept;
size_t qHash(WorkSetup::Kind kind, size_t seed = 0) noexcept;
size_t qHash(const WorkSetup& setup, size_t seed = 0) noexcept;

} // namespace kelvast
