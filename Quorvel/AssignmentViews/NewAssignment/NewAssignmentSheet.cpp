/*
 * Runs the dialog that collects the answers for a new assignment and then creates it. prepare()
 * derives the starting answers from the draft, the models and the clock, and builds a StepperSheet
 * with makeContent() as the source of its pages. The answers live in the sheet's members, not in
 * the page widgets, which come and go with the steps. The setters change a member, mark its step
 * in the trail through answer() where it has one, and bring the visible page up to date. create()
 * turns the members into an assignment and closes the dialog once the commands model reports
 * success.
 */
#include "Quorvel/AssignmentViews/NewAssignment/NewAssignmentSheet.h"

#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarPicker.h"
#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"
#include "Quorvel/AssignmentViews/Material/MaterialStrip.h"
#include "Quorvel/AssignmentViews/NewAssignment/FormatPreview.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/Team/TeamPostsModel.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/GermanFormat.h"
#include "core/KelvastError.h"
#include "core/MediaKind.h"
#include "core/PlatformWords.h"
#include "core/QuickDate.h"
#include "core/RunDetached.h"
#include "library/TripArrangement.h"
#include "tasks/AssignmentTemplate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_newassignmentsheet {

using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::NewAssignmentFlow::Candidate;

// The step ids have to match those of NewAssignmentFlow::steps(): makeContent() chooses the page
// by them, stepIndex() finds the step by them, and prepare() marks steps as answered with them. A
// step whose id matches none of them gets no page.
const QString clientStep = QStringLiteral("client");
const QString formatStep = QStringLiteral("format");
const QString whenStep = QStringLiteral("when");
const QString materialStep = QStringLiteral("material");
/// The browser of the material step: lower than the 340 it could take, so
/// that under the question it leaves the sheet room for the material line
/// (two lines of it) without scrolling.
constexpr int materialBrowserHeight = 300;
const QString whoStep = QStringLiteral("who");
constexpr int dueHour = 18;
constexpr int narrowWidth = 420;

/// A column with the given spacing; its parts take the full width (grids
/// spread over it), narrower ones stand at the leading edge, and what is
/// left stays free below them (`endColumn`).
QVBoxLayout* leadingColumn(QWidget* widget, int spacing)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void endColumn(QVBoxLayout* column)
{
    column->addStretch(1);
}

/// Blanks and tabs off both ends (line breaks stay).
QString trimBlanks(const QString& text)
{
    // Two indices move inwards, and the second stops at the first, so a text of blanks alone comes
    // out empty. A line break is no blank here and also shields what stands before it: "  Nord \n"
    // becomes "Nord \n".
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

/// The media kind of a path's extension; a photo when unknown or missing.
kelvast::MediaKind kindOf(const kelvast::RelativePath& path)
{
    if (const std::optional<QStringView> extension = path.fileExtensionView())
        return kelvast::mediakind::fromFileExtension(*extension).value_or(kelvast::MediaKind::photo);
    return kelvast::MediaKind::photo;
}

// Takes a null model so that prepare() can still form its candidates without one; they then simply
// carry no rating.
std::optional<qint64> ratingOf(ContentPlanModel* model, const kelvast::RelativePath& path)
{
    if (!model)
        return std::nullopt;
    return model->ratingValue(path.string());
}

QString upperFirst(QString text)
{
    // Replaces the first character through the string form of toUpper(), whose result may be
    // longer than one character. "morgen" becomes "Morgen"; an empty text stays empty.
    if (!text.isEmpty())
        text.replace(0, 1, text.left(1).toUpper());
    return text;
}

/// Return or Enter, which answer the client field.
bool isClientSubmit(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace detail_newassignmentsheet

using namespace detail_newassignmentsheet;

// The words for one format, shared by the cards of the format step and the summary, so both use
// the same title. The symbol is used by the summary; the format step draws a FormatPreview
// instead. The switch has no default, which lets the compiler point out a new format that lacks
// its texts.
NewAssignmentSheet::FormatCard NewAssignmentSheet::formatCard(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::photo:
        return {QStringLiteral("Foto"), QStringLiteral("Ein Bild"), QStringLiteral("photo")};
    case AssignmentFormat::carousel:
        return {QStringLiteral("Karussell"), QStringLiteral("Bis 10 Bilder"), QStringLiteral("square.stack")};
    case AssignmentFormat::reel:
        return {QStringLiteral("Reel"), QStringLiteral("Video"), QStringLiteral("film")};
    case AssignmentFormat::story:
        return {QStringLiteral("Story"), QStringLiteral("24 Stunden"),
                QStringLiteral("rectangle.portrait.on.rectangle.portrait")};
    case AssignmentFormat::youtube:
        return {QStringLiteral("YouTube-Video"), QStringLiteral("Titel, Thumbnail, Kapitel"),
                QStringLiteral("play.rectangle")};
    case AssignmentFormat::podcast:
        return {QStringLiteral("Podcast-Folge"), QStringLiteral("Folge mit Gliederung"), QStringLiteral("mic")};
    case AssignmentFormat::stock:
        return {QStringLiteral("Stock-Foto"), QStringLiteral("Für Unsplash oder Adobe Stock"),
                QStringLiteral("photo.stack")};
    case AssignmentFormat::delivery:
        return {QStringLiteral("Kundenabgabe"), QStringLiteral("Für Kunden"), QStringLiteral("shippingbox")};
    }
    return {};
}

NewAssignmentSheet::NewAssignmentSheet(const ContentPlanFaces& faces, AssignmentDraft draft, QWidget* parent)
    : QDialog(parent), m_model(faces), m_draft(std::move(draft))
{
    setObjectName(QStringLiteral("NewAssignmentSheet"));
    setWindowTitle(QStringLiteral("Neuer Auftrag"));
    // The layout has to exist before prepare() runs, because that adds the stepper through
    // layout(). With SetFixedSize the dialog follows the size hint of its content and can't be
    // resized by hand.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The sheet is built when it is about to appear: its questions are
    // prepared now, so it has its size when the window places it.
    prepare();
}

// What a new clock does depends on whether the sheet has been shown. Before that, prepare() starts
// over and drops any answers given so far. Afterwards the answers stay, and just the date widgets
// of the current page learn the new time.
void NewAssignmentSheet::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    // Before the sheet has been seen its guesses follow the new clock.
    if (!m_appeared) {
        prepare();
        return;
    }
    // m_due is left alone here, since it may be the user's own choice by now. Both widgets are
    // null outside the date step; a page built later gets the clock in makeWhen().
    if (m_quickDates)
        m_quickDates->setClock(m_now, m_calendar);
    if (m_calendarView)
        m_calendarView->setClock(m_now, m_calendar);
}

