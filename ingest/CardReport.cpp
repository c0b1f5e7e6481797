/*
 * Builds the backup report of one card and turns it into sentences, a tab-separated text file and
 * JSON. `CardReport::make` joins the check results with the tables of the session and gives each
 * card file one row with one outcome. The other methods only read those rows: `summary` counts
 * them, `remainderSentence` picks the most pressing group, and `textUtf8` writes the whole text
 * that `save` and `saveAs` put on disk. What an outcome means, its stored name, label and sort
 * position, comes from the single table kOutcomes. Text from outside passes through `visible` or
 * `cell` before it is shown, so that a name cannot break lines or columns.
 */
#include "ingest/CardReport.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/Unicode.h"
#include "files/Posix.h"
#include "platform/LargeBuffer.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace kelvast {

namespace detail_cardreport {

// `stored` is the name used in JSON, `label` the German text of the report. `verified` and
// `onlyOnCard` are never both true; `unchecked` has neither. `position` orders the list of files
// that are only on the card, smallest first.
struct OutcomeRow {
    CardReport::Outcome outcome;
    const char* stored;
    const char* label;
    bool verified;
    bool onlyOnCard;
    int position;
};

// `stored` is read back by `outcomeFromString`, so changing one makes reports saved with it
// unreadable. The entry at index 3, `missing`, is the fallback of `rowOf` and `label`; whoever
// reorders the table must adjust both.
const OutcomeRow kOutcomes[] = {
    {CardReport::Outcome::copied, "copied", "kopiert und geprüft", true, false, 7},
    {CardReport::Outcome::compared, "compared", "lag schon da, Inhalt gleich", true, false, 7},
    {CardReport::Outcome::unchecked, "unchecked", "liegt da, Inhalt noch nicht verglichen", false, false, 6},
    {CardReport::Outcome::missing, "missing", "noch nicht gesichert", false, true, 5},
    {CardReport::Outcome::different, "different", "Datei in der Bibliothek weicht ab", false, true, 3},
    {CardReport::Outcome::unreadable, "unreadable", "ließ sich nicht vergleichen", false, true, 4},
    {CardReport::Outcome::link, "link", "Verknüpfung, bleibt auf der Karte", false, true, 0},
    {CardReport::Outcome::blocked, "blocked", "nicht lesbar, bleibt auf der Karte", false, true, 1},
    {CardReport::Outcome::nameClash, "nameClash", "heißt wie eine andere Aufnahme, bleibt auf der Karte", false, true,
     2},
};

// A value outside the table is treated as `missing`, the cautious reading: not verified and only
// on the card.
const OutcomeRow& rowOf(CardReport::Outcome o)
{
    for (const auto& r : kOutcomes)
        if (r.outcome == o)
            return r;
    return kOutcomes[3];
}

QString n(qint64 value)
{
    return GermanFormat::number(value);
}

char32_t visibleScalar(char32_t c)
{
    if (c <= 0x1F)
        return c + 0x2400;
    // 0x85 must be caught here, before the range 0x80 to 0x9F below would turn this line break
    // into U+FFFD.
    if (c == 0x2028 || c == 0x2029 || c == 0x85)
        return 0x2424;
    if (c == 0x7F)
        return 0x2421;
    if ((c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E
        || c == 0x200F || c == 0x061C)
        return 0xFFFD;
    return c;
}

// Spreadsheets read a cell that begins with one of these signs as a formula. The four hex values
// are the full-width forms of =, +, - and @.
bool isFormulaStart(char32_t c)
{
    switch (c) {
    case U'=':
    case U'+':
    case U'-':
    case U'@':
    case 0xFF1D:
    case 0xFF0B:
    case 0xFF0D:
    case 0xFF20:
        return true;
    default:
        return false;
    }
}

// Writes the shortest text that reads back as the same double, independent of the locale. The
// ending ".0" keeps whole numbers recognisable as fractions: 1500 ms give "1.5", 2000 ms give "2"
// and then "2.0".
QString seconds1970Text(const QDateTime& date)
{
    const double s = double(date.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, s);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

/// What the session's tables say of one card file, while its row is made.
struct Looked {
    // Holds unless a pass of `make` finds something better, so a file that was not looked up never
    // appears as secured.
    CardReport::Outcome outcome = CardReport::Outcome::missing;
    /// Its copy in the library is there (its content check is looked up).
    bool present = false;
    /// Its copy counts as found: neither different nor unreadable.
    bool found = false;
    // These pointers lead into the tables of the input and are valid only while `make` runs. Null
    // means that the table has no entry.
    const CardSafety::ContentCheck* check = nullptr;
    const QDateTime* checkedAt = nullptr;
    const Fingerprint* fingerprint = nullptr;
    // Absent when the place was not compared or the fingerprint is unknown, which is not the same
    // as false.
    std::optional<bool> inBackup;
    std::optional<bool> inOneDrive;
};

/// The report's bytes, written into one buffer that is sized once for the
/// whole text and grows only when a bound was too small.
class Utf8Writer {
public:
    // m_bytes is resized, not reserved, so its size is the room available and m_at is the length
    // written so far. `finish` cuts the one down to the other.
    explicit Utf8Writer(qsizetype bound)
    {
        m_bytes.resize(std::max<qsizetype>(bound, 64));
        m_data = m_bytes.data();
        largebuffer::preferHugePages(m_data, size_t(m_bytes.size()));
    }

    void add(char c)
    {
        room(1);
        m_data[m_at++] = c;
    }

    // Copies bytes unchanged, so the text must already be UTF-8, as the labels are.
    void add(const char* text)
    {
        const size_t size = std::strlen(text);
        room(qsizetype(size));
        std::memcpy(m_data + m_at, text, size);
        m_at += qsizetype(size);
    }

    void add(const QByteArray& bytes)
    {
        room(bytes.size());
        std::memcpy(m_data + m_at, bytes.constData(), size_t(bytes.size()));
        m_at += bytes.size();
    }

    /// Paths and checksums are almost always ASCII: those are copied unit by
    /// unit; the rest of a text with other characters goes through Qt's
    /// encoder.
    void add(QStringView text)
    {
        const char16_t* units = text.utf16();
        const qsizetype size = text.size();
        // Enough for one byte per unit, the ASCII case. The fallback goes through the overload for
        // QByteArray, which makes its own room for the longer encoding.
        room(size);
        // Narrowed in one pass without a branch per unit (the compiler
        // vectorises it); kept only when every unit was ASCII.
        char* out = m_data + m_at;
        // Collects the bits of all units, so one comparison at the end tells whether any was 0x80
        // or above. In that case m_at has not moved, and the encoded text overwrites the bytes
        // written on trial.
        char16_t all = 0;
        for (qsizetype i = 0; i < size; ++i) {
            all |= units[i];
            out[i] = char(units[i]);
        }
        if (all < 0x80)
            m_at += size;
        else
            add(text.toUtf8());
    }

    /// A text of printable ASCII alone is written as it is; anything else
    /// is not written, and the answer is false.
    bool addIfPrintableAscii(QStringView text)
    {
        const char16_t* units = text.utf16();
        const qsizetype size = text.size();
        room(size);
        char* out = m_data + m_at;
        bool other = false;
        for (qsizetype i = 0; i < size; ++i) {
            other |= units[i] < 0x20 || units[i] >= 0x7F;
            out[i] = char(units[i]);
        }
        // The bytes on trial stay behind m_at and are overwritten by the next call, so the caller
        // can simply write the text in another way.
        if (other)
            return false;
        m_at += size;
        return true;
    }

    void add(qint64 value)
    {
        // The longest value, -9223372036854775808, has 20 characters, so to_chars cannot run out
        // of room and its error code needs no test.
        room(24);
        const auto result = std::to_chars(m_data + m_at, m_data + m_at + 24, value);
        m_at = result.ptr - m_data;
    }

    void line(QStringView text)
    {
        add(text);
        add('\n');
    }

    // Gives the buffer away; the writer must not be used afterwards.
    QByteArray finish()
    {
        m_bytes.resize(m_at);
        return std::move(m_bytes);
    }

private:
    // Must be called before every write. Growth at least doubles the buffer, so many small
    // additions stay cheap: with 100 bytes, 90 in use and 50 wanted, it becomes max(200, 140) =
    // 200.
    void room(qsizetype size)
    {
        if (m_at + size <= m_bytes.size())
            return;
        m_bytes.resize(std::max(2 * m_bytes.size(), m_at + size));
        // The resize may have moved the bytes. For the same reason a pointer into the buffer has
        // to be taken after this call, never before.
        m_data = m_bytes.data();
    }

    QByteArray m_bytes;
    char* m_data = nullptr;
    qsizetype m_at = 0;
};

/// The rows that are only on the card, in the order the report lists them:
/// by kind, then by the composed path's scalar values. Each path is
/// composed once, not in every comparison.
std::vector<const CardReport::Row*> onlyOnCardOrder(const QList<CardReport::Row>& rows)
{
    // `row` points into the list passed in, so the result is valid only as long as that list lives
    // unchanged.
    struct Entry {
        int position;
        QString key;
        const CardReport::Row* row;
    };
    std::vector<Entry> entries;
    for (const CardReport::Row& r : rows)
        if (cardreport::isOnlyOnCard(r.outcome))
            entries.push_back({cardreport::onlyOnCardPosition(r.outcome),
                               unicode::isNfc(r.cardPath) ? r.cardPath : unicode::nfc(r.cardPath), &r});
    // The position goes first, so links (0) come before blocked files (1), whatever their paths
    // are.
    const auto before = [](const Entry& a, const Entry& b) {
        if (a.position != b.position)
            return a.position < b.position;
        return unicode::compareScalars(a.key, b.key) < 0;
    };
    // A card's files mostly come in path order already.
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    std::vector<const CardReport::Row*> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.row);
    return order;
}

} // namespace detail_cardreport

QString cardreport::toString(CardReport::Outcome o)
{
    return QLatin1String(detail_cardreport::rowOf(o).stored);
}
QString cardreport::label(CardReport::Outcome o)
{
    // The labels are converted once, on the first call, and later calls hand out shared copies.
    // Index i means the same outcome here as in kOutcomes.
    static const auto labels = [] {
        std::array<QString, std::size(detail_cardreport::kOutcomes)> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::fromUtf8(detail_cardreport::kOutcomes[i].label);
        return texts;
    }();
    for (size_t i = 0; i < labels.size(); ++i)
        if (detail_cardreport::kOutcomes[i].outcome == o)
            return labels[i];
    return labels[3];
}
bool cardreport::isVerified(CardReport::Outcome o)
{
    return detail_cardreport::rowOf(o).verified;
}
bool cardreport::isOnlyOnCard(CardReport::Outcome o)
{
    return detail_cardreport::rowOf(o).onlyOnCard;
}
int cardreport::onlyOnCardPosition(CardReport::Outcome o)
{
    return detail_cardreport::rowOf(o).position;
}

// Unlike `rowOf`, an unknown name has no fallback here, so that `Row::fromJson` can refuse it and
// does not report a file as missing by mistake.
std::optional<CardReport::Outcome> cardreport::outcomeFromString(const QString& text)
{
    for (const auto& r : detail_cardreport::kOutcomes)
        if (text == QLatin1String(r.stored))
            return r.outcome;
    return std::nullopt;
}

QString CardReport::visible(const QString& text)
{
    // Every character that needs a stand-in lies in the basic plane, so the
    // text is read as UTF-16 units; a lone surrogate becomes U+FFFD.
    const qsizetype size = text.size();
    const QChar* units = text.constData();
    auto changes = [&](qsizetype i) {
        const char16_t u = units[i].unicode();
        if (QChar::isHighSurrogate(u))
            return i + 1 >= size || !QChar::isLowSurrogate(units[i + 1].unicode());
        if (QChar::isLowSurrogate(u))
            return i == 0 || !QChar::isHighSurrogate(units[i - 1].unicode());
        return detail_cardreport::visibleScalar(u) != u;
    };
    // Printable ASCII, all of almost every path, needs no stand-in; the
    // test runs without a branch per unit.
    const char16_t* plain = reinterpret_cast<const char16_t*>(units);
    bool other = false;
    for (qsizetype i = 0; i < size; ++i)
        other |= plain[i] < 0x20 || plain[i] >= 0x7F;
    if (!other)
        return text;
    // Looks for the first unit to replace, so a text that merely has umlauts is returned shared,
    // without a copy.
    qsizetype first = 0;
    while (first < size && !changes(first))
        ++first;
    if (first == size)
        return text;
    QString out = text;
    // data() detaches the copy. `changes` goes on reading the untouched units of `text`, so a unit
    // already replaced cannot influence the test of its neighbour.
    QChar* o = out.data();
    for (qsizetype i = first; i < size; ++i) {
        if (!changes(i))
            continue;
        const char16_t u = units[i].unicode();
        o[i] = QChar::isSurrogate(u) ? QChar(QChar::ReplacementCharacter)
                                     : QChar(char16_t(detail_cardreport::visibleScalar(u)));
    }
    return out;
}

// Makes a text fit for one cell of the tab-separated table: `visible` removes real tabs and line
// breaks, and a leading apostrophe keeps spreadsheets from calculating it. "-A.JPG" becomes
// "'-A.JPG", while "A-1.JPG" stays as it is.
QString CardReport::cell(const QString& v)
{
    const QString t = visible(v);
    if (v.isEmpty())
        return t;
    // Asks the original text, because in `t` a leading tab or carriage return has already become a
    // symbol.
    const char16_t first = v.front().unicode();
    bool guard = first == 0x09 || first == 0x0D;
    if (!guard) {
        // White space and the formula starts are all in the basic plane.
        for (const QChar c : t) {
            if (c.isSurrogate())
                break;
            // Blanks before the sign do not hide a formula, so " =1" is guarded too. The first
            // character that is not white space decides.
            if (unicode::isWhitespace(c.unicode()))
                continue;
            guard = detail_cardreport::isFormulaStart(c.unicode());
            break;
        }
    }
    return guard ? QLatin1Char('\'') + t : t;
}

QString CardReport::method()
{
    return QStringLiteral("Quorvel liest jede Kopie nach dem Schreiben zurück und vergleicht Größe und Prüfsumme "
                          "(QuickXorHash) mit dem, was es von der Karte gelesen hat.");
}

QString CardReport::Row::displayPath() const
{
    return visible(cardPath);
}

std::optional<QString> CardReport::Row::displayLibraryPath() const
{
    if (!libraryPath)
        return std::nullopt;
    return visible(*libraryPath);
}

// Needs a verified library copy and one further place. A place that is absent counts as no, so
// `copied` with inBackup absent and inOneDrive true is secured, and with both absent it is not.
bool CardReport::Row::isSecured() const
{
    return cardreport::isVerified(outcome) && (inBackup.value_or(false) || inOneDrive.value_or(false));
}

// Works out the outcome of every check result in several passes and keeps their order, so row i
// belongs to result i. The input is only read; the lookups remember pointers into its tables.
CardReport CardReport::make(const Input& input)
{
    QSet<RelativePath> links(input.card.links.cbegin(), input.card.links.cend());
    // The scan lists its name clashes as blocked items; a path compares by
    // its composed form, so the list is asked about blocked items only.
    const QSet<RelativePath> listedClashes(input.card.nameClashes.cbegin(), input.card.nameClashes.cend());
    QSet<RelativePath> clashes;
    // Two spellings of one name (equal but for their Unicode form) are one
    // path. The scan lets one of them through and blocks the others, which
    // stay on the card as name clashes; the one let through is the only file
    // that was ever copied or checked under that path, so it reads what
    // became of it. Only two spellings that both came through could not be
    // told apart: both stay on the card as name clashes.
    // Of two spellings of one path at most one is the composed form itself,
    // so a clash needs a path spelled otherwise; without one (a card's usual
    // case) the table of spellings is not needed.
    const bool spelledOtherwise =
        std::any_of(input.results.cbegin(), input.results.cend(), [](const ImportCheckResult& result) {
            return !result.item.isBlocked && result.item.path.string() != result.item.path.composed();
        });
    if (spelledOtherwise) {
        QHash<RelativePath, QString> spelling;
        spelling.reserve(input.results.size());
        for (const ImportCheckResult& result : input.results) {
            // Blocked spellings are left out, because they must not turn the one spelling that was
            // let through into a clash.
            if (result.item.isBlocked)
                continue;
            // The first spelling is remembered and only a differing one marks the path. The same
            // spelling twice is no clash.
            const auto found = spelling.constFind(result.item.path);
            if (found == spelling.constEnd())
                spelling.insert(result.item.path, result.item.path.string());
            else if (*found != result.item.path.string())
                clashes.insert(result.item.path);
        }
    }
    CardReport report;
    report.cardName = visible(input.identity.name);
    report.cardID = input.identity.id;
    report.createdAt = input.now;
    report.releasedAt = input.releasedAt;
    report.libraryName = visible(input.libraryName);
    if (input.backupName)
        report.backupName = visible(*input.backupName);
    report.hasOneDrive = input.oneDrive.has_value();
    for (const RelativePath& p : input.card.skipped)
        report.skipped.push_back(p.string());

    // The exact count is reserved, so adding rows never moves the list and the hint about its
    // memory stays true.
    report.rows.reserve(input.results.size());
    largebuffer::preferHugePages(report.rows.data(), size_t(report.rows.capacity()) * sizeof(Row));
    // The rows go in blocks, each table asked about every row of a block
    // before the next table: a lookup mostly waits for memory, and the
    // lookups of one table for different rows do not wait for each other,
    // so the processor overlaps them.
    using detail_cardreport::Looked;
    // `looked` holds one block and is used again for the next, which is why each entry is reset at
    // the start of the first pass.
    constexpr qsizetype kBlock = 256;
    constexpr qsizetype kAhead = 8;
    std::array<Looked, kBlock> looked;
    const qsizetype count = input.results.size();
    for (qsizetype start = 0; start < count; start += kBlock) {
        const qsizetype size = std::min(kBlock, count - start);
        const ImportCheckResult* block = input.results.constData() + start;
        for (qsizetype i = 0; i < size; ++i) {
            // The texts the hashes of later rows read are on their way.
            if (i + kAhead < size) {
                // Only a hint to the processor; it has no influence on the result. The guard on i
                // + kAhead keeps the access inside the block.
                const ImportCheckResult& later = block[i + kAhead];
                __builtin_prefetch(later.item.path.composed().constData());
                if (later.path)
                    __builtin_prefetch(later.path->composed().constData());
            }
            const ImportCheckResult& result = block[i];
            Looked& look = looked[size_t(i)];
            look = Looked();
            if (result.item.isBlocked) {
                // The scan lists all these as blocked, so the more specific reason is asked first:
                // a link, then a name clash, and `blocked` for the rest.
                look.outcome = links.contains(result.item.path) ? Outcome::link
                    : listedClashes.contains(result.item.path)  ? Outcome::nameClash
                                                                : Outcome::blocked;
            } else if (result.which == ImportCheckResult::Case::nameClash || clashes.contains(result.item.path)) {
                look.outcome = Outcome::nameClash;
            } else if (result.which == ImportCheckResult::Case::missing || !result.path) {
                // Without a library path there is nothing to look up, so `present` stays false.
                // The later passes dereference `path` and rely on this.
                look.outcome = Outcome::missing;
            } else {
                look.present = true;
                if (const auto check = input.contents.constFind(result.item.path); check != input.contents.constEnd())
                    look.check = &*check;
            }
        }
        for (qsizetype i = 0; i < size; ++i) {
            Looked& look = looked[size_t(i)];
            if (!look.present)
                continue;
            // A copy that differs or could not be compared is not `found`. Its row gets no library
            // path, no checksum and no places, and so cannot count as secured.
            if (look.check && *look.check == CardSafety::ContentCheck::different) {
                look.outcome = Outcome::different;
            } else if (look.check && *look.check == CardSafety::ContentCheck::unreadable) {
                look.outcome = Outcome::unreadable;
            } else {
                look.found = true;
                if (const auto at = input.checkedAt.constFind(block[i].item.path); at != input.checkedAt.constEnd())
                    look.checkedAt = &*at;
            }
        }
        for (qsizetype i = 0; i < size; ++i) {
            Looked& look = looked[size_t(i)];
            if (!look.found)
                continue;
            // A check that is still set here was neither different nor unreadable. Whether the
            // file was copied or had been there before only changes the wording; both are
            // verified.
            if (look.check)
                look.outcome = input.copied.contains(block[i].item.path) ? Outcome::copied : Outcome::compared;
            else
                look.outcome = Outcome::unchecked;
            // Fingerprints are filed under the path in the library, whereas the other tables use
            // the path on the card.
            if (const auto fp = input.fingerprints.constFind(*block[i].path); fp != input.fingerprints.constEnd())
                look.fingerprint = &*fp;
        }
        for (qsizetype i = 0; i < size; ++i) {
            if (i + kAhead < size && looked[size_t(i + kAhead)].fingerprint)
                __builtin_prefetch(looked[size_t(i + kAhead)].fingerprint->digest.constData());
            Looked& look = looked[size_t(i)];
            const Fingerprint* fp = look.fingerprint;
            // Without a fingerprint nobody can say where else the content lies, so both places
            // stay absent and do not become "nein".
            if (!fp)
                continue;
            // An empty file has nothing to copy: it is at home in every
            // place the library is kept, as the copy counts say.
            const bool empty = fp->size == 0;
            if (input.backup)
                look.inBackup = empty || input.backup->contains(*fp);
            if (input.oneDrive)
                look.inOneDrive = empty || input.oneDrive->contains(*fp);
        }
        for (qsizetype i = 0; i < size; ++i) {
            const ImportCheckResult& result = block[i];
            const Looked& look = looked[size_t(i)];
            Row& row = report.rows.emplace_back();
            row.cardPath = result.item.path.string();
            row.size = result.item.size;
            row.outcome = look.outcome;
            // The row keeps card path, size and outcome, which is enough to name it among the
            // files that are only on the card.
            if (!look.found)
                continue;
            row.libraryPath = result.path->string();
            if (look.checkedAt)
                row.checkedAt = *look.checkedAt;
            if (look.fingerprint) {
                row.checksum = look.fingerprint->digest;
                row.inBackup = look.inBackup;
                row.inOneDrive = look.inOneDrive;
            }
        }
    }
    return report;
}

// Joins the card with the moment of creation, so two reports of one card differ as long as their
// times do. Card "X" at 1500 ms gives "X|1.5".
QString CardReport::id() const
{
    return cardID + QLatin1Char('|') + detail_cardreport::seconds1970Text(createdAt);
}

qint64 CardReport::totalBytes() const
{
    qint64 sum = 0;
    for (const Row& r : rows)
        sum += r.size;
    return sum;
}

// Copies the rows in report order; the copies do not follow later changes to `rows`.
QList<CardReport::Row> CardReport::secured() const
{
    QList<Row> list;
    for (const Row& r : rows)
        if (r.isSecured())
            list.push_back(r);
    return list;
}

QList<CardReport::Row> CardReport::onlyOnCard() const
{
    const std::vector<const Row*> order = detail_cardreport::onlyOnCardOrder(rows);
    QList<Row> list;
    list.reserve(qsizetype(order.size()));
    for (const Row* r : order)
        list.push_back(*r);
    return list;
}

QStringList CardReport::displaySkipped() const
{
    QStringList list;
    for (const QString& s : skipped)
        list.push_back(visible(s));
    return list;
}

// Chooses a whole sentence for each number, because German verbs and nouns change with it. The
// wording distinguishes no files, all secured, and some or none secured.
QString CardReport::summary() const
{
    using detail_cardreport::n;
    const qint64 total = rows.size();
    qint64 s = 0;
    qint64 o = 0;
    for (const Row& r : rows) {
        // A bool adds 0 or 1. The two counts need not add up to the total: a file that is in the
        // library but has no second place belongs to neither.
        s += r.isSecured();
        o += cardreport::isOnlyOnCard(r.outcome);
    }
    const QString b = GermanFormat::bytes(totalBytes());
    // Must come before the next test: with no rows, 0 == 0 would claim that everything is secured.
    if (total == 0)
        return QStringLiteral("Auf der Karte liegt nichts, das gesichert werden muss.");
    if (s == total) {
        if (total == 1)
            return QStringLiteral("Die Datei (") + b + QStringLiteral(") liegt geprüft an mindestens zwei Orten.");
        return QStringLiteral("Alle ") + n(total) + QStringLiteral(" Dateien (") + b
            + QStringLiteral(") liegen geprüft an mindestens zwei Orten.");
    }
    // With 5 files, 3 secured and 1 only on the card, the last branch makes the sentence and the
    // one-file remark is added. The fifth file is not mentioned separately.
    QString text;
    if (total == 1)
        text = QStringLiteral("Die Datei liegt noch nicht geprüft an zwei Orten.");
    else if (s == 1)
        text = QStringLiteral("Eine von ") + n(total) + QStringLiteral(" Dateien liegt geprüft an zwei Orten.");
    else if (s == 0)
        text = QStringLiteral("Noch keine von ") + n(total) + QStringLiteral(" Dateien liegt geprüft an zwei Orten.");
    else
        text = n(s) + QStringLiteral(" von ") + n(total) + QStringLiteral(" Dateien liegen geprüft an zwei Orten.");
    if (o == 1)
        text += QStringLiteral(" Eine liegt nur auf der Karte.");
    else if (o >= 2)
        text += QLatin1Char(' ') + n(o) + QStringLiteral(" liegen nur auf der Karte.");
    return text;
}

// Reports a single group, the first that is not empty, in the order link, blocked, name clash,
// different, unreadable. Two links and five blocked files therefore give the sentence about links.
// Files that are merely `missing` give no sentence, since they can still be copied.
std::optional<QString> CardReport::remainderSentence() const
{
    using detail_cardreport::n;
    const std::vector<const Row*> only = detail_cardreport::onlyOnCardOrder(rows);
    // Resets `count` on every call, so `k` can be used again. The example is the first path in the
    // order of `only`, and it is empty when the group is.
    auto group = [&](Outcome o, qint64& count) -> QString {
        count = 0;
        QString first;
        for (const Row* r : only)
            if (r->outcome == o) {
                if (count == 0)
                    first = r->displayPath();
                ++count;
            }
        return first;
    };
    qint64 k = 0;
    QString p = group(Outcome::link, k);
    if (k == 1)
        return QStringLiteral("Eine Verknüpfung bleibt auf der Karte: „") + p
            + QStringLiteral("“. Quorvel folgt Verknüpfungen nie.");
    if (k >= 2)
        return n(k) + QStringLiteral(" Verknüpfungen bleiben auf der Karte, z. B. „") + p
            + QStringLiteral("“. Quorvel folgt Verknüpfungen nie.");
    p = group(Outcome::blocked, k);
    if (k == 1)
        return QStringLiteral("„") + p + QStringLiteral("“ ließ sich nicht lesen und bleibt auf der Karte.");
    if (k >= 2)
        return n(k) + QStringLiteral(" Einträge ließen sich nicht lesen und bleiben auf der Karte, z. B. „") + p
            + QStringLiteral("“.");
    // Only the count is needed from here on, as these sentences name no example.
    group(Outcome::nameClash, k);
    if (k == 1)
        return QStringLiteral("Eine Datei heißt wie eine andere Aufnahme in der Bibliothek und bleibt auf der Karte.");
    if (k >= 2)
        return n(k)
            + QStringLiteral(" Dateien heißen wie andere Aufnahmen in der Bibliothek und bleiben auf der Karte.");
    group(Outcome::different, k);
    if (k == 1)
        return QStringLiteral("Eine Datei in der Bibliothek weicht von der Karte ab.");
    if (k >= 2)
        return n(k) + QStringLiteral(" Dateien in der Bibliothek weichen von der Karte ab.");
    group(Outcome::unreadable, k);
    if (k == 1)
        return QStringLiteral("Eine Datei ließ sich nicht mit der Karte vergleichen.");
    if (k >= 2)
        return n(k) + QStringLiteral(" Dateien ließen sich nicht mit der Karte vergleichen.");
    return std::nullopt;
}

QString CardReport::text(const QTimeZone& zone) const
{
    return QString::fromUtf8(textUtf8(zone));
}

// Writes the report in fixed order: head, summary, places and method, files only on the card, the
// table of all rows, skipped files. The time zone affects only how times are shown.
QByteArray CardReport::textUtf8(const QTimeZone& zone) const
{
    using detail_cardreport::n;
    using detail_cardreport::Utf8Writer;
    const std::vector<const Row*> only = detail_cardreport::onlyOnCardOrder(rows);
    // A bound on the size, taken once: the table is written straight into
    // it, and pages the text does not reach are never touched.
    qsizetype bound = 4096;
    // One UTF-16 unit needs at most 3 bytes in UTF-8; a surrogate pair needs 4 for two units.
    for (const QString& s : skipped)
        bound += 3 * s.size() + 3;
    // The 160 cover tabs, size, time, label and the two answers. Paths of 20 and 30 units and a
    // checksum of 28 give 3 * 78 + 160 = 394. A bound that falls short costs only a larger buffer,
    // since the writer grows.
    for (const Row& r : rows)
        bound += 3
                * (r.cardPath.size() + (r.libraryPath ? r.libraryPath->size() : 0)
                   + (r.checksum ? r.checksum->size() : 0))
            + 160;
    // These files appear a second time, in their own list above the table.
    for (const Row* r : only)
        bound += 3 * r->cardPath.size() + 80;
    Utf8Writer out(bound);
    out.line(QStringLiteral("Quorvel · Sicherungsbericht · Karte „") + visible(cardName) + QStringLiteral("“"));
    out.line(QStringLiteral("Erstellt: ") + GermanFormat::dayTime(createdAt, zone));
    out.line(releasedAt ? QStringLiteral("Die Karte ist frei seit ") + GermanFormat::dayTime(*releasedAt, zone)
                     + QLatin1Char('.')
                        : QStringLiteral("Die Karte ist noch nicht frei."));
    out.line(summary());
    out.line({});
    out.line(QStringLiteral("Bibliothek: ") + visible(libraryName));
    out.line(QStringLiteral("Backup: ") + (backupName ? visible(*backupName) : QStringLiteral("nicht eingerichtet")));
    out.line(QStringLiteral("OneDrive: ")
             + (hasOneDrive ? QStringLiteral("verglichen") : QStringLiteral("nicht verglichen")));
    out.line({});
    out.line(method());
    out.line(QStringLiteral("Für OneDrive zählt die Prüfsumme, die OneDrive nach dem Hochladen selbst meldet."));
    out.line({});
    // The heading is left out together with the list, so a card without such files shows no empty
    // section.
    if (!only.empty()) {
        out.line(QStringLiteral("Nur auf der Karte (") + n(qint64(only.size())) + QStringLiteral("):"));
        for (const Row* r : only) {
            out.add(cell(r->cardPath));
            out.add('\t');
            out.add(detail_cardreport::rowOf(r->outcome).label);
            out.add('\n');
        }
        out.line({});
    }
    // Eight columns, so each row below has to write seven tabs, also around values that are
    // absent. A new column must be added in both places.
    out.line(QStringLiteral("Datei auf der Karte\tGröße (Bytes)\tPrüfsumme (QuickXorHash)\tGeprüft\tErgebnis\t"
                            "In der Bibliothek\tBackup\tOneDrive"));
    // A cell of printable ASCII that starts with neither a blank nor a
    // formula character (nearly every path and checksum) is its text.
    const auto addCell = [&out](const QString& text) {
        if (text.isEmpty())
            return;
        const char16_t first = text.front().unicode();
        // The quick way must give the same text as `cell`. Other white space and control
        // characters are not printable ASCII, so they are refused by the writer and reach `cell`
        // below.
        if (first != u' ' && !detail_cardreport::isFormulaStart(first) && out.addIfPrintableAscii(text))
            return;
        out.add(cell(text));
    };
    // Checks of one card come in runs within the same second: its text is
    // formatted once.
    qint64 lastSecond = std::numeric_limits<qint64>::min();
    QByteArray lastCheckedText;
    for (const Row& r : rows) {
        addCell(r.cardPath);
        out.add('\t');
        out.add(r.size);
        out.add('\t');
        if (r.checksum)
            addCell(*r.checksum);
        out.add('\t');
        if (r.checkedAt && r.checkedAt->isValid()) {
            const qint64 ms = r.checkedAt->toMSecsSinceEpoch();
            // Rounded down also before 1970: -500 ms gives -1 and 500 ms gives 0. Plain division
            // would put both in second 0, and the later one would show the earlier one's text.
            const qint64 second = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
            if (second != lastSecond) {
                lastSecond = second;
                lastCheckedText = GermanFormat::dayTime(*r.checkedAt, zone).toUtf8();
            }
            out.add(lastCheckedText);
        } else if (r.checkedAt) {
            // An invalid time has no usable second, so it bypasses the remembered text and leaves
            // it as it was.
            out.add(GermanFormat::dayTime(*r.checkedAt, zone));
        }
        out.add('\t');
        out.add(detail_cardreport::rowOf(r.outcome).label);
        out.add('\t');
        if (r.libraryPath)
            addCell(*r.libraryPath);
        out.add('\t');
        // An empty cell means not compared or not known; "nein" means that the place was asked and
        // lacks the content.
        if (r.inBackup)
            out.add(*r.inBackup ? "ja" : "nein");
        out.add('\t');
        if (r.inOneDrive)
            out.add(*r.inOneDrive ? "ja" : "nein");
        out.add('\n');
    }
    // These files have no row in the table, so this list is the only trace of them in the text.
    if (!skipped.isEmpty()) {
        out.line({});
        out.line(QStringLiteral("Nicht gesichert, weil Verwaltungsdateien von Kamera oder Computer (")
                 + n(skipped.size()) + QStringLiteral("):"));
        for (const QString& s : skipped)
            out.line(cell(s));
    }
    return out.finish();
}

// Slash and colon would act as separators in a path, so both become hyphens. A card "A/B:1" on 5
// March 2024 gives "Sicherungsbericht A-B-1 2024-03-05.txt".
QString CardReport::fileName(const QTimeZone& zone) const
{
    QString name = visible(cardName);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    // Falls back to UTC when no calendar can be made for the zone; near midnight the date may then
    // be that of the neighbouring day.
    const Calendar calendar = Calendar::create(zone).value_or(Calendar::utc());
    const auto parts = calendar.components(createdAt);
    QString date;
    if (parts)
        date = QStringLiteral("%1-%2-%3")
                   .arg(parts->year, 4, 10, QLatin1Char('0'))
                   .arg(parts->month, 2, 10, QLatin1Char('0'))
                   .arg(parts->day, 2, 10, QLatin1Char('0'));
    return QStringLiteral("Sicherungsbericht ") + name + QLatin1Char(' ') + date + QStringLiteral(".txt");
}

// Answers an error number in the manner of errno; EINVAL means that nothing was written. The same
// card, day and zone give the same name, so a second report of that day replaces the first.
int CardReport::save(const QString& folder, const QTimeZone& zone) const
{
    const QString name = fileName(zone);
    if (name.startsWith(QLatin1Char('.')) || name.contains(QChar(0)))
        return EINVAL;
    return saveAs(folder + QLatin1Char('/') + name, zone);
}

int CardReport::saveAs(const QString& path, const QTimeZone& zone) const
{
    // A path that ends in a slash names a folder, and a NUL would cut the path short where it is
    // handed on as a C string.
    if (path.isEmpty() || path.contains(QChar(0)) || path.endsWith(QLatin1Char('/')))
        return EINVAL;
    // The text is complete before the disk is touched, so the replacement receives either the
    // whole report or is not begun.
    const QByteArray bytes = textUtf8(zone);
    return posix::replaceAtomically(path.toStdString(), bytes.constData(), size_t(bytes.size()), 0666);
}

// Card path, size and outcome are required; the other fields stay absent when their key is
// missing. Errors of the JSON library leave as DecodingError, like the ones thrown here.
CardReport::Row CardReport::Row::fromJson(const Json& value, const json::DateCoding& dates)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        Row row;
        row.cardPath = json::required(value, "cardPath").get<QString>();
        const Json& size = json::required(value, "size");
        // get<qint64>() would cut a fraction silently, so the type is tested first.
        if (!size.is_number_integer())
            throw DecodingError(QStringLiteral("\"size\" ist keine ganze Zahl"));
        row.size = size.get<qint64>();
        const auto outcome = cardreport::outcomeFromString(json::required(value, "outcome").get<QString>());
        if (!outcome)
            throw DecodingError(QStringLiteral("Unbekanntes Ergebnis"));
        row.outcome = *outcome;
        if (const Json* p = json::optionalMember(value, "libraryPath"))
            row.libraryPath = p->get<QString>();
        if (const Json* c = json::optionalMember(value, "checksum"))
            row.checksum = c->get<QString>();
        if (const Json* d = json::optionalMember(value, "checkedAt"))
            row.checkedAt = dates.decode(*d);
        // Runs the same test for both answers through pointers to the two fields of `row`. A
        // missing key leaves the field absent, which keeps "not compared" apart from false.
        for (auto [key, field] : {std::pair{"inBackup", &row.inBackup}, std::pair{"inOneDrive", &row.inOneDrive}}) {
            if (const Json* f = json::optionalMember(value, key)) {
                if (!f->is_boolean())
                    throw DecodingError(QStringLiteral("Wahrheitswert erwartet"));
                *field = f->get<bool>();
            }
        }
        return row;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

// Absent fields write no key at all, and `fromJson` reads a missing key back as absent. `dates`
// must be the same coding for both directions.
Json CardReport::Row::toJson(const json::DateCoding& dates) const
{
    Json j{{"cardPath", cardPath}, {"size", size}, {"outcome", cardreport::toString(outcome)}};
    if (libraryPath)
        j["libraryPath"] = *libraryPath;
    if (checksum)
        j["checksum"] = *checksum;
    if (checkedAt)
        j["checkedAt"] = dates.encode(*checkedAt);
    if (inBackup)
        j["inBackup"] = *inBackup;
    if (inOneDrive)
        j["inOneDrive"] = *inOneDrive;
    return j;
}

// Stores the outcomes by name, not by number, so the order of the enum may change without harm to
// saved reports.
Json CardReport::toJson(const json::DateCoding& dates) const
{
    Json j{{"cardName", cardName},
           {"cardID", cardID},
           {"createdAt", dates.encode(createdAt)},
           {"libraryName", libraryName},
           {"hasOneDrive", hasOneDrive}};
    if (releasedAt)
        j["releasedAt"] = dates.encode(*releasedAt);
    if (backupName)
        j["backupName"] = *backupName;
    Json list = Json::array();
    for (const Row& r : rows)
        list.push_back(r.toJson(dates));
    j["rows"] = list;
    j["skipped"] = skipped;
    return j;
}

// A single row that cannot be read refuses the whole report, so a shortened list can never pass
// for a complete one.
CardReport CardReport::fromJson(const Json& value, const json::DateCoding& dates)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        CardReport r;
        r.cardName = json::required(value, "cardName").get<QString>();
        r.cardID = json::required(value, "cardID").get<QString>();
        r.createdAt = dates.decode(json::required(value, "createdAt"));
        if (const Json* d = json::optionalMember(value, "releasedAt"))
            r.releasedAt = dates.decode(*d);
        r.libraryName = json::required(value, "libraryName").get<QString>();
        if (const Json* b = json::optionalMember(value, "backupName"))
            r.backupName = b->get<QString>();
        // Required and strictly boolean, because `textUtf8` states from it whether OneDrive was
        // compared.
        const Json& one = json::required(value, "hasOneDrive");
        if (!one.is_boolean())
            throw DecodingError(QStringLiteral("Wahrheitswert erwartet"));
        r.hasOneDrive = one.get<bool>();
        const Json& rows = json::required(value, "rows");
        if (!rows.is_array())
            throw DecodingError(QStringLiteral("Liste erwartet"));
        for (const Json& row : rows)
            r.rows.push_back(Row::fromJson(row, dates));
        r.skipped = json::required(value, "skipped").get<QStringList>();
        return r;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

// An absent text hashes like an empty one. That can only cause a collision, never different hashes
// for equal rows.
size_t qHash(const CardReport::Row& r, size_t seed)
{
    size_t h = qHashMulti(seed, r.cardPath, r.size, int(r.outcome), r.libraryPath.value_or(QString()),
                          r.checksum.value_or(QString()));
    // Packs the three states of each answer into one number: absent is 0, false is 2 and true is 1
    // + 2 = 3.
    return qHashMulti(h, r.checkedAt ? r.checkedAt->toMSecsSinceEpoch() : -1,
                      int(r.inBackup.value_or(false)) + 2 * r.inBackup.has_value(),
                      int(r.inOneDrive.value_or(false)) + 2 * r.inOneDrive.has_value());
}

size_t qHash(const CardReport& r, size_t seed)
{
    size_t h = qHashMulti(seed, r.cardName, r.cardID, r.createdAt.toMSecsSinceEpoch(), r.libraryName,
                          r.backupName.value_or(QString()), r.hasOneDrive);
    // Each row's hash seeds the next, so the order of the rows counts as well.
    for (const auto& row : r.rows)
        h = qHash(row, h);
    return qHashMulti(h, r.skipped);
}

} // namespace kelvast
