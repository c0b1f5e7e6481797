/*
 * Shows one camera card as a window-modal sheet and turns the user's clicks into work on that
 * card. The model computes a CardSheetState, CardSheetContent lays it out, and CardSheet connects
 * the two. Change notices from the sessions or the model lead to a scheduled refresh, which
 * fetches a new state and hands it to the content. Clicks take the opposite path: the content
 * emits performRequested with an action kind, and CardSheet carries it out and refreshes at once.
 * The content therefore holds no reference to the model and can be driven by any state passed to
 * setState.
 */
#include "Quorvel/Cards/CardSheet.h"

#include "Quorvel/Cards/CardTargets.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_cardsheet {

using Kind = CardSheetState::Action::Kind;
using Mark = CardSheetState::ChecklistItem::Mark;

QLabel* sheetSymbol(const QString& name, const QColor& colour, int side, QWidget* parent)
{
    // The parent owns the returned label. Colour and size are baked into the pixmap, so a
    // different mark needs a new label.
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, colour, side).pixmap(side, side));
    label->setAccessibleName(QString());
    return label;
}

/// A widget with a 1 px hairline along its top or bottom edge.
class RuledBox : public QWidget {
public:
    RuledBox(bool top, QWidget* parent) : QWidget(parent), m_top(top) {}
    // Read at paint time, so it is set before the box first appears; changing it later needs an
    // update() to become visible.
    bool showsRule = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!showsRule)
            return;
        QPainter painter(this);
        // Rows count from 0, so in a box 40 px high the bottom rule lies at y = 39.
        const int y = m_top ? 0 : height() - 1;
        painter.fillRect(QRect(0, y, width(), 1), Palette::hairline());
    }

private:
    bool m_top;
};

/// The paper box of the checklist with the design system's hairline edge.
class ChecklistBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 12, Palette::paper());
    }
};

/// The label of a text that may be absent.
void showSheetText(QLabel* label, const std::optional<QString>& text)
{
    // An absent text also clears the label, so no words from an earlier state stay behind in the
    // hidden widget.
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace detail_cardsheet

using namespace detail_cardsheet;

// ---- CardChecklist ------------------------------------------------------------

QString CardChecklist::footnoteText()
{
    return QStringLiteral("Stehen alle drei Haken, ist die Karte frei. Formatieren tust du sie dann in der Kamera.");
}

// Builds the frame alone: the box stays without rows until setItems fills it, and the footnote
// stands below the box, outside its border.
CardChecklist::CardChecklist(QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    m_box = new ChecklistBox(this);
    m_boxLayout = new QVBoxLayout(m_box);
    m_boxLayout->setContentsMargins(12, 0, 12, 0);
    m_boxLayout->setSpacing(0);
    stack->addWidget(m_box);
    m_footnote = makeLabel(footnoteText(), Font::text(12), Palette::inkMuted(), this);
    m_footnote->setWordWrap(true);
    stack->addWidget(m_footnote);
}

// Rebuilds the rows from scratch whenever the list differs from the shown one. No pointer to a row
// may be kept across a call, since the old rows are deleted here.
void CardChecklist::setItems(const QList<CardSheetState::ChecklistItem>& items)
{
    // An unchanged list leaves the rows alone, which keeps a running spinner from starting over at
    // each refresh of the sheet.
    if (items == m_items && !m_rows.isEmpty())
        return;
    // Must be read before the rows are cleared below, or every rebuild would count as the first
    // and replay the entrance. After an empty list the next filled one counts as first again.
    const bool first = m_rows.isEmpty();
    m_items = items;
    // Deleting a widget also takes it out of its layout, so m_boxLayout needs no separate
    // clean-up. The list still holds the dead pointers until clear().
    qDeleteAll(m_rows);
    m_rows.clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CardSheetState::ChecklistItem& item = items.at(i);
        auto* row = new RuledBox(false, m_box);
        // The rule separates rows, so the last one has none: with three items, rows 0 and 1 draw
        // it and row 2 leaves the edge to the box.
        row->showsRule = i + 1 < items.size();
        row->setMinimumHeight(40);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(12);
        QWidget* mark = nullptr;
        switch (item.mark) {
        case Mark::done:
            mark = sheetSymbol(QStringLiteral("checkmark.circle.fill"), Palette::ok(), 16, row);
            break;
        case Mark::running:
            mark = new ActivitySpinner(14, row);
            break;
        case Mark::open:
            mark = sheetSymbol(QStringLiteral("circle"), Palette::inkFaint(), 16, row);
            break;
        }
        // The symbols are 16 px wide and the spinner 14; one fixed width of 18 makes the titles of
        // all rows start at the same x.
        mark->setFixedWidth(18);
        line->addWidget(mark);
        QLabel* title = makeLabel(item.title, Font::text(14, Font::Weight::medium), Palette::ink(), row);
        // The title keeps its natural width, and the detail, added with stretch 1, gets the rest
        // of the row.
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        line->addWidget(title);
        line->addSpacing(16);
        // A long detail ("… Byte für Byte vergleichen") wraps at the right
        // edge instead of being cut off.
        QLabel* detail = makeLabel(item.detail, Font::figures(12), Palette::inkMuted(), row);
        detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        detail->setWordWrap(true);
        line->addWidget(detail, 1);
        // Joins title and detail, so a screen reader can announce the row as one element.
        row->setAccessibleName(item.title + QStringLiteral(", ") + item.detail);
        m_boxLayout->addWidget(row);
        m_rows.append(row);
        // The rows enter one after another the first time the box shows.
        if (first)
            new StaggeredAppear(row, int(i));
    }
}

