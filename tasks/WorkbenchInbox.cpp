#include "tasks/WorkbenchInbox.h"

#include "files/InboxNames.h"
#include "files/SafeReader.h"
#include "files/SafeWriter.h"

#include "core/QuickXorHash.h"
#include "core/Unicode.h"

#include <algorithm>

namespace kelvast::tasks::WorkbenchExchange {

namespace detail_workbench_inbox {

QList<InboxChange> readChanges(const Json& value)
{
    form::requireArray(value);
    QList<InboxChange> changes;
    changes.reserve(qsizetype(value.size()));
    for (const Json& change : value)
        changes.push_back(InboxChange::read(change));
    return changes;
}

QByteArray encodeChanges(const QList<InboxChange>& changes)
{
    team::TeamJsonWriter writer = form::writer();
    writer.beginArray();
    for (const InboxChange& change : changes)
        writeJson(writer, change);
    writer.endArray();
    return writer.take();
}

QString inboxPath(const QString& name)
{
    return QString::fromLatin1(inboxFolder) + QLatin1Char('/') + name;
}

} // namespace detail_workbench_inbox

QByteArray InboxFile::encode() const
{
    team::TeamJsonWriter writer = form::writer();
    writer.beginObject();
    if (changes) {
        writer.key("changes");
        writer.beginArray();
        for (const InboxChange& change : *changes)
            writeJson(writer, change);
        writer.endArray();
    }
    if (device) {
        writer.key("device");
        writer.string(QStringView(*device));
    }
    if (payload) {
        writer.key("payload");
        form::writeBytes(writer, *payload);
    }
    if (signature) {
        writer.key("signature");
        form::writeBytes(writer, *signature);
    }
    writer.key("version");
    writer.integer(version);
    writer.endObject();
    return writer.take();
}

InboxFile InboxFile::decode(const QByteArray& bytes)
{
    const Json json = form::parse(bytes);
    json::requireObject(json);
    InboxFile file;
    file.version = json::decodeInt64(json::required(json, "version"));
    file.device = form::decodeOptionalText(json, "device");
    if (const Json* changes = json::optionalMember(json, "changes"))
        file.changes = detail_workbench_inbox::readChanges(*changes);
    if (const Json* payload = json::optionalMember(json, "payload"))
        file.payload = form::decodeBytes(*payload);
    if (const Json* signature = json::optionalMember(json, "signature"))
        file.signature = form::decodeBytes(*signature);
    return file;
}

size_t qHash(const InboxEntry& entry, size_t seed) noexcept
{
    seed = qHashMulti(seed, entry.name, entry.id, entry.device);
    for (const InboxChange& change : entry.changes)
        seed = qHash(change, seed);
    return qHashMulti(seed, entry.trusted);
}

QString InvalidName::message() const
{
    return QStringLiteral("„%1“ ist kein erlaubter Name für eine Datei im Eingang der Werkbank.").arg(name);
}

QString inboxEntryID(const QString& name, const QByteArray& bytes)
{
    return name + QLatin1Char('#') + QuickXorHash::hash(bytes).hex();
}

QString deviceName(const std::optional<QString>& device, const QString& fileName)
{
    QString raw;
    if (device) {
        raw = *device;
    } else {
        raw = fileName.endsWith(QLatin1String(".json")) ? fileName.chopped(5) : fileName;
        if (const qsizetype dash = raw.lastIndexOf(QLatin1Char('-')); dash >= 0)
            raw.truncate(dash);
    }
    // The name is shown to the user: no control character, no format
    // character (a right-to-left override would turn the alert's text around).
    QString clean;
    clean.reserve(raw.size());
    for (const char32_t scalar : raw.toUcs4())
        if (!unicode::isControlOrFormat(scalar))
            clean += QString::fromUcs4(&scalar, 1);
    return unicode::firstGraphemes(clean, maxDeviceCharacters);
}

std::optional<InboxEntry> inboxEntry(const QString& name, const QByteArray& bytes,
                                     const std::optional<PairingKey>& key)
{
    using namespace detail_workbench_inbox;
    try {
        InboxFile file = InboxFile::decode(bytes);
        InboxEntry entry;
        if (file.version == inboxVersion) {
            if (!file.payload || !file.signature)
                return std::nullopt;
            entry.changes = readChanges(form::parse(*file.payload));
            entry.trusted = key && key->isValidPayloadSignature(*file.signature, *file.payload);
        } else if (file.version == unsignedInboxVersion) {
            if (!file.changes)
                return std::nullopt;
            entry.changes = std::move(*file.changes);
        } else {
            return std::nullopt;
        }
        entry.name = name;
        entry.id = inboxEntryID(name, bytes);
        entry.device = deviceName(file.device, name);
        return entry;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString writeInbox(const QList<InboxChange>& changes, const QString& name, const std::optional<QString>& device,
                   const PairingKey& key, const QString& library)
{
    using namespace detail_workbench_inbox;
    if (!InboxNames::isAllowed(name))
        throw InvalidName(name);
    InboxFile file;
    file.version = inboxVersion;
    file.device = device;
    file.payload = encodeChanges(changes);
    file.signature = key.payloadSignature(*file.payload);
    const QByteArray bytes = file.encode();
    SafeWriter::replaceFile(library, inboxPath(name), bytes);
    return inboxEntryID(name, bytes);
}

void removeInbox(const QString& name, const QString& library)
{
    if (!InboxNames::isAllowed(name))
        throw InvalidName(name);
    SafeWriter::removeFile(library, detail_workbench_inbox::inboxPath(name));
}

QList<InboxEntry> inboxEntries(const QString& library, const std::optional<PairingKey>& key)
{
    QList<InboxEntry> result;
    std::optional<InboxNames::Opened> inbox = InboxNames::open(library, QString::fromLatin1(inboxFolder));
    if (!inbox)
        return result;
    QStringList& names = inbox->names;
    // The phone's own files ("iphone-…", exactly so) before all others; each
    // group keeps plain string order.
    std::stable_partition(names.begin(), names.end(),
                          [](const QString& n) { return n.startsWith(QLatin1String("iphone-")); });

    qsizetype examined = 0, read = 0, trusted = 0, untrusted = 0;
    for (const QString& name : std::as_const(names)) {
        if (read >= maxInboxScan || trusted >= maxInboxFiles || examined >= maxInboxExamined)
            break;
        ++examined;
        QByteArray bytes;
        try {
            // Opened without following a link or blocking on a FIFO; the size
            // is asked on the open descriptor before anything is read.
            bytes = inbox->folder.read(name, maxInboxBytes);
        } catch (const std::exception&) {
            continue;
        }
        ++read;
        std::optional<InboxEntry> entry = inboxEntry(name, bytes, key);
        if (!entry)
            continue;
        if (entry->trusted) {
            ++trusted;
            result.push_back(std::move(*entry));
        } else if (untrusted < maxInboxFiles) {
            ++untrusted;
            result.push_back(std::move(*entry));
        }
    }
    return result;
}

} // namespace kelvast::tasks::WorkbenchExchange
