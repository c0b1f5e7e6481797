/*
 * Lays out a scrolling page with a bar fixed over its top and, when the library reports a reason,
 * a banner above the content. Widgets inside the page contribute crumbs and items to the page's
 * environment; whenever that reports a change, the page passes the combined value to the bar,
 * which rebuilds its two rows. Scrolling reaches the bar as a single flag that fades its hairline
 * in or out. Banner changes come through callbacks in `Library`, and the page compares the wanted
 * texts with the shown ones before it replaces anything.
 */
#include "Quorvel/Components/PageBar.h"

#include "Quorvel/Components/SymbolGlyph.h"

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/ElidingLabel.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_pagebar {

/// The figure after a bar button's title: equal-width digits.
QFont badgeFont()
{
    return Font::figures(12, Font::Weight::semibold);
}

/// The frame of a bar glyph: the given width, the line height of its size.
QSize glyphFrame(double pointSize, int width)
{
    // The fraction is cut before the 2 is added: size 13 gives int(18.2) + 2 = 20, size 11 gives
    // int(15.4) + 2 = 17.
    return {width, int(pointSize * 1.4) + 2};
}

/// A named symbol set like a glyph of the system font; hidden from screen readers.

/// A crumb that leads somewhere: plain text in `inkMuted` with the link pointer.
class CrumbButton : public QAbstractButton {
public:
    CrumbButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setFont(Font::text(13, Font::Weight::semibold));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 2, 22}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Palette::inkMuted());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace detail_pagebar

using detail_pagebar::badgeFont;
using detail_pagebar::CrumbButton;

// --- PageBarButton -------------------------------------------------------

PageBarButtonStyle::Look PageBarButtonStyle::look(bool hovering, bool pressed)
{
    // The label colour depends on hovering alone, while for the fill pressing wins over hovering.
    return {hovering ? Palette::ink() : Palette::inkMuted(),
            pressed ? Palette::rule() : (hovering ? Palette::well() : Palette::clear())};
}

PageBarButton::PageBarButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_badge(new NumberRoll(this))
{
    setText(title);
    setFont(Font::text(12, Font::Weight::semibold));
    setAccessibleName(title);
    setCursor(Qt::ArrowCursor);
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverShown = value.toDouble();
        update();
    });
}

void PageBarButton::setHovering(bool hovering)
{
    m_hovering = hovering;
    // This spring does not follow the reduce-motion setting.
    Motion::run(m_hoverAnimation, {Motion::quick.durationMs(), Motion::quick.curve()}, m_hoverShown,
                hovering ? 1.0 : 0.0);
}

void PageBarButton::setBadge(const QString& badge, std::optional<double> number)
{
    // Only the text decides: a new `number` under an unchanged text is ignored.
    if (badge == m_badge->text())
        return;
    m_badge->setText(badge, number);
    updateGeometry();
    update();
}

const QString& PageBarButton::badge() const
{
    return m_badge->text();
}

QSize PageBarButton::sizeHint() const
{
    const int icon = this->icon().isNull() ? 0 : 16 + 4;
    const int figure = badge().isEmpty() ? 0 : 5 + QFontMetrics(badgeFont()).horizontalAdvance(badge());
    // The last 16 is the inner margin of 8 on both sides. A title 60 wide with an icon and a badge
    // 14 wide gives 60 + 20 + 19 + 16 = 115; `paintEvent` uses the same offsets, so both have to
    // change together.
    return {fontMetrics().horizontalAdvance(text()) + icon + figure + 16, 26};
}

void PageBarButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void PageBarButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void PageBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    // A disabled button never shows hover.
    const double hover = isEnabled() ? m_hoverShown : 0.0;
    const auto rest = PageBarButtonStyle::look(false, false);
    const auto hovered = PageBarButtonStyle::look(true, false);
    // Label and fill move together between the resting and the hovered look; at 0.5 each is
    // halfway.
    PageBarButtonStyle::Look look{Palette::blend(rest.label, hovered.label, hover),
                                  Palette::blend(rest.fill, hovered.fill, hover)};
    // Pressing replaces the fill at once, outside the animation.
    if (isDown())
        look.fill = PageBarButtonStyle::look(true, true).fill;
    // The drawn frame stays 26 high and centred even when a layout makes the button taller.
    const QRectF frame(0, (height() - 26) / 2.0, width(), 26);
    painter.fillPath(roundedShape(frame, 6), look.fill);
    QRectF label = frame.adjusted(8, 0, -8, 0);
    if (!icon().isNull()) {
        icon().paint(&painter, QRect(int(label.left()), int(frame.center().y()) - 8, 16, 16));
        label.setLeft(label.left() + 20);
    }
    painter.setPen(look.label);
    painter.setFont(font());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
    // A badge that was just emptied is still painted until its roll has ended; otherwise the old
    // figure would vanish at once.
    if (!badge().isEmpty() || m_badge->isRolling()) {
        label.setLeft(label.left() + fontMetrics().horizontalAdvance(text()) + 5);
        m_badge->paint(painter, label, badgeFont(), Palette::accent());
    }
}

// --- PageBar -------------------------------------------------------------

PageBar::PageBar(PageBarContent content, QWidget* parent) : QWidget(parent), m_content(std::move(content))
{
    setObjectName(QStringLiteral("PageBar"));
    setFixedHeight(barHeight);
    setAccessibleName(QStringLiteral("Seitenleiste"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    m_symbol = new QLabel(this);
    m_symbol->hide();
    m_crumbRow = new QWidget(this);
    m_crumbRow->setObjectName(QStringLiteral("crumbs"));
    auto* crumbs = new QHBoxLayout(m_crumbRow);
    crumbs->setContentsMargins(0, 0, 0, 0);
    crumbs->setSpacing(8);
    m_itemRow = new QWidget(this);
    m_itemRow->setObjectName(QStringLiteral("items"));
    auto* items = new QHBoxLayout(m_itemRow);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(4);
    row->addWidget(m_crumbRow);
    row->addSpacing(16);
    row->addStretch(1);
    row->addWidget(m_itemRow);
    connect(&m_hairlineAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hairline = value.toDouble();
        update();
    });
    // Comes last because it fills the layout of `m_crumbRow`, which has to exist by then.
    rebuildCrumbs();
}

void PageBar::setContent(const PageBarContent& content)
{
    m_content = content;
    // Only the crumb row depends on the content; the items come from `setValue` alone.
    rebuildCrumbs();
}

void PageBar::setValue(const PageBarKey::Value& value)
{
    m_value = value;
    rebuildCrumbs();
    rebuildItems();
}

QList<PageCrumb> PageBar::shownCrumbs() const
{
    // Contributed crumbs replace the page's own completely, even when the contributed list is
    // empty; only an absent list falls back to `m_content`.
    return m_value.crumbs.value_or(m_content.crumbs);
}

void PageBar::setScrolled(bool scrolled)
{
    if (scrolled == m_scrolled)
        return;
    m_scrolled = scrolled;
    // The fade starts from the strength drawn now, so a quick scroll away and back does not
    // flicker.
    Motion::run(m_hairlineAnimation, Motion::pick(Motion::quick), m_hairline, scrolled ? 1.0 : 0.0);
}

void PageBar::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void PageBar::rebuildCrumbs()
{
    auto* row = static_cast<QHBoxLayout*>(m_crumbRow->layout());
    // Symbol, separators and crumbs are made anew here each time, so the old ones are deleted,
    // unlike the item views in `rebuildItems`.
    emptyLayout(row, HeldWidgets::deleted);
    if (m_content.symbol)
        row->addWidget(new SymbolGlyph(*m_content.symbol, 13, Palette::inkMuted(), detail_pagebar::glyphFrame(13, 18),
                                       m_crumbRow));
    const QList<PageCrumb> crumbs = shownCrumbs();
    const QFont font = Font::text(13, Font::Weight::semibold);
    for (qsizetype i = 0; i < crumbs.size(); ++i) {
        if (i > 0)
            row->addWidget(new SymbolGlyph(QStringLiteral("chevron.compact.right"), 11, Palette::inkFaint(),
                                           detail_pagebar::glyphFrame(11, 11), m_crumbRow));
        const PageCrumb& crumb = crumbs[i];
        const bool last = i == crumbs.size() - 1;
        // The last crumb names the current page and stays a label even if it has an action. Two
        // crumbs with actions thus give one button and one label. A crumb without an action is a
        // label in any position, so the click handler need not test for an empty function.
        if (crumb.action && !last) {
            auto* button = new CrumbButton(crumb.title, m_crumbRow);
            button->setObjectName(QStringLiteral("crumb:") + crumb.id);
            // The action is captured by value, since `crumbs` is a local list that is gone when
            // the click comes.
            connect(button, &QAbstractButton::clicked, this, [action = crumb.action] { action(); });
            row->addWidget(button);
        } else {
            // A long title is cut with "…" where the bar ends.
            auto* label = new ElidingLabel(crumb.title, font, last ? Palette::ink() : Palette::inkMuted(), m_crumbRow);
            label->setObjectName(QStringLiteral("crumb:") + crumb.id);
            if (last)
                label->setAccessibleDescription(QStringLiteral("Überschrift"));
            row->addWidget(label);
        }
    }
}

void PageBar::rebuildItems()
{
    auto* row = static_cast<QHBoxLayout*>(m_itemRow->layout());
    QList<QPointer<QWidget>> shown;
    // Contributed views can be deleted by their owners at any time; the guarded pointers read null
    // then, and such items are left out.
    for (const PageBarKey::Item& item : std::as_const(m_value.items))
        if (item.view)
            shown.append(item.view);
    // The same views in the same order stay where they are, so a mere change of crumbs does not
    // take them out of the row and put them back. A view deleted since the last call reads null in
    // `m_shownItems`, so the lists differ and the row is rebuilt.
    if (shown == m_shownItems)
        return;
    // The bar only shows these views and did not create them, so they are taken out of the layout
    // without being deleted.
    emptyLayout(row, HeldWidgets::kept);
    for (const QPointer<QWidget>& view : std::as_const(shown)) {
        view->setParent(m_itemRow);
        row->addWidget(view);
        // Changing the parent hides a widget, so each view has to be shown again explicitly.
        view->show();
    }
    m_shownItems = shown;
}

void PageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(rect());
    if (m_radius > 0) {
        // Round only the top corners: the lower half stays square.
        QPainterPath shape = roundedShape(all.adjusted(0, 0, 0, m_radius), m_radius);
        // The rounded shape reaches `m_radius` below the bar and is then cut at its edge. With a
        // radius of 12 the lower curves lie in the 12 points below the bar and fall away.
        painter.fillPath(shape.intersected([&] {
            QPainterPath clip;
            clip.addRect(all);
            return clip;
        }()),
                         Palette::paper());
    } else {
        painter.fillRect(all, Palette::paper());
    }
    if (m_hairline > 0)
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::withOpacity(Palette::hairline(), m_hairline));
}

