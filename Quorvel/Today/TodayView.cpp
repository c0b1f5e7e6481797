/*
 * Builds the Today page and follows the model with as little rebuilding as it can. A change runs
 * through modelChanged: plan reads what the page needs from the model, layoutOf boils it down to
 * comparable strings, and the result is held against m_built, the layout on screen. If they are
 * equal, updateProgress only moves texts and figures; otherwise buildChanged has replacePart swap
 * the parts that differ and showParts brings the new ones up before the next frame. Whatever
 * updateProgress can't follow in place must therefore appear in the layout. The small widgets
 * above TodayView are the pieces those parts are made of.
 */
#include "Quorvel/Today/TodayView.h"

#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/ElidingLabel.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "Quorvel/NightUpload/NightRunModel.h"
#include "Quorvel/OrganizeStores/SidebarListsModel.h"
#include "Quorvel/Protection/CopyRunModel.h"
#include "Quorvel/SetupJourney/SetupJourneyRow.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Today/NightUploadViews.h"
#include "Quorvel/Today/StatusLineMark.h"
#include "Quorvel/WindowState/TodayWindowModel.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"
#include "core/GermanFormat.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace quorvel {

namespace detail_todayview {

/// A symbol drawn in a fixed square.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, QColor colour, double pointSize, int width, QWidget* parent)
        : QWidget(parent), m_name(std::move(name)), m_colour(std::move(colour)), m_pointSize(pointSize)
    {
        // Always a square: `width` is used for the height too, and paintEvent centres the symbol
        // in it.
        setFixedSize(width, width);
        setObjectName(QStringLiteral("symbol"));
        setAccessibleName(m_name);
    }
    const QString& name() const { return m_name; }
    const QColor& colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paintAt(painter, QRectF(rect()).center(), m_pointSize, m_name, m_colour);
    }

private:
    QString m_name;
    QColor m_colour;
    double m_pointSize;
};

QToolButton* pageItem(const QString& id, const QString& title, const QString& symbol, const QString& help,
                      QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(id);
    button->setText(title);
    button->setIcon(Symbols::icon(symbol, Palette::ink()));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setFont(Font::text(13, Font::Weight::medium));
    return button;
}

/// Works out once per process, on the pool, what the first rows of "Zuletzt
/// unterwegs" use for the first time: ICU's German date and interval data
/// (a row's period) and the rows' fonts. Their first use otherwise falls on
/// the GUI thread, in the build that shows a library's first adventures,
/// with their data read from disk just when the disk is busiest (the
/// library's first scan); it took up to 0.7 s there.
void prepareRowFormats()
{
    static std::once_flag once;
    // The first caller starts the job and returns without waiting; later calls do nothing. The job
    // captures nothing, so it may outlive the page that started it.
    std::call_once(once, [] {
        (void)QtConcurrent::run([] {
            const QDateTime first(QDate(2024, 10, 3), QTime(12, 0), Qt::UTC);
            kelvast::Trip trip;
            kelvast::MediaFacts facts;
            facts.captured = first;
            trip.facts.insert(*kelvast::RelativePath::make(QStringLiteral("a.jpg")), facts);
            (void)trip.periodText();
            // With one file the trip covers a single day; the second file, two days later, makes
            // it 3 to 5 October. Asking for the period both times goes through the single date as
            // well as the interval.
            facts.captured = first.addDays(2);
            trip.facts.insert(*kelvast::RelativePath::make(QStringLiteral("b.jpg")), facts);
            (void)trip.periodText();
            // Measuring a text makes Qt load the font and its glyph data, which merely creating a
            // QFont does not do.
            for (const QFont& font :
                 {Font::text(13, Font::Weight::semibold), Font::figures(12), Font::text(12), Font::text(13)})
                (void)QFontMetrics(font).horizontalAdvance(QStringLiteral("3.–5. Okt. 2025 Zuletzt"));
        });
    });
}

} // namespace detail_todayview

using namespace detail_todayview;

namespace detail_todayview {

/// The placeholder of a missing cover: a rounded rectangle in the rule colour.
class CoverPlaceholder : public QWidget {
public:
    explicit CoverPlaceholder(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("coverPlaceholder"));
        setFixedSize(30, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, Palette::rule());
    }
};

} // namespace detail_todayview

// Returns the small cover tile, 30 by 22 in either case, so rows with and without a cover line up.
// `side` is only the size handed to the thumbnail, not the size of the tile.
QWidget* todayCover(const std::optional<QString>& path, double side, QWidget* parent)
{
    if (!path)
        return new detail_todayview::CoverPlaceholder(parent);
    auto* thumbnail = new Thumbnail(*path, side, thumbnailLoader(), parent);
    thumbnail->setFixedSize(30, 22);
    // Clipped to the tile's rounded corners.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, 30, 22), 4, 4);
    // A widget mask is a region of whole pixels, hence the conversion to an integer polygon. Its
    // rectangle has to match the fixed size above: a smaller one would cut the picture off.
    thumbnail->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    return thumbnail;
}

