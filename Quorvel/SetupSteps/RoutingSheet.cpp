/*
 * Edits where the backup sends material, to the private realm, the work realm or both: by default,
 * for single adventures, and additionally to work by stars or open assignments. A control reads
 * the model's current routing, changes one part and writes the whole back; the model's change
 * notice then leads through routingChanged, which registers the undo step, to showRouting, which
 * sets the controls. Adventures are rows of a list view whose chips a delegate paints and
 * hit-tests with the same rectangles. Options travel as indexes into realmOptions or
 * adventureOptions, so their order ties drawing, clicks and keys together.
 */
#include "Quorvel/SetupSteps/RoutingSheet.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "core/UsageMode.h"
#include "sync/CloudRouting.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace detail_routingsheet {

using kelvast::Realm;
using kelvast::RealmSet;

QFont adventureTitleFont()
{
    return Font::text(14, Font::Weight::medium);
}

// Paint measures the badge with this font before drawing it, so both must use the same one or the
// title is cut at the wrong place.
QFont teamBadgeFont()
{
    return Font::text(11, Font::Weight::semibold);
}

// Shared by the painted badge and the accessible text, so that both say the same.
QString teamBadgeText()
{
    return QStringLiteral("im Team");
}

/// The option of `options` whose set equals `realms` exactly, or -1.
int routingOptionOf(const QList<RoutingSheet::Option>& options, const std::optional<RealmSet>& realms)
{
    // Optionals are compared, so an empty one matches only an option without a set: an adventure
    // without its own choice finds "Vorgabe" at 0. The work realm alone is 2 among the adventure
    // options but 1 among the default ones. A set that no option holds gives -1, and no chip is
    // selected.
    for (qsizetype i = 0; i < options.size(); ++i)
        if (options[i].realms == realms)
            return int(i);
    return -1;
}

QLabel* routingSectionTitle(const QString& text, QWidget* parent)
{
    QLabel* label = makeLabel(text, Font::text(13, Font::Weight::semibold), Palette::inkMuted(), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

/// A switch with its label before it; the label names the switch.
SettingsSwitch* routingSwitch(const QString& text, QHBoxLayout* row, QWidget* parent)
{
    QLabel* label = makeLabel(text, Font::text(14), Palette::ink(), parent);
    auto* toggle = new SettingsSwitch(parent);
    toggle->setAccessibleName(text);
    label->setBuddy(toggle);
    row->addWidget(label);
    row->addWidget(toggle);
    return toggle;
}

} // namespace detail_routingsheet

using namespace detail_routingsheet;

// ---- options --------------------------------------------------------------------

const QList<RoutingSheet::Option>& RoutingSheet::realmOptions()
{
    // Each entry must hold a set, because chooseDefault dereferences it unchecked.
    static const QList<Option> options{
        {QStringLiteral("Privat"), RealmSet{Realm::personal}},
        {QStringLiteral("Arbeit"), RealmSet{Realm::work}},
        {QStringLiteral("Beides"), RealmSet{Realm::personal, Realm::work}},
    };
    return options;
}

const QList<RoutingSheet::Option>& RoutingSheet::adventureOptions()
{
    // The first entry has no set on purpose: choosing it passes an empty optional to setAdventure,
    // so the adventure has no choice of its own.
    static const QList<Option> options{
        {QStringLiteral("Vorgabe"), std::nullopt},
        {QStringLiteral("Privat"), RealmSet{Realm::personal}},
        {QStringLiteral("Arbeit"), RealmSet{Realm::work}},
        {QStringLiteral("Beides"), RealmSet{Realm::personal, Realm::work}},
    };
    return options;
}

// ---- RoutingAdventures ----------------------------------------------------------

RoutingAdventures::RoutingAdventures(RoutingModel* model, QObject* parent) : QAbstractListModel(parent), m_model(model)
{
    refresh();
}

void RoutingAdventures::refresh()
{
    QList<Row> rows = m_model ? m_model->adventures() : QList<Row>();
    // A model reset makes the view drop its current row, and with it the keyboard position, so
    // equal rows leave everything as it is.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Asks the model's routing on each call and stores nothing in the row. A changed choice therefore
// needs only a repaint, not a new list of rows.
int RoutingAdventures::chosenOption(int row) const
{
    if (!m_model || row < 0 || row >= m_rows.size())
        return -1;
    return routingOptionOf(RoutingSheet::adventureOptions(), m_model->routing().adventureRealms(m_rows[row].folder));
}

int RoutingAdventures::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RoutingAdventures::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    // The chips are painted and not widgets, so the chosen one has to be put into words here. A
    // team adventure "Alpen" set to work reads "Alpen, im Team, Arbeit"; with a choice that
    // matches no option the last part is left out.
    case Qt::AccessibleTextRole: {
        const int chosen = chosenOption(index.row());
        QString text = row.title;
        if (row.inTeam)
            text += QStringLiteral(", ") + teamBadgeText();
        if (chosen >= 0)
            text += QStringLiteral(", ") + RoutingSheet::adventureOptions()[chosen].label;
        return text;
    }
    default:
        return {};
    }
}

