/*
 * Tells how much of the library lies in one place only and whether uploading that remainder fits
 * before the departure. The panel reads the copy run, the cloud drive, the library and the stored
 * departure, and redraws all its parts in one refresh that the connected change notices also call.
 * A picked time travels in a circle: a chip or the date picker reports it to the setter, the panel
 * stores it through ReminderScheduler, and the refresh reads it back and hands it to the chips.
 * The sheet wraps the full panel and follows its height. The numbered list of upload groups stands
 * apart: it is built once in its constructor and has no refresh.
 */
#include "Quorvel/CloudTargetViews/DepartureCheckViews.h"

#include "Quorvel/AppModel/SyncDetails.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/Protection/CopyRunModel.h"
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"
#include "core/GermanFormat.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

using kelvast::Calendar;
using kelvast::DepartureCheck;

namespace detail_departurecheckviews {

/// The number of a row in its circle: paper on ink for the first row, muted
/// on light grey for the others.
class NumberBadge : public QWidget {
public:
    NumberBadge(int number, bool first, QWidget* parent) : QWidget(parent), m_number(number), m_first(first)
    {
        // The same 20 by 20 is used by the rectangles in paintEvent; a change here has to be made
        // there too, or the circle is cut off or sits off centre.
        setFixedSize(20, 20);
        // The number is only painted, so without this name a screen reader would find nothing to
        // read in the badge.
        setAccessibleName(QString::number(number));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No pen for the circle, since an outline would be drawn half outside the 20 by 20 area.
        // The pen is set again before the text, which needs one.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_first ? Palette::ink() : Palette::rule());
        painter.drawEllipse(QRectF(0, 0, 20, 20));
        painter.setPen(m_first ? Palette::paper() : Palette::inkMuted());
        painter.setFont(Font::text(11, Font::Weight::semibold));
        painter.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_first;
};

/// One group: 8 above and below, a hairline along the bottom unless it is
/// the last row shown.
class UploadRow : public QWidget {
public:
    UploadRow(bool hairline, QWidget* parent) : QWidget(parent), m_hairline(hairline) {}
    bool hasHairline() const { return m_hairline; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_hairline)
            return;
        QPainter painter(this);
        // The line takes the lowest pixel row inside the widget, within the bottom margin of 8, so
        // it adds no height to the row.
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
    }

private:
    bool m_hairline;
};

} // namespace detail_departurecheckviews

// ---- NextUploadsList ---------------------------------------------------------

