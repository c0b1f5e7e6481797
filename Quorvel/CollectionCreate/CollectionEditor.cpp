/*
 * Edits a draft of a smart collection in a sheet and shows live how many recordings it fits. Row
 * callbacks and buttons change m_draft through the mutators, which pass through draftChanged() to
 * rebuild the rows where positions moved and to count again. The stores' facts are held in
 * m_context, which gatherFacts() refreshes and recount() copies, so facts are gathered before a
 * count that should see them. Both run their heavy part on m_pool and take the result back only if
 * its request number is still the newest. The collection is written to the store in save() and
 * removed in removeCollection(); cancelling drops the draft.
 */
#include "Quorvel/CollectionCreate/CollectionEditor.h"

#include "Quorvel/CollectionCreate/CollectionNames.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace quorvel {

using kelvast::CollectionRule;
using kelvast::RuleGroup;
using kelvast::SmartCollection;

namespace detail_collectioneditor {

/// A link with a leading symbol ("plus" before "Zeile hinzufügen").
class SymbolLink : public LinkButton {
public:
    SymbolLink(const QString& symbol, const QString& title, QWidget* parent)
        : LinkButton(title, false, parent), m_symbol(symbol)
    {}
    QSize sizeHint() const override
    {
        // Adds the symbol and the gap to the link's own size. A text of 100 by 10 asks for 117 by
        // 12.
        const QSize text = LinkButton::sizeHint();
        return {text.width() + symbolSide + gap, std::max(text.height(), symbolSide)};
    }

protected:
    // Paints symbol and text itself without calling the base, because the text has to start to the
    // right of the symbol. The 0.4 opacity for a disabled link covers both.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        const QRectF symbol(0, (height() - symbolSide) / 2.0, symbolSide, symbolSide);
        Symbols::paint(painter, symbol, m_symbol, labelColour());
        painter.setPen(labelColour());
        painter.setFont(font());
        painter.drawText(rect().adjusted(symbolSide + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    // sizeHint() and paintEvent() share these two values; if they parted, the text would be cut
    // off or stand away from its symbol.
    static constexpr int symbolSide = 12;
    static constexpr int gap = 5;
    QString m_symbol;
};

/// Every rule the editor adds starts as "Foto oder Video": "Video".
CollectionRule newRule()
{
    return CollectionRule::kind(kelvast::MediaChoice::video);
}

// True for a rule on adventure or stage whose text isn't filled in yet, which includes a value
// that holds no string at all. Rules on other fields are not judged here. cleaned() uses it to
// leave such rules out.
bool emptyText(const CollectionRule& rule)
{
    if (rule.field != CollectionRule::Field::adventure && rule.field != CollectionRule::Field::stage)
        return false;
    const QString* value = std::get_if<QString>(&rule.value);
    return !value || value->isEmpty();
}

} // namespace detail_collectioneditor

using namespace detail_collectioneditor;

// The two models are kept only as a pair: if either is null, both members become null. That is why
// the rest of the class tests m_model alone before using m_collections. Without them the sheet
// still edits its draft, over an empty context, and saving just closes it.
CollectionEditor::CollectionEditor(SelectionRequestModel* model, CollectionFactsModel* collections,
                                   SmartCollection draft, bool isNew, QWidget* parent)
    : QDialog(parent), m_model(collections ? model : nullptr), m_collections(model ? collections : nullptr),
      m_draft(std::move(draft)), m_isNew(isNew)
{
    // The count and the pickers' lists side by side; the pool waits for
    // them when the sheet goes.
    m_pool.setMaxThreadCount(2);
    setObjectName(QStringLiteral("CollectionEditor"));
    setWindowTitle(isNew ? QStringLiteral("Eigene Sammlung") : QStringLiteral("Regeln bearbeiten"));
    setFixedSize(sheetWidth, sheetHeight);
    Palette::fillWithPaper(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(14);

    const auto coloured = [](QLabel* label, const QColor& colour) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, colour);
        label->setPalette(colours);
    };
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(Font::text(19, 650.0));
    coloured(title, Palette::ink());
    stack->addWidget(title);
    auto* subtitle = new QLabel(
        QStringLiteral("Alle Zeilen müssen passen. Mit „oder“ reicht in einer Zeile eine der Regeln."), this);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    subtitle->setFont(Font::text(13, Font::Weight::regular));
    coloured(subtitle, Palette::inkMuted());
    stack->addWidget(subtitle);

