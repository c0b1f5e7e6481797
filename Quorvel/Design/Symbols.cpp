/*
 * Turns symbol names into coloured drawings on painters, images and icons. A name is looked up in
 * a fixed table of SVG fragments, wrapped into a small document with the colours filled in,
 * parsed, and rendered into a centred square. Two caches sit on that path: parsed drawings per
 * thread, and finished pictures for the GUI thread. paint and icon use the first; paintAt normally
 * uses both and copies whole device pixels, but falls back to paint when the painter is scaled or
 * rotated. An unknown name is drawn as a dot, so a caller that must tell the difference asks has.
 */
#include "Quorvel/Design/Symbols.h"

#include "Quorvel/Design/Palette.h"
#include "glance/SharedArtwork.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel::Symbols {

namespace detail_symbols {
// A symbol whose drawing both programs share.
QString sharedSymbol(const QString& name)
{
    // The result is tested before use, and a name without a shared drawing becomes an empty
    // string, which svgFor later draws as a dot. A body that is found goes through the same
    // wrapping as the fragments in the table, so it has to keep to their form: coordinates on the
    // 24 × 24 grid and the quoted placeholders where a colour belongs.
    const auto drawing = kelvast::SharedArtwork::drawing(name);
    return drawing ? drawing->body : QString();
}

// 24 × 24 drawings; "C" stands for the colour. Strokes 1.8 wide, round caps.
const QHash<QString, QString>& table()
{
    // Built once, on the first call, and only read afterwards, so parsed can come here from
    // several threads without a lock. The sharedSymbol entries are fetched during that first call
    // and stay fixed for the life of the process. Besides 'C' there is 'P', the paper colour, for
    // marks that lie on a filled shape: checkmark.circle.fill draws a disc in 'C' and its tick in
    // 'P'. exclamationmark.circle.fill cuts its mark out with the evenodd rule instead, so there
    // the background shows through.
    static const QHash<QString, QString> t = {
        {QStringLiteral("checkmark"),
         QStringLiteral("<path d='M5 12.5l4.5 4.5L19 7.5' fill='none' stroke='C' stroke-width='2.4' "
                        "stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("checklist"),
         QStringLiteral("<path d='M3.5 6.5l1.6 1.6 3-3.2M3.5 12.5l1.6 1.6 3-3.2M3.5 18.5l1.6 1.6 3-3.2' fill='none' "
                        "stroke='C' stroke-width='1.7' stroke-linecap='round' stroke-linejoin='round'/><path "
                        "d='M11.5 6.8h9M11.5 12.8h9M11.5 18.8h9' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("checkmark.circle.fill"),
         QStringLiteral("<circle cx='12' cy='12' r='10' fill='C'/><path d='M7.5 12.3l3.2 3.2 5.8-6.5' fill='none' "
                        "stroke='P' stroke-width='2.2' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("checkmark.circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M8 12.3l2.8 "
                        "2.8 5.2-5.8' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("checkmark.shield"),
         QStringLiteral("<path d='M12 3l7.5 3v5.5c0 4.6-3.2 8.3-7.5 9.5-4.3-1.2-7.5-4.9-7.5-9.5V6z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/><path d='M8.6 12.2l2.4 2.4 4.4-4.8' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("square"),
         QStringLiteral(
             "<rect x='4' y='4' width='16' height='16' rx='3.5' fill='none' stroke='C' stroke-width='1.8'/>")},
        {QStringLiteral("checkmark.square.fill"),
         QStringLiteral("<rect x='3.2' y='3.2' width='17.6' height='17.6' rx='4' fill='C'/><path d='M7.5 12.3l3.2 3.2 "
                        "5.8-6.5' fill='none' stroke='P' stroke-width='2.2' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("exclamationmark.circle"),
         QStringLiteral(
             "<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M12 7.3v5.6' "
             "stroke='C' stroke-width='1.9' stroke-linecap='round'/><circle cx='12' cy='16.4' r='1.15' "
             "fill='C'/>")},
        {QStringLiteral("exclamationmark.circle.fill"),
         QStringLiteral(
             "<path d='M12 3a9 9 0 1 1 0 18a9 9 0 1 1 0-18zM10.95 7.3v5.6a1.05 1.05 0 0 0 2.1 0V7.3a1.05 1.05 "
             "0 0 0-2.1 0zM12 15.25a1.15 1.15 0 1 0 0 2.3a1.15 1.15 0 1 0 0-2.3z' fill='C' "
             "fill-rule='evenodd'/>")},
        {QStringLiteral("square.split.1x2"),
         QStringLiteral("<rect x='4' y='4' width='16' height='16' rx='2.5' fill='none' stroke='C' stroke-width='1.8'/>"
                        "<path d='M4 12h16' stroke='C' stroke-width='1.8'/>")},
        {QStringLiteral("film"),
         QStringLiteral(
             "<rect x='3.5' y='4.5' width='17' height='15' rx='2.5' fill='none' stroke='C' stroke-width='1.8'/><path "
             "d='M7.5 4.5v15M16.5 4.5v15M3.5 9h4M3.5 15h4M16.5 9h4M16.5 15h4' stroke='C' stroke-width='1.6'/>")},
        {QStringLiteral("photo"),
         QStringLiteral("<rect x='3' y='4.5' width='18' height='15' rx='2.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><circle cx='8.5' cy='9.5' r='1.8' fill='C'/><path d='M4 17.5l5-5 3.5 3.5 "
                        "2.5-2.5 5 4.5' fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("video"),
         QStringLiteral("<rect x='2.5' y='6' width='13' height='12' rx='2.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M15.5 10.5l6-3.5v10l-6-3.5z' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("camera"),
         QStringLiteral("<path d='M3 8.5a2 2 0 0 1 2-2h2.5l1.5-2h6l1.5 2H19a2 2 0 0 1 2 2V17a2 2 0 0 1-2 2H5a2 2 0 0 "
                        "1-2-2z' fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/><circle cx='12' "
                        "cy='12.5' r='3.5' fill='none' stroke='C' stroke-width='1.8'/>")},
        {QStringLiteral("sun.horizon"),
         QStringLiteral("<path d='M6.5 16a5.5 5.5 0 0 1 11 0' fill='none' stroke='C' stroke-width='1.8'/><path d='M3 "
                        "19h18M12 5v2.5M5.2 8.7l1.7 1.7M18.8 8.7l-1.7 1.7M2.5 15.5H5M19 15.5h2.5' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("chevron.right"),
         QStringLiteral("<path d='M9 5l7 7-7 7' fill='none' stroke='C' stroke-width='2' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("chevron.left"),
         QStringLiteral("<path d='M15 5l-7 7 7 7' fill='none' stroke='C' stroke-width='2' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("chevron.down"),
         QStringLiteral("<path d='M5 9l7 7 7-7' fill='none' stroke='C' stroke-width='2' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("chevron.compact.right"),
         QStringLiteral("<path d='M10 4.5l4.5 7.5-4.5 7.5' fill='none' stroke='C' stroke-width='2' "
                        "stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("xmark"),
         QStringLiteral("<path d='M6 6l12 12M18 6L6 18' stroke='C' stroke-width='2' stroke-linecap='round'/>")},
        {QStringLiteral("plus"),
         QStringLiteral("<path d='M12 5v14M5 12h14' stroke='C' stroke-width='2' stroke-linecap='round'/>")},
        {QStringLiteral("minus"),
         QStringLiteral("<path d='M5 12h14' stroke='C' stroke-width='2' stroke-linecap='round'/>")},
        {QStringLiteral("exclamationmark"),
         QStringLiteral("<path d='M12 4.2v10.2' stroke='C' stroke-width='3.8' stroke-linecap='round'/><circle cx='12' "
                        "cy='19.6' r='2.2' fill='C'/>")},
        {QStringLiteral("paperplane"), sharedSymbol(QStringLiteral("paperplane"))},
        {QStringLiteral("flag"), sharedSymbol(QStringLiteral("flag"))},
        {QStringLiteral("flag.fill"), sharedSymbol(QStringLiteral("flag.fill"))},
        {QStringLiteral("arrow.up.forward.app"),
         QStringLiteral("<path d='M10 4.5H7a3 3 0 0 0-3 3V17a3 3 0 0 0 3 3h9.5a3 3 0 0 0 3-3v-3' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round'/><path d='M13 4h7v7M20 4l-8.5 8.5' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("quote.opening"),
         QStringLiteral("<path d='M10.5 6.5C7 7.6 4.5 10.4 4.5 14.2V18h5.5v-5.5H7.2c.2-2.2 1.6-3.8 3.8-4.6zM19.5 "
                        "6.5c-3.5 1.1-6 3.9-6 7.7V18H19v-5.5h-2.8c.2-2.2 1.6-3.8 3.8-4.6z' fill='C'/>")},
        {QStringLiteral("person"),
         QStringLiteral(
             "<circle cx='12' cy='8' r='3.6' fill='none' stroke='C' stroke-width='1.8'/><path d='M5 20c0-3.7 "
             "3.1-6.2 7-6.2s7 2.5 7 6.2' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("person.and.person"),
         QStringLiteral(
             "<circle cx='7' cy='8.5' r='2.8' fill='none' stroke='C' stroke-width='1.8'/><path d='M2 19.5c0-2.9 "
             "2.2-4.8 5-4.8s5 1.9 5 4.8' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>"
             "<circle cx='17' cy='8.5' r='2.8' fill='none' stroke='C' stroke-width='1.8'/><path d='M12 19.5c0-2.9 "
             "2.2-4.8 5-4.8s5 1.9 5 4.8' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("briefcase"),
         QStringLiteral(
             "<rect x='3' y='7.5' width='18' height='12' rx='2.2' fill='none' stroke='C' stroke-width='1.8'/>"
             "<path d='M9 7.5V5.8A1.3 1.3 0 0 1 10.3 4.5h3.4A1.3 1.3 0 0 1 15 5.8v1.7M3 12.5h18' fill='none' "
             "stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("person.2.badge.gearshape"),
         QStringLiteral(
             "<circle cx='8' cy='8' r='3' fill='none' stroke='C' stroke-width='1.8'/><path d='M2.5 19c0-3 "
             "2.4-5 5.5-5 1.3 0 2.5.4 3.4 1' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>"
             "<path d='M14 5.2a3 3 0 0 1 0 5.6' fill='none' stroke='C' stroke-width='1.8' "
             "stroke-linecap='round'/><circle cx='17.5' cy='17.5' r='2' fill='none' stroke='C' "
             "stroke-width='1.6'/><path d='M17.5 13.5v1.3M17.5 20.2v1.3M13.5 17.5h1.3M20.2 17.5h1.3M14.7 "
             "14.7l.9.9M19.4 19.4l.9.9M14.7 20.3l.9-.9M19.4 15.6l.9-.9' fill='none' stroke='C' "
             "stroke-width='1.6' stroke-linecap='round'/>")},
        {QStringLiteral("person.2"),
         QStringLiteral(
             "<circle cx='9' cy='8' r='3.3' fill='none' stroke='C' stroke-width='1.8'/><path d='M3 19.5c0-3.3 "
             "2.7-5.5 6-5.5s6 2.2 6 5.5' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>"
             "<path d='M15.5 5.2a3.2 3.2 0 0 1 0 5.8M17.5 14.3c2.1.7 3.5 2.6 3.5 5.2' fill='none' stroke='C' "
             "stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("person.2.badge.plus"),
         QStringLiteral(
             "<circle cx='8' cy='8' r='3' fill='none' stroke='C' stroke-width='1.8'/><path d='M2.5 19c0-3 "
             "2.4-5 5.5-5 1.3 0 2.5.4 3.4 1' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>"
             "<path d='M14 5.2a3 3 0 0 1 0 5.6' fill='none' stroke='C' stroke-width='1.8' "
             "stroke-linecap='round'/><path d='M17.5 13.5v8M13.5 17.5h8' fill='none' stroke='C' "
             "stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("envelope.open"),
         QStringLiteral("<path d='M3.5 10v9.5h17V10L12 4.5z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M3.5 10l8.5 5.5 8.5-5.5' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("person.crop.circle.badge.plus"),
         QStringLiteral(
             "<circle cx='10.5' cy='12' r='8.5' fill='none' stroke='C' stroke-width='1.8'/><circle cx='10.5' "
             "cy='9.5' r='2.8' fill='none' stroke='C' stroke-width='1.8'/><path d='M5.2 18.2c1.2-2 3-3 5.3-3s4.1 "
             "1 5.3 3' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/><path d='M19.5 2.5v6M16.5 "
             "5.5h6' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("line.3.horizontal.decrease"),
         QStringLiteral("<path d='M3.5 6.5h17M6.5 12h11M9.5 17.5h5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("slider.horizontal.3"),
         QStringLiteral(
             "<path d='M3.5 6h17M3.5 12h17M3.5 18h17' fill='none' stroke='C' stroke-width='1.8' "
             "stroke-linecap='round'/><circle cx='15' cy='6' r='2.2' fill='C' stroke='C' stroke-width='1.8'/>"
             "<circle cx='8' cy='12' r='2.2' fill='C' stroke='C' stroke-width='1.8'/><circle cx='13' cy='18' "
             "r='2.2' fill='C' stroke='C' stroke-width='1.8'/>")},
        {QStringLiteral("wrench.and.screwdriver"),
         QStringLiteral("<path d='M14.5 4.2a4.2 4.2 0 0 0-4.8 5.6L4.2 15.3a1.9 1.9 0 0 0 2.7 2.7l5.5-5.5a4.2 4.2 0 0 0 "
                        "5.6-4.8l-2.4 2.4-2.4-.6-.6-2.4z' fill='none' stroke='C' stroke-width='1.7' "
                        "stroke-linejoin='round'/><path d='M14 15l5.5 5.5M18.5 4.5l1.5 1.5-3 3' fill='none' stroke='C' "
                        "stroke-width='1.7' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("iphone"),
         QStringLiteral("<rect x='6.5' y='2.5' width='11' height='19' rx='2.6' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M10.5 5h3' stroke='C' stroke-width='1.6' "
                        "stroke-linecap='round'/><circle cx='12' cy='18.3' r='1' fill='C'/>")},
        {QStringLiteral("macwindow"),
         QStringLiteral("<rect x='2.5' y='4.5' width='19' height='15' rx='2.6' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M3.4 9h17.2' stroke='C' stroke-width='1.6'/><circle cx='5.9' "
                        "cy='6.8' r='0.8' fill='C'/><circle cx='8.4' cy='6.8' r='0.8' fill='C'/>")},
        {QStringLiteral("exclamationmark.triangle"),
         QStringLiteral("<path d='M12 3.5l9.5 16.5h-19z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M12 9.5v5' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/><circle cx='12' cy='17.3' r='1.1' fill='C'/>")},
        {QStringLiteral("externaldrive"),
         QStringLiteral("<rect x='3' y='7' width='18' height='10' rx='2.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><circle cx='17' cy='12' r='1.2' fill='C'/>")},
        {QStringLiteral("icloud"),
         QStringLiteral("<path d='M7 18.5h10.5a4 4 0 0 0 .4-8A5.5 5.5 0 0 0 7.3 9.2 4.7 4.7 0 0 0 7 18.5z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("laptopcomputer"),
         QStringLiteral(
             "<rect x='5' y='5' width='14' height='10' rx='1.5' fill='none' stroke='C' stroke-width='1.8'/><path "
             "d='M2.5 18.5h19' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("calendar"),
         QStringLiteral(
             "<rect x='3.5' y='5' width='17' height='15' rx='2.5' fill='none' stroke='C' stroke-width='1.8'/><path "
             "d='M3.5 9.5h17M8 3v4M16 3v4' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("folder"),
         QStringLiteral("<path d='M3 7.5a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2V17a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("questionmark.folder"),
         QStringLiteral("<path d='M3 7.5a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2V17a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/><path d='M10.2 11.2a1.9 "
                        "1.9 0 1 1 2.6 1.75c-.5.2-.8.6-.8 1.1v.45' fill='none' stroke='C' stroke-width='1.6' "
                        "stroke-linecap='round'/><circle cx='12' cy='16.6' r='.95' fill='C'/>")},
        {QStringLiteral("map"),
         QStringLiteral("<path d='M3.5 6.5l5-2 7 2.5 5-2v13l-5 2-7-2.5-5 2z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M8.5 4.5v13M15.5 7v13' stroke='C' stroke-width='1.8'/>")},
        {QStringLiteral("seal"),
         QStringLiteral("<path d='M9.88 4.08Q12 1.6 14.12 4.08Q17.2 2.99 17.8 6.2Q21.01 6.8 19.92 9.88Q22.4 12 19.92 "
                        "14.12Q21.01 17.2 17.8 17.8Q17.2 21.01 14.12 19.92Q12 22.4 9.88 19.92Q6.8 21.01 6.2 17.8Q2.99 "
                        "17.2 4.08 14.12Q1.6 12 4.08 9.88Q2.99 6.8 6.2 6.2Q6.8 2.99 9.88 4.08z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("tag"),
         QStringLiteral("<path d='M3.5 4.5v6.3a1.5 1.5 0 0 0 .44 1.06l8.2 8.2a1.5 1.5 0 0 0 2.12 0l5.7-5.7a1.5 1.5 0 0 "
                        "0 0-2.12l-8.2-8.2A1.5 1.5 0 0 0 10.7 3.6H4.4a.9.9 0 0 0-.9.9z' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linejoin='round'/><circle cx='8' cy='8' r='1.5' fill='C'/>")},
        {QStringLiteral("antenna.radiowaves.left.and.right"),
         QStringLiteral(
             "<circle cx='12' cy='11' r='1.8' fill='C'/><path d='M12 13v7.5M8.2 7.2a5.4 5.4 0 0 0 0 7.6M15.8 "
             "7.2a5.4 5.4 0 0 1 0 7.6M5.3 4.3a9.5 9.5 0 0 0 0 13.4M18.7 4.3a9.5 9.5 0 0 1 0 13.4' fill='none' "
             "stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("folder.badge.plus"),
         QStringLiteral("<path d='M3 7.5a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v2.5M12 19H5a2 2 0 0 1-2-2z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><path "
                        "d='M17.5 14v7M14 17.5h7' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("folder.fill.badge.plus"),
         QStringLiteral("<path d='M3 7.5a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2V12h-9v7H5a2 2 0 0 1-2-2z' fill='C'/><path "
                        "d='M17.5 14v7M14 17.5h7' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("trash"),
         QStringLiteral("<path d='M4 6.5h16M9.5 6.5V4.5h5v2M6.5 6.5l1 13.5h9l1-13.5' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><path d='M10 10.5v6M14 "
                        "10.5v6' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("doc"),
         QStringLiteral("<path d='M6 3h8l4 4v14H6z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M14 3v4h4' fill='none' stroke='C' stroke-width='1.8'/>")},
        {QStringLiteral("doc.on.clipboard"),
         QStringLiteral("<rect x='5' y='4.5' width='14' height='16.5' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M9 3h6v3H9z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M8.5 11h7M8.5 14.5h7M8.5 18h4' stroke='C' "
                        "stroke-width='1.6' stroke-linecap='round'/>")},
        {QStringLiteral("gearshape"),
         QStringLiteral("<circle cx='12' cy='12' r='3.2' fill='none' stroke='C' stroke-width='1.8'/><path d='M12 "
                        "2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 "
                        "7.4l2.1-2.1' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("arrow.triangle.merge"),
         QStringLiteral("<path d='M12 4v7M8.5 7.5L12 4l3.5 3.5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round' stroke-linejoin='round'/><path d='M12 11c0 4.5-6 4.5-6 9M12 11c0 "
                        "4.5 6 4.5 6 9' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("arrow.right"),
         QStringLiteral("<path d='M4.5 12h14M13 6.5l5.5 5.5-5.5 5.5' fill='none' stroke='C' stroke-width='2' "
                        "stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("arrow.right.circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M7.5 "
                        "12h8.5M12.8 8.5l3.5 3.5-3.5 3.5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("arrow.uturn.backward"),
         QStringLiteral("<path d='M9 5.5L4.5 10 9 14.5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round' stroke-linejoin='round'/><path d='M5 10h9a5 5 0 0 1 0 10h-3' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("arrow.uturn.forward"),
         QStringLiteral("<path d='M15 5.5l4.5 4.5-4.5 4.5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round' stroke-linejoin='round'/><path d='M19 10h-9a5 5 0 0 0 0 10h3' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("film.stack"),
         QStringLiteral("<rect x='3.5' y='8' width='17' height='12' rx='2.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M7.5 8v12M16.5 8v12M6 5h12M8 2.5h8' stroke='C' "
                        "stroke-width='1.6' stroke-linecap='round'/>")},
        {QStringLiteral("photo.stack"),
         QStringLiteral("<rect x='3.5' y='8' width='17' height='12' rx='2.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M5 18l4.5-4.5 3 3 2-2 4.5 3.5M6 5h12M8 2.5h8' fill='none' "
                        "stroke='C' stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("clock.arrow.circlepath"),
         QStringLiteral("<path d='M4.5 12a7.5 7.5 0 1 0 2.2-5.3' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/><path d='M6.5 3v4h4M12 8v4.5l3 2' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("video.badge.ellipsis"),
         QStringLiteral("<rect x='2.5' y='6' width='13' height='12' rx='2.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M15.5 10.5l6-3.5v10l-6-3.5z' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linejoin='round'/><circle cx='6' cy='12' r='1' fill='C'/><circle "
                        "cx='9' cy='12' r='1' fill='C'/><circle cx='12' cy='12' r='1' fill='C'/>")},
        {QStringLiteral("arrow.down.circle.dotted"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-dasharray='2 2.7'/><path d='M12 7.5v8M8.5 12.5l3.5 3.5 3.5-3.5' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("shippingbox"),
         QStringLiteral("<path d='M12 3l8 4v10l-8 4-8-4V7z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M4 7l8 4 8-4M12 11v10M8 5l8 4' fill='none' stroke='C' "
                        "stroke-width='1.6' stroke-linejoin='round'/>")},
        {QStringLiteral("square.on.square"),
         QStringLiteral("<rect x='8' y='8' width='12.5' height='12.5' rx='2.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M16 5.5V5a1.5 1.5 0 0 0-1.5-1.5h-9A1.5 1.5 0 0 0 3.5 5v9.5A1.5 "
                        "1.5 0 0 0 5 16h.5' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("square.on.square.fill"),
         QStringLiteral("<rect x='8' y='8' width='12.5' height='12.5' rx='2.5' fill='C'/><path d='M16 5.5V5a1.5 "
                        "1.5 0 0 0-1.5-1.5h-9A1.5 1.5 0 0 0 3.5 5v9.5A1.5 1.5 0 0 0 5 16h.5' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("magnifyingglass"),
         QStringLiteral("<circle cx='10.5' cy='10.5' r='6' fill='none' stroke='C' stroke-width='1.8'/><path d='M15 "
                        "15l5 5' stroke='C' stroke-width='2' stroke-linecap='round'/>")},
        {QStringLiteral("minus.magnifyingglass"),
         QStringLiteral("<circle cx='10.5' cy='10.5' r='6' fill='none' stroke='C' stroke-width='1.8'/><path d='M15 "
                        "15l5 5' stroke='C' stroke-width='2' stroke-linecap='round'/><path d='M7.8 10.5h5.4' "
                        "stroke='C' stroke-width='1.6' stroke-linecap='round'/>")},
        {QStringLiteral("plus.magnifyingglass"),
         QStringLiteral("<circle cx='10.5' cy='10.5' r='6' fill='none' stroke='C' stroke-width='1.8'/><path d='M15 "
                        "15l5 5' stroke='C' stroke-width='2' stroke-linecap='round'/><path d='M7.8 10.5h5.4M10.5 "
                        "7.8v5.4' stroke='C' stroke-width='1.6' stroke-linecap='round'/>")},
        {QStringLiteral("clock"),
         QStringLiteral("<circle cx='12' cy='12' r='8.5' fill='none' stroke='C' stroke-width='1.8'/><path d='M12 "
                        "7.5V12l3 2' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("star.fill"),
         QStringLiteral(
             "<path d='M12 3l2.7 5.6 6.1.8-4.5 4.2 1.1 6.1L12 16.8 6.6 19.7l1.1-6.1L3.2 9.4l6.1-.8z' fill='C'/>")},
        {QStringLiteral("star"),
         QStringLiteral("<path d='M12 3l2.7 5.6 6.1.8-4.5 4.2 1.1 6.1L12 16.8 6.6 19.7l1.1-6.1L3.2 9.4l6.1-.8z' "
                        "fill='none' stroke='C' stroke-width='1.6' stroke-linejoin='round'/>")},
        {QStringLiteral("xmark.circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M9 9l6 "
                        "6M15 9l-6 6' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("xmark.circle.fill"),
         QStringLiteral("<circle cx='12' cy='12' r='10' fill='C'/><path d='M9 9l6 6M15 9l-6 6' stroke='P' "
                        "stroke-width='2' stroke-linecap='round'/>")},
        {QStringLiteral("crop"),
         QStringLiteral("<path d='M6.5 2.5V15.5a2 2 0 0 0 2 2h13M2.5 6.5h13a2 2 0 0 1 2 2v13' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("plus.rectangle.on.rectangle"),
         QStringLiteral("<path d='M7.5 4.5h10a2.5 2.5 0 0 1 2.5 2.5v9.5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/><rect x='3.5' y='8' width='13' height='12' rx='2.5' fill='none' "
                        "stroke='C' stroke-width='1.8'/><path d='M10 11v6M7 14h6' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("arrow.up.right"),
         QStringLiteral("<path d='M7 17L17 7M9 7h8v8' fill='none' stroke='C' stroke-width='2' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("arrow.up.right.square"),
         QStringLiteral("<rect x='3.5' y='3.5' width='17' height='17' rx='3.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M9 15l6-6M10.5 9H15v4.5' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("sdcard"), sharedSymbol(QStringLiteral("sdcard"))},
        {QStringLiteral("rectangle.3.group"), sharedSymbol(QStringLiteral("rectangle.3.group"))},
        {QStringLiteral("sparkles.rectangle.stack"),
         QStringLiteral("<rect x='3' y='8' width='15' height='12' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M6 5h12a2 2 0 0 1 2 2v9' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><path d='M10.5 10.5l.8 1.9 "
                        "1.9.8-1.9.8-.8 1.9-.8-1.9-1.9-.8 1.9-.8z' fill='C'/>")},
        {QStringLiteral("rectangle.stack"),
         QStringLiteral("<rect x='3' y='9' width='18' height='11' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M5.5 6h13M8 3.5h8' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("rectangle.stack.fill.badge.plus"),
         QStringLiteral("<rect x='3' y='9' width='14' height='11' rx='2' fill='C'/><path d='M5.5 6h10M8 3.5h6' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/><path d='M19.5 12v7M16 "
                        "15.5h7' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("ellipsis.circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><circle cx='8' "
                        "cy='12' r='1.3' fill='C'/><circle cx='12' cy='12' r='1.3' fill='C'/><circle cx='16' cy='12' "
                        "r='1.3' fill='C'/>")},
        {QStringLiteral("calendar.badge.clock"),
         QStringLiteral("<rect x='3' y='5' width='14' height='14' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M3 9.5h14M7 3v3.5M13 3v3.5' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><circle cx='17.5' cy='17' "
                        "r='4.5' fill='none' stroke='C' stroke-width='1.8'/><path d='M17.5 14.8V17l1.5 1' fill='none' "
                        "stroke='C' stroke-width='1.5' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("calendar.badge.exclamationmark"),
         QStringLiteral("<rect x='3' y='5' width='14' height='14' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M3 9.5h14M7 3v3.5M13 3v3.5' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><path d='M19.5 12.5v5' "
                        "stroke='C' stroke-width='2' stroke-linecap='round'/><circle cx='19.5' cy='20.5' r='1.1' "
                        "fill='C'/>")},
        {QStringLiteral("circle"),
         QStringLiteral("<circle cx='12' cy='12' r='8.5' fill='none' stroke='C' stroke-width='1.8'/>")},
        {QStringLiteral("circle.dashed"),
         QStringLiteral("<circle cx='12' cy='12' r='8.5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-dasharray='3.3 2.4'/>")},
        {QStringLiteral("folder.badge.gearshape"),
         QStringLiteral("<path d='M3 7.5a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v2.5M12 19H5a2 2 0 0 1-2-2z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><circle "
                        "cx='17.5' cy='17' r='2' fill='none' stroke='C' stroke-width='1.5'/><path d='M17.5 "
                        "12.8v1.5M17.5 19.7v1.5M13.3 17h1.5M20.2 17h1.5M14.5 14l1 1M19.5 19l1 1M14.5 20l1-1M19.5 "
                        "15l1-1' stroke='C' stroke-width='1.4' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("mountain.2"),
         QStringLiteral("<path d='M2.5 19l6-10 4 6.5M9.5 19l6.5-11 5.5 11z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("externaldrive.badge.xmark"),
         QStringLiteral("<rect x='2.5' y='8' width='15' height='8' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><circle cx='6' cy='12' r='1' fill='C'/><path d='M16.5 15.5l5 5M21.5 "
                        "15.5l-5 5' stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("info.circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M12 11v6' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><circle cx='12' "
                        "cy='7.8' r='1.2' fill='C'/>")},
        {QStringLiteral("photo.on.rectangle"),
         QStringLiteral("<rect x='6.5' y='7.5' width='14.5' height='12' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M3 15.5V6.5a2 2 0 0 1 2-2h11.5' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><circle cx='11' "
                        "cy='11.5' r='1.4' fill='C'/><path d='M7.5 18l4-3.5 2.8 2.5 2-1.8 3.7 3' fill='none' "
                        "stroke='C' stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("photo.on.rectangle.angled"),
         QStringLiteral("<rect x='6.5' y='7' width='14.5' height='12' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M3.5 15.5L3 8.3a2 2 0 0 1 1.8-2.1l9.7-1.2' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><circle cx='11' "
                        "cy='11' r='1.4' fill='C'/><path d='M7.5 17.5l4-3.5 2.8 2.5 2-1.8 3.7 3' fill='none' "
                        "stroke='C' stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("megaphone"),
         QStringLiteral(
             "<path d='M4 10v4a1 1 0 0 0 1 1h3l8 4.5v-15L8 9H5a1 1 0 0 0-1 1z' fill='none' stroke='C' "
             "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/><path d='M8 15l1.5 5M19 9.5a3.5 3.5 0 "
             "0 1 0 5' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("person.crop.circle"),
         QStringLiteral(
             "<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><circle cx='12' cy='10' r='3' "
             "fill='none' stroke='C' stroke-width='1.8'/><path d='M6.5 18.5a6.5 6.5 0 0 1 11 0' fill='none' stroke='C' "
             "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("person.crop.circle.badge.checkmark"),
         QStringLiteral(
             "<path d='M20.6 10.4A9 9 0 1 0 13.6 20.9' fill='none' stroke='C' stroke-width='1.8' "
             "stroke-linecap='round'/><circle cx='11' cy='9.5' r='3' fill='none' stroke='C' stroke-width='1.8'/><path "
             "d='M5.6 17.8a6.2 6.2 0 0 1 7.4-2.6' fill='none' stroke='C' stroke-width='1.8' "
             "stroke-linecap='round'/><path "
             "d='M15.5 18.3l2.2 2.2 4-4.5' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' "
             "stroke-linejoin='round'/>")},
        {QStringLiteral("building.2"),
         QStringLiteral(
             "<path d='M3.5 20.5V6l8-3v17.5M11.5 8.5l9 3v9M2 20.5h20' fill='none' stroke='C' stroke-width='1.8' "
             "stroke-linecap='round' stroke-linejoin='round'/><path d='M6.5 8h2M6.5 11.5h2M6.5 15h2M14.5 13h3M14.5 "
             "16.5h3' stroke='C' stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("lock.fill"),
         QStringLiteral("<path d='M8 10.5V8a4 4 0 0 1 8 0v2.5' fill='none' stroke='C' stroke-width='1.8'/><rect x='5' "
                        "y='10.5' width='14' height='10' rx='2' fill='C'/>")},
        {QStringLiteral("lock"),
         QStringLiteral("<rect x='5' y='10.5' width='14' height='10' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M8 10.5V8a4 4 0 0 1 8 0v2.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><circle cx='12' cy='15.5' r='1.3' fill='C'/>")},
        {QStringLiteral("externaldrive.badge.exclamationmark"),
         QStringLiteral("<rect x='2.5' y='8' width='15' height='8' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><circle cx='6' cy='12' r='1' fill='C'/><path d='M19.5 13v4.5' stroke='C' "
                        "stroke-width='2' stroke-linecap='round'/><circle cx='19.5' cy='21' r='1.1' fill='C'/>")},
        {QStringLiteral("externaldrive.badge.checkmark"),
         QStringLiteral("<rect x='2.5' y='8' width='15' height='8' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><circle cx='6' cy='12' r='1' fill='C'/><path d='M16 18l2.2 2.2L22 16' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("externaldrive.badge.plus"),
         QStringLiteral("<rect x='2.5' y='8' width='15' height='8' rx='2' fill='none' stroke='C' "
                        "stroke-width='1.8'/><circle cx='6' cy='12' r='1' fill='C'/><path d='M19 14.5v7M15.5 18h7' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("metronome"),
         QStringLiteral("<path d='M9.2 3.5h5.6l4.7 17h-15z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M6.6 15.5h10.8' stroke='C' stroke-width='1.8'/><path "
                        "d='M12 15.5l5.5-10' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("minus.circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M7.5 12h9' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("arrow.down.circle"),
         QStringLiteral(
             "<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M12 7v9.5M8 12.5l4 4 "
             "4-4' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("play.fill"), QStringLiteral("<path d='M8 5.5v13l10.5-6.5z' fill='C'/>")},
        {QStringLiteral("pause.fill"),
         QStringLiteral("<rect x='6.5' y='5.5' width='4' height='13' rx='1' fill='C'/><rect x='13.5' y='5.5' "
                        "width='4' height='13' rx='1' fill='C'/>")},
        {QStringLiteral("pause.circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M10 "
                        "8.5v7M14 8.5v7' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("arrow.triangle.2.circlepath"),
         QStringLiteral("<path d='M5 11a7 7 0 0 1 12.2-4.5M19 13a7 7 0 0 1-12.2 4.5' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round'/><path d='M18.5 3v4h-4M5.5 21v-4h4' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("arrow.clockwise"),
         QStringLiteral("<path d='M19 12a7 7 0 1 1-2.05-4.95' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/><path d='M17.5 3.5v4h-4' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("cloud"),
         QStringLiteral("<path d='M7 18.5h10.5a4 4 0 0 0 .4-8A5.5 5.5 0 0 0 7.3 9.2 4.7 4.7 0 0 0 7 18.5z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("airplane.departure"),
         QStringLiteral("<path d='M3 20.5h18' stroke='C' stroke-width='1.8' stroke-linecap='round'/><path d='M4 "
                        "13.5l2.5 2.5 13-4.5c1.2-.4 1.5-2 .3-2.4-.7-.3-1.4-.2-2 .1L14 11 8 6.5 6.2 7.3l3.6 5L6.5 13.5 "
                        "5 12z' fill='none' stroke='C' stroke-width='1.6' stroke-linejoin='round'/>")},
        {QStringLiteral("externaldrive.fill"),
         QStringLiteral("<rect x='3' y='7' width='18' height='10' rx='2.5' fill='C' stroke='C' "
                        "stroke-width='1.8'/><circle cx='17' cy='12' r='1.2' fill='P'/>")},
        {QStringLiteral("tray.and.arrow.down"),
         QStringLiteral("<path d='M3.5 13.5v4.5a2 2 0 0 0 2 2h13a2 2 0 0 0 2-2v-4.5h-5a3.5 3.5 0 0 1-7 0z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/><path d='M12 3.5v7M8.8 7.8L12 "
                        "11l3.2-3.2' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("tray.and.arrow.down.fill"),
         QStringLiteral("<path d='M3.5 13.5v4.5a2 2 0 0 0 2 2h13a2 2 0 0 0 2-2v-4.5h-5a3.5 3.5 0 0 1-7 0z' fill='C' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/><path d='M12 3.5v7M8.8 7.8L12 "
                        "11l3.2-3.2' fill='none' stroke='C' stroke-width='1.8' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("tray"),
         QStringLiteral("<path d='M3.5 13.5v4.5a2 2 0 0 0 2 2h13a2 2 0 0 0 2-2v-4.5h-5a3.5 3.5 0 0 1-7 0z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/><path d='M3.5 13.5L6 5.5h12l2.5 8' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("square.stack"),
         QStringLiteral("<rect x='4' y='8' width='12' height='12' rx='2' fill='none' stroke='C' stroke-width='1.8'/>"
                        "<path d='M8 5.5V5a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1h-.5' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("rectangle.portrait.on.rectangle.portrait"),
         QStringLiteral("<rect x='4' y='6.5' width='10' height='14' rx='2' fill='none' stroke='C' stroke-width='1.8'/>"
                        "<path d='M9 3.5h8.5a2 2 0 0 1 2 2V16' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("play.rectangle"),
         QStringLiteral("<rect x='3' y='5' width='18' height='14' rx='3' fill='none' stroke='C' stroke-width='1.8'/>"
                        "<path d='M10 9v6l5-3z' fill='C' stroke='C' stroke-width='1.2' stroke-linejoin='round'/>")},
        {QStringLiteral("play.rectangle.fill"),
         QStringLiteral("<path fill-rule='evenodd' fill='C' d='M6 5h12a3 3 0 0 1 3 3v8a3 3 0 0 1-3 3H6a3 3 0 0 "
                        "1-3-3V8a3 3 0 0 1 3-3zM10 9v6l5-3z'/>")},
        {QStringLiteral("mic"),
         QStringLiteral("<rect x='9' y='3' width='6' height='11' rx='3' fill='none' stroke='C' stroke-width='1.8'/>"
                        "<path d='M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M8.5 21h7' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("tray.full"),
         QStringLiteral("<path d='M3.5 13.5v4.5a2 2 0 0 0 2 2h13a2 2 0 0 0 2-2v-4.5h-5a3.5 3.5 0 0 1-7 0z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/><path d='M7 6.5h10M6 10h12' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("wand.and.stars"),
         QStringLiteral("<path d='M4 20L15 9' fill='none' stroke='C' stroke-width='2' stroke-linecap='round'/><path "
                        "d='M15 9l2-2' fill='none' stroke='C' stroke-width='3' stroke-linecap='round'/><path d='M9 "
                        "3l.9 2.1L12 6l-2.1.9L9 9l-.9-2.1L6 6l2.1-.9zM18.5 12l.7 1.6 1.6.7-1.6.7-.7 1.6-.7-1.6-1.6-.7 "
                        "1.6-.7z' fill='C'/>")},
        {QStringLiteral("sparkles"),
         QStringLiteral("<path d='M10 4l1.6 4.4L16 10l-4.4 1.6L10 16l-1.6-4.4L4 10l4.4-1.6z' fill='C'/><path "
                        "d='M17.5 13.5l.8 2.2 2.2.8-2.2.8-.8 2.2-.8-2.2-2.2-.8 2.2-.8z' fill='C'/>")},
        {QStringLiteral("checkmark.seal.fill"), sharedSymbol(QStringLiteral("checkmark.seal.fill"))},
        {QStringLiteral("exclamationmark.triangle.fill"),
         QStringLiteral("<path d='M12 3.5l9.5 16.5h-19z' fill='C' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M12 9.5v5' stroke='P' stroke-width='1.8' "
                        "stroke-linecap='round'/><circle cx='12' cy='17.3' r='1.1' fill='P'/>")},
        {QStringLiteral("list.bullet.rectangle"),
         QStringLiteral(
             "<rect x='3' y='4.5' width='18' height='15' rx='2.5' fill='none' stroke='C' stroke-width='1.8'/><circle "
             "cx='7.5' cy='9.5' r='1' fill='C'/><circle cx='7.5' cy='14.5' r='1' fill='C'/><path d='M10.5 9.5h6M10.5 "
             "14.5h6' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("square.stack.3d.up"),
         QStringLiteral(
             "<path d='M12 3.5l8 4-8 4-8-4z' fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/><path "
             "d='M4 12l8 4 8-4M4 16.5l8 4 8-4' fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("moon.fill"),
         QStringLiteral("<path d='M19.5 14.5A8 8 0 0 1 9.5 4.5a8 8 0 1 0 10 10z' fill='C'/>")},
        {QStringLiteral("moon.stars"),
         QStringLiteral("<path d='M16 15.5A7 7 0 0 1 8.5 6a7 7 0 1 0 9.8 9.4 7 7 0 0 1-2.3.1z' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linejoin='round'/><path d='M17 3.5l.7 1.6 1.6.7-1.6.7-.7 1.6-.7-1.6"
                        "-1.6-.7 1.6-.7zM20.5 9l.4 1 1 .4-1 .4-.4 1-.4-1-1-.4 1-.4z' fill='C'/>")},
        {QStringLiteral("eye"),
         QStringLiteral("<path d='M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/><circle cx='12' cy='12' r='3' "
                        "fill='none' stroke='C' stroke-width='1.8'/>")},
        {QStringLiteral("xmark.octagon.fill"),
         QStringLiteral("<path d='M8.3 2.5h7.4l5.8 5.8v7.4l-5.8 5.8H8.3l-5.8-5.8V8.3z' fill='C'/><path d='M9 9l6 "
                        "6M15 9l-6 6' stroke='P' stroke-width='2' stroke-linecap='round'/>")},
        {QStringLiteral("hand.thumbsup"),
         QStringLiteral("<path d='M7.5 10.5l3.6-6.3c.4-.7 1.3-.9 1.9-.4.6.4.8 1.1.6 1.8l-1 3.4h5.6c1.2 0 2 1.1 1.8 2.2l"
                        "-1.3 6.4c-.2.9-1 1.6-1.9 1.6H7.5z' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/><path d='M3.5 10.5h4v8.7h-4z' fill='none' stroke='C' "
                        "stroke-width='1.8' stroke-linejoin='round'/>")},
        {QStringLiteral("ellipsis"),
         QStringLiteral("<circle cx='6' cy='12' r='1.7' fill='C'/><circle cx='12' cy='12' r='1.7' fill='C'/><circle "
                        "cx='18' cy='12' r='1.7' fill='C'/>")},
        {QStringLiteral("lightbulb"),
         QStringLiteral("<path d='M8.5 15.5a6 6 0 1 1 7 0c-.7.6-1 1.3-1 2.1V18h-5v-.4c0-.8-.3-1.5-1-2.1z' fill='none' "
                        "stroke='C' stroke-width='1.8' stroke-linejoin='round'/><path d='M9.5 21h5' stroke='C' "
                        "stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("circle.lefthalf.filled"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M12 3a9 9 0 "
                        "0 0 0 18z' fill='C'/>")},
        {QStringLiteral("archivebox"),
         QStringLiteral("<rect x='3' y='4' width='18' height='4.5' rx='1.2' fill='none' stroke='C' stroke-width='1.8'/>"
                        "<path d='M4.8 8.5V18a2 2 0 0 0 2 2h10.4a2 2 0 0 0 2-2V8.5' fill='none' stroke='C' "
                        "stroke-width='1.8'/><path d='M10 12.5h4' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("sdcard.fill"),
         QStringLiteral("<path d='M7 3h8l4 4v14H7z' fill='C' stroke='C' stroke-width='1.8' stroke-linejoin='round'/>"
                        "<path d='M10 6v3M13 6v3' stroke='P' stroke-width='1.6' stroke-linecap='round'/>")},
        {QStringLiteral("star.slash"),
         QStringLiteral("<path d='M12 3l2.7 5.6 6.1.8-4.5 4.2 1.1 6.1L12 16.8 6.6 19.7l1.1-6.1L3.2 9.4l6.1-.8z' "
                        "fill='none' stroke='C' stroke-width='1.6' stroke-linejoin='round'/><path d='M4 3.5l16 17' "
                        "stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
        {QStringLiteral("nosign"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='1.8'/><path d='M5.6 "
                        "18.4L18.4 5.6' stroke='C' stroke-width='1.8' stroke-linecap='round'/>")},
    };
    // Handed out by reference, so a lookup copies no table, and the reference stays good until the
    // program ends. A new entry must put its attribute values in single quotes, with the
    // placeholder alone between them, or svgFor will not find it. The order of entries has no
    // meaning, and a name written twice would keep its last drawing.
    return t;
}

// Builds the complete SVG document for a symbol. The fragment is put inside a root element whose
// viewBox matches the 24 × 24 grid, and the placeholders are then swapped for real colours by
// plain text replacement. For an empty or unknown name the result is still a valid document,
// holding a dot of radius 4 in the middle, so the renderer has something to draw and a mistyped
// name shows up on screen as that dot.
QByteArray svgFor(const QString& name, const QColor& colour)
{
    // value returns an empty string for a name that is not in the table and adds nothing to it. A
    // shared symbol without a drawing gives the same empty string, so both cases meet in the
    // isEmpty test below.
    const QString body = table().value(name);
    // This form is #rrggbb and drops the alpha, which travels separately as the opacity of the
    // root element. A half-transparent colour with red 51, green 102, blue 153 and alpha 128 gives
    // #336699 here and an opacity of 0.502 below.
    const QString hex = colour.name(QColor::HexRgb);
    // arg fills the lowest numbered marker first, so the opacity takes %1 and the body takes %2.
    // The body goes in last, which means a percent sign inside a drawing could not be mistaken for
    // a marker. arg writes the number with a decimal point whatever the user's locale is, as SVG
    // requires; a decimal comma would not be read as the same number. As the opacity sits on the
    // root, it also fades the parts drawn in the paper colour.
    QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' opacity='%1'>%2</svg>")
                      .arg(colour.alphaF(), 0, 'f', 3)
                      .arg(body.isEmpty() ? QStringLiteral("<circle cx='12' cy='12' r='4' fill='C'/>") : body);
    // The paper colour is written without its alpha. The quotes belong to the search text, so a
    // letter P elsewhere in the document is left alone, and they are put back around the colour
    // because the attribute still needs them. In a drawing without 'P', such as chevron.right,
    // this step changes nothing.
    svg.replace(QStringLiteral("'P'"),
                QStringLiteral("'") + Palette::paper().name(QColor::HexRgb) + QStringLiteral("'"));
    // The quotes matter even more here, because a bare C is the path command for a curve: the data
    // of quote.opening contains 6.5C7 7.6, and replacing that letter would destroy the path.
    // Running after the body has been inserted, this also colours the fallback dot. The two
    // replacements do not disturb each other, since a colour text begins with # and so never looks
    // like a placeholder.
    svg.replace(QStringLiteral("'C'"), QStringLiteral("'") + hex + QStringLiteral("'"));
    // QSvgRenderer takes the document itself as a byte array, and XML without an encoding
    // declaration is read as UTF-8, so no header is needed.
    return svg.toUtf8();
}
} // namespace detail_symbols

// Tells whether the table has an entry of exactly this name; the comparison is case-sensitive. It
// looks at the key and not at the drawing, so a name filled by sharedSymbol counts as present even
// if its body came back empty. It is the way to tell a known symbol from an unknown one, since
// painting an unknown name reports nothing and draws the dot.
bool has(const QString& name)
{
    return detail_symbols::table().contains(name);
}

// Lists the keys of the table, including the names whose drawings are shared. The list is a new
// one on each call, so the caller may change it freely.
QStringList names()
{
    QStringList list = detail_symbols::table().keys();
    // QHash returns its keys in no fixed order, and that order may differ from one run to the
    // next. Sorting makes the list repeatable. The order goes by character code, so person comes
    // before person.2, and person.2 before person.and.person.
    list.sort();
    return list;
}

namespace detail_symbols {
// The parsed drawing of a symbol in a colour: a view rebuilt on every step
// (the viewer's header, say) paints the same few symbols again and again,
// and parsing their SVG each time costs more than drawing them. One cache
// per thread, as a picture may be painted off the GUI thread too.
QSvgRenderer& parsed(const QString& name, const QColor& colour)
{
    // The renderers are held through shared pointers because QSvgRenderer is a QObject and cannot
    // be copied, while a QHash copies or moves its values when it grows. The pointer may move, the
    // renderer stays at its address, and so the reference returned from here survives later
    // insertions. Each thread starts with an empty cache, parses for itself and releases its
    // renderers when it ends. No renderer is shared between threads, which is why there is no
    // lock.
    thread_local QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    // The colour enters as its full ARGB value, since the alpha is part of the document too:
    // checkmark in opaque #336699 gives checkmark|ff336699, and the same colour at alpha 128 gives
    // checkmark|80336699. Size is left out on purpose, because a parsed drawing can be rendered at
    // any size. The bar keeps the name and the digits apart.
    const QString key = name + QLatin1Char('|') + QString::number(colour.rgba(), 16);
    // constFind neither inserts an entry for a missing key nor detaches the hash. The first star
    // turns the iterator into the shared pointer, the second turns that into the renderer.
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return **found;
    // Bounds the memory when many colours are in use, for example while a colour fades through
    // many steps. Emptying the whole cache needs no record of what was used last; the price is
    // that the symbols still in use are parsed once more. It also destroys the renderers handed
    // out before on this thread, so a caller must be done with its reference before it calls
    // parsed again. Clearing comes before the insertion, so the new entry survives.
    if (cache.size() >= 256)
        cache.clear();
    // The constructor parses the document right here, so this is the expensive line of the
    // function. insert returns an iterator to the new entry, which is unwrapped as in the case of
    // a hit, and the hash keeps the renderer alive after the return.
    return **cache.insert(key, std::make_shared<QSvgRenderer>(svgFor(name, colour)));
}
} // namespace detail_symbols

// Draws a symbol as vectors into the largest square that fits in the middle of `rect`, so the
// drawing keeps its proportions in a rectangle of another shape. It works under any transform and,
// as it touches only the per-thread cache, on a thread other than the GUI thread as well. The
// drawing is rendered anew on each call; for small symbols that repeat often, paintAt copies a
// ready picture instead.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour)
{
    // The reference is good until the next call of parsed on this thread, which may empty the
    // cache. It is used for the one render call below and not kept.
    QSvgRenderer& renderer = detail_symbols::parsed(name, colour);
    // The shorter side decides. A rectangle at (0, 0) that is 40 wide and 20 high gives a side of
    // 20 and the square (10, 0, 20, 20), with 10 left free on the left and on the right.
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The renderer maps the viewBox onto this rectangle. Both are square, so the scale is the same
    // in both directions: a side of 20 draws a line of width 1.8 in the grid at 1.5.
    renderer.render(&painter, square);
}

namespace detail_symbols {
// Rendered symbols by name, colour and pixel side: small symbols are drawn
// many times a frame (trails in long lists), an SVG parse each time is too
// slow. Painting happens on the GUI thread only.
QImage rendered(const QString& name, const QColor& colour, int pixels, double ratio)
{
    // One cache for the whole process and without a lock, unlike the cache in parsed. This
    // function, and with it paintAt under a plain or merely shifted painter, must therefore stay
    // on the GUI thread. Code that paints elsewhere can use paint. The values are QImages, which
    // share their pixels when copied, so storing and returning them does not duplicate the
    // picture.
    static QHash<QString, QImage> cache;
    // The ratio is part of the key although it does not change the pixels, because the stored
    // image carries it: 36 pixels cover 36 units at ratio 1 but only 18 at ratio 2, and with a
    // common entry one of two screens would get the wrong size. A checkmark in opaque #336699 with
    // 36 pixels at ratio 2 has the key checkmark|ff336699|36@2.
    const QString key = name + QLatin1Char('|') + QString::number(colour.rgba(), 16) + QLatin1Char('|')
        + QString::number(pixels) + QLatin1Char('@') + QString::number(ratio);
    // A hit returns a copy that shares its pixels with the cache. If a caller painted into it,
    // QImage would detach first, so the stored picture would stay as it is.
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // Premultiplied ARGB is the format with alpha that QPainter handles fastest, both while the
    // symbol is drawn here and each time the picture is copied later.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. Without this fill the area around the strokes would
    // show random pixels, and the cache would go on showing them.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is given its ratio, stored and
        // returned. While a painter is active on an image, the image must not be changed or handed
        // on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Goes through the cache of parsed drawings as well, so a symbol wanted in a second size
        // or for a second screen is rendered again but not parsed again. The rectangle is already
        // square, so paint uses all of it, and its units are pixels because the image still has
        // ratio 1.
        paint(painter, QRectF(0, 0, pixels, pixels), name, colour);
    }
    // Set only after painting. With a ratio of 2 set beforehand, the painter would scale its
    // coordinates by 2, the rectangle of 36 units would cover 72 pixels, and just the upper left
    // quarter of the symbol would land in the image.
    image.setDevicePixelRatio(ratio);
    // The same simple bound as in parsed, with more room because size and ratio multiply the
    // number of entries. Pictures already returned are not affected, since each copy holds its own
    // share of the pixels. The picture just made is still in a local variable and goes in after
    // the clearing.
    if (cache.size() >= 512)
        cache.clear();
    cache.insert(key, image);
    return image;
}
} // namespace detail_symbols

// Gives the square that a symbol of this point size takes up around `centre`. paintAt uses the
// same function, so a caller can find out beforehand which area a symbol will need. The area
// really painted may differ by a fraction of a unit, as paintAt rounds to whole device pixels.
QRectF frameAt(const QPointF& centre, double pointSize)
{
    // The 24 × 24 grid spans one and a half times the point size. A symbol of 12 points gets a
    // side of 18, and around the centre (100, 50) that is the rectangle (91, 41, 18, 18). Most
    // drawings leave some of the grid empty at the border, so the visible shape is smaller than
    // this.
    const double side = pointSize * 1.5;
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

// Draws a symbol of a point size around a point, the fast way for small symbols that are repeated
// often. It takes a finished picture from the cache and places it so that one picture pixel meets
// one device pixel. That works only while the painter does no more than shift, so under another
// transform it draws vectors through paint. The cached way is bound to the GUI thread, because
// rendered is.
void paintAt(QPainter& painter, const QPointF& centre, double pointSize, const QString& name, const QColor& colour)
{
    const QRectF frame = frameAt(centre, pointSize);
    // A size of zero or less, or a fully transparent colour, has nothing to show. Leaving here
    // keeps such calls from parsing a drawing and from taking up room in the caches. It also
    // matters for the size below, which is raised to at least one pixel and would otherwise turn a
    // size of zero into a visible speck.
    if (frame.width() <= 0 || colour.alpha() == 0)
        return;
    // The transform types of Qt are numbered by rising complexity: none, translate, scale, rotate,
    // shear, project. Anything above translate means that picture pixels no longer match device
    // pixels one to one, and a cached picture would be stretched or turned and come out soft.
    if (painter.worldTransform().type() > QTransform::TxTranslate) {
        // Vectors are rendered under the painter's own transform and so keep their edges at any
        // scale or angle. This also keeps the picture cache from filling up with sizes that a
        // running zoom would need for a single frame.
        paint(painter, frame, name, colour);
        return;
    }
    // Whole device pixels, placed on the pixel grid, so the small picture is
    // copied sharp instead of resampled.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounded to whole pixels, with halves going up: 12 points have a side of 18, which at ratio
    // 1.25 is 22.5 and becomes 23 pixels. The lower limit of 1 is for very small sizes, because a
    // picture with no pixels could not be painted on. A painter without a device counts as ratio
    // 1.
    const int pixels = std::max(1, int(std::lround(frame.width() * ratio)));
    // The colour, its alpha included, is already in the pixels, so the picture is copied as it is
    // and needs no opacity on the painter.
    const QImage image = detail_symbols::rendered(name, colour, pixels, ratio);
    // The corner is worked out again from the rounded pixel side, because the corner of `frame`
    // belongs to the unrounded one. 23 pixels at ratio 1.25 are 18.4 units, half of that is 9.2,
    // and around the centre (100, 50) the picture starts at (90.8, 40.8). Taking the corner of
    // `frame`, (91, 41), would push the symbol 0.2 to the right and down.
    drawOnPixelGrid(painter, frame.center() - QPointF(pixels, pixels) / ratio / 2, image);
}

// Draws a picture with its upper left corner on the nearest whole device pixel, so that its pixels
// are copied and not blended with their neighbours. It moves the picture by at most half a device
// pixel in each direction and does not change its size. The painter may be shifted but not scaled
// or rotated, since just the shift is taken into account; paintAt makes sure of that before it
// calls. The picture must carry the device pixel ratio of the target.
void drawOnPixelGrid(QPainter& painter, const QPointF& topLeft, const QImage& picture)
{
    // The ratio comes from the picture and not from the painter. rendered has set it to the ratio
    // of the device, so dividing by it gives units of the target.
    const double ratio = picture.devicePixelRatio();
    // The painter will add this shift itself, so it has to be counted in before rounding. The
    // world transform is in logical units and does not contain the device pixel ratio, which is
    // why the ratio is applied to the sum in the next step. Without the shift, a corner on a whole
    // pixel could still end up between two pixels, as happens when a list is scrolled by a
    // fraction.
    const QPointF shift(painter.worldTransform().dx(), painter.worldTransform().dy());
    // From here the position counts in device pixels. A corner at (90.8, 40.8) with a shift of
    // (10.3, 0) and ratio 1.25 lies at (126.375, 51).
    const QPointF device = (topLeft + shift) * ratio;
    // Rounds to the nearest pixel and goes back the same way in reverse: first divide by the
    // ratio, then take the shift off again, because the painter adds it once more when drawing. In
    // the example 126.375 becomes 126, which is 100.8 in logical units and 90.5 after the shift of
    // 10.3 is removed; the vertical position was whole already and stays at 40.8.
    const QPointF snapped = QPointF(std::round(device.x()), std::round(device.y())) / ratio - shift;
    // size() counts the picture's pixels, so it is divided by the ratio to give logical units: 23
    // pixels at 1.25 make a target of 18.4. The painter multiplies by the ratio again and arrives
    // at exactly 23 device pixels, which makes this a copy at scale 1.
    painter.drawImage(QRectF(snapped, QSizeF(picture.size()) / ratio), picture);
}

// Makes a QIcon of `side` logical units from a symbol, for widgets and actions that want an icon
// and do not paint themselves. The icon holds this one picture in the given colour. It does not
// follow a later change of colours; for another colour or state the caller asks for a new icon.
// Like other uses of QPixmap it belongs on the GUI thread.
QIcon icon(const QString& name, const QColor& colour, int side)
{
    // Twice the side in each direction, so the icon is sharp on a screen of ratio 2: a side of 16
    // gives 32 × 32 pixels. On a screen of ratio 1 Qt scales it down, which looks better than
    // scaling a small picture up.
    QPixmap pixmap(side * 2, side * 2);
    // As with the image in rendered, a new pixmap has undefined content and has to be emptied
    // before a symbol with open areas is drawn on it.
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pixmap still has ratio 1, so the rectangle is given in pixels and covers all of it.
        // The drawing comes from the cache of parsed symbols, but the finished picture is not put
        // into the picture cache; a caller that needs the same icon often does well to keep it.
        paint(painter, QRectF(0, 0, side * 2, side * 2), name, colour);
    }
    // Marks the 32 pixels of the example as 16 logical units, so layouts see the side that was
    // asked for. It comes after the painter's block for two reasons: the painter must be finished
    // by then, and an earlier ratio would have doubled its coordinates.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

} // namespace quorvel::Symbols
