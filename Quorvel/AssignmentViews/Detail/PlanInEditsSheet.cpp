/*
 * Keeps the two answers of a post plan, its time and its text, in m_postAt and m_caption, and
 * turns them into an assignment change and a hand-off. Each setter stores its value, then updates
 * the stepper's trail, then the widgets of the step shown. The stepper asks makeContent for the
 * page of a step, and the page is built from those two members, so they outlast the widgets.
 * Finishing leads to plan, which copies what it needs and chains two asynchronous calls, first the
 * change and then the hand-off.
 */
#include "Quorvel/AssignmentViews/Detail/PlanInEditsSheet.h"

#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Handoff/AssignmentHandoffModel.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "library/TripCatalog.h"
#include "tasks/NewAssignmentFlow.h"
#include "workflow/CaptionDraft.h"
#include "workflow/PostTime.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_planineditssheet {

using kelvast::tasks::Assignment;

// The ids have to match those in PostPlanFlow::steps(): makeContent picks the page by them, and
// the answers are recorded in the trail under them.
const QString planWhenStep = QStringLiteral("when");
const QString planTextStep = QStringLiteral("text");
const QString planUndoName = QStringLiteral("In Edits planen");

/// The smooth spring as it is, whatever the reduce-motion setting.
Curve planSmoothSpring()
{
    return Curve{Motion::smooth.durationMs(), Motion::smooth.curve()};
}

} // namespace detail_planineditssheet

using namespace detail_planineditssheet;

