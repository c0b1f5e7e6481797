/*
 * Shows an adventure's suggested rejects as a grid of photo tiles that can be rejected, kept or
 * opened by mouse, keyboard or assistive technology. The section fetches the suggestions and gives
 * them to the grid's model; a changed list resets that model, and the signals around the reset
 * record the old tile positions, lay out the new cells and animate between both. Tiles are painted
 * by a delegate, not built as widgets, so hit testing, tooltips, painting and accessibility share
 * the geometry of RejectTile::parts(). Decisions go out through callbacks to the section and on to
 * the adventure model; the grid changes when the suggestions model reports back.
 */
#include "Quorvel/AdventurePage/RejectStackSection.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/Ratings/Ratings.h"
#include "core/GermanFormat.h"
#include "core/RelativePath.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel {

namespace detail_rejectstacksection {

// The part after the last slash: "a/b/1.jpg" gives "1.jpg", and a path without a slash comes back
// whole.
QString fileName(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// ---- accessibility ----------------------------------------------------------------

/// One tile as an element: its label, the hint and the three decisions.
class RejectTileElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Knows its tile by row number alone, so it describes the right photo just until the next
    // model reset. RejectListAccessible::forget() throws the elements away then.
    RejectTileElement(RejectSuggestionList* list, int row) : m_list(list), m_row(row) {}

    // The list is held in a QPointer, so an element that outlives the widget reports itself as
    // invalid rather than touching it.
    bool isValid() const override { return m_list && m_row < m_list->suggestions().rowCount(); }
    // A tile is painted, not a widget, so there is no object to name; Qt reaches these elements
    // through the ids they are registered under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return RejectTile::accessibleLabel(m_list->suggestions().suggestions().at(m_row));
        if (t == QAccessible::Help || t == QAccessible::Description)
            return RejectTile::accessibleHint();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRectF local = m_list->tileParts(m_row).tile;
        // Just the corner needs mapping: the viewport and the screen use the same scale, so the
        // size carries over. The part taken is the tile without the spacing of its cell.
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.focused = m_list->focusedTile().row() == m_row && m_list->focusedTile().isValid();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because of the two base classes: the action part sits at another
        // address than the element itself, and the caller gets a bare void pointer.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override
    {
        // These names are also the keys that doAction() compares with, so both places have to
        // change together.
        return {QStringLiteral("Ausschuss"), QStringLiteral("Behalten"), QStringLiteral("Groß ansehen")};
    }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override { return name; }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        // Copied before the call, since a decision may reset the model and leave this row with
        // another photo or none.
        const QString path = m_list->pathAt(m_row);
        const RejectSuggestionList::Actions& actions = m_list->actions();
        if (name == QStringLiteral("Ausschuss") && actions.reject)
            actions.reject(path);
        else if (name == QStringLiteral("Behalten") && actions.keep)
            actions.keep(path);
        else if (name == QStringLiteral("Groß ansehen") && actions.open)
            actions.open(path);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<RejectSuggestionList> m_list;
    int m_row;
};

/// The grid: a list of its tiles.
class RejectListAccessible : public QAccessibleWidget {
public:
    explicit RejectListAccessible(RejectSuggestionList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~RejectListAccessible() override { forget(); }
    RejectSuggestionList* list() const { return static_cast<RejectSuggestionList*>(widget()); }
    int childCount() const override { return list()->suggestions().rowCount(); }
    QAccessibleInterface* child(int index) const override
    {
        // The index comes from outside, so both ends are checked before an element is made.
        if (index < 0 || index >= childCount())
            return nullptr;
        // A row keeps the one element it got on first request, so repeated queries return the same
        // object, as indexOfChild() needs for its comparison.
        if (const auto found = m_children.constFind(index); found != m_children.cend())
            return QAccessible::accessibleInterface(*found);
        auto* element = new RejectTileElement(list(), index);
        // Registering hands ownership to Qt's accessibility cache. The map keeps just the id, and
        // forget() deletes the element through it.
        m_children.insert(index, QAccessible::registerAccessibleInterface(element));
        return element;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Searches the elements handed out so far; a row that nobody has asked for has none and
        // cannot match.
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    // Runs after each model reset and on destruction. Rows are then free to get new elements,
    // which child() makes on demand.
    void forget()
    {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
        m_children.clear();
    }

private:
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface* listFactory(const QString&, QObject* object)
{
    // The factory is offered objects of other classes too; a null result lets Qt go on to the next
    // factory.
    if (auto* list = qobject_cast<RejectSuggestionList*>(object))
        return new RejectListAccessible(list);
    return nullptr;
}

void installListAccessibility()
{
    // The static local runs its initialiser once per process, so further grids do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    (void)installed;
}

} // namespace detail_rejectstacksection

using namespace detail_rejectstacksection;

// ---- TileActionStyle --------------------------------------------------------------

QFont TileActionStyle::font()
{
    return Font::text(12, Font::Weight::semibold);
}

QColor TileActionStyle::labelColour() const
{
    // The prominent capsule is ink with a paper label, the other one paper with an ink label.
    // fill() has to switch on the same flag, or label and ground would share a colour.
    return prominent ? Palette::paper() : Palette::ink();
}

QColor TileActionStyle::fill() const
{
    return prominent ? Palette::withOpacity(Palette::ink(), 0.88) : Palette::withOpacity(Palette::paper(), 0.94);
}

// A round button is a square of the fixed height and ignores the text. Otherwise the text's
// advance is rounded up to a whole pixel, so 61.3 counts as 62, and padding is added on both
// sides. RejectTile::parts() uses the result as the hit area.
QSizeF TileActionStyle::size(const QString& text) const
{
    if (round)
        return {height, height};
    return {std::ceil(QFontMetricsF(font()).horizontalAdvance(text)) + 2 * padding, height};
}

void TileActionStyle::paint(QPainter& painter, const QRectF& rect, const QString& text, const QString& symbol,
                            double scale) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF shape = rect;
    if (scale != 1) {
        // The label shrinks with the capsule.
        const QPointF centre = rect.center();
        // Moving the centre to the origin, scaling and moving back keeps the button's middle in
        // place; scaling alone would pull it towards the painter's origin.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawPath(capsuleShape(shape));
    // A symbol takes precedence, and the text is then not drawn at all.
    if (!symbol.isEmpty()) {
        Symbols::paintAt(painter, shape.center(), 11, symbol, labelColour());
    } else {
        painter.setPen(labelColour());
        painter.setFont(font());
        painter.drawText(shape, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    painter.restore();
}

// ---- RejectTile -------------------------------------------------------------------

RejectTile::Parts RejectTile::parts(const QRectF& cell)
{
    Parts parts;
    // The cell holds the tile with half the column spacing on either side,
    // a little room above for the focus ring and the row spacing below.
    const double side = columnSpacing / 2;
    const double top = 4;
    const double width = cell.width() - 2 * side;
    const double pictureHeight = width / aspectRatio;
    parts.tile = QRectF(cell.x() + side, cell.y() + top, width, pictureHeight + 6 + captionHeight);
    parts.picture = QRectF(parts.tile.topLeft(), QSizeF(width, pictureHeight));
    const TileActionStyle reject{true, false};
    // Measured with the same word and style that paintTile() draws, so the clickable area matches
    // the visible capsule. A changed caption must be changed in both.
    const QSizeF rejectSize = reject.size(QStringLiteral("Ausschuss"));
    parts.rejectButton =
        QRectF(QPointF(parts.picture.left() + 8, parts.picture.bottom() - 8 - rejectSize.height()), rejectSize);
    parts.keepButton = QRectF(QPointF(parts.picture.right() - 8 - TileActionStyle::height,
                                      parts.picture.bottom() - 8 - TileActionStyle::height),
                              QSizeF(TileActionStyle::height, TileActionStyle::height));
    parts.caption = QRectF(parts.tile.left(), parts.picture.bottom() + 6, width, captionHeight);
    return parts;
}

double RejectTile::cellHeight(double tileWidth)
{
    // Must add up the same pieces as parts(): 4 above, the picture, a gap of 6 and the caption,
    // with the row spacing left over below. If the two drift apart, captions run into the next
    // row.
    return 4 + tileWidth / aspectRatio + 6 + captionHeight + rowSpacing;
}

RejectTile::Button RejectTile::buttonAt(const Parts& parts, const QPointF& point)
{
    // Tests plain rectangles, so the corners outside the round ends count too. Whether the buttons
    // are visible is unknown here; callers that care ask showsActions() first. Should both overlap
    // in a narrow tile, reject wins.
    if (parts.rejectButton.contains(point))
        return Button::reject;
    if (parts.keepButton.contains(point))
        return Button::keep;
    return Button::none;
}

QString RejectTile::accessibleLabel(const kelvast::RejectSuggestion& suggestion)
{
    return fileName(suggestion.path) + QStringLiteral(", ") + suggestion.label();
}

QString RejectTile::accessibleHint()
{
    return QStringLiteral("Ausschuss oder Behalten über die Aktionen");
}

QString RejectTile::rejectHelp()
{
    return QStringLiteral("Ausschuss setzen (X). Gelöscht wird nichts.");
}

QString RejectTile::keepHelp()
{
    return QStringLiteral("Behalten: Vorschlag ausblenden (B)");
}

RejectTile::RejectTile(TilePictures* pictures, Host host, QObject* parent)
    : QStyledItemDelegate(parent), m_pictures(pictures), m_host(std::move(host))
{}

QSize RejectTile::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The same size for every index, matching the uniform item sizes of the list. layOut() sets it
    // on each pass.
    return m_cell;
}

void RejectTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Face face{index.data(urlRole).toString(), index.data(labelRole).toString(),
                    index.data(Qt::DisplayRole).toString()};
    // Each callback of the host may be empty, and then a plain default applies: not hovered, not
    // focused, no press, a resting look. Without a bar opacity the buttons are fully shown on a
    // hovered or focused tile and absent elsewhere.
    State state;
    state.hovered = m_host.hovered && m_host.hovered(index);
    state.focused = m_host.focused && m_host.focused(index);
    state.bar = m_host.barOpacity ? m_host.barOpacity(index) : ((state.hovered || state.focused) ? 1.0 : 0.0);
    state.pressed = m_host.pressed ? m_host.pressed(index) : Button::none;
    state.pressScale = m_host.pressScale ? m_host.pressScale(index) : TileActionStyle::pressedScale;
    paintTile(*painter, QRectF(option.rect), face, state, m_host.look ? m_host.look(index) : Look{});
}

void RejectTile::paintFace(QPainter& painter, const QRectF& cell, const Face& face, const Look& look) const
{
    // For tiles that have left the model and so have no index to ask the host about: they are
    // drawn from the stored face with a default state.
    paintTile(painter, cell, face, State{}, look);
}

void RejectTile::paintTile(QPainter& painter, const QRectF& cell, const Face& face, const State& state,
                           const Look& look) const
{
    // A fully faded tile ends here, before the picture is fetched.
    if (look.opacity <= 0)
        return;
    const Parts parts = RejectTile::parts(cell);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied rather than set, so that a tile at 0.5 with its buttons at 0.5 draws them at 0.25
    // and everything fades together.
    painter.setOpacity(painter.opacity() * std::min(1.0, look.opacity));
    // Shifted before scaling, so the offset counts in full pixels; the other way round a shrunken
    // tile would start too close to its goal.
    painter.translate(look.offset);
    if (look.scale != 1) {
        const QPointF centre = parts.tile.center();
        painter.translate(centre);
        painter.scale(look.scale, look.scale);
        painter.translate(-centre);
    }

    // The photo, clipped to the rounded box; the well while it loads.
    const QPainterPath box = roundedShape(parts.picture, cornerRadius);
    painter.save();
    painter.setClipPath(box, Qt::IntersectClip);
    // No result means the photo has not arrived; the thumbnail then paints without an image. The
    // list repaints its viewport on the arrived signal, which brings this line round again.
    const std::optional<TilePictures::Picture> picture =
        m_pictures ? m_pictures->fetch(face.url, thumbnailSide) : std::nullopt;
    Thumbnail::paint(painter, parts.picture, picture ? picture->image : std::nullopt, picture && picture->missing,
                     face.url, thumbnailSide);
    painter.restore();

    if (state.bar > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * state.bar);
        TileActionStyle{true, false}.paint(painter, parts.rejectButton, QStringLiteral("Ausschuss"), {},
                                           state.pressed == Button::reject ? state.pressScale : 1.0);
        TileActionStyle{false, true}.paint(painter, parts.keepButton, {}, QStringLiteral("checkmark"),
                                           state.pressed == Button::keep ? state.pressScale : 1.0);
        painter.restore();
    }
    if (state.hovered)
        strokeInside(painter, parts.picture, cornerRadius, Palette::withOpacity(Palette::ink(), 0.22), 1);
    if (state.focused) {
        // The ring's outer edge lies 3 outside the picture. A pen of 2 straddles its path, so the
        // path is drawn 2 outside and the stroke covers 1 to 3. That fits into the 4 that parts()
        // keeps free above.
        const QRectF ring = parts.picture.adjusted(-3, -3, 3, 3);
        painter.setPen(QPen(Palette::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedShape(ring.adjusted(1, 1, -1, -1), cornerRadius + 3));
    }

    // The reasons, then the file name shortened in the middle.
    const QFont labelFont = Font::text(12, Font::Weight::semibold);
    const QFont nameFont = Font::text(12);
    const QFontMetricsF labelMetrics(labelFont);
    // The label comes first and may take the whole caption; the name gets what is left after a gap
    // of 6. In a caption of 170, a label of 100 leaves 64 for the name, while a label of 160
    // leaves 4 and the name is dropped.
    const double labelWidth = std::min(labelMetrics.horizontalAdvance(face.label), parts.caption.width());
    painter.setFont(labelFont);
    painter.setPen(Palette::ink());
    // One pixel more than measured, so rounding does not cut off the last letter.
    painter.drawText(QRectF(parts.caption.left(), parts.caption.top(), labelWidth + 1, parts.caption.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     labelMetrics.elidedText(face.label, Qt::ElideRight, parts.caption.width()));
    const double nameLeft = parts.caption.left() + labelWidth + 6;
    const double nameWidth = parts.caption.right() - nameLeft;
    if (nameWidth > 8) {
        painter.setFont(nameFont);
        painter.setPen(Palette::inkMuted());
        painter.drawText(QRectF(nameLeft, parts.caption.top(), nameWidth, parts.caption.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(nameFont).elidedText(face.name, Qt::ElideMiddle, nameWidth));
    }
    painter.restore();
}

// ---- RejectSuggestionModel --------------------------------------------------------

QString RejectSuggestionModel::fileURL(const QString& libraryFolder, const QString& path)
{
    // Joins folder and path by a single slash: "/a" and "b.jpg" give "/a/b.jpg". An empty folder
    // counts as the root. The result is a plain path without a scheme.
    QString folder = libraryFolder.isEmpty() ? QStringLiteral("/") : libraryFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + path;
}

void RejectSuggestionModel::setSuggestions(const QList<kelvast::RejectSuggestion>& suggestions,
                                           const QString& libraryFolder)
{
    // An unchanged list must not reset the model: a reset drops the current tile, invalidates the
    // persistent indexes for hover and press, and starts the rearranging animation.
    if (suggestions == m_suggestions && libraryFolder == m_folder)
        return;
    // The signal sent here makes the list record where its tiles stand, so the old data has to
    // stay in place until after this call.
    beginResetModel();
    m_suggestions = suggestions;
    m_folder = libraryFolder;
    endResetModel();
}

int RejectSuggestionModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: items have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_suggestions.size());
}

QVariant RejectSuggestionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_suggestions.size())
        return {};
    const kelvast::RejectSuggestion& suggestion = m_suggestions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return fileName(suggestion.path);
    case Qt::AccessibleTextRole:
        return RejectTile::accessibleLabel(suggestion);
    case Qt::AccessibleDescriptionRole:
        return RejectTile::accessibleHint();
    case RejectTile::pathRole:
        return suggestion.path;
    case RejectTile::labelRole:
        return suggestion.label();
    case RejectTile::urlRole:
        return fileURL(m_folder, suggestion.path);
    default:
        return {};
    }
}

