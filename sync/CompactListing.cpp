#include "sync/CompactListing.h"

#include "core/Unicode.h"
#include "platform/LargeBuffer.h"
#include "platform/Posix.h"

#include <QFile>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kelvast {

namespace detail_CompactListing {

// UTF-8 of a QString; a surrogate that is not part of a pair gets the
// three-byte form of its own value, so nothing is lost and byte order stays
// scalar-value order.
void appendWtf8(std::string& out, QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    // Written in place: at most three bytes a UTF-16 unit.
    const size_t start = out.size();
    out.resize(start + 3 * size_t(n));
    char* o = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t u = p[i];
        if (u < 0x80) {
            *o++ = char(u);
        } else if (u < 0x800) {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (char32_t(p[++i]) - 0xDC00);
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            *o++ = char(0xE0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        }
    }
    out.resize(size_t(o - out.data()));
}

// The text of bytes written by appendWtf8() or checked as UTF-8.
QString fromWtf8(QByteArrayView bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    bool surrogate = false;
    for (qsizetype i = 0; i + 1 < n && !surrogate; ++i)
        surrogate = b[i] == 0xED && b[i + 1] >= 0xA0;
    if (!surrogate)
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        // Bytes read back from a file may end inside a sequence: what is
        // cut short becomes U+FFFD, never a read past the end.
        const qsizetype length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + length > n) {
            text += QChar::ReplacementCharacter;
            i += 1;
            continue;
        }
        if (c < 0x80) {
            text += QChar(c);
            i += 1;
        } else if (c < 0xE0) {
            text += QChar(char16_t(((c & 0x1F) << 6) | (b[i + 1] & 0x3F)));
            i += 2;
        } else if (c < 0xF0) {
            text += QChar(char16_t(((c & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F)));
            i += 3;
        } else {
            const char32_t s = (char32_t(c & 0x07) << 18) | (char32_t(b[i + 1] & 0x3F) << 12)
                | (char32_t(b[i + 2] & 0x3F) << 6) | char32_t(b[i + 3] & 0x3F);
            text += QChar(char16_t(0xD800 + ((s - 0x10000) >> 10)));
            text += QChar(char16_t(0xDC00 + ((s - 0x10000) & 0x3FF)));
            i += 4;
        }
    }
    return text;
}

bool isAsciiBytes(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p + i, sizeof chunk);
        if (chunk & 0x8080808080808080ull)
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

bool isAsciiText(QStringView text)
{
    return std::all_of(text.utf16(), text.utf16() + text.size(), [](char16_t u) { return u < 0x80; });
}

// The value of each hexadecimal digit; 16 for anything else (and for the
// capital ones unless they count).
struct HexDigits {
    std::uint8_t value[256];
    constexpr explicit HexDigits(bool capitals) : value{}
    {
        for (int c = 0; c < 256; ++c)
            value[c] = 16;
        for (int c = '0'; c <= '9'; ++c)
            value[c] = std::uint8_t(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            value[c] = std::uint8_t(c - 'a' + 10);
        for (int c = 'A'; c <= 'F' && capitals; ++c)
            value[c] = std::uint8_t(c - 'A' + 10);
    }
};
constexpr HexDigits lowerHexDigits(false);
constexpr HexDigits anyHexDigits(true);

// 40 hexadecimal digits (a QuickXorHash) as their 20 bytes.
bool digestBytes(QByteArrayView text, std::uint8_t* out, const HexDigits& digits = lowerHexDigits)
{
    if (text.size() != 40)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    unsigned bad = 0;
    for (int i = 0; i < 20; ++i) {
        const unsigned high = digits.value[p[2 * i]];
        const unsigned low = digits.value[p[2 * i + 1]];
        bad |= (high | low) & 16;
        out[i] = std::uint8_t(high << 4 | low);
    }
    return bad == 0;
}

const QByteArray& partialSuffixUtf8()
{
    static const QByteArray suffix = RelativePath::partialSuffix().toUtf8();
    return suffix;
}

inline std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Eight path bytes from `at` on as one big-endian number: its order is the
// byte order. Past the end the bytes are 0, which no path holds, so a
// shorter path sorts first.
inline std::uint64_t chunkAt(const char* text, std::uint32_t length, std::size_t at)
{
    if (at + 8 <= length) {
        std::uint64_t v;
        std::memcpy(&v, text + at, sizeof v);
        return __builtin_bswap64(v);
    }
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 8; ++k)
        v = (v << 8) | (at + k < length ? static_cast<unsigned char>(text[at + k]) : 0u);
    return v;
}

struct SortItem {
    // Bytes [depth, depth + 16) of the path as two numbers.
    std::uint64_t chunk[2];
    std::uint32_t entry;
};

