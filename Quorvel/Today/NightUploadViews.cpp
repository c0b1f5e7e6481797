/*
 * Turns the state of a night upload into texts and figures and draws them on the today page and in
 * the upload sheet. The functions in NightViews compute plain values from the log, the progress,
 * the end of a pause and the clock, and the widgets lay values of this kind out. NightStatusCard
 * and its refresh() work as a pair: the card is built for one pause state, and later readings move
 * its values in place until that state flips. NightUploadRow and NightEvents take their data once,
 * in the constructor, so newer data needs a new widget. The two clock functions are shared by the
 * whole process, so replacing them affects the card, the row and the event list alike.
 */
#include "Quorvel/Today/NightUploadViews.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/NightUpload/NightRunModel.h"
#include "Quorvel/Today/TodayView.h"
#include "Quorvel/WindowState/TodayWindowModel.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "sync/NightCheck.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_nightuploadviews {

// The static lives inside the function, so it is constructed at the first call and can be used
// however early that comes. Returning a reference lets set() assign to the same object that now()
// reads. An empty function stands for the system's time.
std::function<QDateTime()>& clockNow()
{
    static std::function<QDateTime()> now;
    return now;
}

// Kept apart from the time, so a fixed zone can be combined with the running system time and the
// other way round.
std::function<QTimeZone()>& clockZone()
{
    static std::function<QTimeZone()> zone;
    return zone;
}

/// A system symbol as a fixed square label, hidden from assistive technology.
QLabel* nightSymbol(const QString& name, const QColor& colour, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("symbol"));
    label->setProperty("symbol", name);
    label->setPixmap(Symbols::icon(name, colour, side).pixmap(side, side));
    // The label is at least 16 wide even when the picture is smaller: a side of 14 or 15 gives 16,
    // with the picture centred in it.
    label->setFixedWidth(std::max(side, 16));
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(QString());
    return label;
}

QString platformMac()
{
    return kelvast::PlatformWords::word(QStringLiteral("Mac"));
}

} // namespace detail_nightuploadviews

using namespace detail_nightuploadviews;

// ---- the clock ---------------------------------------------------------------------

namespace NightViewClock {

// The first pair of parentheses fetches the stored function, the second calls it. The fallback is
// in UTC, which names the same instant as local time; the zone for display is passed along
// separately by the callers.
QDateTime now()
{
    return clockNow() ? clockNow()() : QDateTime::currentDateTimeUtc();
}

QTimeZone zone()
{
    return clockZone() ? clockZone()() : QTimeZone::systemTimeZone();
}

// Both halves are replaced in one call, so passing just a time puts the zone back to the system's.
// Widgets that are already built keep their texts until they are refreshed or built again.
void set(std::function<QDateTime()> now, std::function<QTimeZone()> zone)
{
    clockNow() = std::move(now);
    clockZone() = std::move(zone);
}

} // namespace NightViewClock

// ---- what the views compute -----------------------------------------------------------

