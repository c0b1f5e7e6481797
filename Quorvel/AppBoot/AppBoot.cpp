/*
 * Runs the start sequence and answers the questions about earlier data and settings that decide
 * it. The constructor restores grants, starts the tidying and computes the pending steps; then it
 * either builds the model or creates the first-start flow, after which startModel must still be
 * called. Progress between starts is kept in three marks in the standard defaults: first start
 * done, take-over declined, settings filtered. A missing mark reads as false. The settings
 * clean-up runs before the model is built and writes what it removes to a property list first.
 */
#include "Quorvel/AppBoot/AppBoot.h"

#include "Quorvel/AppBoot/FirstStartFlow.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "files/DataTakeover.h"
#include "files/Posix.h"
#include "files/SettingsTakeover.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/OwnFiles.h"
#include "platform/UserAccount.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <set>

namespace quorvel {

namespace detail_appboot {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Appends one value as a property list element and calls itself for the members of lists and maps.
// Types without a case of their own are written as strings. Keys and strings are escaped, because
// a bare "&" or "<" would break the XML; numbers and base64 contain neither.
void writeValue(QString& out, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QStringLiteral("<integer>") + QString::number(value.toLongLong()) + QStringLiteral("</integer>");
        break;
    case QMetaType::Double:
        // Seventeen significant digits are enough to read the same double back.
        out += QStringLiteral("<real>") + QString::number(value.toDouble(), 'g', 17) + QStringLiteral("</real>");
        break;
    case QMetaType::QByteArray:
        out +=
            QStringLiteral("<data>") + QString::fromLatin1(value.toByteArray().toBase64()) + QStringLiteral("</data>");
        break;
    case QMetaType::QDateTime:
        // Converted to UTC first, so 14:00 at two hours ahead of UTC is written as 12:00:00Z.
        out += QStringLiteral("<date>") + value.toDateTime().toUTC().toString(Qt::ISODate) + QStringLiteral("</date>");
        break;
    case QMetaType::QVariantList:
        out += QStringLiteral("<array>");
        for (const QVariant& item : value.toList())
            writeValue(out, item);
        out += QStringLiteral("</array>");
        break;
    case QMetaType::QVariantMap: {
        out += QStringLiteral("<dict>");
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            out += QStringLiteral("<key>") + escaped(it.key()) + QStringLiteral("</key>");
            writeValue(out, it.value());
        }
        out += QStringLiteral("</dict>");
        break;
    }
    default:
        out += QStringLiteral("<string>") + escaped(value.toString()) + QStringLiteral("</string>");
    }
}

QByteArray propertyList(const QVariantMap& entries)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");
    writeValue(out, entries);
    out += QStringLiteral("</plist>\n");
    return out.toUtf8();
}

const QString firstStartDoneKey = QStringLiteral("ersterStartErledigt");
const QString takeoverDeclinedKey = QStringLiteral("umstiegAbgelehnt");
const QString filteredKey = QStringLiteral("einstellungenGefiltert");
// Registers the boot's own marks when the program loads. The clean-up spares registered keys, so
// it does not take these marks for foreign settings.
const kelvast::platform::DefaultsKeys::Registration registration({firstStartDoneKey, takeoverDeclinedKey, filteredKey});

} // namespace detail_appboot

AppBoot::AppBoot(QObject* parent) : AppBoot(ModelFactory{}, parent)
{}

AppBoot::AppBoot(ModelFactory makeModel, QObject* parent) : QObject(parent), m_makeModel(std::move(makeModel))
{
    // Grants come back before the steps are computed, because computeFirstSteps asks which folder
    // places are unreadable.
    FolderAccess::shared().restoreGrants();
    if (const kelvast::InstanceLock* lock = SupportFile::instanceLock())
        m_tidied = tidyOwnFolders(ownFolders(), lock->takenAt());
    else
        m_tidied = QtFuture::makeReadyFuture(0);
    m_firstSteps = computeFirstSteps();
    if (m_firstSteps.empty())
        startModel();
    else
        m_firstStart = new FirstStartFlow(*this);
}

AppBoot::~AppBoot() = default;

QStringList AppBoot::ownFolders()
{
    return {SupportFile::supportFolder(), SupportFile::cachesFolder(),
            QFileInfo(kelvast::platform::Defaults::standard().filePath()).absolutePath()};
}

