#include "publish/InstagramRules.h"

#include "core/GermanFormat.h"
#include "core/Unicode.h"

#include <QRegularExpression>

#include <algorithm>

namespace kelvast::publish::InstagramRules {

namespace detail_instagram_rules {

using tasks::Assignment;
using tasks::ExportRef;
using tasks::PostPage;

// The extensions on whose pages user tags are refused. Wider than the reel
// extensions and not the same as the video kinds of an export ("avi" is
// only here).
const QSet<QString>& taggedVideoExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                          QStringLiteral("avi"), QStringLiteral("mts"), QStringLiteral("mxf")};
    return extensions;
}

// The last non-empty "."-separated piece of the file name (a name without
// "." is its own extension), lower case.
QString extensionOf(const ExportRef& ref)
{
    const QStringList pieces = ref.path.name().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last().toLower();
}

QString quoted(const QString& text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

QString plain(qint64 value)
{
    return QString::number(value);
}

// Both scanners take a tag only at the very start of the text or after white
// space, a line break included. White space is the Unicode White_Space
// property (what "\s" means to ICU), written out, so that the match does not
// depend on how the regex library reads "\s".
// Compiled once, before any thread shares it; afterwards matching only reads.
QRegularExpression compiledPattern(const QString& pattern)
{
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

const QRegularExpression& hashtagPattern()
{
    static const QRegularExpression pattern =
        compiledPattern(QStringLiteral(R"((?<=^|[\x{09}-\x{0D}\x{85}\p{Z}])#[\p{L}\p{N}_]+)"));
    return pattern;
}

const QRegularExpression& mentionPattern()
{
    static const QRegularExpression pattern =
        compiledPattern(QStringLiteral(R"((?<=^|[\x{09}-\x{0D}\x{85}\p{Z}])@[A-Za-z0-9._]+)"));
    return pattern;
}

QStringList matches(const QRegularExpression& pattern, const QString& text)
{
    QStringList found;
    if (!pattern.isValid())
        return found;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured(0));
    return found;
}

// Length, then hashtags, of the caption as posted.
void checkCaption(const QString& posted, QStringList& problems)
{
    const qint64 length = unicode::graphemeCount(posted);
    if (length > captionLimit)
        problems.append(QStringLiteral("Der Text ist ") + GermanFormat::number(length)
                        + QStringLiteral(" Zeichen lang, Instagram erlaubt ") + GermanFormat::number(captionLimit)
                        + QStringLiteral("."));
    const qint64 tags = hashtags(posted).size();
    if (tags > hashtagLimit)
        problems.append(QStringLiteral("Der Text hat ") + plain(tags) + QStringLiteral(" Hashtags, Instagram erlaubt ")
                        + plain(hashtagLimit) + QStringLiteral("."));
}

void checkSlides(const Assignment& post, QStringList& problems)
{
    const qint64 slides = post.postSlideCount();
    switch (post.format) {
    case tasks::AssignmentFormat::carousel:
        if (slides < carouselRange.lowerBound)
            problems.append(QStringLiteral("Ein Karussell braucht mindestens ") + plain(carouselRange.lowerBound)
                            + QStringLiteral(" Seiten."));
        else if (slides > carouselRange.upperBound)
            problems.append(QStringLiteral("Ein Karussell hat höchstens ") + plain(carouselRange.upperBound)
                            + QStringLiteral(" Seiten."));
        return;
    case tasks::AssignmentFormat::photo: {
        const bool panorama = std::any_of(post.postPages.cbegin(), post.postPages.cend(), [](const PostPage& page) {
            return page.layout == tasks::PostLayoutKind::panorama;
        });
        if (panorama)
            problems.append(QStringLiteral("Ein Panorama läuft über mehrere Seiten und geht nur im Karussell."));
        else if (slides != 1)
            problems.append(QStringLiteral("Ein Einzelbild hat genau eine Seite."));
        return;
    }
    default:
        problems.append(QStringLiteral("Posten geht bisher für Einzelbild und Karussell."));
        return;
    }
}

bool inUnitRange(double value)
{
    // Written so that a position that is not a number counts as outside.
    return value >= 0 && value <= 1;
}

void checkName(const QString& name, QStringList& problems)
{
    if (!tasks::PostUserTag::isValid(name))
        problems.append(quoted(name) + QStringLiteral(" ist kein Instagram-Name."));
}

void checkPage(const PostPage& page, qint64 number, const ImageSize& imageSize, QStringList& problems)
{
    const qint64 needed = tasks::imageCount(page.layout);
    const qint64 held = page.items.size();
    if (held != needed)
        problems.append(QStringLiteral("Seite ") + plain(number) + QStringLiteral(" braucht ") + plain(needed)
                        + (needed == 1 ? QStringLiteral(" Bild") : QStringLiteral(" Bilder")) + QStringLiteral(" für ")
                        + quoted(tasks::title(page.layout)) + QStringLiteral(", hat aber ") + plain(held)
                        + QStringLiteral("."));

    if (page.layout == tasks::PostLayoutKind::panorama && !page.items.isEmpty() && imageSize) {
        const std::optional<PixelSize> size = imageSize(page.items.first().ref);
        if (size && size->height > 0 && double(size->width) / double(size->height) < panoramaMinRatio)
            problems.append(QStringLiteral("Seite ") + plain(number)
                            + QStringLiteral(": Ein Panorama braucht ein Breitbild (mindestens 3:2 quer)."));
    }

    if (page.userTags.isEmpty())
        return;
    const bool video = std::any_of(page.items.cbegin(), page.items.cend(), [](const tasks::PostItem& item) {
        return taggedVideoExtensions().contains(extensionOf(item.ref));
    });
    if (video)
        problems.append(QStringLiteral("Markierungen gehen nur bei Bildern (Seite ") + plain(number)
                        + QStringLiteral(")."));
    if (page.userTags.size() > userTagLimit)
        problems.append(QStringLiteral("Seite ") + plain(number) + QStringLiteral(" hat ") + plain(page.userTags.size())
                        + QStringLiteral(" Markierungen, Instagram erlaubt ") + plain(userTagLimit)
                        + QStringLiteral("."));
    const bool outside = std::any_of(page.userTags.cbegin(), page.userTags.cend(), [](const tasks::PostUserTag& tag) {
        return !inUnitRange(tag.x) || !inUnitRange(tag.y);
    });
    if (outside)
        problems.append(QStringLiteral("Eine Markierung auf Seite ") + plain(number)
                        + QStringLiteral(" liegt außerhalb des Bildes."));
    for (const tasks::PostUserTag& tag : page.userTags)
        checkName(tag.username, problems);
}

} // namespace detail_instagram_rules