namespace NightViews {

// Borrows the sentence NightCheck writes for the end of a run and cuts off its opening words:
// "fertig gegen 05:30" becomes "05:30", "fertig etwa Fr., 14:05" becomes "Fr., 14:05". The two
// phrases here must match that wording exactly; otherwise the whole sentence would follow
// "Pausiert bis ".
QString pauseTime(const QDateTime& until, const QDateTime& now, const QTimeZone& zone)
{
    QString text = kelvast::NightCheck::finish(until, now, zone);
    text.remove(QStringLiteral("fertig gegen "));
    text.remove(QStringLiteral("fertig etwa "));
    return text;
}

// The order of the tests decides. A log without an outcome is a run still going, and a pause
// counts only there: a pause end passed along with a finished log is ignored.
Pill pill(const std::optional<kelvast::NightLog>& log, double fraction, const std::optional<QDateTime>& pausedUntil,
          const QDateTime& now, const QTimeZone& zone)
{
    using Style = StatusPill::Style;
    using Kind = kelvast::NightLog::Outcome::Kind;
    if (!log)
        return {QStringLiteral("vorher prüfen"), Style::neutral, std::nullopt};
    if (!log->outcome) {
        if (pausedUntil)
            return {QStringLiteral("Pausiert bis ") + pauseTime(*pausedUntil, now, zone), Style::neutral,
                    QStringLiteral("pause.fill")};
        return {QStringLiteral("Lädt · ") + kelvast::GermanFormat::percent(fraction), Style::running, std::nullopt};
    }
    // Tested before the failed names, so a run that was stopped shows the neutral pill even if
    // some files had failed by then.
    if (log->outcome->kind == Kind::stopped)
        return {QStringLiteral("angehalten"), Style::neutral, std::nullopt};
    // One failed name is enough for the alert, even when the run did not give up. "fertig" is
    // therefore left for runs whose list of failed names is empty.
    if (log->outcome->kind == Kind::gaveUp || !log->failedNames.isEmpty())
        return {QStringLiteral("nicht alles angekommen"), Style::alert, std::nullopt};
    return {QStringLiteral("fertig"), Style::ok, QStringLiteral("checkmark")};
}

// Splits the estimate into a caption and a value. "fertig gegen 05:30" gives the caption "Fertig
// gegen" with "05:30"; "fertig etwa Fr., 14:05" gives "Fertig" with "etwa Fr., 14:05". Without an
// estimate there is no figure at all, rather than an empty one.
std::optional<KPI> finishFigure(const std::optional<QString>& estimate)
{
    if (!estimate)
        return std::nullopt;
    static const QString by = QStringLiteral("fertig gegen ");
    QString value = *estimate;
    if (estimate->startsWith(by)) {
        value.remove(by);
        return KPI{QStringLiteral("Fertig gegen"), value, KPI::Tone::plain};
    }
    // An estimate that does not contain "fertig " passes through unchanged and becomes the value
    // as it is.
    value.remove(QStringLiteral("fertig "));
    return KPI{QStringLiteral("Fertig"), value, KPI::Tone::plain};
}

// The difference can turn negative, for example when no log is there and the plan counts as 0: 0
// planned and 500 uploaded give -500, shown as 0.
qint64 openBytes(qint64 plannedBytes, qint64 uploadedBytes)
{
    const qint64 open = plannedBytes - uploadedBytes;
    return open < 1 ? 0 : open;
}

QString progressValue(double fraction)
{
    // The finite test has to come first: std::clamp hands NaN back unchanged, and converting NaN
    // to an integer is undefined. NaN and both infinities read as 0.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Rounds down, so 0.999 is spoken as "99 Prozent" and 100 is kept for a fraction that has
    // reached 1.
    return QString::number(qint64(std::floor(clamped * 100))) + QStringLiteral(" Prozent");
}

// A log takes precedence over the offer: once there is one, neither the open bytes nor the
// connection are looked at. The threshold itself counts as enough, so 2000000000 open bytes bring
// the offer and 1999999999 do not.
std::optional<RowContent> rowContent(const std::optional<kelvast::NightLog>& log, qint64 openUploadBytes,
                                     bool oneDriveConnected, const QDateTime& now)
{
    if (log) {
        if (!log->outcome)
            return std::nullopt;
        return RowContent{log->headline(), log->detail(now), QStringLiteral("Bericht")};
    }
    if (!oneDriveConnected || openUploadBytes < offerFromBytes)
        return std::nullopt;
    return RowContent{kelvast::GermanFormat::bytes(openUploadBytes) + QStringLiteral(" warten auf OneDrive"),
                      QStringLiteral("Über Nacht hochladen, mit Wächter"), QStringLiteral("Über Nacht …")};
}

std::optional<RowContent> rowContent(NightRunModel& night, OneDriveModel* oneDrive)
{
    // A missing OneDrive model counts as not connected, which leads to no offer but still lets the
    // report of a finished log through.
    const bool connected = oneDrive && oneDrive->oneDriveReading().connected;
    const std::optional<kelvast::NightLog> log = night.nightRunReadings().log;
    // The open uploads are summed only when the offer could show.
    const qint64 open = !log && connected ? night.openUploadBytes() : 0;
    // The 0 passed when the sum was skipped cannot change the result, because the other overload
    // returns on the log or on the missing connection before the amount matters.
    return rowContent(log, open, connected, NightViewClock::now());
}

} // namespace NightViews