QFuture<int> AppBoot::tidyOwnFolders(const QStringList& folders, const struct timespec& before)
{
    // The job works on copies of the list and the time and never touches the boot object, so it
    // may outlast it.
    return QtConcurrent::run([folders, before] {
        int removed = 0;
        for (const QString& folder : folders) {
            removed += kelvast::platform::tidyOwnFolder(folder, before);
        }
        return removed;
    });
}

bool AppBoot::isSandboxed()
{
    return FolderAccess::isSandboxed();
}

void AppBoot::startModel()
{
    // A second call changes nothing: the model stays the same object and the signal is not sent
    // again.
    if (m_model)
        return;
    if (isSandboxed())
        kelvast::platform::Defaults::standard().setBool(detail_appboot::firstStartDoneKey, true);
    // Comes before the model is built, so the model does not start from settings that are about to
    // be removed.
    filterSettingsOnce();
    m_model = m_makeModel ? m_makeModel() : std::make_unique<AppModel>();
    // When the constructor made this call, nobody can have connected to the signal yet; the
    // creator reads model() instead.
    emit modelChanged();
}

std::vector<kelvast::FirstStartPlan::Step> AppBoot::computeFirstSteps()
{
    if (!isSandboxed()
        || kelvast::platform::Defaults::standard().boolean(detail_appboot::firstStartDoneKey).value_or(false))
        return {};
    // A set, because several unreadable places may belong to the same step.
    std::set<kelvast::FirstStartPlan::Step> locked;
    for (const AccessPlace& place : unreadableFolderPlaces())
        locked.insert(place.step);
    return kelvast::FirstStartPlan::steps(oldDataState(), settingsWaiting(), locked);
}

std::optional<QString> AppBoot::oldDataFolder()
{
    const QString folder = FolderAccess::realHome() + QStringLiteral("/Library/Application Support/")
        + kelvast::DataTakeover::folderName();
    if (kelvast::DataTakeover::looksLikeDataFolder(folder))
        return folder;
    return std::nullopt;
}

// The order of the checks matters. A finished take-over wins even if the old folder is still
// there, and a refusal is reported only while there is an old folder to refuse.
kelvast::FirstStartPlan::OldData AppBoot::oldDataState()
{
    using kelvast::FirstStartPlan::OldData;
    if (kelvast::DataTakeover::report(SupportFile::supportFolder()))
        return OldData::takenOver;
    if (!oldDataFolder())
        return OldData::none;
    if (kelvast::platform::Defaults::standard().boolean(detail_appboot::takeoverDeclinedKey).value_or(false))
        return OldData::declined;
    return OldData::waiting;
}

void AppBoot::declineTakeover()
{
    kelvast::platform::Defaults::standard().setBool(detail_appboot::takeoverDeclinedKey, true);
}

void AppBoot::askAgainAtNextStart()
{
    // Removing the marks is enough, since their readers treat a missing mark as false.
    kelvast::platform::Defaults::standard().remove(detail_appboot::firstStartDoneKey);
    kelvast::platform::Defaults::standard().remove(detail_appboot::takeoverDeclinedKey);
}

QString AppBoot::applicationIdentifier()
{
    const QString organisation = QCoreApplication::organizationName().toLower();
    const QString application = QCoreApplication::applicationName().toLower();
    // With one name unset there is no identifier: oldPreferencesFile then finds nothing and the
    // settings clean-up is put off.
    if (organisation.isEmpty() || application.isEmpty())
        return {};
    return QStringLiteral("com.") + organisation + QLatin1Char('.') + application;
}

std::optional<QString> AppBoot::oldPreferencesFile()
{
    const QString identifier = applicationIdentifier();
    if (identifier.isEmpty())
        return std::nullopt;
    const QString file =
        FolderAccess::realHome() + QStringLiteral("/Library/Preferences/") + identifier + QStringLiteral(".plist");
    if (QFileInfo::exists(file))
        return file;
    return std::nullopt;
}

bool AppBoot::settingsWaiting()
{
    if (!oldPreferencesFile())
        return false;
    return !kelvast::SettingsTakeover::haveArrived(kelvast::platform::Defaults::standard().keys(),
                                                   kelvast::SettingsTakeover::knownKeys(),
                                                   kelvast::SettingsTakeover::neverKeys());
}

