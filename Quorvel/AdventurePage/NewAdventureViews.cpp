/*
 * Two widgets carry an adventure from its first planning to a page that waits for recordings. In
 * the sheet, each setter stores an entry, marks its step as answered in the stepper's trail and
 * updates the controls on screen; pages are built from the stored entries, so they can be made
 * again. create() turns those entries into a plan, records it, moves the window's selection and
 * closes, with the team connection started last. The page takes the planned adventure as a value
 * and rebuilds its card row when the cards in reach change. Both check their models for null and
 * then show less or do nothing.
 */
#include "Quorvel/AdventurePage/NewAdventureViews.h"

#include "Quorvel/AssignmentViews/AssignmentWiring.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/QuickDate.h"
#include "core/RelativePath.h"
#include "glance/CardName.h"
#include "library/NewAdventureFlow.h"
#include "platform/FileReveal.h"
#include "workflow/WorkflowStage.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_newadventureviews {

// Shown alone when create() finds no plan or no ready library, and after "Nicht angelegt: " when
// the planner throws.
const QString unreachable = QStringLiteral("Die Bibliothek ist gerade nicht erreichbar.");
/// How long the team connection waits for the sheet to have gone.
constexpr int connectDelayMs = 450;

/// A column aligned leading with the given spacing.
QVBoxLayout* leadingColumn(QWidget* widget, int spacing)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // The alignment belongs to the layout itself, so the column keeps its ideal size in the top
    // left corner instead of spreading over the page. makeSummit() takes the vertical half back.
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return column;
}

/// Deletes what the layout holds, widgets and all.
/// Header and trail side by side (centred, 32 apart, the trail at the
/// trailing end) while both fit at their ideal widths; otherwise the header
/// above the trail, 24 apart, both leading.
class HeaderFit : public QWidget {
public:
    HeaderFit(QWidget* header, QWidget* trail, QWidget* parent)
        : QWidget(parent), m_header(header), m_trail(trail), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        // The stretch between the two widgets pushes the trail to the far end of a row. Adding
        // both to the layout also makes them children of this widget, which matters because the
        // page creates them without a parent.
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(header);
        m_layout->addStretch(1);
        m_layout->addWidget(trail);
        setMaximumWidth(MediaPageHeader::maximumContentWidth);
        arrange(true);
    }
    bool isRow() const { return m_layout->direction() == QBoxLayout::LeftToRight; }
    /// Narrow enough for the column, whichever way it stands now.
    QSize minimumSizeHint() const override
    {
        // A row's own minimum is the sum of both widths, and a parent layout that respects it
        // would never make this widget narrow enough to turn into a column. So the wider of the
        // two counts: a header minimum of 200 and a trail of 300 give 300, not 532. The trail
        // enters with its ideal width because its size policy is fixed.
        const int width = std::max(m_header->minimumSizeHint().width(), m_trail->sizeHint().width());
        return QSize(width, QWidget::minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The test uses ideal widths and not the present direction, so turning the layout cannot
        // change the answer and set off a flicker between both forms. With a header of 400 and a
        // trail of 300 the limit is 400 + 32 + 300 = 732: at 732 it is a row, at 731 a column.
        const int needed = m_header->sizeHint().width() + rowSpacing + m_trail->sizeHint().width();
        arrange(event->size().width() >= needed);
    }

private:
    static constexpr int rowSpacing = 32;
    static constexpr int columnSpacing = 24;
    void arrange(bool row)
    {
        // Turning reuses the same layout items; only direction, spacing and alignment change. Both
        // alignments must be set again each time, since centring vertically is meant for the row
        // and would leave the column's items without their left edge.
        m_layout->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_layout->setSpacing(row ? rowSpacing : columnSpacing);
        const Qt::Alignment alignment = row ? Qt::AlignVCenter : Qt::AlignLeft;
        m_layout->setAlignment(m_header, alignment);
        m_layout->setAlignment(m_trail, alignment);
    }
    QWidget* m_header;
    QWidget* m_trail;
    QBoxLayout* m_layout;
};

} // namespace detail_newadventureviews

using namespace detail_newadventureviews;

// ---- NewAdventureSheet ---------------------------------------------------------

