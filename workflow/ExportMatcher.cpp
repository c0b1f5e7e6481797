#include "workflow/ExportMatcher.h"

#include "core/RelativePath.h"
#include "core/Unicode.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace kelvast::ExportMatcher {

namespace detail_exportmatcher {

// Lower-cased and composed: the form stems and slugs are compared in.
QString normal(QStringView text)
{
    // ASCII is composed and lower-cases letter by letter.
    const char16_t* units = text.utf16();
    if (std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x80; })) {
        QString lowered(text.size(), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(lowered.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = units[i] >= u'A' && units[i] <= u'Z' ? char16_t(units[i] + 0x20) : units[i];
        return lowered;
    }
    return unicode::nfc(unicode::lowercase(text.toString()));
}

QString slugOfNormal(const QString& normalText)
{
    return unicode::letterNumberRuns(normalText).join(QLatin1Char('-'));
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(' ') || c == QLatin1Char('(')
        || c == QLatin1Char('.');
}

// The character at `at` is one of the separators and stands alone: no
// combining mark follows it.
bool isSeparatorAt(const QString& text, qsizetype at)
{
    if (at <= 0 || at >= text.size() || !isSeparator(text[at]))
        return false;
    if (at + 1 == text.size())
        return true;
    char32_t next = text[at + 1].unicode();
    if (text[at + 1].isHighSurrogate() && at + 2 < text.size() && text[at + 2].isLowSurrogate())
        next = QChar::surrogateToUcs4(text[at + 1], text[at + 2]);
    return !unicode::isMark(next);
}

// Looked up by views, so no beginning of a stem is copied to be looked up.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(QStringView text) const noexcept { return qHash(text); }
};
struct ViewEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};
using Index = std::unordered_map<QString, qsizetype, ViewHash, ViewEqual>;

// Keeps the lowest candidate number for each key.
void note(Index& index, const QString& key, qsizetype candidate)
{
    if (key.isEmpty())
        return;
    index.try_emplace(key, candidate);
}

void lookUp(const Index& index, QStringView key, qsizetype& best)
{
    if (const auto it = index.find(key); it != index.end())
        best = std::min(best, it->second);
}

// Stable sort by the case-folded, composed texts in code-point order.
void sortCaseInsensitively(QStringList& list)
{
    struct Keyed {
        QString key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keyed.push_back({RelativePath::identity(list[i]), i});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return unicode::compareScalars(a.key, b.key) < 0; });
    QStringList sorted;
    sorted.reserve(list.size());
    for (const Keyed& k : keyed)
        sorted.append(list[k.index]);
    list = std::move(sorted);
}

} // namespace detail_exportmatcher

using namespace detail_exportmatcher;

QString stem(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char('/'))
        --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    const QStringView name = QStringView(path).mid(slash + 1, end - slash - 1);
    // A name that is a normal path already is its own relative path: its
    // stem is read off in place.
    if (RelativePath::isNormalText(name)) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return normal(dot <= 0 ? name : name.left(dot));
    }
    const QString owned = name.toString();
    const auto single = RelativePath::make(owned);
    return normal(single ? single->stem() : owned);
}

QString slug(const QString& text)
{
    return slugOfNormal(normal(text));
}

bool continues(const QString& exportStem, const QString& itemStem)
{
    return !itemStem.isEmpty() && exportStem.startsWith(itemStem) && isSeparatorAt(exportStem, itemStem.size());
}

Result match(const QStringList& exports, const QList<Candidate>& candidates)
{
    // Each item stem and title slug points to the first candidate that has
    // it. An export is then looked up by its stem and by every beginning of
    // it that a separator follows, and by its slug and every beginning of
    // that before a "-"; the lowest candidate found takes it. That is the
    // same as trying the candidates one by one, at the cost of a few lookups
    // per export instead of one test per item.
    Index items;
    Index titles;
    for (qsizetype c = 0; c < candidates.size(); ++c) {
        for (const QString& item : candidates[c].items)
            note(items, stem(item), c);
        note(titles, slug(candidates[c].title), c);
    }

    constexpr qsizetype none = std::numeric_limits<qsizetype>::max();
    Result result;
    for (const QString& exported : exports) {
        const QString exportStem = stem(exported);
        qsizetype best = none;
        lookUp(items, exportStem, best);
        for (qsizetype at = 1; at < exportStem.size(); ++at) {
            if (isSeparatorAt(exportStem, at))
                lookUp(items, QStringView(exportStem).left(at), best);
        }
        const QString exportSlug = slugOfNormal(exportStem);
        lookUp(titles, exportSlug, best);
        for (qsizetype at = 1; at < exportSlug.size(); ++at) {
            if (exportSlug[at] == QLatin1Char('-'))
                lookUp(titles, QStringView(exportSlug).left(at), best);
        }
        if (best == none)
            result.unmatched.append(exported);
        else
            result.assigned[candidates[best].id].append(exported);
    }

    for (QStringList& list : result.assigned)
        sortCaseInsensitively(list);
    sortCaseInsensitively(result.unmatched);
    return result;
}

size_t qHash(const Candidate& candidate, size_t seed) noexcept
{
    return qHashMulti(seed, candidate.id, candidate.title, candidate.items);
}

size_t qHash(const Result& result, size_t seed) noexcept
{
    size_t assigned = 0;
    for (auto it = result.assigned.cbegin(); it != result.assigned.cend(); ++it)
        assigned += qHashMulti(0, it.key(), it.value());
    return qHashMulti(seed, assigned, result.unmatched);
}

} // namespace kelvast::ExportMatcher
