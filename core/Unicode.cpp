#include "core/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

namespace kelvast::unicode {

namespace detail_unicode {

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

const icu::Normalizer2* nfcInstance()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? n : nullptr;
}

const icu::Normalizer2* nfkcInstance()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(status);
    return U_SUCCESS(status) ? n : nullptr;
}

const icu::Normalizer2* nfdInstance()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? n : nullptr;
}

// Appends the normalised form of `text` to `out`, written by ICU straight
// into the spare room of `out` (no intermediate string). A text that grows
// by more than a quarter is normalised a second time into the exact room
// ICU asked for. Without a normaliser, or when ICU fails, the text is
// appended as it is.
void appendNormalized(const icu::Normalizer2* normalizer, const QString& text, QString& out)
{
    const qsizetype start = out.size();
    if (!normalizer || text.isEmpty()) {
        out.append(text);
        return;
    }
    // ICU's C handle is its C++ normaliser.
    const auto* c = reinterpret_cast<const UNormalizer2*>(normalizer);
    const UChar* source = reinterpret_cast<const UChar*>(text.constData());
    qsizetype room = text.size() + text.size() / 4 + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(start + room);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unorm2_normalize(c, source, int32_t(text.size()),
                                                reinterpret_cast<UChar*>(out.data()) + start, int32_t(room), &status);
        if (U_SUCCESS(status)) {
            out.resize(start + length);
            return;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        room = length;
    }
    out.resize(start);
    out.append(text);
}

QString normalize(const icu::Normalizer2* normalizer, const QString& text)
{
    if (!normalizer || text.isEmpty())
        return text;
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer->isNormalized(toIcu(text), status) && U_SUCCESS(status))
        return text;
    QString result;
    appendNormalized(normalizer, text, result);
    // Short results (names, titles) are kept and stored: give back the room.
    if (result.size() < 4096)
        result.squeeze();
    return result;
}

// The scalar at `i` (advancing past it). A surrogate that is not part of a
// pair counts as U+FFFD, as QString::toUcs4() reads it.
inline char32_t nextScalar(const char16_t* text, qsizetype size, qsizetype& i)
{
    const char16_t unit = text[i++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && i < size && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
    return 0xFFFD;
}

} // namespace detail_unicode

using namespace detail_unicode;

std::optional<QString> fromStrictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString nfc(const QString& text)
{
    // Below U+0300 every character is composed and combines with nothing.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    if (std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x300; }))
        return text;
    return normalize(nfcInstance(), text);
}
QString nfd(const QString& text)
{
    return normalize(nfdInstance(), text);
}

QString nfkc(const QString& text)
{
    return normalize(nfkcInstance(), text);
}

void appendNfkc(const QString& text, QString& out)
{
    appendNormalized(nfkcInstance(), text, out);
}

bool isNfc(const QString& text)
{
    // Below U+0300 every character is composed and combines with nothing.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    if (std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x300; }))
        return true;
    const icu::Normalizer2* n = nfcInstance();
    if (!n)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const bool result = n->isNormalized(toIcu(text), status);
    return U_SUCCESS(status) ? result : false;
}

QString caseFold(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // ASCII folds to its lower case, letter by letter.
    if (std::all_of(units, units + size, [](char16_t u) { return u < 0x80; })) {
        if (std::none_of(units, units + size, [](char16_t u) { return u >= u'A' && u <= u'Z'; }))
            return text;
        QString folded(size, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(folded.data());
        for (qsizetype i = 0; i < size; ++i)
            out[i] = units[i] >= u'A' && units[i] <= u'Z' ? char16_t(units[i] + 0x20) : units[i];
        return folded;
    }
    // Latin-1 folds by a few rules of its own (the full folding of the
    // Unicode case-folding table for U+0000 to U+00FF): the capitals to their
    // small letters, "µ" to the Greek "μ", "ß" to "ss".
    if (std::all_of(units, units + size, [](char16_t u) { return u < 0x100; })) {
        const qsizetype sharpS = std::count(units, units + size, u'\u00DF');
        QString folded(size + sharpS, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(folded.data());
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = units[i];
            if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
                *out++ = char16_t(u + 0x20);
            else if (u == 0xB5)
                *out++ = 0x03BC;
            else if (u == 0xDF) {
                *out++ = u's';
                *out++ = u's';
            } else
                *out++ = u;
        }
        return folded;
    }
    // Full folding can lengthen ("ß" becomes "ss"): one more try at the size ICU asks for.
    QString folded;
    qsizetype room = size + size / 4 + 8;
    for (int attempt = 0; attempt < 2; ++attempt) {
        folded.resize(room);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), int32_t(room), reinterpret_cast<const UChar*>(units),
                          int32_t(size), U_FOLD_CASE_DEFAULT, &status);
        if (U_SUCCESS(status)) {
            folded.resize(length);
            return folded;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        room = length;
    }
    icu::UnicodeString s(toIcu(text));
    s.foldCase(U_FOLD_CASE_DEFAULT);
    return fromIcu(s);
}