// Without a clock of its own the sheet uses the system time. It is read again on each call, so
// relative days and the creation time follow the moment they are needed.
QDateTime NewAssignmentSheet::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime();
}

kelvast::Calendar NewAssignmentSheet::calendar() const
{
    return m_calendar ? *m_calendar : kelvast::Calendar::system();
}

// Without a model the solo profile applies. The profile decides which steps and formats are
// offered and whether the wording speaks of clients.
kelvast::ModeProfile NewAssignmentSheet::profile() const
{
    return kelvast::ModeProfile::forMode(m_model ? m_model.workingMode()->usageMode() : kelvast::UsageMode::solo);
}

// Read when prepare() builds the trail. A team that is connected while the sheet is open therefore
// doesn't change the list of steps until prepare() runs again.
bool NewAssignmentSheet::teamFlag() const
{
    return m_model.teamPosts() && !m_model.teamPosts()->teamConnections().isEmpty();
}

// Returns a reference, either into the stepper or to a static empty trail, so callers can read it
// before there is a stepper. To change the trail, work on a copy and hand it over as answer()
// does.
const kelvast::StepTrail& NewAssignmentSheet::trail() const
{
    static const kelvast::StepTrail none;
    return m_stepper ? m_stepper->trail() : none;
}

// An invalid date becomes none, so m_due taken from here is either a usable date or empty, and
// later code needs to test just has_value().
std::optional<QDateTime> NewAssignmentSheet::suggestedDue(AssignmentFormat format) const
{
    const QDateTime due = kelvast::tasks::NewAssignmentFlow::suggestedDue(format, now(), calendar());
    if (!due.isValid())
        return std::nullopt;
    return due;
}

void NewAssignmentSheet::showEvent(QShowEvent* event)
{
    // Set on the first show and kept when the sheet is hidden again: from then on setClock() no
    // longer starts over.
    m_appeared = true;
    QDialog::showEvent(event);
}

// ---- preparation -----------------------------------------------------------------

void NewAssignmentSheet::prepare()
{
    // Each answer is set anew below, so a second call carries nothing over from the first. The
    // profile is read once, which keeps the choice of scope and the list of steps on the same
    // profile.
    const kelvast::ModeProfile shown = profile();

    // The adventure: the draft's, else the one the sidebar shows.
    m_adventureID = m_draft.adventureID && !m_draft.adventureID->isEmpty() ? m_draft.adventureID : std::nullopt;
    // An empty id in the draft counts as none and ends up here too. Without a model, or without a
    // current adventure, the assignment starts with no adventure.
    if (!m_adventureID && m_model)
        m_adventureID = m_model.display()->currentAdventurePath();

    // What the recordings the draft brought answer.
    QList<Candidate> selection;
    for (const kelvast::RelativePath& path : std::as_const(m_draft.material))
        selection.append(Candidate{path, kindOf(path), ratingOf(m_model, path)});
    // The guess holds two things: a format, used below only if neither draft nor template names
    // one, and the set of steps these recordings already answer.
    const kelvast::tasks::NewAssignmentFlow::Prefill guess = kelvast::tasks::NewAssignmentFlow::prefill(selection);

    // The format: the draft's, else its template's, else the guess.
    m_format = m_draft.format;
    // The template is looked up only if the draft names no format itself. A template id that isn't
    // found is no error; the guess then decides.
    if (!m_format && m_draft.templateID && m_model)
        if (const std::optional<kelvast::tasks::AssignmentTemplate> found =
                m_model.assignmentBoards()->templates().find(*m_draft.templateID))
            m_format = found->format;
    if (!m_format)
        m_format = guess.format;

    QSet<QString> answered = guess.answered;
    m_due = std::nullopt;
    if (m_format) {
        answered.insert(formatStep);
        m_due = suggestedDue(*m_format);
        // The date step counts as answered once there is a format, even when suggestedDue() gives
        // no date. refreshWhen() then shows "Ohne Termin" instead of an empty column.
        answered.insert(whenStep);
    }

    // A team project linked to the adventure takes the assignment.
    m_scope = AssignmentScope::solo();
    // A link between adventure and team matters just when the profile shows the team area;
    // otherwise the assignment stays solo. Only the scope is preset here: no person is chosen, and
    // m_assignee is cleared below.
    if (m_adventureID && m_model.teamPosts() && shown.shows(kelvast::ModeProfile::Area::team))
        if (const std::optional<kelvast::team::TeamConnection> linked =
                m_model.teamPosts()->linkedConnection(*m_adventureID))
            m_scope = AssignmentScope::team(linked->id);

    // An empty title means that the user hasn't given one. create() then uses the suggested title,
    // worked out from the format and adventure of that moment.
    m_title.clear();
    m_client.clear();
    m_assignee = std::nullopt;
    m_chosen.clear();
    m_busy = false;
    m_problem = std::nullopt;

    const kelvast::StepTrail trail(kelvast::tasks::NewAssignmentFlow::steps(shown, teamFlag()),
                                   QStringLiteral("Fertig"), answered, std::nullopt);

    // A fresh frame for the questions (preparing again starts over).
    if (m_stepper) {
        // The old frame leaves the layout and is hidden at once, so it neither takes room nor
        // shows beside the new one. deleteLater() puts off its destruction until control is back
        // in the event loop, so a call still running inside it can finish.
        layout()->removeWidget(m_stepper);
        m_stepper->hide();
        m_stepper->deleteLater();
        // Null until the new frame is assigned. Should a page be asked for while that frame is
        // being constructed, answer() does nothing and trail() is empty, instead of both working
        // on the old frame.
        m_stepper = nullptr;
    }
    m_stepper = new StepperSheet(
        QStringLiteral("Neuer Auftrag"), trail, QStringLiteral("Auftrag anlegen"), QStringLiteral("Passt das so?"),
        sheetWidth, sheetHeight,
        [this](const std::optional<kelvast::StepTrail::Step>& step) { return makeContent(step); }, this);
    m_stepper->setCanCancel(true);
    layout()->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &QDialog::reject);
    connect(m_stepper, &StepperSheet::finishRequested, this, &NewAssignmentSheet::create);
    refreshProblem();
    // A hidden sheet brings the frame up with itself; a child added to a sheet already on screen
    // is shown explicitly.
    if (isVisible())
        m_stepper->show();
}

