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

/// The inbox entry of one file's bytes; absent for a file that does not
/// decode or has another version.
std::optional<InboxEntry> entryOf(const QString& name, const QByteArray& bytes)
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
    for (auto it = file.fulfilled.cbegin(); it != file.fulfilled.cend(); ++it) {
        // UUID text in either letter case (as json::decodeUuid reads it); a
        // key that is none is dropped alone.
        const QUuid id = it.key().size() == 36 ? QUuid::fromString(it.key()) : QUuid();
        if (id.isNull() && it.key() != QLatin1String("00000000-0000-0000-0000-000000000000"))
            continue;
        // Two keys for one wish (letter case): the earlier tick counts.
        const auto known = entry.fulfilled.constFind(id);
        if (known == entry.fulfilled.cend() || it.value() < *known)
            entry.fulfilled.insert(id, it.value());
    }
    return entry;
}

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
    for (const QString& name : std::as_const(names)) {
        QByteArray bytes;
        try {
            bytes = inbox->folder.read(name, maxInboxFileBytes);
        } catch (const std::exception&) {
            continue;
        }
        if (auto entry = detail_shotwishexchange::entryOf(name, bytes))
            result.push_back(std::move(*entry));
    }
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
