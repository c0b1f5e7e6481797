/*
 * Draws a capsule that floats over the media grid and acts on the current selection: count,
 * ratings, viewer, programs, menus and clearing. setInfo, setPrograms and a usage mode change lead
 * to refresh, which derives the values and the visible slots and then has applyLayout choose
 * between a row of buttons and one menu. place supplies the area, and the position combines the
 * resting point with the shown amount that arrive and leave animate. Commands go out through the
 * model's faces, so the bar's own selection changes only when new info comes in through setInfo.
 */
#include "Quorvel/MediaGrid/FloatingSelectionBar.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "Quorvel/AssignmentViews/AddToAssignmentMenu.h"
#include "Quorvel/Components/AddToFolderMenu.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/Ratings/RatingChangesModel.h"
#include "Quorvel/Ratings/RatingReadingsModel.h"
#include "Quorvel/WindowState/GridWindowModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/GermanFormat.h"
#include "core/UsageMode.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace detail_floatingselectionbar {

/// Room the shadow (blur 18, 8 down) needs around the capsule.
constexpr int shadowSide = 18;
// The blur reaches 18 pixels each way and the shadow lies 8 lower, which leaves 18 - 8 = 10 above
// and 18 + 8 = 26 below. paintEvent passes the same 18 and 8 to the shadow, so the numbers have to
// change together.
constexpr int shadowTop = 10;
constexpr int shadowBottom = 26;
/// The capsule's inner inset and the room between its elements.
constexpr int insetX = 18;
constexpr int insetY = 12;
constexpr int elementSpacing = 14;
// Used for the spacer widget and again in fullWidth. If the two differed, the compact decision
// would not match the real row.
constexpr int flexibleMinimum = 12;
constexpr int actionSpacing = 8;

// Qt asks each installed factory in turn, so nullptr for a foreign object lets the next one
// answer.
QAccessibleInterface* barFactory(const QString&, QObject* object)
{
    // One container element; its controls stay reachable inside it.
    if (auto* bar = qobject_cast<FloatingSelectionBar*>(object))
        return new QAccessibleWidget(bar, QAccessible::Grouping, QStringLiteral("Auswahl"));
    return nullptr;
}

void installBarAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(barFactory);
        return true;
    }();
    (void)installed;
}

/// A "Mehr" button: the ellipsis before the label, in the secondary look.
class MoreButton : public SecondaryButton {
public:
    explicit MoreButton(QWidget* parent) : SecondaryButton(QStringLiteral("Mehr"), parent) {}
    QSize sizeHint() const override { return SecondaryButton::sizeHint() + QSize(symbolRoom, 0); }

protected:
    // Symbol and label are centred as one group, for which sizeHint adds the symbol's 18. On a
    // face from 0 to 90 with a label 34 wide, left is 45 - (34 + 18) / 2 = 19, the symbol is
    // placed at 25 and the label starts at 37.
    void paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look) override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.fill);
        painter.drawPath(capsuleShape(rect));
        strokeInside(painter, rect, std::min(rect.width(), rect.height()) / 2, look.outline, 1);
        const QFontMetricsF metrics(font());
        const double textWidth = metrics.horizontalAdvance(text());
        const double left = rect.center().x() - (textWidth + symbolRoom) / 2;
        Symbols::paintAt(painter, QPointF(left + 6, rect.center().y()), 12, QStringLiteral("ellipsis"), look.label);
        painter.setPen(look.label);
        painter.setFont(font());
        painter.drawText(QRectF(left + symbolRoom, rect.top(), textWidth + 1, rect.height()), Qt::AlignCenter, text());
    }

private:
    static constexpr int symbolRoom = 18;
};

// fromLocalFile encodes characters such as # and %, which a URL built straight from the path would
// read as a fragment or an escape.
QList<QUrl> fileURLs(const QList<MediaItem>& items)
{
    QList<QUrl> urls;
    urls.reserve(items.size());
    for (const MediaItem& item : items)
        urls.append(QUrl::fromLocalFile(item.url()));
    return urls;
}

} // namespace detail_floatingselectionbar

using namespace detail_floatingselectionbar;

// ---- SymbolButton -----------------------------------------------------------------

