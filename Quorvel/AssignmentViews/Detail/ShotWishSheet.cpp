/*
 * Collects a wish text and an optional place, both kept exactly as typed, and turns them into a
 * ShotRequest when the stepper finishes. Typing and chips both go through setText or setPlace,
 * which store the value, update the trail and then bring field and chips into line. The two
 * question steps share one page builder and the same two widget pointers, so the setters check
 * which step is current before touching them. The state of a creation lives in m_creating and
 * m_problem and reaches the screen through refreshFrame.
 */
#include "Quorvel/AssignmentViews/Detail/ShotWishSheet.h"

#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "library/TripCatalog.h"
#include "tasks/NewAssignmentFlow.h"
#include "tasks/ShotRequest.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_shotwishsheet {

// The step ids have to match those in ShotWishFlow::steps(). The two field names further down
// serve eventFilter, which recognises the inputs by them.
const QString wishWhatStep = QStringLiteral("what");
const QString wishWhereStep = QStringLiteral("where");
const QString wishWhatFieldName = QStringLiteral("shotWishWhat");
const QString wishWhereFieldName = QStringLiteral("shotWishWhere");
const QString wishUnreachable = QStringLiteral("Der Ort ist gerade nicht erreichbar.");

bool wishIsSubmitKey(const QKeyEvent* event)
{
    // Qt reports the main Return key and the Enter key of the number pad as different keys; both
    // submit.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

/// The smooth spring as it is, whatever the reduce-motion setting.
Curve wishSmoothSpring()
{
    return Curve{Motion::smooth.durationMs(), Motion::smooth.curve()};
}

} // namespace detail_shotwishsheet

using namespace detail_shotwishsheet;

QStringList ShotWishSheet::wishSuggestions()
{
    return {QStringLiteral("Drohne über dem Grat"), QStringLiteral("B-Roll vom Weg"),
            QStringLiteral("Porträt im Gegenlicht"), QStringLiteral("Detail Ausrüstung")};
}