// The order of the entries by their composed bytes, equal paths in the order
// they were added. Multikey quicksort over eight bytes at a time: each round
// reads only the next piece of every path, so long common folder prefixes
// are compared once per group instead of once per comparison; sixteen bytes
// travel with each item, so the paths themselves are read once per sixteen
// bytes of depth.
template <typename Entry> std::vector<std::uint32_t> sortedOrder(const std::vector<Entry>& entries, const char* bytes)
{
    const std::size_t n = entries.size();
    std::vector<SortItem> items;
    largebuffer::reserve(items, n);
    for (std::size_t i = 0; i < n; ++i)
        items.push_back(SortItem{{0, 0}, std::uint32_t(i)});

    const auto text = [&](const SortItem& item) { return bytes + entries[item.entry].offset; };
    const auto length = [&](const SortItem& item) { return entries[item.entry].length; };
    const auto load = [&](SortItem& item, std::size_t depth) {
        item.chunk[0] = chunkAt(text(item), length(item), depth);
        item.chunk[1] = chunkAt(text(item), length(item), depth + 8);
    };
    // Whole-path order from byte `from` on (the bytes before are equal).
    const auto less = [&](const SortItem& a, const SortItem& b, std::size_t from) {
        const std::uint32_t la = length(a);
        const std::uint32_t lb = length(b);
        const std::size_t common = std::min(la, lb);
        if (from < common) {
            const int c = std::memcmp(text(a) + from, text(b) + from, common - from);
            if (c != 0)
                return c < 0;
        }
        if (la != lb)
            return la < lb;
        return a.entry < b.entry;
    };

    struct Task {
        std::size_t first;
        std::size_t last;
        std::size_t depth; // items[first, last) agree on their first `depth` bytes
        int part; // the chunk the round looks at: bytes depth + 8 * part on
        bool loaded; // the chunks hold bytes from `depth` on
    };
    std::vector<Task> tasks{{0, n, 0, 0, false}};
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        const std::size_t count = task.last - task.first;
        if (count < 2)
            continue;
        SortItem* const base = items.data();
        if (count <= 16) {
            const std::size_t from = task.depth + 8 * std::size_t(task.part);
            for (std::size_t i = task.first + 1; i < task.last; ++i) {
                const SortItem item = base[i];
                std::size_t j = i;
                for (; j > task.first && less(item, base[j - 1], from); --j)
                    base[j] = base[j - 1];
                base[j] = item;
            }
            continue;
        }
        if (!task.loaded)
            for (std::size_t i = task.first; i < task.last; ++i)
                load(base[i], task.depth);
        const int part = task.part;
        const std::uint64_t a = base[task.first].chunk[part];
        const std::uint64_t b = base[task.first + count / 2].chunk[part];
        const std::uint64_t c = base[task.last - 1].chunk[part];
        const std::uint64_t pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        std::size_t lt = task.first;
        std::size_t i = task.first;
        std::size_t gt = task.last;
        while (i < gt) {
            const std::uint64_t v = base[i].chunk[part];
            if (v < pivot)
                std::swap(base[lt++], base[i++]);
            else if (v > pivot)
                std::swap(base[i], base[--gt]);
            else
                ++i;
        }
        tasks.push_back({task.first, lt, task.depth, part, true});
        tasks.push_back({gt, task.last, task.depth, part, true});
        if ((pivot & 0xFF) == 0) {
            // The paths ended inside this chunk: all equal. Keep the order
            // in which they were added.
            std::sort(base + lt, base + gt, [](const SortItem& x, const SortItem& y) { return x.entry < y.entry; });
        } else if (part == 0) {
            tasks.push_back({lt, gt, task.depth, 1, true});
        } else {
            tasks.push_back({lt, gt, task.depth + 16, 0, false});
        }
    }

    std::vector<std::uint32_t> order;
    largebuffer::reserve(order, n);
    for (const SortItem& item : items)
        order.push_back(item.entry);
    return order;
}

} // namespace detail_CompactListing

using namespace detail_CompactListing;

CompactListing::Extra CompactListing::extraOf(const Entry& e) const
{
    Extra extra;
    if (e.folder & extraFlag)
        std::memcpy(&extra, m_bytes.data() + nameOffset(e) - sizeof extra, sizeof extra);
    return extra;
}

QByteArrayView CompactListing::folderUtf8(qsizetype i) const
{
    const std::uint32_t folder = folderNumber(i);
    if (folder == 0)
        return {};
    const Folder& f = m_folders[folder - 1];
    return QByteArrayView(m_bytes.data() + f.offset, qsizetype(f.length));
}

QByteArrayView CompactListing::nameUtf8(qsizetype i) const
{
    const Entry& e = m_entries[size_t(i)];
    return QByteArrayView(m_bytes.data() + nameOffset(e), qsizetype(nameLength(e)));
}

void CompactListing::appendComposedUtf8(qsizetype i, std::string& out) const
{
    const QByteArrayView folder = folderUtf8(i);
    if (!folder.isEmpty()) {
        out.append(folder.data(), size_t(folder.size()));
        out += '/';
    }
    const QByteArrayView name = nameUtf8(i);
    out.append(name.data(), size_t(name.size()));
}

void CompactListing::appendSpelledUtf8(qsizetype i, std::string& out) const
{
    const Entry& e = m_entries[size_t(i)];
    const Extra extra = extraOf(e);
    if (extra.spelledLength == 0) {
        appendComposedUtf8(i, out);
        return;
    }
    out.append(m_bytes.data() + nameOffset(e) + nameLength(e), extra.spelledLength);
}

QByteArrayView CompactListing::digestText(const Entry& e) const
{
    const Extra extra = extraOf(e);
    return QByteArrayView(m_bytes.data() + nameOffset(e) + nameLength(e) + extra.spelledLength,
                          qsizetype(extra.digestLength));
}

RelativePath CompactListing::path(qsizetype i) const
{
    std::string text;
    appendSpelledUtf8(i, text);
    // The bytes came from a normal path, so this gives the same path back.
    return *RelativePath::make(fromWtf8(QByteArrayView(text.data(), qsizetype(text.size()))));
}

