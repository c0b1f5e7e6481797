#include "Quorvel/FolderAccess/FolderAccess.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/PlatformWords.h"
#include "files/PathBookmarks.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/UserAccount.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace quorvel {

namespace detail_folderaccess {

/// The grant store over whichever user defaults are the standard ones at
/// the moment of the call.
class StandardDefaultsGrantStore : public kelvast::GrantStore {
public:
    std::optional<QByteArray> load(const QString& key) override
    {
        return kelvast::DefaultsGrantStore(kelvast::platform::Defaults::standard()).load(key);
    }
    void save(const std::optional<QByteArray>& bytes, const QString& key) override
    {
        kelvast::DefaultsGrantStore(kelvast::platform::Defaults::standard()).save(bytes, key);
    }
};

struct Overrides {
    QMutex mutex;
    std::optional<bool> sandboxed;
    FolderAccess::ReadableCheck readable;
    FolderAccess::ReadableCheck writable;
};

Overrides& overrides()
{
    static Overrides made;
    return made;
}

bool fileSystemReadable(const QString& path)
{
    return kelvast::platform::UserAccount::mayRead(path, QFileInfo(path).isDir());
}

bool fileSystemWritable(const QString& path)
{
    return kelvast::platform::UserAccount::mayWrite(path, QFileInfo(path).isDir());
}

/// The file system's answer for the path, unless a test replaced the check.
bool checked(FolderAccess::ReadableCheck Overrides::*which, const QString& path, bool (*fileSystem)(const QString&))
{
    FolderAccess::ReadableCheck check;
    {
        auto& o = overrides();
        QMutexLocker locker(&o.mutex);
        check = o.*which;
    }
    return check ? check(path) : fileSystem(path);
}

void replaceCheck(FolderAccess::ReadableCheck Overrides::*which, FolderAccess::ReadableCheck check)
{
    auto& o = overrides();
    QMutexLocker locker(&o.mutex);
    o.*which = std::move(check);
}

const QString grantFoldersKey = QStringLiteral("grantFolders");

const kelvast::platform::DefaultsKeys::Registration registration({grantFoldersKey});
/// The grants are kept under "grant." and their key.
struct GrantPrefixRegistration {
    GrantPrefixRegistration() { kelvast::platform::DefaultsKeys::addPrefix(QStringLiteral("grant.")); }
};
const GrantPrefixRegistration grantPrefixRegistration;

FolderAccess::Picker& standardPicker()
{
    static FolderAccess::Picker picker;
    return picker;
}

FolderAccess::FilePicker& standardFilePicker()
{
    static FolderAccess::FilePicker picker;
    return picker;
}

} // namespace detail_folderaccess

FolderAccess::FolderAccess()
    : m_store(std::make_unique<detail_folderaccess::StandardDefaultsGrantStore>()),
      m_bookmarks(std::make_unique<kelvast::PathBookmarks>())
{}

FolderAccess::~FolderAccess() = default;

FolderAccess& FolderAccess::shared()
{
    static FolderAccess* access = new FolderAccess;
    return *access;
}

bool FolderAccess::isSandboxed()
{
    static const bool fromEnvironment = qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
    auto& o = detail_folderaccess::overrides();
    QMutexLocker locker(&o.mutex);
    return o.sandboxed.value_or(fromEnvironment);
}

void FolderAccess::setSandboxedForTesting(std::optional<bool> sandboxed)
{
    auto& o = detail_folderaccess::overrides();
    QMutexLocker locker(&o.mutex);
    o.sandboxed = sandboxed;
}

QString FolderAccess::realHome()
{
    return kelvast::platform::UserFolders::realHome();
}

void FolderAccess::setRealHomeForTesting(std::optional<QString> home)
{
    kelvast::platform::UserFolders::setRealHomeForTesting(std::move(home));
}