SymbolButton::SymbolButton(const QString& symbol, const QColor& colour, QSize frame, double pointSize, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_colour(colour), m_frame(frame), m_pointSize(pointSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

void SymbolButton::setSymbol(const QString& symbol, const QColor& colour)
{
    if (symbol == m_symbol && colour == m_colour)
        return;
    m_symbol = symbol;
    m_colour = colour;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);
    Symbols::paintAt(painter, QRectF(rect()).center(), m_pointSize, m_symbol, m_colour);
    if (hasFocus()) {
        painter.setOpacity(1);
        strokeInside(painter, QRectF(rect()), 5, Palette::accent(), 1.5);
    }
}

// ---- RatingButtons ----------------------------------------------------------------

RatingButtons::RatingButtons(const MediaGridFaces& model, QList<MediaItem> items, QWidget* parent)
    : QWidget(parent), m_model(model), m_items(std::move(items))
{
    setObjectName(QStringLiteral("RatingButtons"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The click sends the star's number itself as the rating, 1 to 5. The reject button uses -1 on
    // the same scale, and 0 stands for unrated in commonRating.
    for (int n = 1; n <= 5; ++n) {
        auto* star = new SymbolButton(QStringLiteral("star"), Palette::inkMuted(), QSize(20, 24), 13, this);
        star->setObjectName(QStringLiteral("star%1").arg(n));
        star->setToolTip(starsLabel(n) + QStringLiteral(" (%1)").arg(n));
        star->setAccessibleName(starsLabel(n));
        connect(star, &QAbstractButton::clicked, this, [this, n] { click(n); });
        row->addWidget(star);
        m_stars[size_t(n - 1)] = star;
    }
    m_reject = new SymbolButton(QStringLiteral("xmark.circle"), Palette::inkMuted(), QSize(24, 24), 13, this);
    m_reject->setObjectName(QStringLiteral("reject"));
    m_reject->setToolTip(QStringLiteral("Ausschuss (X)"));
    m_reject->setAccessibleName(QStringLiteral("Ausschuss"));
    connect(m_reject, &QAbstractButton::clicked, this, [this] { click(-1); });
    row->addWidget(m_reject);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (RatingReadingsModel* ratings = m_model.data()) {
        ratings->connectEffectiveChanges(this, [this] { refresh(); });
        ratings->connectCameraProtectedChanges(this, [this] { refresh(); });
    }
    refresh();
}

void RatingButtons::setItems(QList<MediaItem> items)
{
    if (items == m_items)
        return;
    m_items = std::move(items);
    refresh();
}

// Gives the rating all keyed items share, or nullopt when they differ or none has a key. Items
// without a key are skipped, while a keyed item without an effective rating counts as 0. So 3, 3
// and unrated give nullopt, since 0 differs from 3, but 3, 3 and a keyless item give 3.
std::optional<qint64> RatingButtons::commonRating(const QList<MediaItem>& items, const RatingReadingsModel& ratings)
{
    std::optional<qint64> common;
    for (const MediaItem& item : items) {
        const std::optional<QString> key = item.ratingKey();
        if (!key)
            continue;
        const std::optional<kelvast::RatingMerge::Effective> effective = ratings.effective(*key);
        const qint64 value = effective ? effective->value : 0;
        if (!common)
            common = value;
        else if (*common != value)
            return std::nullopt;
    }
    return common;
}

QString RatingButtons::starsLabel(int stars)
{
    return QString::number(stars) + (stars == 1 ? QStringLiteral(" Stern") : QStringLiteral(" Sterne"));
}

// Turns a click on the value already shown into nullopt, which goes to rate in place of a number.
// With a common 3, the third star gives nullopt and the fourth gives 4. A mixed selection has no
// common value, so a click there gives its own number.
std::optional<qint64> RatingButtons::valueOfClick(qint64 value) const
{
    if (m_common == value)
        return std::nullopt;
    return value;
}

void RatingButtons::refresh()
{
    m_common = m_model ? commonRating(m_items, *m_model) : std::nullopt;
    // A mixed, an unrated and a rejected selection all show outlined stars.
    for (int n = 1; n <= 5; ++n) {
        const bool filled = m_common && *m_common >= n;
        star(n)->setSymbol(filled ? QStringLiteral("star.fill") : QStringLiteral("star"),
                           filled ? Palette::ink() : Palette::inkMuted());
    }
    const bool rejected = m_common == -1;
    m_reject->setSymbol(rejected ? QStringLiteral("xmark.circle.fill") : QStringLiteral("xmark.circle"),
                        rejected ? Palette::ink() : Palette::inkMuted());
}

void RatingButtons::click(qint64 value)
{
    if (!m_model)
        return;
    // The value shown is the one the click acts on: read it again now.
    refresh();
    // valueOfClick compares with m_common, so it relies on the refresh just done. With a stale
    // value a click could send nullopt where a number was meant.
    m_model.ratingChanges()->rate(m_items, valueOfClick(value));
}

// ---- FloatingSelectionBar ---------------------------------------------------------

FloatingSelectionBar::Values FloatingSelectionBar::values(const SelectionInfo& info)
{
    Values values;
    values.paths.reserve(info.selected.size());
    // A selection can hold a whole library: both lists get their room at once.
    const qsizetype videos = std::count_if(info.selected.cbegin(), info.selected.cend(),
                                           [](const MediaItem& item) { return item.isVideo(); });
    values.videos.reserve(videos);
    values.photos.reserve(info.selected.size() - videos);
    for (const MediaItem& item : info.selected) {
        if (std::optional<QString> key = item.ratingKey())
            values.paths.append(std::move(*key));
        (item.isVideo() ? values.videos : values.photos).append(item);
    }
    return values;
}

QList<FloatingSelectionBar::Slot> FloatingSelectionBar::shownSlots(const SelectionInfo& info,
                                                                   const WorkingModeModel* mode,
                                                                   const MediaGrid::Programs& programs)
{
    return shownSlots(info, values(info), mode, programs);
}

// Decides which actions the selection offers. The order of the appends is the order of the compact
// menu in fillMore, while the row of buttons takes its order from the addSlot calls in the
// constructor, so a new slot needs its place in both.
QList<FloatingSelectionBar::Slot> FloatingSelectionBar::shownSlots(const SelectionInfo& info, const Values& values,
                                                                   const WorkingModeModel* mode,
                                                                   const MediaGrid::Programs& programs)
{
    const auto installed = [&programs](EditorApp app) { return programs.installed && programs.installed(app); };
    QList<Slot> shown;
    if (!values.photos.isEmpty() && programs.photoProgram && installed(programs.photoProgram()))
        shown.append(Slot::openPhotos);
    if (!values.videos.isEmpty() && installed(EditorApp::davinci))
        shown.append(Slot::openVideos);
    const std::optional<kelvast::ModeProfile> profile =
        mode ? std::optional(kelvast::profile(mode->usageMode())) : std::nullopt;
    if (!values.paths.isEmpty() && mode) {
        shown.append(Slot::addToFolder);
        if (profile->workspaces.contains(kelvast::Workspace::marketing))
            shown.append(Slot::addToProject);
    }
    if (info.canRemoveFromFolder)
        shown.append(Slot::remove);
    // AddToAssignmentMenu makes its own choice of paths, so keys alone are not enough: if it
    // accepts none of the selection, the slot is left out.
    if (!values.paths.isEmpty() && mode && profile->shows(kelvast::ModeProfile::Area::assignments)
        && !AddToAssignmentMenu::paths(info.selected).isEmpty())
        shown.append(Slot::addToAssignment);
    if (info.canSetCover && info.selected.size() == 1 && !info.selected.first().isVideo())
        shown.append(Slot::setCover);
    return shown;
}

QString FloatingSelectionBar::countText(qsizetype count)
{
    return kelvast::GermanFormat::number(count) + QStringLiteral(" ausgewählt");
}

FloatingSelectionBar::FloatingSelectionBar(const MediaGridFaces& model, SelectionInfo info, QWidget* parent)
    : QWidget(parent), m_model(model), m_info(std::move(info)), m_programs(MediaGrid::Programs::system())
{
    setObjectName(QStringLiteral("FloatingSelectionBar"));
    // The factory has to be in place before the accessible name is set, since that call can make
    // Qt ask for the widget's interface.
    installBarAccessibility();
    setAccessibleName(QStringLiteral("Auswahl"));
    setAttribute(Qt::WA_TranslucentBackground);

    m_row = new QHBoxLayout(this);
    // The widget is larger than the visible capsule by the shadow's room, so each margin adds that
    // room to the capsule's inset: 36 at the sides, 22 above and 38 below.
    m_row->setContentsMargins(shadowSide + insetX, shadowTop + insetY, shadowSide + insetX, shadowBottom + insetY);
    m_row->setSpacing(elementSpacing);

    m_count = new RollingLabel(Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    m_count->setObjectName(QStringLiteral("selectionCount"));
    m_row->addWidget(m_count, 0, Qt::AlignVCenter);
    m_rating = new RatingButtons(m_model.faces(), {}, this);
    m_row->addWidget(m_rating, 0, Qt::AlignVCenter);
    // The flexible space, an element of its own at least 12 wide.
    auto* flexible = new QWidget(this);
    flexible->setMinimumWidth(flexibleMinimum);
    flexible->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_row->addWidget(flexible, 1);

    m_view = new SecondaryButton(QStringLiteral("Groß ansehen"), this);
    m_view->setObjectName(QStringLiteral("viewLarge"));
    connect(m_view, &QAbstractButton::clicked, this, &FloatingSelectionBar::openViewer);
    m_row->addWidget(m_view, 0, Qt::AlignVCenter);

    // The action row of the full layout, one button per slot.
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("selectionActions"));
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(actionSpacing);
    // Stores the button under the slot's enum value. refresh touches every entry of m_slotButtons,
    // so each slot needs its call here before the first refresh.
    const auto addSlot = [this, actions](Slot slot, QAbstractButton* button) {
        button->setObjectName(QStringLiteral("slot%1").arg(int(slot)));
        m_slotButtons[size_t(slot)] = button;
        actions->addWidget(button, 0, Qt::AlignVCenter);
        if (slot == Slot::addToFolder || slot == Slot::addToProject || slot == Slot::addToAssignment) {
            connect(button, &QAbstractButton::pressed, this, [this, slot, button] {
                // The menu opens on the press, and its popup takes the mouse, so the release may
                // never reach the button. Raising it here keeps it from staying drawn as pressed.
                button->setDown(false);
                if (QMenu* menu = slotMenu(slot))
                    popUp(button, menu);
            });
        } else {
            connect(button, &QAbstractButton::clicked, this, [this, slot] { run(slot); });
        }
    };
    addSlot(Slot::openPhotos, new SecondaryButton(QString(), m_actions));
    addSlot(Slot::openVideos, new SecondaryButton(QStringLiteral("In DaVinci öffnen"), m_actions));
    addSlot(Slot::addToFolder, new SecondaryButton(QString(), m_actions));
    addSlot(Slot::addToProject, new SecondaryButton(QString(), m_actions));
    addSlot(Slot::remove, new SecondaryButton(QString(), m_actions));
    auto* assignment = new PrimaryButton(QString(), m_actions);
    assignment->setToolTip(
        QStringLiteral("In einen offenen Auftrag legen oder einen neuen damit anlegen. Nur Verweise."));
    addSlot(Slot::addToAssignment, assignment);
    addSlot(Slot::setCover, new LinkButton(QStringLiteral("Als Titelbild"), false, m_actions));
    m_row->addWidget(m_actions, 0, Qt::AlignVCenter);

    // The compact layout's one menu.
    m_more = new MoreButton(this);
    m_more->setObjectName(QStringLiteral("moreActions"));
    m_more->setToolTip(QStringLiteral("Weitere Aktionen für die Auswahl"));
    m_moreMenu = new QMenu(this);
    connect(m_more, &QAbstractButton::pressed, this, [this] {
        m_more->setDown(false);
        popUp(m_more, moreMenu());
    });
    m_row->addWidget(m_more, 0, Qt::AlignVCenter);

    m_clear = new SymbolButton(QStringLiteral("xmark"), Palette::accent(), QSize(22, 22), 12, this);
    m_clear->setObjectName(QStringLiteral("clearSelection"));
    m_clear->setToolTip(QStringLiteral("Auswahl aufheben (Esc)"));
    m_clear->setAccessibleName(QStringLiteral("Auswahl aufheben"));
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QAbstractButton::clicked, this, &FloatingSelectionBar::clearSelection);
    m_row->addWidget(m_clear, 0, Qt::AlignVCenter);

    connect(&m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setShownAmount(value.toDouble()); });
    connect(&m_motion, &QVariantAnimation::finished, this, [this] {
        // Once the bar is fully shown the effect has no work left. setGraphicsEffect(nullptr)
        // deletes it, so the pointer is cleared as well and animateTo makes a new one for the next
        // motion.
        if (m_shown >= 1 && m_effect) {
            setGraphicsEffect(nullptr);
            m_effect = nullptr;
        }
        if (m_leaving && m_shown <= 0) {
            m_leaving = false;
            // The callback is taken out of the member before it runs, because it may destroy the
            // bar or start another leave.
            if (std::function<void()> done = std::exchange(m_leftDone, {}))
                done();
        }
    });
    if (m_model)
        m_model.mode()->connectUsageModeChanges(this, [this] { refresh(); });
    refresh();
}

void FloatingSelectionBar::setInfo(const SelectionInfo& info)
{
    if (info == m_info)
        return;
    m_info = info;
    refresh();
}

void FloatingSelectionBar::setPrograms(MediaGrid::Programs programs)
{
    m_programs = std::move(programs);
    refresh();
}

// Reads m_values and m_info, so both have to be current before refresh asks for titles. The
// assignment title counts what AddToAssignmentMenu::paths returns, not m_values.paths.
QString FloatingSelectionBar::slotTitle(Slot slot) const
{
    switch (slot) {
    case Slot::openPhotos:
        return QStringLiteral("In ")
            + label(m_programs.photoProgram ? m_programs.photoProgram() : EditorApp::lightroomClassic)
            + QStringLiteral(" öffnen");
    case Slot::openVideos:
        return QStringLiteral("In DaVinci öffnen");
    case Slot::addToFolder:
        return AddToFolderMenu::title(m_values.paths.size());
    case Slot::addToProject:
        return AddToProjectMenu::title(m_values.paths.size());
    case Slot::remove:
        return m_info.removeTitle;
    case Slot::addToAssignment:
        return AddToAssignmentMenu::title(AddToAssignmentMenu::paths(m_info.selected).size());
    case Slot::setCover:
        return QStringLiteral("Als Titelbild");
    }
    return {};
}

void FloatingSelectionBar::refresh()
{
    m_count->setText(countText(m_info.selected.size()), double(m_info.selected.size()));
    m_count->setAccessibleName(countText(m_info.selected.size()));
    // Everything below depends on these values: the slots, their titles and, in applyLayout,
    // whether the rating is shown. applyLayout stays last because it measures the new texts.
    m_values = values(m_info);
    m_rating->setItems(m_info.selected);
    m_slots = shownSlots(m_info, m_values, m_model.mode(), m_programs);
    for (size_t i = 0; i < m_slotButtons.size(); ++i) {
        const Slot slot = Slot(i);
        QAbstractButton* button = m_slotButtons[i];
        const bool shows = m_slots.contains(slot);
        if (shows) {
            button->setText(slotTitle(slot));
            button->setAccessibleName(button->text());
            button->updateGeometry();
        }
        button->setVisible(shows);
    }
    applyLayout();
}

// Compares the width the full row would need, not the current one. Measuring the compact row would
// find that it fits and switch back, so the layout would flip from call to call. A capsule of 760
// stays full at 760 available and turns compact at 759. An available width of 0 or less keeps the
// full layout.
bool FloatingSelectionBar::isCompactFor(int available) const
{
    return available > 0 && fullWidth() - 2 * shadowSide > available;
}

// Adds up size hints with 14 between the elements and 8 between the action buttons. With a count
// of 60, rating 150, spacer 12, viewer button 110, actions 300 and clear button 22, the sum is
// 654. Five gaps of 14 and 36 of insets make a capsule of 760, and the shadow's 36 brings the
// result to 796.
int FloatingSelectionBar::fullWidth() const
{
    // Elements 1 to 6 of the full layout at their ideal sizes.
    QList<int> widths{m_count->sizeHint().width()};
    if (!m_values.paths.isEmpty())
        widths.append(m_rating->sizeHint().width());
    widths.append(flexibleMinimum);
    widths.append(m_view->sizeHint().width());
    int row = 0;
    int shown = 0;
    for (const Slot slot : m_slots) {
        row += m_slotButtons[size_t(slot)]->sizeHint().width();
        ++shown;
    }
    if (shown > 0)
        widths.append(row + actionSpacing * (shown - 1));
    widths.append(m_clear->sizeHint().width());
    int total = 0;
    for (const int width : widths)
        total += width;
    return total + elementSpacing * int(widths.size() - 1) + 2 * insetX + 2 * shadowSide;
}

void FloatingSelectionBar::applyLayout()
{
    m_compact = isCompactFor(m_available);
    m_rating->setVisible(!m_compact && !m_values.paths.isEmpty());
    m_actions->setVisible(!m_compact && !m_slots.isEmpty());
    m_more->setVisible(m_compact);
    // Visibility has just changed, so the cached hints of the row are dropped before placeAt reads
    // sizeHint.
    m_row->invalidate();
    updateGeometry();
    if (m_placed)
        placeAt();
}

void FloatingSelectionBar::place(const QRect& area)
{
    m_area = area;
    m_placed = true;
    m_available = area.width() - 2 * sideMargin;
    applyLayout();
}

void FloatingSelectionBar::placeAt()
{
    const QSize size = sizeHint();
    const int capsuleBottom = m_area.y() + m_area.height() - bottomMargin;
    // The widget reaches 26 below the capsule for the shadow. With a height of 92 and the capsule
    // to end at 600, y is 600 - 66 = 534, and the widget ends at 626.
    m_rest = QPoint(m_area.x() + (m_area.width() - size.width()) / 2, capsuleBottom - (size.height() - shadowBottom));
    resize(size);
    // Comes after resize, because travel depends on the new capsule height. Passing the present
    // amount keeps a running animation where it is.
    setShownAmount(m_shown);
}

QSize FloatingSelectionBar::sizeHint() const
{
    return m_row->sizeHint();
}

QRectF FloatingSelectionBar::capsule() const
{
    return QRectF(rect()).adjusted(shadowSide, shadowTop, -shadowSide, -shadowBottom);
}

void FloatingSelectionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = capsule();
    const double radius = shape.height() / 2;
    paintSurfaceShadow(painter, shape, radius, 0.12, 18, QPointF(0, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::paper());
    painter.drawPath(capsuleShape(shape));
    strokeInside(painter, shape, radius, Palette::hairline(), 1);
}

// The distance from rest until the widget's top, shadow included, lies at the lower edge of the
// area: the capsule's height, the margin below it and the 10 above it. With reduced motion the bar
// does not move, and only the opacity changes.
double FloatingSelectionBar::travel() const
{
    if (ReduceMotion::isOn())
        return 0;
    return capsule().height() + bottomMargin + shadowTop;
}

void FloatingSelectionBar::setShownAmount(double amount)
{
    // The clamp keeps a value outside 0 to 1 from lifting the bar above its rest or giving an
    // invalid opacity. With a travel of 80, an amount of 0.75 places it 20 below.
    m_shown = std::clamp(amount, 0.0, 1.0);
    if (m_effect)
        m_effect->setOpacity(m_shown);
    if (m_placed)
        move(m_rest + QPoint(0, int(std::lround((1 - m_shown) * travel()))));
}

void FloatingSelectionBar::animateTo(double amount)
{
    // An effect left from an interrupted motion is kept. A new one starts at the present opacity,
    // so the first frame does not jump.
    if (!m_effect) {
        m_effect = new FadeShiftEffect(this);
        m_effect->setOpacity(m_shown);
        setGraphicsEffect(m_effect);
    }
    Motion::run(m_motion, Motion::pick(Motion::gentle), m_shown, amount);
}

void FloatingSelectionBar::arrive()
{
    // Called back while leaving: it stays and comes back from where it is.
    m_leaving = false;
    // Drops the callback of the broken-off leave, so the finished handler does not report a
    // departure that did not happen.
    m_leftDone = {};
    if (m_motion.state() != QAbstractAnimation::Running && m_shown >= 1)
        setShownAmount(0);
    animateTo(1);
}

// done runs from the finished handler once the amount has reached 0. A second leave replaces the
// first callback, and arrive discards it, so a caller cannot count on being called.
void FloatingSelectionBar::leave(std::function<void()> done)
{
    m_leaving = true;
    m_leftDone = std::move(done);
    animateTo(0);
}

QAbstractButton* FloatingSelectionBar::slotButton(Slot slot) const
{
    QAbstractButton* button = m_slotButtons[size_t(slot)];
    return m_slots.contains(slot) ? button : nullptr;
}

void FloatingSelectionBar::openViewer()
{
    if (!m_model || m_info.selected.isEmpty())
        return;
    // A single selected item opens at its place in all, while several open as a list of their own,
    // starting with the first. A selected item missing from all falls back to index 0.
    const QList<MediaItem>& list = m_info.selected.size() == 1 ? m_info.all : m_info.selected;
    const qsizetype found = list.indexOf(m_info.selected.first());
    m_model.window()->setViewer(ViewerState{list, found < 0 ? 0 : found});
}

void FloatingSelectionBar::clearSelection()
{
    if (m_model)
        m_model.window()->setGridSelection({});
}

void FloatingSelectionBar::run(Slot slot)
{
    // The selection and the model as they are at the click.
    const SelectionInfo info = m_info;
    // Local copies keep the command independent of the members: the remove action may change the
    // selection, and setInfo would then replace m_info while it is still being read.
    const MediaGridFacesPointer model = m_model;
    switch (slot) {
    case Slot::openPhotos:
        if (m_programs.open && m_programs.photoProgram)
            m_programs.open(m_programs.photoProgram(), fileURLs(values(info).photos));
        break;
    case Slot::openVideos:
        if (m_programs.open)
            m_programs.open(EditorApp::davinci, fileURLs(values(info).videos));
        break;
    case Slot::remove:
        if (const GridWindowModel::RemoveAction remove = model ? model.window()->selectionRemoveAction() : nullptr)
            remove(info.selected);
        // The selection goes even when the page took its action away.
        if (model)
            model.window()->setGridSelection({});
        break;
    case Slot::setCover:
        // The size is tested again because a menu opened earlier can still trigger this slot after
        // the selection has changed.
        if (const GridWindowModel::CoverAction cover = model ? model.window()->selectionCoverAction() : nullptr;
            cover && info.selected.size() == 1)
            cover(info.selected.first());
        break;
    case Slot::addToFolder:
    case Slot::addToProject:
    case Slot::addToAssignment:
        break;
    }
}

// Gives the menu that one press needs, valid until the next call, which deletes its holder.
// Without a model, or for a slot that runs directly, the answer is nullptr and no menu opens.
QMenu* FloatingSelectionBar::slotMenu(Slot slot)
{
    // A holder that is never shown keeps the menu the slot's own code made.
    delete m_buttonMenu;
    m_buttonMenu = new QMenu(this);
    if (!m_model)
        return nullptr;
    const Values& values = m_values;
    const ContentPlanFaces plan = m_model.planFaces() ? *m_model.planFaces() : ContentPlanFaces{};
    switch (slot) {
    case Slot::addToFolder:
        return AddToFolderMenu::add(*m_buttonMenu, manualCollections(m_model.pages()), values.paths, std::nullopt);
    case Slot::addToProject:
        return AddToProjectMenu::add(*m_buttonMenu, plan, values.paths);
    case Slot::addToAssignment:
        return AddToAssignmentMenu::add(*m_buttonMenu, plan, m_info.selected);
    default:
        return nullptr;
    }
}

void FloatingSelectionBar::popUp(QAbstractButton* button, QMenu* menu)
{
    if (!menu)
        return;
    // Above the button: the bar lies at the bottom edge of the page.
    const QSize size = menu->sizeHint();
    // popup returns at once while the menu stays open, so the menu has to be held beyond this
    // call. A menu 120 high is placed at -124, which leaves a gap of 4 above the button.
    menu->popup(button->mapToGlobal(QPoint(0, -size.height() - 4)));
}

void FloatingSelectionBar::fillMore(QMenu& menu)
{
    menu.clear();
    // clear removes the actions but not the submenus, which are child widgets and would pile up
    // with each opening. Only direct children are listed, because deleting one takes its nested
    // menus with it and a deeper list would then hold dead pointers.
    for (QMenu* old : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    const Values& values = m_values;
    for (const Slot slot : std::as_const(m_slots)) {
        switch (slot) {
        case Slot::addToFolder:
            AddToFolderMenu::add(menu, manualCollections(m_model.pages()), values.paths, std::nullopt);
            break;
        case Slot::addToProject:
            AddToProjectMenu::add(menu, m_model.planFaces() ? *m_model.planFaces() : ContentPlanFaces{}, values.paths);
            break;
        case Slot::addToAssignment:
            AddToAssignmentMenu::add(menu, m_model.planFaces() ? *m_model.planFaces() : ContentPlanFaces{},
                                     m_info.selected);
            break;
        // The slots that run at once: the two programs, removal and the cover. They share their
        // titles with the buttons of the full row.
        default: {
            QAction* action = menu.addAction(slotTitle(slot));
            connect(action, &QAction::triggered, this, [this, slot] { run(slot); });
            break;
        }
        }
    }
}

QMenu* FloatingSelectionBar::moreMenu()
{
    fillMore(*m_moreMenu);
    return m_moreMenu;
}

} // namespace quorvel