NewAdventureSheet::NewAdventureSheet(const AdventureFaces& faces, AdventurePlansModel* plans, QWidget* parent)
    : QDialog(parent), m_model(faces), m_library(faces.adventure ? faces.library : nullptr), m_plans(plans)
{
    // The library is taken over only together with an adventure model. Without one it is null, and
    // plan(), suggestions() and libraryProblem() all answer with nothing.
    setObjectName(QStringLiteral("NewAdventureSheet"));
    const kelvast::ModeProfile shown = profile();
    setWindowTitle(shown.words.newAdventure);
    // The team question is answered from the start ("Allein").
    kelvast::StepTrail trail(kelvast::NewAdventureFlow::steps(shown.shows(kelvast::ModeProfile::Area::team)),
                             QStringLiteral("Fertig"), {QStringLiteral("team")});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog follows the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_stepper = new StepperSheet(
        shown.words.newAdventure, trail, shown.words.adventure + QStringLiteral(" anlegen"),
        QStringLiteral("Passt das so?"), sheetWidth, sheetHeight,
        [this](const std::optional<kelvast::StepTrail::Step>& step) { return makeContent(step); }, this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &QDialog::reject);
    connect(m_stepper, &StepperSheet::finishRequested, this, &NewAdventureSheet::create);
    // Folder, state and access each bear on the problem line, and the folder also on the summit,
    // whose "Ordner" row and blocked note come from plan(). While the summit is not shown,
    // fillSummit() returns at once.
    if (LibraryReadingsModel* library = m_library) {
        const auto changed = [this] {
            refreshProblem();
            fillSummit();
        };
        library->connectFolderChanges(this, changed);
        library->connectStateChanges(this, changed);
        library->connectNeedsAccessChanges(this, changed);
    }
    // Shows a library that is already offline when the sheet opens, without waiting for a change
    // to be reported.
    refreshProblem();
}

void NewAdventureSheet::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    // Everything that depends on today or on the calendar is renewed here: the picker, the
    // period's label, the suggestions and the summit. Parts whose step is not on screen are null
    // and are skipped.
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    if (m_rangePicker)
        m_rangePicker->setClock(m_now, m_calendar);
    refreshRange();
    fillSuggestions();
    fillSummit();
}

QDateTime NewAdventureSheet::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime();
}

kelvast::Calendar NewAdventureSheet::calendar() const
{
    return m_calendar ? *m_calendar : kelvast::Calendar::system();
}

kelvast::ModeProfile NewAdventureSheet::profile() const
{
    // Without a working mode the solo profile applies. The mode is read on every call, but the
    // list of steps was taken from it once in the constructor and does not follow a later change.
    WorkingModeModel* mode = m_model.workingMode();
    return kelvast::ModeProfile::forMode(mode ? mode->usageMode() : kelvast::UsageMode::solo);
}

void NewAdventureSheet::answer(const QString& step, bool answered)
{
    // Works on a copy of the trail and hands it back only when it differs, so an answer that
    // changes nothing leaves the stepper untouched.
    kelvast::StepTrail trail = m_stepper->trail();
    trail.answer(step, answered);
    if (!(trail == m_stepper->trail()))
        m_stepper->setTrail(trail);
}

void NewAdventureSheet::setTitle(const QString& title)
{
    // Kept as typed, outer spaces included; plan(), newAdventure() and the summit trim it. The
    // title is also written back into the field below, so trimming it here would swallow the space
    // after "Hotel" before "Seeblick" could be typed.
    m_title = title;
    answer(QStringLiteral("where"), !kelvast::AdventurePlanner::folderName(title).isEmpty());
    if (m_nameField)
        m_nameField->setText(title);
    if (m_chips)
        m_chips->setSelected(title);
}

void NewAdventureSheet::setPeriod(std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    // Stored before answer() and refreshRange(), which work from the members. An end without a
    // start leaves "when" unanswered and the label hidden.
    m_start = std::move(start);
    m_end = std::move(end);
    answer(QStringLiteral("when"), m_start.has_value());
    refreshRange();
}

void NewAdventureSheet::setTeam(bool team)
{
    m_team = team;
    answer(QStringLiteral("team"), true);
    // Both cards follow the one flag, so choosing one deselects the other. They exist only while
    // the team step is shown.
    if (m_alone)
        m_alone->setSelected(!team);
    if (m_teamCard)
        m_teamCard->setSelected(team);
}