    // The form scrolls when the lines outgrow the sheet; no background of its own.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Palette::fillWithPaper(scroll->viewport());
    auto* form = new QWidget(scroll);
    Palette::fillWithPaper(form);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);

    auto* nameForm = new QFormLayout;
    nameForm->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(m_draft.name, form);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("z. B. Beste Nachtclips"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    // textEdited reports typing but not setText(), so setName() can write to the field without
    // being called again.
    connect(m_name, &QLineEdit::textEdited, this, &CollectionEditor::setName);
    nameForm->addRow(QStringLiteral("Name"), m_name);
    column->addLayout(nameForm);

    auto* header = new QLabel(QStringLiteral("Regeln"), form);
    header->setObjectName(QStringLiteral("rulesHeader"));
    header->setTextFormat(Qt::PlainText);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    column->addWidget(header);

    m_rowsArea = new QWidget(form);
    m_rowsLayout = new QVBoxLayout(m_rowsArea);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    column->addWidget(m_rowsArea);

    m_addRow = new SymbolLink(QStringLiteral("plus"), QStringLiteral("Zeile hinzufügen"), form);
    m_addRow->setObjectName(QStringLiteral("addRow"));
    connect(m_addRow, &QAbstractButton::clicked, this, &CollectionEditor::addRow);
    column->addWidget(m_addRow, 0, Qt::AlignLeft);

    auto* countLine = new QHBoxLayout;
    countLine->setSpacing(12);
    m_countLabel = new QLabel(form);
    m_countLabel->setObjectName(QStringLiteral("count"));
    m_countLabel->setTextFormat(Qt::PlainText);
    m_countLabel->setFont(Font::text(13, Font::Weight::semibold));
    countLine->addWidget(m_countLabel, 0, Qt::AlignVCenter);
    countLine->addStretch(1);
    m_summary = new QLabel(form);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(Font::text(12, Font::Weight::regular));
    // The label's text has no say in the width, so a long summary can't push the form wider than
    // the sheet. elideSummary() cuts the text to whatever width the layout gives.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    coloured(m_summary, Palette::inkMuted());
    countLine->addWidget(m_summary, 3, Qt::AlignVCenter);
    column->addSpacing(4);
    column->addLayout(countLine);
    column->addStretch(1);
    scroll->setWidget(form);
    stack->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // A new collection isn't stored yet, so there is nothing to remove and m_remove isn't set
    // here.
    if (!isNew) {
        m_remove = new LinkButton(QStringLiteral("Sammlung entfernen"), true, this);
        m_remove->setObjectName(QStringLiteral("remove"));
        connect(m_remove, &QAbstractButton::clicked, this, &CollectionEditor::removeCollection);
        buttons->addWidget(m_remove, 0, Qt::AlignVCenter);
    }
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // An auto-default button in a dialog takes Return as its own click while it has the focus.
    // With this off, Return can reach keyPressEvent(), which saves.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QAbstractButton::clicked, this, &CollectionEditor::cancel);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_save = new PrimaryButton(isNew ? QStringLiteral("Anlegen") : QStringLiteral("Speichern"), this);
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QAbstractButton::clicked, this, &CollectionEditor::save);
    buttons->addWidget(m_save, 0, Qt::AlignVCenter);
    stack->addLayout(buttons);

    if (m_model) {
        // The count follows every store behind the facts; the pickers follow the adventures.
        m_collections->followCollectionFacts(this, [this] {
            // Facts first: recount() copies m_context, so the other order would count over the
            // facts from before the change.
            gatherFacts();
            recount();
        });
    }
    // The rows start with the choices known so far, which are still the initial ones here, and get
    // the gathered lists through setChoices() once the pool is done. The count needs m_context, so
    // it comes after gatherFacts().
    gatherFacts();
    rebuildRows();
    recount();
}

// The jobs work on copies and don't touch the editor. A job that is past its stop check runs on to
// its end, and the wait lasts until then.
CollectionEditor::~CollectionEditor()
{
    m_counting.cancel();
    m_gathering.cancel();
    m_pool.waitForDone();
}

// Rows made later get the same clock in rebuildRows(). The recount is needed because the summary
// is worded in the calendar's time zone.
void CollectionEditor::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    for (RuleRow* each : m_rows)
        each->setClock(m_now, m_calendar);
    recount();
}

