/*
 * Shows whether a trip's files lie in two places, what the app is doing about it and which step
 * comes next. SecureStation reads the models through static functions that turn them into a
 * status, a waiting line and a next step, and refresh() hands these to the pill, the band and the
 * button. refreshPlaces() fills the coverage rows separately, and the device block looks after its
 * own updates. The band and the button exclude each other: while something is running there is no
 * step to press. The step on display is kept in m_step, and act() carries out that one.
 */
#include "Quorvel/AdventurePage/SecureStation.h"

#include "Quorvel/AdventurePage/SecureDevices.h"
#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Protection/CopyRunModel.h"
#include "Quorvel/WindowState/SetupWindowModel.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"
#include "core/GermanFormat.h"
#include "core/UsageMode.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_securestation {

const QString libraryName = QStringLiteral("Bibliothek");
const QString backupName = QStringLiteral("Backup");
const QString oneDriveName = QStringLiteral("OneDrive");
const QString setUpOffer = QStringLiteral("Einrichten …");
const QString connectOffer = QStringLiteral("Verbinden …");

/// The library's share hashed by a compare pass; 1 while it has nothing to hash.
double compareFraction(const Protection::CompareProgress& progress)
{
    // Avoids a division by zero and shows a full bar; 30 of 120 files give 0.25.
    if (progress.library.total == 0)
        return 1.0;
    return double(progress.library.done) / double(progress.library.total);
}

/// Shows or hides a part of the station with a fade of the gentle spring;
/// at once under reduce motion or while the station is not on screen. The
/// wanted state is kept on the widget, so a fade that is still running is
/// turned round instead of started twice.
void fadeStationPart(QWidget* part, bool shown)
{
    const char* wanted = "stationPartShown";
    const QVariant before = part->property(wanted);
    // Written before the early return and the fades below, because the end of a running fade reads
    // it to decide about hiding.
    part->setProperty(wanted, shown);
    // An invalid value means the part has not been set yet, so the first call gets past this test
    // even if the part already looks right.
    if (before.isValid() && before.toBool() == shown)
        return;
    if (ReduceMotion::isOn() || !part->window()->isVisible() || !before.isValid()) {
        // A fade left running would go on changing the part after it was set at once.
        for (QVariantAnimation* running :
             part->findChildren<QVariantAnimation*>(QStringLiteral("fadeWidget"), Qt::FindDirectChildrenOnly))
            delete running;
        part->setGraphicsEffect(nullptr);
        part->setVisible(shown);
        return;
    }
    if (shown) {
        part->show();
        fadeWidget(part, 0, 1);
    } else {
        QPointer<QWidget> guarded(part);
        fadeWidget(part, 1, 0, [guarded] {
            // The part may have been wanted again while it faded out; then it must stay. The guard
            // covers a part deleted in the meantime.
            if (guarded && !guarded->property("stationPartShown").toBool())
                guarded->hide();
        });
    }
}

/// A fixed-width frame around a widget, aligned as given.
QWidget* framed(QWidget* content, int width, Qt::Alignment alignment, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setFixedWidth(width);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The frame owns the widget from here on. CoverageRow hides number and frame together through
    // parentWidget().
    content->setParent(frame);
    row->addWidget(content, 0, alignment | Qt::AlignVCenter);
    return frame;
}

/// The label column of a coverage row: `width` wide where the row has
/// room; in a narrower row it gives way down to what the label needs, so
/// the numbers keep their frames and the row never widens its page.
class LabelColumn : public QWidget {
public:
    LabelColumn(QWidget* content, int width, QWidget* parent) : QWidget(parent), m_width(width)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        content->setParent(this);
        row->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
        setMaximumWidth(width);
    }
    QSize sizeHint() const override { return {m_width, QWidget::sizeHint().height()}; }
    // Qt's own minimum is what the label needs. A label that needs 60 px in a 150 px column can
    // shrink the column to 60; one that needs 200 is held to 150.
    QSize minimumSizeHint() const override
    {
        const QSize least = QWidget::minimumSizeHint();
        return {std::min(least.width(), m_width), least.height()};
    }

private:
    int m_width;
};

} // namespace detail_securestation

using namespace detail_securestation;

// ---- StationText --------------------------------------------------------------