QWidget* todayHairline(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("hairline"));
    line->setFixedHeight(1);
    // Without this the widget would not fill itself with the Window colour set below, and the line
    // would stay invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::hairline());
    line->setPalette(palette);
    return line;
}

// ---- CountingNumber -----------------------------------------------------------

CountingNumber::CountingNumber(QWidget* parent) : QLabel(parent)
{
    setText(QStringLiteral("–"));
    m_animation.setDuration(350);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    // The animation runs in doubles and is rounded for display. Going from 100 to 200, the
    // OutCubic curve is at 0.875 after half the time, so the value is 187.5 and the label shows
    // 188.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setText(kelvast::GermanFormat::number(qint64(std::llround(value.toDouble()))));
    });
}

// Shows a dash for no value, a first value at once, and a change from one value to another by
// counting. m_value holds the target, not the number just on screen.
void CountingNumber::setValue(std::optional<qint64> value)
{
    // Because m_value is the target, repeating a value during the count lets the animation run on
    // instead of starting it over.
    if (value == m_value)
        return;
    const std::optional<qint64> from = m_value;
    m_value = value;
    // Stopped before anything else is shown, as a running animation would otherwise overwrite the
    // dash or the plain number on its next tick. A new count starts from the previous target: 100
    // to 200 interrupted by 300 goes on from 200.
    m_animation.stop();
    if (!value) {
        setText(QStringLiteral("–"));
        return;
    }
    if (!from || ReduceMotion::isOn()) {
        setText(kelvast::GermanFormat::number(*value));
        return;
    }
    m_animation.setStartValue(double(*from));
    m_animation.setEndValue(double(*value));
    m_animation.start();
}

// ---- StepRow --------------------------------------------------------------------