bool FolderAccess::isReadable(const QString& path)
{
    return detail_folderaccess::checked(&detail_folderaccess::Overrides::readable, path,
                                        detail_folderaccess::fileSystemReadable);
}

void FolderAccess::setReadableCheckForTesting(ReadableCheck check)
{
    detail_folderaccess::replaceCheck(&detail_folderaccess::Overrides::readable, std::move(check));
}

bool FolderAccess::isWritable(const QString& path)
{
    return detail_folderaccess::checked(&detail_folderaccess::Overrides::writable, path,
                                        detail_folderaccess::fileSystemWritable);
}

void FolderAccess::setWritableCheckForTesting(ReadableCheck check)
{
    detail_folderaccess::replaceCheck(&detail_folderaccess::Overrides::writable, std::move(check));
}

bool FolderAccess::canRead(const QString& path)
{
    if (isSandboxed())
        return isReadable(path);
    return QFileInfo::exists(path);
}

QString FolderAccess::nearestExisting(const QString& path)
{
    QString candidate = SupportFile::standardizedPath(path);
    while (candidate != QLatin1String("/")) {
        if (QFileInfo::exists(candidate))
            return candidate;
        candidate = QFileInfo(candidate).path();
    }
    return QStringLiteral("/");
}

QString FolderAccess::defaultKey(const QString& folder)
{
    return QStringLiteral("ordner:") + SupportFile::standardizedPath(folder);
}

QString FolderAccess::cardGrantKey(const std::optional<QString>& uuid, const QString& name)
{
    return QStringLiteral("karte:") + uuid.value_or(QStringLiteral("ohne")) + QLatin1Char('|') + name;
}

QString FolderAccess::otherFolderMessage(const QString& wanted)
{
    return QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „") + QFileInfo(wanted).fileName()
        + QStringLiteral("“.");
}

QString FolderAccess::wholeDiskMessage(const QString& wanted)
{
    return QStringLiteral("Den ganzen ") + kelvast::PlatformWords::word(QStringLiteral("Mac"))
        + QStringLiteral(" kann Quorvel nicht nehmen. Gemeint ist „") + QFileInfo(wanted).fileName()
        + QStringLiteral("“.");
}

QString FolderAccess::otherFileMessage(const QString& wanted)
{
    return QStringLiteral("Das ist eine andere Datei. Gemeint ist „") + QFileInfo(wanted).fileName()
        + QStringLiteral("“.");
}

FolderAccess::Answer FolderAccess::requestGrant(const QString& folder, const QString& message, bool readOnly,
                                                const std::optional<QString>& key, bool remember)
{
    const QString wanted = SupportFile::standardizedPath(folder);
    return askForFolder(wanted, nearestExisting(wanted), message, readOnly, key, remember);
}

FolderAccess::Answer FolderAccess::askForFolder(const QString& wanted, const QString& start, const QString& message,
                                                bool readOnly, const std::optional<QString>& key, bool remember)
{
    const Panel panel{start, message, QStringLiteral("Erlauben")};
    const Picker& picker = m_picker ? m_picker : detail_folderaccess::standardPicker();
    const std::optional<QString> picked = picker ? picker(panel) : std::nullopt;
    if (!picked || picked->isEmpty())
        return Answer::cancelled();
    const QString chosen = SupportFile::standardizedPath(*picked);
    switch (kelvast::FolderGrant::judge(chosen, wanted)) {
    case kelvast::FolderGrant::Pick::different:
        return Answer::refused(otherFolderMessage(wanted));
    case kelvast::FolderGrant::Pick::root:
        return Answer::refused(wholeDiskMessage(wanted));
    case kelvast::FolderGrant::Pick::exact:
    case kelvast::FolderGrant::Pick::covers:
        break;
    }
    if (remember)
        rememberGrant(chosen, readOnly, key);
    return Answer::granted(chosen);
}

