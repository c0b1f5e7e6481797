/*
 * Builds the page where one trip's photos and videos are narrowed by filter, kind, day, device and
 * burst, then shown as a grid, a reject stack, a pairs view or an empty message. Model signals and
 * user input lead to refresh(), which takes a snapshot of the state, has SelectStage::derive work
 * out what to show, and passes the result in m_derived to the chips, the tools and the content, in
 * that order. While the page is shown, reject analysis and burst scoring run beside it; merged
 * scores come back through the workflow model's change signal as another refresh. Day and device
 * choices live in the workflow model under the trip's folder, while filter and kind belong to the
 * page.
 */
#include "Quorvel/AdventurePage/SelectStageView.h"

#include "Quorvel/AdventurePage/AdventureDevices.h"
#include "Quorvel/AdventurePage/RejectStackSection.h"
#include "Quorvel/AdventurePage/TripFactsRow.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/EditedView/EditedView.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/MediaGrid/GridZoomViews.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/MediaGridActions.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "library/MediaClassifier.h"
#include "library/TripDevices.h"
#include "workflow/AestheticScore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvel {

namespace {

// Takes the folder with or without a final slash: "/a" and "/a/" both give "/a/b.jpg" for the path
// "b.jpg". The path must be relative, since nothing strips a leading slash from it.
QString fileOf(const QString& folder, const QString& path)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + path : folder + QLatin1Char('/') + path;
}

/// The "?" of the burst switch: a circle with a question mark in the
/// secondary text colour.
class HelpMark : public QAbstractButton {
public:
    explicit HelpMark(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Tab can reach the mark, but a click does not move the keyboard focus to it.
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 2 leaves a circle 14 wide in the hinted 18 by 18, so the outer half of the
        // 1.3 pen is not cut off at the widget's edge.
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Palette::inkMuted(), 1.3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        painter.setFont(Font::text(10, Font::Weight::bold));
        painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    }
};

} // namespace

// ---- scoring -------------------------------------------------------------------

struct BurstScoring::Run {
    // Fixed when the run starts, so its paths are resolved against the folder they came from even
    // if the library has moved on since.
    QString folder;
    QStringList candidates;
    // Index of the next candidate to ask for. It only grows, so no list entry is asked for twice.
    // Together with pending it tells when a run is over: next is at the end of the list and
    // pending is 0.
    qsizetype next = 0;
    // Candidates asked for whose result has not yet reached scored(). Failures have to report
    // there too, or this would stay above 0 and the run would not finish.
    qsizetype pending = 0;
    // Holds the scores since the start of the run, not just since the last merge, which is why its
    // size can decide when a merge is due.
    QHash<QString, float> scores;
    // Atomic because pool threads read it while the owner may be setting it. The scoring task
    // reads no other field of the run, so the rest needs no lock.
    std::atomic<bool> cancelled{false};
};

BurstScoring::BurstScoring(AdventureModel* model, LibraryReadingsModel* library, WorkflowReadingsModel* workflow,
                           QObject* parent)
    : QObject(parent), m_model(model), m_library(library), m_workflow(workflow)
{}

BurstScoring::~BurstScoring()
{
    cancel();
}

// Takes paths in burst order and skips those that already have a score. The limit is tested before
// a path is added, so the result holds at most runLimit entries. Paths beyond it wait for a later
// start, when the ones scored by then are skipped and make room.
QStringList BurstScoring::candidates(const QList<QStringList>& multiBursts, const QHash<QString, float>& scored)
{
    QStringList result;
    for (const QStringList& group : multiBursts)
        for (const QString& path : group) {
            if (result.size() >= runLimit)
                return result;
            if (!scored.contains(path))
                result.append(path);
        }
    return result;
}

void BurstScoring::cancel()
{
    // Tasks under way hold their own shared pointer to the run, so it outlives this reset and they
    // can still see the flag. Scores merged earlier stay in the workflow model; those gathered
    // since the last merge go with the run.
    if (m_run) {
        m_run->cancelled = true;
        m_run.reset();
    }
}

void BurstScoring::start(const QList<QStringList>& multiBursts)
{
    // At most one run is current. The old one is dropped even when the checks below then find
    // nothing to start.
    cancel();
    if (!m_model || !m_library || !m_workflow)
        return;
    const std::optional<QString> folder = m_library->folder();
    const QStringList chosen = candidates(multiBursts, m_workflow->aesthetics());
    // With nothing to score, finished() is emitted before start() returns, so a listener has to be
    // connected beforehand. If a model is missing, the return above comes without that signal.
    if (!folder || chosen.isEmpty()) {
        emit finished();
        return;
    }
    auto run = std::make_shared<Run>();
    run->folder = *folder;
    run->candidates = chosen;
    m_run = run;
    // Thumbnails are asked for a few at a time, so the pool always has
    // pictures to score while the cache makes the next ones.
    const int window = std::max(2, QThreadPool::globalInstance()->maxThreadCount()) * 2;
    // The loop may go past a short list, because request() does nothing once the candidates are
    // used up. From here on each scored result asks for one more, which keeps the number of open
    // requests level.
    for (int i = 0; i < window; ++i)
        request(run);
}