// --- OfflineBanner -------------------------------------------------------

OfflineBanner::OfflineBanner(Reason reason, const QString& place, std::function<void()> chooseLibrary, QWidget* parent)
    : QWidget(parent), m_reason(reason)
{
    setObjectName(QStringLiteral("OfflineBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    auto* icon = new SymbolGlyph(symbol(reason), 18, Palette::inkStrong(), detail_pagebar::glyphFrame(18, 34), this);
    // The square of 34 at the left margin of 16 lies exactly over the circle that `paintEvent`
    // draws from the same numbers; change both together.
    icon->setFixedSize(34, 34);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = makeLabel(title(reason, place), Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    m_detail = makeLabel(detail(reason, place), Font::text(12), Palette::inkMuted(), this);
    m_detail->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    row->addLayout(column, 1);
    // The disk is there: the way on is to choose the library again, never
    // to plug in what is plugged in.
    if (reason == Reason::notRecognized && chooseLibrary) {
        m_choose = new SecondaryButton(QStringLiteral("Bibliothek wählen …"), this);
        connect(m_choose, &QAbstractButton::clicked, this, [choose = std::move(chooseLibrary)] { choose(); });
        row->addWidget(m_choose, 0, Qt::AlignVCenter);
    }
    // Title and detail are read out as one text, in the order in which they are shown.
    setAccessibleName(m_title->text() + QLatin1Char(' ') + m_detail->text());
}

QString OfflineBanner::title(Reason reason, const QString& place)
{
    // `notPlugged` leaves the switch and uses the return below, which also gives the function a
    // result for a value outside the enum. `place` is the subject of that title only; the other
    // two ignore it.
    switch (reason) {
    case Reason::notAllowed:
        return QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen");
    case Reason::notRecognized:
        return QStringLiteral("Wähl die Bibliothek noch einmal");
    case Reason::notPlugged:
        break;
    }
    return place + QStringLiteral(" ist nicht angesteckt");
}

QString OfflineBanner::detail(Reason reason, const QString& place)
{
    // For `notRecognized`, `place` stands before a complete sentence and so has to be one itself,
    // with its own full stop; the other reasons do not use it here.
    switch (reason) {
    case Reason::notAllowed:
        return QStringLiteral("Du siehst den letzten Stand und kannst bewerten. Erlaub den Ordner auf "
                              "„Heute“, dann geht alles wieder.");
    case Reason::notRecognized:
        return place + QStringLiteral(" Du siehst den letzten Stand und kannst bewerten.");
    case Reason::notPlugged:
        break;
    }
    return QStringLiteral("Du siehst den letzten Stand und kannst bewerten. Öffnen, groß ansehen und "
                          "sichern gehen wieder mit der SSD.");
}

QString OfflineBanner::symbol(Reason reason)
{
    switch (reason) {
    case Reason::notAllowed:
        return QStringLiteral("lock");
    case Reason::notRecognized:
        return QStringLiteral("externaldrive.badge.exclamationmark");
    case Reason::notPlugged:
        break;
    }
    return QStringLiteral("externaldrive.badge.xmark");
}

QString OfflineBanner::titleText() const
{
    return m_title->text();
}

QString OfflineBanner::detailText() const
{
    return m_detail->text();
}

void OfflineBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(rect());
    painter.fillPath(roundedShape(all, 12), Palette::well());
    strokeInside(painter, all, 12, Palette::hairline(), 1);
    // The circle behind the icon.
    const QRectF circle(16, (height() - 34) / 2.0, 34, 34);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::accent(), 0.12));
    painter.drawEllipse(circle);
}