bool AppBoot::importSettings(const QString& file)
{
    // Failures arrive as exceptions; the caller gets a plain false and no reason.
    try {
        kelvast::SettingsTakeover::importSettingsFile(file, kelvast::platform::Defaults::standard());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool AppBoot::lockHeldElsewhere(const QString& path)
{
    return kelvast::InstanceLock::isHeldElsewhere(path);
}

bool AppBoot::anotherInstanceRunning()
{
    return oldAppRunning(oldDataFolder(), QCoreApplication::applicationFilePath());
}

bool AppBoot::oldAppRunning(const std::optional<QString>& oldFolder, const QString& executable)
{
    if (oldFolder) {
        const QString lock = *oldFolder + QLatin1Char('/') + kelvast::InstanceLock::fileName();
        // An existing lock file settles the question, even with a no. The search for another
        // process is used only when there is no old folder or no lock file in it.
        if (QFileInfo::exists(lock))
            return lockHeldElsewhere(lock);
    }
    return kelvast::platform::UserAccount::runsElsewhere(executable);
}

void AppBoot::filterSettingsOnce()
{
    auto& defaults = kelvast::platform::Defaults::standard();
    if (!isSandboxed() || defaults.boolean(detail_appboot::filteredKey).value_or(false))
        return;
    // Without an identifier the clean-up waits for the next start.
    if (applicationIdentifier().isEmpty())
        return;
    filterSettingsOnce(defaults, true, SupportFile::supportFolder());
}

QStringList AppBoot::filterSettingsOnce(kelvast::platform::Defaults& defaults, bool sandboxed,
                                        const QString& supportFolder)
{
    if (!sandboxed || defaults.boolean(detail_appboot::filteredKey).value_or(false))
        return {};
    // Known keys: everything the parts of this system registered, plus the
    // keys the settings take-over knows.
    const QSet<QString> taken = kelvast::SettingsTakeover::knownKeys();
    // Adding the take-over's keys to the registry makes both the list fetched next and the isKnown
    // check below cover them.
    kelvast::platform::DefaultsKeys::add(QStringList(taken.begin(), taken.end()));
    const QStringList registered = kelvast::platform::DefaultsKeys::all();
    const QSet<QString> known(registered.begin(), registered.end());
    QStringList candidates =
        kelvast::SettingsTakeover::keysToRemove(defaults.keys(), known, kelvast::SettingsTakeover::knownPrefixes());
    QStringList removed;
    for (const QString& key : candidates) {
        // The registry has the last word: a candidate it knows stays, even though keysToRemove
        // named it.
        if (!kelvast::platform::DefaultsKeys::isKnown(key))
            removed.append(key);
    }
    if (!removed.isEmpty()) {
        QVariantMap kept;
        for (const QString& key : removed)
            kept.insert(key, defaults.value(key));
        // Nothing is removed unless it was kept first.
        if (!writeRemovedSettings(kept, supportFolder))
            return {};
        for (const QString& key : removed)
            defaults.remove(key);
    }
    // Set even when there was nothing to remove. A failed write returns before this line, so the
    // clean-up is tried again at a later start.
    defaults.setBool(detail_appboot::filteredKey, true);
    return removed;
}

bool AppBoot::writeRemovedSettings(const QVariantMap& removed, const QString& supportFolder)
{
    namespace posix = kelvast::posix;
    QString target = supportFolder + QStringLiteral("/einstellungen-aussortiert.plist");
    // exists() follows links and answers false for one whose target is gone, so links are asked
    // for separately. If the plain name is taken, a clean-up at second 1700000000 writes
    // "einstellungen-aussortiert-1700000000.plist".
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        target = supportFolder + QStringLiteral("/einstellungen-aussortiert-")
            + QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".plist");
    // Folder and file modes give access to the owner alone, as the file holds setting values.
    if (posix::makeFolders(QFile::encodeName(supportFolder).toStdString(), 0700) != 0)
        return false;
    const QByteArray bytes = detail_appboot::propertyList(removed);
    return posix::createNew(QFile::encodeName(target).toStdString(), bytes.constData(), size_t(bytes.size()), 0600)
        == 0;
}

} // namespace quorvel
