/*
 * Turns a Sheet into its JSON bytes and back, answers lookups on it, and keeps the copy in the
 * library folder up to date. The encoder remembers where the two dates stand in its output, so
 * writeSheet can compare a new sheet with the file on disk byte for byte, dates aside, and decodes
 * the file only when it has another layout. Unchanged content is rewritten only after the
 * heartbeat interval and then keeps its old writtenAt, while checkedAt moves on. The shortcut
 * holds only as long as equal content gives equal bytes, so member order and layout in the encoder
 * must stay fixed.
 */
#include "tasks/WorkbenchExchangeSheet.h"

#include "tasks/WorkbenchExchangeForm.h"

#include "files/SafeReader.h"
#include "files/SafeWriter.h"

#include "core/DistantDates.h"
#include "core/OptionalHash.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace kelvast::tasks::WorkbenchExchange {

namespace detail_workbench_sheet {

/// Where a date value stands in the encoded bytes (its text, without quotes).
struct Window {
    // Stays at -1 when the date was not written; sameContentDates tests for that.
    qsizetype offset = -1;
    qsizetype length = 0;
};

/// The sheet's bytes and where its two dates stand in them.
struct Encoded {
    // The windows are offsets into these bytes, so they hold only while nothing before them
    // changes its length.
    QByteArray bytes;
    Window checkedAt;
    Window writtenAt;
};

Window writeDate(team::TeamJsonWriter& writer, const QDateTime& date)
{
    const qsizetype before = writer.size();
    writer.date(date);
    // The date goes out as a quoted string, so its text starts one byte later and is two bytes
    // shorter than what was added. If the size grows from 100 to 122, the window is offset 101,
    // length 20.
    return Window{before + 1, writer.size() - before - 2};
}

void writeEntry(team::TeamJsonWriter& writer, const Entry& entry)
{
    writer.beginObject();
    writer.key("assignment");
    writeJson(writer, entry.assignment);
    writer.key("isTeam");
    writer.boolean(entry.isTeam);
    // personName comes before project because keys must go out sorted; the Entry constructor takes
    // the two the other way round.
    if (entry.personName) {
        writer.key("personName");
        writer.string(*entry.personName);
    }
    if (entry.project) {
        writer.key("project");
        writer.string(*entry.project);
    }
    writer.endObject();
}

void writeLine(team::TeamJsonWriter& writer, const StockLine& line)
{
    writer.beginObject();
    if (line.link) {
        writer.key("link");
        writer.string(line.link->toString(QUrl::FullyEncoded));
    }
    writer.key("path");
    writer.string(line.path.string());
    writer.key("text");
    writer.string(line.text);
    writer.endObject();
}

void writeVersions(team::TeamJsonWriter& writer, const QMap<QString, qint64>& versions)
{
    // Keys sorted by their UTF-8 bytes (the map's own order is by UTF-16
    // units, which differs above U+FFFF); the texts stay alive while the
    // writer checks the order.
    std::vector<std::pair<std::string, qint64>> members;
    members.reserve(size_t(versions.size()));
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        members.emplace_back(it.key().toStdString(), it.value());
    // std::string compares its bytes as unsigned values, which gives UTF-8 order. U+FF5E starts
    // with 0xEF and sorts before U+1F600, which starts with 0xF0, while in UTF-16 the latter's
    // surrogate 0xD83D would come first.
    std::sort(members.begin(), members.end());
    writer.beginObject();
    for (const auto& [key, count] : members) {
        writer.key(key);
        writer.integer(count);
    }
    writer.endObject();
}

// The members are written in sorted order by hand, so a new one has to go in at its sorted place.
// Two other functions build on this order: hasWriterLayout expects appliedInbox first and
// writtenAt last, and sameContentDates expects checkedAt before writtenAt.
Encoded encode(const Sheet& sheet)
{
    team::TeamJsonWriter writer = form::writer();
    Encoded result;
    writer.beginObject();
    writer.key("appliedInbox");
    writer.strings(sheet.appliedInbox);
    writer.key("brands");
    writer.beginArray();
    for (const BrandProfile& brand : sheet.brands)
        writeJson(writer, brand);
    writer.endArray();
    if (sheet.checkedAt) {
        writer.key("checkedAt");
        result.checkedAt = writeDate(writer, *sheet.checkedAt);
    }
    writer.key("drafts");
    writer.beginArray();
    for (const ContentDraft& draft : sheet.drafts)
        writeJson(writer, draft);
    writer.endArray();
    writer.key("entries");
    writer.beginArray();
    for (const Entry& entry : sheet.entries)
        writeEntry(writer, entry);
    writer.endArray();
    writer.key("hasWorkSide");
    writer.boolean(sheet.hasWorkSide);
    writer.key("me");
    writer.string(sheet.me);
    if (sheet.pairingCheck) {
        writer.key("pairingCheck");
        form::writeBytes(writer, *sheet.pairingCheck);
    }
    writer.key("sharesTeam");
    writer.boolean(sheet.sharesTeam);
    writer.key("unsplash");
    writer.beginArray();
    for (const StockLine& line : sheet.unsplash)
        writeLine(writer, line);
    writer.endArray();
    writer.key("version");
    writer.integer(sheet.version);
    writer.key("versions");
    writeVersions(writer, sheet.versions);
    writer.key("writtenAt");
    result.writtenAt = writeDate(writer, sheet.writtenAt);
    writer.endObject();
    result.bytes = writer.take();
    return result;
}

Entry readEntry(const Json& value)
{
    json::requireObject(value);
    return Entry(Assignment::read(json::required(value, "assignment")),
                 form::decodeBool(json::required(value, "isTeam")), form::decodeOptionalText(value, "project"),
                 form::decodeOptionalText(value, "personName"));
}

// A bad path or text throws and so makes the whole sheet unreadable, while a bad link only costs
// the line its link.
StockLine readLine(const Json& value)
{
    json::requireObject(value);
    const QString pathText = form::decodeText(json::required(value, "path"));
    const auto path = RelativePath::make(pathText);
    if (!path)
        throw DecodingError(QStringLiteral("Kein gültiger relativer Pfad: ") + pathText);
    QString text = form::decodeText(json::required(value, "text"));
    // A link that is no URL (or no text at all) leaves the line without one.
    std::optional<QUrl> link;
    // The type is tested here instead of calling decodeText, which would throw for a link that is
    // a number or a list.
    if (const Json* linkValue = json::optionalMember(value, "link"); linkValue && linkValue->is_string()) {
        const QUrl url(linkValue->get<QString>(), QUrl::StrictMode);
        if (url.isValid())
            link = url;
    }
    // The constructor filters once more: a valid URL that isUnsplashLink refuses is dropped here
    // too.
    return StockLine(*path, std::move(text), std::move(link));
}

/// Every element of the array member, read by `read`.
template <typename T, typename Read> QList<T> readList(const Json& array, Read read)
{
    // An exception from one element ends the whole read; no partial list is returned.
    form::requireArray(array);
    QList<T> list;
    list.reserve(qsizetype(array.size()));
    for (const Json& element : array)
        list.push_back(read(element));
    return list;
}

/// Whether the bytes have the layout `encode` gives a sheet: its first
/// and its last member where `encode` puts them. Such a file holds the
/// content of a sheet exactly when its bytes are that sheet's bytes apart
/// from the two dates, as `encode` writes equal content as equal bytes.
bool hasWriterLayout(const QByteArray& bytes)
{
    // Only the two ends are looked at. A last date with an offset such as "+02:00" fails the test,
    // and the file is then compared by decoding it.
    return bytes.startsWith("{\n  \"appliedInbox\": ") && bytes.endsWith("Z\"\n}");
}

/// The file's two dates (writtenAt, checkedAt) when its bytes are exactly
/// those of `encoded` outside the two date texts, which must be dates of
/// the exchange form; else absent.
std::optional<std::pair<QDateTime, QDateTime>> sameContentDates(const Encoded& encoded, const QByteArray& disk)
{
    const QByteArray& bytes = encoded.bytes;
    const Window first = encoded.checkedAt;
    const Window last = encoded.writtenAt;
    // Equal sizes keep the comparisons below inside both buffers. The other tests refuse an
    // encoding without checkedAt and windows that are out of order, which would make a range
    // negative.
    if (disk.size() != bytes.size() || first.offset < 0 || last.offset < first.offset + first.length)
        return std::nullopt;
    const auto same = [&](qsizetype from, qsizetype to) {
        return std::memcmp(bytes.constData() + from, disk.constData() + from, size_t(to - from)) == 0;
    };
    // Three stretches must match: before the first date, between the dates, and after the second.
    // With windows of 20 bytes at 101 and 5000, these are 0 to 101, 121 to 5000, and 5020 to the
    // end.
    if (!same(0, first.offset) || !same(first.offset + first.length, last.offset)
        || !same(last.offset + last.length, bytes.size()))
        return std::nullopt;
    const auto checkedAt = form::dateFromText(QString::fromLatin1(disk.mid(first.offset, first.length)));
    const auto writtenAt = form::dateFromText(QString::fromLatin1(disk.mid(last.offset, last.length)));
    if (!checkedAt || !writtenAt)
        return std::nullopt;
    // writtenAt goes first in the pair, although checkedAt stands first in the file.
    return std::pair(*writtenAt, *checkedAt);
}

} // namespace detail_workbench_sheet

