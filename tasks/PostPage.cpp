#include "tasks/PostPage.h"

#include "team/TeamJsonWriter.h"

#include "tasks/TaskCoding.h"

#include "core/KelvastError.h"
#include "core/MediaKind.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace kelvast::tasks {

namespace detail_post_page {

const char* const layoutNames[] = {"fill", "framed", "stacked", "sideBySide", "grid", "panorama"};
const char* const backgroundNames[] = {"white", "black", "paper", "sand"};
const char* const aspectNames[] = {"4:5", "1:1", "1.91:1"};
const char* const layoutTitles[] = {"Füllen",        "Mit Rand",     "Zwei übereinander",
                                    "Nebeneinander", "Raster 2 × 2", "Panorama"};
const char* const backgroundTitles[] = {"Weiß", "Schwarz", "Papier", "Sand"};
const std::array<int, 3> backgroundColours[] = {{255, 255, 255}, {17, 18, 19}, {244, 244, 242}, {232, 223, 207}};
const qint64 aspectHeights[] = {1350, 1080, 566};
constexpr qint64 slideWidth = 1080;

bool holdsSeveral(PostLayoutKind layout)
{
    return layout == PostLayoutKind::stacked || layout == PostLayoutKind::sideBySide || layout == PostLayoutKind::grid;
}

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

bool ExportRef::isVideo() const
{
    const QStringList pieces = path.name().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return false;
    return mediakind::fromFileExtension(pieces.last()) == MediaKind::video;
}

void writeJson(team::TeamJsonWriter& writer, const ExportRef& ref)
{
    writer.beginObject();
    writer.key("contentHash");
    writer.string(ref.contentHash);
    writer.key("path");
    writer.string(ref.path.string());
    writer.key("root");
    writer.string(ref.root);
    writer.endObject();
}

void to_json(Json& j, const ExportRef& ref)
{
    j = team::jsonTree(ref);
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

void writeJson(team::TeamJsonWriter& writer, const PostFocus& focus)
{
    writer.beginObject();
    writer.key("x");
    writer.number(focus.x);
    writer.key("y");
    writer.number(focus.y);
    writer.endObject();
}

void to_json(Json& j, const PostFocus& focus)
{
    j = team::jsonTree(focus);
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

void writeJson(team::TeamJsonWriter& writer, const PostItem& item)
{
    writer.beginObject();
    writer.key("focus");
    writeJson(writer, item.focus);
    writer.key("ref");
    writeJson(writer, item.ref);
    writer.endObject();
}

void to_json(Json& j, const PostItem& item)
{
    j = team::jsonTree(item);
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

bool PostUserTag::isValid(const QString& username)
{
    if (username.isEmpty() || username.size() > 30)
        return false;
    for (QChar c : username) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

size_t qHash(const PostUserTag& tag, size_t seed) noexcept
{
    return qHashMulti(seed, tag.username, tag.x, tag.y);
}

void writeJson(team::TeamJsonWriter& writer, const PostUserTag& tag)
{
    writer.beginObject();
    writer.key("username");
    writer.string(tag.username);
    writer.key("x");
    writer.number(tag.x);
    writer.key("y");
    writer.number(tag.y);
    writer.endObject();
}

void to_json(Json& j, const PostUserTag& tag)
{
    j = team::jsonTree(tag);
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

QString title(PostLayoutKind layout)
{
    return QString::fromUtf8(detail_post_page::layoutTitles[int(layout)]);
}

qint64 imageCount(PostLayoutKind layout)
{
    switch (layout) {
    case PostLayoutKind::stacked:
    case PostLayoutKind::sideBySide:
        return 2;
    case PostLayoutKind::grid:
        return 4;
    case PostLayoutKind::fill:
    case PostLayoutKind::framed:
    case PostLayoutKind::panorama:
        break;
    }
    return 1;
}

QList<QRectF> cells(PostLayoutKind layout, const QSizeF& slide, double margin, qint64 span)
{
    const double g = std::round(margin * slide.width());
    const double width = layout == PostLayoutKind::panorama ? slide.width() * double(span) : slide.width();
    const QRectF area(g, g, width - 2 * g, slide.height() - 2 * g);
    const double w = (area.width() - g) / 2;
    const double h = (area.height() - g) / 2;
    switch (layout) {
    case PostLayoutKind::stacked:
        return {QRectF(area.x(), area.y(), area.width(), h), QRectF(area.x(), area.y() + h + g, area.width(), h)};
    case PostLayoutKind::sideBySide:
        return {QRectF(area.x(), area.y(), w, area.height()), QRectF(area.x() + w + g, area.y(), w, area.height())};
    case PostLayoutKind::grid:
        return {QRectF(area.x(), area.y(), w, h), QRectF(area.x() + w + g, area.y(), w, h),
                QRectF(area.x(), area.y() + h + g, w, h), QRectF(area.x() + w + g, area.y() + h + g, w, h)};
    case PostLayoutKind::fill:
    case PostLayoutKind::framed:
    case PostLayoutKind::panorama:
        break;
    }
    return {area};
}

QRectF imageRect(PostLayoutKind layout, const QSizeF& image, const QRectF& cell, const PostFocus& focus)
{
    const double iw = image.width();
    const double ih = image.height();
    if (!(iw > 0) || !(ih > 0))
        return cell;
    const double cw = cell.width();
    const double ch = cell.height();
    if (layout == PostLayoutKind::framed) {
        const double scale = std::min(ch / ih, cw / iw);
        const double dw = iw * scale;
        const double dh = ih * scale;
        return QRectF(cell.x() + (cw - dw) * 0.5, cell.y() + (ch - dh) * 0.5, dw, dh);
    }
    const double scale = std::max(cw / iw, ch / ih);
    const double dw = iw * scale;
    const double dh = ih * scale;
    return QRectF(cell.x() - focus.x * (dw - cw), cell.y() - focus.y * (dh - ch), dw, dh);
}

QString toString(PostBackground background)
{
    return QString::fromLatin1(detail_post_page::backgroundNames[int(background)]);
}

std::optional<PostBackground> postBackgroundFromString(const QString& text)
{
    return coding::fromRawValue(text, allPostBackgrounds);
}

QString title(PostBackground background)
{
    return QString::fromUtf8(detail_post_page::backgroundTitles[int(background)]);
}

std::array<int, 3> rgb255(PostBackground background)
{
    return detail_post_page::backgroundColours[int(background)];
}

QString hex(PostBackground background)
{
    QString text = QStringLiteral("#");
    for (int channel : rgb255(background))
        text += QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString toString(PostAspect aspect)
{
    return QString::fromLatin1(detail_post_page::aspectNames[int(aspect)]);
}

std::optional<PostAspect> postAspectFromString(const QString& text)
{
    return coding::fromRawValue(text, allPostAspects);
}

QString title(PostAspect aspect)
{
    return toString(aspect).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString label(PostAspect aspect)
{
    const PixelSize size = pixelSize(aspect);
    return title(aspect) + QStringLiteral(" · %1 × %2").arg(size.width).arg(size.height);
}

PixelSize pixelSize(PostAspect aspect)
{
    return PixelSize{detail_post_page::slideWidth, detail_post_page::aspectHeights[int(aspect)]};
}

double ratio(PostAspect aspect)
{
    return 1080.0 / double(detail_post_page::aspectHeights[int(aspect)]);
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

qint64 PostPage::slideCount() const
{
    return layout == PostLayoutKind::panorama ? span() : 1;
}

bool PostPage::isPlainImage() const
{
    for (const PostItem& item : items)
        if (item.ref.isVideo())
            return true;
    return layout == PostLayoutKind::fill && margin() == 0 && items.size() < 2;
}

PostPage PostPage::withLayout(PostLayoutKind newLayout) const
{
    PostPage page = *this;
    page.layout = newLayout;
    if (detail_post_page::holdsSeveral(newLayout) && page.margin() == 0)
        page.setMargin(0.03);
    return page;
}

size_t qHash(const PostPage& page, size_t seed) noexcept
{
    seed = qHashMulti(seed, page.items, int(page.layout), int(page.background), page.margin(), page.span());
    seed = hashOptional(page.altText, seed);
    return qHashMulti(seed, page.userTags);
}

void writeJson(team::TeamJsonWriter& writer, const PostPage& page)
{
    writer.beginObject();
    if (page.altText) {
        writer.key("altText");
        writer.string(*page.altText);
    }
    if (page.background != PostBackground::white) {
        writer.key("background");
        writer.string(toString(page.background));
    }
    writer.key("items");
    writer.beginArray();
    for (const PostItem& item : page.items)
        writeJson(writer, item);
    writer.endArray();
    writer.key("layout");
    writer.string(toString(page.layout));
    if (page.margin() != 0) {
        writer.key("margin");
        writer.number(page.margin());
    }
    if (page.layout == PostLayoutKind::panorama) {
        writer.key("span");
        writer.integer(page.span());
    }
    if (!page.userTags.isEmpty()) {
        writer.key("userTags");
        writer.beginArray();
        for (const PostUserTag& tag : page.userTags)
            writeJson(writer, tag);
        writer.endArray();
    }
    writer.endObject();
}

void to_json(Json& j, const PostPage& page)
{
    j = team::jsonTree(page);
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

void writeJson(team::TeamJsonWriter& writer, const PostOptions& options)
{
    writer.beginObject();
    if (options.aspect != PostAspect::portrait) {
        writer.key("aspect");
        writer.string(toString(options.aspect));
    }
    if (!options.collaborators().isEmpty()) {
        writer.key("collaborators");
        writer.strings(options.collaborators());
    }
    if (options.place) {
        writer.key("place");
        writer.string(*options.place);
    }
    writer.endObject();
}

void to_json(Json& j, const PostOptions& options)
{
    j = team::jsonTree(options);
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