void CompactListing::appendDigest(qsizetype i, std::string& out) const
{
    const Entry& e = m_entries[size_t(i)];
    if (e.folder & textDigestFlag) {
        const QByteArrayView text = digestText(e);
        out.append(text.data(), size_t(text.size()));
        return;
    }
    static const char digits[] = "0123456789abcdef";
    for (const std::uint8_t b : e.digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
}

Fingerprint CompactListing::fingerprint(qsizetype i) const
{
    Fingerprint result;
    result.size = m_entries[size_t(i)].size;
    std::string digest;
    appendDigest(i, digest);
    result.digest = fromWtf8(QByteArrayView(digest.data(), qsizetype(digest.size())));
    return result;
}

std::uint64_t CompactListing::contentHash(qsizetype i) const
{
    const Entry& e = m_entries[size_t(i)];
    std::uint64_t h = mix(std::uint64_t(e.size) ^ 0x9e3779b97f4a7c15ull);
    if (e.folder & textDigestFlag) {
        const QByteArrayView text = digestText(e);
        h = mix(h ^ 0x5bd1e995ull);
        for (qsizetype k = 0; k < text.size(); k += 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, text.data() + k, size_t(std::min<qsizetype>(8, text.size() - k)));
            h = mix(h ^ chunk);
        }
        return mix(h ^ std::uint64_t(text.size()));
    }
    std::uint64_t first;
    std::uint64_t second;
    std::memcpy(&first, e.digest, 8);
    std::memcpy(&second, e.digest + 8, 8);
    return mix(h ^ first) ^ second;
}

bool CompactListing::sameContent(qsizetype i, const CompactListing& other, qsizetype j) const
{
    const Entry& a = m_entries[size_t(i)];
    const Entry& b = other.m_entries[size_t(j)];
    if (a.size != b.size || (a.folder & textDigestFlag) != (b.folder & textDigestFlag))
        return false;
    if (a.folder & textDigestFlag)
        return digestText(a) == other.digestText(b);
    return std::memcmp(a.digest, b.digest, sizeof a.digest) == 0;
}

QByteArray CompactListing::textBytes(QStringView text)
{
    std::string bytes;
    appendWtf8(bytes, text);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

std::size_t CompactListing::memoryBytes() const
{
    return m_entries.size() * sizeof(Entry) + m_folders.size() * sizeof(Folder) + m_bytes.size();
}

namespace detail_CompactListing {

// The composed path of entry `i` in two pieces, compared as their whole.
int comparePaths(const CompactListing& a, qsizetype i, const CompactListing& b, qsizetype j)
{
    const QByteArrayView pieces[2][3] = {
        {a.folderUtf8(i), a.folderUtf8(i).isEmpty() ? QByteArrayView() : QByteArrayView("/", 1), a.nameUtf8(i)},
        {b.folderUtf8(j), b.folderUtf8(j).isEmpty() ? QByteArrayView() : QByteArrayView("/", 1), b.nameUtf8(j)}};
    int pa = 0, pb = 0;
    qsizetype oa = 0, ob = 0;
    for (;;) {
        while (pa < 3 && oa == pieces[0][pa].size()) {
            ++pa;
            oa = 0;
        }
        while (pb < 3 && ob == pieces[1][pb].size()) {
            ++pb;
            ob = 0;
        }
        if (pa == 3 || pb == 3)
            return pa == 3 ? (pb == 3 ? 0 : -1) : 1;
        const qsizetype n = std::min(pieces[0][pa].size() - oa, pieces[1][pb].size() - ob);
        const int c = std::memcmp(pieces[0][pa].data() + oa, pieces[1][pb].data() + ob, size_t(n));
        if (c != 0)
            return c < 0 ? -1 : 1;
        oa += n;
        ob += n;
    }
}

} // namespace detail_CompactListing

std::optional<CompactListing> CompactListing::merged(const CompactListing& base, const std::vector<std::uint32_t>& keep,
                                                     const std::vector<std::uint32_t>& keepInsertion,
                                                     const CompactListing& added,
                                                     const std::vector<std::uint32_t>& addedInsertion)
{
    using detail_CompactListing::comparePaths;
    if (base.m_folders.size() + added.m_folders.size() >= folderMask || keepInsertion.size() != keep.size()
        || addedInsertion.size() != added.m_entries.size())
        return std::nullopt;
    CompactListing result;
    largebuffer::reserve(result.m_entries, keep.size() + added.m_entries.size());
    largebuffer::reserve(result.m_bytes, base.m_bytes.size() + added.m_bytes.size());
    result.m_bytes.assign(base.m_bytes.cbegin(), base.m_bytes.cend());
    result.m_bytes.insert(result.m_bytes.end(), added.m_bytes.cbegin(), added.m_bytes.cend());
    result.m_folders.reserve(base.m_folders.size() + added.m_folders.size());
    result.m_folders.assign(base.m_folders.cbegin(), base.m_folders.cend());
    const std::uint64_t byteShift = base.m_bytes.size();
    const auto folderShift = std::uint32_t(base.m_folders.size());
    for (const Folder& f : added.m_folders)
        result.m_folders.push_back(Folder{f.offset + byteShift, f.length});
    const auto keepBase = [&](size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            Entry e = base.m_entries[keep[j]];
            e.insertion = keepInsertion[j];
            result.m_entries.push_back(e);
        }
    };
    // Few entries are added between two passes: each finds its place among
    // the kept ones by a binary search, and the kept ones between are copied.
    size_t next = 0;
    for (qsizetype a = 0; a < added.size(); ++a) {
        const auto at =
            std::lower_bound(keep.cbegin() + qsizetype(next), keep.cend(), a,
                             [&](std::uint32_t k, qsizetype i) { return comparePaths(base, k, added, i) < 0; });
        const size_t position = size_t(at - keep.cbegin());
        if (position < keep.size() && comparePaths(base, keep[position], added, a) == 0)
            return std::nullopt;
        keepBase(next, position);
        next = position;
        Entry e = added.m_entries[size_t(a)];
        const std::uint64_t offset = nameOffset(e) + byteShift;
        if (offset >= (std::uint64_t(1) << nameLengthShift))
            return std::nullopt;
        e.name = offset | (std::uint64_t(nameLength(e)) << nameLengthShift);
        if (e.folder & folderMask)
            e.folder += folderShift;
        if (e.insertion >= addedInsertion.size())
            return std::nullopt;
        e.insertion = addedInsertion[e.insertion];
        result.m_entries.push_back(e);
    }
    keepBase(next, keep.size());
    return result;
}