// ---- derived values ----------------------------------------------------------------

QString NewAssignmentSheet::adventureName(const LibraryReadingsModel* library, const QString& id)
{
    if (library)
        if (const std::optional<kelvast::Trip> trip = library->trip(id))
            return trip->title;
    // Without a trip for the id its last path part serves as the name: "Reisen/Norwegen/" gives
    // "Norwegen", since empty parts are skipped. An id without any part, such as "/", is returned
    // as it is.
    const QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? id : parts.last();
}

std::optional<QString> NewAssignmentSheet::adventureName() const
{
    if (!m_adventureID)
        return std::nullopt;
    return adventureName(m_model.library(), *m_adventureID);
}

// The current adventure's recordings in the form NewAssignmentFlow expects. The list is empty
// without a model, without an adventure, or when the library has no trip for the id, so callers
// need no check of their own.
QList<Candidate> NewAssignmentSheet::adventureCandidates() const
{
    QList<Candidate> made;
    if (!m_model || !m_adventureID)
        return made;
    const std::optional<kelvast::Trip> trip = m_model.library()->trip(*m_adventureID);
    if (!trip)
        return made;
    // Photos come before videos. materialPaths() keeps this order, so it is also the order of the
    // files in the new assignment.
    for (const QList<kelvast::LibraryFile>* files : {&trip->photos, &trip->videos})
        for (const kelvast::LibraryFile& file : *files)
            made.append(Candidate{file.path, kindOf(file.path), ratingOf(m_model, file.path)});
    return made;
}

// Recordings brought by the draft take precedence, and the browser's choice then plays no part.
// Otherwise the chosen paths are filtered out of the current adventure's files: the result has the
// library's order, not that of the clicks, and a path that isn't among those files is left out.
QList<kelvast::RelativePath> NewAssignmentSheet::materialPaths() const
{
    if (!m_draft.material.isEmpty())
        return m_draft.material;
    QList<kelvast::RelativePath> paths;
    if (m_chosen.isEmpty())
        return paths;
    for (const Candidate& candidate : adventureCandidates())
        if (m_chosen.contains(candidate.path.string()))
            paths.append(candidate.path);
    return paths;
}