StationText::StationText(const QFont& font, const QColor& colour, Qt::Alignment alignment, Qt::TextElideMode elide,
                         QWidget* parent)
    : QWidget(parent), m_font(font), m_colour(colour), m_alignment(alignment), m_elide(elide),
      m_roll(new NumberRoll(this))
{
    // A text that is not elided claims its full width. One that is elided takes what the layout
    // leaves, so a long line cannot widen the page.
    setSizePolicy(elide == Qt::ElideNone ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void StationText::setText(const QString& text, std::optional<double> number)
{
    // Compared before m_text is overwritten; the same text with another number needs no new
    // layout.
    const bool resized = text != m_text;
    m_text = text;
    m_number = number;
    setAccessibleName(text);
    roll();
    if (resized)
        updateGeometry();
}

void StationText::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

QString StationText::shownText() const
{
    if (m_elide == Qt::ElideNone)
        return m_text;
    // Cuts to the current width, so the result holds until the next resize. The half pixel keeps
    // rounding from eliding a text that fits.
    return QFontMetricsF(m_font).elidedText(m_text, m_elide, width() + 0.5);
}

QSize StationText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

QSize StationText::minimumSizeHint() const
{
    if (m_elide == Qt::ElideNone)
        return sizeHint();
    // Lets the layout shrink an elided text to nothing; its height stays fixed by the font.
    return {0, sizeHint().height()};
}

void StationText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_roll->paint(painter, QRectF(rect()), m_font, m_colour, int(m_alignment | Qt::AlignVCenter));
}

void StationText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width cuts the text anew; that is no change of its number.
    if (m_elide != Qt::ElideNone)
        m_roll->setText(shownText(), std::nullopt);
}

void StationText::roll()
{
    // A text that is not on screen changes at once, so it never comes back
    // rolling out of what it said the last time it was shown.
    if (!isVisible())
        m_roll->setText(shownText(), std::nullopt);
    // Has the number with it, so the roll can animate from the text shown before. After the call
    // above, that text is already the new one.
    m_roll->setText(shownText(), m_number);
}

// ---- CoverageBar --------------------------------------------------------------

CoverageBar::CoverageBar(double fraction, QWidget* parent) : QWidget(parent), m_fraction(fraction), m_shown(fraction)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(barHeight));
}

void CoverageBar::setFraction(double fraction)
{
    // Compares with the target and not with the painted value, so a repeated call during the
    // motion does not restart it.
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    // Under reduce motion, or off screen, the bar takes the width at once.
    if (ReduceMotion::isOn() || !isVisible()) {
        // A running animation would overwrite the width set next, so it is stopped first.
        if (auto* running = findChild<QPropertyAnimation*>(QStringLiteral("motionAnimation:shownFraction"),
                                                           Qt::FindDirectChildrenOnly))
            running->stop();
        setShownFraction(fraction);
        return;
    }
    motionAnimation(this, "shownFraction", fraction, Motion::gentle);
}

void CoverageBar::setShownFraction(double fraction)
{
    m_shown = fraction;
    update();
}

double CoverageBar::fillWidth(double fraction, double width)
{
    // Written as a negation so that a fraction that is not a number also gives an empty bar.
    if (!(fraction > 0))
        return 0;
    // The smallest fill keeps a tiny share visible, and the outer limit keeps it inside the track.
    // At a width of 200, a fraction of 0.5 fills 100 if minimumFill is below that, and 1.5 fills
    // 200.
    return std::min(width, std::max(minimumFill, width * std::min(fraction, 1.0)));
}

void CoverageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    painter.setBrush(Palette::withOpacity(Palette::rule(), 0.7));
    painter.drawPath(capsuleShape(track));
    // Uses the painted fraction, which may still be on its way to the target.
    const double fill = fillWidth(m_shown, track.width());
    if (fill > 0) {
        painter.setBrush(Palette::ok());
        painter.drawPath(capsuleShape(QRectF(track.left(), track.top(), fill, track.height())));
    }
}

// ---- CoverageRow --------------------------------------------------------------