namespace detail_CompactListing {

// The bytes of a stored listing: this header, the entries, the folders as
// (offset, length) pairs of 8 and 4 bytes, then the name bytes.
struct StoredHeader {
    char magic[8];
    std::uint32_t byteOrder;
    std::uint32_t entryBytes;
    std::uint64_t entries;
    std::uint64_t folders;
    std::uint64_t bytes;
};
static_assert(sizeof(StoredHeader) == 40);
constexpr char storedMagic[8] = {'Q', 'V', 'L', 'I', 'S', 'T', '0', '1'};
constexpr std::uint32_t storedByteOrder = 0x01020304u;
constexpr std::size_t storedFolderBytes = 12;

// Bytes hashed eight at a time (the hash is the finder's, never stored).
std::uint64_t hashBytes(QByteArrayView bytes, std::uint64_t h)
{
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p + i, sizeof chunk);
        h = mix(h ^ chunk);
    }
    std::uint64_t rest = 0;
    if (n > i)
        std::memcpy(&rest, p + i, size_t(n - i));
    return mix(h ^ rest ^ (std::uint64_t(n) << 56));
}

} // namespace detail_CompactListing

QByteArray CompactListing::encode() const
{
    std::vector<Entry> entries;
    largebuffer::reserve(entries, m_entries.size());
    std::vector<Folder> folders;
    std::vector<char> bytes;
    largebuffer::reserve(bytes, m_bytes.size());
    std::uint32_t lastFolder = 0; // the folder record of the entry before, here
    for (const Entry& from : m_entries) {
        Entry e = from;
        e.insertion = std::uint32_t(entries.size());
        const std::uint32_t folder = from.folder & folderMask;
        e.folder &= ~folderMask;
        if (folder != 0) {
            const Folder& f = m_folders[folder - 1];
            const QByteArrayView path(m_bytes.data() + f.offset, qsizetype(f.length));
            const bool same = !folders.empty()
                && (lastFolder == folder
                    || QByteArrayView(bytes.data() + folders.back().offset, qsizetype(folders.back().length)) == path);
            if (!same) {
                folders.push_back(Folder{bytes.size(), f.length});
                bytes.insert(bytes.end(), path.begin(), path.end());
            }
            lastFolder = folder;
            e.folder |= std::uint32_t(folders.size());
        }
        const Extra extra = extraOf(from);
        if (from.folder & extraFlag) {
            const char* raw = reinterpret_cast<const char*>(&extra);
            bytes.insert(bytes.end(), raw, raw + sizeof extra);
        }
        const std::uint64_t offset = nameOffset(from);
        const std::uint64_t length = nameLength(from) + std::uint64_t(extra.spelledLength) + extra.digestLength;
        e.name = std::uint64_t(bytes.size()) | (std::uint64_t(nameLength(from)) << nameLengthShift);
        bytes.insert(bytes.end(), m_bytes.data() + offset, m_bytes.data() + offset + length);
        entries.push_back(e);
    }

    StoredHeader header{};
    std::memcpy(header.magic, storedMagic, sizeof header.magic);
    header.byteOrder = storedByteOrder;
    header.entryBytes = sizeof(Entry);
    header.entries = entries.size();
    header.folders = folders.size();
    header.bytes = bytes.size();
    QByteArray out;
    out.reserve(
        qsizetype(sizeof header + entries.size() * sizeof(Entry) + folders.size() * storedFolderBytes + bytes.size()));
    out.append(reinterpret_cast<const char*>(&header), sizeof header);
    out.append(reinterpret_cast<const char*>(entries.data()), qsizetype(entries.size() * sizeof(Entry)));
    for (const Folder& f : folders) {
        char raw[storedFolderBytes];
        std::memcpy(raw, &f.offset, 8);
        std::memcpy(raw + 8, &f.length, 4);
        out.append(raw, sizeof raw);
    }
    out.append(bytes.data(), qsizetype(bytes.size()));
    return out;
}