// ---- RejectSuggestionList ---------------------------------------------------------

RejectSuggestionList::RejectSuggestionList(Actions actions, QWidget* parent)
    : QListView(parent), m_actions(std::move(actions)), m_model(new RejectSuggestionModel(this)),
      m_pictures(new TilePictures(this))
{
    installListAccessibility();
    setObjectName(QStringLiteral("rejectGrid"));
    // Set before the reset signals are connected below, so that the view's own reset handling runs
    // ahead of layOut() and rearrange().
    setModel(m_model);
    RejectTile::Host host;
    host.hovered = [this](const QModelIndex& index) { return index.isValid() && index == m_hovered; };
    host.focused = [this](const QModelIndex& index) { return index.isValid() && index == focusedTile(); };
    // The active tile fades its buttons in. Another tile may show them as well, namely the focused
    // one while the pointer is elsewhere, and that one stays at full opacity.
    host.barOpacity = [this](const QModelIndex& index) {
        if (!showsActions(index))
            return 0.0;
        return index == m_active ? m_barOpacity : 1.0;
    };
    host.pressed = [this](const QModelIndex& index) {
        return index.isValid() && index == m_pressShownIndex ? m_pressShown : RejectTile::Button::none;
    };
    // One scale serves all tiles, because just one button at a time is reported as pressed.
    host.pressScale = [this](const QModelIndex&) { return m_pressScale; };
    host.look = [this](const QModelIndex& index) { return index.isValid() ? look(index.row()) : RejectTile::Look{}; };
    m_tile = new RejectTile(m_pictures, std::move(host), this);
    setItemDelegate(m_tile);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // All cells have the same size, so Qt can measure one and reuse it.
    setUniformItemSizes(true);
    // Nothing is selected; the current index alone marks the tile the keyboard acts on.
    setSelectionMode(QAbstractItemView::NoSelection);
    // The gaps are already part of each cell, see RejectTile::parts(). Spacing here would add to
    // them and upset the column count.
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    // layOut() makes the list as tall as all its rows, so it has nothing to scroll itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, moves arrive just while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
    setDragEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    // The tiles draw their own focus ring; the list draws no frame or fill.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Palette::clear());
    setPalette(clear);
    connect(m_pictures, &TilePictures::arrived, viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &RejectSuggestionList::noteTilesBefore);
    // The order of these connections counts, as slots run in the order they were connected:
    // rearrange() compares old positions with the new ones that layOut() has just produced.
    connect(m_model, &QAbstractItemModel::modelReset, this, &RejectSuggestionList::layOut);
    connect(m_model, &QAbstractItemModel::modelReset, this, &RejectSuggestionList::rearrange);
    // The tiles' accessible elements are made anew after every change.
    m_forgetElements = connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Querying the interface would create one, so this is skipped while no assistive
        // technology is in use.
        if (!QAccessible::isActive())
            return;
        if (auto* face = dynamic_cast<RejectListAccessible*>(QAccessible::queryAccessibleInterface(this)))
            face->forget();
    });
    connect(&m_bar, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_barOpacity = value.toDouble();
        viewport()->update();
    });
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pressScale = value.toDouble();
        viewport()->update();
    });
    connect(&m_press, &QVariantAnimation::finished, this, [this] {
        // The same animation runs both ways. Just its end at full size means the button was let
        // go; after the way down the press has to stay marked while the mouse button is held.
        if (m_pressScale == 1.0) {
            m_pressShown = RejectTile::Button::none;
            m_pressShownIndex = QPersistentModelIndex();
        }
    });
    connect(&m_rearrange, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_rearranged = value.toDouble();
        viewport()->update();
    });
    connect(&m_rearrange, &QVariantAnimation::finished, this, [this] {
        // Dropping the entries puts each tile back to the resting look, and the tiles that left
        // are no longer painted.
        m_rearranged = 1;
        m_motions.clear();
        m_leaving.clear();
        viewport()->update();
    });
    layOut();
}

