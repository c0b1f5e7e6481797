/*
 * Reads and writes the organize settings as single values in the shared defaults store. No value
 * is cached here: getters ask the store at each call and put in a fallback where nothing is
 * stored, while setters write straight through. The drive set travels as one text with a path per
 * line, so its reader and writers have to agree on that form. Changes come back from the store as
 * key names, which are translated into settings before a listener hears of them.
 */
#include "Quorvel/OrganizeRun/OrganizeSettings.h"

#include "core/Unicode.h"
#include "library/OrganizeStand.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QLatin1Char>
#include <QObject>
#include <QStringList>

#include <algorithm>

namespace quorvel {

namespace detail_organizesettings {

using kelvast::platform::Defaults;

// A new setting needs its key here, as a constant below and in settingOf; without the last,
// connectChanges stays silent about it.
const kelvast::platform::DefaultsKeys::Registration settingKeys({
    QStringLiteral("organizeTemplate"),
    QStringLiteral("organizeTemplateChosen"),
    QStringLiteral("organizeIncludesMac"),
    QStringLiteral("organizeDrives"),
    QStringLiteral("organizeWatch"),
    QStringLiteral("organizeSetUp"),
});

const QString templateKey = QStringLiteral("organizeTemplate");
const QString templateChosenKey = QStringLiteral("organizeTemplateChosen");
const QString includesMacKey = QStringLiteral("organizeIncludesMac");
const QString drivesKey = QStringLiteral("organizeDrives");
const QString watchKey = QStringLiteral("organizeWatch");
const QString setUpKey = QStringLiteral("organizeSetUp");

// Empty for a key that belongs to no setting here, which lets connectChanges drop changes of other
// keys.
std::optional<OrganizeSettings::Setting> settingOf(const QString& key)
{
    using Setting = OrganizeSettings::Setting;
    if (key == templateKey)
        return Setting::templateID;
    if (key == templateChosenKey)
        return Setting::templateChosen;
    if (key == includesMacKey)
        return Setting::includesMac;
    if (key == drivesKey)
        return Setting::drives;
    if (key == watchKey)
        return Setting::watches;
    if (key == setUpKey)
        return Setting::setUpRoot;
    return std::nullopt;
}

} // namespace detail_organizesettings

using namespace detail_organizesettings;

OrganizeSettings::TemplateID OrganizeSettings::templateID()
{
    return storedTemplateID().value_or(TemplateID::ssd);
}

// Empty when nothing is stored, so a caller can tell that apart from a stored ssd; templateID
// answers ssd for both.
std::optional<OrganizeSettings::TemplateID> OrganizeSettings::storedTemplateID()
{
    const std::optional<QString> stored = Defaults::standard().string(templateKey);
    if (!stored)
        return std::nullopt;
    return kelvast::OrganizeTemplate::idFromString(*stored);
}

void OrganizeSettings::setTemplateID(TemplateID id)
{
    Defaults::standard().setString(templateKey, kelvast::toString(id));
}

bool OrganizeSettings::templateChosen()
{
    return Defaults::standard().boolean(templateChosenKey).value_or(false);
}

bool OrganizeSettings::includesMac()
{
    return Defaults::standard().boolean(includesMacKey).value_or(true);
}

void OrganizeSettings::setIncludesMac(bool includes)
{
    Defaults::standard().setBool(includesMacKey, includes);
}

QString OrganizeSettings::drivesText()
{
    return Defaults::standard().string(drivesKey).value_or(QString());
}

// Empty lines are skipped because splitting an empty text still yields one empty piece, which
// would otherwise count as a drive.
QSet<QString> OrganizeSettings::drives()
{
    QSet<QString> paths;
    for (const QString& line : drivesText().split(QLatin1Char('\n')))
        if (!line.isEmpty())
            paths.insert(line);
    return paths;
}

void OrganizeSettings::setDrives(const QSet<QString>& drives)
{
    QStringList sorted(drives.cbegin(), drives.cend());
    sorted.removeAll(QString());
    // A QSet has no fixed order, so sorting gives equal sets the same text: /b and /a are stored
    // as /a, newline, /b.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return kelvast::unicode::compareCodePoints(a, b) < 0; });
    Defaults::standard().setString(drivesKey, sorted.join(QLatin1Char('\n')));
}

// Works on the stored text rather than the set, so the line format must match what drives splits
// and setDrives joins.
void OrganizeSettings::addDrive(const std::optional<QString>& root)
{
    Defaults::standard().setString(drivesKey, kelvast::OrganizeStand::drives(drivesText(), root));
}

bool OrganizeSettings::watches()
{
    return Defaults::standard().boolean(watchKey).value_or(true);
}

void OrganizeSettings::setWatches(bool watches)
{
    Defaults::standard().setBool(watchKey, watches);
}

std::optional<QString> OrganizeSettings::storedSetUpRoot()
{
    return Defaults::standard().string(setUpKey);
}

QString OrganizeSettings::setUpRoot()
{
    return storedSetUpRoot().value_or(QString());
}

void OrganizeSettings::setSetUpRoot(const QString& root)
{
    Defaults::standard().setString(setUpKey, root);
}

// The context bounds the connection: Qt drops it when that object is destroyed, and runs the
// callback in that object's thread. The callback gets only which setting changed and reads the new
// value through the getters.
QMetaObject::Connection OrganizeSettings::connectChanges(QObject* context, std::function<void(Setting)> changed)
{
    return QObject::connect(&Defaults::standard(), &Defaults::changed, context,
                            [changed = std::move(changed)](const QString& key) {
                                if (const std::optional<Setting> setting = settingOf(key))
                                    changed(*setting);
                            });
}

} // namespace quorvel
