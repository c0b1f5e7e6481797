/*
 * Shows a brand either as a Thumbnail child or as a disc drawn by the widget itself. `rebuild`
 * makes that choice from the brand and the library's folder, and runs at construction, on a
 * changed brand and on a changed folder. `paintEvent` follows it by looking at `m_picture`: set
 * means the child shows, null means the disc is drawn.
 */
#include "Quorvel/BrandViews/BrandMark.h"

#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "core/Unicode.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace quorvel {

BrandMark::BrandMark(LibraryReadingsModel* library, kelvast::tasks::BrandProfile brand, int size, QWidget* parent)
    : QWidget(parent), m_library(library), m_brand(std::move(brand)), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_library)
        m_library->connectFolderChanges(this, [this] { rebuild(); });
    rebuild();
}

// Example: "#FF8000 " loses the sign and the blank, "FF8000" reads as 0xFF8000, and the shifts by
// 16, 8 and 0 bits give red 255, green 128, blue 0. A short form of three digits falls back to
// ink.
QColor BrandMark::colour(const std::optional<QString>& hex)
{
    if (!hex)
        return Palette::ink();
    QString text = *hex;
    const auto trimmable = [](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char(' '); };
    while (!text.isEmpty() && trimmable(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && trimmable(text.back()))
        text.chop(1);
    if (text.size() != 6)
        return Palette::ink();
    // Each digit is checked because `toUInt` also accepts a leading plus: "+12345" has six
    // characters and would pass as a number.
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return Palette::ink();
    const uint v = text.toUInt(nullptr, 16);
    return QColor::fromRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

QString BrandMark::initial(const QString& name)
{
    return kelvast::unicode::uppercase(kelvast::unicode::firstGraphemes(name, 1));
}

std::optional<QString> BrandMark::picturePath(const kelvast::tasks::BrandProfile& brand,
                                              const std::optional<QString>& libraryFolder)
{
    if (!brand.imagePath || !libraryFolder)
        return std::nullopt;
    return brand.imagePath->url(*libraryFolder);
}

void BrandMark::setBrand(const kelvast::tasks::BrandProfile& brand)
{
    // An equal brand is dropped here, so repeated updates do not set the picture's source again.
    if (brand == m_brand)
        return;
    m_brand = brand;
    rebuild();
}

void BrandMark::rebuild()
{
    setAccessibleName(QStringLiteral("Marke ") + m_brand.name);
    // Without a library there is no folder, so the path is none and the disc shows.
    const std::optional<QString> path = picturePath(m_brand, m_library ? m_library->folder() : std::nullopt);
    if (path) {
        if (!m_picture) {
            m_picture = new Thumbnail(*path, pictureSide, thumbnailLoader(), this);
            // Set once, which is enough because the constructor fixes the mark's size before it
            // calls `rebuild`.
            m_picture->setGeometry(rect());
            m_picture->setMask(QRegion(rect(), QRegion::Ellipse));
            // A child added to a parent that is already visible stays hidden until it is shown.
            m_picture->show();
        } else {
            m_picture->setSource(*path, pictureSide);
        }
    } else if (m_picture) {
        delete m_picture;
        // Has to be null again, as `paintEvent` draws the disc on that condition.
        m_picture = nullptr;
    }
    update();
}

void BrandMark::paintEvent(QPaintEvent*)
{
    if (m_picture)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(m_brand.colorHex));
    painter.drawEllipse(QRectF(rect()));
    const QString letter = initial(m_brand.name);
    // A brand without a name is a plain disc.
    if (letter.isEmpty())
        return;
    painter.setPen(Palette::paper());
    painter.setFont(Font::text(initialSize(), initialWeight));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, letter);
}

} // namespace quorvel