// ---- CardSheetContent -----------------------------------------------------------

std::pair<QString, int> CardSheetContent::pillOf(const CardSheetState& state)
{
    // The order of the tests is the rule: free wins over running work, and running work wins over
    // a problem. A state with both progress and a problem therefore reads "sichert", and the alert
    // style appears once the work has stopped.
    if (state.isFree)
        return {QStringLiteral("frei"), int(StatusPill::Style::ok)};
    // Tests whether a progress value is present, not its size, so a run standing at 0.0 already
    // counts as running.
    if (state.progress || state.isWorking)
        return {QStringLiteral("sichert"), int(StatusPill::Style::running)};
    // The same words serve two styles, which is why setState compares the style as well as the
    // text.
    return {QStringLiteral("noch nicht frei"),
            int(state.problem ? StatusPill::Style::alert : StatusPill::Style::neutral)};
}

// Builds every part once, with empty texts; setState later fills, shows or hides them. Just the
// pill and the action button are replaced by new widgets while the sheet lives.
CardSheetContent::CardSheetContent(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CardSheetContent"));
    setFixedWidth(580);
    auto* sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);

    // Header.
    auto* header = new RuledBox(false, this);
    m_header = header;
    header->setFixedHeight(52);
    m_headerRow = new QHBoxLayout(header);
    m_headerRow->setContentsMargins(24, 0, 12, 0);
    m_headerRow->setSpacing(8);
    m_headerRow->addWidget(sheetSymbol(QStringLiteral("sdcard"), Palette::inkMuted(), 13, header));
    m_kicker = makeLabel(QString(), Font::text(13, Font::Weight::semibold), Palette::ink(), header);
    m_kicker->setMinimumWidth(60);
    // With the Ignored policy a long card name cannot press the pill and the close button out of
    // the header. The label takes the space left over, down to its minimum of 60.
    m_kicker->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_kicker->setAccessibleDescription(QStringLiteral("Überschrift"));
    m_headerRow->addWidget(m_kicker, 1);
    m_pill = new StatusPill(QStringLiteral("noch nicht frei"), StatusPill::Style::neutral, std::nullopt, false, header);
    m_headerRow->addWidget(m_pill);
    m_headerRow->addSpacing(16);
    auto* close = new ToolbarIconButton(QStringLiteral("xmark"), QStringLiteral("Schließen"), 28, header);
    close->setTint(Palette::accent());
    close->setToolTip(QStringLiteral("Schließen (Esc)"));
    m_close = close;
    m_headerRow->addWidget(close);
    connect(close, &QAbstractButton::clicked, this, &CardSheetContent::closeRequested);
    sheet->addWidget(header);

    // Body.
    auto* body = new QWidget(this);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(24, 24, 24, 0);
    // No common spacing here: each optional part carries its gap as a margin inside its own box,
    // so hiding the box removes the gap with it.
    stack->setSpacing(0);
    m_trailBox = new QWidget(body);
    auto* trailLayout = new QVBoxLayout(m_trailBox);
    trailLayout->setContentsMargins(0, 0, 0, 24);
    m_trail = new TrailView(kelvast::Trail{}, TrailView::Size::medium, std::nullopt, {}, m_trailBox);
    trailLayout->addWidget(m_trail);
    stack->addWidget(m_trailBox);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_sentence = makeLabel(QString(), kerned(Font::text(19, 600), -0.3), Palette::ink(), body);
    m_sentence->setWordWrap(true);
    texts->addWidget(m_sentence);
    m_detail = makeLabel(QString(), Font::text(14), Palette::inkMuted(), body);
    m_detail->setWordWrap(true);
    texts->addWidget(m_detail);
    m_problemRow = new QWidget(body);
    auto* problemLine = new QHBoxLayout(m_problemRow);
    problemLine->setContentsMargins(0, 0, 0, 0);
    problemLine->setSpacing(6);
    problemLine->addWidget(
        sheetSymbol(QStringLiteral("exclamationmark.triangle.fill"), Palette::alert(), 13, m_problemRow), 0,
        Qt::AlignTop);
    m_problem = makeLabel(QString(), Font::text(13), Palette::alert(), m_problemRow);
    m_problem->setWordWrap(true);
    problemLine->addWidget(m_problem, 1);
    texts->addWidget(m_problemRow);
    stack->addLayout(texts);

    m_progressBox = new QWidget(body);
    auto* progressLine = new QHBoxLayout(m_progressBox);
    progressLine->setContentsMargins(0, 16, 0, 0);
    // Bar and spinner share one box and one place; setState shows the bar when a fraction is known
    // and the spinner when work runs without one.
    m_progress = new ProgressTrack(0, Palette::ok(), m_progressBox);
    progressLine->addWidget(m_progress, 1);
    m_spinner = new ActivitySpinner(16, m_progressBox);
    progressLine->addWidget(m_spinner, 0, Qt::AlignLeft);
    stack->addWidget(m_progressBox);

    m_checklistBox = new QWidget(body);
    auto* checklistLine = new QVBoxLayout(m_checklistBox);
    checklistLine->setContentsMargins(0, 16, 0, 0);
    m_checklist = new CardChecklist(m_checklistBox);
    checklistLine->addWidget(m_checklist);
    stack->addWidget(m_checklistBox);

    m_destination = new QVBoxLayout;
    m_destination->setContentsMargins(0, 0, 0, 0);
    m_destination->setSpacing(0);
    stack->addLayout(m_destination);
    sheet->addWidget(body);
    sheet->addSpacing(24);
    // Takes up the spare height when the sheet is taller than its content, which keeps the footer
    // at the bottom edge.
    sheet->addStretch(1);

    // Footer.
    auto* footer = new RuledBox(true, this);
    m_footer = footer;
    footer->setMinimumHeight(72);
    m_footerRow = new QHBoxLayout(footer);
    m_footerRow->setContentsMargins(24, 16, 24, 16);
    m_footerRow->setSpacing(12);
    auto* report = new LinkButton(QStringLiteral("Sicherungsbericht"), false, footer);
    report->setToolTip(QStringLiteral("Jede Datei der Karte mit Größe, Prüfsumme, Zeit und Orten"));
    m_report = report;
    m_footerRow->addWidget(report);
    // The stretch keeps the report link on the left. setAction appends its button behind it, so
    // that button lands at the right edge.
    m_footerRow->addStretch(1);
    connect(report, &QAbstractButton::clicked, this, [this] { emit performRequested(Kind::showReport); });
    sheet->addWidget(footer);

    setAccessibleName(QStringLiteral("Karte"));
}