// ---- NightSheetHeader ---------------------------------------------------------------------

NightSheetHeader::NightSheetHeader(const NightViews::Pill& pill, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NightSheetHeader"));
    setFixedHeight(rowHeight);
    m_row = new QHBoxLayout(this);
    // The margin of 1 at the bottom keeps the contents off the pixel row where paintEvent() draws
    // the hairline.
    m_row->setContentsMargins(24, 0, 24, 1);
    m_row->setSpacing(8);
    m_row->addWidget(nightSymbol(QStringLiteral("moon.stars"), Palette::inkMuted(), 15, this));
    m_title =
        makeLabel(QStringLiteral("Über Nacht hochladen"), Font::text(15, Font::Weight::semibold), Palette::ink(), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    m_row->addWidget(m_title);
    m_row->addStretch(1);
    // Comes last because setPill() inserts at index 2 and counts on the moon at 0, the title at 1
    // and the stretch behind them.
    setPill(pill);
}

// Keeps the widget while style and symbol stay the same, so going from "Lädt · 50 %" to "Lädt · 51
// %" only changes its text. Starting a pause changes both and brings a new widget, so a pointer
// taken from pill() earlier must be fetched again after this call.
void NightSheetHeader::setPill(const NightViews::Pill& pill)
{
    if (m_pill && m_pill->style() == pill.style && m_pill->symbol() == pill.symbol) {
        m_pill->setText(pill.text);
        return;
    }
    // Deleting a widget also takes it out of its layout, which makes index 2 the place right after
    // the title again. On the first call the pointer is null and the delete does nothing.
    delete m_pill;
    m_pill = new StatusPill(pill.text, pill.style, pill.symbol, false, this);
    m_pill->setObjectName(QStringLiteral("nightState"));
    m_pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Right after the title, before the flexible space.
    m_row->insertWidget(2, m_pill);
}

void NightSheetHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, rowHeight - 1, width(), 1), Palette::hairline());
}

// ---- NightSheetBody ---------------------------------------------------------------------

NightSheetBody::NightSheetBody(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NightSheetBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(24, 24, 24, 24);
    m_content->setSpacing(16);
    // The stretch factor gives the content all spare height, so the footer stays at the bottom.
    // The footer has a minimum height, not a fixed one, and can grow with a taller control.
    column->addWidget(content, 1);
    column->addWidget(todayHairline(this));
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setMinimumHeight(footerHeight);
    auto* bar = new QHBoxLayout(m_footer);
    bar->setContentsMargins(24, 0, 24, 0);
    bar->setSpacing(12);
    m_leading = new QHBoxLayout;
    m_leading->setSpacing(12);
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(12);
    bar->addLayout(m_leading);
    bar->addSpacing(16);
    // The stretch pushes the two groups to opposite ends, while the fixed spacing before it keeps
    // them at least 16 apart in a narrow sheet.
    bar->addStretch(1);
    bar->addLayout(m_trailing);
    column->addWidget(m_footer);
}

// The footer becomes the control's parent and thereby deletes it with itself. Controls line up
// from left to right in the order of the calls.
void NightSheetBody::addLeading(QWidget* control)
{
    control->setParent(m_footer);
    m_leading->addWidget(control, 0, Qt::AlignVCenter);
}

// Also appends, so within the right group the control added last stands outermost.
void NightSheetBody::addTrailing(QWidget* control)
{
    control->setParent(m_footer);
    m_trailing->addWidget(control, 0, Qt::AlignVCenter);
}