void NewAdventureSheet::refreshRange()
{
    if (m_rangePicker) {
        // The picker rebuilds its chips; never inside the click of one of them.
        QPointer<QuickRangePicker> picker = m_rangePicker;
        // Copied now, because the call below runs later from the event loop and should carry the
        // period of this change. The picker is also the timer's context, so the call is dropped if
        // the step and its picker are gone by then.
        const auto start = m_start;
        const auto end = m_end;
        QTimer::singleShot(0, picker, [picker, start, end] {
            if (picker)
                picker->setRange(start, end);
        });
    }
    if (m_rangeLabel) {
        m_rangeLabel->setVisible(m_start.has_value());
        // A start without an end is shown as a period of one day: the end falls back to the start,
        // so both arguments are the same day.
        m_rangeLabel->setText(m_start ? kelvast::QuickDate::rangeLabel(*m_start, m_end.value_or(*m_start), calendar())
                                      : QString());
    }
}

std::optional<kelvast::AdventurePlan> NewAdventureSheet::plan() const
{
    // The summary's "Ordner" row, the blocked note and create() all get the folders from here, so
    // what the summit shows and what is recorded follow the same rule. The title goes in trimmed:
    // " Lofoten " is planned as "Lofoten".
    if (!m_model || !m_library)
        return std::nullopt;
    const std::optional<QString> folder = m_library->folder();
    if (!folder)
        return std::nullopt;
    return kelvast::AdventurePlanner::plan(m_title.trimmed(), year(), *folder);
}

kelvast::NewAdventure NewAdventureSheet::newAdventure() const
{
    return kelvast::NewAdventure{m_title.trimmed(), m_start, m_end, m_team};
}

int NewAdventureSheet::year() const
{
    // The planned start decides, not the day of planning: in December, a start in January gives
    // the next year. That year goes into both the folder plan and the choice of suggestions.
    return newAdventure().year(now(), calendar());
}

QList<SummaryCard::Row> NewAdventureSheet::summaryRows() const
{
    // Each row has a text even when nothing is known: a dash without a plan, "offen" without a
    // start. The number at the end of a row is the step index that fillSummit() passes to the
    // stepper's jump, so it has to agree with the order of the steps: 0 for the place, 1 for the
    // period, 2 for the team.
    const std::optional<kelvast::AdventurePlan> planned = plan();
    return {
        {QStringLiteral("Ordner"),
         planned ? planned->folder + QStringLiteral(" mit fotos und videos") : QStringLiteral("–"), 0},
        {QStringLiteral("Zeitraum"),
         m_start ? kelvast::QuickDate::rangeLabel(*m_start, m_end.value_or(*m_start), calendar())
                 : QStringLiteral("offen"),
         1},
        {QStringLiteral("Team"), m_team ? QStringLiteral("mit Team") : QStringLiteral("allein"), 2},
    };
}

QStringList NewAdventureSheet::suggestions() const
{
    if (!m_model || !m_library)
        return {};
    // Titles and stage names are gathered unfiltered, repeats included. Choosing among them is
    // left to NewAdventureFlow::suggestions, which gets the planned year and the limit of 6.
    QList<std::pair<QString, std::optional<int>>> adventures;
    QStringList stages;
    const QList<kelvast::Trip> trips = m_library->trips();
    for (const kelvast::Trip& trip : trips) {
        adventures.append({trip.title, trip.year});
        for (const kelvast::Trip::Count& stage : trip.stages())
            stages.append(stage.name);
    }
    return kelvast::NewAdventureFlow::suggestions(adventures, stages, year(), 6);
}

std::optional<QString> NewAdventureSheet::libraryProblem() const
{
    // Speaks up only for the offline state. Other states that are not ready stay without a message
    // here, and create() deals with them at the end.
    if (!m_model || !m_library || m_library->state() != LibraryReadingsModel::State::offline)
        return std::nullopt;
    return m_library->needsAccess() ? QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen.")
                                    : QStringLiteral("Die SSD ist nicht angesteckt.");
}

bool NewAdventureSheet::offersAccess() const
{
    // A stored problem ends the offer, so a refused request shows its answer in place of the
    // button. The pointers are tested before the library's state is read.
    return !m_problem && m_model && m_library && m_library->state() == LibraryReadingsModel::State::offline
        && m_library->needsAccess();
}

