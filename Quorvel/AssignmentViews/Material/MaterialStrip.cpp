/*
 * Creates one child widget for each path it keeps and positions the children by hand, without a
 * layout. New paths lead to a rebuild, which resolves them against the library folder, replaces
 * the children and then places them; a resize only places them again. Placement, size hint and
 * height for width share one size calculation, so the height asked of the layout fits what is
 * drawn.
 */
#include "Quorvel/AssignmentViews/Material/MaterialStrip.h"

#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_materialstrip {

/// The grey tile of a recording without a file.
class Placeholder : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole rectangle; the rounded corners come from the mask the strip sets on its
    // entries.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::rule());
    }
};

constexpr double thumbnailSide = 220;
constexpr double cornerRadius = 4;

} // namespace detail_materialstrip

MaterialStrip::MaterialStrip(LibraryReadingsModel* library, QList<kelvast::RelativePath> paths, QWidget* parent)
    : QWidget(parent), m_library(library)
{
    setObjectName(QStringLiteral("MaterialStrip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hideFromAccessibility(this);
    setPaths(std::move(paths));
}

void MaterialStrip::setPaths(QList<kelvast::RelativePath> paths)
{
    // Cut before the comparison, so lists that differ only after the fourth path count as equal
    // and keep their widgets.
    if (paths.size() > shownAtMost)
        paths.resize(shownAtMost);
    if (paths == m_paths && !m_entries.isEmpty())
        return;
    m_paths = std::move(paths);
    rebuild();
}

void MaterialStrip::rebuild()
{
    qDeleteAll(m_entries);
    m_entries.clear();
    m_files.clear();
    const std::optional<QString> folder = m_library ? m_library->folder() : std::nullopt;
    for (const kelvast::RelativePath& path : std::as_const(m_paths)) {
        std::optional<QString> file = folder ? path.url(*folder) : std::nullopt;
        QWidget* entry = file
            ? static_cast<QWidget*>(new Thumbnail(*file, detail_materialstrip::thumbnailSide, thumbnailLoader(), this))
            : new detail_materialstrip::Placeholder(this);
        entry->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Children added to a parent that is already visible stay hidden until shown; before the
        // parent's first show they appear along with it.
        if (isVisible())
            entry->show();
        m_files.append(std::move(file));
        m_entries.append(entry);
    }
    place();
    updateGeometry();
}

// The width is the smaller of the cap and an equal share, and the height follows from it. The cap
// is 96 * 0.75 = 72. Four entries in 400 could have 97 each, so they get 72 by 96; in 200 they get
// (200 - 12) / 4 = 47 by 63. A row narrower than its gaps gives 0, not a negative width.
QSize MaterialStrip::entrySize(int width, int count)
{
    if (count <= 0)
        return {0, 0};
    const int widest = int(std::floor(maximumHeight * aspect));
    const int shared = std::max(0, (width - spacing * (count - 1)) / count);
    const int entryWidth = std::min(widest, shared);
    return {entryWidth, int(std::round(entryWidth / aspect))};
}

void MaterialStrip::place()
{
    const int count = int(m_entries.size());
    const QSize size = entrySize(width(), count);
    int x = 0;
    for (QWidget* entry : std::as_const(m_entries)) {
        // Entries are packed from the left and centred in height; width left over stays empty on
        // the right.
        entry->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, size.width(), size.height()), detail_materialstrip::cornerRadius,
                               detail_materialstrip::cornerRadius);
        // The mask is cut for the current size, so it has to be set again whenever the geometry
        // changes.
        entry->setMask(QRegion(corners.toFillPolygon().toPolygon()));
        x += size.width() + spacing;
    }
}

QSize MaterialStrip::sizeHint() const
{
    const int count = int(m_entries.size());
    // A width this large makes the cap win, which gives the natural size: four entries ask for 4 *
    // 72 + 3 * 4 = 300 by 96, none for 0 by 0.
    const QSize entry = entrySize(INT_MAX / 2, count);
    return {count * entry.width() + std::max(0, count - 1) * spacing, entry.height()};
}

int MaterialStrip::heightForWidth(int width) const
{
    return entrySize(width, int(m_entries.size())).height();
}

void MaterialStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace quorvel