PlanInEditsSheet::PlanInEditsSheet(const ContentPlanFaces& faces, AssignmentEntry entry, Report report, QWidget* parent)
    : QDialog(parent), m_model(faces), m_entry(std::move(entry)), m_report(std::move(report))
{
    // The entry parameter has been moved from by now, so everything below reads m_entry.
    setObjectName(QStringLiteral("PlanInEditsSheet"));
    setWindowTitle(QStringLiteral("In Edits planen"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes the size its layout asks for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // What the assignment holds already: an assignment planned before can
    // be confirmed step by step as it is.
    m_postAt = m_entry.assignment.postAt;
    m_caption = m_entry.assignment.caption;
    QSet<QString> answered;
    if (m_postAt)
        answered.insert(planWhenStep);
    if (!m_caption.isEmpty())
        answered.insert(planTextStep);
    // Example: a stored post time with an empty caption gives the answered set {"when"}, so the
    // sheet opens with the time confirmed and the text still to be answered.
    const kelvast::StepTrail trail(kelvast::tasks::PostPlanFlow::steps(), QStringLiteral("Planen"), answered,
                                   std::nullopt);
    m_stepper = new StepperSheet(
        QStringLiteral("„") + m_entry.assignment.title + QStringLiteral("“ in Edits planen"), trail,
        QStringLiteral("In Edits planen"), QStringLiteral("Passt das so?"), sheetWidth, sheetHeight,
        [this](const std::optional<kelvast::StepTrail::Step>& step) { return makeContent(step); }, this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    // Cancelling only closes the dialog. A plan already under way goes on, because its callbacks
    // hold copies and reach the sheet through a QPointer.
    connect(m_stepper, &StepperSheet::cancelRequested, this, &QDialog::reject);
    connect(m_stepper, &StepperSheet::finishRequested, this, &PlanInEditsSheet::plan);
}

void PlanInEditsSheet::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    // Both values are replaced together: a call with only a clock drops a calendar set earlier.
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    // The sheet may be showing the date step already, so its picker is updated here; a picker
    // built later gets the clock in makeWhen. It receives a call to now() rather than m_now
    // itself, so an empty clock still falls back to the system time.
    if (m_picker)
        m_picker->setClock([this] { return this->now(); }, m_calendar);
    refreshWhen();
}

void PlanInEditsSheet::setHomeTimeZone(std::optional<QTimeZone> zone)
{
    // Only zones used from here on change. A moment already in m_postAt stays the same instant and
    // is merely worded anew by refreshWhen.
    m_home = std::move(zone);
    refreshWhen();
}

void PlanInEditsSheet::setHandOff(HandOff handOff)
{
    // plan copies this when it starts, so a later call affects the next run only. An empty
    // function brings back the model's own hand-off.
    m_handOff = std::move(handOff);
}

QDateTime PlanInEditsSheet::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime();
}

const kelvast::StepTrail& PlanInEditsSheet::trail() const
{
    return m_stepper->trail();
}

// ---- derived values ----------------------------------------------------------------

int PlanInEditsSheet::homeHour()
{
    return WorkflowStore::homeHour();
}

QTimeZone PlanInEditsSheet::homeTimeZone() const
{
    return m_home ? *m_home : WorkflowStore::homeTimeZone();
}

QTimeZone PlanInEditsSheet::localTimeZone() const
{
    // The calendar matters here for its zone, which stands in for this computer's zone.
    return m_calendar ? m_calendar->timeZone() : QTimeZone::systemTimeZone();
}

QDateTime PlanInEditsSheet::adjust(const QDateTime& picked, const QTimeZone& home) const
{
    // Example with home hour 19, home in Berlin and this computer in New York: picking 10 June
    // gives 10 June, 19:00 in Berlin, which is 13:00 in New York.
    return kelvast::PostTime::suggestion(picked, localTimeZone(), home, homeHour());
}

QString PlanInEditsSheet::suggestedCaption() const
{
    const Assignment& assignment = m_entry.assignment;
    std::optional<kelvast::Trip> trip;
    // Without a model, an adventure or a trip known to the library, trip stays empty, and the
    // suggestion is made from the title alone, with no date and no devices.
    if (m_model && assignment.adventureID)
        trip = m_model.library()->trip(*assignment.adventureID);
    QStringList devices;
    std::optional<QDateTime> earliest;
    if (trip) {
        // A set keeps the membership test below cheap, since the loop runs over the whole trip and
        // not just the assignment's material.
        QSet<QString> material;
        for (const kelvast::RelativePath& path : assignment.material)
            material.insert(path.string());
        QSet<QString> seen;
        for (const QList<kelvast::LibraryFile>* files : {&trip->photos, &trip->videos})
            for (const kelvast::LibraryFile& file : *files) {
                if (!material.contains(file.path.string()))
                    continue;
                // Files without recorded facts add neither a device nor a date.
                const auto facts = trip->facts.constFind(file.path);
                if (facts == trip->facts.cend())
                    continue;
                if (facts->device) {
                    // Devices are told apart by their label, so two that share a label appear once
                    // in the text.
                    const QString label = kelvast::label(*facts->device);
                    if (!seen.contains(label)) {
                        seen.insert(label);
                        devices.append(label);
                    }
                }
                // Example: captures at 10:00, 09:00 and 11:00 leave 09:00. A file without a
                // capture time is passed over here but may still have added its device above.
                if (facts->captured && (!earliest || *facts->captured < *earliest))
                    earliest = facts->captured;
            }
        // Sorting makes the wording independent of the order in which the library lists the files.
        std::sort(devices.begin(), devices.end());
    }
    return kelvast::CaptionDraft::make(assignment.title, std::nullopt, trip ? trip->title : QString(), earliest,
                                       devices, localTimeZone());
}

QStringList PlanInEditsSheet::materialFiles() const
{
    // Without a hand-off model the list is empty, and the summary then counts zero files.
    AssignmentHandoffModel* handoff = m_model.handoff();
    if (!handoff)
        return {};
    return handoff->handoffFiles(m_entry);
}

std::optional<QString> PlanInEditsSheet::onlineText() const
{
    if (!m_postAt)
        return std::nullopt;
    return QStringLiteral("online ") + kelvast::postTimeText(*m_postAt, homeTimeZone(), localTimeZone());
}

QList<SummaryCard::Row> PlanInEditsSheet::summaryRows() const
{
    // The cut counts graphemes, not QChars, so an emoji made of several code units is not split at
    // the end of the shortened text.
    const QString text =
        m_caption.isEmpty() ? QStringLiteral("ohne") : kelvast::unicode::firstGraphemes(m_caption, summaryTextLength);
    // The 1 is the index of the text step, which the row's change link passes to jump; it has to
    // follow the order of the steps. The files row belongs to no step and carries no index.
    return {{QStringLiteral("Text"), text, 1},
            {QStringLiteral("Dateien"), kelvast::GermanFormat::files(materialFiles().size()), std::nullopt}};
}

// ---- answers -------------------------------------------------------------------------

void PlanInEditsSheet::answer(const QString& step, bool answered)
{
    // Works on a copy and hands it back only when it differs. Typing a second character leaves
    // "text" answered as before, so the stepper is not given a new trail on every key press.
    kelvast::StepTrail next = m_stepper->trail();
    next.answer(step, answered);
    if (!(next == m_stepper->trail()))
        m_stepper->setTrail(next);
}

void PlanInEditsSheet::setPostAt(const std::optional<QDateTime>& postAt)
{
    // Stored before the trail changes, because a date page is built from m_postAt. An empty value
    // withdraws the answer again.
    m_postAt = postAt;
    answer(planWhenStep, postAt.has_value());
    refreshWhen();
}

void PlanInEditsSheet::setCaption(const QString& caption)
{
    m_caption = caption;
    // Blanks are text here: whatever stands in the field is the post's text.
    answer(planTextStep, !caption.isEmpty());
    // When the call came from the editor, its text already equals m_caption, so refreshText does
    // not write back and the round ends here.
    refreshText();
}

void PlanInEditsSheet::takeSuggestion()
{
    // Replaces the whole caption. The button for it shows only while the caption is empty, but a
    // direct call overwrites whatever is there.
    setCaption(suggestedCaption());
}

void PlanInEditsSheet::jump(qsizetype index)
{
    // Has to come before the jump, since it sets the curve for the next transition.
    m_stepper->setNextTransition(planSmoothSpring());
    m_stepper->jump(index);
}

void PlanInEditsSheet::refreshWhen()
{
    if (m_picker && m_picker->date() != m_postAt) {
        // The picker rebuilds its chips; never inside the click of one of them.
        QPointer<QuickDatePicker> picker = m_picker;
        // Copied by value, so the delayed call sets the date that was current when it was queued.
        // The picker is also the timer's context object, so nothing runs once it is deleted.
        const std::optional<QDateTime> date = m_postAt;
        QTimer::singleShot(0, picker, [picker, date] {
            if (picker)
                picker->setDate(date);
        });
    }
    // The label exists only while the date step is shown; on other steps there is nothing more to
    // update.
    if (!m_online)
        return;
    const std::optional<QString> online = onlineText();
    m_online->setVisible(online.has_value());
    m_online->setText(online.value_or(QString()));
}

void PlanInEditsSheet::refreshText()
{
    // Written only when different: setPlainText resets the cursor and the undo history, which
    // would disturb someone in the middle of typing.
    if (m_editor && m_editor->toPlainText() != m_caption)
        m_editor->setPlainText(m_caption);
    if (m_suggest)
        m_suggest->setVisible(m_caption.isEmpty());
}

// ---- finishing -----------------------------------------------------------------------

void PlanInEditsSheet::plan()
{
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    // A second press during a run does nothing, and neither does a press without a model for
    // assignment changes.
    if (m_busy || !changes)
        return;
    // These copies fix what is planned at the moment of the press. Later edits in the sheet do not
    // reach the run, and the callbacks need no member of a sheet that may be gone.
    const std::optional<QDateTime> postAt = m_postAt;
    const QString caption = m_caption;
    m_busy = true;
    m_stepper->setBusy(true);

    // The model carries every step on, so a sheet closed meanwhile still
    // saves, hands off and reports; the sheet hears of the end only while
    // it is there.
    const ContentPlanFacesPointer model = m_model;
    AssignmentHandoffPointer handoffs(m_model.handoff());
    QPointer<PlanInEditsSheet> sheet(this);
    const AssignmentEntry entry = m_entry;
    const Report report = m_report;
    HandOff handOff = m_handOff;
    if (!handOff)
        handOff = [handoffs](const QStringList& files, const QString& title, const QString& text) {
            // With the hand-off model gone, a finished future with an empty sentence stands in, so
            // the chain below still ends in the usual way.
            if (!handoffs)
                return QtFuture::makeReadyFuture(QString());
            return handoffs->handOffToEdits(files, title, text);
        };
    // Both fields are set within one change, so a single undo takes back time and text together.
    // Empty values are written too and replace what was stored.
    const AssignmentService::Change change = [postAt, caption](Assignment& assignment, const QString&) {
        assignment.postAt = postAt;
        assignment.caption = caption;
    };
    // Whether the change was stored is the assignment side's to tell; the
    // hand-off runs either way.
    kelvast::whenFinished(model.object(), changes->changeAssignment(entry.id(), planUndoName, change),
                          [model, handoffs, sheet, entry, caption, report, handOff](const QFuture<bool>&) {
                              if (!model)
                                  return;
                              // The files are looked up only after the change has finished, using
                              // the entry copied at the start.
                              const QStringList files = handoffs ? handoffs->handoffFiles(entry) : QStringList();
                              // The text is passed separately because entry is still the
                              // assignment as it was before the change and would deliver the old
                              // caption.
                              kelvast::whenFinished(model.object(), handOff(files, entry.assignment.title, caption),
                                                    [sheet, report](const QFuture<QString>& answer) {
                                                        // A future that was cancelled or failed may hold no
                                                        // result, and result() must not be called on it; the
                                                        // message is then empty.
                                                        const QString message =
                                                            answer.resultCount() > 0 ? answer.result() : QString();
                                                        if (sheet) {
                                                            sheet->m_busy = false;
                                                            sheet->m_stepper->setBusy(false);
                                                        }
                                                        if (report)
                                                            report(message);
                                                        // Checked a second time because report runs foreign
                                                        // code, which may have deleted the sheet since the
                                                        // check above.
                                                        if (sheet)
                                                            sheet->accept();
                                                    });
                          });
}

// ---- the steps -------------------------------------------------------------------------

QWidget* PlanInEditsSheet::makeContent(const std::optional<kelvast::StepTrail::Step>& step)
{
    // Only the parts of the step shown are reachable.
    m_picker = nullptr;
    m_online = nullptr;
    m_editor = nullptr;
    m_suggest = nullptr;
    m_summary = nullptr;
    // No step means the trail is past its last question, so the summary follows. The pointers
    // cleared above make the refresh methods skip widgets of a page that is being replaced.
    if (!step)
        return makeSummary();
    if (step->id == planWhenStep)
        return makeWhen();
    if (step->id == planTextStep)
        return makeText();
    return nullptr;
}

QWidget* PlanInEditsSheet::makeWhen()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The home zone and hour are read anew for every suggestion.
    auto* picker = new QuickDatePicker(
        m_postAt, homeHour(), false, true, [this](const QDateTime& picked) { return adjust(picked, homeTimeZone()); },
        [this](std::optional<QDateTime> date) { setPostAt(date); }, page);
    picker->setObjectName(QStringLiteral("postDates"));
    // Without a clock or calendar of the sheet's own, the picker keeps its default.
    if (m_now || m_calendar)
        picker->setClock([this] { return now(); }, m_calendar);
    column->addWidget(picker, 0, Qt::AlignLeft);
    m_picker = picker;
    auto* online = makeLabel(QString(), Font::text(19, 600.0), Palette::ink(), page);
    online->setObjectName(QStringLiteral("online"));
    column->addWidget(online);
    m_online = online;
    column->addStretch(1);
    // Needs m_picker and m_online to be set, as it reaches the widgets through them. It fills the
    // label, which was created empty, or hides it when there is no date.
    refreshWhen();
    return page;
}