// A name made of blanks counts as no client. m_client itself keeps the text as typed, so the field
// isn't changed under the user's hands; the step's state, the summary and create() go by this
// trimmed value.
std::optional<QString> NewAssignmentSheet::clientValue() const
{
    const QString trimmed = trimBlanks(m_client);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> NewAssignmentSheet::personText() const
{
    if (!m_assignee || !m_model)
        return std::nullopt;
    return m_model.assignments()->personName(m_assignee, m_scope);
}

// Looks for one picture to stand in the previews, in this order: the draft's first recording, the
// first file of the first material choice, the adventure's cover. Without a library folder there
// is no file to point to, hence none.
std::optional<QString> NewAssignmentSheet::previewImage() const
{
    if (!m_model)
        return std::nullopt;
    const LibraryReadingsModel& library = *m_model.library();
    const std::optional<QString> folder = library.folder();
    if (!folder)
        return std::nullopt;
    std::optional<kelvast::RelativePath> path;
    if (!m_draft.material.isEmpty()) {
        path = m_draft.material.first();
    } else {
        // The format step needs a picture before a format is chosen, so the choices are made as
        // for a photo until then.
        const QList<kelvast::tasks::NewAssignmentFlow::MaterialChoice> choices =
            kelvast::tasks::NewAssignmentFlow::materialChoices(m_format.value_or(AssignmentFormat::photo),
                                                               adventureCandidates(), adventureName());
        if (!choices.isEmpty() && !choices.first().paths.isEmpty())
            path = choices.first().paths.first();
        else if (m_adventureID)
            if (const std::optional<kelvast::Trip> trip = library.trip(*m_adventureID)) {
                // A throwaway arrangement filled with the covers alone, enough to ask for this
                // trip's cover.
                const kelvast::ArrangedLibrary arranged{{}, {}, library.arrangement().covers, {}};
                if (const std::optional<kelvast::LibraryFile> cover = arranged.cover(*trip))
                    path = cover->path;
            }
    }
    if (!path)
        return std::nullopt;
    // Library paths are relative; the folder turns this one into the location that FormatPreview
    // loads.
    return path->url(*folder);
}

QStringList NewAssignmentSheet::clientSuggestions() const
{
    if (!m_model)
        return {};
    QList<kelvast::tasks::Assignment> assignments;
    for (const AssignmentEntry& entry : m_model.assignments()->entries())
        assignments.append(entry.assignment);
    // mid() returns what there is when the list is shorter than the limit, so a few clients or
    // none need no special case.
    return kelvast::tasks::NewAssignmentFlow::clients(assignments).mid(0, clientSuggestionCount);
}

// The sentence under the browser, in three forms: what is chosen, that nothing is chosen but the
// adventure is known, or that neither is there. The last two tell the user that going on without
// files is allowed.
QString NewAssignmentSheet::materialLine() const
{
    if (!m_chosen.isEmpty()) {
        qint64 videos = 0;
        for (const QString& text : m_chosen)
            if (const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::make(text))
                if (kindOf(*path) == kelvast::MediaKind::video)
                    ++videos;
        // Only videos are counted, and the rest are taken as photos: five chosen files with two
        // videos give 3 and 2. A text that can't be read as a path, or one with an unknown
        // extension, thus lands among the photos.
        QString line = kelvast::tasks::NewAssignmentFlow::countLine(qint64(m_chosen.size()) - videos, videos);
        if (const std::optional<QString> name = adventureName())
            line += QStringLiteral(" aus ") + *name;
        return line;
    }
    if (const std::optional<QString> name = adventureName())
        return QStringLiteral("Noch nichts gewählt: Der Auftrag gehört dann zu ") + *name
            + QStringLiteral(", Material kommt später.");
    return QStringLiteral("Ohne Material geht es auch, du kannst es später hinzufügen.");
}

// The position of a step in the current trail, or none if this profile has no such step.
// summaryRows() uses it both to leave rows out and to tell a row where its click leads.
std::optional<int> NewAssignmentSheet::stepIndex(const QString& id) const
{
    const QList<kelvast::StepTrail::Step>& steps = trail().steps;
    for (int index = 0; index < steps.size(); ++index)
        if (steps.at(index).id == id)
            return index;
    return std::nullopt;
}

// The suggestion, not the user's own title; makeSummary() hands m_title to the card separately.
QString NewAssignmentSheet::summaryTitle() const
{
    return kelvast::tasks::NewAssignmentFlow::suggestedTitle(m_format.value_or(AssignmentFormat::photo),
                                                             adventureName());
}

// The client stands before the flow's own summary, and the separator appears just when both are
// there. With neither, the result is none rather than an empty text.
std::optional<QString> NewAssignmentSheet::summaryLine() const
{
    const QString summary = kelvast::tasks::NewAssignmentFlow::summary(
        m_format.value_or(AssignmentFormat::photo), adventureName(), m_due, qint64(materialPaths().size()),
        personText(), now(), calendar(), profile());
    QStringList parts;
    if (const std::optional<QString> client = clientValue())
        parts.append(*client);
    if (!summary.isEmpty())
        parts.append(summary);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

// One row per answer. The client and person rows appear only if the trail has those steps; format,
// date and material are listed in any case, with a placeholder text where no answer was given.
QList<SummaryCard::Row> NewAssignmentSheet::summaryRows() const
{
    const kelvast::ModeProfile shown = profile();
    const bool clients = shown.shows(kelvast::ModeProfile::Area::clients);
    QList<SummaryCard::Row> rows;
    if (const std::optional<int> index = stepIndex(clientStep))
        rows.append({QStringLiteral("Kunde"), clientValue().value_or(QStringLiteral("später")), index});
    rows.append({QStringLiteral("Format"), m_format ? formatCard(*m_format).title : QStringLiteral("–"),
                 stepIndex(formatStep)});
    rows.append({clients ? QStringLiteral("Abgabe") : QStringLiteral("Fertig bis"),
                 m_due ? GermanDate::weekdayDayMonth(*m_due, calendar().timeZone()) : QStringLiteral("ohne Termin"),
                 stepIndex(whenStep)});
    const qsizetype material = materialPaths().size();
    // Counts materialPaths(), the same list create() passes on. Files brought by the draft can't
    // be changed in the sheet, so their row carries no step to jump to.
    rows.append({QStringLiteral("Material"),
                 material == 0 ? QStringLiteral("später") : kelvast::GermanFormat::files(material),
                 m_draft.material.isEmpty() ? stepIndex(materialStep) : std::nullopt});
    if (const std::optional<int> index = stepIndex(whoStep)) {
        // A chosen member is shown by name, or by address if the name isn't known, followed by the
        // title of the team. Without an assignee it stays "Ich".
        QString who = QStringLiteral("Ich");
        if (m_assignee && m_model)
            who = personText().value_or(*m_assignee) + QStringLiteral(" · ") + m_model.assignments()->title(m_scope);
        rows.append({QStringLiteral("Wer"), who, index});
    }
    return rows;
}

// ---- answers -------------------------------------------------------------------------

void NewAssignmentSheet::answer(const QString& step, bool answered)
{
    if (!m_stepper)
        return;
    // Works on a copy and passes it on only if something changed. While "Nord" is typed into an
    // empty client field, the first letter answers the step and the other three leave the trail
    // alone. With false an answer is taken back, for instance when the field is emptied.
    kelvast::StepTrail next = m_stepper->trail();
    next.answer(step, answered);
    if (!(next == m_stepper->trail()))
        m_stepper->setTrail(next);
}

// Typing and a click on a suggestion both end up here, so the field and the chips show the same
// name whichever was used. Both pointers are null on other pages; the name is then just kept for
// the next time the page is built.
void NewAssignmentSheet::setClient(const QString& client)
{
    m_client = client;
    answer(clientStep, clientValue().has_value());
    if (m_clientField)
        m_clientField->setText(client);
    if (m_clientChips)
        m_clientChips->setSelected(client);
}

void NewAssignmentSheet::select(AssignmentFormat format)
{
    const bool had = m_format.has_value();
    const bool same = had && *m_format == format;
    m_format = format;
    answer(formatStep, true);
    // Choosing the same format again keeps the date and the files. A different one, or the first,
    // replaces the date with the suggestion for that format, even if the user had set another, and
    // clears the files chosen in the browser.
    if (!same) {
        m_due = suggestedDue(format);
        answer(whenStep, true);
        if (m_draft.material.isEmpty()) {
            m_chosen.clear();
            // The adventure alone answers the material step; files can be added later. Without an
            // adventure the step is open again.
            answer(materialStep, m_adventureID.has_value());
        }
    }
    refreshFormats();
}

void NewAssignmentSheet::setDue(const std::optional<QDateTime>& due)
{
    m_due = due;
    // Having no date is an answer too, so the step is marked even for none. This must come before
    // refreshWhen(), which reads the trail to decide whether to show "Ohne Termin".
    answer(whenStep, true);
    refreshWhen();
}

void NewAssignmentSheet::setTitle(const QString& title)
{
    m_title = title;
    // The field is written to only if its text differs, so setting the same title again leaves it
    // untouched. On other pages the title waits in m_title until makeSummary() passes it to the
    // card.
    if (m_summary && m_summary->titleField() && m_summary->titleField()->text() != title)
        m_summary->setEditableTitle(title);
}

// Scope and assignee belong together: going back to solo also removes the member, whose address
// means something only within a team.
void NewAssignmentSheet::chooseMe()
{
    m_scope = AssignmentScope::solo();
    m_assignee = std::nullopt;
    answer(whoStep, true);
    refreshWho();
}

void NewAssignmentSheet::chooseMember(const QUuid& connection, const QString& email)
{
    m_scope = AssignmentScope::team(connection);
    m_assignee = email;
    answer(whoStep, true);
    refreshWho();
}

// Does nothing while the trail doesn't allow going on, so Return in an empty client field doesn't
// skip the question.
void NewAssignmentSheet::advance()
{
    if (m_stepper && m_stepper->trail().canAdvance())
        m_stepper->advance();
}

void NewAssignmentSheet::jump(qsizetype index)
{
    if (m_stepper)
        m_stepper->jump(index);
}

// ---- creation ------------------------------------------------------------------------

void NewAssignmentSheet::create()
{
    // m_busy keeps a second request from creating the assignment twice while the first one is
    // still running.
    if (!m_format || m_busy || !m_model)
        return;
    AssignmentCommandsModel& commands = *m_model.assignmentCommands();
    // Trimming only decides whether there is a title; one with visible text is passed on exactly
    // as typed.
    const QString title = trimBlanks(m_title).isEmpty()
        ? kelvast::tasks::NewAssignmentFlow::suggestedTitle(*m_format, adventureName())
        : m_title;
    const QString me = m_model.assignments()->myAddress(m_scope);
    // Read once, so the assignment and the cover and crop it adopts carry the same time.
    const QDateTime at = now();
    kelvast::tasks::Assignment made = kelvast::tasks::NewAssignmentFlow::make(
        title, *m_format, m_due, m_adventureID, m_assignee, materialPaths(), clientValue(), me, at);
    if (m_draft.cover)
        made.adoptCover(*m_draft.cover, m_draft.safeZoneProfile, me, at);
    if (m_draft.crop)
        made.adoptCrop(*m_draft.crop, m_draft.safeZoneProfile, me, at);
    if (m_draft.platform)
        made.platform = m_draft.platform;
    made.projectID = m_draft.projectID;
    // The draft's caption fills an empty one and doesn't replace a caption that make() has already
    // set.
    if (m_draft.caption && made.caption.isEmpty())
        made.caption = *m_draft.caption;

    m_busy = true;
    m_problem = std::nullopt;
    refreshProblem();
    // The answer reaches the sheet only while the sheet is there; the model
    // is checked again, it may have gone meanwhile too.
    const ContentPlanFacesPointer model = m_model;
    // Taken out by value for the callback below, which runs when this function and its local
    // assignment may be long gone.
    const QUuid id = made.id;
    const bool closesViewer = m_draft.hasCoverOrCrop();
    kelvast::whenFinished(this, commands.create(made, m_scope),
                          [this, model, id, closesViewer](const QFuture<void>& done) {
                              m_busy = false;
                              std::optional<QString> failure;
                              try {
                                  // The future has finished, so this doesn't block; it throws
                                  // again whatever exception the work ended with, which is how a
                                  // failure becomes known here. The copy is needed because
                                  // waitForFinished() isn't const. The handlers go from the
                                  // specific type to the general one and keep any exception from
                                  // leaving the callback.
                                  QFuture<void>(done).waitForFinished();
                              } catch (const kelvast::KelvastError& error) {
                                  failure = error.message();
                              } catch (const std::exception& error) {
                                  failure = QString::fromUtf8(error.what());
                              } catch (...) {
                                  failure = QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden.");
                              }
                              if (failure) {
                                  // After a failure the sheet stays open with its answers, and
                                  // m_busy is already false, so the user can simply try again.
                                  m_problem = QStringLiteral("Nicht angelegt: ") + *failure;
                                  refreshProblem();
                                  return;
                              }
                              refreshProblem();
                              accept();
                              if (!model)
                                  return;
                              LibraryWindowModel* window = m_model.window();
                              if (closesViewer && window && window->viewer())
                                  window->setViewer(std::nullopt);
                              // Comes last, when the dialog has been accepted and a viewer left
                              // open under a draft with a cover or crop is closed, so the new
                              // assignment can take the window.
                              model.selectionRequests()->setRequestedSelection(SidebarSelection::assignment(id));
                          });
}

// Passes both members to the frame, so callers set m_busy and m_problem first and call this
// afterwards; changing a member alone shows nothing.
void NewAssignmentSheet::refreshProblem()
{
    if (!m_stepper)
        return;
    m_stepper->setBusy(m_busy);
    m_stepper->setProblem(m_problem);
}

// ---- the steps -------------------------------------------------------------------------

BigTextField* NewAssignmentSheet::clientField() const
{
    return m_clientField;
}

SuggestionChips* NewAssignmentSheet::clientChips() const
{
    return m_clientChips;
}

QuickDatePicker* NewAssignmentSheet::quickDates() const
{
    return m_quickDates;
}

MonthCalendarView* NewAssignmentSheet::monthCalendar() const
{
    return m_calendarView;
}

MaterialStrip* NewAssignmentSheet::materialStrip() const
{
    return m_strip;
}

MaterialBrowser* NewAssignmentSheet::materialBrowser() const
{
    return m_browser;
}

// The cards of the format step in the order they were offered; empty on other pages, because
// makeContent() clears the list.
QList<ChoiceCard*> NewAssignmentSheet::formatCards() const
{
    QList<ChoiceCard*> cards;
    for (const auto& [format, card] : m_formatCards)
        if (card)
            cards.append(card);
    return cards;
}

QList<ChoiceCard*> NewAssignmentSheet::memberCards() const
{
    QList<ChoiceCard*> cards;
    for (const MemberChoice& choice : m_memberCards)
        if (choice.card)
            cards.append(choice.card);
    return cards;
}

// Builds the page for a step from the members. The pointers are reset first because the refresh
// functions run after any answer and take a null pointer to mean that their page isn't shown. A
// new page widget needs its pointer reset here as well.
QWidget* NewAssignmentSheet::makeContent(const std::optional<kelvast::StepTrail::Step>& step)
{
    // Only the parts of the step shown are reachable.
    m_clientField = nullptr;
    m_clientChips = nullptr;
    m_formatCards.clear();
    m_adventureNote = nullptr;
    m_quickDates = nullptr;
    m_calendarView = nullptr;
    m_dateColumn = nullptr;
    m_noDate = nullptr;
    m_dateKicker = nullptr;
    m_dateText = nullptr;
    m_dateRelative = nullptr;
    m_selectionCard = nullptr;
    m_strip = nullptr;
    m_browser = nullptr;
    m_materialLine = nullptr;
    m_meCard = nullptr;
    m_memberCards.clear();
    m_summary = nullptr;
    // No step stands for the end of the trail, where the summary is shown.
    if (!step)
        return makeSummary();
    if (step->id == clientStep)
        return makeClient();
    if (step->id == formatStep)
        return makeFormat();
    if (step->id == whenStep)
        return makeWhen();
    if (step->id == materialStep)
        return makeMaterial();
    if (step->id == whoStep)
        return makeWho();
    return nullptr;
}

QWidget* NewAssignmentSheet::makeClient()
{
    auto* page = new QWidget;
    QVBoxLayout* column = leadingColumn(page, 18);
    auto* field = new BigTextField(
        QStringLiteral("Name des Kunden"), m_client, 28, [this] { advance(); }, page);
    field->setObjectName(QStringLiteral("client"));
    field->setMinimumWidth(520);
    field->setMaximumWidth(520);
    // Return is taken here, so the frame's own Return does not move on a second time.
    field->field()->setObjectName(QStringLiteral("clientEdit"));
    // eventFilter() recognises the field by the object name set just above; if the two names
    // differ, Return goes to the frame again.
    field->field()->installEventFilter(this);
    connect(field, &BigTextField::textEdited, this, &NewAssignmentSheet::setClient);
    column->addWidget(field);
    m_clientField = field;
    const QStringList names = clientSuggestions();
    if (!names.isEmpty()) {
        // Suggestions come from the clients of existing assignments. Without any, the row is left
        // out and m_clientChips stays null, which setClient() allows for.
        auto* chips = new SuggestionChips(
            names, m_client, [this](const QString& name) { setClient(name); }, page);
        chips->setObjectName(QStringLiteral("clients"));
        column->addWidget(chips);
        m_clientChips = chips;
    }
    endColumn(column);
    return page;
}

QWidget* NewAssignmentSheet::makeFormat()
{
    auto* page = new QWidget;
    QVBoxLayout* column = leadingColumn(page, 18);
    auto* holder = new QWidget(page);
    auto* grid = new ChoiceGrid(116, holder);
    // Looked up once for the page and shared by its cards; the lookup may go through the whole
    // adventure.
    const std::optional<QString> image = previewImage();
    // The profile decides which formats are offered and in what order, so this loop adds no rule
    // of its own.
    for (const AssignmentFormat format : kelvast::tasks::orderedFormats(profile())) {
        const FormatCard texts = formatCard(format);
        auto* card = new ChoiceCard(texts.title, texts.detail, std::nullopt, m_format == format, 100,
                                    new FormatPreview(format, image), holder);
        card->setObjectName(kelvast::tasks::toString(format));
        connect(card, &QAbstractButton::clicked, this, [this, format] { select(format); });
        grid->addWidget(card);
        // Kept as pairs so that refreshFormats() can move the selection without building the page,
        // and loading its previews, again.
        m_formatCards.append({format, card});
    }
    column->addWidget(holder);
    if (const std::optional<QString> name = adventureName()) {
        auto* note = makeLabel(QStringLiteral("Aus ") + *name, Font::text(13), Palette::inkMuted(), page);
        note->setObjectName(QStringLiteral("adventureNote"));
        column->addWidget(note);
        m_adventureNote = note;
    }
    endColumn(column);
    return page;
}

void NewAssignmentSheet::refreshFormats()
{
    // An empty m_format equals no format, so before the first choice no card is selected.
    for (const auto& [format, card] : m_formatCards)
        if (card)
            card->setSelected(m_format == format);
}

QWidget* NewAssignmentSheet::makeWhen()
{
    auto* page = new QWidget;
    QVBoxLayout* column = leadingColumn(page, 18);
    // The quick dates and the month below are two ways to the same answer: both report to
    // setDue(), and refreshWhen() carries the date over to the other one.
    auto* quick = new QuickDatePicker(
        m_due, dueHour, true, false, {}, [this](std::optional<QDateTime> date) { setDue(date); }, page);
    quick->setObjectName(QStringLiteral("quickDates"));
    // Passed on only if the sheet was given a clock; otherwise the widget keeps the one it starts
    // with.
    if (m_now)
        quick->setClock(m_now, m_calendar);
    column->addWidget(quick);
    m_quickDates = quick;

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* month = new MonthCalendarView(
        m_due, dueHour, [this](const QDateTime& date) { setDue(date); }, page);
    if (m_now)
        month->setClock(m_now, m_calendar);
    month->setMaximumWidth(narrowWidth);
    month->setMinimumWidth(320);
    row->addWidget(month, 0, Qt::AlignTop);
    m_calendarView = month;

    auto* dates = new QWidget(page);
    dates->setObjectName(QStringLiteral("dateColumn"));
    auto* inner = new QVBoxLayout(dates);
    inner->setContentsMargins(0, 6, 0, 0);
    inner->setSpacing(6);
    inner->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The four labels are made once. refreshWhen() afterwards switches between this one and the
    // three for a date by visibility and text alone.
    m_noDate = makeLabel(QStringLiteral("Ohne Termin"), Font::text(19, 600.0), Palette::inkMuted(), dates);
    m_noDate->setObjectName(QStringLiteral("noDate"));
    m_dateKicker = makeLabel(QString(), Font::text(13, Font::Weight::semibold), Palette::inkMuted(), dates);
    m_dateKicker->setObjectName(QStringLiteral("dateKicker"));
    m_dateText = makeLabel(QString(), Font::text(28, 600.0), Palette::ink(), dates);
    m_dateText->setObjectName(QStringLiteral("dateText"));
    m_dateRelative = makeLabel(QString(), Font::text(13), Palette::inkMuted(), dates);
    m_dateRelative->setObjectName(QStringLiteral("dateRelative"));
    for (QLabel* label : {m_noDate.data(), m_dateKicker.data(), m_dateText.data(), m_dateRelative.data()})
        inner->addWidget(label);
    row->addWidget(dates, 1, Qt::AlignTop);
    m_dateColumn = dates;
    column->addLayout(row);
    // Has to follow the assignments above: without m_dateColumn the function returns early, and
    // "Ohne Termin" would stand there even with a date set.
    refreshWhen();
    endColumn(column);
    return page;
}

void NewAssignmentSheet::refreshWhen()
{
    if (m_quickDates && m_quickDates->date() != m_due) {
        // The picker rebuilds its chips; never inside the click of one of them.
        QPointer<QuickDatePicker> picker = m_quickDates;
        const std::optional<QDateTime> due = m_due;
        // The page may change before the timer fires and take the picker with it, hence the
        // guarded pointer and the picker as context. If the date came from the picker itself, both
        // already agree and nothing is queued.
        QTimer::singleShot(0, picker, [picker, due] {
            if (picker)
                picker->setDate(due);
        });
    }
    if (m_calendarView)
        m_calendarView->setSelected(m_due);
    // The labels are children of this column, so one check covers all four.
    if (!m_dateColumn)
        return;
    const bool answered = trail().answered.contains(whenStep);
    // Before the step is answered the column stays empty; "Ohne Termin" is shown only as a
    // decision, not as a starting state.
    m_noDate->setVisible(!m_due && answered);
    m_dateKicker->setVisible(m_due.has_value());
    m_dateText->setVisible(m_due.has_value());
    m_dateRelative->setVisible(m_due.has_value());
    if (!m_due)
        return;
    const kelvast::Calendar cal = calendar();
    m_dateKicker->setText(profile().shows(kelvast::ModeProfile::Area::clients) ? QStringLiteral("Abgabe am")
                                                                               : QStringLiteral("Fertig bis"));
    // The zone has to be that of the calendar: a time of 23:30 in one zone is already the next day
    // in another, and the weekday shown would be off.
    m_dateText->setText(GermanDate::weekdayDayMonth(*m_due, cal.timeZone()));
    m_dateRelative->setText(upperFirst(kelvast::QuickDate::relativeDay(*m_due, now(), cal)));
}

QWidget* NewAssignmentSheet::makeMaterial()
{
    auto* page = new QWidget;
    // Recordings brought by the draft are fixed: the page shows them as one selected card that
    // reacts to nothing, and no browser is built. The rest of the function is for a draft without
    // material.
    if (!m_draft.material.isEmpty()) {
        QVBoxLayout* column = leadingColumn(page, 16);
        auto* strip = m_model ? new MaterialStrip(m_model.library(), m_draft.material) : nullptr;
        auto* card =
            new ChoiceCard(QStringLiteral("Die Auswahl"),
                           kelvast::GermanFormat::files(m_draft.material.size()) + QStringLiteral(" aus dem Raster"),
                           std::nullopt, true, 96, strip, page);
        card->setObjectName(QStringLiteral("selection"));
        card->setMaximumWidth(narrowWidth);
        card->setMinimumWidth(narrowWidth);
        column->addWidget(card);
        m_selectionCard = card;
        m_strip = strip;
        endColumn(column);
        return page;
    }
    QVBoxLayout* column = leadingColumn(page, 10);
    if (m_model) {
        auto* browser = new MaterialBrowser(m_model.faces(), {}, materialBrowserHeight, page);
        browser->setAdventureID(m_adventureID);
        browser->setChosen(m_chosen);
        // Connected after the starting values are set, so these don't come back as changes made by
        // the user.
        connect(browser, &MaterialBrowser::adventureIDChanged, this, [this] {
            // m_browser is assigned at the end of this block and reset when another page is built;
            // a signal outside that span is ignored.
            if (!m_browser)
                return;
            m_adventureID = m_browser->adventureID();
            // Leaving the adventure empty reopens the step. The chosen files aren't touched here;
            // the browser reports them through chosenChanged.
            answer(materialStep, m_adventureID.has_value());
            refreshMaterialLine();
        });
        connect(browser, &MaterialBrowser::chosenChanged, this, [this] {
            if (!m_browser)
                return;
            m_chosen = m_browser->chosen();
            refreshMaterialLine();
        });
        column->addWidget(browser);
        m_browser = browser;
    }
    auto* line = makeLabel(QString(), Font::text(13), Palette::inkMuted(), page);
    line->setObjectName(QStringLiteral("materialLine"));
    line->setWordWrap(true);
    column->addWidget(line);
    m_materialLine = line;
    // An adventure known from the start answers the step as soon as its page is built, so the user
    // can go on without touching the browser.
    answer(materialStep, m_adventureID.has_value());
    refreshMaterialLine();
    endColumn(column);
    return page;
}

void NewAssignmentSheet::refreshMaterialLine()
{
    if (m_materialLine)
        m_materialLine->setText(materialLine());
}

QWidget* NewAssignmentSheet::makeWho()
{
    auto* page = new QWidget;
    QVBoxLayout* column = leadingColumn(page, 18);
    auto* holder = new QWidget(page);
    auto* grid = new ChoiceGrid(170, holder);
    // Selected for the solo scope. If prepare() preset a team and no member has been picked yet,
    // neither this card nor a member's is selected.
    auto* me = new ChoiceCard(QStringLiteral("Ich"),
                              QStringLiteral("Bleibt auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
                                  + QLatin1Char('.'),
                              QStringLiteral("person"), m_scope.isSolo(), 96, nullptr, holder);
    me->setObjectName(QStringLiteral("me"));
    connect(me, &QAbstractButton::clicked, this, &NewAssignmentSheet::chooseMe);
    grid->addWidget(me);
    m_meCard = me;
    if (m_model && m_model.teamPosts()) {
        // Each team lists its own members, so somebody who belongs to two teams gets two cards,
        // told apart by the project name below the name.
        for (const kelvast::team::TeamConnection& connection : m_model.teamPosts()->teamConnections()) {
            const AssignmentScope team = AssignmentScope::team(connection.id);
            for (const kelvast::team::TeamMember& member : m_model.assignments()->members(team)) {
                auto* avatarRow = new QWidget;
                auto* line = new QHBoxLayout(avatarRow);
                line->setContentsMargins(0, 0, 0, 0);
                line->addWidget(new MemberAvatar(member, 52, avatarRow), 0, Qt::AlignLeft | Qt::AlignVCenter);
                line->addStretch(1);
                auto* card = new ChoiceCard(member.displayName.isEmpty() ? member.email : member.displayName,
                                            connection.projectName, std::nullopt,
                                            m_scope == team && m_assignee == member.email, 96, avatarRow, holder);
                card->setObjectName(QStringLiteral("member"));
                // Copies for the click handler and the list, as both outlive the references of
                // this loop.
                const QUuid id = connection.id;
                const QString email = member.email;
                connect(card, &QAbstractButton::clicked, this, [this, id, email] { chooseMember(id, email); });
                grid->addWidget(card);
                m_memberCards.append({card, id, email});
            }
        }
    }
    column->addWidget(holder);
    endColumn(column);
    return page;
}

// A member's card needs both the team and the address to match; by the address alone, somebody in
// two teams would light up two cards.
void NewAssignmentSheet::refreshWho()
{
    if (m_meCard)
        m_meCard->setSelected(m_scope.isSolo());
    for (const MemberChoice& choice : std::as_const(m_memberCards))
        if (choice.card)
            choice.card->setSelected(m_scope == AssignmentScope::team(choice.connection) && m_assignee == choice.email);
}

QWidget* NewAssignmentSheet::makeSummary()
{
    auto* page = new QWidget;
    QVBoxLayout* column = leadingColumn(page, 18);
    std::optional<QString> symbol;
    if (m_format)
        symbol = formatCard(*m_format).symbol;
    // Built from the members each time the page opens, so it shows what was changed after a jump
    // back. The rows hand their step index to jump(), and the title field starts with the user's
    // own title, apart from the suggested one.
    auto* card = new SummaryCard(
        summaryTitle(), summaryLine(), symbol, summaryRows(), [this](int step) { jump(step); }, m_title, page);
    card->setObjectName(QStringLiteral("summary"));
    // The text comes from the field itself, so it is only stored; setTitle() is the way for a
    // title from outside that the field has yet to show.
    connect(card, &SummaryCard::titleEdited, this, [this](const QString& text) { m_title = text; });
    column->addWidget(card);
    m_summary = card;
    endColumn(column);
    return page;
}

bool NewAssignmentSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only the client field's own events, told by name: the field may be on
    // its way out (a step change deletes it) when its last events arrive.
    if (event->type() == QEvent::KeyPress && watched->objectName() == QStringLiteral("clientEdit")
        && isClientSubmit(static_cast<QKeyEvent*>(event))) {
        advance();
        // The key is used up even if advance() did nothing, so Return in an unanswered field
        // doesn't reach the frame or the dialog either.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quorvel