void BurstScoring::request(const std::shared_ptr<Run>& run)
{
    if (run->cancelled || !m_model || run->next >= run->candidates.size())
        return;
    // The index moves on and pending goes up before the thumbnail is asked for, so the bookkeeping
    // is right whenever the answer comes.
    const QString path = run->candidates[run->next++];
    ++run->pending;
    // The answer may come after this object is gone. The guarded pointer turns null then, and both
    // callbacks test it before use.
    QPointer<BurstScoring> self(this);
    m_model->thumbnailImage(fileOf(run->folder, path), thumbnailSide, this,
                            [self, run, path](const std::optional<QImage>& image) {
                                if (!self || run->cancelled)
                                    return;
                                // A file without a picture still goes through scored(), with no
                                // score. That frees its place for the next candidate and lets the
                                // run end. As no score is stored for it, a later start may pick it
                                // again.
                                if (!image || image->isNull()) {
                                    self->scored(run, path, std::nullopt);
                                    return;
                                }
                                // Scoring runs on a pool thread with its own QImage handle.
                                // Passing this object as context to then() brings the result back
                                // to the object's thread, where the run and the models may be
                                // touched.
                                QtConcurrent::run([run, picture = *image]() -> std::optional<float> {
                                    // Tasks still queued when the run is cancelled skip the
                                    // scoring itself.
                                    if (run->cancelled)
                                        return std::nullopt;
                                    return kelvast::AestheticScore::score(picture);
                                }).then(self.data(), [self, run, path](std::optional<float> score) {
                                    if (self)
                                        self->scored(run, path, score);
                                });
                            });
}

void BurstScoring::scored(const std::shared_ptr<Run>& run, const QString& path, std::optional<float> score)
{
    // Counted down before the checks, since this request is settled whatever becomes of its
    // result.
    --run->pending;
    // A result from a cancelled or replaced run must neither be merged nor ask for more work.
    // Comparing with m_run catches the case where a new start has already put another run in its
    // place.
    if (run->cancelled || run != m_run || !m_model || !m_workflow)
        return;
    if (score) {
        run->scores.insert(path, *score);
        // Merging in batches keeps the number of change signals, and so of page refreshes, well
        // below one per photo.
        if (run->scores.size() % mergeEvery == 0)
            m_workflow->mergeAesthetics(run->scores);
    }
    request(run);
    if (run->pending == 0 && run->next >= run->candidates.size()) {
        // Merges what the last full batch left over. If mergeEvery were 10, a run with 23 scores
        // would merge at 10 and 20 and then here at 23; a run with 20 would have nothing left to
        // merge.
        if (!run->scores.isEmpty() && run->scores.size() % mergeEvery != 0)
            m_workflow->mergeAesthetics(run->scores);
        // Cleared before the signal, so a listener may call start() from its slot without the new
        // run being wiped out here.
        m_run.reset();
        emit finished();
    }
}

// ---- burst explanation -----------------------------------------------------------

QString BurstExplanation::bestShotText()
{
    return QStringLiteral("Mit „Pro Serie nur die beste“ zeigen Raster und Durchsehen je Serie nur die Aufnahme, die ")
        + kelvast::PlatformWords::word(QStringLiteral("Apple Vision"))
        + QStringLiteral(" am schärfsten und stärksten findet. Die anderen bleiben im Abenteuer und auf der Platte.");
}

BurstExplanation::BurstExplanation(const QString& line, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    const QFont body = Font::text(13);
    // The order matters: line() and setLine() reach the changing last text by its index 3. A label
    // added before it shifts that index.
    m_texts = {
        makeLabel(QStringLiteral("Was ist eine Serie?"), Font::text(14, Font::Weight::semibold), Palette::ink(), this),
        makeLabel(QStringLiteral("Fotos, die kurz hintereinander mit derselben Kamera entstanden sind, etwa als "
                                 "Serienbild oder mehrere Auslösungen vom selben Motiv."),
                  body, Palette::inkMuted(), this),
        makeLabel(bestShotText(), body, Palette::inkMuted(), this),
        makeLabel(line, body, Palette::ink(), this),
    };
    for (QLabel* text : m_texts) {
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        column->addWidget(text);
    }
}

QString BurstExplanation::line() const
{
    // Reads the text back from the label, which is the only place the line is kept.
    return m_texts[3]->text();
}

void BurstExplanation::setLine(const QString& line)
{
    m_texts[3]->setText(line);
}

// ---- chips ---------------------------------------------------------------------

SelectChip::SelectChip(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(QuickChipStyle::font());
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
}

void SelectChip::setSelected(bool selected)
{
    // Selection is a state of its own, not the button's checked state, so a click alone does not
    // change it. The page sets it on every refresh, and this test saves the repaint when nothing
    // changed.
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The colour alone tells a screen reader nothing, so the state is spoken as a description and
    // cleared again when the chip is deselected.
    setAccessibleDescription(selected ? QStringLiteral("ausgewählt") : QString());
    update();
}

void SelectChip::setCount(std::optional<qsizetype> count)
{
    // The formatted text is what gets kept and compared. No count gives an empty text, which takes
    // the number off the chip, while a count of 0 is still shown.
    const QString text = count ? kelvast::GermanFormat::number(*count) : QString();
    if (text == m_count)
        return;
    m_count = text;
    // The hint depends on the count, so the row has to lay the chip out again; a repaint alone
    // would leave it at its old width.
    updateGeometry();
    update();
}