void NewAdventureSheet::allowAccess()
{
    if (!offersAccess())
        return;
    const AccessRequestCommands access = m_model.access();
    // No callback and a request without complaint both leave the problem empty. The line is then
    // built from the library again, and the offer returns if the grant is still missing.
    m_problem = access.grantMissingAccess ? access.grantMissingAccess() : std::nullopt;
    refreshProblem();
}

void NewAdventureSheet::setProblem(const QString& problem)
{
    m_problem = problem;
    refreshProblem();
}

void NewAdventureSheet::refreshProblem()
{
    // A stored failure goes before the library's state, so a library that comes back or drops out
    // does not wipe the message. Without one, each call works out text and action afresh, and both
    // are empty once the library is no longer offline.
    if (m_problem) {
        m_stepper->setProblem(m_problem);
        return;
    }
    std::optional<StepperProblemAction> action;
    if (offersAccess())
        action = StepperProblemAction{QStringLiteral("Zugriff erlauben …"), [this] { allowAccess(); }};
    m_stepper->setProblem(libraryProblem(), action);
}

void NewAdventureSheet::create()
{
    // The order is plan, check, record, select, close. Each failure returns before the selection
    // moves and before accept(), so the sheet stays open with everything the user entered.
    if (!m_model || !m_plans)
        return;
    const std::optional<kelvast::AdventurePlan> planned = plan();
    if (!planned) {
        setProblem(unreachable);
        return;
    }
    const LibraryReadingsModel* library = m_library;
    const std::optional<QString> folder = library ? library->folder() : std::nullopt;
    // Stricter than the problem line, which reacts to offline alone: any state other than ready
    // stops the recording, even when a folder is known and a plan could be made.
    if (!folder || library->state() != LibraryReadingsModel::State::ready) {
        setProblem(unreachable);
        return;
    }
    try {
        // The moment of planning is passed in UTC, while the year in the plan was worked out with
        // the sheet's calendar. Only the planner's own error type becomes a message; other
        // exceptions pass through.
        m_plans->planAdventure(*planned, newAdventure(), *folder, now().toUTC());
    } catch (const kelvast::AdventurePlannerError&) {
        setProblem(QStringLiteral("Nicht angelegt: ") + unreachable);
        return;
    }
    // If the library already lists a trip in this folder, as can happen when a title is planned
    // again, that trip is selected. Otherwise the selection goes to the prepared adventure.
    if (SelectionRequestModel* selection = m_model.selection())
        selection->setRequestedSelection(library->trip(planned->folder) ? SidebarSelection::trip(planned->folder)
                                                                        : SidebarSelection::prepared(planned->folder));
    if (!m_team) {
        accept();
        return;
    }
    // Closing can lead to the sheet's deletion, so the pointer is taken out of the member first,
    // and after accept() only locals are used.
    AdventurePlansModel* plans = m_plans;
    accept();
    // The team holds the wait, so it ends also once the sheet is gone.
    plans->connectTeam(planned->title, planned->folder, std::chrono::milliseconds(connectDelayMs));
}

QWidget* NewAdventureSheet::makeContent(const std::optional<kelvast::StepTrail::Step>& step)
{
    // No step stands for the summit. The ids compared here are the ones the setters pass to
    // answer(), so both places must change together; an id without a page gives nullptr.
    if (!step)
        return makeSummit();
    if (step->id == QStringLiteral("where"))
        return makeWhere();
    if (step->id == QStringLiteral("when"))
        return makeWhen();
    if (step->id == QStringLiteral("team"))
        return makeTeam();
    return nullptr;
}

QWidget* NewAdventureSheet::makeWhere()
{
    // Starts from the stored title, so coming back to this step shows what was entered before. The
    // controls are held in QPointers, which turn null when the stepper deletes the page.
    auto* page = new QWidget;
    QVBoxLayout* column = leadingColumn(page, 20);
    const bool clients = profile().shows(kelvast::ModeProfile::Area::clients);
    auto* field = new BigTextField(
        clients ? QStringLiteral("z. B. Hotel Seeblick") : QStringLiteral("z. B. Lofoten"), m_title, 34,
        [this] { submitName(); }, page);
    field->setObjectName(QStringLiteral("name"));
    field->setMaximumWidth(520);
    field->setMinimumWidth(520);
    // Return is taken here, so the sheet's own Return does not move on a second time.
    field->field()->setObjectName(QStringLiteral("nameEdit"));
    field->field()->installEventFilter(this);
    connect(field, &BigTextField::textEdited, this, &NewAdventureSheet::setTitle);
    column->addWidget(field);
    m_nameField = field;
    // Cleared because fillSuggestions() deletes whatever this points at, and chips left from an
    // earlier showing of the step belong to that page.
    m_chips = nullptr;
    auto* block = new QWidget(page);
    QVBoxLayout* inner = leadingColumn(block, 8);
    inner->addWidget(makeLabel(QStringLiteral("Schon mal dort"), Font::text(13, Font::Weight::semibold),
                               Palette::inkMuted(), block));
    column->addWidget(block);
    m_suggestionBlock = block;
    fillSuggestions();
    return page;
}