QWidget* PlanInEditsSheet::makeText()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* ground = new SurfaceFrame(SurfaceEdge::none, 16, page);
    ground->setObjectName(QStringLiteral("captionGround"));
    ground->setFill(Palette::well());
    auto* inner = new QVBoxLayout(ground);
    inner->setContentsMargins(12, 12, 12, 12);
    auto* editor = new QPlainTextEdit(ground);
    editor->setObjectName(QStringLiteral("caption"));
    editor->setAccessibleName(QStringLiteral("Text für den Post"));
    editor->setFont(Font::text(16));
    editor->setFrameShape(QFrame::NoFrame);
    // The viewport and the style sheet both have to give up their background for the fill of the
    // surrounding frame to show through.
    editor->viewport()->setAutoFillBackground(false);
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Tab moves on to the next control instead of typing a tab into the caption.
    editor->setTabChangesFocus(true);
    editor->setMinimumHeight(150);
    editor->setMaximumHeight(220);
    // Filled before textChanged is connected, so building the page does not count as an edit.
    editor->setPlainText(m_caption);
    inner->addWidget(editor);
    column->addWidget(ground);
    m_editor = editor;
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        // Stops the echo: when refreshText writes m_caption into the editor, the signal arrives
        // with equal text and setCaption is not called again.
        if (m_editor && m_editor->toPlainText() != m_caption)
            setCaption(m_editor->toPlainText());
    });
    auto* suggest = new SecondaryButton(QStringLiteral("Caption-Vorschlag übernehmen"), page);
    suggest->setObjectName(QStringLiteral("captionSuggestion"));
    connect(suggest, &QAbstractButton::clicked, this, &PlanInEditsSheet::takeSuggestion);
    column->addWidget(suggest, 0, Qt::AlignLeft);
    m_suggest = suggest;
    column->addStretch(1);
    // Hides the suggestion button at once when a caption is already there; for this m_suggest has
    // to be set first.
    refreshText();
    return page;
}

QWidget* PlanInEditsSheet::makeSummary()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The card gets its values once, here. The refresh methods do not touch it, so changed answers
    // show when the page is built again.
    auto* card = new SummaryCard(
        m_entry.assignment.title, onlineText(), QStringLiteral("paperplane"), summaryRows(),
        [this](int step) { jump(step); }, std::nullopt, page);
    card->setObjectName(QStringLiteral("summary"));
    column->addWidget(card);
    m_summary = card;
    column->addStretch(1);
    return page;
}

} // namespace quorvel