// ---- RoutingAdventureDelegate -----------------------------------------------------

QList<QRectF> RoutingAdventureDelegate::chipRects(const QRectF& row)
{
    // Right-aligned in the row's padding, 6 apart.
    const QList<RoutingSheet::Option>& options = RoutingSheet::adventureOptions();
    QList<QRectF> rects;
    double right = row.right() - 14;
    // Centres chips taken to be 30 high; a different chip height in QuickChipStyle needs a change
    // here too.
    const double top = row.top() + (rowHeight - 30) / 2.0;
    // Runs from the last chip to the first, since only the right edge is known, and prepends to
    // keep the order of the options. With the row's right edge at 700 and a last chip 60 wide,
    // that chip spans 626 to 686 and the next one ends at 620.
    for (qsizetype i = options.size() - 1; i >= 0; --i) {
        const QSize size = QuickChipStyle::size(options[i].label, QString(), QuickChipStyle::font());
        rects.prepend(QRectF(right - size.width(), top, size.width(), size.height()));
        right -= size.width() + 6;
    }
    return rects;
}

QSize RoutingAdventureDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The spacing belongs to the item but lies below its surface; paint, chipRect and the hit test
    // therefore use rowHeight alone and not the height of the item.
    return {option.rect.width(), rowHeight + spacing};
}

void RoutingAdventureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // Rows are read from RoutingAdventures directly, not through data(). With a proxy model in
    // between, the cast fails: nothing is painted and editorEvent takes no clicks.
    const auto* adventures = qobject_cast<const RoutingAdventures*>(index.model());
    if (!adventures || index.row() >= adventures->rows().size())
        return;
    const RoutingAdventures::Row& row = adventures->rows()[index.row()];
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF surface(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::well());
    painter->drawPath(roundedShape(surface, 12));
    // The ring marks the current row only while the list itself has the keyboard focus.
    if (option.state.testFlag(QStyle::State_HasFocus) && option.widget && option.widget->hasFocus())
        strokeInside(*painter, surface, 12, Palette::accent(), 2);

    const QList<QRectF> chips = chipRects(surface);
    const double centreY = surface.center().y();
    double x = surface.left() + 14;
    Symbols::paintAt(*painter, QPointF(x + 10, centreY), 14, QStringLiteral("mountain.2"), Palette::ink());
    // The symbol has a 20 wide column and a gap of 12, so the title starts 46 from the row's left
    // edge.
    x += 20 + 12;
    // The title and badge must end 12 before the first chip; without chips the row's padding is
    // the limit.
    const double end = (chips.isEmpty() ? surface.right() - 14 : chips.first().left()) - 12;
    const QFont title = adventureTitleFont();
    const QFontMetricsF titleMetrics(title);
    // Includes the gap of 12 before the badge. Taking it off the title's room first means that a
    // long title is shortened while the badge stays whole.
    const double badgeWidth = row.inTeam ? QFontMetricsF(teamBadgeFont()).horizontalAdvance(teamBadgeText()) + 12 : 0.0;
    // In a very narrow row the room left can come out negative, hence the floor at 0.
    const QString shown = titleMetrics.elidedText(row.title, Qt::ElideRight, std::max(0.0, end - x - badgeWidth));
    painter->setFont(title);
    painter->setPen(Palette::ink());
    const double shownWidth = titleMetrics.horizontalAdvance(shown);
    // One extra unit of width keeps rounding from clipping the last letter.
    painter->drawText(QRectF(x, surface.top(), shownWidth + 1, surface.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      shown);
    if (row.inTeam) {
        painter->setFont(teamBadgeFont());
        painter->setPen(Palette::ok());
        painter->drawText(QRectF(x + shownWidth + 12, surface.top(), badgeWidth, surface.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, teamBadgeText());
    }
    const int chosen = adventures->chosenOption(index.row());
    const QList<RoutingSheet::Option>& options = RoutingSheet::adventureOptions();
    for (qsizetype i = 0; i < chips.size(); ++i)
        QuickChipStyle::paint(*painter, chips[i], QuickChipStyle::look(i == chosen, true, false), options[i].label,
                              QString(), QuickChipStyle::font());
    painter->restore();
}

// Left clicks on a chip are consumed at press, double click and release, but only the release
// announces the choice, so one click chooses once. Clicks beside the chips return false and stay
// with the view.
bool RoutingAdventureDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                           const QModelIndex& index)
{
    const auto* adventures = qobject_cast<const RoutingAdventures*>(index.model());
    if (!adventures)
        return false;
    const QRectF surface(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Computed from the same surface as in paint, so the area that reacts is exactly the chip
        // that is seen.
        const QList<QRectF> chips = chipRects(surface);
        for (qsizetype i = 0; i < chips.size(); ++i) {
            if (!chips[i].contains(mouse->position()))
                continue;
            if (event->type() == QEvent::MouseButtonRelease)
                emit chosen(index.row(), int(i));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// ---- RoutingAdventureList ---------------------------------------------------------

RoutingAdventureList::RoutingAdventureList(RoutingAdventures* adventures, QWidget* parent)
    : QListView(parent), m_adventures(adventures), m_delegate(new RoutingAdventureDelegate(this))
{
    setModel(adventures);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // No editor ever opens; the view still passes mouse events to the delegate's editorEvent,
    // where the chips react.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Abenteuer"));
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The list is always as tall as its rows. The height is fixed anew after each model reset,
    // which refresh triggers only when the rows have changed.
    const auto resized = [this] {
        setFixedHeight(contentHeight());
        updateGeometry();
    };
    connect(adventures, &QAbstractItemModel::modelReset, this, resized);
    resized();
}

// The last row needs no spacing below it: three rows take three row heights and two gaps. Without
// rows the result is 0 and not a negative gap.
int RoutingAdventureList::contentHeight() const
{
    const int rows = m_adventures->rowCount();
    return rows == 0 ? 0
                     : rows * (RoutingAdventureDelegate::rowHeight + RoutingAdventureDelegate::spacing)
            - RoutingAdventureDelegate::spacing;
}

QSize RoutingAdventureList::sizeHint() const
{
    return {QListView::sizeHint().width(), contentHeight()};
}

// A minimum width of 0 lets the list follow the sheet's width, while its height is not to be
// squeezed.
QSize RoutingAdventureList::minimumSizeHint() const
{
    return {0, contentHeight()};
}

// In viewport coordinates. The item's rectangle includes the spacing, so it is cut to rowHeight
// before the chips are laid out; an option out of range gives an empty rectangle.
QRect RoutingAdventureList::chipRect(int row, int option) const
{
    const QRect rect = visualRect(m_adventures->index(row));
    const QList<QRectF> chips = RoutingAdventureDelegate::chipRects(
        QRectF(rect.left(), rect.top(), rect.width(), RoutingAdventureDelegate::rowHeight));
    return option >= 0 && option < chips.size() ? chips[option].toAlignedRect() : QRect();
}

void RoutingAdventureList::keyPressEvent(QKeyEvent* event)
{
    // Left and Right move the current row's choice along its chips.
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // A choice without a chip (-1) counts as the first option. From "Privat" (1), Right goes
        // to "Arbeit" (2); Left on "Vorgabe" gives -1, which is dropped, as there is no wrapping
        // round. The key is used up in either case.
        const int now = std::max(0, m_adventures->chosenOption(current.row()));
        const int next = event->key() == Qt::Key_Left ? now - 1 : now + 1;
        // Sent through the delegate's signal, so keys and clicks reach the sheet by the same
        // connection.
        if (next >= 0 && next < RoutingSheet::adventureOptions().size())
            emit m_delegate->chosen(current.row(), next);
        return;
    }
    QListView::keyPressEvent(event);
}

void RoutingAdventureList::wheelEvent(QWheelEvent* event)
{
    // The list does not scroll: the sheet's scroll area does.
    event->ignore();
}

// ---- RoutingSheet -----------------------------------------------------------------

RoutingSheet::RoutingSheet(RoutingModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    Q_ASSERT(QThread::currentThread() == thread());
    setObjectName(QStringLiteral("RoutingSheet"));
    setFixedSize(sheetWidth, sheetHeight);
    Palette::fillWithPaper(this);
    // The starting point for undo: routingChanged compares the first change against this snapshot.
    if (model)
        m_shown = model->routing();

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    // Header.
    auto* header = new QVBoxLayout;
    header->setContentsMargins(32, 28, 32, 20);
    header->setSpacing(6);
    m_kicker =
        makeLabel(QStringLiteral("Was wohin"), Font::text(13, Font::Weight::semibold), Palette::inkMuted(), this);
    m_title = makeLabel(QStringLiteral("Wohin sichert Quorvel?"), Font::text(28, 650.0), Palette::ink(), this);
    header->addWidget(m_kicker);
    header->addWidget(m_title);
    frame->addLayout(header);

    // The three sections in a scroll area.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    Palette::fillWithPaper(content);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(32, 0, 32, 24);
    sections->setSpacing(28);
    // A section is its title above its content, 12 apart.
    const auto section = [sections](QLabel* title) {
        auto* box = new QVBoxLayout;
        box->setSpacing(12);
        box->addWidget(title);
        sections->addLayout(box);
        return box;
    };

    QVBoxLayout* defaults = section(routingSectionTitle(QStringLiteral("Alles, was keine eigene Wahl hat"), content));
    auto* defaultRow = new QHBoxLayout;
    defaultRow->setSpacing(8);
    for (qsizetype i = 0; i < realmOptions().size(); ++i) {
        auto* chip = new QuickChip(realmOptions()[i].label, false, false, content);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { chooseDefault(int(i)); });
        defaultRow->addWidget(chip);
        m_defaultChips.append(chip);
    }
    defaultRow->addStretch();
    defaults->addLayout(defaultRow);

    // Stays empty until showAdventuresTitle fills it at the end of the constructor, as the word
    // depends on the usage mode.
    m_adventuresTitle = routingSectionTitle(QString(), content);
    QVBoxLayout* adventures = section(m_adventuresTitle);
    m_adventures = new RoutingAdventures(model, this);
    m_list = new RoutingAdventureList(m_adventures, content);
    adventures->addWidget(m_list);
    connect(m_list->delegate(), &RoutingAdventureDelegate::chosen, this, [this](int row, int option) {
        // The row number is turned into the adventure's folder at once, since choices are kept by
        // folder and a row number holds only until the next refresh.
        if (row >= 0 && row < m_adventures->rows().size())
            chooseForAdventure(m_adventures->rows()[row].folder, option);
    });

    QVBoxLayout* extra = section(routingSectionTitle(QStringLiteral("Zusätzlich nach Arbeit"), content));
    auto* starLine = new QHBoxLayout;
    starLine->setSpacing(12);
    m_starsSwitch = routingSwitch(QStringLiteral("Sterne ab"), starLine, content);
    connect(m_starsSwitch, &QAbstractButton::toggled, this, &RoutingSheet::setStarsOn);
    m_starRow = new QWidget(content);
    auto* starChips = new QHBoxLayout(m_starRow);
    starChips->setContentsMargins(0, 0, 0, 0);
    starChips->setSpacing(6);
    for (int stars = 1; stars <= 5; ++stars) {
        auto* chip = new QuickChip(QString::number(stars), false, false, m_starRow);
        chip->setAccessibleName(QString::number(stars)
                                + (stars == 1 ? QStringLiteral(" Stern") : QStringLiteral(" Sterne")));
        connect(chip, &QAbstractButton::clicked, this, [this, stars] { chooseStars(stars); });
        starChips->addWidget(chip);
        m_starChips.append(chip);
    }
    // The row takes ownership of the effect; showRouting and starChipOpacity get it back through
    // graphicsEffect().
    m_starRow->setGraphicsEffect(new QGraphicsOpacityEffect(m_starRow));
    starLine->addWidget(m_starRow);
    starLine->addStretch();
    extra->addLayout(starLine);
    auto* assignmentLine = new QHBoxLayout;
    assignmentLine->setSpacing(12);
    m_assignmentsSwitch = routingSwitch(QStringLiteral("Material offener Aufträge"), assignmentLine, content);
    connect(m_assignmentsSwitch, &QAbstractButton::toggled, this, &RoutingSheet::setAssignmentsOn);
    assignmentLine->addStretch();
    extra->addLayout(assignmentLine);
    sections->addStretch();
    m_scroll->setWidget(content);
    frame->addWidget(m_scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, Palette::hairline());
    divider->setPalette(line);
    frame->addWidget(divider);

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(32, 18, 32, 18);
    footer->setSpacing(16);
    m_sentence = makeLabel(QString(), Font::text(13), Palette::inkMuted(), this);
    m_sentence->setWordWrap(true);
    m_sentence->setTextFormat(Qt::PlainText);
    footer->addWidget(m_sentence, 1, Qt::AlignTop);
    auto* done = new PrimaryButton(QStringLiteral("Fertig"), this);
    done->setShortcut(QKeySequence(Qt::Key_Return));
    m_done = done;
    connect(done, &QAbstractButton::clicked, this, &RoutingSheet::dismissRequested);
    footer->addWidget(done, 0, Qt::AlignTop);
    frame->addLayout(footer);

    // Each notice updates only what depends on it: the controls, the rows or the section title.
    // Without a model the sheet shows the standard routing and its controls change nothing.
    if (model) {
        model->connectRoutingChanges(this, [this] { routingChanged(); });
        model->connectAdventureChanges(this, [this] { m_adventures->refresh(); });
        model->connectUsageModeChanges(this, [this] { showAdventuresTitle(); });
    }
    showAdventuresTitle();
    showRouting();
}

// The caller has to show the dialog, and owns it if there is no parent. "Fertig" only closes it:
// each choice was written when it was made, so accepting has nothing left to save.
QDialog* RoutingSheet::inDialog(RoutingModel* model, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("RoutingDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Was wohin"));
    Palette::fillWithPaper(dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sheet = new RoutingSheet(model, dialog);
    layout->addWidget(sheet);
    connect(sheet, &RoutingSheet::dismissRequested, dialog, &QDialog::accept);
    return dialog;
}

void RoutingSheet::write(const kelvast::CloudRouting& routing)
{
    // The service stores what it is given at once.
    if (m_model)
        m_model->setRouting(routing);
}

void RoutingSheet::chooseDefault(int option)
{
    if (!m_model || option < 0 || option >= realmOptions().size())
        return;
    // Starts from the model's current routing and not from m_shown, so the other parts are written
    // back as they are now.
    kelvast::CloudRouting routing = m_model->routing();
    routing.defaultRealms = *realmOptions()[option].realms;
    write(routing);
}

void RoutingSheet::chooseForAdventure(const QString& folder, int option)
{
    if (!m_model || option < 0 || option >= adventureOptions().size())
        return;
    // The folder is the key; option 0 passes an empty optional and the others pass their set.
    kelvast::CloudRouting routing = m_model->routing();
    routing.setAdventure(folder, adventureOptions()[option].realms);
    write(routing);
}

void RoutingSheet::setStarsOn(bool on)
{
    if (!m_model)
        return;
    kelvast::CloudRouting routing = m_model->routing();
    // Switching on starts at 4 stars. A threshold chosen earlier is not remembered: with 2 set,
    // off and on again gives 4.
    routing.setStarsToWork(on ? std::optional<qint64>(4) : std::nullopt);
    write(routing);
}

void RoutingSheet::chooseStars(int stars)
{
    // Without a threshold the switch is off, and a star chip must not turn the rule on by itself.
    if (!m_model || !m_model->routing().starsToWork())
        return;
    kelvast::CloudRouting routing = m_model->routing();
    routing.setStarsToWork(stars);
    write(routing);
}

void RoutingSheet::setAssignmentsOn(bool on)
{
    if (!m_model)
        return;
    kelvast::CloudRouting routing = m_model->routing();
    routing.setAssignmentsToWork(on);
    write(routing);
}

void RoutingSheet::routingChanged()
{
    if (!m_model)
        return;
    const kelvast::CloudRouting now = m_model->routing();
    // Runs for every change the model reports, also one made outside this sheet. If the default
    // goes from private to both, the old routing is registered for undo and the new one becomes
    // m_shown, so the next change undoes to "both". An equal routing adds no undo step.
    if (now != m_shown) {
        // The model leaves out the changes its own undo and redo make.
        m_model->registerRoutingUndo(m_shown);
        m_shown = now;
    }
    // Also runs without a difference, which puts the controls back to what the model holds.
    showRouting();
}

double RoutingSheet::starChipOpacity() const
{
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_starRow->graphicsEffect());
    // Without an effect the row is drawn fully opaque, hence 1.0.
    return effect ? effect->opacity() : 1.0;
}