void SelectChip::setTrailingSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

QSize SelectChip::sizeHint() const
{
    const QFontMetricsF title(font());
    // Padding of 12 on both sides plus the title; a count adds a gap of 6 and its own width. A
    // title 50 wide with a count 14 wide gives 12 + 50 + 12 + 6 + 14 = 94. paintEvent() uses the
    // same gaps and fonts, so a change here needs one there. The sum is rounded up so that
    // fractions do not clip the text.
    double width = 12 + title.horizontalAdvance(text()) + 12;
    if (!m_count.isEmpty())
        width += 6 + QFontMetricsF(Font::figures(11, Font::Weight::medium)).horizontalAdvance(m_count);
    if (!m_symbol.isEmpty())
        width += 6 + 10;
    return {int(std::ceil(width)), 30};
}

void SelectChip::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SelectChip::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SelectChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QuickChipStyle::Look look = QuickChipStyle::look(m_selected, false, m_hovering || isDown());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Title and count are passed empty so that the style paints just the body of the chip. The
    // texts follow below, where the count gets its own font and a fainter tone.
    QuickChipStyle::paint(painter, r, look, QString(), QString(), font());
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont countFont = Font::figures(11, Font::Weight::medium);
    const double titleWidth = QFontMetricsF(font()).horizontalAdvance(text());
    double total = titleWidth;
    if (!m_count.isEmpty())
        total += 6 + QFontMetricsF(countFont).horizontalAdvance(m_count);
    if (!m_symbol.isEmpty())
        total += 6 + 10;
    // Title and extras are centred as one block, so the chip stays balanced when the layout gives
    // it more width than its hint.
    double x = r.center().x() - total / 2;
    painter.setFont(font());
    painter.setPen(look.label);
    painter.drawText(QRectF(x, r.top(), titleWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += titleWidth + 6;
    if (!m_count.isEmpty()) {
        painter.setFont(countFont);
        painter.setOpacity(0.7);
        painter.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_count);
        painter.setOpacity(1);
    }
    if (!m_symbol.isEmpty())
        Symbols::paint(painter, QRectF(x, r.center().y() - 5, 10, 10), m_symbol, look.label);
}

// ---- the page ------------------------------------------------------------------

QString SelectStageView::bestOfBurstOnlyKey()
{
    return ViewChoices::key(ViewChoices::Choice::bestOfBurstOnly);
}

bool SelectStageView::bestOfBurstOnly()
{
    return ViewChoices::bestOfBurstOnly();
}

// Only stores the choice. The page hears of it through the ViewChoices listener set up in the
// constructor and refreshes from there, so callers need not refresh themselves.
void SelectStageView::setBestOfBurstOnly(bool on)
{
    ViewChoices::setBestOfBurstOnly(on);
}

// Without a grid mode the adventure model and the models around it are taken as null, even if the
// caller passed them; ratings, workflow and window also need the adventure itself. The methods
// below test for null instead of relying on a complete set. The reject model is kept as passed.
SelectStageView::SelectStageView(const MediaGridFaces& grid, const AdventureFaces& adventure,
                                 EditedVersionsModel* edited, RejectSuggestionsModel* rejects, kelvast::Trip trip,
                                 QWidget* parent)
    : QWidget(parent), m_model(grid.mode ? adventure.adventure : nullptr),
      m_faces(grid.mode ? adventure : AdventureFaces{}),
      m_ratings(grid.mode && adventure.adventure ? adventure.ratings : nullptr),
      m_workflow(grid.mode && adventure.adventure ? adventure.workflow : nullptr),
      m_window(grid.mode && adventure.adventure ? adventure.window : nullptr), m_gridModel(grid),
      m_editedVersions(grid.mode ? edited : nullptr), m_rejectSuggestions(rejects), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("selectStage"));
    m_scoring = new BurstScoring(m_model, m_faces.library(), m_workflow, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    buildHeader(column);
    buildFilterRow(column);
    buildToolRow(column);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("selectContent"));
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content, 1);

    // The opacity effect exists only during a fade, so a value may arrive when there is none; the
    // cast then gives null and the value is dropped.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect()))
            effect->setOpacity(value.toDouble());
    });
    // Removing the effect deletes it and lets the content paint directly again, without the detour
    // through an offscreen picture.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] { m_content->setGraphicsEffect(nullptr); });

    if (AdventureModel* adventure = m_model) {
        adventure->connectRatingSourceChanges(this, [this] { scheduleRefresh(); });
        if (WorkflowReadingsModel* workflow = m_workflow) {
            workflow->connectAestheticsChanges(this, [this] { scheduleRefresh(); });
            workflow->connectNarrowingChanges(this, [this] { scheduleRefresh(); });
        }
        if (EditedVersionsModel* edited = m_editedVersions)
            edited->connectIndexChanges(this, [this] { scheduleRefresh(); });
        if (LibraryReadingsModel* library = m_faces.library()) {
            library->connectTripsChanges(this, [this] { scheduleRefresh(); });
            library->connectFolderChanges(this, [this] {
                // Scheduling first marks a refresh as pending, and startWork() then carries it out
                // before it hands the bursts to the scoring.
                scheduleRefresh();
                // A new library: the work starts over on its files.
                if (m_working) {
                    stopWork();
                    startWork();
                }
            });
        }
    }
    if (rejects)
        rejects->connectRejectChanges(this, [this] { scheduleRefresh(); });
    ViewChoices::connectChanges(this, [this](ViewChoices::Choice choice) {
        if (choice == ViewChoices::Choice::bestOfBurstOnly)
            scheduleRefresh();
    });
    // Fills the widgets the build methods left empty, so the page is complete before it is first
    // shown.
    refresh();
}