// Applies a whole state; nothing of the earlier one has to be reset by the caller. Parts whose
// change would be visible as a restart, such as the pill, the trail and the action button, are
// touched only when their value differs.
void CardSheetContent::setState(const CardSheetState& state)
{
    // Compared before m_state is overwritten. The first state never counts as a change, so the
    // sheet opens without a fade.
    const bool sentenceMoved = m_hasState && state.sentence != m_state.sentence;
    m_state = state;
    m_hasState = true;

    // The kicker takes what the header leaves: margins, symbol, pill, gaps and the close button.
    const int room = 580 - 24 - 12 - 13 - 3 * 8 - 16 - 28 - m_pill->sizeHint().width();
    m_kicker->setText(QFontMetrics(m_kicker->font()).elidedText(state.kicker, Qt::ElideMiddle, std::max(room, 60)));
    // The label may show a text shortened in the middle, so the tooltip and the accessible name
    // carry the full one.
    m_kicker->setToolTip(state.kicker);
    m_kicker->setAccessibleName(state.kicker);
    const auto [pillText, pillStyle] = pillOf(state);
    if (m_pill->text() != pillText || int(m_pill->style()) != pillStyle) {
        auto* pill = new StatusPill(pillText, StatusPill::Style(pillStyle),
                                    state.isFree ? std::optional<QString>(QStringLiteral("checkmark")) : std::nullopt,
                                    false, m_header);
        // replaceWidget puts the new pill in the old one's place and returns the old layout item,
        // which now belongs to the caller. The old pill itself is not deleted by that call, hence
        // the second delete.
        delete m_headerRow->replaceWidget(m_pill, pill);
        delete m_pill;
        m_pill = pill;
    }

    // Trail and checklist exclude each other: a state with a checklist hides the trail. The trail
    // is still kept up to date while hidden.
    m_trailBox->setVisible(!state.checklist.has_value());
    if (!(m_trail->trail() == state.trail))
        m_trail->setTrail(state.trail, std::nullopt);

    m_sentence->setText(state.sentence);
    if (sentenceMoved && m_sentence->isVisible())
        fadeWidget(m_sentence, 0.0, 1.0);
    showSheetText(m_detail, state.detail);
    m_problem->setText(state.problem.value_or(QString()));
    m_problemRow->setVisible(state.problem.has_value());

    // The fraction first: a bar that comes back for another run starts
    // where that run is.
    if (state.progress)
        m_progress->setFraction(*state.progress);
    m_progress->setVisible(state.progress.has_value());
    m_spinner->setVisible(!state.progress && state.isWorking);
    m_progressBox->setVisible(state.progress.has_value() || state.isWorking);

    m_checklistBox->setVisible(state.checklist.has_value());
    if (state.checklist)
        m_checklist->setItems(*state.checklist);

    // The footer link gives way when the main button already opens the report, so the same action
    // is not offered twice.
    m_report->setVisible(state.showsReport && !(state.action && state.action->kind == Kind::showReport));
    setAction(state.action);
}