void RoutingSheet::showAdventuresTitle()
{
    // Without a model the wording of the solo mode is used.
    const kelvast::UsageMode mode = m_model ? m_model->usageMode() : kelvast::UsageMode::solo;
    m_adventuresTitle->setText(kelvast::ModeProfile::forMode(mode).words.adventures);
}

void RoutingSheet::showRouting()
{
    const kelvast::CloudRouting routing = m_model ? m_model->routing() : kelvast::CloudRouting::standard();
    // May be -1, in which case none of the default chips is selected.
    const int chosenDefault = routingOptionOf(realmOptions(), routing.defaultRealms);
    for (qsizetype i = 0; i < m_defaultChips.size(); ++i) {
        m_defaultChips[i]->setSelected(i == chosenDefault);
        m_defaultChips[i]->setAccessibleDescription(i == chosenDefault ? QStringLiteral("ausgewählt") : QString());
    }
    const std::optional<qint64> stars = routing.starsToWork();
    {
        // Setting the switch would otherwise emit toggled and run setStarsOn as if the user had
        // clicked: showing a stored threshold of 2 on a switch that is off would write 4 over it.
        const QSignalBlocker quiet(m_starsSwitch);
        m_starsSwitch->setChecked(stars.has_value());
    }
    m_starRow->setEnabled(stars.has_value());
    // The chips stay in place when the rule is off, disabled and at half opacity, so the line does
    // not jump.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_starRow->graphicsEffect()))
        effect->setOpacity(stars ? 1.0 : 0.5);
    for (qsizetype i = 0; i < m_starChips.size(); ++i) {
        // Chip indexes start at 0 and stars at 1, so a threshold of 4 selects the chip at index 3.
        // A value outside 1 to 5 selects none.
        const bool on = stars && *stars == i + 1;
        m_starChips[i]->setSelected(on);
        m_starChips[i]->setAccessibleDescription(on ? QStringLiteral("ausgewählt") : QString());
    }
    {
        // Blocked for the same reason as above: showing the state must not write it back through
        // setAssignmentsOn.
        const QSignalBlocker quiet(m_assignmentsSwitch);
        m_assignmentsSwitch->setChecked(routing.assignmentsToWork());
    }
    m_sentence->setText(routing.sentence());
    // The rows read their choice while painting and the list model reports no change for it, so
    // without this repaint the adventure chips would keep showing the old choice.
    m_list->viewport()->update();
}

} // namespace quorvel