RejectSuggestionList::~RejectSuggestionList()
{
    // The lambda asks for the accessible interface of this list, which must not happen while the
    // object is being taken apart.
    disconnect(m_forgetElements);
}

QString RejectSuggestionList::pathAt(int row) const
{
    // An unknown row gives an empty string, because an invalid index yields no data.
    return m_model->index(row).data(RejectTile::pathRole).toString();
}

QModelIndex RejectSuggestionList::focusedTile() const
{
    // The current index survives a loss of focus, so coming back returns to the same tile; until
    // then no tile counts as focused.
    return hasFocus() ? currentIndex() : QModelIndex();
}

bool RejectSuggestionList::showsActions(const QModelIndex& index) const
{
    return index.isValid() && (index == m_hovered || index == focusedTile());
}

bool RejectSuggestionList::isRearranging() const
{
    return m_rearrange.state() == QAbstractAnimation::Running;
}

// Blends from the recorded start to rest as m_rearranged goes from 0 to 1. A tile that moved by
// 182 is drawn 136.5 away at 0.25. A new one starting at opacity 0 has 0.5 at half time, with its
// scale halfway between enteringScale and 1. Under reduced motion the scale stays at 1.
RejectTile::Look RejectSuggestionList::lookOf(const TileMotion& motion) const
{
    const double t = m_rearranged;
    const double appear = std::clamp(motion.appearFrom + (1 - motion.appearFrom) * t, 0.0, 1.0);
    RejectTile::Look look;
    look.offset = motion.offset * (1 - t);
    look.opacity = appear;
    look.scale = m_reducedRearrange ? 1.0 : enteringScale + (1 - enteringScale) * appear;
    return look;
}

