/*
 * Lists the widgets on offer, maps their kinds and families to and from stored words, and picks
 * the link and the view for an entry. GlanceWidgetFrame ties these together: a new entry or
 * another family makes rebuild() create a fresh tile, render it and keep the result as a picture
 * with rounded corners. Painting and render() then reuse that picture, so a change to the frame's
 * state shows only after rebuild() has run.
 */
#include "KelvastWidgets/GlanceWidgets.h"

#include "KelvastWidgets/CardGlanceViews.h"
#include "KelvastWidgets/GlanceBlocks.h"
#include "KelvastWidgets/Palette.h"
#include "KelvastWidgets/PlanGlanceViews.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvast {

namespace GlanceWidgets {

const QList<GlanceWidgetInfo>& all()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The rows must stand in the order of the GlanceWidgetKind enumerators, because info() uses
    // the kind as an index.
    static const QList<GlanceWidgetInfo> widgets = {
        {GlanceWidgetKind::backup,
         QStringLiteral("kelvast.backup"),
         QStringLiteral("Sicherung"),
         QStringLiteral("Wie sicher deine Bilder liegen und wo die Karte steht."),
         {WidgetFamily::small, WidgetFamily::medium}},
        {GlanceWidgetKind::assignments,
         QStringLiteral("kelvast.assignments"),
         QStringLiteral("Aufträge diese Woche"),
         QStringLiteral("Was bis Sonntag fällig ist, Überfälliges zuerst."),
         {WidgetFamily::medium, WidgetFamily::large}},
        {GlanceWidgetKind::nextPost,
         QStringLiteral("kelvast.nextpost"),
         QStringLiteral("Nächster Auftrag"),
         QStringLiteral("Welcher Auftrag als Nächstes online geht und wann."),
         {WidgetFamily::small, WidgetFamily::medium}},
        {GlanceWidgetKind::release,
         QStringLiteral("kelvast.release"),
         QStringLiteral("Karten-Freigabe"),
         QStringLiteral("Welche Karte in der Kamera formatiert werden darf."),
         {WidgetFamily::small}},
    };
    return widgets;
}

const GlanceWidgetInfo& info(GlanceWidgetKind kind)
{
    // GlanceWidgetKind::release has the value 3 and reads the fourth row. A kind added to the enum
    // without a row would index past the end.
    return all()[int(kind)];
}

// Compares the whole id, so an unknown or differently cased one gives nullopt.
std::optional<GlanceWidgetKind> fromId(const QString& id)
{
    for (const GlanceWidgetInfo& widget : all())
        if (widget.id == id)
            return widget.kind;
    return std::nullopt;
}

bool offers(GlanceWidgetKind kind, WidgetFamily family)
{
    return info(kind).families.contains(family);
}

QString familyTitle(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return QStringLiteral("Klein");
    case WidgetFamily::medium:
        return QStringLiteral("Mittel");
    case WidgetFamily::large:
        return QStringLiteral("Groß");
    }
    // Reached only by a value outside the enumerators, which gets an empty title.
    return {};
}

QString familyKey(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return QStringLiteral("small");
    case WidgetFamily::medium:
        return QStringLiteral("medium");
    case WidgetFamily::large:
        return QStringLiteral("large");
    }
    return {};
}

// Searches through familyKey(), so the words are written down once and both directions agree.
// "Small" with a capital finds nothing.
std::optional<WidgetFamily> familyFromKey(const QString& key)
{
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large})
        if (familyKey(family) == key)
            return family;
    return std::nullopt;
}

GlanceLink link(GlanceWidgetKind kind, const GlanceEntry& entry)
{
    switch (kind) {
    case GlanceWidgetKind::backup:
        // The snapshot is tested before its copy is looked at, as the optional may be empty.
        return entry.read.snapshot() && entry.read.snapshot()->copy ? GlanceLink::importing : GlanceLink::start;
    case GlanceWidgetKind::assignments:
        return GlanceLink::assignments;
    case GlanceWidgetKind::nextPost:
        return GlanceLink::posts;
    case GlanceWidgetKind::release:
        return GlanceLink::release;
    }
    return GlanceLink::start;
}