// Flattens the groups into the order in which the rows stand. A group of two rules followed by a
// group of one gives (0,0), (0,1), (1,0). rebuildRows() fills m_rows in this order, so an index
// here is also an index there.
QList<RulePosition> CollectionEditor::rulePositions() const
{
    QList<RulePosition> positions;
    for (qsizetype g = 0; g < m_draft.groups.size(); ++g)
        for (qsizetype i = 0; i < m_draft.groups.at(g).anyOf.size(); ++i)
            positions.append({int(g), int(i)});
    return positions;
}

RuleRow* CollectionEditor::row(const RulePosition& position) const
{
    const qsizetype at = rulePositions().indexOf(position);
    // The position may be unknown, or the draft may already hold more rules than there are rows;
    // both give null.
    return at >= 0 && at < m_rows.size() ? m_rows.at(at) : nullptr;
}

// A new line is a new group with one rule. The groups must all fit, so a line narrows the
// collection, while addAlternative() widens one line.
void CollectionEditor::addRow()
{
    RuleGroup group({newRule()});
    group.skippedRules = 0;
    m_draft.groups.append(group);
    draftChanged(true);
}

void CollectionEditor::addAlternative(int group, int index)
{
    if (group < 0 || group >= m_draft.groups.size())
        return;
    QList<CollectionRule>& rules = m_draft.groups[group].anyOf;
    if (index < 0 || index >= rules.size())
        return;
    // Placed right behind the rule that asked. In a group [A, B], asking from index 0 gives [A,
    // new, B].
    rules.insert(index + 1, newRule());
    draftChanged(true);
}

void CollectionEditor::removeRule(int group, int index)
{
    if (group < 0 || group >= m_draft.groups.size())
        return;
    QList<CollectionRule>& rules = m_draft.groups[group].anyOf;
    if (index < 0 || index >= rules.size())
        return;
    rules.removeAt(index);
    // A line without rules would have no row through which it could be changed or removed, so the
    // group goes with its last rule. The reference `rules` is dead after this, and later groups
    // move up by one.
    if (rules.isEmpty())
        m_draft.groups.removeAt(group);
    draftChanged(true);
}

void CollectionEditor::setRule(const RulePosition& position, const CollectionRule& rule)
{
    if (position.group < 0 || position.group >= m_draft.groups.size())
        return;
    QList<CollectionRule>& rules = m_draft.groups[position.group].anyOf;
    // Equal rules end here. This stops the echo when a row that is given a rule reports that same
    // rule back, and it saves a count.
    if (position.index < 0 || position.index >= rules.size() || rules.at(position.index) == rule)
        return;
    rules[position.index] = rule;
    // When the change comes from the row itself, it already shows the rule and is left alone.
    // Another caller's change is pushed into the row.
    if (RuleRow* shown = row(position); shown && !(shown->rule() == rule))
        shown->setRule(rule);
    // Positions are unchanged, so the rows stay, and with them the focus in the row being edited.
    draftChanged(false);
}

// Doesn't go through draftChanged(): a new name starts no count and leaves the rows and the
// summary as they are.
void CollectionEditor::setName(const QString& name)
{
    if (name == m_draft.name)
        return;
    m_draft.name = name;
    // Skipped while the user types, since the field already has the text and setText() would send
    // the cursor to the end.
    if (m_name->text() != name)
        m_name->setText(name);
}

// What gets stored, as opposed to what is being edited; the draft itself isn't touched. The id is
// carried over by the copy. Lines [adventure without text, video] and [stage without text] become
// the single line [video], because a group left without rules is dropped. A blank name becomes
// "Sammlung".
SmartCollection CollectionEditor::cleaned(const SmartCollection& draft)
{
    SmartCollection copy = draft;
    const QString name = CollectionNames::trimmed(copy.name);
    copy.name = name.isEmpty() ? QStringLiteral("Sammlung") : name;
    QList<RuleGroup> groups;
    for (const RuleGroup& group : draft.groups) {
        QList<CollectionRule> kept;
        for (const CollectionRule& rule : group.anyOf)
            if (!emptyText(rule))
                kept.append(rule);
        if (kept.isEmpty())
            continue;
        RuleGroup rebuilt(kept);
        rebuilt.skippedRules = 0;
        groups.append(rebuilt);
    }
    copy.groups = groups;
    return copy;
}

