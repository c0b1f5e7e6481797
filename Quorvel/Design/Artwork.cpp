/*
 * Turns the name of a drawing into a complete SVG document in the palette's colours, and paints it
 * fitted into a rectangle. The drawings lie in one table, built on first use, as a size and a body
 * with colour placeholders. svg() looks up the name, fills a copy of the body and wraps it in a
 * root element; paint() renders what svg() returns, and naturalSize() reads the same table. No
 * coloured result is kept, so each call takes the colours that Palette returns at that moment.
 */
#include "Quorvel/Design/Artwork.h"

#include "Quorvel/Design/Palette.h"
#include "glance/SharedArtwork.h"

#include <QHash>
#include <QPainter>
#include <QSizeF>
#include <QSvgRenderer>

namespace quorvel::Artwork {

namespace detail_artwork {

// Placeholders replaced by palette colours: T tint, I ink, A accent,
// a accentTint, W well, R rule, O ok, M magenta, m magentaTint, S signal,
// P paper, F inkFaint.
struct Asset {
    // Width and height of the coordinate system the body is drawn in, 24 × 24 for the platform
    // logos and 120 × 120 for the illustrations. It becomes the viewBox as well as the natural
    // size, so changing it without redrawing the body crops the drawing or leaves it off centre.
    QSizeF size;
    // The elements inside the root element, without the root itself, since svg() adds it. A colour
    // that should follow the palette is written as a placeholder in braces, such as fill='{P}'.
    QString body;
};

// Checks the lookup's result before reading it: without a drawing the entry is a default Asset,
// with an invalid size and an empty body.
Asset sharedAsset(const QString& name)
{
    const auto drawing = kelvast::SharedArtwork::drawing(name);
    return drawing ? Asset{drawing->size, drawing->body} : Asset{};
}

// Returns a reference to the one table, which lives until the program ends, so iterators into it
// stay valid after the call. Keys are matched exactly, upper and lower case included.
const QHash<QString, Asset>& assets()
{
    // Built by the first call, not at program start, and by one thread only even if several arrive
    // together. A new drawing needs just an entry here: svg(), naturalSize() and paint() find it
    // by name.
    static const QHash<QString, Asset> table = {
        // The mark: a rounded shield with a rising peak cut out of it; its
        // drawings are shared with the widget program.
        {QStringLiteral("MorvaneMark"), sharedAsset(QStringLiteral("MorvaneMark"))},
        {QStringLiteral("MorvaneMarkSmall"), sharedAsset(QStringLiteral("MorvaneMarkSmall"))},
        // The platform logos: small drawings of our own, each standing for
        // its platform by a simple shape, not copies of anyone's mark.
        {QStringLiteral("PlatformInstagram"),
         {{24, 24},
          QStringLiteral("<rect x='3' y='3' width='18' height='18' rx='5.5' fill='none' stroke='{M}' "
                         "stroke-width='2.2'/><circle cx='12' cy='12' r='4' fill='none' stroke='{M}' "
                         "stroke-width='2.2'/><circle cx='17.2' cy='6.8' r='1.3' fill='{M}'/>")}},
        {QStringLiteral("PlatformYouTube"),
         {{24, 24},
          QStringLiteral("<rect x='2' y='5' width='20' height='14' rx='4.5' fill='{S}'/>"
                         "<path d='M10 8.8v6.4l5.5-3.2z' fill='{P}'/>")}},
        {QStringLiteral("PlatformFacebook"),
         {{24, 24},
          QStringLiteral("<circle cx='12' cy='12' r='10' fill='{A}'/><path d='M13.2 20v-6.5h2.3l.4-2.7h-2.7V9.3c0-.8"
                         ".3-1.3 1.4-1.3H16V5.6c-.4-.1-1.2-.2-2.1-.2-2.2 0-3.5 1.3-3.5 3.6v1.8H8.2v2.7h2.2V20z' "
                         "fill='{P}'/>")}},
        {QStringLiteral("PlatformX"),
         {{24, 24},
          QStringLiteral("<path d='M5 4.5h3.6L19 19.5h-3.6z' fill='{I}'/><path d='M18.2 4.5L13.4 10M5.8 19.5l4.9-5.6' "
                         "stroke='{I}' stroke-width='1.8' stroke-linecap='round'/>")}},
        {QStringLiteral("PlatformThreads"),
         {{24, 24},
          QStringLiteral("<path d='M17.5 8.5C16.6 5.6 14.6 4 12 4c-4.2 0-7 3.3-7 8s2.8 8 7 8c3.3 0 6-2 6-5 0-2.6-2-4.2"
                         "-5-4.2-2.2 0-3.6 1.1-3.6 2.6 0 1.4 1.2 2.4 2.9 2.4 2.6 0 3.7-2.2 3.7-5.6' fill='none' "
                         "stroke='{I}' stroke-width='2' stroke-linecap='round'/>")}},
        {QStringLiteral("PlatformVimeo"),
         {{24, 24},
          QStringLiteral(
              "<rect x='2' y='2' width='20' height='20' rx='5' fill='{A}'/><path d='M6.5 9.5c1.4-1.2 2.4-1.9 "
              "3-1.9.9 0 1.3 1.1 1.6 3.2.4 2.6.8 3.9 1.3 3.9.7 0 2.5-3 2.5-4.6 0-1.1-.7-1.5-1.9-1 .8-2.5 "
              "2.4-3.5 4.2-3.3' fill='none' stroke='{P}' stroke-width='1.8' stroke-linecap='round' "
              "stroke-linejoin='round'/>")}},
        {QStringLiteral("PlatformSpotify"),
         {{24, 24},
          QStringLiteral("<circle cx='12' cy='12' r='10' fill='{O}'/><path d='M6.5 9.2c3.8-1.1 7.8-.8 11 1M7.2 12.4c3-"
                         ".8 6.2-.5 8.8 1M7.9 15.4c2.4-.6 4.8-.4 6.9.8' fill='none' stroke='{P}' stroke-width='1.7' "
                         "stroke-linecap='round'/>")}},
        {QStringLiteral("PlatformApplePodcasts"),
         {{24, 24},
          QStringLiteral(
              "<rect x='2' y='2' width='20' height='20' rx='5' fill='{M}'/><circle cx='12' cy='10.5' r='2.2' "
              "fill='{P}'/><path d='M12 14.5v4.5' stroke='{P}' stroke-width='2.2' stroke-linecap='round'/>"
              "<path d='M8.3 14.2a5.2 5.2 0 1 1 7.4 0' fill='none' stroke='{P}' stroke-width='1.6' "
              "stroke-linecap='round'/>")}},
        {QStringLiteral("PlatformUnsplash"),
         {{24, 24},
          QStringLiteral("<path d='M8.5 4h7v5h-7z' fill='{I}'/><path d='M4 11h5v4.5h6V11h5v9H4z' fill='{I}'/>")}},
        {QStringLiteral("IlluSichern"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{a}'/><rect x='26' y='44' width='52' height='36' rx='6' "
                         "fill='{P}' stroke='{I}' stroke-width='3'/>"
                         "<rect x='42' y='36' width='52' height='36' rx='6' fill='{P}' stroke='{I}' "
                         "stroke-width='3'/><path d='M56 54l8 8 16-16' fill='none' stroke='{O}' stroke-width='5' "
                         "stroke-linecap='round' stroke-linejoin='round'/>")}},
        {QStringLiteral("IlluAuswaehlen"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{W}'/><rect x='22' y='32' width='34' height='26' rx='4' "
                         "fill='{R}'/><rect x='64' y='32' width='34' height='26' rx='4' fill='{A}'/>"
                         "<rect x='22' y='64' width='34' height='26' rx='4' fill='{R}'/><rect x='64' y='64' width='34' "
                         "height='26' rx='4' fill='{R}'/><path d='M74 45l6 6 10-12' fill='none' stroke='{P}' "
                         "stroke-width='4' stroke-linecap='round'/>")}},
        {QStringLiteral("IlluUebergeben"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{a}'/><rect x='24' y='40' width='40' height='40' rx='6' "
                         "fill='{P}' stroke='{I}' stroke-width='3'/>"
                         "<path d='M70 60h28M86 48l12 12-12 12' fill='none' stroke='{A}' stroke-width='5' "
                         "stroke-linecap='round' stroke-linejoin='round'/>")}},
        {QStringLiteral("IlluPosten"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{m}'/><rect x='36' y='24' width='48' height='72' rx='8' "
                         "fill='{P}' stroke='{I}' stroke-width='3'/>"
                         "<rect x='42' y='32' width='36' height='36' rx='3' fill='{M}'/><path d='M44 78h32M44 86h20' "
                         "stroke='{F}' stroke-width='3' stroke-linecap='round'/>")}},
        {QStringLiteral("IlluFertig"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{a}'/><circle cx='60' cy='60' r='30' fill='{O}'/>"
                         "<path d='M46 61l10 10 19-21' fill='none' stroke='{P}' stroke-width='6' "
                         "stroke-linecap='round' stroke-linejoin='round'/>")}},
        {QStringLiteral("IlluWissen"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{W}'/><path d='M28 36h26c4 0 6 3 6 "
                         "6v46c0-3-2-6-6-6H28z' fill='{P}' stroke='{I}' stroke-width='3' stroke-linejoin='round'/>"
                         "<path d='M92 36H66c-4 0-6 3-6 6v46c0-3 2-6 6-6h26z' fill='{P}' stroke='{I}' stroke-width='3' "
                         "stroke-linejoin='round'/><path d='M68 50h16M68 60h16' stroke='{A}' stroke-width='3' "
                         "stroke-linecap='round'/>")}},
        {QStringLiteral("IlluEinrichten"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{a}'/><path d='M30 44h60M30 60h60M30 76h60' "
                         "stroke='{R}' stroke-width='5' stroke-linecap='round'/>"
                         "<circle cx='48' cy='44' r='7' fill='{P}' stroke='{I}' stroke-width='3'/><circle cx='74' "
                         "cy='60' r='7' fill='{P}' stroke='{A}' stroke-width='3'/><circle cx='56' cy='76' r='7' "
                         "fill='{P}' stroke='{I}' stroke-width='3'/>")}},
        {QStringLiteral("IlluOrdnen"),
         {{120, 120},
          QStringLiteral(
              "<circle cx='60' cy='60' r='54' fill='{W}'/><path d='M26 42a5 5 0 0 1 5-5h18l6 6h34a5 5 0 0 1 5 5v34a5 5 "
              "0 0 1-5 5H31a5 5 0 0 1-5-5z' fill='{P}' stroke='{I}' stroke-width='3' stroke-linejoin='round'/>"
              "<rect x='40' y='56' width='14' height='18' rx='2' fill='{A}'/><rect x='58' y='56' width='14' "
              "height='18' rx='2' fill='{O}'/><rect x='76' y='56' width='8' height='18' rx='2' fill='{R}'/>")}},
        {QStringLiteral("IlluVideo"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{a}'/><rect x='24' y='38' width='56' height='44' rx='7' "
                         "fill='{P}' stroke='{I}' stroke-width='3'/>"
                         "<path d='M80 52l18-10v36L80 68z' fill='{A}'/><path d='M45 50l14 10-14 10z' fill='{I}'/>")}},
        {QStringLiteral("IlluFotos"),
         {{120, 120},
          QStringLiteral(
              "<circle cx='60' cy='60' r='54' fill='{W}'/><rect x='26' y='34' width='68' height='52' rx='7' fill='{P}' "
              "stroke='{I}' stroke-width='3'/>"
              "<path d='M30 80l18-18 12 12 10-8 20 14z' fill='{O}'/><circle cx='76' cy='50' r='6' fill='{S}'/>")}},
        {QStringLiteral("IlluLaufwerk"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{a}'/><rect x='22' y='46' width='76' height='30' rx='8' "
                         "fill='{P}' stroke='{I}' stroke-width='3'/>"
                         "<circle cx='84' cy='61' r='4' fill='{O}'/><path d='M32 61h30' stroke='{R}' stroke-width='4' "
                         "stroke-linecap='round'/>")}},
        {QStringLiteral("IlluGuide"),
         {{120, 120},
          QStringLiteral(
              "<circle cx='60' cy='60' r='54' fill='{W}'/><path d='M24 86l24-40 14 20 10-12 24 32z' fill='{R}'/>"
              "<path d='M34 82c10-4 14-14 26-16s18-14 26-22' fill='none' stroke='{A}' stroke-width='3' "
              "stroke-dasharray='5 5' stroke-linecap='round'/><circle cx='86' cy='42' r='6' fill='{S}'/>")}},
        {QStringLiteral("IlluAuftrag"),
         {{120, 120},
          QStringLiteral("<circle cx='60' cy='60' r='54' fill='{a}'/><rect x='34' y='26' width='52' height='68' rx='6' "
                         "fill='{P}' stroke='{I}' stroke-width='3'/>"
                         "<rect x='48' y='20' width='24' height='12' rx='4' fill='{A}'/><path d='M44 52l5 5 9-10M44 "
                         "72l5 5 9-10' fill='none' stroke='{O}' stroke-width='4' stroke-linecap='round'/>"
                         "<path d='M64 54h14M64 74h14' stroke='{F}' stroke-width='3' stroke-linecap='round'/>")}},
    };
    return table;
}

} // namespace detail_artwork

