/*
 * Draws the two destination displays for a camera card: a well listing several target folders, and
 * a single line naming one trip with a menu to change it. Both read the card's data afresh from
 * the session model in refresh(), so whoever changes that data must call it again. A choice from
 * the menu goes through choose(), which hands the folder to the model and then redraws the line.
 * Naming a new adventure takes a longer path: the popover edits a pending name, and create() turns
 * it into a year/name folder, passes that to choose() and closes the popover.
 */
#include "Quorvel/Cards/CardTargets.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "core/GermanFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_cardtargets {

/// A symbol of `side` logical pixels in `colour`, not read by screen readers.
QLabel* targetSymbol(const QString& name, const QColor& colour, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, colour, side).pixmap(side, side));
    // The fixed width is larger than the 16 pixel symbols the rows pass in, so the texts of all
    // rows start at the same x position whatever the symbol's shape.
    label->setFixedWidth(18);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAccessibleName(QString());
    return label;
}

/// The last "/"-separated part of a folder (empty without one).
QString lastFolderPart(const QString& folder)
{
    // Index -1 counts from the end: "2024/Lofoten" gives "Lofoten", a text without a slash comes
    // back whole, and one ending in a slash gives an empty string.
    return folder.section(QLatin1Char('/'), -1);
}

// The fill colour is asked for on each paint rather than stored, so a repaint picks up the
// palette's current value.
void paintTargetWell(QWidget* widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedShape(QRectF(widget->rect()), 12), Palette::well());
}

} // namespace detail_cardtargets

using namespace detail_cardtargets;

// ---- CardTargets ------------------------------------------------------------

CardTargets::CardTargets(CardSessionModel* model, CardSession* session, QWidget* parent)
    : QWidget(parent), m_model(model), m_session(session)
{
    setObjectName(QStringLiteral("CardTargets"));
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(16, 12, 16, 12);
    m_stack->setSpacing(10);
    // Has to come after the layout is set up, because refresh() adds its row widgets to m_stack.
    refresh();
}

// Completes the model's rows with a title: that of the trip found for the folder, otherwise the
// folder's last part. Without a model or session the list is empty, which hides the widget in
// refresh().
QList<CardTargets::Row> CardTargets::rows() const
{
    if (!m_model || !m_session)
        return {};
    QList<Row> rows = m_model->cardTargetRows(*m_session);
    for (Row& row : rows) {
        const std::optional<kelvast::Trip> trip = m_model ? m_model->trip(row.folder) : std::nullopt;
        row.title = trip ? trip->title : lastFolderPart(row.folder);
    }
    return rows;
}

void CardTargets::refresh()
{
    const QList<Row> now = rows();
    // Equal rows keep their widgets. An empty list never returns here, because it has no row
    // widgets, and so reaches setVisible() below even on the first call.
    if (now == m_shown && !m_rowViews.isEmpty())
        return;
    m_shown = now;
    // Deleting a row widget also takes it out of m_stack and deletes its labels, so the new rows
    // are appended to an empty layout in the model's order.
    qDeleteAll(m_rowViews);
    m_rowViews.clear();
    for (const Row& row : now) {
        auto* view = new QWidget(this);
        auto* line = new QHBoxLayout(view);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(row.isOutside ? targetSymbol(QStringLiteral("calendar.badge.exclamationmark"),
                                                     Palette::inkMuted(), 16, view)
                                      : targetSymbol(QStringLiteral("mountain.2"), Palette::ink(), 16, view),
                        0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeLabel(row.title, Font::text(14, Font::Weight::semibold), Palette::ink(), view));
        QLabel* detail = makeLabel(row.detail(), Font::text(13), Palette::inkMuted(), view);
        detail->setWordWrap(true);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        // Title and detail are joined into one name so that a screen reader can announce the row
        // as a unit.
        view->setAccessibleName(row.title + QStringLiteral(", ") + row.detail());
        m_stack->addWidget(view);
        m_rowViews.append(view);
    }
    setVisible(!now.isEmpty());
}

void CardTargets::paintEvent(QPaintEvent*)
{
    if (!m_rowViews.isEmpty())
        paintTargetWell(this);
}

// ---- DestinationLine --------------------------------------------------------