CoverageRow::CoverageRow(QWidget* label, QWidget* missing, QWidget* parent)
    : QWidget(parent), m_label(label), m_missing(missing)
{
    setMinimumHeight(20);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The label sits in its own column so that the bars of rows under one another start at the
    // same x.
    row->addWidget(new LabelColumn(label, labelWidth, this), 0, Qt::AlignVCenter);
    m_bar = new CoverageBar(0, this);
    m_bar->setAccessibleName(QString());
    row->addWidget(m_bar, 1, Qt::AlignVCenter);
    // The numbers keep equal digit widths: the figures face.
    m_percent = new StationText(Font::figures(13, Font::Weight::medium), Palette::ink(), Qt::AlignRight);
    row->addWidget(framed(m_percent, percentWidth, Qt::AlignRight, this), 0, Qt::AlignVCenter);
    m_count = new StationText(Font::figures(13), Palette::inkMuted(), Qt::AlignRight, Qt::ElideRight);
    QWidget* countFrame = framed(m_count, countWidth, Qt::AlignRight, this);
    // Makes the count as wide as its frame, so it is elided against the whole column and not
    // against its own shorter width.
    m_count->setMinimumWidth(countWidth);
    row->addWidget(countFrame, 0, Qt::AlignVCenter);
    missing->setParent(this);
    row->addWidget(missing, 0, Qt::AlignVCenter);
    // Takes over the bar's stretch while the bar is hidden; without it the text in place of the
    // numbers would not stay on the left.
    m_spacer = new QWidget(this);
    m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_spacer, 1);
    // A new row starts without coverage, showing the text in place of bar and numbers.
    setCoverage(std::nullopt);
}

void CoverageRow::setCoverage(const std::optional<kelvast::PlaceCoverage>& coverage)
{
    // Must be read before m_coverage is replaced, since it tells a row that just got its first
    // numbers from one whose numbers changed.
    const bool first = !m_coverage && coverage;
    m_coverage = coverage;
    const bool known = coverage.has_value();
    // Bar, percent and count form one half of the row, the text and the spacer the other; exactly
    // one half is on at a time.
    m_bar->setVisible(known);
    m_percent->parentWidget()->setVisible(known);
    m_count->parentWidget()->setVisible(known);
    m_missing->setVisible(!known);
    m_spacer->setVisible(!known);
    if (!known)
        return;
    // A bar that comes in starts where it stands, without sweeping up.
    if (first)
        m_bar->setShownFraction(coverage->fraction());
    // After a first setting the painted value already equals this target, so no visible motion
    // follows. Otherwise the bar moves from where it stands.
    m_bar->setFraction(coverage->fraction());
    m_percent->setText(coverage->percentLabel(), coverage->fraction());
    m_percent->setColour(coverage->isComplete() ? Palette::ok() : Palette::ink());
    // The number given along is the count of files held, so 40 of 50 passes 40 to the roll.
    m_count->setText(coverage->countLabel(), double(coverage->have));
}

// ---- SecurePill ---------------------------------------------------------------

SecurePill::SecurePill(QWidget* parent) : QWidget(parent), m_roll(new NumberRoll(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Gives the pill a label and an accessible name from the start, before a trip's status is
    // known.
    setStatus(kelvast::SecureStatus::unchecked());
}

void SecurePill::setStatus(const kelvast::SecureStatus& status)
{
    // The roll still holds the old label at this point; after setText() the two would be equal and
    // a new width would go unnoticed.
    const bool resized = status.label() != m_roll->text();
    m_status = status;
    // Just the status with a count of single files carries a number to roll; for other statuses
    // the label changes as plain text.
    m_roll->setText(status.label(),
                    status.kind == kelvast::SecureStatus::Kind::single ? std::optional<double>(double(status.count))
                                                                       : std::nullopt);
    setAccessibleName(QStringLiteral("Stand: ") + status.label());
    if (resized)
        updateGeometry();
    update();
}

QString SecurePill::text() const
{
    return m_status.label();
}

QColor SecurePill::dotColour(const kelvast::SecureStatus& status)
{
    if (status.kind == kelvast::SecureStatus::Kind::twice)
        return Palette::ok();
    if (status.kind == kelvast::SecureStatus::Kind::unchecked)
        return Palette::inkMuted();
    // Reached by every status that is neither doubled nor unchecked.
    return Palette::signal();
}

QColor SecurePill::textColour(const kelvast::SecureStatus& status)
{
    // The warnings write in the dark red beside the bright dot.
    return status.isWarning() ? Palette::alert() : dotColour(status);
}

QSize SecurePill::sizeHint() const
{
    const QFontMetricsF metrics(Font::text(13, Font::Weight::semibold));
    // Edge 11, dot 7, gap 7, label, edge 11. A label of 80.2 px gives 116.2, so the pill is 117
    // wide.
    return {int(std::ceil(11 + 7 + 7 + metrics.horizontalAdvance(m_status.label()) + 11)), 28};
}

void SecurePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor dot = dotColour(m_status);
    painter.setBrush(Palette::withOpacity(dot, 0.1));
    painter.drawPath(capsuleShape(QRectF(rect())));
    painter.setBrush(dot);
    painter.drawEllipse(QRectF(11, height() / 2.0 - 3.5, 7, 7));
    // Starts at 25, right after dot and gap, and leaves out the 11 px at the right edge, in step
    // with sizeHint().
    m_roll->paint(painter, QRectF(11 + 7 + 7, 0, width() - 25 - 11, height()), Font::text(13, Font::Weight::semibold),
                  textColour(m_status));
}