// Swaps the footer's main button for one matching the action, or removes it when there is none.
void CardSheetContent::setAction(const std::optional<CardSheetState::Action>& action)
{
    // Keeping the button for an equal action preserves its focus and pressed state through the
    // frequent refreshes.
    if (action == m_shownAction && (m_action != nullptr) == action.has_value())
        return;
    m_shownAction = action;
    if (m_action) {
        m_footerRow->removeWidget(m_action);
        // Deferred deletion is required: a click on this button runs perform, refresh and setState
        // and ends up here while the button is still emitting its signal. hide() makes it vanish
        // until the event loop deletes it.
        m_action->deleteLater();
        m_action->hide();
        m_action = nullptr;
    }
    if (!action)
        return;
    QAbstractButton* button = action->isQuiet
        ? static_cast<QAbstractButton*>(new SecondaryButton(action->title, m_footer))
        : static_cast<QAbstractButton*>(new PrimaryButton(action->title, m_footer));
    button->setObjectName(action->isQuiet ? QStringLiteral("quietAction") : QStringLiteral("defaultAction"));
    // Copied into the lambda, because the action is a reference that may be gone by the time of
    // the click.
    const Kind kind = action->kind;
    connect(button, &QAbstractButton::clicked, this, [this, kind] { emit performRequested(kind); });
    m_footerRow->addWidget(button);
    m_action = button;
}

void CardSheetContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

// ---- CardSheet ----------------------------------------------------------------------

CardSheet::Environment CardSheet::Environment::standard()
{
    return Environment{StepEnvironment::standard(), CardReportView::Environment::standard()};
}

CardSheet::CardSheet(CardRoadModel* model, CardSessionModel* sessions, const SetupFaces& setup, CardSession* session,
                     QWidget* parent, Environment environment)
    : QDialog(parent), m_model(model), m_sessions(sessions), m_setupModel(setup), m_session(session),
      m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("CardSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Karte"));
    Palette::fillWithPaper(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog follows the size hint of its content, so it grows and shrinks as parts are shown
    // or hidden, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_content = new CardSheetContent(this);
    m_content->setMinimumHeight(320);
    layout->addWidget(m_content);
    // Without all three objects the destination parts are not created; m_line and m_targets are
    // therefore tested before use in refresh.
    if (m_model && m_sessions && m_session) {
        m_line = new DestinationLine(m_sessions, m_session, m_content);
        m_targets = new CardTargets(m_sessions, m_session, m_content);
        for (QWidget* part : {static_cast<QWidget*>(m_line), static_cast<QWidget*>(m_targets)}) {
            // The holder carries the 16 px gap above its part. refresh shows and hides the holder
            // through parentWidget(), so each part must stay its direct child.
            auto* holder = new QWidget(m_content);
            auto* spaced = new QVBoxLayout(holder);
            spaced->setContentsMargins(0, 16, 0, 0);
            spaced->addWidget(part);
            holder->setObjectName(part->objectName() + QStringLiteral("Holder"));
            m_content->destinationLayout()->addWidget(holder);
        }
    }
    connect(m_content, &CardSheetContent::closeRequested, this, &QDialog::reject);
    connect(m_content, &CardSheetContent::performRequested, this, &CardSheet::perform);
    watch();
    // The first state is applied directly, so the sheet is already filled when it is shown.
    refresh();
}