SelectStageView::~SelectStageView()
{
    stopWork();
    if (m_popover) {
        // The closed handler writes to members of this page, so it is cut off before the popover
        // is deleted during teardown.
        disconnect(m_popover, nullptr, this, nullptr);
        delete m_popover.data();
    }
}

void SelectStageView::buildHeader(QVBoxLayout* column)
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("selectHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_title = makeLabel(QString(), kerned(Font::text(20, Font::Weight::semibold), -0.3), Palette::ink(), header);
    m_title->setObjectName(QStringLiteral("selectTitle"));
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title, 0, Qt::AlignBaseline);
    m_review = new LinkButton(QStringLiteral("Durchsehen"), false, header);
    m_review->setToolTip(QStringLiteral("Ein Bild nach dem anderen: 1–5 bewerten, X für Ausschuss"));
    connect(m_review, &QAbstractButton::clicked, this, [this] { review(); });
    row->addWidget(m_review, 0, Qt::AlignBaseline);
    row->addStretch(1);
    column->addWidget(header);
}

void SelectStageView::buildFilterRow(QVBoxLayout* column)
{
    auto* filterRow = new QWidget(this);
    filterRow->setObjectName(QStringLiteral("selectFilters"));
    auto* row = new QHBoxLayout(filterRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_chipScroll = new QScrollArea(filterRow);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setWidgetResizable(true);
    // Room for the chip's hinted height of 30 plus the row's margins of 1 above and below. Both
    // scroll bars are off, so a taller chip would be cut.
    m_chipScroll->setFixedHeight(32);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(0, 1, 0, 1);
    m_chipRow->setSpacing(6);
    // A chip is made once for every filter and later only shown or hidden. The "filter" property
    // carries the enum value by which chip() and showChips() find it again.
    for (const Filter filter : kelvast::SelectStage::filters()) {
        auto* chip = new SelectChip(kelvast::SelectStage::toString(filter), chips);
        chip->setProperty("filter", int(filter));
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { setFilter(filter); });
        m_chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    m_chipRow->addStretch(1);
    m_chipScroll->setWidget(chips);
    row->addWidget(m_chipScroll, 1, Qt::AlignVCenter);
    m_zoom = new GridZoomControl(m_gridModel.zoom(), filterRow);
    row->addWidget(m_zoom, 0, Qt::AlignVCenter);
    column->addWidget(filterRow);
}

void SelectStageView::buildToolRow(QVBoxLayout* column)
{
    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("selectTools"));
    m_toolRow = new QHBoxLayout(tools);
    m_toolRow->setContentsMargins(0, 0, 0, 0);
    m_toolRow->setSpacing(16);

    m_dayChip = new SelectChip(QString(), tools);
    // The chip is there only while a day is set, so it always looks selected; a click clears the
    // day.
    m_dayChip->setSelected(true);
    m_dayChip->setTrailingSymbol(QStringLiteral("xmark"));
    m_dayChip->setToolTip(QStringLiteral("Alle Tage zeigen"));
    connect(m_dayChip, &QAbstractButton::clicked, this, [this] {
        animated([this] {
            if (m_workflow)
                m_workflow->setShownDayOf(m_trip.folder, std::nullopt);
        });
    });
    m_toolRow->addWidget(m_dayChip);

    m_kindBox = new QComboBox(tools);
    m_kindBox->setAccessibleName(QStringLiteral("Art"));
    m_kindBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // showTools() uses int(m_kind) as the row index, so kinds() has to list the kinds in the order
    // of their enum values, starting at 0.
    for (const Kind kind : kelvast::SelectStage::kinds())
        m_kindBox->addItem(kelvast::SelectStage::toString(kind), int(kind));
    // activated comes from the user's choice only, so setting the index in showTools() does not
    // lead back into setKind().
    connect(m_kindBox, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<Kind> kind = kelvast::SelectStage::kindFromString(m_kindBox->itemText(index)))
            setKind(*kind);
    });
    m_toolRow->addWidget(m_kindBox);

    m_burstRow = new QWidget(tools);
    m_burstRow->setObjectName(QStringLiteral("burstSwitch"));
    auto* burst = new QHBoxLayout(m_burstRow);
    burst->setContentsMargins(0, 0, 0, 0);
    burst->setSpacing(4);
    m_burstBox = new QCheckBox(QStringLiteral("Pro Serie nur die beste"), m_burstRow);
    m_burstBox->setFont(Font::text(13));
    connect(m_burstBox, &QCheckBox::toggled, this, [](bool on) {
        // Writes only a real change, so bringing the box in line with the stored choice does not
        // set off another round.
        if (on != bestOfBurstOnly())
            setBestOfBurstOnly(on);
    });
    burst->addWidget(m_burstBox);
    m_burstHelp = new HelpMark(m_burstRow);
    m_burstHelp->setToolTip(QStringLiteral("Was ist eine Serie?"));
    m_burstHelp->setAccessibleName(QStringLiteral("Was ist eine Serie?"));
    connect(m_burstHelp, &QAbstractButton::clicked, this, [this] { setExplainsBursts(!m_explainsBursts); });
    burst->addWidget(m_burstHelp);
    m_toolRow->addWidget(m_burstRow);

    m_hiddenRow = new QWidget(tools);
    m_hiddenRow->setObjectName(QStringLiteral("hiddenLine"));
    auto* hidden = new QHBoxLayout(m_hiddenRow);
    hidden->setContentsMargins(0, 0, 0, 0);
    hidden->setSpacing(8);
    m_hiddenLabel = makeLabel(QString(), Font::text(13), Palette::inkMuted(), m_hiddenRow);
    m_hiddenLabel->setTextFormat(Qt::PlainText);
    hidden->addWidget(m_hiddenLabel);
    m_showHidden = new LinkButton(QStringLiteral("Einblenden"), false, m_hiddenRow);
    connect(m_showHidden, &QAbstractButton::clicked, this, [this] { animated([] { setBestOfBurstOnly(false); }); });
    hidden->addWidget(m_showHidden);
    m_toolRow->addWidget(m_hiddenRow);
    m_toolRow->addStretch(1);
    column->addWidget(tools);
}