void NewAdventureSheet::fillSuggestions()
{
    // The places of the years before this one: made again when the clock
    // changes, since another year may then be this one.
    if (!m_suggestionBlock)
        return;
    // Deleted at once, so the block holds one set of chips at a time. This is reached from
    // makeWhere() and setClock(), not from a click on a chip: that handler goes through
    // setTitle(), which only changes the selection and leaves the clicked chip alive.
    delete m_chips.data();
    m_chips = nullptr;
    const QStringList items = suggestions();
    // Hides the heading "Schon mal dort" together with the chips, so it does not stand above
    // nothing.
    m_suggestionBlock->setVisible(!items.isEmpty());
    if (items.isEmpty())
        return;
    auto* chips = new SuggestionChips(
        items, m_title, [this](const QString& item) { setTitle(item); }, m_suggestionBlock);
    chips->setObjectName(QStringLiteral("suggestions"));
    m_suggestionBlock->layout()->addWidget(chips);
    // A widget added to a parent that is already visible does not appear at once by itself. This
    // matters when setClock() refills the block while the step is on screen.
    chips->show();
    m_chips = chips;
}

QWidget* NewAdventureSheet::makeWhen()
{
    auto* page = new QWidget;
    QVBoxLayout* column = leadingColumn(page, 16);
    auto* picker = new QuickRangePicker(
        m_start, m_end, [this](std::optional<QDateTime> start, std::optional<QDateTime> end) { setPeriod(start, end); },
        page);
    if (m_now)
        picker->setClock(m_now, m_calendar);
    column->addWidget(picker);
    auto* label = makeLabel(QString(), Font::text(19, 600.0), Palette::ink(), page);
    label->setObjectName(QStringLiteral("range"));
    column->addWidget(label);
    m_rangePicker = picker;
    m_rangeLabel = label;
    // Filled directly and not through refreshRange(), which would also queue a setRange() for a
    // picker that was just made with these very values.
    m_rangeLabel->setVisible(m_start.has_value());
    m_rangeLabel->setText(m_start ? kelvast::QuickDate::rangeLabel(*m_start, m_end.value_or(*m_start), calendar())
                                  : QString());
    return page;
}