double RejectSuggestionList::leavingAppear(const Leaving& leaving) const
{
    // Fades from the opacity the tile had when it left: starting at 0.8, it stands at 0.6 after a
    // quarter of the run. The clamp holds it in range should the animated value leave 0 to 1.
    return std::clamp(leaving.appearFrom * (1 - m_rearranged), 0.0, 1.0);
}

RejectTile::Look RejectSuggestionList::look(int row) const
{
    const auto found = m_motions.constFind(pathAt(row));
    // Tiles without an entry stand still; rearrange() stores just those that move or fade.
    if (found == m_motions.cend())
        return {};
    return lookOf(*found);
}

QStringList RejectSuggestionList::leavingPaths() const
{
    QStringList paths = m_leaving.keys();
    // The hash has no fixed order, so the keys are sorted to give a repeatable result.
    paths.sort();
    return paths;
}

RejectTile::Look RejectSuggestionList::leavingLook(const QString& path) const
{
    const auto found = m_leaving.constFind(path);
    // An unknown path gets opacity 0, which paintTile() answers by drawing nothing.
    if (found == m_leaving.cend())
        return {{}, enteringScale, 0};
    const double appear = leavingAppear(*found);
    return {{}, m_reducedRearrange ? 1.0 : enteringScale + (1 - enteringScale) * appear, appear};
}