FolderAccess::Answer FolderAccess::requestWritableGrant(const QString& folder, const QString& message)
{
    if (!isSandboxed())
        return Answer::granted(folder);
    const QString start = nearestExisting(folder);
    if (isReadable(start) && isWritable(start))
        return Answer::granted(folder);
    return askForFolder(SupportFile::standardizedPath(folder), start, message, false, std::nullopt, true);
}

FolderAccess::Answer FolderAccess::requestFileGrant(const QString& file, const QString& message)
{
    const QString wanted = SupportFile::standardizedPath(file);
    const FilePanel panel{wanted, message, QStringLiteral("Erlauben")};
    const FilePicker& picker = m_filePicker ? m_filePicker : detail_folderaccess::standardFilePicker();
    const std::optional<QString> picked = picker ? picker(panel) : std::nullopt;
    if (!picked || picked->isEmpty())
        return Answer::cancelled();
    const QString chosen = SupportFile::standardizedPath(*picked);
    if (chosen != wanted)
        return Answer::refused(otherFileMessage(wanted));
    return Answer::granted(chosen);
}

void FolderAccess::rememberGrant(const QString& folder, bool readOnly, const std::optional<QString>& key)
{
    if (!isSandboxed())
        return;
    const QString path = SupportFile::standardizedPath(folder);
    const QString storedKey = key.value_or(defaultKey(path));
    try {
        grant().remember(path, storedKey, readOnly);
    } catch (const std::exception&) {
        // Not kept: the folder is asked for again when it is needed.
        return;
    }
    if (key)
        return;
    auto& defaults = kelvast::platform::Defaults::standard();
    QVariantList folders = defaults.array(detail_folderaccess::grantFoldersKey).value_or(QVariantList{});
    for (const QVariant& entry : folders) {
        if (entry.toString() == path)
            return;
    }
    folders.append(path);
    defaults.setArray(detail_folderaccess::grantFoldersKey, folders);
}

void FolderAccess::restoreGrants()
{
    if (!isSandboxed())
        return;
    const QVariantList folders =
        kelvast::platform::Defaults::standard().array(detail_folderaccess::grantFoldersKey).value_or(QVariantList{});
    for (const QVariant& entry : folders) {
        const QString path = entry.toString();
        if (path.isEmpty() || isReadable(path))
            continue;
        const auto resolution = grant().resolve(defaultKey(path), path, false);
        // A grant that leads elsewhere, is missing or cannot be resolved is
        // skipped: the folder stays locked and its page asks again.
        if (resolution.kind == kelvast::FolderGrant::Resolution::Kind::granted && !m_opened.contains(resolution.path))
            m_opened.append(resolution.path);
    }
}

kelvast::CardScanner::Access FolderAccess::cardAccess(const QString& volume, const std::optional<QString>& uuid,
                                                      const QString& name)
{
    const auto first = kelvast::CardScanner::access(volume);
    if (first != kelvast::CardScanner::Access::locked || !isSandboxed())
        return first;
    const auto resolution = grant().resolve(cardGrantKey(uuid, name), SupportFile::standardizedPath(volume), true);
    if (resolution.kind != kelvast::FolderGrant::Resolution::Kind::granted)
        return kelvast::CardScanner::Access::locked;
    if (!m_opened.contains(resolution.path))
        m_opened.append(resolution.path);
    return kelvast::CardScanner::access(volume);
}

void FolderAccess::setPicker(Picker picker)
{
    m_picker = std::move(picker);
}

void FolderAccess::setStandardPicker(Picker picker)
{
    detail_folderaccess::standardPicker() = std::move(picker);
}

void FolderAccess::setFilePicker(FilePicker picker)
{
    m_filePicker = std::move(picker);
}

void FolderAccess::setStandardFilePicker(FilePicker picker)
{
    detail_folderaccess::standardFilePicker() = std::move(picker);
}

kelvast::FolderGrant FolderAccess::grant() const
{
    return kelvast::FolderGrant(*m_store, *m_bookmarks);
}

} // namespace quorvel