StepRow::StepRow(kelvast::TodayAgenda::Step step, std::optional<QString> detail, bool isPrimary,
                 std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_step(std::move(step)), m_isPrimary(isPrimary)
{
    using Kind = kelvast::TodayAgenda::Step::Kind;
    setObjectName(QStringLiteral("StepRow"));
    setMinimumHeight(48);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    // Only the kinds secure and overdue get a colour of their own; all other kinds are muted.
    const QColor tint = m_step.kind() == Kind::secure ? Palette::signal()
        : m_step.kind() == Kind::overdue              ? Palette::alert()
                                                      : Palette::inkMuted();
    row->addWidget(new SymbolView(TodayReadings::symbolName(m_step), tint, 14, 20, this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A step names an assignment or adventure: a name without a break wraps
    // anywhere, and a third line would end with "…".
    m_title = new ClampedText(m_step.title(), Font::text(14, Font::Weight::medium), Palette::ink(), 2, this);
    texts->addWidget(m_title);
    if (detail) {
        // The detail names them too ("… · Abenteuer"): one line, ending
        // with "…" where the row ends.
        m_detail = new ElidingLabel(*detail, Font::text(12), Palette::inkMuted(), this);
        texts->addWidget(m_detail);
    }
    row->addLayout(texts, 1);
    row->addSpacing(16);
    // A step without an action title gets no button, and m_button is then not set here.
    if (const std::optional<QString> title = m_step.action()) {
        if (isPrimary)
            m_button = new PrimaryButton(*title, this);
        else
            m_button = new SecondaryButton(*title, this);
        connect(m_button, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        row->addWidget(m_button, 0, Qt::AlignVCenter);
    }
    // The row reads as one phrase, title and detail joined by a comma, with the full detail even
    // where the label has cut it short.
    setAccessibleName(m_step.title() + (detail ? QStringLiteral(", ") + *detail : QString()));
}

// ---- TodayStatus -----------------------------------------------------------------

TodayStatus::TodayStatus(const TodayFaces& faces, std::optional<kelvast::TodayAgenda::Step> step,
                         std::function<void(const kelvast::TodayAgenda::Step&)> perform, QWidget* parent)
    : QWidget(parent), m_model(faces)
{
    TodayModel* model = faces.today;
    TodayWindowModel* window = faces.window;
    setObjectName(QStringLiteral("TodayStatus"));
    // The model's own object is the context of the handlers that use the model or window, so Qt
    // drops those connections when it is destroyed and the captured `model` is not called after
    // that.
    QObject* context = model->todayModelObject();
    const TodayStatusLine line = model->todayStatusLine();
    // At most one button: library, quiet action, a backup candidate, the step.
    if (line.needsLibrary) {
        m_button = new PrimaryButton(QStringLiteral("Bibliothek wählen …"));
        connect(m_button, &QAbstractButton::clicked, context,
                [window] { window->setSetupSheet(SetupSheet::library()); });
    } else if (line.needsBackup) {
        m_button = new PrimaryButton(QStringLiteral("Anderes Backup wählen …"));
        connect(m_button, &QAbstractButton::clicked, context,
                [window] { window->setSetupSheet(SetupSheet::backup()); });
    } else if (line.quietAction) {
        // The kind is copied out on the next line because `line` is a local value that is gone by
        // the time of a click.
        m_button = new LinkButton(line.quietAction->title);
        const TodayStatusLine::QuietKind kind = line.quietAction->kind;
        connect(m_button, &QAbstractButton::clicked, context, [model, kind] { model->runQuietAction(kind); });
    } else if (step) {
        // Drives are looked up only for the step that sets up a backup. For other steps the list
        // stays empty and the step's own action title is used below.
        const QList<kelvast::SetupFlow::Drive> candidates =
            step->kind() == kelvast::TodayAgenda::Step::Kind::setUpBackup
            ? faces.places->backupDrives(faces.library ? faces.library->folder() : std::nullopt)
            : QList<kelvast::SetupFlow::Drive>{};
        // The first candidate is offered by name and its path goes to the setup sheet. This takes
        // precedence over the step's own title; plan reads the same first name, so a different
        // drive changes the layout and rebuilds the block.
        if (!candidates.isEmpty()) {
            m_button = new PrimaryButton(QStringLiteral("„") + candidates.first().name
                                         + QStringLiteral("“ als Backup verwenden"));
            const QString path = candidates.first().path;
            connect(m_button, &QAbstractButton::clicked, context,
                    [window, path] { window->setSetupSheet(SetupSheet::useAsBackup(path)); });
        } else if (const std::optional<QString> title = step->action()) {
            m_button = new PrimaryButton(*title);
            const kelvast::TodayAgenda::Step chosen = *step;
            connect(m_button, &QAbstractButton::clicked, this, [perform, chosen] {
                if (perform)
                    perform(chosen);
            });
        }
        // Return triggers only a button that stands for a step. The library, backup and quiet
        // buttons above are left without the shortcut.
        if (m_button)
            m_button->setShortcut(QKeySequence(Qt::Key_Return));
    }
    if (m_button)
        m_button->setObjectName(QStringLiteral("statusButton"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // m_button may still be null here, when the line asks for nothing and there is no step or the
    // step has no action.
    m_hero = new StatusHero(markStateOf(line.mark), line.title, line.detail, m_button, this);
    column->addWidget(m_hero);
    m_progress = new ProgressTrack(0, Palette::ok(), this);
    m_progress->setObjectName(QStringLiteral("copyProgress"));
    m_progress->setMaximumWidth(582);
    m_progress->setFixedHeight(4);
    auto* progressRow = new QHBoxLayout;
    // The bar starts 62 in from the left, the same inset the problem lines get in replacePart, so
    // both stand on one edge.
    progressRow->setContentsMargins(62, 0, 0, 0);
    progressRow->addWidget(m_progress, 1);
    column->addLayout(progressRow);
    updateProgress();
}

// Follows the model in place: progress bar, mark, title and detail. The button is left alone,
// because a change of the offer shows up in the layout and replaces the whole block.
void TodayStatus::updateProgress()
{
    if (!m_model)
        return;
    // Without a copy run a default reading stands in for it, so the code below needs no second
    // path.
    const CopyRunReading run = m_model.copyRun() ? m_model.copyRun()->copyRunReading() : CopyRunReading{};
    m_progress->setVisible(run.copying);
    // The total is raised to at least 1, so a run whose size is still 0 gives 0 / 1 = 0 instead of
    // a division by zero; 50 of 200 bytes give 0.25.
    if (run.copying)
        m_progress->setFraction(double(run.bytesDone) / double(std::max<qint64>(run.bytesTotal, 1)));
    const TodayStatusLine line = m_model->todayStatusLine();
    m_hero->setMark(markStateOf(line.mark));
    m_hero->setTitle(line.title);
    m_hero->detailLabel()->setText(line.detail);
    m_hero->detailLabel()->setVisible(!line.detail.isEmpty());
}

// ---- TodayView -------------------------------------------------------------------

TodayView::TodayView(const TodayFaces& faces, AppNotices* notices, QWidget* parent)
    : QWidget(parent), m_model(faces), m_notices(notices)
{
    TodayModel* model = faces.today;
    setObjectName(QStringLiteral("TodayView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The stretches 1, 100 and 1 give the column nearly the whole width until it reaches its
    // maximum of 960. What is left goes to both sides equally: at 1160, about 100 each.
    outer->addStretch(1);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("todayColumn"));
    m_content->setMaximumWidth(960);
    outer->addWidget(m_content, 100);
    outer->addStretch(1);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(32);

    // The two page-bar items stay for the page's life; each shows while its condition holds.
    m_protocol =
        pageItem(QStringLiteral("protokoll"), QStringLiteral("Protokoll"), QStringLiteral("list.bullet.rectangle"),
                 QStringLiteral("Was der Nacht-Lauf gemacht hat"), this);
    m_details = pageItem(QStringLiteral("details"), QStringLiteral("Details"), QStringLiteral("square.stack.3d.up"),
                         QStringLiteral("Wo die Aufnahmen jedes Abenteuers liegen"), this);
    m_protocol->hide();
    m_details->hide();
    // The page bar shows the items it takes: each is hidden again there
    // while its condition does not hold.
    m_protocol->installEventFilter(this);
    // Must be in place before the items go to the page bar below, since eventFilter is what takes
    // back a Show that comes from there.
    m_details->installEventFilter(this);
    new PageBarContribution(this,
                            PageBarKey::Value{std::nullopt,
                                              {PageBarKey::Item{QStringLiteral("protokoll"), m_protocol},
                                               PageBarKey::Item{QStringLiteral("details"), m_details}}});
    if (model) {
        QObject* context = model->todayModelObject();
        TodayWindowModel* window = faces.window;
        connect(m_protocol, &QToolButton::clicked, context, [window] { window->setShowsNightUpload(true); });
        connect(m_details, &QToolButton::clicked, context, [window] { window->setShowsSyncDetails(true); });
        detail_todayview::prepareRowFormats();
        // The first callback is for changes that may alter the page's structure, the second for
        // progress alone. The function returned is kept for requestCheck.
        m_requestCheck = model->connectTodayChanges(
            this, [this] { modelChanged(); }, [this] { updateProgress(); });
    } else if (notices) {
        // A page without a model has only the notices to show, so their changes simply rebuild it.
        connect(notices, &AppNotices::messagesChanged, this, &TodayView::refresh);
    }
    // The first build comes last because it sets the visibility of the page-bar items, which have
    // to exist by then.
    refresh();
}

QList<StepRow*> TodayView::stepRows() const
{
    // Direct children are enough because replacePart puts the rows straight into m_steps; the
    // hairlines between them are filtered out by type.
    return m_steps ? m_steps->findChildren<StepRow*>(Qt::FindDirectChildrenOnly) : QList<StepRow*>{};
}

void TodayView::perform(const kelvast::TodayAgenda::Step& step)
{
    if (m_model)
        m_model->performTodayStep(step);
}

// Rebuilds outright instead of going through modelChanged: the layout says nothing about the
// access requests, so a comparison would find no difference and the widget would not appear.
void TodayView::setAccessRequests(QWidget* requests)
{
    m_access = requests;
    refresh();
}

// Passes a progress tick to the parts that exist. Status block and night card stand in for each
// other, so at most one of the first two is set.
void TodayView::updateProgress()
{
    if (m_status)
        m_status->updateProgress();
    if (m_night)
        m_night->refresh();
    if (m_cards)
        m_cards->updateProgress();
}

bool TodayView::eventFilter(QObject* watched, QEvent* event)
{
    // The item is hidden in a later turn, not here, because its Show event is still being
    // delivered. When showBarItems shows an item itself, its flag is true and the filter does
    // nothing, so the two can't set each other off in a loop.
    if ((watched == m_protocol || watched == m_details) && event->type() == QEvent::Show
        && !(watched == m_protocol ? m_showsProtocol : m_showsDetails))
        QMetaObject::invokeMethod(this, &TodayView::showBarItems, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void TodayView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The rows' entrance curve is worked out once per process (a few
    // milliseconds); after the page's first frame it runs in a turn of its
    // own instead of inside the build that first shows rows.
    static bool curvePrepared = false;
    if (!std::exchange(curvePrepared, true))
        QMetaObject::invokeMethod(
            this, [] { (void)Motion::gentle.durationMs(); }, Qt::QueuedConnection);
}

// Brings both items in line with their flags. Set the flags first: eventFilter reads the same
// ones.
void TodayView::showBarItems()
{
    m_protocol->setVisible(m_showsProtocol);
    m_details->setVisible(m_showsDetails);
}

/// What a build of the page reads from the model, worked out once.
struct TodayView::Plan {
    bool hasModel = false;
    bool ready = false;
    bool nightRunning = false;
    bool showsDetails = false;
    QList<CardSession*> cards;
    QList<kelvast::TodayAgenda::Step> steps;
    // The step the page leads with. It is kept out of `listed` even when it is offered nowhere.
    std::optional<kelvast::TodayAgenda::Step> primary;
    // The step the status block gets as its button: the primary one, or nothing when the block has
    // something else to show.
    std::optional<kelvast::TodayAgenda::Step> offered;
    std::optional<TodayStatusLine> line;
    /// The volume the status button would offer as the backup.
    QString candidate;
    QStringList problems;
    QStringList notices;
    // One line for each entry of `cards`, at the same index; layoutOf relies on that.
    QList<TodayCardLine> cardLines;
    QString secondName;
    QList<kelvast::TodayAgenda::Step> listed;
    // The detail texts of `listed`, at the same index, with an empty entry for a step without one.
    QList<std::optional<QString>> details;
    std::optional<RecentAdventures::Shown> recent;
    /// The night row's content while no night run goes.
    std::optional<NightViews::RowContent> nightRow;
};

// Collects everything a build needs in one pass and changes nothing, so it can be called just to
// compare. Without a model only the notices are filled in, and every other field keeps its
// default.
TodayView::Plan TodayView::plan() const
{
    Plan plan;
    TodayModel* model = m_model;
    if (m_notices)
        plan.notices = m_notices->messages();
    if (!model)
        return plan;
    plan.hasModel = true;
    LibraryReadingsModel* library = m_model.library();
    plan.ready = library && library->state() == LibraryReadingsModel::State::ready;
    plan.nightRunning = m_model.night()->nightRunReadings().running;
    plan.showsDetails = plan.ready && model->hasSecondPlace();
    plan.cards = m_model.cards()->todayCards();
    plan.steps = model->todaySteps();
    plan.primary = TodayReadings::primaryStep(plan.steps, !plan.cards.isEmpty());
    plan.offered = plan.primary;
    plan.line = model->todayStatusLine();
    // A step is offered nowhere while the block shows the night run, the
    // library or backup button or a quiet action.
    if (plan.nightRunning || plan.line->needsLibrary || plan.line->needsBackup || plan.line->quietAction)
        plan.offered.reset();
    if (plan.offered && plan.offered->kind() == kelvast::TodayAgenda::Step::Kind::setUpBackup) {
        const QList<kelvast::SetupFlow::Drive> candidates =
            m_model.places()->backupDrives(library ? library->folder() : std::nullopt);
        if (!candidates.isEmpty())
            plan.candidate = candidates.first().name;
    }
    // Problems are listed only while no copy runs; during a run the list stays empty.
    if (!m_model.copyRun() || m_model.copyRun()->copyRunReading().idle)
        plan.problems = model->problemLines();
    for (CardSession* session : std::as_const(plan.cards))
        plan.cardLines.append(m_model.cards()->todayCardLine(session));
    plan.secondName = CardSheetWords::secondName(m_model.cards()->cardSecondPlace());
    for (const kelvast::TodayAgenda::Step& step : std::as_const(plan.steps)) {
        // Compares with `primary`, not with `offered`. With steps A, B and C and A primary, a
        // running night upload clears the offer, yet the list is still B and C: A is held back and
        // does not slip into the list.
        if (plan.primary && step == *plan.primary)
            continue;
        plan.listed.append(step);
        plan.details.append(model->stepDetail(step));
    }
    if (!plan.nightRunning)
        plan.nightRow = NightViews::rowContent(*m_model.night(), m_model.oneDrive());
    if (plan.ready)
        plan.recent = RecentAdventures::shown(*m_model.lists(), *m_model.workingMode(), *library);
    return plan;
}

TodayView::Layout TodayView::layoutOf(const Plan& plan)
{
    // The texts, marks and figures that the widgets follow in place
    // (`updateProgress`) are left out: the status sentence, its detail and
    // mark, the copy progress, a card's texts and shot count.
    Layout layout;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Title and action together stand for a step, since those are what its row or button shows.
    const auto step = [](const kelvast::TodayAgenda::Step& shown) {
        return shown.title() + QLatin1Char('|') + shown.action().value_or(QString());
    };
    const QString model = flag(plan.hasModel);
    layout.bar << flag(plan.nightRunning) << flag(plan.showsDetails);

    QStringList& status = layout.parts[std::size_t(Part::status)];
    status << model << flag(plan.ready) << flag(plan.nightRunning);
    if (plan.line) {
        status << flag(plan.line->needsLibrary);
        status << (plan.line->quietAction
                       ? plan.line->quietAction->title + QString::number(int(plan.line->quietAction->kind))
                       : QString());
    }
    status << (plan.offered ? step(*plan.offered) : QString()) << plan.candidate;
    // The count goes ahead of the texts to keep neighbouring lists apart. One problem "a" with one
    // notice "b" gives 1, a, 1, b, while two problems "a" and "b" give 2, a, b, 0; without counts
    // both would read a, b.
    status << QString::number(plan.problems.size()) << plan.problems;
    status << QString::number(plan.notices.size()) << plan.notices;

    QStringList& cards = layout.parts[std::size_t(Part::cards)];
    cards << model << QString::number(plan.cardLines.size()) << plan.secondName;
    for (qsizetype i = 0; i < plan.cardLines.size(); ++i) {
        // A copy, stripped of the two values that the table takes over in place.
        TodayCardLine line = plan.cardLines[i];
        line.card.clear();
        line.shots.reset();
        const TodayCardLine::Place& library = line.library;
        const TodayCardLine::Place& second = line.second;
        // The session's address is included, so a new session object counts as a change even when
        // id and device are the same. The fractions are included because the place bars are not
        // updated in place; as text they carry six significant digits, so a smaller movement
        // causes no rebuild.
        cards << QString::number(quintptr(plan.cards[i]), 16) << line.id << line.device
              << QString::number(int(line.status)) << line.actionTitle
              << QString::number(line.actionKind ? int(*line.actionKind) : -1) << library.name.value_or(QString())
              << QString::number(library.fraction) << second.name.value_or(QString())
              << QString::number(second.fraction) << (line.progress ? QString::number(*line.progress) : QString());
    }

    QStringList& night = layout.parts[std::size_t(Part::night)];
    night << model;
    if (plan.nightRow)
        night << plan.nightRow->title << plan.nightRow->detail.value_or(QString()) << plan.nightRow->button;

    // Only whether the row exists depends on the plan; its content is the row's own business and
    // is left out.
    layout.parts[std::size_t(Part::setup)] << model << flag(plan.ready);

    // The first row is the primary one when neither the block nor a card offers a step.
    QStringList& steps = layout.parts[std::size_t(Part::steps)];
    steps << model << flag(!plan.primary && plan.cards.isEmpty()) << QString::number(plan.listed.size());
    for (qsizetype i = 0; i < plan.listed.size(); ++i)
        steps << step(plan.listed[i]) << plan.details[i].value_or(QString());

    // No value means there is no list widget at all, an empty listing means there is one that
    // stays hidden. The two are kept apart so that a library becoming ready counts as a change.
    if (plan.hasModel && plan.ready)
        layout.recent = plan.recent.value_or(RecentAdventures::Shown{});
    return layout;
}

void TodayView::modelChanged()
{
    const Plan now = plan();
    // Most of the saving lies here: with an equal layout no widget is made or deleted, so focus,
    // hover and running animations survive.
    if (m_built && *m_built == layoutOf(now)) {
        updateProgress();
        return;
    }
    if (m_built)
        buildChanged(now);
    else
        build(now);
}

// Lets a caller ask for a fresh look at the model. With a model the request goes through the
// function it gave; without one the page is rebuilt directly.
void TodayView::requestCheck()
{
    if (m_requestCheck)
        m_requestCheck();
    else
        refresh();
}

// Rebuilds every part without comparing, for changes the layout doesn't record.
void TodayView::refresh()
{
    build(plan());
}

void TodayView::build(const Plan& planned)
{
    ++m_rebuilds;
    // This build makes the recent list too, so a listing still waiting for its turn is out of date
    // and must not replace it afterwards.
    m_heldRecent.reset();
    if (m_heldTimer)
        m_heldTimer->stop();
    // The parts take the old ones' place in one go: the old ones are hidden
    // now, the new ones shown and laid out before the next frame is painted,
    // so the page never shows a frame without them.
    const std::optional<Layout> before = std::exchange(m_built, layoutOf(planned));
    m_showsProtocol = planned.nightRunning;
    m_showsDetails = planned.showsDetails;
    showBarItems();
    // Goes from top to bottom, and each part finds its place from the parts above it that are
    // already there.
    for (std::size_t part = 0; part < partCount; ++part)
        replacePart(Part(part), planned);
    if (before && before->recent && !before->recent->trips.isEmpty())
        (void)QtConcurrent::run([held = before->recent->trips] {});
    // The stretch at the end keeps the parts at the top. It is added once and stays last, because
    // replacePart inserts at counted positions in front of it.
    if (m_column->count() == 0 || !m_column->itemAt(m_column->count() - 1)->spacerItem())
        m_column->addStretch(1);
    showParts();
}

// Replaces only the parts whose strings differ from the layout on screen. It reads the old layout
// without checking, so m_built must be set; modelChanged sees to that.
void TodayView::buildChanged(const Plan& planned)
{
    ++m_rebuilds;
    std::optional<Layout> before = std::exchange(m_built, layoutOf(planned));
    const Layout& after = *m_built;
    m_showsProtocol = planned.nightRunning;
    m_showsDetails = planned.showsDetails;
    showBarItems();
    bool built = false;
    // Stops one short of the end: the recent list is compared through `recent` below, as it may be
    // put off to a later turn.
    for (std::size_t part = 0; part + 1 < partCount; ++part)
        if (before->parts[part] != after.parts[part]) {
            replacePart(Part(part), planned);
            built = true;
        }
    // m_built already counts a waiting listing as built. A further change that leaves the listing
    // alone therefore ends here, and the timer still builds it.
    if (before->recent != after.recent) {
        if (after.recent && (built || m_heldRecent)) {
            // Other parts were built in this turn: the list follows in one of its own.
            m_heldRecent = after.recent;
            // With an interval of 0 the timer fires as soon as the event loop comes round again.
            // It is made once and reused; another change before that replaces the held listing, so
            // only the newest one is built.
            if (!m_heldTimer) {
                m_heldTimer = new QTimer(this);
                m_heldTimer->setSingleShot(true);
                m_heldTimer->setInterval(0);
                connect(m_heldTimer, &QTimer::timeout, this, &TodayView::buildHeldRecent);
            }
            m_heldTimer->start();
        } else {
            // Reached when the list is the only change, or when there is no listing any more. In
            // the second case a held one has to be dropped, or it would come back after its
            // library has gone.
            m_heldRecent.reset();
            replacePart(Part::recent, planned);
        }
    }
    // The adventures the old listing held may be the last copies of a
    // replaced library's: their file lists are let go on the pool.
    if (before->recent && !before->recent->trips.isEmpty())
        (void)QtConcurrent::run([held = std::move(before->recent->trips)] {});
    showParts();
    updateProgress();
}

void TodayView::buildHeldRecent()
{
    if (!m_heldRecent)
        return;
    TodayModel* model = m_model;
    Plan planned;
    planned.hasModel = model != nullptr;
    // A listing is held only if the layout had one, and layoutOf gives one only for a ready
    // library. The rest of this plan stays at its defaults, so it serves for Part::recent and no
    // other part.
    planned.ready = true;
    planned.recent = std::exchange(m_heldRecent, std::nullopt);
    replacePart(Part::recent, planned);
    showParts();
}

// Retires the widget of one part and puts a new one in the same place, or leaves the place empty
// if the plan has nothing for it. New widgets are gathered in m_fresh, so the caller must finish
// with showParts.
void TodayView::replacePart(Part part, const Plan& planned)
{
    QWidget*& slot = m_parts[std::size_t(part)];
    // Where the part stands in the column: after the parts above it that are there.
    int index = 0;
    // Absent parts take no place in the column: if two of the parts above exist, the new widget
    // goes in at index 2. The part's own old widget and those below don't affect the count.
    for (std::size_t above = 0; above < std::size_t(part); ++above)
        if (m_parts[above])
            ++index;
    if (QWidget* old = std::exchange(slot, nullptr)) {
        // As a child of the old block the requests widget would be deleted with it. It is parked
        // under the page until the new block takes it in.
        if (part == Part::status && m_access) {
            // The access requests outlive the block they are shown in.
            m_access->hide();
            m_access->setParent(this);
        }
        if (part == Part::recent && m_recent) {
            // The adventures the old list held may be the last copies of a
            // replaced library's: their file lists are let go on the pool.
            QList<kelvast::Trip> released = m_recent->takeTrips();
            if (!released.isEmpty())
                (void)QtConcurrent::run([held = std::move(released)] {});
        }
        m_column->removeWidget(old);
        old->hide();
        // Deleted later because the replacement can be set off from a button inside the old part,
        // whose click is still being handled.
        old->deleteLater();
    }

    TodayModel* model = m_model;
    QWidget* made = nullptr;
    switch (part) {
    case Part::status: {
        // The old block lives on until the event loop deletes it; with these pointers cleared,
        // updateProgress no longer drives it.
        m_status = nullptr;
        m_night = nullptr;
        m_problems = nullptr;
        // Status, problems and notices.
        auto* status = new QWidget(m_content);
        status->setObjectName(QStringLiteral("statusSection"));
        auto* statusColumn = new QVBoxLayout(status);
        statusColumn->setContentsMargins(0, 0, 0, 0);
        statusColumn->setSpacing(14);
        if (model && planned.nightRunning) {
            // A night run under way stands in place of the status block.
            m_night = new NightStatusCard(m_model.night(), status);
            statusColumn->addWidget(m_night);
        } else if (model) {
            m_status = new TodayStatus(
                m_model.faces(), planned.offered, [this](const kelvast::TodayAgenda::Step& step) { perform(step); },
                status);
            statusColumn->addWidget(m_status);
        }
        if (m_access) {
            // Adding it to the layout makes it a child of the new block, and since it was hidden
            // on the way out it needs the explicit show.
            statusColumn->addWidget(m_access);
            m_access->show();
        }
        const QStringList& problems = planned.problems;
        const QStringList& notices = planned.notices;
        if (!problems.isEmpty() || !notices.isEmpty()) {
            m_problems = new QWidget(status);
            m_problems->setObjectName(QStringLiteral("problems"));
            // 762 for the icon and text plus the 62 of the left margin, so the inset does not
            // narrow the lines.
            m_problems->setMaximumWidth(762 + 62);
            auto* lines = new QVBoxLayout(m_problems);
            lines->setContentsMargins(62, 0, 0, 0);
            lines->setSpacing(6);
            // Returns a layout without a parent, which the caller has to add to another one; the
            // icon and label belong to `owner` from the start.
            const auto problemRow = [](const QString& text, QWidget* owner) {
                auto* row = new QHBoxLayout;
                row->setSpacing(6);
                row->addWidget(
                    new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Palette::alert(), 13, 16, owner), 0,
                    Qt::AlignTop);
                QLabel* shown = makeLabel(text, Font::text(13), Palette::alert(), owner);
                shown->setObjectName(QStringLiteral("problemLine"));
                shown->setWordWrap(true);
                row->addWidget(shown, 1);
                return row;
            };
            for (const QString& problem : problems)
                lines->addLayout(problemRow(problem, m_problems));
            if (!notices.isEmpty()) {
                // The application's notices, each with its own "Ausblenden".
                auto* messages = new QWidget(m_problems);
                messages->setObjectName(QStringLiteral("messages"));
                auto* rows = new QVBoxLayout(messages);
                rows->setContentsMargins(0, 0, 0, 0);
                rows->setSpacing(6);
                for (const QString& notice : notices) {
                    QHBoxLayout* row = problemRow(notice, messages);
                    row->setSpacing(10);
                    auto* dismiss = new LinkButton(QStringLiteral("Ausblenden"), false, messages);
                    // The notice is identified by its text, so the handler keeps its own copy.
                    connect(dismiss, &QAbstractButton::clicked, this, [this, notice] {
                        if (m_notices)
                            m_notices->dismiss(notice);
                    });
                    row->addWidget(dismiss, 0, Qt::AlignTop);
                    rows->addLayout(row);
                }
                lines->addWidget(messages);
            }
            statusColumn->addWidget(m_problems);
        }
        made = status;
        break;
    }
    case Part::cards:
        // The camera cards.
        m_cards = nullptr;
        if (model && !planned.cards.isEmpty())
            made = m_cards = new TodayCards(m_model.cards(), planned.cards, m_content);
        break;
    case Part::night:
        // The night row: the last night's report or the offer.
        m_nightRow = nullptr;
        if (model && planned.nightRow)
            made = m_nightRow = new NightUploadRow(m_model.night(), m_model.oneDrive(), m_model.window(), m_content);
        break;
    case Part::setup:
        // The setup reminder; it shows itself only while it has something to say.
        m_setupRow = nullptr;
        if (model && planned.ready)
            made = m_setupRow = new SetupJourneyRow(m_model.setup(), m_content);
        break;
    case Part::steps: {
        // The next steps: all but the primary one.
        m_steps = nullptr;
        const QList<kelvast::TodayAgenda::Step>& listed = planned.listed;
        // Leaving here keeps `made` null, so the part takes no place in the column and not even a
        // hairline is drawn.
        if (!model || listed.isEmpty())
            break;
        m_steps = new QWidget(m_content);
        m_steps->setObjectName(QStringLiteral("steps"));
        auto* rows = new QVBoxLayout(m_steps);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        rows->addWidget(todayHairline(m_steps));
        // Each row is followed by a hairline and one stands above the first, so three steps give
        // four lines.
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const kelvast::TodayAgenda::Step step = listed[i];
            // Only the first row can get the prominent button, and only if neither a primary step
            // nor a card claims it. layoutOf records the same condition, so a change of it
            // rebuilds the steps.
            const bool isPrimary = i == 0 && !planned.primary && planned.cards.isEmpty();
            rows->addWidget(new StepRow(
                step, planned.details[i], isPrimary, [this, step] { perform(step); }, m_steps));
            rows->addWidget(todayHairline(m_steps));
        }
        made = m_steps;
        break;
    }
    case Part::recent:
        // The recently visited adventures.
        m_recent = nullptr;
        if (model && planned.ready) {
            m_recent =
                new RecentAdventures(m_model.faces(), planned.recent.value_or(RecentAdventures::Shown{}), m_content);
            // An empty list is built but hidden explicitly, so it also stays hidden when the page
            // itself is shown later.
            m_recent->setVisible(!m_recent->trips().isEmpty());
            made = m_recent;
        }
        break;
    }
    if (made) {
        slot = made;
        m_column->insertWidget(index, made);
        m_fresh.append(made);
    }
}

// Shows the widgets made since the last call and lays them out at once. Taking the list out of
// m_fresh first means each widget is handled once.
void TodayView::showParts()
{
    const QList<QPointer<QWidget>> fresh = std::exchange(m_fresh, {});
    // On a hidden page nothing needs doing: Qt shows the children together with the page, apart
    // from those hidden explicitly.
    if (!isVisible())
        return;
    // A layout shows the widgets it is given only on a later turn.
    for (QWidget* section : fresh) {
        // The entries are guarded pointers, so a widget deleted in the meantime reads as null.
        if (!section)
            continue;
        // The setup row is shown only if it has content and the recent list only if it has
        // adventures; any other part is shown. Showing these two regardless would open an empty
        // gap in the column.
        if (section == m_setupRow ? m_setupRow->content().has_value()
                                  : section != m_recent || !m_recent->trips().isEmpty())
            section->show();
    }
    // Applies the geometry now instead of on a later layout request, so the next frame already has
    // the new parts in place.
    m_column->activate();
}

} // namespace quorvel