NextUploadsList::NextUploadsList(const QList<Group>& groups, int limit, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NextUploadsList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A negative limit counts as 0 and shows no rows. With 5 groups and a limit of 3, shown is 3;
    // with 2 groups and the same limit it is 2.
    const qsizetype shown = std::min<qsizetype>(groups.size(), std::max(0, limit));
    for (qsizetype i = 0; i < shown; ++i) {
        const Group& group = groups.at(i);
        // The hairline depends on the rows shown, not on all groups: with 3 shown out of 5, rows 1
        // and 2 get one and row 3 does not, although more groups follow in the data.
        auto* row = new detail_departurecheckviews::UploadRow(i + 1 < shown, this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(12);
        line->addWidget(new detail_departurecheckviews::NumberBadge(int(i + 1), i == 0, row), 0, Qt::AlignVCenter);
        line->addWidget(makeLabel(tierLabel(group), Font::text(13, Font::Weight::semibold), Palette::ink(), row), 0,
                        Qt::AlignVCenter);
        line->addStretch(1);
        line->addSpacing(12);
        line->addWidget(makeLabel(sizeText(group), Font::text(12), Palette::inkMuted(), row), 0, Qt::AlignVCenter);
        column->addWidget(row);
        m_rows << row;
        // The text is kept beside the labels so that lines() can answer without searching the
        // row's child widgets. m_rows and m_lines grow together, so index i means the same row in
        // both.
        m_lines << tierLabel(group) + QStringLiteral(" · ") + sizeText(group);
    }
}

// Names the tier alone; the size comes from sizeText. A switch without a default lets the compiler
// point out a tier that is added later but not handled here.
QString NextUploadsList::tierLabel(const Group& group)
{
    using Tier = kelvast::UploadPriority::Tier;
    switch (group.tier) {
    case Tier::dueSoon:
        return QStringLiteral("Für Aufträge mit nahem Termin");
    case Tier::edited:
        return QStringLiteral("Bearbeitet");
    case Tier::rated: {
        // A rated group without a star count reads as "0 Sterne". Only exactly 1 takes the
        // singular.
        const qint64 stars = group.stars.value_or(0);
        return stars == 1 ? QStringLiteral("1 Stern") : QString::number(stars) + QStringLiteral(" Sterne");
    }
    case Tier::rest:
        return QStringLiteral("Rest");
    case Tier::rejected:
        // Leaves the switch for the shared last return, which also gives the function a result for
        // a value outside the listed tiers.
        break;
    }
    return QStringLiteral("Ausschuss, zuletzt");
}

QString NextUploadsList::sizeText(const Group& group)
{
    return SyncDetails::amountText(group.files, group.bytes);
}

QStringList NextUploadsList::lines() const
{
    return m_lines;
}

QList<bool> NextUploadsList::hairlines() const
{
    QList<bool> lines;
    // The cast has no runtime check. It holds because the constructor puts nothing but UploadRow
    // objects into m_rows, and it has to stay that way.
    for (QWidget* row : m_rows)
        lines << static_cast<detail_departurecheckviews::UploadRow*>(row)->hasHairline();
    return lines;
}

// ---- DepartureChips -----------------------------------------------------------

DepartureChips::DepartureChips(const QDateTime& departure, bool compact, Setter set, QWidget* parent)
    : QWidget(parent), m_departure(departure), m_compact(compact), m_set(std::move(set))
{
    setObjectName(QStringLiteral("DepartureChips"));
    // One element for assistive technologies, with the chips inside.
    setAccessibleName(QStringLiteral("Abreise"));
    // The layout installs itself on this widget. refresh() casts layout() back to FlowLayout, so
    // another layout type here would break that cast.
    new FlowLayout(this, 6);
    // The date chip is made once and before the first refresh(), which already sets its title and
    // moves it behind the choices. The popover is anchored to it as well.
    m_dateChip = new QuickChip(QStringLiteral("Datum …"), false, true, this);
    m_dateChip->setObjectName(QStringLiteral("chip:date"));
    connect(m_dateChip, &QAbstractButton::clicked, this, &DepartureChips::openPicker);
    layout()->addWidget(m_dateChip);
    refresh();
}

// Builds up to three choices in order of time. At 15:00 all three appear; from 20:00 on "Heute
// Abend" is left out and the list starts with "Morgen früh". A day the calendar cannot reach drops
// its choice instead of failing the whole list.
QList<DepartureChips::Choice> DepartureChips::choices(const QDateTime& now, const Calendar& calendar)
{
    // The wall time on the day `days` after now; the day's start when it
    // cannot be set.
    const auto at = [&](qint64 days, int hour) -> std::optional<QDateTime> {
        // Today is taken from now itself, without day arithmetic. Later days are counted by the
        // calendar and not as 24 hour steps, which would shift the wall time across a clock
        // change.
        const std::optional<QDateTime> day = days == 0 ? std::optional<QDateTime>(now) : calendar.addingDays(now, days);
        if (!day)
            return std::nullopt;
        if (const std::optional<QDateTime> set = calendar.settingTime(*day, hour, 0, 0))
            return set;
        return calendar.startOfDay(*day);
    };
    QList<Choice> list;
    // The comparison is strict, so at exactly 20:00:00 the evening is no longer offered. It also
    // drops a fallback to the start of today, which cannot lie after now.
    if (const std::optional<QDateTime> evening = at(0, 20); evening && *evening > now)
        list << Choice{QStringLiteral("Heute Abend"), *evening};
    if (const std::optional<QDateTime> morning = at(1, 8))
        list << Choice{QStringLiteral("Morgen früh"), *morning};
    if (const std::optional<QDateTime> after = at(2, 8))
        list << Choice{QStringLiteral("Übermorgen"), *after};
    return list;
}

bool DepartureChips::sameHour(const QDateTime& a, const QDateTime& b, const Calendar& calendar)
{
    // The instant each hour began: the repeated hour of a clock change is
    // two hours with one wall time, told apart by when they began.
    const auto hourStart = [&calendar](const QDateTime& date) -> std::optional<qint64> {
        const std::optional<Calendar::Components> parts = calendar.components(date);
        if (!parts)
            return std::nullopt;
        // Goes back by the minutes and seconds of the local time. For 14:37:20 that is 37 * 60 +
        // 20 = 2240 seconds, which lands on 14:00:00. Using the local minutes keeps this right in
        // zones whose offset is not a whole number of hours.
        return date.toSecsSinceEpoch() - parts->minute * 60 - parts->second;
    };
    const std::optional<qint64> first = hourStart(a);
    // If the first instant has no components the answer is false, so two failures do not count as
    // a match. If only the second fails, an empty optional differs from a filled one and the
    // answer is false too.
    return first && first == hourStart(b);
}

void DepartureChips::setClock(std::function<QDateTime()> now, std::optional<Calendar> calendar)
{
    // An empty function brings back the real clock and an empty optional the system's calendar.
    // The refresh is needed because the choices and the selected chip depend on both.
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    refresh();
}

// Only shows the given departure and does not call the setter. The panel relies on this: its
// refresh() calls here, and a report back would start that refresh again.
void DepartureChips::setDeparture(const QDateTime& departure)
{
    m_departure = departure;
    refresh();
}

Calendar DepartureChips::calendar() const
{
    return m_calendar ? *m_calendar : Calendar::system();
}

QDateTime DepartureChips::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

// Brings the chips in line with the clock and m_departure: it rebuilds the choices, replaces chips
// if their labels differ, then marks either one matching choice or the date chip.
void DepartureChips::refresh()
{
    const Calendar cal = calendar();
    // The dates are computed afresh each time, even when the labels stay the same. After midnight
    // "Morgen früh" still has the same chip but stands for the next day.
    m_choices = choices(now(), cal);
    QList<QString> labels;
    for (const Choice& choice : std::as_const(m_choices))
        labels << choice.label;
    auto* flow = static_cast<FlowLayout*>(layout());
    // New chips only when the choices themselves change; the last chip
    // stays, so an open picker keeps its place.
    if (labels != m_shownLabels) {
        for (QuickChip* chip : std::as_const(m_choiceChips))
            delete chip;
        m_choiceChips.clear();
        // The date chip is taken out and added again behind the new chips, because the layout
        // places its items in the order they were added.
        flow->removeWidget(m_dateChip);
        for (qsizetype i = 0; i < m_choices.size(); ++i) {
            auto* chip = new QuickChip(m_choices.at(i).label, false, true, this);
            chip->setObjectName(QStringLiteral("chip:") + m_choices.at(i).label);
            connect(chip, &QAbstractButton::clicked, this, [this, i] {
                // The chip remembers its index, not a date, and looks the date up at the click. It
                // therefore reports the date of the latest refresh, even if the chip itself is
                // older. The bounds check covers a list that has become shorter.
                if (i < m_choices.size() && m_set)
                    m_set(m_choices.at(i).date);
            });
            flow->addWidget(chip);
            m_choiceChips << chip;
        }
        flow->addWidget(m_dateChip);
        m_shownLabels = labels;
    }
    bool matched = false;
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        // The match is by hour, not by exact time: with a departure of 20:45 today "Heute Abend",
        // which means 20:00, is selected and the date chip keeps its neutral title.
        const bool selected = sameHour(m_choices.at(i).date, m_departure, cal);
        matched = matched || selected;
        // Indexing the chips by the position of the choice holds because equal labels mean equal
        // counts, and differing labels have just led to one new chip per choice.
        m_choiceChips.at(i)->setSelected(selected);
        m_choiceChips.at(i)->setAccessibleDescription(selected ? QStringLiteral("ausgewählt") : QString());
    }
    // When no choice matches, the date chip carries the departure itself, written in the
    // calendar's zone, so the chosen time stays readable in the row.
    m_dateChip->setTitle(matched ? QStringLiteral("Datum …")
                                 : kelvast::GermanFormat::weekdayTime(m_departure, cal.timeZone()));
    m_dateChip->setSelected(!matched);
    m_dateChip->setAccessibleDescription(matched ? QString() : QStringLiteral("ausgewählt"));
    // A new title can change the chip's width and with it the line breaks, so the parent layout is
    // told to ask for the size again.
    updateGeometry();
}

