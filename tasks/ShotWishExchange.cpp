#include "tasks/ShotWishExchange.h"

#include "files/InboxNames.h"
#include "files/SafeReader.h"
#include "files/SafeWriter.h"

#include "core/OptionalHash.h"
#include "core/QuickXorHash.h"
#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kelvast::tasks::ShotWishExchange {

namespace detail_shotwishexchange {

void writeWish(team::TeamJsonWriter& writer, const Wish& wish)
{
    writer.beginObject();
    if (wish.adventureID) {
        writer.key("adventureID");
        writer.string(*wish.adventureID);
    }
    writer.key("created");
    writer.date(wish.created);
    writer.key("id");
    writer.uuid(wish.id);
    if (wish.place) {
        writer.key("place");
        writer.string(*wish.place);
    }
    if (wish.project) {
        writer.key("project");
        writer.string(*wish.project);
    }
    writer.key("requestedBy");
    writer.string(wish.requestedBy);
    writer.key("text");
    writer.string(wish.text);
    writer.key("waiting");
    writer.strings(wish.waiting);
    writer.endObject();
}

Wish readWish(const Json& value)
{
    namespace form = WorkbenchExchange::form;
    json::requireObject(value);
    Wish wish;
    wish.adventureID = form::decodeOptionalText(value, "adventureID");
    wish.created = form::decodeDate(json::required(value, "created"));
    wish.id = json::decodeUuid(json::required(value, "id"));
    wish.place = form::decodeOptionalText(value, "place");
    wish.project = form::decodeOptionalText(value, "project");
    wish.requestedBy = form::decodeText(json::required(value, "requestedBy"));
    wish.text = form::decodeText(json::required(value, "text"));
    const Json& waiting = json::required(value, "waiting");
    form::requireArray(waiting);
    for (const Json& line : waiting)
        wish.waiting.push_back(form::decodeText(line));
    return wish;
}

/// Takes the tick `date` of the wish whose id is the text `key`: UUID text
/// in either letter case (as json::decodeUuid reads it); a key that is none
/// is dropped alone. Of two keys for one wish (letter case) the earlier tick
/// counts.
void addTick(QMap<QUuid, QDateTime>& ticks, QAnyStringView key, const QDateTime& date)
{
    // QUuid reads nothing but its 36 ASCII characters.
    if (key.size() != 36)
        return;
    const QUuid id = QUuid::fromString(key);
    if (id.isNull() && QAnyStringView::compare(key, QLatin1String("00000000-0000-0000-0000-000000000000")) != 0)
        return;
    const auto known = ticks.constFind(id);
    if (known == ticks.cend() || date < *known)
        ticks.insert(id, date);
}

/// The inbox entry of one file's bytes read through a document tree; absent
/// for a file that does not decode or has another version. The reading for
/// files whose members stand in an order the event reader does not take.
std::optional<InboxEntry> entryFromTree(const QString& name, const QByteArray& bytes)
{
    InboxFile file;
    try {
        file = InboxFile::decode(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (file.version != version)
        return std::nullopt;
    InboxEntry entry{name, name + QLatin1Char('#') + QuickXorHash::hash(bytes).hex(), {}};
    for (auto it = file.fulfilled.cbegin(); it != file.fulfilled.cend(); ++it)
        addTick(entry.fulfilled, it.key(), it.value());
    return entry;
}

/// Reads an inbox file straight from nlohmann's JSON events into the ticks,
/// without a document tree: an inbox holds thousands of small files, and
/// building and freeing each one's tree cost more than reading it.
///
/// It answers as the tree reading does for every file whose keys stand in
/// strictly ascending byte order where it looks at them (the root's
/// "fulfilled" and "version" once each, the ticks ascending), which is how
/// every writer of the exchange form writes them. For any other order two
/// equal keys could be hidden, where the last one wins and may mend an
/// earlier wrong value, so the reader reports `reorder` and the caller reads
/// the file through the tree. Unknown keys are passed over with any value.
class InboxFileReader final : public nlohmann::json_sax<Json> {
public:
    QMap<QUuid, QDateTime> ticks;
    /// The file needs the tree reading (see above).
    bool reorder = false;

    /// Whether the whole file was a version-1 inbox file.
    bool accepted() const { return !m_wrong && m_fulfilled && m_version && *m_version == ShotWishExchange::version; }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t value) override { return number(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return number(Json(value)); }
    bool binary(binary_t&) override { return scalar(); }
    bool string(string_t& value) override
    {
        if (m_skip > 0 || m_depth != 2)
            return scalar();
        tick(value);
        return true;
    }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& value) override
    {
        if (m_skip > 0)
            return true;
        if (m_depth == 1) {
            m_member = value == "fulfilled" ? Member::fulfilled : value == "version" ? Member::version : Member::other;
            if (m_member == Member::fulfilled)
                noteSecond(m_sawFulfilled);
            else if (m_member == Member::version)
                noteSecond(m_sawVersion);
        } else if (m_depth == 2) {
            // Ascending keys cannot repeat one.
            if (m_hasPrevious && !(m_previous < value))
                reorder = true;
            m_previous.assign(value);
            m_hasPrevious = true;
        }
        // The tree reading takes over: no need to read further.
        return !reorder;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Member { other, fulfilled, version };

    void noteSecond(bool& seen)
    {
        if (seen)
            reorder = true;
        seen = true;
    }
    /// A value the reader does not take apart, at any place.
    bool scalar()
    {
        if (m_skip > 0)
            return true;
        if (m_depth == 0)
            m_wrong = true; // a root that is no object
        else if (m_depth == 1 && m_member == Member::fulfilled)
            m_wrong = true; // "fulfilled" that is no object
        else if (m_depth == 1 && m_member == Member::version)
            m_wrong = true; // "version" that is no number
        else if (m_depth == 2)
            m_wrong = true; // a tick that is no text
        return true;
    }
    bool number(const Json& value)
    {
        if (m_skip == 0 && m_depth == 1 && m_member == Member::version) {
            m_version = json::wholeNumber(value);
            if (!m_version)
                m_wrong = true;
            return true;
        }
        return scalar();
    }
    void tick(const std::string& text)
    {
        const std::optional<QDateTime> date = WorkbenchExchange::form::dateFromText(std::string_view(text));
        if (!date) {
            m_wrong = true;
            return;
        }
        addTick(ticks, QUtf8StringView(m_previous), *date);
    }
    bool open(bool object)
    {
        if (m_skip > 0) {
            ++m_skip;
            return true;
        }
        // Only the root object and "fulfilled" are taken apart; any other
        // object or array is passed over whole.
        const bool enter = m_depth == 0 ? object : m_depth == 1 && m_member == Member::fulfilled && object;
        if (!enter) {
            scalar();
            m_skip = 1;
            return true;
        }
        if (m_depth == 1)
            m_fulfilled = true;
        ++m_depth;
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
    bool m_wrong = false;
    bool m_fulfilled = false;
    bool m_sawFulfilled = false;
    bool m_sawVersion = false;
    std::optional<qint64> m_version;
    std::string m_previous;
    bool m_hasPrevious = false;
};

} // namespace detail_shotwishexchange

Source::Source(ShotRequest request, std::optional<QString> project, QStringList waiting)
    : request(std::move(request)), project(std::move(project)), waiting(std::move(waiting))
{}

size_t qHash(const Wish& w, size_t seed) noexcept
{
    seed = qHashMulti(seed, w.id, w.text);
    seed = hashOptional(w.place, seed);
    seed = hashOptional(w.adventureID, seed);
    seed = qHashMulti(seed, w.requestedBy, w.created);
    seed = hashOptional(w.project, seed);
    return qHashMulti(seed, w.waiting);
}

Sheet::Sheet(QDateTime writtenAt, QList<Wish> wishes) : writtenAt(std::move(writtenAt)), wishes(std::move(wishes))
{}

QByteArray Sheet::encode() const
{
    team::TeamJsonWriter writer = WorkbenchExchange::form::writer();
    writer.beginObject();
    writer.key("version");
    writer.integer(version);
    writer.key("wishes");
    writer.beginArray();
    for (const Wish& wish : wishes)
        detail_shotwishexchange::writeWish(writer, wish);
    writer.endArray();
    writer.key("writtenAt");
    writer.date(writtenAt);
    writer.endObject();
    return writer.take();
}

Sheet Sheet::decode(const QByteArray& bytes)
{
    const Json json = WorkbenchExchange::form::parse(bytes);
    json::requireObject(json);
    Sheet sheet;
    sheet.version = json::decodeInt64(json::required(json, "version"));
    const Json& wishes = json::required(json, "wishes");
    WorkbenchExchange::form::requireArray(wishes);
    for (const Json& wish : wishes)
        sheet.wishes.push_back(detail_shotwishexchange::readWish(wish));
    sheet.writtenAt = WorkbenchExchange::form::decodeDate(json::required(json, "writtenAt"));
    return sheet;
}

size_t qHash(const Sheet& sheet, size_t seed) noexcept
{
    return qHashMulti(seed, sheet.version, sheet.writtenAt, sheet.wishes);
}

QByteArray InboxFile::encode() const
{
    team::TeamJsonWriter writer = WorkbenchExchange::form::writer();
    // The writer wants its keys in byte order and alive until the next key.
    std::vector<std::pair<std::string, QDateTime>> members;
    for (auto it = fulfilled.cbegin(); it != fulfilled.cend(); ++it)
        members.emplace_back(it.key().toStdString(), it.value());
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    writer.beginObject();
    writer.key("fulfilled");
    writer.beginObject();
    for (const auto& [key, date] : members) {
        writer.key(key);
        writer.date(date);
    }
    writer.endObject();
    writer.key("version");
    writer.integer(version);
    writer.endObject();
    return writer.take();
}

InboxFile InboxFile::decode(const QByteArray& bytes)
{
    const Json json = WorkbenchExchange::form::parse(bytes);
    json::requireObject(json);
    InboxFile file;
    const Json& fulfilled = json::required(json, "fulfilled");
    json::requireObject(fulfilled);
    for (auto it = fulfilled.begin(); it != fulfilled.end(); ++it)
        file.fulfilled.insert(QString::fromStdString(it.key()), WorkbenchExchange::form::decodeDate(it.value()));
    file.version = json::decodeInt64(json::required(json, "version"));
    return file;
}

size_t qHash(const InboxEntry& entry, size_t seed) noexcept
{
    seed = qHashMulti(seed, entry.name, entry.id);
    for (auto it = entry.fulfilled.cbegin(); it != entry.fulfilled.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

QString InvalidName::message() const
{
    return QStringLiteral("„%1“ ist kein erlaubter Name für eine Datei im Eingang der Shot-Wünsche.").arg(name);
}

Sheet sheet(const QList<Source>& sources, const QDateTime& at)
{
    std::vector<const Source*> pending;
    for (const Source& source : sources)
        if (!source.request.isFulfilled())
            pending.push_back(&source);
    std::stable_sort(pending.begin(), pending.end(), [](const Source* a, const Source* b) {
        if (a->request.created != b->request.created)
            return a->request.created < b->request.created;
        return unicode::compareCodePoints(a->request.text, b->request.text) < 0;
    });
    QList<Wish> wishes;
    wishes.reserve(qsizetype(pending.size()));
    for (const Source* source : pending) {
        const ShotRequest& r = source->request;
        wishes.push_back(
            {r.id, r.text, r.place, r.adventureID, r.requestedBy, r.created, source->project, source->waiting});
    }
    return Sheet(at, std::move(wishes));
}

bool writeSheet(const Sheet& sheet, const QString& library)
{
    const QByteArray bytes = sheet.encode();
    std::optional<Sheet> old;
    try {
        old = Sheet::decode(SafeReader::readFile(library, QString::fromLatin1(sheetPath), maxSheetBytes));
    } catch (const std::exception&) {
    }
    // Compared as the file holds them: the file keeps whole seconds, while a
    // wish may have been created with a fraction of a second.
    if (old && old->version == version && old->wishes == Sheet::decode(bytes).wishes)
        return false;
    SafeWriter::replaceFile(library, QString::fromLatin1(sheetPath), bytes);
    return true;
}

std::optional<Sheet> readSheet(const QString& library)
{
    return WorkbenchExchange::form::readFile<Sheet>(library, sheetPath, maxSheetBytes, version);
}

QString inboxName(const QString& device, const QDateTime& at)
{
    return InboxNames::fileName(device, at);
}

void writeInbox(const QMap<QUuid, QDateTime>& fulfilled, const QString& name, const QString& library)
{
    if (!InboxNames::isAllowed(name))
        throw InvalidName(name);
    InboxFile file;
    for (auto it = fulfilled.cbegin(); it != fulfilled.cend(); ++it)
        file.fulfilled.insert(json::uuidText(it.key()), it.value());
    SafeWriter::replaceFile(library, QString::fromLatin1(inboxFolder) + QLatin1Char('/') + name, file.encode());
}

std::optional<InboxEntry> inboxEntry(const QString& name, const QByteArray& bytes)
{
    detail_shotwishexchange::InboxFileReader reader;
    if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader) && !reader.reorder)
        return std::nullopt;
    if (reader.reorder)
        return detail_shotwishexchange::entryFromTree(name, bytes);
    if (!reader.accepted())
        return std::nullopt;
    return InboxEntry{name, name + QLatin1Char('#') + QuickXorHash::hash(bytes).hex(), std::move(reader.ticks)};
}

QList<InboxEntry> inboxEntries(const QString& library)
{
    QList<InboxEntry> result;
    std::optional<InboxNames::Opened> inbox = InboxNames::open(library, QString::fromLatin1(inboxFolder));
    if (!inbox)
        return result;
    QStringList& names = inbox->names;
    // The rest waits for a later reading.
    if (names.size() > maxInboxFilesPerRead)
        names.resize(maxInboxFilesPerRead);
    // Each file's entry in its name's place, whichever thread read it.
    std::vector<std::optional<InboxEntry>> read(std::size_t(names.size()));
    InboxNames::readEach(*inbox, 0, names.size(), maxInboxFileBytes, [&](qsizetype i, const QByteArray& bytes) {
        try {
            read[std::size_t(i)] = inboxEntry(names.at(i), bytes);
        } catch (const std::exception&) {
        }
    });
    result.reserve(names.size());
    for (std::optional<InboxEntry>& entry : read)
        if (entry)
            result.push_back(std::move(*entry));
    return result;
}

Marks marksToApply(const QList<InboxEntry>& entries, const QSet<QString>& applied)
{
    Marks result;
    for (const InboxEntry& entry : entries) {
        if (applied.contains(entry.id))
            continue;
        result.entryIDs.insert(entry.id);
        for (auto it = entry.fulfilled.cbegin(); it != entry.fulfilled.cend(); ++it) {
            const auto known = result.marks.constFind(it.key());
            if (known == result.marks.cend() || it.value() < *known)
                result.marks.insert(it.key(), it.value());
        }
    }
    return result;
}

QList<Wish> open(const Sheet& sheet, const QSet<QUuid>& checked)
{
    QList<Wish> result;
    for (const Wish& wish : sheet.wishes)
        if (!checked.contains(wish.id))
            result.push_back(wish);
    return result;
}

QList<Wish> checked(const Sheet& sheet, const QSet<QUuid>& checkedIDs)
{
    QList<Wish> result;
    for (const Wish& wish : sheet.wishes)
        if (checkedIDs.contains(wish.id))
            result.push_back(wish);
    return result;
}

} // namespace kelvast::tasks::ShotWishExchange
