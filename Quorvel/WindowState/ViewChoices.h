#pragma once

// The window's stored view choices that no service owns: the settings pane
// shown last, the sidebar's open blocks and folded projects, the adventure
// page's devices section, the best-of-burst filter and the dismissed merge
// hints, the viewer's safe-zone profile and session count, and the route
// the window starts on. They are kept in the user defaults; the pages read
// and change them only here, so each key, its default and its stored form
// are spelled once.

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace quorvel {

class ViewChoices {
public:
    /// One of the choices, as `connectChanges` names a change.
    enum class Choice {
        settingsPane,
        collectionsOpen,
        projectsOpen,
        projectsCollapsed,
        devicesOpen,
        bestOfBurstOnly,
        mergeHintsDismissed,
        viewerProfile,
    };

    /// The key a choice is stored under, for the pages that name it (a
    /// test, a comparison of changed keys); spelled here alone.
    static QString key(Choice choice);

    /// "settingsPane" as stored; none when absent or of another type.
    static std::optional<QString> settingsPane();
    static void setSettingsPane(const QString& pane);
    /// "sidebarCollectionsOpen"; false when absent or of another type.
    static bool collectionsOpen();
    static void setCollectionsOpen(bool open);
    /// "sidebarProjectsOpen"; true when absent or of another type.
    static bool projectsOpen();
    static void setProjectsOpen(bool open);
    /// "sidebarProjectsCollapsed": the folded projects' ids, comma-separated;
    /// empty when absent.
    static QString projectsCollapsed();
    static void setProjectsCollapsed(const QString& text);
    /// "adventureDevicesOpen"; false when absent or of another type.
    static bool devicesOpen();
    static void setDevicesOpen(bool open);
    /// "bestOfBurstOnly"; true when absent or of another type.
    static bool bestOfBurstOnly();
    static void setBestOfBurstOnly(bool on);
    /// "mergeHintDismissed": the folders whose merge hint was declined, one
    /// per line; empty when absent.
    static QString mergeHintsDismissed();
    static void setMergeHintsDismissed(const QString& text);
    /// "safeZoneProfile"; empty when absent.
    static QString viewerProfile();
    static void setViewerProfile(const QString& id);
    /// "viewerSessions": how often the viewer was shown; 0 when absent.
    static qint64 viewerSessions();
    static void setViewerSessions(qint64 sessions);
    /// "KelvastSelect": the route the window starts on; none when absent.
    static std::optional<QString> route();

    /// Calls `changed` with the choice on each change of one of them while
    /// `context` lives, on the GUI thread.
    static QMetaObject::Connection connectChanges(QObject* context, std::function<void(Choice)> changed);
};

} // namespace quorvel