// ---- NightRows ---------------------------------------------------------------------------

NightRows::NightRows(int count, const std::function<QWidget*(int, QWidget*)>& row, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NightRows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A count of 0 never calls `row` and leaves an empty frame.
    for (int i = 0; i < count; ++i) {
        auto* cell = new QWidget(this);
        cell->setObjectName(QStringLiteral("nightRow"));
        cell->setMinimumHeight(36);
        auto* inset = new QHBoxLayout(cell);
        inset->setContentsMargins(12, 8, 12, 8);
        inset->setSpacing(0);
        // The callback runs during construction and should parent its widget to the cell it is
        // given. rows() later returns these widgets, not the cells that carry the inset.
        QWidget* shown = row(i, cell);
        inset->addWidget(shown, 1);
        column->addWidget(cell);
        m_rows.append(shown);
        // Lines stand between rows only: three rows get two, and the last row ends at the frame.
        if (i + 1 < count)
            column->addWidget(todayHairline(this));
    }
}

void NightRows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, radius, Palette::paper());
}

// ---- NightEvents -------------------------------------------------------------------------

namespace detail_nightuploadviews {

QList<kelvast::NightLog::Event> lastEvents(const kelvast::NightLog& log)
{
    // The start index is held at 0 for short logs. With 11 events it is 11 - 8 = 3, and mid(3)
    // yields indexes 3 to 10; with 5 events -3 becomes 0 and all five are kept.
    const qsizetype from = std::max<qsizetype>(0, log.events.size() - NightEvents::shown);
    return log.events.mid(from);
}

} // namespace detail_nightuploadviews

// The rows are made inside the base class constructor, when no part of NightEvents itself exists
// yet. That is why the builder carries its own copy of the events instead of using a member, and
// why the list is cut twice, once for the count and once for the rows.
NightEvents::NightEvents(const kelvast::NightLog& log, QWidget* parent)
    : NightRows(
        int(lastEvents(log).size()),
        [events = lastEvents(log)](int index, QWidget* owner) -> QWidget* {
            auto* line = new QWidget(owner);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            // Digits of equal width: the figures face.
            const QFont digits = Font::figures(12);
            QLabel* time = makeLabel(kelvast::NightCheck::clock(events[index].at, NightViewClock::zone()), digits,
                                     Palette::inkFaint(), line);
            time->setObjectName(QStringLiteral("time"));
            QLabel* text = makeLabel(events[index].text, Font::text(12), Palette::ink(), line);
            text->setObjectName(QStringLiteral("text"));
            text->setWordWrap(true);
            row->addWidget(time, 0, Qt::AlignTop);
            row->addWidget(text, 1, Qt::AlignTop);
            // Joins both labels into one name for the line, so that the time and its event can be
            // announced together.
            line->setAccessibleName(time->text() + QStringLiteral(", ") + text->text());
            return line;
        },
        parent)
{
    setObjectName(QStringLiteral("NightEvents"));
}

// Reads the texts back from the labels instead of keeping a second list. The lookup goes by the
// object names "time" and "text", so those names in the constructor must stay in step with this
// method.
QList<std::pair<QString, QString>> NightEvents::lines() const
{
    QList<std::pair<QString, QString>> shown;
    for (QWidget* row : rows())
        shown.append({row->findChild<QLabel*>(QStringLiteral("time"))->text(),
                      row->findChild<QLabel*>(QStringLiteral("text"))->text()});
    return shown;
}

// ---- NightStatusCard ---------------------------------------------------------------------

