/*
 * Paints a link made of a symbol and one line of text, and uses it for two widgets: the line of a
 * single photo and the line of a trip. Both work alike: a setter or a change reported by the marks
 * model leads to refresh(), which asks the model anew and either sets the button's text or hides
 * the whole widget. A click leads to open(), which asks the model again before it opens anything.
 */
#include "Quorvel/UnsplashViews/UnsplashLines.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "core/GermanFormat.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

using kelvast::unsplash::UnsplashMatch;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioState;

namespace detail_unsplashlines {

constexpr auto symbol = "photo.on.rectangle.angled";
constexpr double symbolGap = 4;

QString candidates(qsizetype count)
{
    return kelvast::GermanFormat::counted(count, QStringLiteral("Kandidat"), QStringLiteral("Kandidaten"));
}

} // namespace detail_unsplashlines

// ---- the link ---------------------------------------------------------------------------

UnsplashLinkButton::UnsplashLinkButton(double size, QWidget* parent) : QAbstractButton(parent), m_size(size)
{
    // The size serves twice, as the font size and as the width kept for the symbol, so both grow
    // together.
    setFont(Font::text(size));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Maximum lets a layout make the link narrower than sizeHint() but not wider, so the clickable
    // area ends with the text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize UnsplashLinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With size 12 and a text 80.3 wide this is 12 + 4 + 80.3 = 96.3, rounded up to 97 and
    // returned as 99. That leaves 83 for the text in paintEvent(), so at its preferred width the
    // text isn't shortened.
    const double width = m_size + detail_unsplashlines::symbolGap + metrics.horizontalAdvance(text());
    return {int(std::ceil(width)) + 2, int(std::ceil(std::max(metrics.height(), m_size)))};
}

// At size 12 the minimum width is 36: 12 for the symbol, 4 for the gap and 20 for the start of the
// text.
QSize UnsplashLinkButton::minimumSizeHint() const
{
    // One line that may be shortened with an ellipsis.
    return {int(std::ceil(m_size * 3)), sizeHint().height()};
}

void UnsplashLinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the symbol and the text fade together while the button is
    // held down.
    if (isDown())
        painter.setOpacity(0.6);
    const QColor colour = Palette::inkMuted();
    const QRectF area = rect();
    Symbols::paintAt(painter, QPointF(m_size / 2, area.center().y()), m_size,
                     QString::fromLatin1(detail_unsplashlines::symbol), colour);
    // The text starts at the same offset that sizeHint() reckons with; change both together, or
    // the text is cut too early. The lower bound of 0 keeps the width from going negative when the
    // widget is narrower than symbol and gap.
    const double left = m_size + detail_unsplashlines::symbolGap;
    const QRectF textArea(left, 0, std::max(0.0, area.width() - left), area.height());
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, textArea.width()));
}

// ---- the photo's line -------------------------------------------------------------------

UnsplashLine::UnsplashLine(UnsplashMarksModel* unsplash, QWidget* parent) : QWidget(parent), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashLine"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new UnsplashLinkButton(12, this);
    m_button->setObjectName(QStringLiteral("unsplashLineButton"));
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &QAbstractButton::clicked, this, &UnsplashLine::open);
    // Without a model the line is allowed to exist; refresh() then finds no match and it stays
    // hidden.
    if (m_unsplash)
        m_unsplash->connectSnapshotChanges(this, [this] { refresh(); });
    refresh();
}

void UnsplashLine::setPath(const std::optional<QString>& path)
{
    m_path = path;
    refresh();
}

void UnsplashLine::refresh()
{
    const std::optional<UnsplashMatch> match =
        m_unsplash && m_path ? m_unsplash->match(*m_path) : std::optional<UnsplashMatch>();
    // Hiding the whole widget, not just the button, lets the surrounding layout close the gap. The
    // button keeps its old text unseen until the next match replaces it.
    if (!match) {
        hide();
        return;
    }
    const QString badge = match->badge();
    m_button->setText(badge);
    m_button->setAccessibleName(badge);
    // Any confidence other than sure gets the wording that says the photo is only probably this
    // one.
    m_button->setToolTip(match->confidence == UnsplashMatch::Confidence::sure
                             ? QStringLiteral("Bei Unsplash ansehen")
                             : QStringLiteral("Wahrscheinlich dieses Foto. Bei Unsplash ansehen"));
    m_button->updateGeometry();
    show();
}