// A changed trip in the same folder only needs a refresh. A new folder also drops the pairs view
// and restarts the running work. Filter and kind carry over to the new trip.
void SelectStageView::setTrip(const kelvast::Trip& trip)
{
    if (trip == m_trip)
        return;
    const bool newFolder = trip.folder != m_trip.folder;
    m_trip = trip;
    if (newFolder) {
        delete m_edited;
        m_edited = nullptr;
        if (m_rejects)
            m_rejects->setTrip(m_trip);
        if (m_working) {
            stopWork();
            startWork();
        }
    }
    scheduleRefresh();
}

void SelectStageView::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    // The filter is changed inside the animated step, so the new content is in place when the fade
    // begins.
    animated([this, filter] {
        m_filter = filter;
        refresh();
    });
}

void SelectStageView::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    // Unlike a change of filter this does not fade: a grid already built for the current filter
    // just gets new items.
    m_kind = kind;
    refresh();
}

void SelectStageView::setExplainsBursts(bool explains)
{
    if (explains == m_explainsBursts)
        return;
    m_explainsBursts = explains;
    if (explains) {
        auto* popover = new Popover(m_burstHelp);
        m_explanation = new BurstExplanation(m_derived.burstLine, popover);
        popover->contentLayout()->addWidget(m_explanation);
        // Runs however the popover is closed, which keeps the flag true to what is on screen. The
        // comparison stops an old popover from clearing the pointer to a newer one.
        connect(popover, &Popover::closed, this, [this, popover] {
            if (m_popover == popover)
                m_popover = nullptr;
            m_explainsBursts = false;
        });
        m_popover = popover;
        popover->present();
    } else if (m_popover) {
        Popover* popover = m_popover;
        // The pointer is cleared before finish(), so the closed handler finds no popover of its
        // own left to clear.
        m_popover = nullptr;
        popover->finish();
    }
}

// Applies the change first and then fades the content in from 0 to 1. Changes made through the
// workflow model or ViewChoices reach the content by a scheduled refresh, so the swap comes just
// after the fade has started from invisible. A hidden page takes the change without a fade.
void SelectStageView::animated(const std::function<void()>& change)
{
    change();
    if (!isVisible())
        return;
    // A change in the middle of a fade reuses the effect and starts again from 0.
    if (!m_content->graphicsEffect())
        m_content->setGraphicsEffect(new QGraphicsOpacityEffect(m_content));
    Motion::run(m_fade, Motion::pick(Motion::smooth), 0.0, 1.0);
}

// Names are worked out over all photos and videos of the trip, not just the visible ones, so a
// device's name does not depend on the current filter.
QHash<kelvast::RelativePath, QString> SelectStageView::deviceNaming() const
{
    QList<kelvast::LibraryFile> all = m_trip.photos;
    all.append(m_trip.videos);
    const kelvast::Trip& trip = m_trip;
    return kelvast::TripDevices::naming(
        all, [&trip](const kelvast::RelativePath& path) { return TripFactsRow::deviceName(trip, path); });
}

kelvast::SelectStage::Snapshot SelectStageView::snapshot() const
{
    return snapshot(deviceNaming());
}