// Runs while the model still holds the old rows. Position and opacity are taken as drawn at this
// moment, so a change in the middle of an animation goes on from there without a jump. The face is
// stored as text, since the indexes are about to become invalid.
void RejectSuggestionList::noteTilesBefore()
{
    // Where each tile is drawn now, mid-motion included.
    m_before.clear();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const RejectTile::Look now = look(row);
        const QModelIndex index = m_model->index(row);
        m_before.insert(pathAt(row),
                        Leaving{QRectF(visualRect(index)).translated(now.offset), now.opacity,
                                RejectTile::Face{index.data(RejectTile::urlRole).toString(),
                                                 index.data(RejectTile::labelRole).toString(),
                                                 index.data(Qt::DisplayRole).toString()}});
    }
}

void RejectSuggestionList::rearrange()
{
    // Taken out of the member at once, so that the early return below leaves no old positions
    // behind either.
    const QHash<QString, Leaving> before = std::exchange(m_before, {});
    // Nothing to see while the grid is off screen: the tiles stand still.
    if (!isVisible()) {
        m_rearrange.stop();
        m_rearranged = 1;
        m_motions.clear();
        m_leaving.clear();
        return;
    }
    const bool reduced = ReduceMotion::isOn();
    QHash<QString, TileMotion> motions;
    QHash<QString, Leaving> leaving;
    // Tiles still fading out go on from where they are.
    for (auto it = m_leaving.cbegin(); it != m_leaving.cend(); ++it) {
        Leaving still = *it;
        // Computed from the progress of the run being replaced, so this must happen before
        // m_rearranged goes back to 0. A tile at three quarters of its fade starts the new run at
        // 0.25.
        still.appearFrom = leavingAppear(*it);
        if (still.appearFrom > 0)
            leaving.insert(it.key(), still);
    }
    QSet<QString> staying;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString path = pathAt(row);
        staying.insert(path);
        const QRectF cell = visualRect(m_model->index(row));
        TileMotion motion;
        if (const auto stood = before.constFind(path); stood != before.cend()) {
            // Old place minus new place: a tile moving from x = 182 to x = 0 gets an offset of
            // 182, so at the start of the run it is drawn exactly where it stood.
            motion.offset = stood->cell.topLeft() - cell.topLeft();
            motion.appearFrom = stood->appearFrom;
        } else if (const auto back = leaving.constFind(path); back != leaving.cend()) {
            // Called back while it faded out: it comes back from there.
            motion.offset = back->cell.topLeft() - cell.topLeft();
            motion.appearFrom = back->appearFrom;
            // Removed from the leaving tiles, or the same photo would be painted twice, once
            // coming and once going.
            leaving.erase(back);
        } else {
            motion.appearFrom = 0;
        }
        // Under reduced motion the tiles take their new places at once and just fade.
        if (reduced)
            motion.offset = {};
        if (!motion.offset.isNull() || motion.appearFrom < 1)
            motions.insert(path, motion);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Paths recorded before the reset that no longer have a row become leaving tiles, unless
        // they were invisible already.
        if (!staying.contains(it.key()) && it->appearFrom > 0)
            leaving.insert(it.key(), *it);
    }
    m_motions = std::move(motions);
    m_leaving = std::move(leaving);
    m_reducedRearrange = reduced;
    m_rearranged = 0;
    // Nothing moves or fades, so the progress goes straight to its resting value instead of
    // running an animation without effect.
    if (m_motions.isEmpty() && m_leaving.isEmpty()) {
        m_rearrange.stop();
        m_rearranged = 1;
        return;
    }
    Motion::run(m_rearrange, Motion::pick(Motion::gentle), 0.0, 1.0);
    viewport()->update();
}

void RejectSuggestionList::pressTo(double scale)
{
    // Starts from the current scale, so letting go during the press turns the movement round
    // without a jump.
    Motion::run(m_press, Motion::pick(Motion::quick), m_pressScale, scale);
}

void RejectSuggestionList::paintEvent(QPaintEvent* event)
{
    // The tiles that left lie beneath the ones moving into their place.
    if (!m_leaving.isEmpty()) {
        // The painter lives in this block because it has to end before the base class opens its
        // own on the same viewport.
        QPainter painter(viewport());
        for (auto it = m_leaving.cbegin(); it != m_leaving.cend(); ++it)
            m_tile->paintFace(painter, it->cell, it->face, leavingLook(it.key()));
    }
    QListView::paintEvent(event);
}

RejectTile::Parts RejectSuggestionList::tileParts(int row) const
{
    return RejectTile::parts(QRectF(visualRect(m_model->index(row))));
}

