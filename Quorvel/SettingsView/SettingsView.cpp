/*
 * Builds the settings window's content around one stored value, the chosen pane in ViewChoices. A
 * click on a sidebar row only stores its pane. The change notice then runs follow(), which reads
 * the value back, updates the sidebar and has showPane() replace the page, so a change made
 * elsewhere takes the same path. When the usage mode changes, keepPaneVisible() first moves the
 * stored pane off a hidden area and follow() runs afterwards. Pages aren't cached: each pane
 * change deletes the old page and builds a new one, with a picture of the old panel fading out
 * above it. The sidebar rows paint themselves and bring their own accessibility interface.
 */
#include "Quorvel/SettingsView/SettingsView.h"

#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/SettingsView/AdvancedSettings.h"
#include "Quorvel/SettingsView/GeneralSettings.h"
#include "Quorvel/SettingsView/HandoffSettings.h"
#include "Quorvel/TeamViews/TeamSettings.h"
#include "Quorvel/WindowState/ViewChoices.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::ModeProfile;

// --- SettingsSidebarRow -----------------------------------------------------

namespace {

/// A sidebar row to assistive technologies: a button that is selected
/// while its pane is shown.
class SettingsSidebarRowAccessible : public QAccessibleWidget {
public:
    explicit SettingsSidebarRowAccessible(SettingsSidebarRow* row) : QAccessibleWidget(row, QAccessible::Button) {}
    QString text(QAccessible::Text text) const override
    {
        // The name comes from the button's text, the same string that is painted. Other kinds of
        // text are left to the base class.
        if (text == QAccessible::Name)
            return row()->text();
        return QAccessibleWidget::text(text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Added to the base state, so focus, visibility and the disabled state are still reported.
        state.selectable = true;
        state.selected = row()->isSelected();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        // click() emits the same clicked signal as the mouse, so assistive technologies switch
        // panes by the same path. It does nothing on a disabled row.
        if (action == pressAction())
            row()->click();
    }

private:
    // The cast holds because the constructor accepts nothing but a SettingsSidebarRow.
    SettingsSidebarRow* row() const { return static_cast<SettingsSidebarRow*>(widget()); }
};

QAccessibleInterface* settingsSidebarRowAccessible(const QString& className, QObject* object)
{
    // Qt offers objects of other classes to this factory too. The class name is compared before
    // the cast, and null leaves the object to the other factories.
    if (className == QLatin1String(SettingsSidebarRow::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new SettingsSidebarRowAccessible(static_cast<SettingsSidebarRow*>(object));
    return nullptr;
}

} // namespace

SettingsSidebarRow::SettingsSidebarRow(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    // A function-local static is initialised once, so the factory is installed with the first row
    // and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(settingsSidebarRowAccessible);
        return true;
    }();
    (void)installed;
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // The row can be reached with the Tab key but doesn't take the focus when clicked.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The animation writes its progress to m_hoverShown, which serves both as the paint value and
    // as the start of the next animation.
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverShown = value.toDouble();
        update();
    });
}

void SettingsSidebarRow::setSelected(bool selected)
{
    // rebuildSidebar() calls this for each row every time. The early return limits repaints and
    // announcements to rows whose selection really changed.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
    // The event names which state changed, not its new value. A listener reads that through
    // state(), so m_selected has to be set beforehand.
    QAccessibleStateChangeEvent event(this, [] {
        QAccessible::State changed;
        changed.selected = true;
        return changed;
    }());
    QAccessible::updateAccessibility(&event);
}

QSize SettingsSidebarRow::sizeHint() const
{
    return {rowWidth, minimumHeight};
}

void SettingsSidebarRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    // Hover feedback follows the quick spring in any case.
    Motion::run(m_hoverAnimation, Curve{Motion::quick.durationMs(), Motion::quick.curve()}, m_hoverShown, 1.0);
    QAbstractButton::enterEvent(event);
}

void SettingsSidebarRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    // Starts from the value now shown: a pointer leaving at 0.4 fades from 0.4 to 0 without first
    // jumping to 1.
    Motion::run(m_hoverAnimation, Curve{Motion::quick.durationMs(), Motion::quick.curve()}, m_hoverShown, 0.0);
    QAbstractButton::leaveEvent(event);
}

void SettingsSidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so the hairline, one unit wide and centred on the path, stays inside
    // the widget and falls on whole pixels.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        painter.setPen(QPen(Palette::hairline(), 1));
        painter.setBrush(Palette::paper());
        painter.drawRoundedRect(shape, 6, 6);
    } else if (m_hoverShown > 0) {
        painter.setPen(Qt::NoPen);
        // The opacity grows with the animation up to 0.04, so half way through it is 0.02. A
        // selected row never gets here and shows no hover fill.
        painter.setBrush(Palette::withOpacity(Palette::ink(), 0.04 * m_hoverShown));
        painter.drawRoundedRect(shape, 6, 6);
    }
    // The label as the main sidebar sets it: the symbol in an 18-point frame,
    // then the title.
    const QRectF icon(8, height() / 2.0 - 9, 18, 18);
    Symbols::paint(painter, icon.adjusted(2, 2, -2, -2), m_symbol, Palette::inkMuted());
    painter.setFont(Font::text(13, Font::Weight::medium));
    painter.setPen(Palette::ink());
    // The icon ends at x = 26, so the title starts at 34. In a row 180 wide it gets 180 - 26 - 16
    // = 138 and ends 8 before the edge. A very narrow row gives 0 rather than a negative width,
    // and longer titles are elided.
    const QRectF title(icon.right() + 8, 0, std::max(0.0, width() - icon.right() - 16), height());
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(title.width())));
}

namespace {

/// The column of a pane: as wide as the panel allows, at most 720.
class SettingsPaneColumn : public QWidget {
public:
    static constexpr int widest = 720;
    explicit SettingsPaneColumn(QWidget* content)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
    // Only the width is replaced, so the column asks for 720 whatever its content prefers. The
    // height still comes from the layout.
    QSize sizeHint() const override { return {widest, QWidget::sizeHint().height()}; }
};

} // namespace

// --- SettingsView: panes ----------------------------------------------------

QList<SettingsView::Pane> SettingsView::allPanes()
{
    // This order is also the sidebar's order, because visiblePanes() filters this list without
    // sorting it.
    return {Pane::general, Pane::handoff, Pane::team, Pane::advanced};
}

QString SettingsView::rawValue(Pane pane)
{
    // These texts are what gets stored. With one changed, a choice saved under the old text is no
    // longer recognised and paneFromStored() gives general.
    switch (pane) {
    case Pane::general:
        return QStringLiteral("allgemein");
    case Pane::handoff:
        return QStringLiteral("uebergeben");
    case Pane::team:
        return QStringLiteral("team");
    case Pane::advanced:
        return QStringLiteral("erweitert");
    }
    return {};
}

QString SettingsView::title(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return QStringLiteral("Allgemein");
    case Pane::handoff:
        return QStringLiteral("Übergeben");
    case Pane::team:
        return QStringLiteral("Team");
    case Pane::advanced:
        return QStringLiteral("Erweitert");
    }
    return {};
}

QString SettingsView::symbol(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return QStringLiteral("gearshape");
    case Pane::handoff:
        return QStringLiteral("arrow.up.forward.app");
    case Pane::team:
        return QStringLiteral("person.2");
    case Pane::advanced:
        return QStringLiteral("wrench.and.screwdriver");
    }
    return {};
}

SettingsView::Pane SettingsView::paneFromStored(const std::optional<QString>& stored)
{
    // The comparison is exact: "erweitert" gives advanced, while "Erweitert", an unknown text or
    // no value at all ends at general.
    for (const Pane pane : allPanes())
        if (stored && *stored == rawValue(pane))
            return pane;
    return Pane::general;
}

QString SettingsView::defaultsKey()
{
    return ViewChoices::key(ViewChoices::Choice::settingsPane);
}

QList<SettingsView::Pane> SettingsView::visiblePanes(kelvast::UsageMode mode)
{
    // General and advanced pass both checks in any mode, so the list is never empty and both
    // fallbacks of keepPaneVisible() have a row.
    const ModeProfile profile = ModeProfile::forMode(mode);
    QList<Pane> panes;
    for (const Pane pane : allPanes()) {
        if (pane == Pane::handoff && !profile.shows(ModeProfile::Area::handoff))
            continue;
        if (pane == Pane::team && !profile.shows(ModeProfile::Area::team))
            continue;
        panes.append(pane);
    }
    return panes;
}

SettingsView::Pane SettingsView::storedPane()
{
    return paneFromStored(ViewChoices::settingsPane());
}

void SettingsView::storePane(Pane pane)
{
    // Only writes the choice. An open view changes its page through the ViewChoices notice it has
    // subscribed to.
    ViewChoices::setSettingsPane(rawValue(pane));
}