QString foldCaseAndMarks(const QString& text)
{
    const QString decomposed = nfd(caseFold(text));
    const std::u32string scalars = decomposed.toStdU32String();
    std::u32string kept;
    kept.reserve(scalars.size());
    for (const char32_t scalar : scalars)
        if (u_charType(UChar32(scalar)) != U_NON_SPACING_MARK)
            kept.push_back(scalar);
    return nfc(QString::fromStdU32String(kept));
}

QString lowercase(const QString& text)
{
    icu::UnicodeString s(toIcu(text));
    s.toLower(icu::Locale::getRoot());
    return fromIcu(s);
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return nfc(a) == nfc(b);
}

bool isControlOrFormat(char32_t scalar)
{
    const int8_t category = u_charType(UChar32(scalar));
    return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
}

bool isControlLineOrParagraphSeparator(char32_t scalar)
{
    const int8_t category = u_charType(UChar32(scalar));
    return category == U_CONTROL_CHAR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

bool containsControlOrFormat(const QString& text)
{
    // Read in place; ASCII is decided without ICU (its controls are below
    // U+0020 and U+007F; it has no format characters). A surrogate outside
    // a pair reads as U+FFFD, as QString::toUcs4() gives it.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            if (unit < 0x20 || unit == 0x7F)
                return true;
            ++i;
            continue;
        }
        if (isControlOrFormat(detail_unicode::nextScalar(units, size, i)))
            return true;
    }
    return false;
}

bool isWhitespace(char32_t scalar)
{
    return u_isUWhiteSpace(UChar32(scalar));
}
bool isLetter(char32_t scalar)
{
    return u_isalpha(UChar32(scalar));
}
bool isDecimalDigit(char32_t scalar)
{
    return u_charType(UChar32(scalar)) == U_DECIMAL_DIGIT_NUMBER;
}
bool isMark(char32_t scalar)
{
    return (U_GET_GC_MASK(UChar32(scalar)) & U_GC_M_MASK) != 0;
}

bool isControl(char32_t scalar)
{
    return u_charType(UChar32(scalar)) == U_CONTROL_CHAR;
}
bool isFormat(char32_t scalar)
{
    return u_charType(UChar32(scalar)) == U_FORMAT_CHAR;
}
bool isSurrogate(char32_t scalar)
{
    return u_charType(UChar32(scalar)) == U_SURROGATE;
}
bool isPrivateUse(char32_t scalar)
{
    return u_charType(UChar32(scalar)) == U_PRIVATE_USE_CHAR;
}
bool isUnassigned(char32_t scalar)
{
    return u_charType(UChar32(scalar)) == U_UNASSIGNED;
}
bool isOther(char32_t scalar)
{
    return (U_GET_GC_MASK(UChar32(scalar)) & U_GC_C_MASK) != 0;
}
bool isVariationSelector(char32_t scalar)
{
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_VARIATION_SELECTOR);
}

QString unicodeVersion()
{
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    return QString::fromLatin1(text);
}