std::optional<CompactListing> CompactListing::decode(QByteArrayView data)
{
    StoredHeader header{};
    if (size_t(data.size()) < sizeof header)
        return std::nullopt;
    std::memcpy(&header, data.data(), sizeof header);
    if (std::memcmp(header.magic, storedMagic, sizeof header.magic) != 0 || header.byteOrder != storedByteOrder
        || header.entryBytes != sizeof(Entry) || header.entries >= 0xFFFFFFFFull || header.folders >= folderMask
        || header.bytes >= (std::uint64_t(1) << nameLengthShift))
        return std::nullopt;
    const std::uint64_t available = std::uint64_t(data.size()) - sizeof header;
    // Each part checked against what is there before it is multiplied out.
    if (header.entries > available / sizeof(Entry))
        return std::nullopt;
    const std::uint64_t entryPart = header.entries * sizeof(Entry);
    if (header.folders > (available - entryPart) / storedFolderBytes)
        return std::nullopt;
    const std::uint64_t folderPart = header.folders * storedFolderBytes;
    if (header.bytes != available - entryPart - folderPart)
        return std::nullopt;

    CompactListing listing;
    const char* at = data.data() + sizeof header;
    largebuffer::reserve(listing.m_entries, size_t(header.entries));
    listing.m_entries.resize(size_t(header.entries));
    std::memcpy(listing.m_entries.data(), at, size_t(entryPart));
    at += entryPart;
    listing.m_folders.resize(size_t(header.folders));
    for (Folder& f : listing.m_folders) {
        std::memcpy(&f.offset, at, 8);
        std::memcpy(&f.length, at + 8, 4);
        at += storedFolderBytes;
        if (f.offset > header.bytes || f.length > header.bytes - f.offset)
            return std::nullopt;
    }
    largebuffer::reserve(listing.m_bytes, size_t(header.bytes));
    listing.m_bytes.assign(at, at + header.bytes);

    const std::uint64_t byteCount = header.bytes;
    for (size_t k = 0; k < listing.m_entries.size(); ++k) {
        Entry& e = listing.m_entries[k];
        e.insertion = std::uint32_t(k);
        if ((e.folder & folderMask) > header.folders)
            return std::nullopt;
        const bool extra = e.folder & extraFlag;
        const bool textDigest = e.folder & textDigestFlag;
        if (textDigest && !extra)
            return std::nullopt;
        const std::uint64_t offset = nameOffset(e);
        const std::uint64_t length = nameLength(e);
        if (offset > byteCount || length > byteCount - offset || (extra && offset < sizeof(Extra)))
            return std::nullopt;
        if (extra) {
            const Extra x = listing.extraOf(e);
            if (std::uint64_t(x.spelledLength) + x.digestLength > byteCount - offset - length
                || (x.spelledLength == 0 && !textDigest) || (x.digestLength != 0 && !textDigest))
                return std::nullopt;
        }
        if (k > 0 && comparePaths(listing, qsizetype(k - 1), listing, qsizetype(k)) >= 0)
            return std::nullopt;
    }
    return listing;
}

std::optional<CompactListing> CompactListing::load(const QString& file)
{
    QByteArray bytes;
    if (posix::readRegularFile(QFile::encodeName(file).toStdString(), maximumFileSize, bytes, posix::LastLink::follow)
        != 0)
        return std::nullopt;
    return decode(bytes);
}

bool CompactListing::save(const QString& file) const
{
    const QByteArray bytes = encode();
    return posix::replaceCacheFile(QFile::encodeName(file).toStdString(), bytes.constData(), size_t(bytes.size())) == 0;
}

namespace detail_CompactListing {

// The look-up key of a path: its spelling as UTF-16, as a `RelativePath`
// holds it, hashed without converting it.
std::uint64_t spellingHash(const char16_t* units, std::size_t count)
{
    return hashBytes(QByteArrayView(reinterpret_cast<const char*>(units), qsizetype(2 * count)), 0x243f6a8885a308d3ull);
}

} // namespace detail_CompactListing

bool CompactListing::Finder::isPlainAscii(qsizetype k) const
{
    return (m_listing.m_entries[size_t(k)].folder & (asciiFlag | extraFlag)) == asciiFlag;
}

CompactListing::Finder::Finder(const CompactListing& listing) : m_listing(listing)
{
    std::uint64_t capacity = 16;
    while (capacity < 2 * std::uint64_t(listing.m_entries.size()))
        capacity *= 2;
    largebuffer::reserve(m_slots, size_t(capacity));
    m_slots.assign(size_t(capacity), 0);
    m_mask = capacity - 1;
    // A block of hashes at a time, their slots asked for before they are
    // filled: the table is far larger than the caches.
    constexpr qsizetype block = 64;
    std::uint64_t hashes[block];
    std::u16string units;
    std::string spelled;
    for (qsizetype first = 0; first < listing.size(); first += block) {
        const qsizetype n = std::min(block, listing.size() - first);
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype k = first + i;
            units.clear();
            if (isPlainAscii(k)) {
                const QByteArrayView folder = listing.folderUtf8(k);
                units.append(folder.begin(), folder.end());
                if (listing.folderNumber(k) != 0)
                    units += u'/';
                const QByteArrayView name = listing.nameUtf8(k);
                units.append(name.begin(), name.end());
            } else {
                spelled.clear();
                listing.appendSpelledUtf8(k, spelled);
                const QString text = fromWtf8(QByteArrayView(spelled.data(), qsizetype(spelled.size())));
                units.assign(QStringView(text).utf16(), QStringView(text).utf16() + text.size());
            }
            hashes[i] = spellingHash(units.data(), units.size());
            __builtin_prefetch(&m_slots[hashes[i] & m_mask], 1);
        }
        for (qsizetype i = 0; i < n; ++i) {
            std::uint64_t slot = hashes[i] & m_mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = (hashes[i] & 0xFFFFFFFF00000000ull) | std::uint64_t(first + i + 1);
        }
    }
}

// The next entry from `looked.slot` on whose hash matches, the slot moved
// past it; -1 at a free slot.
qsizetype CompactListing::Finder::probe(Looked& looked) const
{
    for (; m_slots[looked.slot] != 0; looked.slot = (looked.slot + 1) & m_mask) {
        const std::uint64_t value = m_slots[looked.slot];
        if (((value ^ looked.hash) & 0xFFFFFFFF00000000ull) == 0) {
            looked.slot = (looked.slot + 1) & m_mask;
            return qsizetype(value & 0xFFFFFFFFull) - 1;
        }
    }
    return -1;
}

