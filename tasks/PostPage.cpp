#include "tasks/PostPage.h"

#include "tasks/TaskCoding.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHashFunctions>

namespace kelvast::tasks {

namespace detail_post_page {

const char* const layoutNames[] = {"fill", "framed", "stacked", "sideBySide", "grid", "panorama"};
const char* const backgroundNames[] = {"white", "black", "paper", "sand"};
const char* const aspectNames[] = {"4:5", "1:1", "1.91:1"};

double clampMargin(double margin)
{
    if (!(margin > 0))
        return 0;
    return margin > PostPage::maxMargin ? PostPage::maxMargin : margin;
}

double clampUnit(double value)
{
    if (!(value > 0))
        return 0;
    return value > 1 ? 1 : value;
}

QStringList normalizedCollaborators(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names) {
        const QString normal = PostUserTag::normalized(name);
        if (!normal.isEmpty() && !result.contains(normal))
            result << normal;
    }
    return result;
}

} // namespace detail_post_page

size_t qHash(const ExportRef& ref, size_t seed) noexcept
{
    return qHashMulti(seed, ref.root, ref.path, ref.contentHash);
}

void to_json(Json& j, const ExportRef& ref)
{
    j = Json::object();
    j["root"] = coding::textValue(ref.root);
    j["path"] = coding::textValue(ref.path.string());
    j["contentHash"] = coding::textValue(ref.contentHash);
}

void from_json(const Json& j, ExportRef& ref)
{
    json::requireObject(j);
    ExportRef read;
    read.root = json::required(j, "root").get<QString>();
    const auto path = RelativePath::strict(json::required(j, "path").get<QString>());
    if (!path)
        throw DecodingError(QStringLiteral("unsicherer Pfad"));
    read.path = *path;
    read.contentHash = json::required(j, "contentHash").get<QString>();
    ref = std::move(read);
}

PostFocus::PostFocus(double x, double y) : x(detail_post_page::clampUnit(x)), y(detail_post_page::clampUnit(y))
{}

size_t qHash(const PostFocus& focus, size_t seed) noexcept
{
    return qHashMulti(seed, focus.x, focus.y);
}

void to_json(Json& j, const PostFocus& focus)
{
    j = Json::object();
    j["x"] = focus.x;
    j["y"] = focus.y;
}

void from_json(const Json& j, PostFocus& focus)
{
    json::requireObject(j);
    focus.x = json::requiredNumber(j, "x");
    focus.y = json::requiredNumber(j, "y");
}

size_t qHash(const PostItem& item, size_t seed) noexcept
{
    return qHashMulti(seed, item.ref, item.focus);
}

void to_json(Json& j, const PostItem& item)
{
    j = Json::object();
    j["ref"] = item.ref;
    j["focus"] = item.focus;
}

void from_json(const Json& j, PostItem& item)
{
    json::requireObject(j);
    PostItem read;
    read.ref = json::required(j, "ref").get<ExportRef>();
    read.focus = json::required(j, "focus").get<PostFocus>();
    item = std::move(read);
}

PostUserTag::PostUserTag(const QString& username, double x, double y) : username(normalized(username)), x(x), y(y)
{}

QString PostUserTag::normalized(const QString& username)
{
    // Trimming and dropping the at-signs repeat until neither changes the
    // name: "@ @Lena" is "lena" at once, so a stored name reads back as it
    // was written.
    QString name = username;
    for (;;) {
        const QString trimmed = unicode::trimmed(name);
        qsizetype at = 0;
        while (at < trimmed.size() && trimmed.at(at) == QLatin1Char('@'))
            ++at;
        if (at == 0) {
            name = trimmed;
            break;
        }
        name = trimmed.mid(at);
    }
    return unicode::lowercase(name);
}

size_t qHash(const PostUserTag& tag, size_t seed) noexcept
{
    return qHashMulti(seed, tag.username, tag.x, tag.y);
}

void to_json(Json& j, const PostUserTag& tag)
{
    j = Json::object();
    j["username"] = coding::textValue(tag.username);
    j["x"] = tag.x;
    j["y"] = tag.y;
}

void from_json(const Json& j, PostUserTag& tag)
{
    json::requireObject(j);
    PostUserTag read;
    read.username = json::required(j, "username").get<QString>();
    read.x = json::requiredNumber(j, "x");
    read.y = json::requiredNumber(j, "y");
    tag = std::move(read);
}

QString toString(PostLayoutKind layout)
{
    return QString::fromLatin1(detail_post_page::layoutNames[int(layout)]);
}

std::optional<PostLayoutKind> postLayoutKindFromString(const QString& text)
{
    return coding::fromRawValue(text, allPostLayoutKinds);
}