namespace detail_unicode {

// Calls `cluster(begin, end)` for each extended grapheme cluster, in order,
// until it answers false.
template <typename F> void forEachGrapheme(const QString& text, F cluster)
{
    if (text.isEmpty())
        return;
    // Below U+0300 nothing joins a cluster but CR LF: no combining mark, no
    // joiner, no prepended or spacing mark. Most names and paths stay there.
    const QChar* units = text.constData();
    const qsizetype size = text.size();
    if (std::all_of(units, units + size, [](QChar c) { return c.unicode() < 0x300; })) {
        for (qsizetype i = 0; i < size;) {
            const qsizetype begin = i;
            i += units[i] == QLatin1Char('\r') && i + 1 < size && units[i + 1] == QLatin1Char('\n') ? 2 : 1;
            if (!cluster(begin, i))
                return;
        }
        return;
    }
    // Building an iterator loads the rules: one per thread, taken while in use.
    thread_local std::unique_ptr<icu::BreakIterator> spare;
    std::unique_ptr<icu::BreakIterator> it = std::move(spare);
    UErrorCode status = U_ZERO_ERROR;
    if (!it)
        it.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    struct GiveBack {
        std::unique_ptr<icu::BreakIterator>& it;
        ~GiveBack()
        {
            if (it && !spare)
                spare = std::move(it);
        }
    } giveBack{it};
    if (U_FAILURE(status) || !it) {
        // Without ICU's data: one cluster per scalar.
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype begin = i;
            i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
            if (!cluster(begin, i))
                return;
        }
        return;
    }
    const icu::UnicodeString source = toIcu(text);
    it->setText(source);
    qsizetype begin = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) {
        if (!cluster(begin, qsizetype(end)))
            return;
        begin = end;
    }
}

} // namespace detail_unicode

qsizetype graphemeCount(const QString& text)
{
    qsizetype count = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString firstGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return QString();
    qsizetype taken = 0;
    qsizetype end = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype clusterEnd) {
        end = clusterEnd;
        return ++taken < count;
    });
    return end == text.size() ? text : text.first(end);
}

QStringList graphemes(const QString& text)
{
    QStringList clusters;
    forEachGrapheme(text, [&](qsizetype begin, qsizetype end) {
        clusters.push_back(text.mid(begin, end - begin));
        return true;
    });
    return clusters;
}

int compareScalars(const QString& a, const QString& b)
{
    // UTF-16 code-unit order differs from scalar order only where surrogates
    // meet code units from U+E000 upwards. The common beginning is skipped
    // four units at a time; where the texts part without a surrogate near,
    // the units decide. Otherwise the texts are decoded in place from the
    // last unit that is no surrogate (a scalar always begins after one).
    // Equal scalars take equal numbers of units, so one index serves both.
    const char16_t* p = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* q = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    const qsizetype common = std::min(na, nb);
    qsizetype m = 0;
    for (; m + 4 <= common; m += 4) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, p + m, sizeof x);
        std::memcpy(&y, q + m, sizeof y);
        if (x != y)
            break;
    }
    while (m < common && p[m] == q[m])
        ++m;
    const auto isSurrogate = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
    const bool nearSurrogate =
        (m > 0 && isSurrogate(p[m - 1])) || (m < na && isSurrogate(p[m])) || (m < nb && isSurrogate(q[m]));
    if (!nearSurrogate) {
        if (m < common)
            return p[m] < q[m] ? -1 : 1;
        return na == nb ? 0 : (na < nb ? -1 : 1);
    }
    qsizetype i = m;
    while (i > 0 && isSurrogate(p[i - 1]))
        --i;
    while (i < na && i < nb) {
        if (p[i] == q[i] && p[i] < 0xD800) {
            ++i;
            continue;
        }
        qsizetype ia = i;
        qsizetype ib = i;
        const char32_t x = nextScalar(p, na, ia);
        const char32_t y = nextScalar(q, nb, ib);
        if (x != y)
            return x < y ? -1 : 1;
        i = ia;
    }
    if (i < na)
        return 1;
    if (i < nb)
        return -1;
    return 0;
}

int compareCodePoints(const QString& a, const QString& b)
{
    // Most texts are composed already (every text below U+0300 is), and
    // isNfc() tells so without asking ICU.
    return compareScalars(isNfc(a) ? a : nfc(a), isNfc(b) ? b : nfc(b));
}

namespace detail_unicode {

// The collator of the Finder order and its keys: numeric runs by value,
// strength secondary. A collator is not thread-safe for changes, but
// compare() on a shared, fully set-up instance is; one per thread keeps it
// simple anyway.
icu::Collator* finderCollator()
{
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        c->setAttribute(UCOL_STRENGTH, UCOL_SECONDARY, status);
        return U_SUCCESS(status) ? std::move(c) : std::unique_ptr<icu::Collator>();
    }();
    return collator.get();
}

} // namespace detail_unicode