// Entry `k` is the plain ASCII entry the builder makes of this path and
// content: its folder and name, split at the last "/", are the path's
// units, the content is the fingerprint's, and the flags are the ones of
// such a path. Compared without converting the texts.
bool CompactListing::Finder::samePlainFile(qsizetype k, const RelativePath& path, const Fingerprint& fingerprint) const
{
    const QString& text = path.string();
    const char16_t* units = QStringView(text).utf16();
    const qsizetype count = text.size();
    const QByteArrayView folder = m_listing.folderUtf8(k);
    const QByteArrayView name = m_listing.nameUtf8(k);
    const bool inFolder = m_listing.folderNumber(k) != 0;
    if (count != folder.size() + (inFolder ? 1 : 0) + name.size() || name.contains('/'))
        return false;
    const auto same = [](const char16_t* u, QByteArrayView bytes) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (u[i] >= 0x80 || u[i] != char16_t(static_cast<unsigned char>(bytes[i])))
                return false;
        return true;
    };
    if (!same(units, folder) || (inFolder && units[folder.size()] != u'/') || !same(units + count - name.size(), name))
        return false;
    // An ASCII path is its own composed form (a `RelativePath` holds the
    // composed form of its text), so the entry needs no spelling of its own.
    const Entry& e = m_listing.m_entries[size_t(k)];
    if (bool(e.folder & partialFlag) != text.endsWith(RelativePath::partialSuffix()) || e.size != fingerprint.size
        || (e.folder & textDigestFlag))
        return false;
    // The 40 lowercase digits of the 20 digest bytes.
    const QString& digest = fingerprint.digest;
    if (digest.size() != 40)
        return false;
    static const char digits[] = "0123456789abcdef";
    const char16_t* d = QStringView(digest).utf16();
    for (int i = 0; i < 20; ++i)
        if (d[2 * i] != char16_t(digits[e.digest[i] >> 4]) || d[2 * i + 1] != char16_t(digits[e.digest[i] & 15]))
            return false;
    return true;
}

// Entry `k` is the entry the builder makes of this path and content, for
// any entry: the composed and spelled texts converted and compared.
bool CompactListing::Finder::sameFile(qsizetype k, const RelativePath& path, const Fingerprint& fingerprint)
{
    m_composed.clear();
    appendWtf8(m_composed, path.composed());
    const QByteArrayView composed(m_composed.data(), qsizetype(m_composed.size()));
    const qsizetype slash = composed.lastIndexOf('/');
    const QByteArrayView folder = slash >= 0 ? composed.first(slash) : QByteArrayView();
    const QByteArrayView name = composed.sliced(slash + 1);
    if (m_listing.nameUtf8(k) != name || m_listing.folderUtf8(k) != folder
        || (slash >= 0) != (m_listing.folderNumber(k) != 0))
        return false;
    const Entry& e = m_listing.m_entries[size_t(k)];
    const Extra extra = m_listing.extraOf(e);
    const QByteArrayView stored(m_listing.m_bytes.data() + nameOffset(e) + nameLength(e),
                                qsizetype(extra.spelledLength));
    m_spelled.clear();
    if (path.string() != path.composed())
        appendWtf8(m_spelled, path.string());
    const QByteArrayView spelled(m_spelled.data(), qsizetype(m_spelled.size()));
    if (stored != spelled)
        return false;
    const QByteArrayView given = spelled.isEmpty() ? composed : spelled;
    if (bool(e.folder & asciiFlag) != isAsciiText(path.string())
        || bool(e.folder & partialFlag) != given.endsWith(partialSuffixUtf8()) || e.size != fingerprint.size)
        return false;
    m_digest.clear();
    appendWtf8(m_digest, fingerprint.digest);
    const QByteArrayView digest(m_digest.data(), qsizetype(m_digest.size()));
    std::uint8_t bytes[20];
    if (digestBytes(digest, bytes))
        return !(e.folder & textDigestFlag) && std::memcmp(bytes, e.digest, sizeof bytes) == 0;
    return (e.folder & textDigestFlag) && m_listing.digestText(e) == digest;
}