void DepartureChips::openPicker()
{
    // An earlier popover that still exists is ended first, so that m_popover and the two editor
    // pointers refer to one picker only.
    if (m_popover)
        m_popover->finish();
    const Calendar cal = calendar();
    // The departure may be held in UTC. It is converted first, so that the day and the time shown
    // are those of the calendar's zone; 23:30 UTC is already the next day in a zone one hour
    // ahead.
    const QDateTime shown = m_departure.toTimeZone(cal.timeZone());
    m_popover = new Popover(m_dateChip);
    auto* inner = new QWidget(m_popover);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    m_calendarWidget = new QCalendarWidget(inner);
    m_calendarWidget->setLocale(QLocale(QLocale::German, QLocale::Germany));
    // Its title is for assistive technologies only.
    m_calendarWidget->setAccessibleName(QStringLiteral("Abreise"));
    // Blocks days before today, but not an earlier hour of today; pick() handles that case.
    m_calendarWidget->setMinimumDate(now().toTimeZone(cal.timeZone()).date());
    m_calendarWidget->setSelectedDate(shown.date());
    column->addWidget(m_calendarWidget);
    m_timeEdit = new QTimeEdit(shown.time(), inner);
    m_timeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_timeEdit->setAccessibleName(QStringLiteral("Uhrzeit"));
    column->addWidget(m_timeEdit, 0, Qt::AlignLeft);
    m_popover->contentLayout()->addWidget(inner);
    // Bound to the departure: every change is the new departure.
    const auto follow = [this] {
        if (m_calendarWidget && m_timeEdit)
            pick(m_calendarWidget->selectedDate(), m_timeEdit->time());
    };
    // Connected only after both editors have their starting values. Earlier, setting the selected
    // date would itself count as a change and store a departure the user never picked.
    connect(m_calendarWidget, &QCalendarWidget::selectionChanged, this, follow);
    connect(m_timeEdit, &QTimeEdit::timeChanged, this, follow);
    connect(m_popover, &Popover::closed, this, [this] {
        // These are plain pointers to widgets inside the popover, unlike m_popover, which is a
        // QPointer and clears itself. They are reset by hand so that neither the handler above nor
        // the accessors use them after closing.
        m_calendarWidget = nullptr;
        m_timeEdit = nullptr;
    });
    m_popover->present();
}