void SettingsView::keepPaneVisible(kelvast::UsageMode mode)
{
    const ModeProfile profile = ModeProfile::forMode(mode);
    // The stored value is written only when its area is hidden, so a valid choice stays untouched.
    // The second check reads the value again and doesn't match after a move to general.
    if (storedPane() == Pane::handoff && !profile.shows(ModeProfile::Area::handoff))
        storePane(Pane::general);
    if (storedPane() == Pane::team && !profile.shows(ModeProfile::Area::team))
        storePane(Pane::advanced);
}

int SettingsView::windowHeight(std::optional<int> availableHeight)
{
    if (!availableHeight)
        return 680;
    // An available height of 700 gives 580. With 1080 the result of 960 is capped at 680, and with
    // 500 the 380 is raised to 420.
    return std::clamp(*availableHeight - 120, 420, 680);
}

// --- SettingsView -----------------------------------------------------------

SettingsView::SettingsView(const SetupFaces& faces, PhonePairingModel* pairing, AppUpdates* updates, QWidget* parent)
    : QWidget(parent), m_model(faces), m_pairing(pairing), m_updates(updates)
{
    setObjectName(QStringLiteral("SettingsView"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::well());
    setPalette(background);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 8);
    row->setSpacing(0);

    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    m_sidebar->setFixedWidth(sidebarWidth);
    auto* side = new QVBoxLayout(m_sidebar);
    side->setContentsMargins(10, 4, 10, 0);
    side->setSpacing(2);
    QLabel* header = makeLabel(QStringLiteral("Einstellungen"), Font::text(11, Font::Weight::semibold),
                               Palette::inkMuted(), m_sidebar);
    header->setAccessibleDescription(QStringLiteral("Überschrift"));
    header->setContentsMargins(8, 0, 8, 8);
    side->addWidget(header);
    // The rows get a box of their own, so rebuildSidebar() can replace them without disturbing the
    // header above or the stretch below.
    m_rowBox = new QWidget(m_sidebar);
    auto* rows = new QVBoxLayout(m_rowBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    side->addWidget(m_rowBox);
    side->addStretch(1);
    row->addWidget(m_sidebar);

    m_panel = new SurfaceFrame(SurfaceEdge::raised, 12, this);
    m_panel->setObjectName(QStringLiteral("settingsPanel"));
    m_panel->setFill(Palette::paper());
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_panel, 1);

    m_fade = new QLabel(m_panel);
    // Clicks pass through the fading picture to the new page beneath it. The label isn't in the
    // panel's layout, so showPane() sets its geometry.
    m_fade->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->hide();
    connect(&m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The old pane's picture fades out over the new pane.
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_fade->graphicsEffect()))
            effect->setOpacity(1.0 - value.toDouble());
    });
    connect(&m_fadeAnimation, &QVariantAnimation::finished, m_fade, &QWidget::hide);

    // Other view choices are reported here too and are ignored.
    ViewChoices::connectChanges(this, [this](ViewChoices::Choice choice) {
        if (choice == ViewChoices::Choice::settingsPane)
            follow();
    });
    // The stored pane is corrected before the view follows it. follow() is called in any case,
    // because the mode can add or remove sidebar rows while the chosen pane stays the same.
    if (WorkingModeModel* working = m_model.workingMode())
        working->connectUsageModeChanges(this, [this] {
            keepPaneVisible(usageMode());
            follow();
        });
    // Comes last because it builds the first rows and the first page, which need m_rowBox, m_panel
    // and m_fade.
    opened();
}

kelvast::UsageMode SettingsView::usageMode() const
{
    WorkingModeModel* const working = m_model.workingMode();
    return working ? working->usageMode() : kelvast::UsageMode::solo;
}

void SettingsView::opened()
{
    // Has to run before follow(), which would otherwise show a pane that has no row in the
    // sidebar.
    keepPaneVisible(usageMode());
    follow();
}

