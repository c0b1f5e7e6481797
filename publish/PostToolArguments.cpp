#include "publish/PostToolArguments.h"

#include "publish/InstagramRules.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/Json.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace kelvast::publish {

size_t qHash(const PostDraftInput& draft, size_t seed) noexcept
{
    seed = hashOptional(draft.title, seed);
    return qHashMulti(seed, draft.format, draft.pages, draft.caption, draft.options, draft.postAt);
}

namespace PostToolArguments {

namespace detail_post_tool_arguments {

using tasks::ExportRef;
using tasks::PostBackground;
using tasks::PostLayoutKind;
using tasks::PostPage;

QString quoted(const QString& text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

const JSONValue* member(const JSONObject* object, const char* key)
{
    return object ? object->find(QString::fromLatin1(key)) : nullptr;
}

std::optional<QString> stringMember(const JSONObject* object, const char* key)
{
    const JSONValue* value = member(object, key);
    return value ? value->stringValue() : std::nullopt;
}

// A JSON integer or floating-point number.
std::optional<double> numberMember(const JSONObject* object, const char* key)
{
    const JSONValue* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (const auto whole = value->intValue())
        return double(*whole);
    if (const double* real = std::get_if<double>(&value->storage()))
        return *real;
    return std::nullopt;
}

std::optional<qint64> integerMember(const JSONObject* object, const char* key)
{
    const JSONValue* value = member(object, key);
    return value ? value->intValue() : std::nullopt;
}

const JSONValue::Array* arrayMember(const JSONObject* object, const char* key)
{
    const JSONValue* value = member(object, key);
    return value ? value->arrayValue() : nullptr;
}

// A post time: an internet date-time with its own zone, else one of the
// fixed patterns as a wall time of the brand's zone, read strictly.
std::optional<QDateTime> readTime(const QString& given, const Calendar& calendar)
{
    const QString text = unicode::trimmedSpaces(given);
    if (const auto instant = json::dateFromIso(text))
        return instant;
    static const char* const patterns[] = {"yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd HH:mm:ss",
                                           "yyyy-MM-dd HH:mm"};
    for (const char* pattern : patterns)
        if (const auto instant = calendar.parse(text, QString::fromLatin1(pattern)))
            return instant;
    return std::nullopt;
}

std::optional<PostLayoutKind> layoutFromName(const QString& name)
{
    if (name == QLatin1String("sideBySide"))
        return PostLayoutKind::sideBySide;
    for (const PostLayoutKind layout : tasks::allPostLayoutKinds)
        if (layoutName(layout) == name)
            return layout;
    return std::nullopt;
}

// The layout values of the "style" object or of a page object.
struct Style {
    std::optional<PostLayoutKind> layout;
    std::optional<PostBackground> background;
    std::optional<double> margin;
    std::optional<qint64> span;
};

Style readStyle(const JSONObject* object)
{
    Style style;
    if (!object)
        return style;
    if (const auto name = stringMember(object, "layout")) {
        style.layout = layoutFromName(*name);
        if (!style.layout)
            throw Failure(QStringLiteral("layout ist fill, framed, stacked, side_by_side, grid oder panorama, nicht ")
                          + quoted(*name) + QStringLiteral("."));
    }
    if (const auto name = stringMember(object, "background")) {
        style.background = tasks::postBackgroundFromString(*name);
        if (!style.background)
            throw Failure(QStringLiteral("background ist white, black, paper oder sand, nicht ") + quoted(*name)
                          + QStringLiteral("."));
    }
    if (const auto percent = numberMember(object, "margin"))
        style.margin = *percent / 100;
    style.span = integerMember(object, "span");
    return style;
}

template <typename T> std::optional<T> firstGiven(const std::optional<T>& a, const std::optional<T>& b)
{
    return a ? a : b;
}

// The page's own style wins over the style of the whole post.
void mergeStyle(PostPage& page, const Style& own, const Style& common)
{
    if (const auto layout = firstGiven(own.layout, common.layout))
        page = page.withLayout(*layout);
    if (const auto background = firstGiven(own.background, common.background))
        page.background = *background;
    if (const auto margin = firstGiven(own.margin, common.margin))
        page.setMargin(std::clamp(*margin, PostPage::minMargin, PostPage::maxMargin));
    if (const auto span = firstGiven(own.span, common.span))
        page.setSpan(*span > 2 ? 3 : 2);
}

double positionOr(const JSONObject* object, const char* key, double fallback)
{
    return numberMember(object, key).value_or(fallback);
}

PostPage buildPage(const JSONValue& element, const Style& common, const Lookup& lookup)
{
    const JSONObject* object = element.objectValue();
    QStringList refs;
    if (const JSONValue::Array* given = arrayMember(object, "refs"))
        for (const JSONValue& ref : *given)
            if (const auto text = ref.stringValue())
                refs.append(*text);
    if (refs.isEmpty())
        throw Failure(QStringLiteral("Jede Seite braucht einen Export (refs)."));

    const JSONValue* focusValue = member(object, "focus");
    const JSONObject* focusObject = focusValue ? focusValue->objectValue() : nullptr;
    const tasks::PostFocus focus(positionOr(focusObject, "x", 0.5), positionOr(focusObject, "y", 0.5));

    QList<tasks::PostItem> items;
    for (const QString& ref : refs) {
        const std::optional<ExportRef> found = lookup ? lookup(ref) : std::nullopt;
        if (!found)
            throw Failure(QStringLiteral("Den Export ") + quoted(ref)
                          + QStringLiteral(" gibt es nicht. list_unplanned_exports zeigt alle."));
        items.append({*found, focus});
    }

    const Style own = readStyle(object);
    PostPage page(items, PostLayoutKind::fill);
    mergeStyle(page, own, common);

    if (const JSONValue::Array* tags = arrayMember(object, "user_tags")) {
        QList<tasks::PostUserTag> userTags;
        for (const JSONValue& tag : *tags) {
            const JSONObject* tagObject = tag.objectValue();
            if (const auto username = stringMember(tagObject, "username"))
                userTags.append(
                    tasks::PostUserTag(*username, positionOr(tagObject, "x", 0.5), positionOr(tagObject, "y", 0.5)));
        }
        page.userTags = userTags;
    }
    return page;
}

// A new page that starts with the export a current page started with takes
// over that page's alternative text and user tags where it has none.
void carryOver(QList<PostPage>& pages, const QList<PostPage>& current)
{
    QHash<QString, const PostPage*> byFirstExport;
    for (const PostPage& page : current)
        if (!page.items.isEmpty() && !byFirstExport.contains(page.items.first().ref.contentHash))
            byFirstExport.insert(page.items.first().ref.contentHash, &page);
    for (PostPage& page : pages) {
        if (page.items.isEmpty())
            continue;
        const PostPage* before = byFirstExport.value(page.items.first().ref.contentHash);
        if (!before)
            continue;
        if (!page.altText)
            page.altText = before->altText;
        if (page.userTags.isEmpty())
            page.userTags = before->userTags;
    }
}

tasks::PostOptions readOptions(const JSONObject& arguments, const std::optional<tasks::PostOptions>& current)
{
    tasks::PostOptions options = current.value_or(tasks::PostOptions());
    if (const JSONValue* place = member(&arguments, "place")) {
        const QString text = unicode::trimmed(place->stringValue().value_or(QString()));
        options.place = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    if (const JSONValue::Array* given = arrayMember(&arguments, "collaborators")) {
        QStringList names;
        for (const JSONValue& name : *given)
            if (const auto text = name.stringValue())
                names.append(*text);
        options.setCollaborators(names);
    }
    if (const auto aspect = stringMember(&arguments, "aspect")) {
        QString name = *aspect;
        name.replace(QLatin1Char(','), QLatin1Char('.'));
        const auto known = tasks::postAspectFromString(name);
        if (!known)
            throw Failure(QStringLiteral("aspect ist 4:5, 1:1 oder 1.91:1, nicht ") + quoted(*aspect)
                          + QStringLiteral("."));
        options.aspect = *known;
    }
    return options;
}

Calendar calendarIn(const QTimeZone& timeZone)
{
    if (auto calendar = Calendar::create(timeZone))
        return *calendar;
    return Calendar::system();
}

qint64 roundedSeconds(double seconds)
{
    // Halves away from zero; a length beyond the integer range stops at its end.
    const double rounded = std::round(seconds);
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    return qint64(rounded);
}

} // namespace detail_post_tool_arguments

using namespace detail_post_tool_arguments;

size_t qHash(const Failure& failure, size_t seed) noexcept
{
    return ::qHash(failure.message(), seed);
}

PostDraftInput parse(const JSONObject& arguments, const QTimeZone& timeZone, const QDateTime& now,
                     const QList<PostPage>& current, const std::optional<tasks::PostOptions>& options,
                     const Lookup& lookup)
{
    PostDraftInput draft;

    const auto postAt = stringMember(&arguments, "post_at");
    if (!postAt)
        throw Failure(QStringLiteral("Es fehlt die Uhrzeit (post_at)."));
    const auto time = readTime(*postAt, calendarIn(timeZone));
    if (!time)
        throw Failure(QStringLiteral("Die Uhrzeit ") + quoted(*postAt)
                      + QStringLiteral(" verstehe ich nicht, z. B. 2026-11-25T18:00."));
    draft.postAt = *time;

    const QString format = stringMember(&arguments, "format").value_or(QString());
    if (format == QLatin1String("photo"))
        draft.format = tasks::AssignmentFormat::photo;
    else if (format == QLatin1String("carousel"))
        draft.format = tasks::AssignmentFormat::carousel;
    else if (format == QLatin1String("reel"))
        draft.format = tasks::AssignmentFormat::reel;
    else
        throw Failure(QStringLiteral("format ist photo, carousel oder reel."));

    const JSONValue* styleValue = member(&arguments, "style");
    const Style common = readStyle(styleValue ? styleValue->objectValue() : nullptr);

    if (const JSONValue::Array* pages = arrayMember(&arguments, "pages")) {
        if (pages->empty())
            throw Failure(QStringLiteral("Es fehlen die Seiten (pages)."));
        for (const JSONValue& page : *pages)
            draft.pages.append(buildPage(page, common, lookup));
        carryOver(draft.pages, current);
    } else {
        if (current.isEmpty())
            throw Failure(QStringLiteral("Es fehlen die Seiten (pages)."));
        for (PostPage page : current) {
            mergeStyle(page, Style(), common);
            draft.pages.append(page);
        }
    }

    if (const JSONValue::Array* altTexts = arrayMember(&arguments, "alt_texts")) {
        for (qsizetype i = 0; i < draft.pages.size(); ++i) {
            const std::optional<QString> given =
                size_t(i) < altTexts->size() ? (*altTexts)[size_t(i)].stringValue() : std::nullopt;
            const QString text = unicode::trimmed(given.value_or(QString()));
            draft.pages[i].altText = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        }
    }

    draft.options = readOptions(arguments, options);
    draft.title = stringMember(&arguments, "title");
    draft.caption = stringMember(&arguments, "caption").value_or(QString());

    tasks::Assignment trial(QUuid::createUuid(), draft.title.value_or(QString()), draft.format, now);
    apply(draft, trial, QUuid::createUuid());
    const QStringList problems = draft.format == tasks::AssignmentFormat::reel
        ? InstagramRules::reelProblems(trial)
        : InstagramRules::problems(trial, false, now, InstagramRules::ImageSize());
    if (!problems.isEmpty())
        throw Failure(problems.join(QLatin1Char(' ')));
    return draft;
}

void apply(const PostDraftInput& draft, tasks::Assignment& post, const QUuid& brand)
{
    if (draft.title) {
        const QString title = unicode::trimmed(*draft.title);
        if (!title.isEmpty())
            post.title = title;
    }
    post.format = draft.format;
    post.platform = tasks::Platform::instagram;
    post.brandID = brand;
    post.postPages = draft.pages;
    post.caption = draft.caption;
    post.postAt = draft.postAt;
    post.postOptions = draft.options == tasks::PostOptions() ? std::nullopt : std::optional(draft.options);
    if (post.status == tasks::AssignmentStatus::idea)
        post.status = tasks::AssignmentStatus::planned;
}

bool isEditablePost(const tasks::Assignment& post)
{
    if (post.platform != tasks::Platform::instagram || post.postPages.isEmpty() || post.deletedAt
        || post.status == tasks::AssignmentStatus::posted)
        return false;
    if (!post.release)
        return true;
    const tasks::PostJobState state = post.release->state;
    return !tasks::isActive(state) && state != tasks::PostJobState::published;
}

qint64 limit(const JSONObject& arguments)
{
    if (const auto given = integerMember(&arguments, "limit"))
        return std::clamp<qint64>(*given, 1, 40);
    return 24;
}

QString refText(const ExportRef& ref)
{
    return ref.root + QLatin1Char(':') + ref.path.string();
}

QString exportLine(const tasks::ExportLedger::Entry& entry)
{
    QStringList parts{refText(entry.ref), entry.adventureID.value_or(QStringLiteral("ohne Abenteuer"))};
    if (entry.captureDate)
        parts.append(QStringLiteral("Aufnahme ")
                     + GermanFormat::dayTime(*entry.captureDate, QTimeZone::systemTimeZone()));

    QStringList details;
    if (entry.ref.isVideo()) {
        details.append(QStringLiteral("Video"));
        if (entry.duration && *entry.duration > 0)
            details.append(tasks::AssignmentLength{roundedSeconds(*entry.duration), std::nullopt}.label());
    }
    if (entry.pixelWidth && entry.pixelHeight && *entry.pixelHeight > 0) {
        const double ratio = double(*entry.pixelWidth) / double(*entry.pixelHeight);
        details.append(ratio < 0.95       ? QStringLiteral("hoch")
                           : ratio > 1.05 ? QStringLiteral("quer")
                                          : QStringLiteral("quadratisch"));
        details.append(QString::number(*entry.pixelWidth) + QStringLiteral(" × ")
                       + QString::number(*entry.pixelHeight));
    }
    if (!details.isEmpty())
        parts.append(details.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(" · "));
}

QString layoutName(PostLayoutKind layout)
{
    switch (layout) {
    case PostLayoutKind::fill:
        return QStringLiteral("fill");
    case PostLayoutKind::framed:
        return QStringLiteral("framed");
    case PostLayoutKind::stacked:
        return QStringLiteral("stacked");
    case PostLayoutKind::sideBySide:
        return QStringLiteral("side_by_side");
    case PostLayoutKind::grid:
        return QStringLiteral("grid");
    case PostLayoutKind::panorama:
        return QStringLiteral("panorama");
    }
    return QStringLiteral("fill");
}

} // namespace PostToolArguments

} // namespace kelvast::publish