// Turns a wall time in the calendar's zone into an instant and reports it. m_departure stays as it
// is; the new value comes back through setDeparture(). An invalid day or time, or one the calendar
// cannot form, changes nothing.
void DepartureChips::pick(const QDate& day, const QTime& time)
{
    if (!day.isValid() || !time.isValid())
        return;
    const Calendar cal = calendar();
    std::optional<QDateTime> chosen = cal.date(day.year(), day.month(), day.day(), time.hour(), time.minute(), 0);
    if (!chosen)
        return;
    // Dates from now on only.
    const QDateTime current = now();
    // The seconds are set to 0, so the current minute can already lie in the past: at 14:30:20 a
    // pick of 14:30 gives 14:30:00 and is raised to 14:30:20.
    if (*chosen < current)
        chosen = current;
    if (m_set)
        m_set(*chosen);
}

// ---- DepartureCheckPanel ---------------------------------------------------------

QString DepartureCheckPanel::defaultsKey()
{
    return QStringLiteral("departureAt");
}

double DepartureCheckPanel::storedDeparture()
{
    return ReminderScheduler::storedDeparture();
}

// If the calendar cannot add a day, now stands in for tomorrow; if it cannot set 09:00, the day is
// used at its unchanged time. The result is a usable date in each case.
QDateTime DepartureCheckPanel::defaultDeparture(const QDateTime& now, const Calendar& calendar)
{
    const QDateTime tomorrow = calendar.addingDays(now, 1).value_or(now);
    return calendar.settingTime(tomorrow, 9, 0, 0).value_or(tomorrow);
}