int compareFinderOrder(const QString& a, const QString& b)
{
    icu::Collator* collator = detail_unicode::finderCollator();
    if (!collator)
        return compareCodePoints(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator->compare(toIcu(a), toIcu(b), status);
    if (U_FAILURE(status))
        return compareCodePoints(a, b);
    if (r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    return compareCodePoints(a, b);
}

qsizetype appendFinderOrderKey(const QString& text, QByteArray& keys)
{
    // Without a collator every key is empty and plain order decides, as
    // compareFinderOrder() falls back to it.
    icu::Collator* collator = finderCollator();
    if (!collator)
        return 0;
    const icu::UnicodeString source = toIcu(text);
    // Written at the end of the buffer with room for a usual name; a longer
    // key is asked for again in its whole length. ICU ends the key with a
    // zero byte, which is left out.
    const qsizetype start = keys.size();
    constexpr int32_t room = 128;
    keys.resize(start + room);
    int32_t length = collator->getSortKey(source, reinterpret_cast<std::uint8_t*>(keys.data() + start), room);
    if (length > room) {
        keys.resize(start + length);
        length = collator->getSortKey(source, reinterpret_cast<std::uint8_t*>(keys.data() + start), length);
    }
    const qsizetype written = std::max<qsizetype>(qsizetype(length) - 1, 0);
    keys.resize(start + written);
    return written;
}

QByteArray finderOrderKey(const QString& text)
{
    QByteArray key;
    appendFinderOrderKey(text, key);
    return key;
}

int compareFinderOrder(QByteArrayView keyA, const QString& a, QByteArrayView keyB, const QString& b)
{
    const int byKey = keyA.compare(keyB);
    if (byKey != 0)
        return byKey < 0 ? -1 : 1;
    return compareCodePoints(a, b);
}

namespace detail_unicode {

// The text without the scalars at both ends for which `trim` holds; the
// rest is the very same UTF-16 (a lone surrogate stays what it is).
template <typename F> QString trimmedBy(const QString& text, F trim)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype begin = 0;
    while (begin < size) {
        qsizetype next = begin;
        if (!trim(nextScalar(units, size, next)))
            break;
        begin = next;
    }
    qsizetype end = size;
    while (end > begin) {
        qsizetype start = end - 1;
        if (start > begin && units[start] >= 0xDC00 && units[start] <= 0xDFFF && units[start - 1] >= 0xD800
            && units[start - 1] <= 0xDBFF)
            --start;
        qsizetype at = start;
        if (!trim(nextScalar(units, size, at)))
            break;
        end = start;
    }
    if (begin == 0 && end == size)
        return text;
    return text.mid(begin, end - begin);
}

} // namespace detail_unicode

QString trimmed(const QString& text)
{
    return trimmedBy(text, [](char32_t scalar) { return isWhitespace(scalar); });
}

QString uppercase(const QString& text)
{
    icu::UnicodeString s(toIcu(text));
    s.toUpper(icu::Locale::getRoot());
    return fromIcu(s);
}

bool isUppercase(char32_t scalar)
{
    return u_isUUppercase(UChar32(scalar));
}
bool isLowercase(char32_t scalar)
{
    return u_isULowercase(UChar32(scalar));
}

bool isNumber(char32_t scalar)
{
    return u_getIntPropertyValue(UChar32(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

QStringList letterNumberRuns(const QString& text)
{
    QStringList runs;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype runStart = -1;
    for (qsizetype i = 0; i < size;) {
        const qsizetype at = i;
        const char32_t scalar = nextScalar(units, size, i);
        const bool inRun = isLetter(scalar) || isNumber(scalar) || (runStart >= 0 && isMark(scalar));
        if (inRun && runStart < 0) {
            runStart = at;
        } else if (!inRun && runStart >= 0) {
            runs.append(text.sliced(runStart, at - runStart));
            runStart = -1;
        }
    }
    if (runStart >= 0)
        runs.append(text.sliced(runStart));
    return runs;
}

bool isSpace(char32_t scalar)
{
    return scalar == U'\t' || u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
}

QString trimmedSpaces(const QString& text)
{
    return trimmedBy(text, [](char32_t scalar) { return isSpace(scalar); });
}

} // namespace kelvast::unicode