// ---- WaitingBand --------------------------------------------------------------

WaitingBand::WaitingBand(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    m_spinner = new ActivitySpinner(14, this);
    top->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_line = new StationText(Font::text(13), Palette::inkMuted(), Qt::AlignLeft, Qt::ElideMiddle, this);
    top->addWidget(m_line, 1, Qt::AlignVCenter);
    column->addLayout(top);
    m_track = new ProgressTrack(0, Palette::ok(), this);
    column->addWidget(m_track);
}

// Without a fraction the spinner turns; with one the track takes its place. The line gets the
// fraction as its number, so the text can roll along with the progress.
void WaitingBand::setBand(const QString& line, std::optional<double> fraction, bool settingUp)
{
    m_line->setText(line, fraction);
    m_spinner->setVisible(!fraction);
    m_track->setVisible(fraction.has_value());
    // The track keeps its last value while hidden.
    if (fraction)
        m_track->setFraction(*fraction);
    m_track->setAccessibleName(settingUp ? QStringLiteral("Quorvel richtet sich ein")
                                         : QStringLiteral("Sichern wartet"));
    m_track->setAccessibleDescription(line);
}

// ---- PlaceRows ----------------------------------------------------------------

PlaceRows::PlaceRows(const AdventurePageFaces& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
}

QList<PlaceRows::Row> PlaceRows::rows(const AdventurePageFaces& model, const kelvast::Trip& trip, bool offersSetup)
{
    // Widened before adding, so the sum is made in 64 bits.
    const qint64 total = qint64(trip.photos.size()) + qint64(trip.videos.size());
    QList<Row> rows;
    for (const StatusPlace& place : model.today->statusPlaces(trip)) {
        Row row{place.name, place.detail, place.coverage, {}};
        // The library always counts as holding everything.
        if (place.name == libraryName)
            row.coverage = kelvast::PlaceCoverage{total, total};
        // A link belongs only in a row without numbers. It is matched by name, so the constants at
        // the top must stay equal to the names that statusPlaces() returns.
        if (!row.coverage) {
            // The backup link also needs the caller's consent, because without a second place the
            // station's button already offers the same setup.
            if (place.name == backupName && offersSetup && !model.places->backupFolder())
                row.offer = setUpOffer;
            else if (place.name == oneDriveName && !model.oneDrive->oneDriveReading().connected)
                row.offer = connectOffer;
        }
        rows.append(row);
    }
    return rows;
}

void PlaceRows::show(const QList<Row>& rows)
{
    if (rows == m_rows)
        return;
    // Compares the parts built into the widgets. Coverage is left out on purpose: when just that
    // changes, the rows stay and their bars can move.
    const auto sameShape = [&] {
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].name != m_rows[i].name || rows[i].detail != m_rows[i].detail
                || rows[i].offer != m_rows[i].offer)
                return false;
        return true;
    };
    if (!sameShape()) {
        // Deleting a widget also takes it out of the layout, and a link in its text goes with it.
        for (CoverageRow* widget : std::as_const(m_widgets))
            delete widget;
        m_widgets.clear();
        for (const Row& row : rows) {
            QLabel* name = makeLabel(row.name, Font::text(13, Font::Weight::medium), Palette::ink());
            auto* missing = new QWidget;
            auto* line = new QHBoxLayout(missing);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(10);
            line->addWidget(makeLabel(row.detail, Font::text(13), Palette::inkFaint(), missing), 0, Qt::AlignVCenter);
            if (!row.offer.isEmpty()) {
                auto* offer = new LinkButton(row.offer, false, missing);
                offer->setObjectName(QStringLiteral("placeOffer"));
                // The sheet is chosen by the text of the offer, so the two offer constants must
                // stay distinct.
                const SetupSheet sheet = row.offer == setUpOffer ? SetupSheet::backup() : SetupSheet::oneDrive();
                connect(offer, &QAbstractButton::clicked, this, [this, sheet] {
                    // The setup window is looked up at the click and not stored, and a click
                    // without one does nothing.
                    if (SetupWindowModel* window = m_model.setupWindow())
                        window->setSetupSheet(sheet);
                });
                line->addWidget(offer, 0, Qt::AlignVCenter);
            }
            auto* widget = new CoverageRow(name, missing, this);
            widget->setToolTip(row.name + QStringLiteral(": ") + row.detail);
            m_column->addWidget(widget);
            m_widgets.append(widget);
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Runs for kept and for new widgets. m_rows must not change before this point, as
        // sameShape compares with the rows shown so far.
        m_widgets[i]->setCoverage(row.coverage);
        m_widgets[i]->setAccessibleName(row.coverage ? row.name + QStringLiteral(", ") + row.coverage->percentLabel()
                                                + QStringLiteral(", ") + row.coverage->countLabel()
                                                     : row.name + QStringLiteral(", ") + row.detail);
    }
    m_rows = rows;
}