void CollectionEditor::save()
{
    const SmartCollection stored = cleaned(m_draft);
    if (m_model) {
        // A failed write is told by the store; the sheet closes either way.
        m_collections->upsertCollection(stored);
        // Follows the write, so the sidebar is asked to select a collection that has already been
        // handed to the store.
        m_model->setRequestedSelection(SidebarSelection::collection(stored.id));
    }
    accept();
}

// Acts at once, without asking back. The selection then moves to today, as the collection it may
// have pointed to is being removed.
void CollectionEditor::removeCollection()
{
    if (m_model) {
        m_collections->removeCollection(m_draft.id);
        m_model->setRequestedSelection(SidebarSelection::today());
    }
    accept();
}

void CollectionEditor::cancel()
{
    reject();
}

QString CollectionEditor::countText(qsizetype count)
{
    // One takes the singular; zero and higher counts share the plural.
    if (count == 1)
        return QStringLiteral("Passt auf 1 Aufnahme");
    return QStringLiteral("Passt auf ") + kelvast::GermanFormat::number(count) + QStringLiteral(" Aufnahmen");
}

QString CollectionEditor::countLine() const
{
    // While a new count is running, this is still the line of the last finished one, and before
    // the first result it is empty.
    return m_countLabel->text();
}

QString CollectionEditor::summary() const
{
    return m_summaryText;
}

// Pass true when rules or groups were added or removed: the row callbacks hold fixed positions,
// which would otherwise point at the wrong rule. Pass false when a rule changed in place.
void CollectionEditor::draftChanged(bool structure)
{
    if (structure)
        rebuildRows();
    recount();
    readSizesIfNeeded(false);
}

void CollectionEditor::rebuildRows()
{
    // Rows go once the event that changed the lines has been handled: the
    // click that asked for it may come from one of them.
    for (RuleRow* old : m_rows) {
        // deleteLater() leaves the old row alive until the event loop runs again, so it is hidden
        // to keep it from showing beside its replacement.
        old->hide();
        old->deleteLater();
    }
    // Clears the layout's items, spacings included, while the old rows themselves are left to
    // deleteLater().
    emptyLayout(m_rowsLayout, HeldWidgets::kept);
    m_rows.clear();
    for (const RulePosition& position : rulePositions()) {
        const CollectionRule& rule = m_draft.groups.at(position.group).anyOf.at(position.index);
        // The row's callbacks may outlive the editor, so they go through a QPointer. They hold the
        // position by value, which stays right because a change in structure makes new rows.
        QPointer<CollectionEditor> editor(this);
        auto* made = new RuleRow(
            rule, position.index > 0, m_choices,
            [editor, position](const CollectionRule& changed) {
                if (editor)
                    editor->setRule(position, changed);
            },
            [editor, position] {
                if (editor)
                    editor->addAlternative(position.group, position.index);
            },
            [editor, position] {
                if (editor)
                    editor->removeRule(position.group, position.index);
            },
            m_rowsArea);
        // With neither a clock nor a calendar set, the row keeps its own defaults.
        if (m_now || m_calendar)
            made->setClock(m_now, m_calendar);
        // A little air between lines, none between the alternatives of one.
        if (position.group > 0 && position.index == 0)
            m_rowsLayout->addSpacing(6);
        m_rowsLayout->addWidget(made);
        m_rows.append(made);
    }
}