// --- Page ----------------------------------------------------------------

Page::Page(Library library, PageBarContent bar, bool showsOfflineBanner, std::optional<int> width, QWidget* content,
           QWidget* parent)
    : QScrollArea(parent), m_library(std::move(library)), m_showsBanner(showsOfflineBanner), m_width(width),
      m_content(content)
{
    setObjectName(QStringLiteral("Page"));
    setFrameShape(QFrame::NoFrame);
    // The scroller takes the viewport's width, so content wraps to it instead of needing the
    // horizontal bar that is switched off below.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Palette::fillWithPaper(viewport());

    auto* scroller = new QWidget;
    scroller->setObjectName(QStringLiteral("pageScroller"));
    auto* outer = new QHBoxLayout(scroller);
    // The resting content starts below the bar and scrolls under it.
    outer->setContentsMargins(32, PageBar::barHeight + 24, 32, 48);
    outer->setSpacing(0);
    m_column = new QWidget(scroller);
    m_column->setObjectName(QStringLiteral("pageColumn"));
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(28);
    if (m_content) {
        // From here on the column owns the content and deletes it with the page. A null content is
        // allowed and leaves the column empty.
        m_content->setParent(m_column);
        m_columnLayout->addWidget(m_content);
    }
    // Takes up the spare height, so that short content stays at the top.
    m_columnLayout->addStretch(1);
    if (m_width) {
        m_column->setMaximumWidth(*m_width);
        outer->addWidget(m_column, 1, Qt::AlignLeft);
        outer->addStretch(0);
    } else {
        outer->addWidget(m_column, 1);
    }
    setWidget(scroller);

    // The bar is a child of the page itself, outside the scrolled widget, and so stays in place
    // while the content moves. It has to exist before the environment, which takes its title from
    // it because `bar` has been moved away.
    m_bar = new PageBar(std::move(bar), this);
    m_environment = new PageBarEnvironment(this, titleOf(m_bar->content()));
    connect(m_environment, &PageBarEnvironment::crumbsChanged, this, &Page::updateBar);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &Page::updateScrolled);
    if (m_library.connectChanges)
        m_library.connectChanges(this, [this] { updateBanner(); });
    // The first state is fetched here, as the connections above only report later changes.
    updateBanner();
    updateBar();
}