void SettingsView::rebuildSidebar()
{
    const QList<Pane> panes = visiblePanes(usageMode());
    // Rows are recreated only when the set of panes changes. A plain pane change keeps the
    // buttons, and with them their focus and hover state.
    if (panes != m_panes || m_rows.size() != panes.size()) {
        qDeleteAll(m_rows);
        m_rows.clear();
        m_panes = panes;
        for (const Pane pane : m_panes) {
            auto* button = new SettingsSidebarRow(title(pane), symbol(pane), m_rowBox);
            // Doesn't touch the page or the selection. Both follow from the stored value in
            // follow().
            connect(button, &QAbstractButton::clicked, this, [pane] { storePane(pane); });
            m_rowBox->layout()->addWidget(button);
            m_rows.append(button);
        }
    }
    // m_rows and m_panes run in parallel, one row per pane at the same index. m_pane must already
    // hold the new pane, which follow() sees to.
    for (qsizetype i = 0; i < m_panes.size(); ++i)
        m_rows.at(i)->setSelected(m_panes.at(i) == m_pane);
}

void SettingsView::follow()
{
    const Pane wanted = storedPane();
    // m_pane starts as general, so comparing panes alone would never build the first page when
    // general is stored. m_hasPane covers that case.
    const bool change = !m_hasPane || wanted != m_pane;
    m_pane = wanted;
    rebuildSidebar();
    // m_hasPane is still false on the first call, so the first page appears without a fade. It is
    // set only after this.
    if (change)
        showPane(wanted, m_hasPane);
    m_hasPane = true;
}

void SettingsView::showPane(Pane pane, bool animated)
{
    // The fade needs an old page on screen to take a picture of. The picture has to be taken
    // before that page is deleted below.
    if (animated && m_page && isVisible()) {
        // A cross-fade: the old panel as a picture over the new one.
        m_fade->setPixmap(m_panel->grab());
        m_fade->setGeometry(m_panel->rect());
        // Each fade gets a new effect. The label owns it and deletes the previous one when this is
        // set.
        auto* effect = new QGraphicsOpacityEffect(m_fade);
        m_fade->setGraphicsEffect(effect);
        m_fade->show();
        m_fade->raise();
        const Curve curve = Motion::pick(Motion::quick);
        m_lastFadeMs = curve.durationMs;
        Motion::run(m_fadeAnimation, curve);
    } else if (animated) {
        // Nothing is animated while the view is hidden, but the duration is still recorded for
        // lastFadeMs().
        m_lastFadeMs = Motion::pick(Motion::quick).durationMs;
    }
    // Unsaved state in the old pane's widgets is lost here, since a return to that pane builds it
    // anew. On the first call the pointer is null and the delete does nothing.
    delete m_page;
    m_content = paneContent(pane);
    ++m_built;
    PageBarContent bar;
    bar.symbol = symbol(pane);
    bar.crumbs = {PageCrumb{title(pane), title(pane), {}}};
    m_page = new Page({}, bar, false, SettingsPaneColumn::widest, new SettingsPaneColumn(m_content), m_panel);
    m_page->setObjectName(QStringLiteral("settingsPage"));
    // The top margin includes the bar's height, which leaves 16 between the bar and the column.
    m_page->setColumnMargins(QMargins(32, PageBar::barHeight + 16, 32, 32));
    m_page->bar()->setCornerRadius(12);
    // The mask is a fixed shape, so eventFilter() has to renew it whenever the page is resized.
    m_page->installEventFilter(this);
    m_panel->layout()->addWidget(m_page);
    // A page added to a visible panel is shown at once. Otherwise it appears together with the
    // panel.
    if (m_panel->isVisible())
        m_page->show();
    maskPage();
    // The new page was added after the picture and lies above it, so the picture is raised again
    // while a fade is on.
    if (m_fade->isVisible())
        m_fade->raise();
}

QWidget* SettingsView::paneContent(Pane pane)
{
    if (pane == Pane::general)
        return new GeneralSettings(m_model.faces(), m_pairing, m_updates);
    if (pane == Pane::advanced)
        return new AdvancedSettings(m_model.faces());
    if (pane == Pane::team)
        return new TeamSettings(m_model.faces());
    // The hand-off pane is the fall-through, so a pane added to the enum without its own branch
    // would show these settings.
    return new HandoffSettings(m_model.faces());
}

void SettingsView::maskPage()
{
    // A page without a size yet gets no mask. The resize event that gives it one brings it back
    // here.
    if (!m_page || m_page->size().isEmpty())
        return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(m_page->rect()), 12, 12);
    // Cuts the page to the panel's corner radius of 12, so its square corners don't cover the
    // rounded ones. A region consists of whole pixels, so this edge isn't smoothed.
    m_page->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // The page already has its new size when the resize event arrives, so maskPage() can use
    // rect(). The event is passed on and not consumed.
    if (watched == m_page && event->type() == QEvent::Resize)
        maskPage();
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