using namespace detail_instagram_rules;

const QSet<QString>& reelExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
    return extensions;
}

QString reelMessage()
{
    return QStringLiteral("Reels postest du selbst über Edits.");
}

QStringList problems(const Assignment& post, bool isTeam, const QDateTime& now, const ImageSize& imageSize)
{
    if (isTeam)
        return {QStringLiteral("Team-Aufträge postet das Team über Edits.")};
    if (post.format == tasks::AssignmentFormat::reel)
        return {reelMessage()};

    QStringList found;
    if (!post.postAt)
        found.append(QStringLiteral("Kein Posttermin."));
    else if (*post.postAt < now.addSecs(-60))
        found.append(QStringLiteral("Der Posttermin liegt in der Vergangenheit."));

    checkSlides(post, found);

    const QString posted = caption(post);
    checkCaption(posted, found);

    const bool video = std::any_of(post.postPages.cbegin(), post.postPages.cend(), [](const PostPage& page) {
        return std::any_of(page.items.cbegin(), page.items.cend(),
                           [](const tasks::PostItem& item) { return item.ref.isVideo(); });
    });
    if (video)
        found.append(QStringLiteral("Videos gehen nur als Reel."));

    const qint64 mentioned = mentions(posted).size();
    if (mentioned > mentionLimit)
        found.append(QStringLiteral("Der Text hat ") + plain(mentioned)
                     + QStringLiteral(" Erwähnungen, Instagram erlaubt ") + plain(mentionLimit) + QStringLiteral("."));

    for (qsizetype i = 0; i < post.postPages.size(); ++i) {
        const std::optional<QString>& altText = post.postPages[i].altText;
        if (altText && unicode::graphemeCount(*altText) > altTextLimit)
            found.append(QStringLiteral("Der Alt-Text von Seite ") + plain(i + 1) + QStringLiteral(" ist länger als ")
                         + GermanFormat::number(altTextLimit) + QStringLiteral(" Zeichen."));
    }

    for (qsizetype i = 0; i < post.postPages.size(); ++i)
        checkPage(post.postPages[i], i + 1, imageSize, found);

    const QStringList collaborators = post.postOptions ? post.postOptions->collaborators() : QStringList();
    if (collaborators.size() > collaboratorLimit)
        found.append(QStringLiteral("Höchstens ") + plain(collaboratorLimit) + QStringLiteral(" Collabs, hier sind es ")
                     + plain(collaborators.size()) + QStringLiteral("."));
    for (const QString& name : collaborators)
        checkName(name, found);
    return found;
}

QStringList reelProblems(const Assignment& post, const FileExists& fileExists)
{
    QList<tasks::PostItem> items;
    for (const PostPage& page : post.postPages)
        items.append(page.items);

    QStringList found;
    if (items.size() == 1) {
        const ExportRef& ref = items.first().ref;
        const QString name = ref.path.name();
        if (!reelExtensions().contains(extensionOf(ref)))
            found.append(quoted(name) + QStringLiteral(" ist kein Video (MP4 oder MOV)."));
        else if (fileExists && !fileExists(ref))
            found.append(quoted(name) + QStringLiteral(" ist nicht mehr da."));
    } else if (items.isEmpty()) {
        found.append(QStringLiteral("Es fehlt die Videodatei."));
    } else {
        found.append(QStringLiteral("Ein Reel ist genau ein Video."));
    }
    checkCaption(caption(post), found);
    return found;
}

QString caption(const Assignment& post)
{
    const QString text = unicode::trimmed(post.caption);
    if (post.postOptions && post.postOptions->place) {
        const QString place = unicode::trimmed(*post.postOptions->place);
        if (!place.isEmpty()) {
            const QString pinLine = QStringLiteral("📍 ") + place;
            return text.isEmpty() ? pinLine : text + QStringLiteral("\n\n") + pinLine;
        }
    }
    return text;
}

QStringList hashtags(const QString& text)
{
    return matches(hashtagPattern(), text);
}

QStringList mentions(const QString& text)
{
    return matches(mentionPattern(), text);
}

} // namespace kelvast::publish::InstagramRules