void Page::setBarContent(const PageBarContent& bar)
{
    m_bar->setContent(bar);
    // The environment keeps a title of its own, so it is updated together with the bar.
    m_environment->setTitle(titleOf(bar));
}

void Page::setColumnMargins(const QMargins& margins)
{
    if (widget() && widget()->layout())
        widget()->layout()->setContentsMargins(margins);
}

QString Page::titleOf(const PageBarContent& bar)
{
    return bar.crumbs.isEmpty() ? QString() : bar.crumbs.last().title;
}

void Page::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // No layout places the bar, so it is set by hand over the viewport's top. Using the viewport's
    // width keeps it clear of a vertical scroll bar beside it, and raising it keeps it above the
    // scrolled content.
    const QRect area = viewport()->geometry();
    m_bar->setGeometry(area.x(), area.y(), area.width(), PageBar::barHeight);
    m_bar->raise();
}

void Page::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    updateBar();
}

void Page::setChooseLibrary(std::function<void()> choose)
{
    m_chooseLibrary = std::move(choose);
    // A banner shown already takes the button now.
    if (m_banner && m_banner->reason() == OfflineBanner::Reason::notRecognized) {
        // `updateBanner` alone would find reason and texts unchanged and keep the banner with its
        // old callback, so this one is deleted first. Banners for other reasons have no button and
        // stay.
        delete m_banner;
        m_banner = nullptr;
    }
    updateBanner();
}

void Page::updateBanner()
{
    // A page that shows no banner, or a library without the callback, counts as having nothing to
    // report. The fallback values below then only fill the variables, because `applies` is false.
    const std::optional<OfflineBanner::Shows> shows =
        m_showsBanner && m_library.banner ? m_library.banner() : std::nullopt;
    const bool applies = shows.has_value();
    const OfflineBanner::Reason reason = shows ? shows->reason : OfflineBanner::Reason::notPlugged;
    const QString place = shows ? shows->place : QString();
    if (m_banner
        && (!applies || m_banner->reason() != reason || m_banner->titleText() != OfflineBanner::title(reason, place)
            || m_banner->detailText() != OfflineBanner::detail(reason, place))) {
        // The banner leaves with a fade while the page is on screen.
        OfflineBanner* leaving = m_banner;
        // Cleared before the fade, so that a new banner can be made while the old one is still
        // fading out.
        m_banner = nullptr;
        // A banner that is replaced goes at once, so that two do not stand above each other; on a
        // hidden page nobody would see the fade. Only a visible banner without a successor fades
        // and is deleted afterwards.
        if (applies || !leaving->isVisible())
            delete leaving;
        else
            fadeWidget(leaving, 1.0, 0.0, [leaving] { leaving->deleteLater(); });
    }
    if (applies && !m_banner) {
        m_banner = new OfflineBanner(reason, place, m_chooseLibrary, m_column);
        // Position 0 puts the banner above the page's content in the column.
        m_columnLayout->insertWidget(0, m_banner);
        if (isVisible()) {
            // A child added to a parent already on screen starts hidden. On a page not yet shown
            // it appears together with the page, without a fade.
            m_banner->show();
            fadeWidget(m_banner, 0.0, 1.0);
        }
    }
}

void Page::updateScrolled()
{
    // Offsets up to 2 still count as resting: at 2 the hairline stays away, at 3 it fades in.
    const bool scrolled = verticalScrollBar()->value() > 2;
    if (scrolled == m_scrolled)
        return;
    m_scrolled = scrolled;
    m_bar->setScrolled(scrolled);
}

void Page::updateBar()
{
    // The bar gets the whole combined value each time; `rebuildItems` itself notices when the
    // views are unchanged.
    m_bar->setValue(m_environment->combined());
}

} // namespace quorvel