QString toString(PostBackground background)
{
    return QString::fromLatin1(detail_post_page::backgroundNames[int(background)]);
}

std::optional<PostBackground> postBackgroundFromString(const QString& text)
{
    return coding::fromRawValue(text, allPostBackgrounds);
}

QString toString(PostAspect aspect)
{
    return QString::fromLatin1(detail_post_page::aspectNames[int(aspect)]);
}

std::optional<PostAspect> postAspectFromString(const QString& text)
{
    return coding::fromRawValue(text, allPostAspects);
}

PostPage::PostPage(const QList<PostItem>& items, PostLayoutKind layout, PostBackground background, double margin,
                   qint64 span, const std::optional<QString>& altText, const QList<PostUserTag>& userTags)
    : items(items), layout(layout), background(background), altText(altText), userTags(userTags)
{
    setMargin(margin);
    setSpan(span);
}

void PostPage::setMargin(double margin)
{
    m_storedMargin = detail_post_page::clampMargin(margin);
}

void PostPage::setSpan(qint64 span)
{
    m_storedSpan = span > 2 ? 3 : 2;
}

size_t qHash(const PostPage& page, size_t seed) noexcept
{
    seed = qHashMulti(seed, page.items, int(page.layout), int(page.background), page.margin(), page.span());
    seed = hashOptional(page.altText, seed);
    return qHashMulti(seed, page.userTags);
}

void to_json(Json& j, const PostPage& page)
{
    j = Json::object();
    Json items = Json::array();
    for (const PostItem& item : page.items)
        items.push_back(item);
    j["items"] = std::move(items);
    j["layout"] = coding::textValue(toString(page.layout));
    if (page.background != PostBackground::white)
        j["background"] = coding::textValue(toString(page.background));
    if (page.margin() != 0)
        j["margin"] = page.margin();
    if (page.layout == PostLayoutKind::panorama)
        j["span"] = page.span();
    coding::putText(j, "altText", page.altText);
    if (!page.userTags.isEmpty()) {
        Json tags = Json::array();
        for (const PostUserTag& tag : page.userTags)
            tags.push_back(tag);
        j["userTags"] = std::move(tags);
    }
}

void from_json(const Json& j, PostPage& page)
{
    using namespace detail_post_page;
    json::requireObject(j);
    PostPage read;
    read.items = coding::wholeList<PostItem>(json::required(j, "items"));
    read.layout = coding::member<PostLayoutKind>(j, "layout", [](const Json& v) {
                      return coding::decodeRawValue(v, allPostLayoutKinds);
                  }).value_or(PostLayoutKind::fill);
    read.background = coding::member<PostBackground>(j, "background", [](const Json& v) {
                          return coding::decodeRawValue(v, allPostBackgrounds);
                      }).value_or(PostBackground::white);
    read.setMargin(coding::member<double>(j, "margin", coding::number).value_or(0));
    read.setSpan(coding::member<qint64>(j, "span", coding::integer).value_or(2));
    read.altText = coding::member<QString>(j, "altText", coding::text);
    read.userTags = coding::member<QList<PostUserTag>>(j, "userTags", coding::wholeList<PostUserTag>)
                        .value_or(QList<PostUserTag>());
    page = std::move(read);
}

PostOptions::PostOptions(const std::optional<QString>& place, const QStringList& collaborators, PostAspect aspect)
    : place(place), m_storedCollaborators(detail_post_page::normalizedCollaborators(collaborators)), aspect(aspect)
{}

void PostOptions::setCollaborators(const QStringList& collaborators)
{
    m_storedCollaborators = detail_post_page::normalizedCollaborators(collaborators);
}

size_t qHash(const PostOptions& options, size_t seed) noexcept
{
    seed = hashOptional(options.place, seed);
    return qHashMulti(seed, options.collaborators(), int(options.aspect));
}

void to_json(Json& j, const PostOptions& options)
{
    j = Json::object();
    coding::putText(j, "place", options.place);
    if (!options.collaborators().isEmpty())
        j["collaborators"] = options.collaborators();
    if (options.aspect != PostAspect::portrait)
        j["aspect"] = coding::textValue(toString(options.aspect));
}

void from_json(const Json& j, PostOptions& options)
{
    using namespace detail_post_page;
    json::requireObject(j);
    PostOptions read;
    read.place = coding::member<QString>(j, "place", coding::text);
    read.setCollaborators(coding::member<QStringList>(j, "collaborators", [](const Json& v) {
                              return v.get<QStringList>();
                          }).value_or(QStringList()));
    read.aspect = coding::member<PostAspect>(j, "aspect", [](const Json& v) {
                      return coding::decodeRawValue(v, allPostAspects);
                  }).value_or(PostAspect::portrait);
    options = std::move(read);
}

} // namespace kelvast::tasks