QDateTime DepartureCheckPanel::departure(double stored, const QDateTime& now, const Calendar& calendar)
{
    // Rejects NaN and infinities, then bounds the size before the conversion to whole
    // milliseconds: below 1e12 seconds the product stays below 1e15 and fits into qint64. Without
    // the bound a damaged value could overflow.
    if (std::isfinite(stored) && std::abs(stored) < 1e12) {
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(stored * 1000.0)), Qt::UTC);
        // A stored 0 becomes the start of 1970, which is past, so "none stored" needs no case of
        // its own. A departure that has gone by gives way to the default in the same manner, while
        // the stored value is left untouched.
        if (date > now)
            return date;
    }
    return defaultDeparture(now, calendar);
}

// 1 gives "Eine Datei", 0 gives "0 Dateien". The panel does not reach the zero case, since
// refresh() returns before the detail line when no single files remain.
QString DepartureCheckPanel::countText(qint64 files)
{
    return files == 1 ? QStringLiteral("Eine Datei")
                      : kelvast::GermanFormat::number(files) + QStringLiteral(" Dateien");
}

QString DepartureCheckPanel::detailLine(const DepartureCheck& check)
{
    // The duration is worked out before the branch, because both wordings use it; they differ in
    // naming the measured speed or calling the figure an estimate. The speed is cut to whole bytes
    // for display.
    const QString duration = DepartureCheck::roughDuration(check.uploadSeconds());
    if (check.speedIsMeasured)
        return countText(check.singleFiles) + QStringLiteral(". Im WLAN ") + duration
            + QStringLiteral(", gemessen mit ") + kelvast::GermanFormat::bytes(qint64(check.bytesPerSecond))
            + QStringLiteral("/s") + QStringLiteral(".");
    return countText(check.singleFiles) + QStringLiteral(". Im Hotel-WLAN ") + duration
        + QStringLiteral(", geschätzt. ") + QStringLiteral("Mit „WLAN testen“ wird es genauer.");
}

QString DepartureCheckPanel::verdictText(bool fits)
{
    return fits ? QStringLiteral("Passt bis zur Abreise, wenn du jetzt startest.")
                : QStringLiteral("Bis zur Abreise wird es knapp. Quorvel lädt zuerst das Wichtigste: Aufträge, "
                                 "Bearbeitetes, dann die besten Sterne.");
}