LinkButton* PlaceRows::offerButton(qsizetype index) const
{
    if (index < 0 || index >= m_widgets.size())
        return nullptr;
    // Gives null for a row without a link, as it does for an index out of range.
    return m_widgets[index]->missingPart()->findChild<LinkButton*>(QStringLiteral("placeOffer"));
}

// ---- SecureStation --------------------------------------------------------------

SecureStation::SecureStation(const AdventurePageFaces& model, kelvast::Trip trip, ShowStage showStage, QWidget* parent)
    : QWidget(parent), m_model(model), m_trip(std::move(trip)), m_showStage(std::move(showStage))
{
    setObjectName(QStringLiteral("SecureStation"));
    setAccessibleName(QStringLiteral("Sicherung"));
    setMaximumWidth(maximumWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    top->setMinimumHeight(40);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(12);
    m_pill = new SecurePill(top);
    topRow->addWidget(m_pill, 0, Qt::AlignVCenter);
    topRow->addSpacing(16);
    topRow->addStretch(1);
    m_button = new PrimaryButton(QString(), top);
    m_button->setObjectName(QStringLiteral("secureNextStep"));
    connect(m_button, &QAbstractButton::clicked, this, &SecureStation::act);
    topRow->addWidget(m_button, 0, Qt::AlignVCenter);
    column->addWidget(top);

    // The gap is a widget of its own and not layout spacing, so it can disappear together with the
    // band.
    m_bandGap = new QWidget(this);
    m_bandGap->setFixedHeight(12);
    column->addWidget(m_bandGap);
    m_band = new WaitingBand(this);
    column->addWidget(m_band);

    column->addSpacing(20);
    m_places = new PlaceRows(model, this);
    column->addWidget(m_places);
    // Follows the copy counts and the open setting by itself; the station just passes on a new
    // trip.
    m_devices = new SecureDevices(m_model.copies(), m_trip, this);
    column->addWidget(m_devices);

    if (m_model) {
        model.copyRun->connectSecuringChanges(this, [this] { refresh(); });
        // The places follow the copies, the backup, the further destinations,
        // the work side and the library.
        model.today->connectStatusPlacesChanges(this, [this] { refreshPlaces(); });
        // The connection affects the status side as well as the link in the OneDrive row, so both
        // halves are refreshed.
        model.oneDrive->connectConnectionChanges(this, [this] {
            refresh();
            refreshPlaces();
        });
        model.adventure.library->connectTripsChanges(this, [this] { refresh(); });
        // The usage mode decides in nextStep() whether there is a further stage to go on to.
        model.adventure.workingMode->connectUsageModeChanges(this, [this] { refresh(); });
    }
    refresh();
    // Rows and status are filled here once, since the connections above report later changes and
    // not the present state.
    refreshPlaces();
}

void SecureStation::setTrip(const kelvast::Trip& trip)
{
    if (trip == m_trip)
        return;
    m_trip = trip;
    // Handed on before the station's own refresh; the block compares the trip itself and skips an
    // equal one.
    m_devices->setTrip(trip);
    refresh();
    refreshPlaces();
}

kelvast::SecureStatus SecureStation::status(const AdventurePageFaces& model, const kelvast::Trip& trip)
{
    return kelvast::SecureStatus::of(model.lists->singleCopyCount(trip), model.today->hasSecondPlace());
}

std::optional<Protection::CompareProgress> SecureStation::shownCompare(const AdventurePageFaces& model,
                                                                       const kelvast::Trip& trip)
{
    // Tests whether the count is known and not how large it is. With a count of 0 or 12 a running
    // compare is no longer reported as such here; with no count it is.
    if (model.lists->singleCopyCount(trip))
        return std::nullopt;
    return model.copyRun->compare();
}

std::optional<SecureStation::Waiting> SecureStation::waiting(const AdventurePageFaces& model, const kelvast::Trip& trip)
{
    // A compare that still has to find the count comes first, even without a second place.
    if (const std::optional<Protection::CompareProgress> compare = shownCompare(model, trip))
        return compareWaiting(model, *compare);
    const std::optional<qint64> count = model.lists->singleCopyCount(trip);
    // An unknown count or 12 single files let a running copy show, provided there is a second
    // place. A count of 0 leaves the band away even while copying goes on for other trips.
    if ((!count || *count > 0) && model.today->hasSecondPlace())
        return securingWaiting(model);
    return std::nullopt;
}

SecureStation::Waiting SecureStation::compareWaiting(const AdventurePageFaces& model,
                                                     const Protection::CompareProgress& progress)
{
    const QString lead =
        progress.isFirst ? QStringLiteral("Quorvel richtet sich ein.") : QStringLiteral("Ich vergleiche …");
    // The first compare is introduced as setting up, later ones as comparing. With 30 of 120
    // library files done, the fraction is 0.25.
    return {lead + QLatin1Char(' ') + model.today->compareLine(progress), compareFraction(progress)};
}

std::optional<SecureStation::Waiting> SecureStation::securingWaiting(const AdventurePageFaces& model)
{
    using kelvast::GermanFormat::Case;
    using kelvast::GermanFormat::files;
    using kelvast::GermanFormat::number;
    const CopyRunModel& protection = *model.copyRun;
    // A running compare goes before the copy phase, because securing waits for it.
    if (const std::optional<Protection::CompareProgress>& compare = protection.compare()) {
        const QString line = model.today->compareLine(*compare);
        return Waiting{line.isEmpty() ? QStringLiteral("Sichern wartet auf den Vergleich …")
                                      : QStringLiteral("Sichern wartet auf den Vergleich: ") + line,
                       compareFraction(*compare)};
    }
    const CopyPhaseReading work = protection.phaseReading();
    // Stays blank while no remaining time is known, so the lines below can append it without a
    // test.
    const QString rest =
        work.remaining ? QStringLiteral(" · noch ") + kelvast::GermanFormat::duration(*work.remaining) : QString();
    const qint64 done = work.done;
    const qint64 total = work.total;
    switch (work.phase) {
    case Protection::Phase::hashing:
        return Waiting{QStringLiteral("Sichern wartet auf den Vergleich: ") + number(done) + QStringLiteral(" von ")
                           + files(total, Case::dative) + rest,
                       total >= 1 ? std::optional<double>(double(done) / double(total)) : std::nullopt};
    case Protection::Phase::listing:
        // Reading a place has no measure of progress, so the band shows the spinner.
        return Waiting{QStringLiteral("Sichern wartet, bis ") + work.place + QStringLiteral(" gelesen ist …"),
                       std::nullopt};
    case Protection::Phase::copying: {
        const qint64 bytesTotal = work.bytesTotal;
        // The text counts files but the track counts bytes: with 1 of 10 files and 900 of 1000
        // bytes copied, the line says 1 of 10 and the track stands at 0.9.
        return Waiting{QStringLiteral("Sichert gerade ") + number(done) + QStringLiteral(" von ")
                           + files(total, Case::dative) + QStringLiteral(" · ") + work.place + rest,
                       bytesTotal >= 1 ? std::optional<double>(double(work.bytesDone) / double(bytesTotal))
                                       : std::nullopt};
    }
    case Protection::Phase::idle:
        break;
    }
    // Nothing is running, so the band goes and the button may come back.
    return std::nullopt;
}

SecureStation::NextStep SecureStation::nextStep(const AdventurePageFaces& model, const kelvast::Trip& trip)
{
    // The order matters: without a second place neither comparing nor securing is offered, so
    // setup comes before the count is even read.
    if (!model.today->hasSecondPlace())
        return NextStep::setUp;
    const std::optional<qint64> count = model.lists->singleCopyCount(trip);
    // No count asks for a compare, 12 asks for securing, and 0 moves on to the next stage or to no
    // step.
    if (!count)
        return NextStep::compare;
    if (*count > 0)
        return NextStep::secure;
    // With fewer than two stations in this mode there is no stage to go on to, so the button is
    // left out.
    return kelvast::ModeProfile::forMode(model.adventure.workingMode->usageMode()).stations.size() >= 2
        ? NextStep::nextStage
        : NextStep::none;
}

// The count matters for securing alone: 12 gives "12 sichern". For the other steps callers may
// pass 0.
QString SecureStation::title(NextStep step, qint64 count)
{
    switch (step) {
    case NextStep::compare:
        return QStringLiteral("Prüfen");
    case NextStep::secure:
        return kelvast::GermanFormat::number(count) + QStringLiteral(" sichern");
    case NextStep::nextStage:
        return QStringLiteral("Weiter mit Auswählen");
    case NextStep::setUp:
        return QStringLiteral("Backup einrichten …");
    case NextStep::none:
        break;
    }
    return {};
}

QString SecureStation::help(NextStep step, qint64 count)
{
    // Just the securing button needs an explanation; for other steps the blank result clears an
    // earlier tooltip.
    if (step != NextStep::secure)
        return {};
    return (count == 1 ? QStringLiteral("Eine Datei")
                       : kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien"))
        + QStringLiteral(" nach Backup und OneDrive kopieren, die es nur einmal gibt");
}

kelvast::SyncScope SecureStation::scope(const kelvast::Trip& trip)
{
    // Limits the run to uploads from this trip's folder, so securing one trip does not start
    // copies for the others.
    return kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{trip.folder});
}

void SecureStation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 12, Palette::paper());
}