// An unknown name gives an empty array, while a known one gives at least the root element, so
// emptiness alone tells the two apart for paint().
QByteArray svg(const QString& name, const QColor& tint)
{
    const auto& table = detail_artwork::assets();
    const auto it = table.find(name);
    if (it == table.end())
        return {};
    // A copy, as replace() works in place: the table's own body has to keep its placeholders for
    // the next call, which may want another tint.
    QString body = it->body;
    // The default argument is an invalid QColor and selects inkStrong(). A transparent colour is
    // still valid and counts as a given tint. Only bodies with {T} show the tint; the other
    // placeholders ignore it.
    const QColor t = tint.isValid() ? tint : Palette::inkStrong();
    // Some keys differ by case alone ({A} and {a}, {M} and {m}), which works because
    // QString::replace() is case-sensitive by default. A new placeholder letter needs a row here,
    // otherwise it stays in the SVG as literal text.
    const std::pair<const char*, QColor> colours[] = {{"{T}", t},
                                                      {"{I}", Palette::ink()},
                                                      {"{A}", Palette::accent()},
                                                      {"{a}", Palette::accentTint()},
                                                      {"{W}", Palette::well()},
                                                      {"{R}", Palette::rule()},
                                                      {"{O}", Palette::ok()},
                                                      {"{M}", Palette::magenta()},
                                                      {"{m}", Palette::magentaTint()},
                                                      {"{S}", Palette::signal()},
                                                      {"{P}", Palette::paper()},
                                                      {"{F}", Palette::inkFaint()}};
    // The order of the rows does not matter: what is put in is a text like #1a2b3c, without
    // braces, so it cannot form a later key. HexRgb leaves out alpha, so a tint of red at half
    // opacity is written as #ff0000.
    for (const auto& [key, colour] : colours)
        body.replace(QLatin1String(key), colour.name(QColor::HexRgb));
    // One arg() call fills both places of a number, so a 120 × 120 drawing gets viewBox='0 0 120
    // 120' width='120' height='120'. The body goes in last because arg() also scans text inserted
    // earlier: a percent sign followed by a digit in the body would otherwise be taken for a place
    // marker.
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 %1 %2' width='%1' height='%2'>%3</svg>")
        .arg(it->size.width())
        .arg(it->size.height())
        .arg(body)
        .toUtf8();
}