// Looks the match up again instead of keeping the one from refresh(). The method is public too, so
// it can run while the line is hidden, and then finds nothing to open.
void UnsplashLine::open()
{
    if (!m_unsplash || !m_path)
        return;
    UnsplashMarksModel& unsplash = *m_unsplash;
    const std::optional<UnsplashMatch> match = unsplash.match(*m_path);
    if (!match)
        return;
    // A match may have no page address; the click then does nothing.
    if (const std::optional<QUrl> page = unsplash.pageURL(*match))
        unsplash.openWebPage(*page);
}

// ---- the adventure's line ---------------------------------------------------------------

UnsplashTripLine::UnsplashTripLine(UnsplashMarksModel* unsplash, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_unsplash(unsplash), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("UnsplashTripLine"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, spaceAbove, 0, 0);
    m_button = new UnsplashLinkButton(13, this);
    m_button->setObjectName(QStringLiteral("unsplashTripButton"));
    m_button->setToolTip(QStringLiteral("Unsplash öffnen: Portfolio, Zahlen und der Weg nach Instagram"));
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &QAbstractButton::clicked, this, &UnsplashTripLine::open);
    // This line needs both signals: its totals come with the snapshot, its candidates from the
    // portfolio. The photo's line above depends on the snapshot alone.
    if (m_unsplash) {
        unsplash->connectSnapshotChanges(this, [this] { refresh(); });
        unsplash->connectPortfolioChanges(this, [this] { refresh(); });
    }
    refresh();
}

void UnsplashTripLine::setTrip(kelvast::Trip trip)
{
    m_trip = std::move(trip);
    refresh();
}

QList<kelvast::RelativePath> UnsplashTripLine::paths() const
{
    QList<kelvast::RelativePath> paths;
    paths.reserve(m_trip.photos.size());
    for (const kelvast::LibraryFile& photo : m_trip.photos)
        paths.append(photo.path);
    return paths;
}

// Of three paths, one online, one with an entry in another state and one without an entry, only
// the second counts, which gives 1. A path listed twice is counted twice.
qsizetype UnsplashTripLine::candidateCount(const UnsplashPortfolio& portfolio,
                                           const QList<kelvast::RelativePath>& paths)
{
    qsizetype count = 0;
    for (const kelvast::RelativePath& path : paths) {
        const std::optional<kelvast::unsplash::UnsplashPortfolioEntry> entry = portfolio.entry(path);
        if (entry && entry->state != UnsplashPortfolioState::online)
            ++count;
    }
    return count;
}

std::optional<QString> UnsplashTripLine::text(const std::optional<std::tuple<qint64, qint64, qint64>>& totals,
                                              qsizetype candidates)
{
    // Without totals the candidates stand alone, as in "3 Kandidaten für Unsplash", and 0
    // candidates mean no line. With 2 photos, 150 views and 1 candidate the text is "2 Fotos auf
    // Unsplash · 150 Aufrufe · 1 Kandidat".
    if (!totals) {
        if (candidates == 0)
            return std::nullopt;
        return detail_unsplashlines::candidates(candidates) + QStringLiteral(" für Unsplash");
    }
    // The binding has to name all three values, though the downloads don't appear in this line.
    const auto [photos, views, downloads] = *totals;
    Q_UNUSED(downloads)
    QString line = kelvast::GermanFormat::counted(photos, QStringLiteral("Foto"), QStringLiteral("Fotos"))
        + QStringLiteral(" auf Unsplash") + QStringLiteral(" · ")
        + kelvast::GermanFormat::counted(views, QStringLiteral("Aufruf"), QStringLiteral("Aufrufe"));
    if (candidates > 0)
        line += QStringLiteral(" · ") + detail_unsplashlines::candidates(candidates);
    return line;
}

void UnsplashTripLine::refresh()
{
    if (!m_unsplash) {
        hide();
        return;
    }
    const UnsplashMarksModel& unsplash = *m_unsplash;
    // The list is built once, so the totals and the candidate count refer to the same photos.
    const QList<kelvast::RelativePath> photos = paths();
    const std::optional<std::tuple<qint64, qint64, qint64>> totals = unsplash.totals(photos);
    const std::optional<QString> line = text(totals, candidateCount(unsplash.portfolio(), photos));
    if (!line) {
        hide();
        return;
    }
    m_button->setText(*line);
    m_button->setAccessibleName(*line);
    m_button->updateGeometry();
    show();
}

void UnsplashTripLine::open()
{
    if (!m_unsplash)
        return;
    UnsplashMarksModel& unsplash = *m_unsplash;
    // Makes the same distinction as text(): a line that begins with numbers opens the photos tab,
    // one with candidates alone the portfolio tab.
    unsplash.openStudio(unsplash.totals(paths()) ? UnsplashStudioTab::photos : UnsplashStudioTab::portfolio);
}

} // namespace quorvel