void SecureStation::refresh()
{
    if (!m_model)
        return;
    const AdventurePageFaces model = m_model.faces();
    m_pill->setStatus(status(model, m_trip));

    const std::optional<Waiting> now = waiting(model, m_trip);
    if (now) {
        // The flag follows shownCompare() and not the line, so a wait for copying is announced
        // differently from a compare.
        m_band->setBand(now->line, now->fraction, shownCompare(model, m_trip).has_value());
    }
    // With nothing to wait for, the band keeps its last line, which stays readable while the band
    // fades out.
    m_waiting = now;
    fadeStationPart(m_bandGap, now.has_value());
    // Gap and band get the same state, so they come and go together.
    fadeStationPart(m_band, now.has_value());

    // Stored for act(), so a click does what the button says even if the models have moved on
    // since.
    m_step = nextStep(model, m_trip);
    const qint64 count = model.lists->singleCopyCount(m_trip).value_or(0);
    // Without a step the old title stays on the button while it fades out.
    if (m_step != NextStep::none) {
        m_button->setText(title(m_step, count));
        m_button->setToolTip(help(m_step, count));
        m_button->setAccessibleName(title(m_step, count));
        m_button->updateGeometry();
    }
    // Hidden while the band is up, so no second run can be started from here during a compare or a
    // copy.
    fadeStationPart(m_button, m_step != NextStep::none && !now);
}

void SecureStation::refreshPlaces()
{
    if (!m_model)
        return;
    const AdventurePageFaces model = m_model.faces();
    // A second place switches on the link in the backup row; without one the main button offers
    // that setup.
    m_places->show(PlaceRows::rows(model, m_trip, model.today->hasSecondPlace()));
}

// Starts the step and changes nothing on display; the result comes back through the connections
// made in the constructor.
void SecureStation::act()
{
    if (!m_model)
        return;
    const AdventurePageFaces model = m_model.faces();
    // The step of what the station shows now, not of a later change.
    switch (m_step) {
    case NextStep::compare:
        model.copyRun->compareNow();
        break;
    case NextStep::secure:
        // The same scope is passed for both arguments, so the two share one folder and one
        // direction.
        model.copyRun->secure(scope(m_trip), scope(m_trip));
        break;
    case NextStep::nextStage:
        // The callback may be left out by the owner; then the click does nothing.
        if (m_showStage)
            m_showStage(1, m_trip);
        break;
    case NextStep::setUp:
        model.setupWindow->setSetupSheet(SetupSheet::backup());
        break;
    case NextStep::none:
        break;
    }
}

} // namespace quorvel