DepartureCheckPanel::DepartureCheckPanel(const TodayFaces& faces, bool compact, std::optional<DepartureCheck> preview,
                                         QWidget* parent)
    : QWidget(parent), m_model(faces), m_compact(compact), m_preview(std::move(preview))
{
    TodayModel* model = faces.today;
    setObjectName(QStringLiteral("DepartureCheckPanel"));
    const double main = compact ? 15 : 19;
    const double small = compact ? 12 : 13;
    auto* column = new QVBoxLayout(this);
    // In the full form 22 on either side of the fixed width of 380 leaves 336 for the text. The
    // compact form has no padding and no fixed width, so its host decides both.
    const int padding = compact ? 0 : 22;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(compact ? 8 : 14);
    if (!compact)
        setFixedWidth(fullWidth);

    m_headline = makeLabel(QString(), Font::text(main, Font::Weight::semibold), Palette::ink(), this);
    m_headline->setWordWrap(true);
    column->addWidget(m_headline);
    m_explanation = makeLabel(QString(), Font::text(small), Palette::inkMuted(), this);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    auto* compare = new PrimaryButton(QStringLiteral("Jetzt vergleichen"), this);
    compare->setObjectName(QStringLiteral("compare"));
    m_compare = compare;
    column->addWidget(compare, 0, Qt::AlignLeft);
    m_detail = makeLabel(QString(), Font::text(small), Palette::inkMuted(), this);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    // The chips get a setter instead of access to the store, so each pick passes through
    // setDeparture() of the panel and the verdict is worked out again with it.
    m_chips = new DepartureChips(
        departure(), compact, [this](const QDateTime& date) { setDeparture(date); }, this);
    column->addWidget(m_chips);

    m_verdict = new QWidget(this);
    auto* verdict = new QHBoxLayout(m_verdict);
    verdict->setContentsMargins(0, 0, 0, 0);
    verdict->setSpacing(6);
    // The glyph's box is 4 larger than the text size: 16 square in the compact form, 17 in the
    // full one.
    m_verdictSymbol = new SymbolGlyph(QStringLiteral("checkmark.circle"), small, Palette::ink(),
                                      QSize(int(small) + 4, int(small) + 4), m_verdict);
    verdict->addWidget(m_verdictSymbol, 0, Qt::AlignTop);
    m_verdictLabel = makeLabel(QString(), Font::text(small, Font::Weight::medium), Palette::ink(), m_verdict);
    m_verdictLabel->setWordWrap(true);
    verdict->addWidget(m_verdictLabel, 1);
    column->addWidget(m_verdict);

    m_actions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(14);
    auto* upload = new PrimaryButton(QStringLiteral("Jetzt hochladen"), m_actions);
    upload->setObjectName(QStringLiteral("upload"));
    m_upload = upload;
    actions->addWidget(upload, 0, Qt::AlignVCenter);
    auto* test = new LinkButton(QStringLiteral("WLAN testen"), false, m_actions);
    test->setObjectName(QStringLiteral("testWiFi"));
    m_test = test;
    actions->addWidget(test, 0, Qt::AlignVCenter);
    actions->addStretch();
    column->addWidget(m_actions);
    column->addStretch();

    // Without a today model the buttons are not connected, and the panel shows a preview or the
    // text for a missing comparison.
    if (model) {
        // The model's object is the context of the button connections, so they end when it is
        // destroyed. The change notices below use the panel instead, because they call into it.
        QObject* context = model->todayModelObject();
        if (CopyRunModel* run = faces.copyRun) {
            connect(compare, &QAbstractButton::clicked, context, [run] { run->compareNow(); });
            connect(upload, &QAbstractButton::clicked, context, [run] { run->secure(std::nullopt, std::nullopt); });
            run->connectDepartureChanges(this, [this] { refresh(); });
        }
        connect(test, &QAbstractButton::clicked, context, [this] {
            // The drive is looked up at the click and checked for null, not captured when the
            // panel is built.
            if (OneDriveModel* oneDrive = m_model.oneDrive())
                oneDrive->testUploadSpeed();
        });
        if (faces.oneDrive)
            faces.oneDrive->connectTransferChanges(this, [this] { refresh(); });
        if (faces.library)
            faces.library->connectFolderChanges(this, [this] { refresh(); });
    }
    // A departure picked elsewhere shows here too.
    ReminderScheduler::connectDepartureChanges(this, [this] { refresh(); });
    // Comes last because refresh() touches nearly every widget made above, and their pointers have
    // no initial value before that.
    refresh();
}