kelvast::SelectStage::Snapshot SelectStageView::snapshot(const QHash<kelvast::RelativePath, QString>& naming) const
{
    kelvast::SelectStage::Snapshot s;
    s.filter = m_filter;
    s.kind = m_kind;
    s.bestOfBurstOnly = bestOfBurstOnly();
    const kelvast::Trip& trip = m_trip;
    const auto recording = [&](const kelvast::LibraryFile& file) {
        kelvast::SelectStage::Recording r;
        r.path = file.path.string();
        const auto facts = trip.facts.constFind(file.path);
        // A file without facts stays in the list, with no capture time or device set here.
        if (facts != trip.facts.constEnd()) {
            r.captured = facts->captured;
            if (facts->device)
                r.device = kelvast::toString(*facts->device);
        }
        const auto name = naming.constFind(file.path);
        if (name != naming.constEnd())
            r.deviceName = *name;
        return r;
    };
    s.photos.reserve(m_trip.photos.size());
    for (const kelvast::LibraryFile& file : m_trip.photos)
        s.photos.append(recording(file));
    s.videos.reserve(m_trip.videos.size());
    for (const kelvast::LibraryFile& file : m_trip.videos)
        s.videos.append(recording(file));
    // Without the adventure model the snapshot ends with the recordings and the choices; the
    // rating and edited functions are then left unset.
    if (!m_model)
        return s;
    if (const WorkflowReadingsModel* workflow = m_workflow) {
        s.shownDay = workflow->shownDayOf(m_trip.folder);
        if (const std::optional<kelvast::TripDevices::Pick> device = workflow->shownDeviceOf(m_trip.folder))
            s.shownDevice = device->value;
        s.aesthetics = workflow->aesthetics();
    }
    const RatingReadingsModel* ratings = m_ratings;
    // This function and isEdited hold plain pointers into the models, so a snapshot must not be
    // kept longer than they live. refresh() uses its snapshot up at once.
    s.rating = [ratings](const QString& path) -> std::optional<qint64> {
        const std::optional<kelvast::RatingMerge::Effective> effective =
            ratings ? ratings->effective(path) : std::nullopt;
        return effective ? std::optional<qint64>(effective->value) : std::nullopt;
    };
    s.cameraProtected = m_model->ratingSources().cameraProtected;
    const kelvast::EditedVersionIndex* index = m_editedVersions ? &m_editedVersions->index() : nullptr;
    s.isEdited = [index](const QString& path) {
        // Text that does not make a valid relative path counts as not edited.
        const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::make(path);
        return relative && index && index->isEdited(*relative);
    };
    s.suggestions = m_rejectSuggestions ? m_rejectSuggestions->rejectSuggestions(m_trip).size() : 0;
    s.analysing = m_rejectSuggestions && m_rejectSuggestions->rejectProgress().has_value();
    return s;
}

// Gathers changes: ten signals in one turn of the event loop lead to one refresh. It also lets the
// code that sent the signal finish before widgets are deleted or rebuilt.
void SelectStageView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh may have come first and cleared the flag; the timer then has nothing
        // left to do.
        if (m_refreshPending)
            refresh();
    });
}

void SelectStageView::refreshNow()
{
    refresh();
}

void SelectStageView::refresh()
{
    // Cleared at the start, so a change that arrives while the refresh runs can schedule the next
    // one.
    m_refreshPending = false;
    // The library may hold a newer version of the same folder's trip, so it is taken over before
    // anything is derived. If the library no longer knows the folder, the page goes on with the
    // trip it has.
    if (const LibraryReadingsModel* library = m_faces.library())
        if (const std::optional<kelvast::Trip> now = library->trip(m_trip.folder); now && *now != m_trip)
            m_trip = *now;
    // Worked out once and shared with the snapshot and the device picker, so both use the same
    // names.
    const QHash<kelvast::RelativePath, QString> naming = deviceNaming();
    const kelvast::SelectStage::Snapshot now = snapshot(naming);
    // Also true while the analysis runs, so the suggestions page does not claim there are none
    // before the result is in.
    m_showsSuggestions = now.suggestions > 0 || now.analysing;
    m_derived = kelvast::SelectStage::derive(now);
    m_title->setText(m_derived.title);
    m_review->setText(m_derived.reviewTitle);
    m_review->updateGeometry();
    showChips();
    showTools(naming);
    showContent();
}

QList<SelectChip*> SelectStageView::chips() const
{
    QList<SelectChip*> shown;
    // isHidden() asks about the chip itself. isVisible() would be false for all chips while the
    // page is not on screen.
    for (SelectChip* chip : m_chips)
        if (!chip->isHidden())
            shown.append(chip);
    return shown;
}

SelectChip* SelectStageView::chip(Filter filter) const
{
    for (SelectChip* chip : m_chips)
        if (chip->property("filter").toInt() == int(filter) && !chip->isHidden())
            return chip;
    return nullptr;
}

void SelectStageView::showChips()
{
    for (SelectChip* chip : m_chips) {
        const auto filter = Filter(chip->property("filter").toInt());
        const auto found = std::find_if(m_derived.chips.begin(), m_derived.chips.end(),
                                        [filter](const kelvast::SelectStage::Chip& c) { return c.filter == filter; });
        // The iterator may be read only when the filter was found. A filter missing from the
        // derived chips hides its chip but does not delete it.
        const bool shown = found != m_derived.chips.end();
        chip->setVisible(shown);
        if (shown)
            chip->setCount(found->count);
        chip->setSelected(filter == m_filter);
    }
    m_zoom->setVisible(kelvast::SelectStage::showsGrid(m_filter));
}