void RejectSuggestionList::layOut()
{
    // Adaptive columns of at least 170 with 12 between them; the cells
    // share the width, so the grid is centred.
    // The list wraps an item whose cell would touch the right edge, so the
    // cells keep one pixel of the width free.
    const int width = std::max(1, viewport()->width() - 1);
    const int cellMinimum = int(RejectTile::minimumWidth + RejectTile::columnSpacing);
    m_columns = std::max(1, width / cellMinimum);
    const int cellWidth = std::max(cellMinimum, width / m_columns);
    const int tileWidth = cellWidth - int(RejectTile::columnSpacing);
    m_cell = QSize(cellWidth, int(std::ceil(RejectTile::cellHeight(tileWidth))));
    m_tile->setCellSize(m_cell);
    setGridSize(m_cell);
    // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows, and an empty list gives 0 rows
    // and a height of 0.
    const int rows = (m_model->rowCount() + m_columns - 1) / m_columns;
    const int height = rows * m_cell.height();
    // Fixing the height can send a resize event, which leads back here; the comparison ends that
    // round as soon as the height is right.
    if (maximumHeight() != height || minimumHeight() != height)
        setFixedHeight(height);
    updateGeometry();
    // Lays out the items now rather than later, since rearrange() reads the new rectangles right
    // after this on a model reset.
    doItemsLayout();
}

QSize RejectSuggestionList::sizeHint() const
{
    const int rows = (m_model->rowCount() + m_columns - 1) / m_columns;
    return {m_columns * m_cell.width(), rows * m_cell.height()};
}

void RejectSuggestionList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    layOut();
}

void RejectSuggestionList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // A copy, as the action may change the model while it is using the path.
    const QString path = current.isValid() ? current.data(RejectTile::pathRole).toString() : QString();
    const auto act = [&](const std::function<void(const QString&)>& action) {
        // Each of these keys counts as handled, with or without a tile.
        event->accept();
        if (!path.isEmpty() && action)
            action(path);
    };
    // Shift and the keypad flag leave the keys usable, the latter for the keypad's Enter. With
    // other modifiers, such as Ctrl+X, the key is no decision about the tile and goes to the base
    // class.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) {
        QListView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_X:
        act(m_actions.reject);
        return;
    case Qt::Key_B:
        act(m_actions.keep);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        act(m_actions.open);
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void RejectSuggestionList::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Cleared first, so a press beside the buttons cannot leave an earlier one to be completed on
    // release.
    m_pressed = RejectTile::Button::none;
    m_pressedIndex = QPersistentModelIndex();
    // Buttons that are not shown cannot be hit, although buttonAt() would find their place.
    if (index.isValid() && event->button() == Qt::LeftButton && showsActions(index)) {
        m_pressed = RejectTile::buttonAt(tileParts(index.row()), event->position());
        if (m_pressed != RejectTile::Button::none) {
            m_pressedIndex = index;
            // A different button starts at full size. The same one pressed again while it still
            // springs back goes on from its current scale.
            if (m_pressShownIndex != m_pressedIndex || m_pressShown != m_pressed)
                m_pressScale = 1;
            m_pressShownIndex = index;
            m_pressShown = m_pressed;
            pressTo(TileActionStyle::pressedScale);
            viewport()->update();
        }
    }
    QListView::mousePressEvent(event);
}

void RejectSuggestionList::mouseReleaseEvent(QMouseEvent* event)
{
    // Both values are moved out before anything else runs, so the press is over whatever the base
    // class or the action does.
    const RejectTile::Button pressed = std::exchange(m_pressed, RejectTile::Button::none);
    const QPersistentModelIndex pressedIndex = std::exchange(m_pressedIndex, QPersistentModelIndex());
    QListView::mouseReleaseEvent(event);
    // The index is persistent and turns invalid on a model reset. If the suggestions change
    // between press and release, no other photo is decided by mistake.
    if (pressed == RejectTile::Button::none || !pressedIndex.isValid())
        return;
    pressTo(1.0);
    viewport()->update();
    // Released over the button it went down on: the decision.
    if (RejectTile::buttonAt(tileParts(pressedIndex.row()), event->position()) != pressed)
        return;
    const QString path = pressedIndex.data(RejectTile::pathRole).toString();
    const std::function<void(const QString&)>& action =
        pressed == RejectTile::Button::reject ? m_actions.reject : m_actions.keep;
    if (action)
        action(path);
}

void RejectSuggestionList::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(indexAt(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void RejectSuggestionList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Opens from the photo, not from the caption or the two buttons, so quick clicks on a button
    // do not bring up the viewer.
    if (index.isValid() && event->button() == Qt::LeftButton
        && tileParts(index.row()).picture.contains(event->position())
        && RejectTile::buttonAt(tileParts(index.row()), event->position()) == RejectTile::Button::none) {
        if (m_actions.open)
            m_actions.open(index.data(RejectTile::pathRole).toString());
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void RejectSuggestionList::leaveEvent(QEvent* event)
{
    setHovered({});
    QListView::leaveEvent(event);
}

void RejectSuggestionList::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Keyboard users need a tile to start from; a current tile from before is kept.
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0));
    followActiveTile();
}

void RejectSuggestionList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    followActiveTile();
}

void RejectSuggestionList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    followActiveTile();
}

bool RejectSuggestionList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // Over a shown action its help, elsewhere on the photo its file name.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString text;
        if (index.isValid()) {
            const RejectTile::Parts parts = tileParts(index.row());
            // The place of a hidden button counts as plain photo and shows the file name.
            const RejectTile::Button button =
                showsActions(index) ? RejectTile::buttonAt(parts, help->pos()) : RejectTile::Button::none;
            if (button == RejectTile::Button::reject)
                text = RejectTile::rejectHelp();
            else if (button == RejectTile::Button::keep)
                text = RejectTile::keepHelp();
            else if (parts.picture.contains(help->pos()))
                text = index.data(Qt::ToolTipRole).toString();
        }
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