void DepartureCheckPanel::setClock(std::function<QDateTime()> now, std::optional<Calendar> calendar)
{
    // Copied here first, because the next call moves both arguments on to the chips. Panel and
    // chips need the same clock and calendar, or the verdict and the selected chip could refer to
    // different days.
    m_now = now;
    m_calendar = calendar;
    m_chips->setClock(std::move(now), std::move(calendar));
    refresh();
}

void DepartureCheckPanel::setPreview(const std::optional<DepartureCheck>& preview)
{
    m_preview = preview;
    refresh();
}

Calendar DepartureCheckPanel::calendar() const
{
    return m_calendar ? *m_calendar : Calendar::system();
}

QDateTime DepartureCheckPanel::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

// A preview takes precedence over the live check. An empty result means there is nothing to judge
// yet, which refresh() treats differently from a check that found 0 single files.
std::optional<DepartureCheck> DepartureCheckPanel::check() const
{
    if (m_preview)
        return m_preview;
    return m_model && m_model.copyRun() ? m_model.copyRun()->departureCheck() : std::nullopt;
}

QDateTime DepartureCheckPanel::departure() const
{
    return departure(storedDeparture(), now(), calendar());
}

void DepartureCheckPanel::setDeparture(const QDateTime& departure)
{
    // The store is written first, since the refresh takes the departure from there and not from
    // this argument.
    ReminderScheduler::setDeparture(departure);
    refresh();
}

QString DepartureCheckPanel::libraryLabel() const
{
    const LibraryReadingsModel* library = m_model.library();
    // Without a library model or folder an empty location is passed on, so the choice of wording
    // for that case stays with LibraryLocation.
    const std::optional<QString> folder = library ? library->folder() : std::nullopt;
    return LibraryLocation::libraryLabel(folder ? std::optional<LibraryLocation>(LibraryLocation(*folder))
                                                : std::nullopt);
}

// Sorts the panel into one of three states: no check, nothing at risk, or files in one place only.
// The first two hide the lower parts and return early; the third has to show them again one by
// one, since an earlier pass may have hidden them.
void DepartureCheckPanel::refresh()
{
    const std::optional<DepartureCheck> shown = check();
    const QString library = libraryLabel();
    // Counts as idle when there is no copy run at all, so this flag alone does not prove that a
    // run can be started. The upload button below therefore tests for the run again.
    const bool idle = !m_model || !m_model.copyRun() || m_model.copyRun()->copyRunReading().idle;
    if (!shown) {
        const bool second = m_model && m_model->hasSecondPlace();
        m_headline->setText(QStringLiteral("Noch nicht verglichen."));
        m_explanation->setText(second ? QStringLiteral("Erst nach dem Vergleich weiß Quorvel, was nur in der ")
                                       + library + QStringLiteral(" liegt.")
                                      : QStringLiteral("Ohne Backup oder OneDrive liegt alles nur in der ") + library
                                       + QStringLiteral("."));
        m_explanation->setVisible(true);
        // Comparing needs a second place to compare with, and the compact form does not offer it.
        // While a run is under way the button stays visible but disabled.
        m_compare->setVisible(!m_compact && second);
        m_compare->setEnabled(idle);
        for (QWidget* part : {static_cast<QWidget*>(m_detail), static_cast<QWidget*>(m_chips), m_verdict, m_actions})
            part->setVisible(false);
        return;
    }
    m_explanation->setVisible(false);
    m_compare->setVisible(false);
    if (shown->singleFiles == 0) {
        m_headline->setText(QStringLiteral("Alles liegt mindestens zweimal. Gute Reise."));
        for (QWidget* part : {static_cast<QWidget*>(m_detail), static_cast<QWidget*>(m_chips), m_verdict, m_actions})
            part->setVisible(false);
        return;
    }
    m_headline->setText(kelvast::GermanFormat::bytes(shown->singleBytes) + QStringLiteral(" liegen nur in der ")
                        + library + QStringLiteral("."));
    m_detail->setText(detailLine(*shown));
    m_detail->setVisible(true);
    // Read once, so that the chips and the verdict speak of the same departure. It may be the
    // default of tomorrow at 09:00 if nothing valid is stored.
    const QDateTime leaving = departure();
    m_chips->setDeparture(leaving);
    m_chips->setVisible(true);
    const bool fits = shown->fits(leaving, now());
    m_verdictSymbol->set(fits ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.circle"),
                         fits ? Palette::ink() : Palette::alert());
    m_verdictLabel->setText(verdictText(fits));
    m_verdict->setVisible(true);

    m_actions->setVisible(!m_compact);
    // The compact form hides the actions, and without a model there are no readings to set them
    // by, so their last state stays.
    if (m_compact || !m_model)
        return;
    // Needs all three: no run under way, a run model to start, and at least one file waiting.
    // Single files alone do not enable the button if none of them is pending.
    m_upload->setEnabled(idle && m_model.copyRun() && m_model.copyRun()->pendingFiles() > 0);
    // Without a drive an empty reading stands in, so the lines below need no null checks of their
    // own.
    const OneDriveReading oneDrive = m_model.oneDrive() ? m_model.oneDrive()->oneDriveReading() : OneDriveReading{};
    // Once a speed is measured the detail line says so; no test is offered.
    m_test->setVisible(oneDrive.connected && !oneDrive.uploadSpeed);
    m_test->setText(oneDrive.testingSpeed ? QStringLiteral("Teste WLAN …") : QStringLiteral("WLAN testen"));
    // The two titles differ in length, so the row is asked to measure the button again.
    m_test->updateGeometry();
    m_test->setEnabled(!oneDrive.testingSpeed);
}

