#include "files/SettingsTakeover.h"

#include "core/Unicode.h"
#include "files/PropertyList.h"
#include "files/SafeReader.h"
#include "platform/Defaults.h"

#include <QFileInfo>

#include <algorithm>

namespace kelvast::SettingsTakeover {

namespace detail_settingstakeover {

void sortPlain(QStringList& keys)
{
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
}

bool hasPrefix(const QString& key, const QStringList& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return key.startsWith(p); });
}

} // namespace detail_settingstakeover

QString fileName()
{
    return QStringLiteral("einstellungen-umstieg.plist");
}

const QSet<QString>& knownKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> set;
        for (const char* key : {"assignment",
                                "assignmentsMine",
                                "assignmentsView",
                                "automationEnabled",
                                "automationPort",
                                "backupFolderPath",
                                "backupScope",
                                "backupVolumeUUID",
                                "bestOfBurstOnly",
                                "cardReleases",
                                "cloudMeteredUploads",
                                "cloudOverExpensiveNetwork",
                                "cloudRouting",
                                "cloudScope",
                                "cloudWorkTarget",
                                "departureAt",
                                "editsPort",
                                "editsToken",
                                "exportCopyIntoLibrary",
                                "exportFolder",
                                "grantFolders",
                                "homeHour",
                                "homeTimeZone",
                                "lastSeenVersion",
                                "libraryFolderPath",
                                "link",
                                "notifyOnCard",
                                "onboardingDone",
                                "oneDriveExpired",
                                "oneDriveFolder",
                                "photoEditor",
                                "realm",
                                "remindersEnabled",
                                "remindersEveningHour",
                                "remindersMorningHour",
                                "remindersShotRequests",
                                "safeZoneProfile",
                                "seenCards",
                                "settingsPane",
                                "shotWishInboxApplied",
                                "showsInspector",
                                "sidebarCollectionsOpen",
                                "syncInterruption",
                                "teamAccounts",
                                "teamConnections",
                                "teamPublishesHere",
                                "teamSeen",
                                "unsplashUsername",
                                "usageMode",
                                "watchedExportFolders",
                                "wizardOnCard",
                                "ersterStartErledigt",
                                "umstiegAbgelehnt",
                                "einstellungenGefiltert"})
            set.insert(QString::fromLatin1(key));
        return set;
    }();
    return keys;
}

const QStringList& knownPrefixes()
{
    static const QStringList prefixes{QStringLiteral("grant.")};
    return prefixes;
}

const QSet<QString>& neverKeys()
{
    static const QSet<QString> keys{QStringLiteral("ersterStartErledigt"), QStringLiteral("umstiegAbgelehnt"),
                                    QStringLiteral("einstellungenGefiltert"), QStringLiteral("grantFolders")};
    return keys;
}

const QSet<QString>& secretKeys()
{
    static const QSet<QString> keys{QStringLiteral("editsToken")};
    return keys;
}

bool haveArrived(const QStringList& present, const QSet<QString>& known, const QSet<QString>& never)
{
    return std::any_of(present.begin(), present.end(),
                       [&](const QString& key) { return known.contains(key) && !never.contains(key); });
}

QStringList keysToImport(const QStringList& old, const QSet<QString>& present, const QSet<QString>& known,
                         const QStringList& knownPrefixes, const QSet<QString>& never)
{
    QStringList taken;
    for (const QString& key : old) {
        if (present.contains(key) || never.contains(key))
            continue;
        if (known.contains(key) || detail_settingstakeover::hasPrefix(key, knownPrefixes))
            taken.push_back(key);
    }
    detail_settingstakeover::sortPlain(taken);
    return taken;
}

QStringList keysToRemove(const QStringList& present, const QSet<QString>& known, const QStringList& knownPrefixes)
{
    static const QStringList systemPrefixes{QStringLiteral("NS"), QStringLiteral("Apple"), QStringLiteral("com.apple."),
                                            QStringLiteral("WebKit")};
    const QString setAside = QStringLiteral(".defekt-");
    QStringList removed;
    for (const QString& key : present) {
        if (known.contains(key) || detail_settingstakeover::hasPrefix(key, knownPrefixes)
            || detail_settingstakeover::hasPrefix(key, systemPrefixes))
            continue;
        const qsizetype mark = key.indexOf(setAside);
        if (mark >= 0 && known.contains(key.left(mark)))
            continue;
        removed.push_back(key);
    }
    detail_settingstakeover::sortPlain(removed);
    return removed;
}

ImportResult importSettings(const QVariantMap& old, platform::Defaults& defaults, const QSet<QString>& known,
                            const QStringList& knownPrefixes, const QSet<QString>& never)
{
    const QStringList presentKeys = defaults.keys();
    const QSet<QString> present(presentKeys.begin(), presentKeys.end());
    ImportResult result;
    for (const QString& key : keysToImport(old.keys(), present, known, knownPrefixes, never)) {
        if (secretKeys().contains(key) || !defaults.setValue(key, old.value(key)))
            result.leftOut.push_back(key);
        else
            result.imported.push_back(key);
    }
    return result;
}

ImportResult importSettingsFile(const QString& path, platform::Defaults& defaults)
{
    const QFileInfo info(path);
    const QByteArray bytes = SafeReader::readFile(info.absolutePath(), info.fileName(), PropertyList::maximumSize);
    return importSettings(PropertyList::parseDictionary(bytes), defaults, knownKeys(), knownPrefixes(), neverKeys());
}

} // namespace kelvast::SettingsTakeover
