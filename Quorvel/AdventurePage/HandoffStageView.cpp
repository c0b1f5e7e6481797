/*
 * Shows the open hand-off assignments of one adventure and, while visible, repeatedly asks the
 * model to match exported files to them. Model changes and a new trip lead to refresh(), which
 * derives title and list from the same entries. Show and hide events start and stop the watch, in
 * which match() asks, the answer starts a pause, and the pause calls match() again. The counter
 * m_watch ties each answer to the watch that asked, so it must change whenever a watch starts or
 * stops.
 */
#include "Quorvel/AdventurePage/HandoffStageView.h"

#include "Quorvel/AdventurePage/StageAssignmentList.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

#include "core/GermanFormat.h"
#include "tasks/MyWork.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

HandoffStageView::HandoffStageView(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(faces), m_trip(std::move(trip)), m_pause(new QTimer(this))
{
    setObjectName(QStringLiteral("handoffStageView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_title = makeLabel({}, kerned(Font::text(20, Font::Weight::semibold), -0.3), Palette::ink(), this);
    m_title->setObjectName(QStringLiteral("stageTitle"));
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    column->addWidget(m_title);
    m_notice = makeLabel({}, Font::text(13), Palette::inkMuted(), this);
    m_notice->setObjectName(QStringLiteral("stageNotice"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    column->addWidget(m_notice);
    // Messages from the list share the notice line with the match results, so the latest one
    // replaces the one before.
    m_list = new StageAssignmentList(
        faces, m_trip, {},
        [self = QPointer<HandoffStageView>(this)](const QString& text) {
            if (self)
                self->report(text);
        },
        this);
    column->addWidget(m_list);

    // Single shot, because each answer starts the next pause: a match that takes 4 s is followed
    // by the next one 19 s after its own start.
    m_pause->setSingleShot(true);
    m_pause->setTimerType(Qt::PreciseTimer);
    m_pause->setInterval(watchPause);
    connect(m_pause, &QTimer::timeout, this, &HandoffStageView::match);
    if (m_model) {
        if (AssignmentReadingsModel* assignments = m_model.assignments())
            assignments->connectEntryChanges(this, [this] { refresh(); });
        if (WorkingModeModel* mode = m_model.workingMode())
            mode->connectUsageModeChanges(this, [this] { refresh(); });
    }
    refresh();
}

void HandoffStageView::setTrip(kelvast::Trip trip)
{
    const bool moved = trip.folder != m_trip.folder;
    m_trip = std::move(trip);
    // The folder identifies the adventure. With the same folder, the notice and the running pause
    // stay as they are. m_trip is already replaced here, since startWatch() asks for its folder at
    // once.
    if (moved) {
        m_message.reset();
        m_notice->hide();
        if (m_watching) {
            stopWatch();
            startWatch();
        }
    }
    refresh();
}

QList<AssignmentEntry> HandoffStageView::handoffEntries(const QList<AssignmentEntry>& entries)
{
    QList<kelvast::tasks::Assignment> assignments;
    for (const AssignmentEntry& entry : entries)
        assignments << entry.assignment;
    return orderedEntries(kelvast::tasks::StageAssignments::handoff(assignments), entries);
}

std::optional<QString> HandoffStageView::matchNotice(int count)
{
    // With no files recognised nothing is reported, so an earlier notice stays visible.
    if (count <= 0)
        return std::nullopt;
    return kelvast::GermanFormat::files(count) + QStringLiteral(" aus dem Export-Ordner erkannt.");
}

void HandoffStageView::refresh()
{
    const QList<AssignmentEntry> open =
        m_model ? handoffEntries(m_model->tripAssignments(m_trip.folder)) : QList<AssignmentEntry>();
    const kelvast::UsageMode mode =
        m_model.workingMode() ? m_model.workingMode()->usageMode() : kelvast::UsageMode::solo;
    m_title->setText(
        kelvast::tasks::StageAssignments::handoffTitle(open.size(), kelvast::ModeProfile::forMode(mode).words));
    m_list->setEntries(m_trip, open);
}

void HandoffStageView::report(const QString& text)
{
    m_message = text;
    m_notice->setText(text);
    m_notice->show();
}

void HandoffStageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A repeated show event without a hide in between keeps the running watch and its pause.
    if (!m_watching)
        startWatch();
}

void HandoffStageView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopWatch();
}

void HandoffStageView::startWatch()
{
    // The answer of a match still running for an earlier watch is dropped.
    ++m_watch;
    m_watching = true;
    // A dropped answer returns before it clears this flag; left set, it would make match() return
    // early and the new watch would never ask.
    m_matching = false;
    match();
}

void HandoffStageView::stopWatch()
{
    ++m_watch;
    m_watching = false;
    m_pause->stop();
}

void HandoffStageView::match()
{
    // A stopped watch asks nothing; one match at a time.
    if (!m_watching || m_matching || !m_model)
        return;
    m_matching = true;
    const quint64 watch = m_watch;
    m_model->matchExports(m_trip.folder, [self = QPointer<HandoffStageView>(this), watch](int count) {
        // Shown, hidden and shown again, the view counts 1, 2, 3; an answer carrying 1 then ends
        // here without a notice or a second chain of pauses.
        if (!self || watch != self->m_watch)
            return;
        self->m_matching = false;
        if (const std::optional<QString> notice = matchNotice(count))
            self->report(*notice);
        if (!self->m_watching)
            return;
        if (!self->m_customPause) {
            self->m_pause->start();
            return;
        }
        // stopWatch() can stop the timer but not a custom pause, so the resume checks the watch
        // number itself.
        self->m_customPause([self, watch] {
            if (self && watch == self->m_watch)
                self->match();
        });
    });
}

} // namespace quorvel
