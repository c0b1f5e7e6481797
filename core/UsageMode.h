#pragma once

// How the user works (alone, in a team, for clients, or only securing cards)
// and what the window shows for it: the areas, the stations of the work
// trail, the words for the work, the workspaces and their sidebar entries.
// A profile is a plain value, computed anew from the mode on every request.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <set>

namespace kelvast {

struct ModeProfile;

// ---------------------------------------------------------------------------
// UsageMode

enum class UsageMode { solo, team, soloClients, teamClients, backupOnly };

/// The five modes in declared order.
inline constexpr std::array<UsageMode, 5> allUsageModes{UsageMode::solo, UsageMode::team, UsageMode::soloClients,
                                                        UsageMode::teamClients, UsageMode::backupOnly};

/// The raw value (also the mode's id), e.g. "soloClients".
QString toString(UsageMode mode);
/// Exact raw value match; absent otherwise.
std::optional<UsageMode> usageModeFromString(const QString& text);
/// The stored setting: the case whose raw value equals the text exactly,
/// otherwise (absent, any other text, other letter case) the standard mode.
UsageMode usageModeFromStored(const std::optional<QString>& text);

/// The user-defaults key of the mode: "usageMode".
QString usageModeDefaultsKey();
inline constexpr UsageMode standardUsageMode = UsageMode::solo;

QString title(UsageMode mode);
QString detail(UsageMode mode);
/// Name of the symbol shown beside the mode.
QString symbol(UsageMode mode);
bool isTeam(UsageMode mode);
bool forClients(UsageMode mode);
ModeProfile profile(UsageMode mode);

size_t qHash(UsageMode mode, size_t seed = 0) noexcept;

/// Reads "usageMode" from the user defaults (platform::Defaults or a store
/// with its typed reads); never fails (standard mode when the key is
/// missing, not a text or not a mode).
template <typename Defaults> UsageMode readUsageMode(const Defaults& defaults)
{
    return usageModeFromStored(defaults.string(usageModeDefaultsKey()));
}
template <typename Defaults> void writeUsageMode(Defaults& defaults, UsageMode mode)
{
    defaults.setString(usageModeDefaultsKey(), toString(mode));
}

// ---------------------------------------------------------------------------
// Workspace

enum class Workspace { secure, marketing };

inline constexpr std::array<Workspace, 2> allWorkspaces{Workspace::secure, Workspace::marketing};

QString toString(Workspace workspace);
std::optional<Workspace> workspaceFromString(const QString& text);
/// `marketing` only for exactly "marketing", otherwise `secure`.
Workspace workspaceFromStored(const std::optional<QString>& text);
/// The user-defaults key of the workspace last shown: "workspace".
QString workspaceDefaultsKey();

QString title(Workspace workspace);
QString symbol(Workspace workspace);
QString detail(Workspace workspace);

size_t qHash(Workspace workspace, size_t seed = 0) noexcept;

template <typename Defaults> Workspace readWorkspace(const Defaults& defaults)
{
    return workspaceFromStored(defaults.string(workspaceDefaultsKey()));
}
template <typename Defaults> void writeWorkspace(Defaults& defaults, Workspace workspace)
{
    defaults.setString(workspaceDefaultsKey(), toString(workspace));
}

// ---------------------------------------------------------------------------
// ModeProfile

struct ModeProfile {
    enum class Area { assignments, handoff, posting, team, clients };
    enum class SidebarEntry { today, organize, assignments, postPlan, brands, projects, adventures, collections };
    enum class NewItem { adventure, assignment, collection };

    struct Station {
        int stage = 0;
        QString title;
        bool operator==(const Station&) const = default;
    };

    struct Words {
        QString adventure;
        QString adventures;
        QString newAdventure;
        QString publish;
        QString posted;
        QString postDate;
        QString dueQuestion;
        std::optional<QString> person;
        std::optional<QString> review;
        std::optional<QString> client;
        QString summit;
        bool operator==(const Words&) const = default;
    };

    UsageMode mode = UsageMode::solo;
    std::set<Area> areas;
    QList<Station> stations;
    Words words;
    QList<Workspace> workspaces;
    QList<NewItem> newItems;
    QString menuBarIdleTitle;
    QStringList formatOrder;

    bool operator==(const ModeProfile&) const = default;

    /// The profile of a mode.
    static ModeProfile forMode(UsageMode mode);

    bool shows(Area area) const;
    /// Shot wishes are shown in every mode except backup-only.
    bool showsShotWishes() const;
    /// The given workspace when the mode offers it, otherwise `secure`.
    Workspace workspace(Workspace wanted) const;
    /// The sidebar entries of a workspace, in order.
    QList<SidebarEntry> sidebar(Workspace in) const;
};

inline constexpr std::array<ModeProfile::Area, 5> allModeProfileAreas{
    ModeProfile::Area::assignments, ModeProfile::Area::handoff, ModeProfile::Area::posting, ModeProfile::Area::team,
    ModeProfile::Area::clients};

QString toString(ModeProfile::Area area);
QString toString(ModeProfile::SidebarEntry entry);
QString toString(ModeProfile::NewItem item);
std::optional<ModeProfile::Area> modeProfileAreaFromString(const QString& text);
std::optional<ModeProfile::SidebarEntry> sidebarEntryFromString(const QString& text);
std::optional<ModeProfile::NewItem> newItemFromString(const QString& text);

/// The workspaces a sidebar entry belongs to.
std::set<Workspace> workspaces(ModeProfile::SidebarEntry entry);
/// The sidebar entry a workspace opens on.
ModeProfile::SidebarEntry home(Workspace workspace);

size_t qHash(ModeProfile::Area area, size_t seed = 0) noexcept;
size_t qHash(ModeProfile::SidebarEntry entry, size_t seed = 0) noexcept;
size_t qHash(ModeProfile::NewItem item, size_t seed = 0) noexcept;
size_t qHash(const ModeProfile::Station& station, size_t seed = 0) noexcept;
size_t qHash(const ModeProfile::Words& words, size_t seed = 0) noexcept;
size_t qHash(const ModeProfile& profile, size_t seed = 0) noexcept;

} // namespace kelvast