// ---- DepartureCheckSheet ------------------------------------------------------------

DepartureCheckSheet::DepartureCheckSheet(const TodayFaces& faces, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DepartureCheckSheet"));
    setWindowTitle(QStringLiteral("Abreise"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    Palette::fillWithPaper(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // No preview is passed, so the sheet shows the live check, in the full form.
    m_panel = new DepartureCheckPanel(faces, false, std::nullopt, this);
    column->addWidget(m_panel, 0, Qt::AlignLeft);
    auto* done = new LinkButton(QStringLiteral("Fertig"), false, this);
    done->setObjectName(QStringLiteral("done"));
    m_done = done;
    auto* row = new QHBoxLayout;
    // The side margins repeat the panel's padding of 22. The top margin is 0 because the panel
    // already ends with 22 below its content.
    row->setContentsMargins(22, 0, 22, 22);
    row->addStretch();
    row->addWidget(done);
    column->addLayout(row);
    // Escape, the cancel action, closes the sheet as "Fertig" does.
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    // The panel grows and shrinks with the check: the sheet follows.
    m_panel->installEventFilter(this);
    fitToPanel();
}

bool DepartureCheckSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the panel handles the event itself, so measuring here would still see
    // the old layout. The zero timer puts the fit off until control is back in the event loop;
    // with the sheet as its context it is dropped if the sheet is gone by then.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { fitToPanel(); });
    // The event is passed on and not swallowed, because the panel needs it to lay itself out.
    return QDialog::eventFilter(watched, event);
}

void DepartureCheckSheet::fitToPanel()
{
    // The sheet's layout would ask the panel's height for the sheet's whole
    // width, where the chips wrap later than in the panel's own narrower
    // column: the last line would be cut off. The panel's height is fixed
    // for its own width instead.
    m_panel->setFixedHeight(m_panel->heightForWidth(m_panel->width()));
    // Brings the window to its new size. When the check ends with nothing at risk the panel gets
    // shorter, and without this the sheet would keep its old height.
    adjustSize();
}

void DepartureCheckSheet::paintEvent(QPaintEvent* event)
{
    // Paper under every edge, whatever palette the presenter gives the sheet.
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
    QDialog::paintEvent(event);
}

} // namespace quorvel