DestinationLine::DestinationLine(CardSessionModel* model, CardSession* session, QWidget* parent)
    : QWidget(parent), m_model(model), m_session(session)
{
    setObjectName(QStringLiteral("DestinationLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(Symbols::icon(QStringLiteral("mountain.2"), Palette::ink(), 16).pixmap(16, 16));
    symbol->setAccessibleName(QString());
    row->addWidget(symbol);
    m_text = makeLabel(QString(), Font::text(14), Palette::ink(), this);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);

    m_change = new QToolButton(this);
    m_change->setText(QStringLiteral("Ändern"));
    m_change->setPopupMode(QToolButton::InstantPopup);
    m_change->setCursor(Qt::PointingHandCursor);
    m_change->setFont(Font::text(14, Font::Weight::medium));
    m_change->setAutoRaise(true);
    m_change->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; background: transparent; padding: 0; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }")
            .arg(Palette::css(Palette::accent())));
    m_menu = new QMenu(m_change);
    m_change->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &DestinationLine::fillMenu);
    row->addWidget(m_change, 0, Qt::AlignVCenter);
    // Both calls need the widgets made above: refresh() writes to m_text and m_change, fillMenu()
    // fills m_menu. Filling now means the menu has entries before it is first opened.
    refresh();
    fillMenu();
}

DestinationLine::~DestinationLine()
{
    // The popover's destroyed handler writes to members of this object. Deleting the popover here
    // runs it while those members still exist; left to the base class destructors, it could run
    // after they are gone.
    if (m_popover)
        delete m_popover.data();
}

// Makes a typed name usable as one folder level: slashes and colons become hyphens, then spaces,
// tabs and dots are cut from both ends only. " 2024/Lofoten. " becomes "2024-Lofoten", and "..."
// becomes empty, which create() refuses.
QString DestinationLine::cleanedName(const QString& name)
{
    QString cleaned = name;
    cleaned.replace(QLatin1Char('/'), QLatin1Char('-'));
    cleaned.replace(QLatin1Char(':'), QLatin1Char('-'));
    const auto trimmed = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('.');
    };
    qsizetype start = 0;
    qsizetype end = cleaned.size();
    while (start < end && trimmed(cleaned.at(start)))
        ++start;
    while (end > start && trimmed(cleaned.at(end - 1)))
        --end;
    return cleaned.mid(start, end - start);
}

// Takes the start of the range, or `now` without new shots, and converts it to the zone before
// reading the year. A first shot at 23:30 UTC on 31 December 2024 counts as 2025 in a zone one
// hour ahead.
int DestinationLine::year(const std::optional<kelvast::DateRange>& newShots, const QDateTime& now,
                          const QTimeZone& zone)
{
    const QDateTime first = newShots ? newShots->lower : now;
    return first.toTimeZone(zone).date().year();
}

QString DestinationLine::tripTitle() const
{
    if (!m_model || !m_session)
        return {};
    const QString folder = m_model->cardDestination(*m_session).tripFolder;
    if (m_model)
        if (const std::optional<kelvast::Trip> trip = m_model->trip(folder))
            return trip->title;
    // Covers a folder the model knows no trip for, so "2024/Lofoten" still reads as "Lofoten".
    return lastFolderPart(folder);
}

QString DestinationLine::text() const
{
    const qint64 count = m_model && m_session ? m_model->cardDestination(*m_session).newShots : 0;
    return (count == 1 ? QStringLiteral("Eine neue Datei kommt")
                       : kelvast::GermanFormat::number(count) + QStringLiteral(" neue Dateien kommen"))
        + QStringLiteral(" nach „") + tripTitle() + QStringLiteral("“");
}

QList<DestinationLine::MenuEntry> DestinationLine::menuEntries() const
{
    QList<MenuEntry> entries;
    if (!m_model || !m_session)
        return entries;
    // A suggestion is offered only if the model finds a trip for it; its divider is added with it,
    // so the menu doesn't start with a lone divider. The same trip may appear again further down,
    // since the list below doesn't filter it out.
    if (const std::optional<QString> suggested = m_model->cardDestination(*m_session).suggestedFolder)
        if (const std::optional<kelvast::Trip> trip = m_model->trip(*suggested)) {
            entries.append({trip->title + QStringLiteral(" (passt zum Datum)"), trip->folder});
            entries.append(MenuEntry{});
        }
    for (const kelvast::PlannedAdventure& planned : m_model->plannedAdventuresWithoutContent())
        entries.append({planned.title + QStringLiteral(" · noch leer"), planned.folder});
    const QList<kelvast::Trip> trips = m_model->trips();
    // At most the first ten trips are listed, in the order the model returns them.
    for (qsizetype i = 0; i < std::min<qsizetype>(trips.size(), 10); ++i) {
        const kelvast::Trip& trip = trips.at(i);
        entries.append(
            {trip.year ? trip.title + QStringLiteral(" · ") + QString::number(*trip.year) : trip.title, trip.folder});
    }
    entries.append(MenuEntry{});
    // The empty folder is the mark by which fillMenu() connects this entry to startNaming()
    // instead of choose().
    entries.append({QStringLiteral("Neues Abenteuer …"), QString()});
    return entries;
}