// Unknown names give a default QSizeF, which is -1 × -1 and fails isValid(), so a caller can tell
// them from a real size. No SVG is built for this.
QSizeF naturalSize(const QString& name)
{
    const auto& table = detail_artwork::assets();
    const auto it = table.find(name);
    return it == table.end() ? QSizeF() : it->size;
}

// Parses the SVG anew on every call, which costs more than drawing a cached pixmap. An unknown
// name leaves the painter untouched.
bool paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint)
{
    const QByteArray data = svg(name, tint);
    if (data.isEmpty())
        return false;
    QSvgRenderer renderer(data);
    QSizeF size = naturalSize(name);
    // Grows or shrinks the size to the largest one that fits with the same proportions: 24 × 24 in
    // a rectangle of 100 × 40 becomes 40 × 40.
    size.scale(rect.size(), Qt::KeepAspectRatio);
    // Starts at the origin, as only the size counts yet; moveCenter() then shifts without
    // resizing. In a rectangle of 100 × 40 at (0, 0) the 40 × 40 target lands at (30, 0), with
    // equal margins of 30 left and right.
    QRectF target(QPointF(), size);
    target.moveCenter(rect.center());
    // The target is passed explicitly, since render() without bounds fills the painter's whole
    // viewport.
    renderer.render(&painter, target);
    return true;
}

} // namespace quorvel::Artwork