void SelectStageView::showTools(const QHash<kelvast::RelativePath, QString>& naming)
{
    const bool grid = kelvast::SelectStage::showsGrid(m_filter);
    // The day chip: only while the adventure is narrowed to a day.
    const std::optional<QDateTime> day = m_workflow ? m_workflow->shownDayOf(m_trip.folder) : std::nullopt;
    const bool hasDay = day.has_value();
    if (hasDay) {
        const QString text = kelvast::SelectStage::dayText(*day, kelvast::Calendar::system().timeZone());
        m_dayChip->setText(text);
        m_dayChip->setAccessibleName(kelvast::SelectStage::dayChipAccessibleName(text));
        m_dayChip->updateGeometry();
    }
    m_dayChip->setVisible(hasDay);

    if (m_kindBox->currentIndex() != int(m_kind))
        m_kindBox->setCurrentIndex(int(m_kind));
    m_kindBox->setEnabled(grid);

    // The device picker, with the options of the files now shown.
    QList<kelvast::LibraryFile> all = m_trip.photos;
    all.append(m_trip.videos);
    const kelvast::TripDevices::NameFunction name =
        [&naming](const kelvast::RelativePath& path) -> std::optional<QString> {
        const auto found = naming.constFind(path);
        return found == naming.constEnd() ? std::nullopt : std::optional<QString>(*found);
    };
    // The options come from the visible files, while the names come from the whole trip.
    const QList<kelvast::TripDevices::Option> options =
        kelvast::TripDevices::options(all, filesOf(m_derived.files), name);
    DevicePicker::Pick pick;
    if (m_workflow)
        pick = m_workflow->shownDeviceOf(m_trip.folder);
    if (options.isEmpty()) {
        delete m_devices;
        m_devices = nullptr;
    } else if (!m_devices || m_devices->options() != options) {
        delete m_devices;
        m_devices = new DevicePicker(
            options, pick,
            [this](const DevicePicker::Pick& picked) {
                // The pick goes to the workflow model and returns as a scheduled refresh, so the
                // picker is not deleted from within its own callback.
                animated([this, picked] {
                    if (m_workflow)
                        m_workflow->setShownDeviceOf(m_trip.folder, picked);
                });
            },
            m_kindBox->parentWidget());
        // Placed by the position of the kind box, so a rebuilt picker returns to the same spot
        // whatever else stands in the row.
        m_toolRow->insertWidget(m_toolRow->indexOf(m_kindBox) + 1, m_devices);
    } else {
        m_devices->showPick(pick);
    }
    if (m_devices)
        m_devices->setEnabled(grid);

    m_burstRow->setVisible(!m_derived.multiBursts.isEmpty());
    {
        // Without the blocker, setting the box would send toggled as if the user had clicked it.
        const QSignalBlocker blocker(m_burstBox);
        m_burstBox->setChecked(bestOfBurstOnly());
    }
    // Keeps the text of an open explanation in step with the bursts now derived.
    if (m_explanation)
        m_explanation->setLine(m_derived.burstLine);

    m_hiddenRow->setVisible(m_derived.hiddenCount >= 1 && grid);
    m_hiddenLabel->setText(m_derived.hiddenText);
    m_hiddenLabel->setToolTip(m_derived.hiddenToolTip);
    m_hiddenRow->setToolTip(m_derived.hiddenToolTip);
}

// The result follows the trip, photos before videos, not the order of the paths given. Unknown
// paths drop out, and a path listed twice adds no second file. The set keeps the lookup quick for
// large trips.
QList<kelvast::LibraryFile> SelectStageView::filesOf(const QStringList& paths) const
{
    const QSet<QString> wanted(paths.begin(), paths.end());
    QList<kelvast::LibraryFile> files;
    files.reserve(paths.size());
    for (const QList<kelvast::LibraryFile>* list : {&m_trip.photos, &m_trip.videos})
        for (const kelvast::LibraryFile& file : *list)
            if (wanted.contains(file.path.string()))
                files.append(file);
    return files;
}

// The content area holds one view at a time, so every branch that builds one calls this first. The
// grid filter and the empty title go too, because they decide whether the current view may be
// reused. The button is only forgotten here, not deleted on its own.
void SelectStageView::clearContent()
{
    delete m_rejects;
    m_rejects = nullptr;
    delete m_edited;
    m_edited = nullptr;
    delete m_grid;
    m_grid = nullptr;
    m_gridFilter.reset();
    delete m_empty;
    m_empty = nullptr;
    m_emptyButton = nullptr;
    m_emptyTitle.clear();
}