// Entry `k` holds the path as spelled.
bool CompactListing::Finder::sameSpelling(qsizetype k, const RelativePath& path)
{
    const QString& text = path.string();
    if (isPlainAscii(k)) {
        const QByteArrayView folder = m_listing.folderUtf8(k);
        const QByteArrayView name = m_listing.nameUtf8(k);
        const bool inFolder = m_listing.folderNumber(k) != 0;
        if (text.size() != folder.size() + (inFolder ? 1 : 0) + name.size())
            return false;
        const char16_t* u = QStringView(text).utf16();
        for (qsizetype i = 0; i < folder.size(); ++i)
            if (u[i] != char16_t(static_cast<unsigned char>(folder[i])))
                return false;
        if (inFolder && u[folder.size()] != u'/')
            return false;
        const char16_t* n = u + text.size() - name.size();
        for (qsizetype i = 0; i < name.size(); ++i)
            if (n[i] != char16_t(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    }
    m_spelled.clear();
    m_listing.appendSpelledUtf8(k, m_spelled);
    m_composed.clear();
    appendWtf8(m_composed, text);
    return m_spelled == m_composed;
}

qsizetype CompactListing::Finder::find(const RelativePath& path, const Fingerprint& fingerprint)
{
    const File file{&path, &fingerprint};
    qsizetype found = -1;
    find(&file, 1, &found);
    return found;
}

namespace detail_CompactListing {

// A text's cache lines asked for.
void askForText(const QString& text)
{
    const char* data = reinterpret_cast<const char*>(text.constData());
    const char* end = reinterpret_cast<const char*>(text.constData() + text.size());
    for (const char* line = data; line < end; line += 64)
        __builtin_prefetch(line);
    __builtin_prefetch(end - 1);
}

} // namespace detail_CompactListing

void CompactListing::Finder::find(const File* files, std::size_t count, qsizetype* found)
{
    // A pipeline over the files: file i + 48's texts are asked for, i + 32 is
    // hashed and its slot asked for, i + 16 finds its first candidate whose
    // entry is asked for, i + 8 has its candidate's name asked for, and i is
    // compared.
    constexpr std::size_t texts = 48, hashed = 32, probed = 16, named = 8, ring = 64;
    Looked looked[ring];
    const auto textsOf = [&](std::size_t i) {
        askForText(files[i].path->string());
        askForText(files[i].fingerprint->digest);
    };
    const auto hashOf = [&](std::size_t i) {
        const QString& text = files[i].path->string();
        Looked& l = looked[i % ring];
        l.hash = spellingHash(QStringView(text).utf16(), size_t(text.size()));
        l.slot = l.hash & m_mask;
        __builtin_prefetch(&m_slots[l.slot]);
    };
    const auto probeOf = [&](std::size_t i) {
        Looked& l = looked[i % ring];
        l.candidate = probe(l);
        if (l.candidate >= 0)
            __builtin_prefetch(&m_listing.m_entries[size_t(l.candidate)]);
    };
    const auto nameOf = [&](std::size_t i) {
        const Looked& l = looked[i % ring];
        if (l.candidate >= 0)
            __builtin_prefetch(m_listing.m_bytes.data() + nameOffset(m_listing.m_entries[size_t(l.candidate)]));
    };
    for (std::size_t i = 0; i < std::min(count, texts); ++i)
        textsOf(i);
    for (std::size_t i = 0; i < std::min(count, hashed); ++i)
        hashOf(i);
    for (std::size_t i = 0; i < std::min(count, probed); ++i)
        probeOf(i);
    for (std::size_t i = 0; i < std::min(count, named); ++i)
        nameOf(i);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + texts < count)
            textsOf(i + texts);
        if (i + hashed < count)
            hashOf(i + hashed);
        if (i + probed < count)
            probeOf(i + probed);
        if (i + named < count)
            nameOf(i + named);
        // An entry of another spelling with the same hash: the probe goes on.
        // The listing holds each spelling once, so its entry decides.
        Looked& l = looked[i % ring];
        qsizetype k = l.candidate;
        while (k >= 0 && !sameSpelling(k, *files[i].path))
            k = probe(l);
        const bool same = k >= 0
            && (isPlainAscii(k) ? samePlainFile(k, *files[i].path, *files[i].fingerprint)
                                : sameFile(k, *files[i].path, *files[i].fingerprint));
        found[i] = same ? k : -1;
    }
}

CompactListing::Extra CompactListing::Builder::extraOf(const Pending& p) const
{
    Extra extra;
    if (p.flags & extraFlag)
        std::memcpy(&extra, m_bytes.data() + p.offset - sizeof extra, sizeof extra);
    return extra;
}

void CompactListing::Builder::reserve(qsizetype entries, qsizetype pathBytes)
{
    largebuffer::reserve(m_pending, size_t(entries));
    largebuffer::reserve(m_bytes, size_t(pathBytes));
}

void CompactListing::Builder::append(QByteArrayView composed, QByteArrayView spelled, bool ascii, qint64 size,
                                     const Digest& digest)
{
    const QByteArrayView given = spelled.isEmpty() ? composed : spelled;
    if (composed.size() > 0xFFFFFFFFll || spelled.size() > 0xFFFFFFFFll || digest.text.size() > 0xFFFFFFFFll
        || m_pending.size() >= 0xFFFFFFFFull)
        throw std::length_error("listing entry too large");
    Pending p;
    p.size = size;
    p.length = std::uint32_t(composed.size());
    if (ascii)
        p.flags |= asciiFlag;
    if (given.endsWith(partialSuffixUtf8()))
        p.flags |= partialFlag;
    if (digest.isText)
        p.flags |= textDigestFlag;
    else
        std::memcpy(p.digest, digest.bytes, sizeof p.digest);
    if (!spelled.isEmpty() || digest.isText) {
        p.flags |= extraFlag;
        const Extra extra{std::uint32_t(spelled.size()), std::uint32_t(digest.text.size())};
        const char* raw = reinterpret_cast<const char*>(&extra);
        m_bytes.insert(m_bytes.end(), raw, raw + sizeof extra);
    }
    p.offset = m_bytes.size();
    m_bytes.insert(m_bytes.end(), composed.begin(), composed.end());
    m_bytes.insert(m_bytes.end(), spelled.begin(), spelled.end());
    if (digest.isText)
        m_bytes.insert(m_bytes.end(), digest.text.begin(), digest.text.end());
    m_pending.push_back(p);
}

void CompactListing::Builder::appendPath(const RelativePath& path, qint64 size, const Digest& digest)
{
    // Into buffers the builder keeps: most paths are longer than a string
    // holds without a block of its own.
    m_composed.clear();
    appendWtf8(m_composed, path.composed());
    m_spelled.clear();
    if (path.string() != path.composed())
        appendWtf8(m_spelled, path.string());
    append(QByteArrayView(m_composed.data(), qsizetype(m_composed.size())),
           QByteArrayView(m_spelled.data(), qsizetype(m_spelled.size())), isAsciiText(path.string()), size, digest);
}