// ---------------------------------------------------------------------------
// Entry and StockLine

Entry::Entry(Assignment assignment, bool isTeam, std::optional<QString> project, std::optional<QString> personName)
    : assignment(std::move(assignment)), isTeam(isTeam), project(std::move(project)), personName(std::move(personName))
{}

size_t qHash(const Entry& entry, size_t seed) noexcept
{
    seed = qHashMulti(seed, entry.assignment, entry.isTeam);
    seed = hashOptional(entry.project, seed);
    return hashOptional(entry.personName, seed);
}

StockLine::StockLine(RelativePath path, QString text, std::optional<QUrl> link)
    : path(std::move(path)), text(std::move(text))
{
    // A refused link is no error: the line is kept, just without a link.
    if (link && isUnsplashLink(*link))
        this->link = std::move(link);
}

bool StockLine::isUnsplashLink(const QUrl& link)
{
    if (link.scheme().toLower() != QLatin1String("https"))
        return false;
    const QString host = link.host(QUrl::FullyEncoded).toLower();
    const QString domain = unsplashDomain();
    // The added dot limits the suffix match to real subdomains; a host that merely ends in the
    // same letters does not match.
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

bool StockLine::operator==(const StockLine& other) const
{
    return path.string() == other.path.string() && text == other.text && link == other.link;
}

size_t qHash(const StockLine& line, size_t seed) noexcept
{
    return hashOptional(line.link, qHashMulti(seed, line.path.string(), line.text));
}

// ---------------------------------------------------------------------------
// Sheet

Sheet::Sheet(QDateTime writtenAt, QString me, bool hasWorkSide, QList<Entry> entries, const QList<BrandProfile>& brands,
             const QList<ContentDraft>& drafts, QMap<QString, qint64> versions, QList<StockLine> unsplash,
             QStringList appliedInbox, bool sharesTeam)
    : writtenAt(std::move(writtenAt)), sharesTeam(sharesTeam), me(std::move(me)), hasWorkSide(hasWorkSide),
      versions(std::move(versions)), unsplash(std::move(unsplash)), appliedInbox(std::move(appliedInbox))
{
    // Archived entries, archived brands and drafts that are not open are left out here. decode
    // sets the members directly and does not pass through this filter, so a decoded sheet holds
    // whatever its file lists.
    entries.removeIf([](const Entry& entry) { return entry.assignment.archived; });
    this->entries = std::move(entries);
    for (const BrandProfile& brand : brands)
        if (!brand.archived)
            this->brands.push_back(brand);
    for (const ContentDraft& draft : drafts)
        if (draft.state() == DraftState::open)
            this->drafts.push_back(draft);
}

// Both dates are set to fixed values so that comparing two results ignores when the sheets were
// written or checked. Every other member still counts, the pairing check and version included.
Sheet Sheet::content() const
{
    Sheet copy = *this;
    copy.writtenAt = distantPast();
    copy.checkedAt.reset();
    return copy;
}

QDateTime Sheet::lastSeen() const
{
    // With writtenAt 08:00 and checkedAt 08:30 this is 08:30; an absent or older checkedAt gives
    // writtenAt.
    return checkedAt && *checkedAt > writtenAt ? *checkedAt : writtenAt;
}

qint64 Sheet::openCount() const
{
    return std::count_if(entries.cbegin(), entries.cend(),
                         [](const Entry& e) { return e.assignment.status != AssignmentStatus::posted; });
}

std::optional<Entry> Sheet::entry(const QUuid& assignmentID) const
{
    for (const Entry& e : entries)
        if (e.assignment.id == assignmentID)
            return e;
    return std::nullopt;
}

std::optional<BrandProfile> Sheet::brand(const std::optional<QUuid>& brandID) const
{
    if (!brandID)
        return std::nullopt;
    for (const BrandProfile& b : brands)
        if (b.id == *brandID)
            return b;
    return std::nullopt;
}

qint64 Sheet::versionsOf(const RelativePath& path) const
{
    // A path without an entry gives 0, the same as a stored 0, and the lookup adds nothing to the
    // map.
    return versions.value(path.string(), 0);
}

std::optional<StockLine> Sheet::unsplashFor(const RelativePath& path) const
{
    for (const StockLine& line : unsplash)
        if (line.path.string() == path.string())
            return line;
    return std::nullopt;
}

// There are three answers: absent when the sheet carries no pairing check, true when the key fits,
// false when it does not. Callers must look at the value inside, as an optional holding false
// still tests as true.
std::optional<bool> Sheet::pairs(const PairingKey& key) const
{
    if (!pairingCheck)
        return std::nullopt;
    return key.matches(*pairingCheck);
}

QByteArray Sheet::encode() const
{
    return detail_workbench_sheet::encode(*this).bytes;
}

// The version is read but not judged here; readSheet and writeSheet compare it themselves. Members
// read with optionalMember keep their defaults when missing, while a missing required one or a
// wrong type throws.
Sheet Sheet::decode(const QByteArray& bytes)
{
    using namespace detail_workbench_sheet;
    const Json root = form::parse(bytes);
    json::requireObject(root);
    Sheet sheet;
    sheet.version = json::decodeInt64(json::required(root, "version"));
    sheet.writtenAt = form::decodeDate(json::required(root, "writtenAt"));
    if (const Json* checkedAt = json::optionalMember(root, "checkedAt"))
        sheet.checkedAt = form::decodeDate(*checkedAt);
    if (const Json* sharesTeam = json::optionalMember(root, "sharesTeam"))
        sheet.sharesTeam = form::decodeBool(*sharesTeam);
    sheet.me = form::decodeText(json::required(root, "me"));
    sheet.hasWorkSide = form::decodeBool(json::required(root, "hasWorkSide"));
    sheet.entries = readList<Entry>(json::required(root, "entries"), readEntry);
    sheet.brands = readList<BrandProfile>(json::required(root, "brands"), BrandProfile::read);
    sheet.drafts = readList<ContentDraft>(json::required(root, "drafts"), ContentDraft::read);
    if (const Json* versions = json::optionalMember(root, "versions")) {
        json::requireObject(*versions);
        for (auto it = versions->begin(); it != versions->end(); ++it)
            sheet.versions.insert(QString::fromStdString(it.key()), json::decodeInt64(it.value()));
    }
    if (const Json* unsplash = json::optionalMember(root, "unsplash"))
        sheet.unsplash = readList<StockLine>(*unsplash, readLine);
    if (const Json* applied = json::optionalMember(root, "appliedInbox"))
        sheet.appliedInbox = readList<QString>(*applied, form::decodeText);
    if (const Json* check = json::optionalMember(root, "pairingCheck"))
        sheet.pairingCheck = form::decodeBytes(*check);
    return sheet;
}

size_t qHash(const Sheet& sheet, size_t seed) noexcept
{
    seed = qHashMulti(seed, sheet.version, sheet.writtenAt);
    seed = hashOptional(sheet.checkedAt, seed);
    seed = qHashMulti(seed, sheet.sharesTeam, sheet.me, sheet.hasWorkSide, sheet.entries, sheet.brands, sheet.drafts);
    // QMap iterates in key order, so equal maps feed the hash in the same sequence however they
    // were filled.
    for (auto it = sheet.versions.cbegin(); it != sheet.versions.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    seed = qHashMulti(seed, sheet.unsplash, sheet.appliedInbox);
    return hashOptional(sheet.pairingCheck, seed);
}

// ---------------------------------------------------------------------------
// The file

bool writeSheet(const Sheet& sheet, const QString& library)
{
    using namespace detail_workbench_sheet;
    const QDateTime stamp = sheet.checkedAt.value_or(sheet.writtenAt);
    Sheet written = sheet;
    // Setting checkedAt in every case gives the encoding both date windows; without the first one,
    // sameContentDates would never match.
    written.checkedAt = stamp;
    Encoded encoded = encode(written);

    // The file on disk, as a reader would take it: a missing, refused,
    // oversized or unreadable file counts as no sheet.
    std::optional<QByteArray> disk;
    try {
        disk = SafeReader::readFile(library, QString::fromLatin1(sheetPath), maxSheetBytes);
    } catch (const std::exception&) {
    }
    // When the file has the encoder's layout but other content, neither branch below applies: the
    // new sheet is written at once with its own writtenAt, whatever the heartbeat.
    if (disk) {
        if (const auto dates = sameContentDates(encoded, *disk)) {
            // The usual case: the file this function wrote, compared byte for
            // byte without decoding it.
            const auto& [oldWrittenAt, oldCheckedAt] = *dates;
            // With the later file date at 08:30:00 and a heartbeat of 900 seconds, a stamp of
            // 08:44:59 writes nothing and 08:45:00 rewrites the file. A stamp older than the
            // file's dates writes nothing either.
            if (stamp < std::max(oldWrittenAt, oldCheckedAt).addSecs(heartbeat))
                return false;
            // Unchanged content keeps the time it last changed: the file's own
            // text, which is the same length as the date it stands for.
            const Window w = encoded.writtenAt;
            // The windows fit both buffers because sameContentDates has matched their sizes. Only
            // writtenAt is copied back; checkedAt keeps the new stamp, which restarts the
            // interval.
            std::memcpy(encoded.bytes.data() + w.offset, disk->constData() + w.offset, size_t(w.length));
        } else if (!hasWriterLayout(*disk)) {
            // A file in another form (written by hand or by another program)
            // is compared by what it holds.
            std::optional<Sheet> old;
            try {
                // If decoding throws, old stays absent and the file is replaced like a missing
                // one.
                old = Sheet::decode(*disk);
            } catch (const std::exception&) {
            }
            if (old && old->version == version && old->content() == written.content()) {
                if (stamp < old->lastSeen().addSecs(heartbeat))
                    return false;
                // The old date may stand at another place or in offset form in that file, so its
                // bytes cannot be copied over; the sheet is encoded again instead.
                written.writtenAt = old->writtenAt;
                encoded = encode(written);
            }
        }
    }
    // Nothing is caught here: an exception from the write reaches the caller, and true is returned
    // only once the call has come back.
    SafeWriter::replaceFile(library, QString::fromLatin1(sheetPath), encoded.bytes);
    return true;
}

std::optional<Sheet> readSheet(const QString& library)
{
    return form::readFile<Sheet>(library, sheetPath, maxSheetBytes, version);
}

} // namespace kelvast::tasks::WorkbenchExchange