std::unique_ptr<GlanceTile> content(GlanceWidgetKind kind, const GlanceEntry& entry, WidgetFamily family,
                                    const Calendar& calendar)
{
    const std::optional<GlanceSnapshot>& snapshot = entry.read.snapshot();
    // Without a snapshot the kind of the read is handed on, so the tile can tell why there is
    // nothing to show.
    if (!snapshot)
        return std::make_unique<GlanceUnavailable>(entry.read.kind, family);
    switch (kind) {
    case GlanceWidgetKind::backup:
        return std::make_unique<BackupGlanceView>(*snapshot, entry.date, family, calendar);
    case GlanceWidgetKind::assignments:
        return std::make_unique<AssignmentsGlanceView>(*snapshot, entry.date, family, calendar);
    case GlanceWidgetKind::nextPost:
        return std::make_unique<NextPostGlanceView>(*snapshot, entry.date, family, calendar);
    case GlanceWidgetKind::release:
        return std::make_unique<ReleaseGlanceView>(*snapshot, entry.date, family, calendar);
    }
    return std::make_unique<GlanceUnavailable>(entry.read.kind, family);
}

} // namespace GlanceWidgets

// Builds no content yet: until setEntry() is called the frame has its size but paints nothing. The
// translucent background lets what lies behind show at the corners.
GlanceWidgetFrame::GlanceWidgetFrame(GlanceWidgetKind kind, WidgetFamily family, Calendar calendar, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_family(family), m_calendar(std::move(calendar))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(familySize(family));
}

// The same family returns early and spares a new rendering. Otherwise m_family must change first,
// since sizeHint() and rebuild() read it; updateGeometry() tells a surrounding layout that the
// hint is new.
void GlanceWidgetFrame::setFamily(WidgetFamily family)
{
    if (family == m_family)
        return;
    m_family = family;
    resize(familySize(family));
    updateGeometry();
    rebuild();
}

void GlanceWidgetFrame::setEntry(const GlanceEntry& entry)
{
    m_entry = entry;
    rebuild();
}

GlanceLink GlanceWidgetFrame::link() const
{
    // Before the first entry a default one stands in. The namespace must be spelled out, because
    // the member link() hides the free function.
    return GlanceWidgets::link(m_kind, m_entry ? *m_entry : GlanceEntry{});
}

QUrl GlanceWidgetFrame::url() const
{
    return glanceLink::url(link());
}

QSize GlanceWidgetFrame::sizeHint() const
{
    return familySize(m_family);
}

// Brings tile, picture and accessible name in line with the current entry and family. Whatever
// changes one of those two has to call it.
void GlanceWidgetFrame::rebuild()
{
    // Reached when setFamily() is called before an entry has been set.
    if (!m_entry) {
        m_content.reset();
        m_picture = QImage();
        update();
        return;
    }
    const QSize size = familySize(m_family);
    // Destroys the previous tile, so a pointer taken earlier from content() must not be used after
    // this.
    m_content = GlanceWidgets::content(m_kind, *m_entry, m_family, m_calendar);
    m_content->resize(size);
    const QImage tile = m_content->render();
    // The tile is rendered to an image of its own first and then drawn through the rounded clip,
    // which cuts its corners whatever it painted there.
    m_picture = paintPicture(size, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(), size), cornerRadius, cornerRadius);
        painter.setClipPath(rounded);
        painter.drawImage(QPointF(), tile);
    });
    // The tile has no parent and is never shown as a widget, so the frame has to carry its name
    // for screen readers.
    setAccessibleName(m_content->accessibleName());
    update();
}

QImage GlanceWidgetFrame::render() const
{
    return m_picture;
}

// Draws the stored picture unscaled at the top left. Before the first entry it is null and nothing
// is painted.
void GlanceWidgetFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawImage(QPointF(), m_picture);
}

} // namespace kelvast