NightStatusCard::NightStatusCard(NightRunModel* night, QWidget* parent)
    : QWidget(parent), m_night(night), m_nightObject(night ? night->nightRunObject() : nullptr)
{
    setObjectName(QStringLiteral("NightStatusCard"));
    setMaximumWidth(maxWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    build();
}

// Makes the card for the pause state of this moment and leaves the values to refresh(). A flip of
// that state needs a new card because the button, its action and the look of the pill all differ.
void NightStatusCard::build()
{
    delete m_card;
    // Cleared before the early return, so card() gives null instead of a deleted card when the
    // night run's object is gone.
    m_card = nullptr;
    if (!m_nightObject)
        return;
    // This and the next flag must be set before refresh() is called at the end. refresh() calls
    // build() while either of them disagrees with the reading, so setting them later would make
    // the two call each other without end.
    m_paused = m_night->nightRunReadings().pausedUntil.has_value();
    m_built = true;

    auto* accessory = new QWidget;
    auto* row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    NightRunModel* night = m_night;
    // The handlers hold a bare pointer to the model, which cannot tell whether the model still
    // lives. The QPointer turns null when its object is destroyed, so a later click does nothing.
    QPointer<QObject> alive = m_nightObject;
    if (!m_paused) {
        m_pause = new LinkButton(QStringLiteral("Pause bis 20:00"), false, accessory);
        // The next 20:00 is worked out at the click, not when the card is built, so a card that
        // has been standing for hours still passes a time reckoned from now.
        connect(m_pause, &QAbstractButton::clicked, this, [night, alive] {
            if (alive)
                night->pause(kelvast::NightCheck::next(20, NightViewClock::now(), NightViewClock::zone()));
        });
        m_pill = new StatusPill(QString(), StatusPill::Style::running, std::nullopt, false, accessory);
    } else {
        m_pause = new LinkButton(QStringLiteral("Jetzt weiter"), false, accessory);
        connect(m_pause, &QAbstractButton::clicked, this, [night, alive] {
            if (alive)
                night->resumeNow();
        });
        m_pill = new StatusPill(QString(), StatusPill::Style::neutral, QStringLiteral("pause.fill"), false, accessory);
        m_pill->setToolTip(QStringLiteral("Dann lädt Quorvel von selbst weiter; lass den ") + platformMac()
                           + QStringLiteral(" dafür an."));
    }
    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_pill->setObjectName(QStringLiteral("nightState"));
    row->addWidget(m_pause);
    row->addWidget(m_pill);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_figures = new KPIStrip({}, content);
    m_figures->setWrapsValues(true);
    column->addWidget(m_figures);
    auto* progress = new QVBoxLayout;
    progress->setSpacing(8);
    m_track = new ProgressTrack(0, Palette::ok(), content);
    m_track->setFixedHeight(4);
    m_track->setAccessibleName(QStringLiteral("Über Nacht hochladen"));
    progress->addWidget(m_track);
    auto* activityRow = new QHBoxLayout;
    activityRow->setSpacing(8);
    m_activity = makeLabel(QString(), Font::text(12), Palette::inkMuted(), content);
    m_activity->setObjectName(QStringLiteral("activity"));
    activityRow->addWidget(m_activity, 1);
    // While the run waits for a new OneDrive sign-in, the sign-in is at hand
    // beside the sentence that asks for it, as in the night sheet.
    m_signIn = new LinkButton(QStringLiteral("Bei OneDrive anmelden"), false, content);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setVisible(false);
    connect(m_signIn, &QAbstractButton::clicked, this, [night, alive] {
        if (alive)
            night->signIn();
    });
    activityRow->addWidget(m_signIn, 0, Qt::AlignVCenter);
    progress->addLayout(activityRow);
    column->addLayout(progress);

    m_card =
        new PanelCard(QStringLiteral("Über Nacht hochladen"), QStringLiteral("moon.stars"), content, accessory, this);
    m_column->addWidget(m_card);
    refresh();
}

// Takes one reading and fills every value from it, so the figures shown together belong to the
// same moment. When the pause state has flipped it hands over to build(), which calls back here
// with the new widgets; hence the return right after.
void NightStatusCard::refresh()
{
    if (!m_nightObject)
        return;
    const NightRunReadings night = m_night->nightRunReadings();
    const std::optional<QDateTime>& paused = night.pausedUntil;
    if (!m_built || paused.has_value() != m_paused) {
        build();
        return;
    }
    if (!m_card)
        return;
    const QDateTime now = NightViewClock::now();
    const double fraction = night.progress;
    m_pill->setText(paused
                        ? QStringLiteral("Pausiert bis ") + NightViews::pauseTime(*paused, now, NightViewClock::zone())
                        : QStringLiteral("Lädt · ") + kelvast::GermanFormat::percent(fraction));
    const qint64 uploaded = night.uploadedBytes;
    // Without a log the plan is 0, and openBytes() then keeps the open figure at 0 instead of
    // showing a negative amount.
    const qint64 planned = night.log ? night.log->plannedBytes : 0;
    QList<KPI> figures{{QStringLiteral("In OneDrive"), kelvast::GermanFormat::bytes(uploaded), KPI::Tone::plain},
                       {QStringLiteral("Noch offen"),
                        kelvast::GermanFormat::bytes(NightViews::openBytes(planned, uploaded)), KPI::Tone::plain}};
    // The strip has two or three figures, depending on whether there is an estimate.
    if (const std::optional<KPI> finish = NightViews::finishFigure(night.finishEstimate))
        figures.append(*finish);
    m_figures->setItems(figures);
    m_track->setFraction(fraction);
    m_track->setAccessibleDescription(NightViews::progressValue(fraction));
    const QString& activity = night.activity;
    m_activity->setText(activity);
    // The line gives way during a pause, when the pill already tells the state. The sign-in link
    // below follows its own flag and can show in either state.
    m_activity->setVisible(!paused && !activity.isEmpty());
    m_signIn->setVisible(night.needsSignIn);
}

// ---- NightUploadRow --------------------------------------------------------------------

NightUploadRow::NightUploadRow(NightRunModel* night, OneDriveModel* oneDrive, TodayWindowModel* window, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NightUploadRow"));
    setMaximumWidth(maxWidth);
    // Both models are required here, although rowContent() accepts a missing OneDrive model.
    // Without one the row stays empty even if a finished log could be reported.
    if (night && oneDrive)
        m_content = NightViews::rowContent(*night, oneDrive);
    if (!m_content) {
        // An empty row takes no height and gets no layout or button, so button() returns null and
        // callers have to expect that.
        hide();
        setFixedHeight(0);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    setMinimumHeight(48);
    auto* moon = nightSymbol(QStringLiteral("moon.stars"), Palette::inkMuted(), 14, this);
    // Replaces the width of 16 that nightSymbol() gives a picture of side 14.
    moon->setFixedWidth(20);
    row->addWidget(moon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = makeLabel(m_content->title, Font::text(14, Font::Weight::medium), Palette::ink(), this);
    title->setObjectName(QStringLiteral("title"));
    texts->addWidget(title);
    if (m_content->detail) {
        QLabel* detail = makeLabel(*m_content->detail, Font::text(12), Palette::inkMuted(), this);
        detail->setObjectName(QStringLiteral("detail"));
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);
    row->addSpacing(16);
    m_button = new SecondaryButton(m_content->button, this);
    m_button->setObjectName(QStringLiteral("nightButton"));
    TodayWindowPointer guarded(window);
    // The window is tested at the click, not while the row is built, so the row can be built
    // without one and its button then has no effect.
    connect(m_button, &QAbstractButton::clicked, this, [guarded] {
        if (guarded)
            guarded->setShowsNightUpload(true);
    });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    setAccessibleName(m_content->title + (m_content->detail ? QStringLiteral(", ") + *m_content->detail : QString()));
}

// The lines lie on the outermost pixel rows; the layout's margins of 2 at the top and bottom keep
// the texts clear of them.
void NightUploadRow::paintEvent(QPaintEvent*)
{
    if (!m_content)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Palette::hairline());
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
}

} // namespace quorvel
