#include "tasks/WorkbenchInbox.h"

#include "files/InboxNames.h"
#include "files/SafeReader.h"
#include "files/SafeWriter.h"

#include "core/QuickXorHash.h"
#include "core/Unicode.h"

#include <algorithm>
#include <optional>
#include <vector>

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

/// Reads a change list straight from nlohmann's JSON events. Each change is
/// gathered into a small document of its own and read by InboxChange::read
/// as soon as it closes, so the list never stands as one tree and the
/// memory of one change serves the next. A list that is no array, or any
/// change that does not read, stops the reading: the whole list is refused,
/// as the reading of a whole tree refuses it.
class ChangeListReader final : public nlohmann::json_sax<Json> {
public:
    QList<InboxChange> changes;

    bool null() override { return value(Json(nullptr)); }
    bool boolean(bool v) override { return value(Json(v)); }
    bool number_integer(number_integer_t v) override { return value(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
    bool string(string_t& v) override { return value(Json(v)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::value_t::object); }
    bool start_array(std::size_t) override { return open(Json::value_t::array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override
    {
        m_key = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    /// Where a value goes: into the list's open change, or it is a change.
    Json* place(Json&& v)
    {
        Json* parent = m_open.back();
        if (parent->is_array()) {
            parent->push_back(std::move(v));
            return &parent->back();
        }
        // The last of two equal keys wins, as in a tree.
        Json& member = (*parent)[m_key];
        member = std::move(v);
        return &member;
    }
    bool value(Json&& v)
    {
        if (!m_inList)
            return false; // the list is no array
        if (m_open.empty()) {
            m_change = std::move(v);
            return readChange();
        }
        place(std::move(v));
        return true;
    }
    bool open(Json::value_t type)
    {
        if (!m_inList) {
            if (m_started || type != Json::value_t::array)
                return false;
            m_started = m_inList = true;
            return true;
        }
        if (m_open.empty()) {
            m_change = Json(type);
            m_open.push_back(&m_change);
        } else {
            m_open.push_back(place(Json(type)));
        }
        return true;
    }
    bool close()
    {
        if (m_open.empty()) {
            m_inList = false; // the list's own end
            return true;
        }
        m_open.pop_back();
        return m_open.empty() ? readChange() : true;
    }
    bool readChange()
    {
        changes.push_back(InboxChange::read(m_change));
        m_change = Json();
        return true;
    }

    bool m_started = false;
    bool m_inList = false;
    Json m_change;
    std::vector<Json*> m_open;
    std::string m_key;
};

/// The changes of a signed payload; throws DecodingError unless the bytes
/// are a JSON array of changes.
QList<InboxChange> readChangeList(const QByteArray& bytes)
{
    ChangeListReader reader;
    if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader))
        throw DecodingError(QStringLiteral("Keine Liste von Änderungen"));
    return std::move(reader.changes);
}

/// Reads the members of an inbox file from nlohmann's JSON events without a
/// document tree; the payload's Base64 is checked and decoded straight from
/// the parser's text. Unknown keys are passed over with any value. A file
/// that names a known key twice (the last would win and could mend an
/// earlier wrong value) or carries "changes" (the earlier unsigned form) is
/// left to the tree reading: `tree` is set and the reading stops.
class InboxFileReader final : public nlohmann::json_sax<Json> {
public:
    bool tree = false;
    std::optional<qint64> version;
    std::optional<QString> device;
    std::optional<QByteArray> payload;
    std::optional<QByteArray> signature;

    /// Whether the bytes were an object with an integer "version" whose
    /// other known members have their types.
    bool accepted() const { return m_root && !m_wrong && version; }

    bool null() override
    {
        if (m_skip == 0 && m_depth == 1 && m_member == Member::version)
            m_wrong = true;
        return scalar();
    }
    bool boolean(bool) override { return wrongScalar(); }
    bool number_integer(number_integer_t v) override { return number(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return number(Json(v)); }
    bool binary(binary_t&) override { return wrongScalar(); }
    bool string(string_t& v) override
    {
        if (m_skip > 0 || m_depth != 1)
            return wrongScalar();
        switch (m_member) {
        case Member::device:
            device = QString::fromUtf8(v.data(), qsizetype(v.size()));
            break;
        case Member::payload:
            payload = form::bytesFromBase64(v);
            m_wrong = m_wrong || !payload;
            break;
        case Member::signature:
            signature = form::bytesFromBase64(v);
            m_wrong = m_wrong || !signature;
            break;
        case Member::version:
            m_wrong = true;
            break;
        case Member::other:
            break;
        }
        return true;
    }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override
    {
        if (m_skip > 0 || m_depth != 1)
            return true;
        m_member = k == "version" ? Member::version
            : k == "device"       ? Member::device
            : k == "payload"      ? Member::payload
            : k == "signature"    ? Member::signature
                                  : Member::other;
        if (k == "changes" || (m_member != Member::other && (m_seen & (1u << unsigned(m_member)))))
            tree = true;
        m_seen |= 1u << unsigned(m_member);
        return !tree;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Member : unsigned { other, version, device, payload, signature };

    /// A value of the wrong type where a known member stands; passed over elsewhere.
    bool wrongScalar()
    {
        if (m_skip == 0 && (m_depth == 0 || (m_depth == 1 && m_member != Member::other)))
            m_wrong = true;
        return true;
    }
    /// Null: an absent optional member, a wrong "version" (set by the caller).
    bool scalar()
    {
        if (m_skip == 0 && m_depth == 0)
            m_wrong = true;
        return true;
    }
    bool number(const Json& v)
    {
        if (m_skip == 0 && m_depth == 1 && m_member == Member::version) {
            version = json::wholeNumber(v);
            m_wrong = m_wrong || !version;
            return true;
        }
        return wrongScalar();
    }
    bool open(bool object)
    {
        if (m_skip == 0 && m_depth == 0 && object) {
            m_root = true;
            m_depth = 1;
            return true;
        }
        wrongScalar();
        ++m_skip;
        return true;
    }
    bool close()
    {
        if (m_skip > 0)
            --m_skip;
        else
            --m_depth;
        return true;
    }

    int m_depth = 0;
    int m_skip = 0;
    Member m_member = Member::other;
    unsigned m_seen = 0;
    bool m_root = false;
    bool m_wrong = false;
};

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

namespace detail_workbench_inbox {

/// The entry of one file's bytes read through a document tree: the reading
/// for the earlier unsigned form and for files that name a key twice.
std::optional<InboxEntry> entryFromTree(const QString& name, const QByteArray& bytes,
                                        const std::optional<PairingKey>& key)
{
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

} // namespace detail_workbench_inbox

std::optional<InboxEntry> inboxEntry(const QString& name, const QByteArray& bytes, const std::optional<PairingKey>& key)
{
    using namespace detail_workbench_inbox;
    try {
        InboxFileReader reader;
        const bool parsed = Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader);
        if (reader.tree)
            return entryFromTree(name, bytes, key);
        if (!parsed || !reader.accepted() || *reader.version != inboxVersion || !reader.payload || !reader.signature)
            return std::nullopt;
        InboxEntry entry;
        // The signature first: it covers the payload's bytes as they stand.
        entry.trusted = key && key->isValidPayloadSignature(*reader.signature, *reader.payload);
        entry.changes = readChangeList(*reader.payload);
        entry.name = name;
        entry.id = inboxEntryID(name, bytes);
        entry.device = deviceName(reader.device, name);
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

    // What one name gave: whether it was read, and its entry.
    struct Slot {
        bool read = false;
        std::optional<InboxEntry> entry;
    };
    std::vector<Slot> batch;
    qsizetype examined = 0, read = 0, trusted = 0, untrusted = 0;
    for (qsizetype first = 0; first < names.size();) {
        // Each name raises every count by at most one, so the walk surely
        // goes on over this many names: they are read together (opened
        // without following a link or blocking on a FIFO, the size asked on
        // the open descriptor first), then walked in order.
        const qsizetype room = std::min({maxInboxScan - read, maxInboxFiles - trusted, maxInboxExamined - examined});
        if (room <= 0)
            break;
        const qsizetype last = std::min(names.size(), first + room);
        batch.assign(std::size_t(last - first), Slot());
        InboxNames::readEach(*inbox, first, last, maxInboxBytes, [&](qsizetype i, const QByteArray& bytes) {
            Slot& slot = batch[std::size_t(i - first)];
            slot.read = true;
            slot.entry = inboxEntry(names.at(i), bytes, key);
        });
        for (Slot& slot : batch) {
            ++examined;
            if (!slot.read)
                continue;
            ++read;
            if (!slot.entry)
                continue;
            if (slot.entry->trusted) {
                ++trusted;
                result.push_back(std::move(*slot.entry));
            } else if (untrusted < maxInboxFiles) {
                ++untrusted;
                result.push_back(std::move(*slot.entry));
            }
        }
        first = last;
    }
    return result;
}

} // namespace kelvast::tasks::WorkbenchExchange