ShotWishSheet::ShotWishSheet(const ContentPlanFaces& faces, std::optional<QString> adventureID, AssignmentScope scope,
                             QWidget* parent)
    : QDialog(parent), m_model(faces), m_adventureID(std::move(adventureID)), m_scope(std::move(scope))
{
    setObjectName(QStringLiteral("ShotWishSheet"));
    setWindowTitle(QStringLiteral("Shot-Wunsch"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The set of answered steps is empty, as a new wish starts with nothing filled in.
    const kelvast::StepTrail trail(kelvast::tasks::ShotWishFlow::steps(), QStringLiteral("Fertig"), {}, std::nullopt);
    m_stepper = new StepperSheet(
        QStringLiteral("Shot-Wunsch"), trail, QStringLiteral("Wunsch anlegen"), QStringLiteral("Passt das so?"),
        sheetWidth, sheetHeight,
        [this](const std::optional<kelvast::StepTrail::Step>& step) { return makeContent(step); }, this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &QDialog::reject);
    connect(m_stepper, &StepperSheet::finishRequested, this, &ShotWishSheet::create);
    refreshFrame();
}

void ShotWishSheet::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

QDateTime ShotWishSheet::now() const
{
    // The default is in UTC, so the recorded creation time does not hinge on this computer's zone.
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

const kelvast::StepTrail& ShotWishSheet::trail() const
{
    return m_stepper->trail();
}

bool ShotWishSheet::isAnswer(const QString& text)
{
    // Blanks alone do not count: "  " is no answer, while " Grat " is one. The setters still store
    // the text untrimmed, so a space typed between two words is not taken away.
    return !kelvast::unicode::trimmedSpaces(text).isEmpty();
}

// ---- derived values ----------------------------------------------------------------

QStringList ShotWishSheet::placeSuggestions() const
{
    if (!m_adventureID || !m_model)
        return {};
    const std::optional<kelvast::Trip> trip = m_model.library()->trip(*m_adventureID);
    if (!trip)
        return {};
    QStringList names;
    // A stage also carries other data; only its name is of use as a place.
    for (const kelvast::Trip::Count& stage : trip->stages())
        names.append(stage.name);
    return kelvast::tasks::ShotWishFlow::places(names);
}

QString ShotWishSheet::summaryLine() const
{
    QString line = QStringLiteral("Für den nächsten Drehtag");
    if (!m_adventureID)
        return line;
    std::optional<kelvast::Trip> trip;
    if (m_model)
        trip = m_model.library()->trip(*m_adventureID);
    // With the title "Alpen" this reads "Für den nächsten Drehtag in Alpen". For a trip the
    // library does not know, the adventure's id takes the place of the title.
    return line + QStringLiteral(" in ") + (trip ? trip->title : *m_adventureID);
}

QList<SummaryCard::Row> ShotWishSheet::summaryRows() const
{
    // The 1 is the index of the place step, which the change link hands to jump.
    return {{QStringLiteral("Wo"), m_place.isEmpty() ? QStringLiteral("egal") : m_place, 1}};
}

// ---- answers -------------------------------------------------------------------------

void ShotWishSheet::answer(const QString& step, bool answered)
{
    // The trail is changed as a copy and set only when it differs, so further typing in an
    // answered step leaves the stepper alone.
    kelvast::StepTrail next = m_stepper->trail();
    next.answer(step, answered);
    if (!(next == m_stepper->trail()))
        m_stepper->setTrail(next);
}

void ShotWishSheet::setText(const QString& text)
{
    m_text = text;
    answer(wishWhatStep, isAnswer(text));
    // Read after the trail was updated. m_field and m_chips belong to whichever step is shown, so
    // without this check a wish set during the place step would land in the place field.
    const std::optional<kelvast::StepTrail::Step> step = trail().current();
    if (step && step->id == wishWhatStep) {
        if (m_field)
            m_field->setText(text);
        // Typing the exact words of a suggestion selects its chip as well, since the chips get the
        // same text as the field.
        if (m_chips)
            m_chips->setSelected(text);
    }
}

void ShotWishSheet::setPlace(const QString& place)
{
    m_place = place;
    // A place that is emptied or left blank takes the answer back.
    answer(wishWhereStep, isAnswer(place));
    const std::optional<kelvast::StepTrail::Step> step = trail().current();
    if (step && step->id == wishWhereStep) {
        if (m_field)
            m_field->setText(place);
        if (m_chips)
            m_chips->setSelected(place);
    }
}

void ShotWishSheet::submit()
{
    const std::optional<kelvast::StepTrail::Step> step = trail().current();
    // Return does nothing on the summary or while the trail cannot move on, for instance as long
    // as the wish is blank.
    if (!step || !trail().canAdvance())
        return;
    // Out of the wish the trail moves on with the spring; out of the place
    // it moves on at once.
    m_stepper->setNextTransition(step->id == wishWhatStep ? wishSmoothSpring() : Curve{0, {}});
    m_stepper->advance();
}

void ShotWishSheet::jump(qsizetype index)
{
    // Set before the jump, because it applies to the next transition.
    m_stepper->setNextTransition(wishSmoothSpring());
    m_stepper->jump(index);
}

void ShotWishSheet::refreshFrame()
{
    // The stepper holds its own copy of both values, so every change to m_creating or m_problem
    // needs a call of this method afterwards.
    m_stepper->setBusy(m_creating);
    m_stepper->setProblem(m_problem);
}

// ---- creation ------------------------------------------------------------------------

void ShotWishSheet::create()
{
    // One write at a time: a second press while the store still works would
    // store the same wish twice under two ids.
    if (m_creating || !m_model)
        return;
    // Trimming happens only now, on copies; the fields keep what was typed.
    const QString text = kelvast::unicode::trimmedSpaces(m_text);
    const QString place = kelvast::unicode::trimmedSpaces(m_place);
    AssignmentCommandsModel* commands = m_model.assignmentCommands();
    AssignmentReadingsModel* readings = m_model.assignments();
    // Both models are needed: one writes the wish, the other supplies the address recorded in it.
    if (!commands || !readings) {
        m_problem = wishUnreachable;
        refreshFrame();
        return;
    }
    // Every attempt gets a fresh id, which is why a second attempt must not start while the first
    // is running.
    kelvast::tasks::ShotRequest request(QUuid::createUuid(), text, readings->myAddress(m_scope), now());
    // A blank place is stored as no place at all, not as an empty string.
    request.place = place.isEmpty() ? std::nullopt : std::optional<QString>(place);
    request.adventureID = m_adventureID;
    // The assignments carry the result on, so a sheet closed meanwhile does
    // not lose the wish; the sheet hears of it only while it is there.
    const std::optional<QFuture<std::optional<QString>>> written = commands->createShot(request, m_scope);
    // No future means that no write was started, so the failure shows at once and there is nothing
    // to wait for.
    if (!written) {
        m_problem = wishUnreachable;
        refreshFrame();
        return;
    }

    // Set only after the write has started, so the early returns above leave the sheet ready for
    // another press.
    m_creating = true;
    refreshFrame();
    QPointer<ShotWishSheet> sheet(this);
    kelvast::whenFinished(commands->assignmentCommandsObject(), *written,
                          [sheet](const QFuture<std::optional<QString>>& done) {
                              // The result is itself optional: an empty one means success, a
                              // string is the failure to show. A future that ended without any
                              // result is treated as unreachable.
                              const std::optional<QString> failure =
                                  done.resultCount() > 0 ? done.result() : std::optional<QString>(wishUnreachable);
                              if (!sheet)
                                  return;
                              // Lifted on both outcomes. After a failure the sheet stays open with
                              // its answers, so the wish can be sent again.
                              sheet->m_creating = false;
                              if (failure) {
                                  sheet->m_problem = failure;
                                  sheet->refreshFrame();
                                  return;
                              }
                              sheet->refreshFrame();
                              sheet->accept();
                          });
}

// ---- the steps -------------------------------------------------------------------------

QWidget* ShotWishSheet::makeContent(const std::optional<kelvast::StepTrail::Step>& step)
{
    // Only the parts of the step shown are reachable.
    m_field = nullptr;
    m_chips = nullptr;
    m_summary = nullptr;
    // A trail without a current step has all its questions behind it, which is the time for the
    // summary.
    if (!step)
        return makeSummary();
    if (step->id == wishWhatStep)
        return makeField(QStringLiteral("z. B. B-Roll vom Bahnhof"), m_text, wishSuggestions(), true);
    if (step->id == wishWhereStep)
        return makeField(QStringLiteral("Etappe oder Ort"), m_place, placeSuggestions(), false);
    return nullptr;
}

QWidget* ShotWishSheet::makeField(const QString& prompt, const QString& value, const QStringList& chips, bool forWhat)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Return is taken by the sheet's own filter (it moves on once), so the
    // field gets no submit action of its own.
    auto* field = new BigTextField(prompt, value, 28, {}, page);
    field->setObjectName(forWhat ? QStringLiteral("what") : QStringLiteral("where"));
    field->setMinimumWidth(520);
    field->setMaximumWidth(520);
    field->field()->setObjectName(forWhat ? wishWhatFieldName : wishWhereFieldName);
    // The filter sits on the inner line edit, which receives the key presses, and not on the
    // BigTextField around it.
    field->field()->installEventFilter(this);
    // forWhat is captured with the page, so an edit goes to the value this field was built for,
    // even if the trail has moved on.
    connect(field, &BigTextField::textEdited, this, [this, forWhat](const QString& text) {
        if (forWhat)
            setText(text);
        else
            setPlace(text);
    });
    column->addWidget(field, 0, Qt::AlignLeft);
    m_field = field;
    // A click on a chip takes the same way as typing, and the setter then copies the chosen text
    // into the field.
    auto* row = new SuggestionChips(
        chips, forWhat ? m_text : m_place,
        [this, forWhat](const QString& item) {
            if (forWhat)
                setText(item);
            else
                setPlace(item);
        },
        page);
    row->setObjectName(forWhat ? QStringLiteral("wishChips") : QStringLiteral("placeChips"));
    column->addWidget(row);
    m_chips = row;
    column->addStretch(1);
    return page;
}

QWidget* ShotWishSheet::makeSummary()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The heading shows the trimmed wish, the same text that create stores.
    auto* card = new SummaryCard(
        kelvast::unicode::trimmedSpaces(m_text), summaryLine(), QStringLiteral("camera"), summaryRows(),
        [this](int step) { jump(step); }, std::nullopt, page);
    card->setObjectName(QStringLiteral("summary"));
    column->addWidget(card);
    m_summary = card;
    column->addStretch(1);
    return page;
}

bool ShotWishSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Told by name: the field may be on its way out (a step change deletes
    // it) when its last events arrive.
    if (event->type() == QEvent::KeyPress
        && (watched->objectName() == wishWhatFieldName || watched->objectName() == wishWhereFieldName)
        && wishIsSubmitKey(static_cast<QKeyEvent*>(event))) {
        submit();
        // The key ends here even when submit did nothing. Passed on, Return would travel from the
        // line edit up to the dialog, where QDialog presses its default button.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quorvel