void DestinationLine::fillMenu()
{
    m_menu->clear();
    for (const MenuEntry& entry : menuEntries()) {
        // Must be tested before the folder, because a divider's folder is empty too and would
        // otherwise become a naming entry.
        if (entry.isDivider()) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(entry.title);
        if (entry.folder.isEmpty())
            connect(action, &QAction::triggered, this, &DestinationLine::startNaming);
        else
            connect(action, &QAction::triggered, this, [this, folder = entry.folder] { choose(folder); });
    }
}

void DestinationLine::choose(const QString& folder)
{
    if (!m_model || !m_session)
        return;
    m_model->chooseTripFolder(*m_session, folder);
    refresh();
}

// Called both by the field's textChanged and directly. The comparison stops the loop between the
// two and leaves the field alone while the user types. The button is enabled only while the
// cleaned name has something left.
void DestinationLine::setNewName(const QString& name)
{
    m_newName = name;
    if (m_field && m_field->text() != name)
        m_field->setText(name);
    if (m_create)
        m_create->setEnabled(!cleanedName(name).isEmpty());
}

QAbstractButton* DestinationLine::createButton() const
{
    return m_create;
}

void DestinationLine::startNaming()
{
    // Allows one popover at a time; a second call while it exists changes nothing.
    if (m_popover)
        return;
    m_naming = true;
    auto* popover = new Popover(this);
    m_popover = popover;
    QVBoxLayout* content = popover->contentLayout();
    auto* box = new QWidget(popover);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(12);
    stack->addWidget(makeLabel(QStringLiteral("Wohin ging es?"), Font::text(17, 600), Palette::ink(), box));
    m_field = new QLineEdit(box);
    m_field->setPlaceholderText(QStringLiteral("z. B. Lofoten"));
    m_field->setFixedWidth(240);
    m_field->setFont(Font::text(13));
    // A name left over from a popover closed without creating is offered again, as only create()
    // clears it.
    m_field->setText(m_newName);
    stack->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_create = new PrimaryButton(QStringLiteral("Anlegen"), box);
    row->addWidget(m_create);
    stack->addLayout(row);
    content->addWidget(box);
    // Sets the button's initial enabled state, so it has to follow the creation of m_create.
    setNewName(m_newName);
    connect(m_field, &QLineEdit::textChanged, this, &DestinationLine::setNewName);
    connect(m_field, &QLineEdit::returnPressed, this, &DestinationLine::create);
    connect(m_create, &QAbstractButton::clicked, this, &DestinationLine::create);
    // Runs however the popover goes away, so m_field and m_create don't dangle when it closes
    // without closePopover().
    connect(popover, &QObject::destroyed, this, [this] {
        m_naming = false;
        m_field = nullptr;
        m_create = nullptr;
    });
    popover->present();
    m_field->setFocus();
}

void DestinationLine::create()
{
    const QString name = cleanedName(m_newName);
    // Return in the field arrives here even while the button is disabled, so the empty name is
    // checked again.
    if (name.isEmpty() || !m_model || !m_session)
        return;
    const int shotYear =
        year(m_model->cardDestination(*m_session).newShotsDateRange, QDateTime::currentDateTimeUtc(), m_zone);
    // With first shots in 2024 and the name "Lofoten" the folder is "2024/Lofoten". cleanedName()
    // has removed any slash from the name, so it adds exactly one level below the year.
    choose(QString::number(shotYear) + QLatin1Char('/') + name);
    m_newName.clear();
    closePopover();
}

void DestinationLine::closePopover()
{
    m_naming = false;
    if (m_popover) {
        Popover* popover = m_popover;
        // Cleared before finish(), so setNewName() can't reach the two widgets while the popover
        // is closing.
        m_field = nullptr;
        m_create = nullptr;
        popover->finish();
    }
}

void DestinationLine::refresh()
{
    m_text->setText(text());
    m_change->setAccessibleName(QStringLiteral("Ändern"));
}

void DestinationLine::paintEvent(QPaintEvent*)
{
    paintTargetWell(this);
}

} // namespace quorvel