QWidget* NewAdventureSheet::makeTeam()
{
    auto* page = new QWidget;
    auto* grid = new ChoiceGrid(240, page);
    auto* alone = new ChoiceCard(QStringLiteral("Allein"),
                                 QStringLiteral("Nur auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
                                     + QLatin1Char('.'),
                                 QStringLiteral("person"), !m_team, 96, nullptr, page);
    alone->setObjectName(QStringLiteral("alone"));
    auto* withTeam = new ChoiceCard(QStringLiteral("Mit Team"),
                                    QStringLiteral("Danach verbindest du ein Projekt in OneDrive oder SharePoint."),
                                    QStringLiteral("person.2"), m_team, 96, nullptr, page);
    withTeam->setObjectName(QStringLiteral("team"));
    // The cards do not change the flag themselves. Going through setTeam() keeps the flag, the
    // trail and both cards in step.
    connect(alone, &QAbstractButton::clicked, this, [this] { setTeam(false); });
    connect(withTeam, &QAbstractButton::clicked, this, [this] { setTeam(true); });
    grid->addWidget(alone);
    grid->addWidget(withTeam);
    m_alone = alone;
    m_teamCard = withTeam;
    return page;
}

QWidget* NewAdventureSheet::makeSummit()
{
    auto* page = new QWidget;
    // Not held at the top by the column's alignment: a layout so aligned
    // stays as high as its ideal size, and the card's ideal size sets its
    // name on one line. The card takes the height its width asks for, a
    // stretch under the texts the rest.
    leadingColumn(page, 14)->setAlignment(Qt::AlignLeft);
    // Must be set before fillSummit(), which returns without doing anything while it is null.
    m_summit = page;
    fillSummit();
    return page;
}

void NewAdventureSheet::fillSummit()
{
    if (!m_summit)
        return;
    QLayout* column = m_summit->layout();
    // The summit is rebuilt whole on each change, with card, note and stretch removed together.
    // Pointers from summaryCard() and blockedNote() therefore have to be fetched again afterwards.
    emptyLayout(column, HeldWidgets::deleted);
    auto* card = new SummaryCard(
        m_title.trimmed(), kelvast::NewAdventureFlow::summary(newAdventure(), calendar()), QStringLiteral("mountain.2"),
        summaryRows(), [this](int step) { m_stepper->jump(step); }, std::nullopt, m_summit);
    card->setObjectName(QStringLiteral("summary"));
    column->addWidget(card);
    m_summary = card;
    m_blocked = nullptr;
    const std::optional<kelvast::AdventurePlan> planned = plan();
    // The note only informs. create() does not look at blocked() itself, so the finish is not
    // withheld here. Several names are joined with commas behind the one sentence.
    if (planned && !planned->blocked().isEmpty()) {
        auto* note = makeLabel(QStringLiteral("Dort liegt eine Datei, sie bleibt: ")
                                   + planned->blocked().join(QStringLiteral(", ")),
                               Font::text(13), Palette::alert(), m_summit);
        note->setObjectName(QStringLiteral("blocked"));
        note->setWordWrap(true);
        column->addWidget(note);
        m_blocked = note;
    }
    // The stretch went with the rest when the layout was emptied, so it is added on each fill. The
    // cast holds because makeSummit() gives this page its column from leadingColumn().
    static_cast<QVBoxLayout*>(column)->addStretch(1);
}

void NewAdventureSheet::submitName()
{
    // Return moves on under the trail's own condition. With a title that makes no folder name,
    // "where" is unanswered.
    if (m_stepper->trail().canAdvance())
        m_stepper->advance();
}

bool NewAdventureSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only the name field's own events, told by name: the field may be on
    // its way out (a step change deletes it) when its last events arrive.
    if (event->type() == QEvent::KeyPress && watched->objectName() == QStringLiteral("nameEdit")) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submitName();
            // Taken even when the trail cannot advance, so the key then does nothing instead of
            // reaching the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- PreparedAdventurePage -----------------------------------------------------

PreparedAdventurePage::PreparedAdventurePage(const AdventureFaces& faces, AdventurePlansModel* plans,
                                             CardInReachModel* cards, kelvast::PlannedAdventure adventure,
                                             QWidget* parent)
    : QWidget(parent), m_model(faces), m_library(faces.adventure ? faces.library : nullptr), m_plans(plans),
      m_cards(cards), m_adventure(std::move(adventure))
{
    // Used to tell whether an adventure model exists. Without one the page is still built, with
    // the solo profile, empty plan faces and no library.
    AdventureModel* model = faces.adventure;
    setObjectName(QStringLiteral("PreparedAdventurePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(
        model && faces.workingMode ? faces.workingMode->usageMode() : kelvast::UsageMode::solo);

    // Header: title, the planned period and "noch leer", and the open trail.
    QList<PageFact> facts;
    if (m_adventure.start)
        facts.append(
            PageFact{QStringLiteral("calendar"),
                     kelvast::QuickDate::rangeLabel(*m_adventure.start, m_adventure.end.value_or(*m_adventure.start),
                                                    kelvast::Calendar::system()),
                     std::nullopt, Palette::inkMuted(), QString()});
    m_header = new MediaPageHeader(m_adventure.title, facts);
    m_emptyPill = new StatusPill(QStringLiteral("noch leer"), StatusPill::Style::neutral);
    m_header->addFactView(m_emptyPill);
    m_trail = new TrailView(stageTrail(profile), TrailView::Size::medium, 0, {});
    // Keeps the trail at its ideal size. HeaderFit counts on this when it adds up the widths and
    // when it names its minimum.
    m_trail->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_headerFit = new HeaderFit(m_header, m_trail, this);
    column->addWidget(m_headerFit);

    // Card row.
    auto* row = new SurfaceFrame(SurfaceEdge::outlined, 12, this);
    row->setObjectName(QStringLiteral("cardRow"));
    row->setFill(Palette::paper());
    row->setAccessibleName(QStringLiteral("Sicherung"));
    // 40 for the content plus the margins of 20 above and below, 80 in all, so the row does not
    // shrink while it holds only the waiting pill. A change to the margins below belongs here too.
    row->setMinimumHeight(40 + 2 * 20);
    row->setMaximumWidth(MediaPageHeader::maximumContentWidth);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(20, 20, 20, 20);
    line->setSpacing(12);
    m_cardRow = row;
    column->addWidget(row);

    // Assignments.
    m_assignments =
        new AdventureAssignmentsSection(model ? faces.planFaces : ContentPlanFaces{}, m_adventure.folder,
                                        QStringLiteral("Aufträge in diesem Abenteuer"), std::nullopt, true, this);
    column->addWidget(m_assignments);
    column->addStretch(1);

    new Arrive(m_headerFit, 0);
    new Arrive(m_cardRow, 1);
    new Arrive(m_assignments, 2);

    // The page-bar menu, filled anew each time it opens.
    m_edit = new PageBarButton(QStringLiteral("Bearbeiten"));
    m_edit->setObjectName(QStringLiteral("bearbeiten"));
    m_edit->setAccessibleName(QStringLiteral("Bearbeiten"));
    // The button is handed to the page bar below, so page and button need not end together. The
    // handler holds both weakly and gives up if either is gone.
    QPointer<PreparedAdventurePage> page(this);
    QPointer<PageBarButton> button(m_edit);
    connect(m_edit, &QAbstractButton::pressed, m_edit, [page, button] {
        if (!page || !button)
            return;
        // The menu opens on the press and then takes the mouse, so the button would miss the
        // release and stay drawn as pressed. popup() returns at once, which is why the menu lives
        // on the heap and deletes itself on closing.
        button->setDown(false);
        auto* menu = new QMenu(button);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        page->fillEditMenu(*menu);
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    pageBarItem(this, QStringLiteral("bearbeiten"), m_edit);

    if (cards)
        cards->connectCardsInReachChanges(this, [this] { refreshCard(); });
    // Fills the row for the first time. It also runs without a card model, and the row then shows
    // the waiting pill.
    refreshCard();
}

kelvast::Trail PreparedAdventurePage::stageTrail(const kelvast::ModeProfile& profile)
{
    kelvast::Trail trail;
    for (const kelvast::WorkflowStage stage : kelvast::workflowStages(profile))
        trail.marks.append({kelvast::label(stage, profile), kelvast::Trail::MarkState::open});
    trail.summit = profile.words.summit;
    return trail;
}

QString PreparedAdventurePage::filesOnCard(qsizetype count)
{
    // Only exactly 1 takes the singular; 0 goes through the plural like every other count.
    return (count == 1 ? QStringLiteral("Eine Datei")
                       : kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien"))
        + QStringLiteral(" darauf");
}

std::optional<QString> PreparedAdventurePage::folderOnDisk(const LibraryReadingsModel& readings, const QString& folder)
{
    const std::optional<QString> library = readings.folder();
    // An empty library folder counts as none, since a path joined to it would not lie inside any
    // library.
    if (!library || library->isEmpty())
        return std::nullopt;
    const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::strict(folder);
    if (!path)
        return std::nullopt;
    return path->url(*library);
}

bool PreparedAdventurePage::headerIsRow() const
{
    // The member is a plain QWidget pointer because HeaderFit is known only in this source file.
    // The constructor stores nothing else in it, so the cast holds.
    return static_cast<HeaderFit*>(m_headerFit)->isRow();
}

std::optional<CardInReachModel::CardInReach> PreparedAdventurePage::cardInReach() const
{
    return m_cards ? m_cards->cardInReach() : std::nullopt;
}

void PreparedAdventurePage::refreshCard()
{
    // The row is emptied and built again on every card change. Its parts are raw pointers, so they
    // are reset right after the deletion; without a card, the count and the button stay null.
    QLayout* line = m_cardRow->layout();
    emptyLayout(line, HeldWidgets::deleted);
    m_cardPill = nullptr;
    m_cardFiles = nullptr;
    m_secure = nullptr;
    const std::optional<CardInReachModel::CardInReach> card = cardInReach();
    if (!card) {
        m_cardPill = new StatusPill(QStringLiteral("Wartet auf die erste Karte"), StatusPill::Style::neutral,
                                    QStringLiteral("sdcard"), false, m_cardRow);
        line->addWidget(m_cardPill);
        static_cast<QHBoxLayout*>(line)->addStretch(1);
        return;
    }
    m_cardPill = new StatusPill(kelvast::CardName::subject(card->volumeName) + QStringLiteral(" steckt"),
                                StatusPill::Style::running, QStringLiteral("sdcard"), false, m_cardRow);
    line->addWidget(m_cardPill);
    m_cardFiles = makeLabel(filesOnCard(card->files), Font::text(12), Palette::inkMuted(), m_cardRow);
    m_cardFiles->setObjectName(QStringLiteral("cardFiles"));
    line->addWidget(m_cardFiles);
    static_cast<QHBoxLayout*>(line)->addStretch(1);
    static_cast<QHBoxLayout*>(line)->addSpacing(16);
    m_secure = new PrimaryButton(QStringLiteral("Hierher sichern"), m_cardRow);
    m_secure->setObjectName(QStringLiteral("secureHere"));
    connect(m_secure, &QAbstractButton::clicked, this, &PreparedAdventurePage::secureHere);
    line->addWidget(m_secure);
}

void PreparedAdventurePage::fillEditMenu(QMenu& menu)
{
    // The actions belong to the menu, which hangs on the page bar's button and not on this page.
    // The weak pointer turns a choice made after the page has gone into nothing.
    QPointer<PreparedAdventurePage> page(this);
    menu.addAction(QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder"))
                       + QStringLiteral(" zeigen"),
                   &menu, [page] {
                       if (page)
                           page->reveal();
                   });
    // Asked on each filling, so the entry is missing the next time the menu opens after a team has
    // been connected.
    if (offersTeamConnection())
        menu.addAction(QStringLiteral("Team verbinden …"), &menu, [page] {
            if (page)
                page->connectTeam();
        });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Aus der Liste nehmen …"), &menu, [page] {
        if (page)
            page->askToForget();
    });
}

void PreparedAdventurePage::reveal()
{
    if (!m_model || !m_library)
        return;
    if (const std::optional<QString> folder = folderOnDisk(*m_library, m_adventure.folder))
        kelvast::platform::FileReveal::showItems({*folder});
}

bool PreparedAdventurePage::offersTeamConnection() const
{
    return m_plans && m_adventure.team && !m_plans->teamConnected(m_adventure.folder);
}

void PreparedAdventurePage::connectTeam()
{
    // Passes no waiting time, unlike the sheet's create(), because no dialog has to close first.
    if (m_plans)
        m_plans->connectTeam(m_adventure.title, m_adventure.folder);
}

QMessageBox* PreparedAdventurePage::askToForget()
{
    // Over the window, not the page: taking the adventure off the list
    // replaces this page while the box still answers.
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Aus der Liste nehmen?"),
                                QStringLiteral("Die Ordner in der Bibliothek bleiben."), QMessageBox::Cancel, window());
    box->setObjectName(QStringLiteral("forgetConfirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* forget = box->addButton(QStringLiteral("Aus der Liste nehmen"), QMessageBox::AcceptRole);
    forget->setObjectName(QStringLiteral("forget"));
    box->setDefaultButton(forget);
    // The handler gets copies and not the page, including the folder name as its own string. It
    // goes on to set the selection after the adventure has been forgotten, when the page may
    // already be deleted.
    AdventureFacesPointer model = m_model;
    AdventurePlansPointer plans = m_plans;
    const QString folder = m_adventure.folder;
    connect(forget, &QAbstractButton::clicked, box, [model, plans, folder] {
        if (!model || !plans)
            return;
        plans->forgetPlannedAdventure(folder);
        if (SelectionRequestModel* selection = model.selection())
            selection->setRequestedSelection(SidebarSelection::today());
    });
    // Returns at once; the answer arrives through the button's click. The returned box deletes
    // itself on closing, so the pointer is good only until then.
    box->open();
    return box;
}

void PreparedAdventurePage::secureHere()
{
    // Only the target folder is passed on; which card is meant is left to the card model.
    if (m_cards)
        m_cards->secureCardInto(m_adventure.folder);
}

} // namespace quorvel