void RejectSuggestionList::setHovered(const QModelIndex& index)
{
    // Mouse moves arrive for every pixel; without a change of tile there is nothing to repaint or
    // fade.
    if (QPersistentModelIndex(index) == m_hovered)
        return;
    m_hovered = index;
    viewport()->update();
    followActiveTile();
}

// Decides whose buttons fade in. With tile A focused and the pointer entering B, B fades from 0
// while A keeps its buttons; when the pointer leaves, A becomes active again and fades in anew. A
// tile that is neither hovered nor focused loses its buttons at once.
void RejectSuggestionList::followActiveTile()
{
    // The tile the pointer is over wins; else the focused one.
    const QModelIndex active = m_hovered.isValid() ? QModelIndex(m_hovered) : focusedTile();
    if (QPersistentModelIndex(active) == m_active)
        return;
    m_active = active;
    m_barOpacity = 0;
    if (active.isValid())
        Motion::run(m_bar, Motion::pick(Motion::quick), 0.0, 1.0);
    viewport()->update();
}

// ---- RejectStackSection -----------------------------------------------------------

QString RejectStackSection::detailText(const std::optional<RejectSuggestionsModel::Progress>& progress)
{
    QString text = QStringLiteral(
        "Sieht nach Objektivdeckel, Fehlbelichtung oder Unschärfe aus. Quorvel markiert nur, gelöscht wird nichts.");
    if (progress)
        text += QStringLiteral(" Prüfe gerade ") + kelvast::GermanFormat::number(progress->first)
            + QStringLiteral(" von ") + kelvast::GermanFormat::number(progress->second) + QStringLiteral(" Fotos.");
    return text;
}

double RejectStackSection::progressFraction(const RejectSuggestionsModel::Progress& progress)
{
    // Totals of 0 and 1 both divide by 1, which avoids a division by zero. 3 of 40 gives 0.075.
    const double total = progress.second < 2 ? 1.0 : double(progress.second);
    return double(progress.first) / total;
}

QString RejectStackSection::rejectAllTitle(qsizetype count)
{
    return QStringLiteral("Alle ") + QString::number(count) + QStringLiteral(" als Ausschuss");
}