void SelectStageView::showContent()
{
    if (!m_model)
        return;
    const auto showEmpty = [this](const QString& title, const QString& detail, std::function<void()> action) {
        // An empty message already on screen stays if its title is the same; detail and action are
        // not compared.
        if (m_empty && m_emptyTitle == title)
            return;
        clearContent();
        m_emptyButton = new SecondaryButton(QStringLiteral("Alle zeigen"));
        connect(m_emptyButton, &QAbstractButton::clicked, this, [this, action] { animated(action); });
        m_empty = new EmptyState(title, detail, std::nullopt, m_emptyButton, m_content);
        m_emptyTitle = title;
        m_contentColumn->addWidget(m_empty);
    };

    if (m_filter == Filter::suggestions) {
        if (m_showsSuggestions) {
            // An existing stack is kept and just given the trip, so a refresh does not build it
            // anew.
            if (!m_rejects) {
                clearContent();
                m_rejects = new RejectStackSection(m_model, m_faces.library(), m_faces.items(), m_window,
                                                   m_rejectSuggestions, m_trip, m_content);
                m_contentColumn->addWidget(m_rejects);
            } else {
                m_rejects->setTrip(m_trip);
            }
        } else {
            showEmpty(QStringLiteral("Keine Ausschuss-Vorschläge."),
                      QStringLiteral("Nichts sieht nach Objektivdeckel, Fehlbelichtung oder Unschärfe aus."), [this] {
                          // Leaves only the suggestions filter; kind, day and device stay as they
                          // are, unlike in showEverything().
                          m_filter = Filter::all;
                          refresh();
                      });
        }
        return;
    }
    if (m_filter == Filter::edited) {
        // The pairs view holds the adventure it was made for: a changed
        // adventure gets a new one.
        if ((!m_edited || m_edited->trip() != m_trip) && m_editedVersions) {
            clearContent();
            m_edited = new EditedPairsView(m_gridModel.pages(), *m_editedVersions, m_trip, m_content);
            m_edited->setMinimumHeight(420);
            m_contentColumn->addWidget(m_edited);
        }
        return;
    }
    if (m_derived.visible.isEmpty()) {
        showEmpty(m_derived.emptyTitle,
                  QStringLiteral("Im Abenteuer ist alles noch da, der Filter blendet es nur aus."),
                  [this] { showEverything(); });
        return;
    }
    QList<kelvast::RelativePath> paths;
    paths.reserve(m_derived.visible.size());
    for (const QString& text : m_derived.visible)
        if (const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::make(text))
            paths.append(*path);
    LibraryItemsModel* library = m_faces.items();
    const QList<MediaItem> items = library ? library->mediaItems(paths, m_trip) : QList<MediaItem>{};
    // A grid is reused as long as the filter it was built for is still set, so changes of kind,
    // day, device or rating only swap its items. Another filter gets a new grid.
    if (m_grid && m_gridFilter == m_filter) {
        m_grid->setItems(items);
        return;
    }
    clearContent();
    MediaGridActions actions;
    const AdventureFacesPointer faces = m_faces;
    const QString folder = m_trip.folder;
    // Captures the faces and the folder instead of the page, and looks the trip up when the action
    // is used. The cover is then set on the trip as the library knows it at that moment, not as it
    // was when the grid was built.
    actions.setCover = [faces, folder](const MediaItem& item) {
        LibraryReadingsModel* library = faces.library();
        TripArrangingModel* arranging = faces.arranging();
        if (!library || !arranging)
            return;
        const std::optional<kelvast::Trip> trip = library->trip(folder);
        const std::optional<QString> key = item.ratingKey();
        if (trip && key)
            arranging->setCover(kelvast::RelativePath::make(*key), *trip);
    };
    actions.removeTitle = QStringLiteral("Aus Sammlung entfernen");
    m_grid = new MediaGrid(m_gridModel.faces(), items, true, actions, true, m_content);
    m_gridFilter = m_filter;
    // Goes up only when a grid is built, not when one is reused, so it tells the two cases apart.
    ++m_gridsBuilt;
    m_contentColumn->addWidget(m_grid);
}

// Opens the viewer at the first item of the derived review list, which is separate from the
// visible list of the grid. Returns false and opens nothing if a model or the window is missing or
// no item is found.
bool SelectStageView::review()
{
    if (!m_model)
        return false;
    QList<kelvast::RelativePath> paths;
    for (const QString& text : m_derived.reviewPaths)
        if (const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::make(text))
            paths.append(*path);
    LibraryItemsModel* library = m_faces.items();
    const QList<MediaItem> items = library ? library->mediaItems(paths, m_trip) : QList<MediaItem>{};
    if (items.isEmpty() || !m_window)
        return false;
    m_window->setViewer(ViewerState{items, 0});
    return true;
}

// Lifts everything that can empty the grid through filter, kind, day or device; the burst choice
// stays. The direct refresh at the end also settles one that the workflow calls may have scheduled
// just before.
void SelectStageView::showEverything()
{
    m_filter = Filter::all;
    m_kind = Kind::all;
    if (m_workflow) {
        m_workflow->setShownDayOf(m_trip.folder, std::nullopt);
        m_workflow->setShownDeviceOf(m_trip.folder, std::nullopt);
    }
    refresh();
}

void SelectStageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startWork();
}

void SelectStageView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopWork();
}

// Does nothing if work is already running, so repeated show events are harmless; the restarts in
// setTrip() and on a folder change call stopWork() first. Reject analysis needs a library folder,
// while the scoring checks its own needs.
void SelectStageView::startWork()
{
    if (m_working || !m_model)
        return;
    m_working = true;
    m_workFolder = m_trip.folder;
    // Reject analysis and aesthetic scoring, for the folder shown.
    const LibraryReadingsModel* readings = m_faces.library();
    if (const std::optional<QString> library = readings ? readings->folder() : std::nullopt;
        library && m_rejectSuggestions)
        m_analysis = m_rejectSuggestions->analyseRejects(m_trip, *library);
    // Scoring takes its bursts from m_derived, so a waiting refresh is done now instead of when
    // its timer fires.
    if (m_refreshPending)
        refresh();
    m_scoring->start(m_derived.multiBursts);
}

// May be called at any time, also twice in a row. What is cut short here is taken up again by the
// next startWork(), and photos whose scores were merged are not scored again.
void SelectStageView::stopWork()
{
    if (!m_working)
        return;
    m_working = false;
    m_analysis.cancel();
    m_analysis = {};
    m_scoring->cancel();
}

} // namespace quorvel