void CollectionEditor::gatherFacts()
{
    // The stores' facts now; the candidates and the pickers' lists (every
    // recording's stage and camera) are made on the pool, the newest request
    // winning. A count asked for before they are back makes its own.
    m_context = m_model ? m_collections->collectionContext(kelvast::CollectionContext::Making::deferred)
                        : kelvast::CollectionContext();
    m_gathering.cancel();
    // Marks the newest request. If request 4 finishes after 5 has started, the check below finds
    // 5, drops the result and leaves m_isGathering set for request 5 to clear.
    const int request = ++m_choicesRequest;
    m_isGathering = true;
    using Gathered = std::pair<RuleRow::Choices, kelvast::CollectionContext>;
    QFuture<Gathered> gathering = kelvast::runDetached(
        kelvast::TaskPriority::userInitiated,
        [context = m_context](const kelvast::DetachedStop& stop) mutable {
            if (stop.requested())
                return Gathered();
            // The context came with its making deferred, so it must be completed before its trips
            // are read. The lambda is mutable because this changes its own copy.
            context.complete();
            // Read before the context is moved into the result on the next line.
            RuleRow::Choices choices = RuleRow::Choices::of(context.trips);
            return Gathered(std::move(choices), std::move(context));
        },
        &m_pool);
    m_gathering = QFuture<void>(gathering);
    kelvast::whenFinished(this, gathering, [this, request](const QFuture<Gathered>& done) {
        if (request != m_choicesRequest || done.isCanceled() || done.resultCount() == 0)
            return;
        m_isGathering = false;
        const Gathered gathered = done.result();
        // The same facts, made whole.
        m_context = gathered.second;
        const RuleRow::Choices& choices = gathered.first;
        // Unchanged lists are not handed to the rows, so a change in the stores that adds no new
        // choice leaves the pickers alone.
        if (choices == m_choices)
            return;
        m_choices = choices;
        for (RuleRow* each : m_rows)
            each->setChoices(m_choices);
    });
}

void CollectionEditor::recount()
{
    ++m_recounts;
    // The summary is worded from the draft right here, so it is up to date at once, while the
    // number follows when the pool is done.
    m_summaryText = m_calendar ? m_draft.summary(m_calendar->timeZone()) : m_draft.summary();
    m_summary->setToolTip(m_summaryText);
    elideSummary();

    // A pass over every recording: on the pool, over copies of the draft and
    // the facts. A newer request takes over; one not yet started never runs.
    m_counting.cancel();
    // Taken after the older count is cancelled. Its result could still arrive, and the number is
    // what keeps it from overwriting a newer one.
    const int request = ++m_request;
    m_isCounting = true;
    QFuture<qsizetype> counting = kelvast::runDetached(
        kelvast::TaskPriority::userInitiated,
        [draft = m_draft, context = m_context](const kelvast::DetachedStop& stop) mutable -> qsizetype {
            if (stop.requested())
                return 0;
            // Works on this job's copy. If the gathering is back, the copy was taken from a
            // context already made whole; if not, it is completed here.
            context.complete();
            return draft.count(context);
        },
        &m_pool);
    m_counting = QFuture<void>(counting);
    kelvast::whenFinished(this, counting, [this, request](const QFuture<qsizetype>& done) {
        if (request != m_request || done.isCanceled() || done.resultCount() == 0)
            return;
        m_isCounting = false;
        m_count = done.result();
        m_countLabel->setText(countText(m_count));
        // Sent for the newest count only, once the number and its label are both set.
        emit counted();
    });
}

// Cuts the text to the label's present width. Before the first layout that width means little, so
// showing and resizing the sheet call it again; the full text stays in the tooltip and in
// summary().
void CollectionEditor::elideSummary()
{
    const int width = std::max(0, m_summary->width());
    m_summary->setText(m_summary->fontMetrics().elidedText(m_summaryText, Qt::ElideRight, width));
}

void CollectionEditor::readSizesIfNeeded(bool opening)
{
    const bool needs = m_draft.needsDimensions();
    // Reads when the need arises, not on each change. With an orientation rule in the draft,
    // opening reads; a further rule doesn't; removing the orientation rule and adding it again
    // reads once more.
    const bool turnedOn = needs && (opening || !m_neededSizes);
    // Recorded before the early return, so the next call compares against this draft even when
    // nothing was read.
    m_neededSizes = needs;
    if (!turnedOn || !m_model)
        return;
    // Forced: the editor counts orientation rules even when no stored
    // collection needs sizes. The store reads each library state once.
    m_collections->readPixelSizes();
}

void CollectionEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the opening read belongs to the first time.
    if (!m_opened) {
        m_opened = true;
        readSizesIfNeeded(true);
    }
    elideSummary();
}

void CollectionEditor::paintEvent(QPaintEvent*)
{
    // The sheet's own paper under every edge, whatever palette the window
    // that shows it hands down.
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

void CollectionEditor::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    elideSummary();
}

void CollectionEditor::keyPressEvent(QKeyEvent* event)
{
    // Return saves wherever the focus is; Escape cancels (the dialog's own).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button, so a disabled one would block the key as it blocks the mouse.
        // Returning here keeps QDialog from handling Return a second time through its default
        // button.
        m_save->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quorvel