bool CompactListing::Builder::add(QByteArrayView utf8Path, qint64 size, QByteArrayView digestUtf8)
{
    // The digest in lowercase, as Fingerprint keeps it: 40 hexadecimal
    // digits (of either case) as their bytes, anything else as text.
    Digest digest;
    std::string lowered;
    if (!digestBytes(digestUtf8, digest.bytes, anyHexDigits)) {
        if (isAsciiBytes(digestUtf8)) {
            lowered.assign(digestUtf8.data(), size_t(digestUtf8.size()));
            for (char& c : lowered)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + ('a' - 'A'));
        } else {
            const auto text = unicode::fromStrictUtf8(digestUtf8);
            if (!text)
                return false;
            appendWtf8(lowered, text->toLower());
        }
        const QByteArrayView loweredView(lowered.data(), qsizetype(lowered.size()));
        if (!digestBytes(loweredView, digest.bytes)) {
            digest.isText = true;
            digest.text = loweredView;
        }
    }

    // Plain ASCII that is already normal is its own composed form.
    if (isAsciiBytes(utf8Path) && RelativePath::isNormalText(utf8Path)) {
        append(utf8Path, {}, true, size, digest);
        return true;
    }
    const auto text = unicode::fromStrictUtf8(utf8Path);
    if (!text)
        return false;
    const auto path = RelativePath::make(*text);
    if (!path)
        return false;
    appendPath(*path, size, digest);
    return true;
}

void CompactListing::Builder::add(const RelativePath& path, const Fingerprint& fingerprint)
{
    // The digest exactly as the fingerprint holds it.
    Digest digest;
    m_digest.clear();
    appendWtf8(m_digest, fingerprint.digest);
    const QByteArrayView view(m_digest.data(), qsizetype(m_digest.size()));
    if (!digestBytes(view, digest.bytes)) {
        digest.isText = true;
        digest.text = view;
    }
    appendPath(path, fingerprint.size, digest);
}

CompactListing CompactListing::Builder::build()
{
    const std::vector<std::uint32_t> order = sortedOrder(m_pending, m_bytes.data());

    CompactListing listing;
    largebuffer::reserve(listing.m_entries, m_pending.size());
    largebuffer::reserve(listing.m_bytes, m_bytes.size()); // names and folders take no more than whole paths
    const char* bytes = m_bytes.data();
    const auto composedOf = [&](const Pending& p) { return QByteArrayView(bytes + p.offset, qsizetype(p.length)); };
    const auto appendBytes = [&](const char* data, size_t size) {
        listing.m_bytes.insert(listing.m_bytes.end(), data, data + size);
    };
    for (std::size_t k = 0; k < order.size();) {
        const Pending& first = m_pending[order[k]];
        const QByteArrayView composed = composedOf(first);
        std::size_t last = k;
        while (last + 1 < order.size() && composedOf(m_pending[order[last + 1]]) == composed) {
            ++last;
            const Pending& again = m_pending[order[last]];
            const Extra extra = extraOf(again);
            const QByteArrayView spelled = extra.spelledLength
                ? QByteArrayView(bytes + again.offset + again.length, qsizetype(extra.spelledLength))
                : composedOf(again);
            listing.m_repeated.append(fromWtf8(spelled));
        }
        // The first spelling with the last content.
        const Pending& content = m_pending[order[last]];
        const Extra firstExtra = extraOf(first);
        const Extra contentExtra = extraOf(content);

        // Entries in one folder follow each other, so a folder's path is
        // kept once for each run of them.
        Entry e;
        const qsizetype slash = composed.lastIndexOf('/');
        if (slash >= 0) {
            const QByteArrayView folder = composed.first(slash);
            const bool sameFolder = !listing.m_folders.empty()
                && QByteArrayView(listing.m_bytes.data() + listing.m_folders.back().offset,
                                  qsizetype(listing.m_folders.back().length))
                    == folder;
            if (!sameFolder) {
                if (listing.m_folders.size() >= folderMask)
                    throw std::length_error("too many folders in a listing");
                listing.m_folders.push_back(Folder{listing.m_bytes.size(), std::uint32_t(folder.size())});
                appendBytes(folder.data(), size_t(folder.size()));
            }
            e.folder = std::uint32_t(listing.m_folders.size());
        }
        const QByteArrayView name = composed.sliced(slash + 1);
        if (name.size() >= (qsizetype(1) << (64 - nameLengthShift)))
            throw std::length_error("name too long for a listing");
        e.folder |= (first.flags & (asciiFlag | partialFlag)) | (content.flags & textDigestFlag);
        e.size = content.size;
        e.insertion = order[k];
        std::memcpy(e.digest, content.digest, sizeof e.digest);
        const Extra extra{firstExtra.spelledLength, (content.flags & textDigestFlag) ? contentExtra.digestLength : 0};
        if (extra.spelledLength || (e.folder & textDigestFlag)) {
            e.folder |= extraFlag;
            appendBytes(reinterpret_cast<const char*>(&extra), sizeof extra);
        }
        e.name = std::uint64_t(listing.m_bytes.size()) | (std::uint64_t(name.size()) << nameLengthShift);
        appendBytes(name.data(), size_t(name.size()));
        appendBytes(bytes + first.offset + first.length, firstExtra.spelledLength);
        if (e.folder & textDigestFlag)
            appendBytes(bytes + content.offset + content.length + contentExtra.spelledLength,
                        contentExtra.digestLength);
        listing.m_entries.push_back(e);
        k = last + 1;
    }
    std::vector<Pending>().swap(m_pending);
    std::vector<char>().swap(m_bytes);
    return listing;
}

} // namespace kelvast
