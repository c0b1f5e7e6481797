/*
 * Reads and writes the window's stored view choices through the standard defaults, one getter and
 * setter per key, and turns the defaults' change signal into a Choice. Nothing is cached here:
 * each getter asks the defaults again and fills in its own fallback when they yield no value. The
 * keys of the eight choices come from key(), while the session count and the route have keys of
 * their own and no Choice.
 */
#include "Quorvel/WindowState/ViewChoices.h"

#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QObject>

#include <array>
#include <utility>

namespace quorvel {

namespace detail_viewchoices {

using kelvast::platform::Defaults;
using Choice = ViewChoices::Choice;

// These strings are built in order during static initialisation, ahead of the registration and the
// table below that use them. The getters and setters read them too, so only key() is usable from
// another file's static initialisers.
const QString settingsPaneKey = ViewChoices::key(Choice::settingsPane);
const QString collectionsOpenKey = ViewChoices::key(Choice::collectionsOpen);
const QString projectsOpenKey = ViewChoices::key(Choice::projectsOpen);
const QString projectsCollapsedKey = ViewChoices::key(Choice::projectsCollapsed);
const QString devicesOpenKey = ViewChoices::key(Choice::devicesOpen);
const QString bestOfBurstOnlyKey = ViewChoices::key(Choice::bestOfBurstOnly);
const QString mergeHintsDismissedKey = ViewChoices::key(Choice::mergeHintsDismissed);
const QString viewerProfileKey = ViewChoices::key(Choice::viewerProfile);
const QString viewerSessionsKey = QStringLiteral("viewerSessions");
const QString routeKey = QStringLiteral("KelvastSelect");

// Takes all ten keys, including the two that connectChanges does not report. A new key needs an
// entry here as well as its constant above.
const kelvast::platform::DefaultsKeys::Registration registration({
    settingsPaneKey,
    collectionsOpenKey,
    projectsOpenKey,
    projectsCollapsedKey,
    devicesOpenKey,
    bestOfBurstOnlyKey,
    mergeHintsDismissedKey,
    viewerProfileKey,
    viewerSessionsKey,
    routeKey,
});

// Maps a changed key back to its choice. The entries point at the strings above rather than copy
// them, and the size is fixed at 8, so a new choice needs a larger size and a line here, or its
// changes go unreported.
const std::array<std::pair<const QString*, Choice>, 8> followed{{
    {&settingsPaneKey, Choice::settingsPane},
    {&collectionsOpenKey, Choice::collectionsOpen},
    {&projectsOpenKey, Choice::projectsOpen},
    {&projectsCollapsedKey, Choice::projectsCollapsed},
    {&devicesOpenKey, Choice::devicesOpen},
    {&bestOfBurstOnlyKey, Choice::bestOfBurstOnly},
    {&mergeHintsDismissedKey, Choice::mergeHintsDismissed},
    {&viewerProfileKey, Choice::viewerProfile},
}};

Defaults& defaults()
{
    return Defaults::standard();
}

} // namespace detail_viewchoices

using namespace detail_viewchoices;

// The switch has no default, so a compiler can warn when a new choice lacks a key. The empty
// string at the end is reached only by a value outside the enumerators.
QString ViewChoices::key(Choice choice)
{
    // Literals, no globals: the pages' own statics may ask before this
    // file's are made.
    switch (choice) {
    case Choice::settingsPane:
        return QStringLiteral("settingsPane");
    case Choice::collectionsOpen:
        return QStringLiteral("sidebarCollectionsOpen");
    case Choice::projectsOpen:
        return QStringLiteral("sidebarProjectsOpen");
    case Choice::projectsCollapsed:
        return QStringLiteral("sidebarProjectsCollapsed");
    case Choice::devicesOpen:
        return QStringLiteral("adventureDevicesOpen");
    case Choice::bestOfBurstOnly:
        return QStringLiteral("bestOfBurstOnly");
    case Choice::mergeHintsDismissed:
        return QStringLiteral("mergeHintDismissed");
    case Choice::viewerProfile:
        return QStringLiteral("safeZoneProfile");
    }
    return QString();
}

// Hands the absence on to the caller instead of choosing a pane, unlike the text getters below,
// which turn it into an empty string.
std::optional<QString> ViewChoices::settingsPane()
{
    return defaults().string(settingsPaneKey);
}

void ViewChoices::setSettingsPane(const QString& pane)
{
    defaults().setString(settingsPaneKey, pane);
}

bool ViewChoices::collectionsOpen()
{
    return defaults().boolean(collectionsOpenKey).value_or(false);
}

void ViewChoices::setCollectionsOpen(bool open)
{
    defaults().setBool(collectionsOpenKey, open);
}

bool ViewChoices::projectsOpen()
{
    // The fallback is true, so the block counts as open until false is stored; collectionsOpen()
    // and devicesOpen() start from false.
    return defaults().boolean(projectsOpenKey).value_or(true);
}

void ViewChoices::setProjectsOpen(bool open)
{
    defaults().setBool(projectsOpenKey, open);
}

QString ViewChoices::projectsCollapsed()
{
    return defaults().string(projectsCollapsedKey).value_or(QString());
}

void ViewChoices::setProjectsCollapsed(const QString& text)
{
    defaults().setString(projectsCollapsedKey, text);
}

bool ViewChoices::devicesOpen()
{
    return defaults().boolean(devicesOpenKey).value_or(false);
}

void ViewChoices::setDevicesOpen(bool open)
{
    defaults().setBool(devicesOpenKey, open);
}

bool ViewChoices::bestOfBurstOnly()
{
    // Without a stored value the filter is on, so turning it off takes an explicit false.
    return defaults().boolean(bestOfBurstOnlyKey).value_or(true);
}

void ViewChoices::setBestOfBurstOnly(bool on)
{
    defaults().setBool(bestOfBurstOnlyKey, on);
}

QString ViewChoices::mergeHintsDismissed()
{
    return defaults().string(mergeHintsDismissedKey).value_or(QString());
}

void ViewChoices::setMergeHintsDismissed(const QString& text)
{
    defaults().setString(mergeHintsDismissedKey, text);
}

QString ViewChoices::viewerProfile()
{
    return defaults().string(viewerProfileKey).value_or(QString());
}

void ViewChoices::setViewerProfile(const QString& id)
{
    defaults().setString(viewerProfileKey, id);
}

qint64 ViewChoices::viewerSessions()
{
    return defaults().integer(viewerSessionsKey).value_or(0);
}

// Stores the number as given. Counting up is the caller's job: read viewerSessions(), add one and
// pass the sum, so 0 becomes 1 on the first showing.
void ViewChoices::setViewerSessions(qint64 sessions)
{
    defaults().setInteger(viewerSessionsKey, sessions);
}

std::optional<QString> ViewChoices::route()
{
    return defaults().string(routeKey);
}

// Returns the connection so a caller can end it before the context dies. The callback gets only
// the choice, not the value, and reads that through the matching getter.
QMetaObject::Connection ViewChoices::connectChanges(QObject* context, std::function<void(Choice)> changed)
{
    // Passing the context makes Qt drop the connection when it is destroyed and run the lambda in
    // the context's thread. The callback is moved into the lambda, which owns it as long as the
    // connection lasts.
    return QObject::connect(&defaults(), &Defaults::changed, context,
                            [changed = std::move(changed)](const QString& key) {
                                // A key outside the table, such as the session count's, matches
                                // nothing and passes silently. The eight keys differ, so one
                                // signal leads to at most one call.
                                for (const auto& [followedKey, choice] : followed)
                                    if (key == *followedKey)
                                        changed(choice);
                            });
}

} // namespace quorvel