RejectStackSection::RejectStackSection(AdventureModel* model, LibraryReadingsModel* library, LibraryItemsModel* items,
                                       AdventureWindowModel* window, RejectSuggestionsModel* rejects,
                                       kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(model), m_library(library), m_items(items), m_window(window), m_rejects(rejects),
      m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("RejectStackSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The trailing element keeps the button's height whatever it shows, so
    // the header does not jump as the number of suggestions changes.
    m_trailing = new QWidget(this);
    auto* trailingRow = new QHBoxLayout(m_trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    m_count = makeLabel(QStringLiteral("1 Vorschlag"), Font::text(13), Palette::inkMuted(), m_trailing);
    m_count->setObjectName(QStringLiteral("rejectCount"));
    trailingRow->addWidget(m_count);
    m_rejectAll = new SecondaryButton(QString(), m_trailing);
    m_rejectAll->setObjectName(QStringLiteral("rejectAll"));
    m_rejectAll->setToolTip(QStringLiteral("Setzt bei allen Vorschlägen Ausschuss. Gelöscht wird nichts, ")
                            + QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)
                            + QStringLiteral(" nimmt es zurück."));
    connect(m_rejectAll, &QAbstractButton::clicked, this, &RejectStackSection::rejectAll);
    trailingRow->addWidget(m_rejectAll);
    // Taken from the button even while it is hidden, so the row is as tall with the count label or
    // with nothing in it.
    m_trailing->setFixedHeight(m_rejectAll->sizeHint().height());
    m_header = new SectionHeader(QStringLiteral("Ausschuss-Vorschläge"), detailText(std::nullopt), m_trailing, this);
    column->addWidget(m_header);

    m_progressRow = new QWidget(this);
    auto* progressRow = new QHBoxLayout(m_progressRow);
    progressRow->setContentsMargins(0, 0, 0, 0);
    m_progress = new ProgressTrack(0, Palette::ok(), m_progressRow);
    m_progress->setObjectName(QStringLiteral("rejectProgress"));
    m_progress->setMaximumWidth(320);
    m_progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    progressRow->addWidget(m_progress, 1);
    progressRow->addStretch(0);
    column->addWidget(m_progressRow);
    // The progress fades in and out (0.2 s, ease in and out).
    auto* fade = new QGraphicsOpacityEffect(m_progressRow);
    fade->setOpacity(0);
    m_progressRow->setGraphicsEffect(fade);
    m_progressRow->hide();
    // The effect is the context of the connection, so the lambda is disconnected when the effect
    // is destroyed.
    connect(&m_progressFade, &QVariantAnimation::valueChanged, fade,
            [fade](const QVariant& value) { fade->setOpacity(value.toDouble()); });
    connect(&m_progressFade, &QVariantAnimation::finished, this, [this] {
        // Also reached at the end of a fade-in, where the row has to stay visible.
        if (!m_progressShown)
            m_progressRow->hide();
    });

    RejectSuggestionList::Actions actions;
    actions.reject = [this](const QString& path) { reject(path); };
    actions.keep = [this](const QString& path) { keep(path); };
    actions.open = [this](const QString& path) { open(path); };
    m_grid = new RejectSuggestionList(std::move(actions), this);
    column->addWidget(m_grid);

    if (rejects)
        rejects->connectRejectChanges(this, [this] { refresh(); });
    // Needs the header, count, button, progress and grid, so it runs after all of them exist.
    refresh();
}

void RejectStackSection::setTrip(const kelvast::Trip& trip)
{
    if (trip == m_trip)
        return;
    m_trip = trip;
    refresh();
}

const QList<kelvast::RejectSuggestion>& RejectStackSection::shown() const
{
    return m_grid->suggestions().suggestions();
}

void RejectStackSection::refresh()
{
    if (!m_model || !m_rejects)
        return;
    const QList<kelvast::RejectSuggestion> suggestions = m_rejects->rejectSuggestions(m_trip);
    const std::optional<RejectSuggestionsModel::Progress> progress = m_rejects->rejectProgress();

    // The focused tile stays where it was: a decided one hands focus to the
    // tile that takes its place.
    const int current = m_grid->currentIndex().row();
    const std::optional<QString> folder = m_library ? m_library->folder() : std::nullopt;
    m_grid->suggestions().setSuggestions(suggestions, folder.value_or(QString()));
    // The row number is reused, capped at the last one. Deciding row 2 of 5 makes the next photo
    // row 2; deciding row 4, the last, gives min(4, 3) = 3. If the list did not change, the index
    // is still valid and is left alone.
    if (current >= 0 && !m_grid->currentIndex().isValid() && !suggestions.isEmpty())
        m_grid->setCurrentIndex(m_grid->suggestions().index(std::min<int>(current, int(suggestions.size()) - 1)));

    m_header->detailLabel()->setText(detailText(progress));
    // One suggestion shows the label, two or more show the button, none shows neither.
    m_count->setVisible(suggestions.size() == 1);
    m_rejectAll->setVisible(suggestions.size() >= 2);
    if (suggestions.size() >= 2) {
        m_rejectAll->setText(rejectAllTitle(suggestions.size()));
        m_rejectAll->setAccessibleName(m_rejectAll->text());
        m_rejectAll->updateGeometry();
    }
    // Without progress the bar keeps its last fraction, so it does not fall to zero while fading
    // out.
    if (progress)
        m_progress->setFraction(progressFraction(*progress));
    // Comes before showProgress(), which checks whether the section is visible to choose between
    // fading and switching at once.
    setVisible(!suggestions.isEmpty() || progress.has_value());
    showProgress(progress.has_value());
}

double RejectStackSection::progressOpacity() const
{
    if (m_progressRow->isHidden())
        return 0;
    return static_cast<QGraphicsOpacityEffect*>(m_progressRow->graphicsEffect())->opacity();
}

void RejectStackSection::showProgress(bool shown)
{
    if (shown == m_progressShown)
        return;
    m_progressShown = shown;
    auto* fade = static_cast<QGraphicsOpacityEffect*>(m_progressRow->graphicsEffect());
    // Off screen there is nothing to fade.
    if (!isVisible()) {
        m_progressFade.stop();
        fade->setOpacity(shown ? 1 : 0);
        m_progressRow->setVisible(shown);
        return;
    }
    // A fade that is turned round midway goes on from the opacity it has reached. The value is set
    // before the row is shown, so it does not flash up with an old one.
    const double from = m_progressRow->isHidden() ? 0.0 : fade->opacity();
    fade->setOpacity(from);
    m_progressRow->show();
    Motion::run(m_progressFade, Motion::reduced(), from, shown ? 1.0 : 0.0);
}

void RejectStackSection::startAnalysis()
{
    if (m_analysed || !m_model || !m_rejects)
        return;
    const std::optional<QString> folder = m_library ? m_library->folder() : std::nullopt;
    // Without a library folder the flag stays unset, so a later call can still start the analysis.
    // Once started, further calls return at the first check.
    if (!folder)
        return;
    m_analysed = true;
    m_rejects->analyseRejects(m_trip, *folder);
}

// Just passes the decision on. The tile goes when the suggestions model reports the change and
// refresh() runs.
void RejectStackSection::reject(const QString& path)
{
    if (m_model && !path.isEmpty())
        m_model->reject({path});
}

void RejectStackSection::keep(const QString& path)
{
    if (m_model && !path.isEmpty())
        m_model->keep(path);
}

// Hands the viewer all shown suggestions, so one can page through them, and starts at the given
// path. Returns false when a model is gone or the path has no media item, and the viewer is then
// left as it is.
bool RejectStackSection::open(const QString& path)
{
    if (!m_model || !m_window)
        return false;
    QList<kelvast::RelativePath> paths;
    // Paths that do not make a valid relative path are left out instead of stopping the rest.
    for (const kelvast::RejectSuggestion& suggestion : shown())
        if (const std::optional<kelvast::RelativePath> made = kelvast::RelativePath::make(suggestion.path))
            paths.append(*made);
    const QList<MediaItem> items = m_items ? m_items->mediaItems(paths, m_trip) : QList<MediaItem>{};
    const auto found =
        std::find_if(items.cbegin(), items.cend(), [&path](const MediaItem& item) { return item.ratingKey() == path; });
    if (found == items.cend())
        return false;
    // The position is that in the items, not the tile's row. If the second of five suggestions has
    // no media item, the third tile opens at 1.
    m_window->setViewer(ViewerState{items, found - items.cbegin()});
    return true;
}

void RejectStackSection::rejectAll()
{
    if (!m_model)
        return;
    // Collected first and passed on in one call, so the model gets one decision for all photos and
    // the list being walked cannot change underway.
    QStringList paths;
    for (const kelvast::RejectSuggestion& suggestion : shown())
        paths.append(suggestion.path);
    if (!paths.isEmpty())
        m_model->reject(paths);
}

} // namespace quorvel