CardSheet::~CardSheet() = default;

void CardSheet::watch()
{
    if (!m_model || !m_session)
        return;
    // The session goes with its card: the sheet closes.
    if (m_sessions)
        m_sessions->followCardSession(
            m_session, this, [this] { scheduleRefresh(); }, [this] { reject(); });
    m_model->connectCardSheetChanges(this, [this] { scheduleRefresh(); });
}

void CardSheet::scheduleRefresh()
{
    // Merges bursts: ten change notices within one pass of the event loop lead to a single
    // refresh.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh(), so a change reported during the refresh schedules another one
        // instead of being lost.
        m_refreshPending = false;
        refresh();
    });
}

void CardSheet::refresh()
{
    if (!m_model || !m_session)
        return;
    const CardSheetState state = m_model->cardSheetState(*m_session);
    m_content->setState(state);
    if (m_line) {
        m_line->refresh();
        m_line->parentWidget()->setVisible(state.showsDestination);
    }
    if (m_targets) {
        // The rows are brought up to date first, since the next line hides the holder when there
        // are none. While the state shows no targets, this work is skipped.
        if (state.showsTargets)
            m_targets->refresh();
        m_targets->parentWidget()->setVisible(state.showsTargets && !m_targets->rowViews().isEmpty());
    }
}

void CardSheet::perform(CardSheetState::Action::Kind kind)
{
    switch (kind) {
    case Kind::secure:
        if (m_model && m_session)
            m_model->secureCard(*m_session);
        break;
    case Kind::cancel:
        if (m_session) {
            if (m_sessions)
                m_sessions->cancelCardWork(*m_session);
        }
        break;
    case Kind::chooseLibrary:
        setSetup(SetupSheet::library());
        break;
    case Kind::setUpBackup:
        setSetup(SetupSheet::backup());
        break;
    case Kind::showReport:
        showReport();
        break;
    case Kind::close:
        reject();
        break;
    }
    // Runs after every kind, so the sheet reflects the action at once and does not wait for a
    // change notice.
    refresh();
}

// Single entry for opening, switching and closing the setup sheet; an absent value stands for no
// setup.
void CardSheet::setSetup(const std::optional<SetupSheet>& setup)
{
    if (setup == m_setup)
        return;
    // Stored before presenting, because the callback below leads back into this method and the
    // equality test above must then see the current value.
    m_setup = setup;
    // The setup sheet stands over this sheet; a change of case swaps it
    // inside the same presentation.
    presentSetupSheet(
        m_setupDialog, m_setup, m_setupModel.faces(), this,
        [this](const std::optional<SetupSheet>& next) { setSetup(next); }, m_environment.setup);
}

void CardSheet::showReport()
{
    // While a report view is held, a further request does nothing, so reports do not stack up.
    if (!m_model || !m_session || m_reportView)
        return;
    // The report is computed once, at this moment; work that goes on afterwards does not alter the
    // open view.
    auto* view = new CardReportView(m_model->cardReport(*m_session), this, m_environment.report);
    view->setWindowModality(Qt::WindowModal);
    view->setAttribute(Qt::WA_DeleteOnClose);
    m_reportView = view;
    // open() returns immediately, so the card sheet keeps receiving changes and refreshing
    // underneath the report.
    view->open();
}

void CardSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return presses only a main button that is not quiet.
        const std::optional<CardSheetState::Action>& action = state().action;
        if (action && !action->isQuiet)
            perform(action->kind);
        // Return is consumed even when no action runs. Passed on, QDialog would click its default
        // button, which could trigger a quiet action. Other keys, such as Esc to close, go on to
        // QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quorvel
