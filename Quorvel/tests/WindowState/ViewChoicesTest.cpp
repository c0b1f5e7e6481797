/*
 * Checks the stored view choices from both sides: through the static getters and setters of
 * ViewChoices, and through the raw store that the fixture's defaults() gives. The plain get, set
 * and change behaviour is table-driven: each choice becomes an OwnedSetting row, and
 * expectOwnedSetting runs the same checks on every row. What does not fit a row, such as wrongly
 * typed values, absent optionals and the order of change calls, has tests of its own. These need
 * both sides to work on the same store, with the keys they read first still absent.
 */
#include "Quorvel/WindowState/ViewChoices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

#include <QObject>

namespace quorvel::testing {

class ViewChoicesTest : public AppCoreTest {};

namespace {

using Choice = ViewChoices::Choice;

/// The owner's change call narrowed to one choice.
std::function<QMetaObject::Connection(QObject*, std::function<void()>)> changesOf(Choice wanted)
{
    // The connection is handed back so that the caller can end it. `wanted` is captured by value
    // because the returned function outlives this call.
    return [wanted](QObject* context, std::function<void()> changed) {
        return ViewChoices::connectChanges(context, [wanted, changed](Choice choice) {
            if (choice == wanted)
                changed();
        });
    };
}

OwnedSetting<QString> textChoice(const char* name, const char* key, std::function<QString()> get,
                                 std::function<void(const QString&)> set, Choice choice)
{
    const QString stored = QString::fromLatin1(key);
    // The sample text stands here twice, as the value to set and in the check of the store, so
    // both must change together. The last store function writes an empty string past the setter,
    // which differs from the sample and so is a real change.
    return {name,
            stored,
            QString(),
            QStringLiteral("gewählt"),
            std::move(get),
            std::move(set),
            [stored](const kelvast::platform::Defaults& d) { return d.string(stored) == QStringLiteral("gewählt"); },
            [stored](kelvast::platform::Defaults& d) { d.setString(stored, QString()); },
            changesOf(choice)};
}

} // namespace

// Each choice answers its default while nothing is stored, is stored under
// its key by its setter with one change, and tells a change made elsewhere.
TEST_F(ViewChoicesTest, EachChoiceHasItsKeyDefaultAndChange)
{
    const OwnedSetting<bool> switches[] = {
        ownedSwitch("collectionsOpen", QStringLiteral("sidebarCollectionsOpen"), false, &ViewChoices::collectionsOpen,
                    &ViewChoices::setCollectionsOpen, changesOf(Choice::collectionsOpen)),
        ownedSwitch("projectsOpen", QStringLiteral("sidebarProjectsOpen"), true, &ViewChoices::projectsOpen,
                    &ViewChoices::setProjectsOpen, changesOf(Choice::projectsOpen)),
        ownedSwitch("devicesOpen", QStringLiteral("adventureDevicesOpen"), false, &ViewChoices::devicesOpen,
                    &ViewChoices::setDevicesOpen, changesOf(Choice::devicesOpen)),
        ownedSwitch("bestOfBurstOnly", QStringLiteral("bestOfBurstOnly"), true, &ViewChoices::bestOfBurstOnly,
                    &ViewChoices::setBestOfBurstOnly, changesOf(Choice::bestOfBurstOnly)),
    };
    for (const OwnedSetting<bool>& setting : switches)
        expectOwnedSetting(defaults(), setting);

    // The pane's getter returns an optional, so value_or folds "absent" into the empty string that
    // the row expects as its default. The row therefore can't tell absent from empty;
    // OtherTypesReadAsAbsent does.
    const OwnedSetting<QString> texts[] = {
        textChoice("projectsCollapsed", "sidebarProjectsCollapsed", &ViewChoices::projectsCollapsed,
                   &ViewChoices::setProjectsCollapsed, Choice::projectsCollapsed),
        textChoice("mergeHintsDismissed", "mergeHintDismissed", &ViewChoices::mergeHintsDismissed,
                   &ViewChoices::setMergeHintsDismissed, Choice::mergeHintsDismissed),
        textChoice("viewerProfile", "safeZoneProfile", &ViewChoices::viewerProfile, &ViewChoices::setViewerProfile,
                   Choice::viewerProfile),
        textChoice(
            "settingsPane", "settingsPane", [] { return ViewChoices::settingsPane().value_or(QString()); },
            &ViewChoices::setSettingsPane, Choice::settingsPane),
    };
    for (const OwnedSetting<QString>& setting : texts)
        expectOwnedSetting(defaults(), setting);
}

// A value of another type counts as absent; the pane, the route and the
// session count read as stored.
TEST_F(ViewChoicesTest, OtherTypesReadAsAbsent)
{
    defaults().setString(QStringLiteral("sidebarProjectsOpen"), QStringLiteral("nein"));
    // The telling case: a lenient conversion would read 1 as true, while the default expected
    // below is false.
    defaults().setInteger(QStringLiteral("adventureDevicesOpen"), 1);
    defaults().setBool(QStringLiteral("safeZoneProfile"), true);
    EXPECT_TRUE(ViewChoices::projectsOpen());
    EXPECT_FALSE(ViewChoices::devicesOpen());
    EXPECT_EQ(ViewChoices::viewerProfile(), QString());

    EXPECT_EQ(ViewChoices::settingsPane(), std::nullopt);
    EXPECT_EQ(ViewChoices::route(), std::nullopt);
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("heute"));
    EXPECT_EQ(ViewChoices::route(), QStringLiteral("heute"));

    EXPECT_EQ(ViewChoices::viewerSessions(), 0);
    ViewChoices::setViewerSessions(3);
    // Read from the store as well as through the getter, since a setter and getter sharing a wrong
    // key would still agree with each other.
    EXPECT_EQ(defaults().integer(QStringLiteral("viewerSessions")), 3);
    EXPECT_EQ(ViewChoices::viewerSessions(), 3);
}

// A change names its own choice only, and none comes once the listener is
// gone.
TEST_F(ViewChoicesTest, ChangesNameTheirChoiceWhileTheListenerLives)
{
    auto listener = std::make_unique<QObject>();
    QList<Choice> seen;
    ViewChoices::connectChanges(listener.get(), [&seen](Choice choice) { seen.append(choice); });
    ViewChoices::setSettingsPane(QStringLiteral("advanced"));
    ViewChoices::setCollectionsOpen(true);
    ViewChoices::setViewerSessions(2);
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("heute"));
    ViewChoices::setBestOfBurstOnly(false);
    // Five writes, three entries: the session count and the route report nothing. No event loop
    // runs in between, so the calls must arrive during the writes, in their order.
    EXPECT_EQ(seen, (QList<Choice>{Choice::settingsPane, Choice::collectionsOpen, Choice::bestOfBurstOnly}));

    listener.reset();
    seen.clear();
    // The value was set to false above, so this is a real change that a live listener would have
    // recorded.
    ViewChoices::setBestOfBurstOnly(true);
    EXPECT_TRUE(seen.isEmpty());
}

} // namespace quorvel::testing
