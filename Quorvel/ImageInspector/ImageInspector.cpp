/*
 * Fills a scrolling column with what the window model reports as inspected: an empty state for no
 * item, a stack of sections for one, a summary for several. follow() makes that choice and swaps
 * the view, so one of the three is in the column at a time. The views then keep themselves current
 * through their own connections to ratings and trips. For one recording, the capture rows come
 * from two sources, the library's facts and an asynchronous file read, and refreshCapture() merges
 * whatever has arrived. Model and ratings may be null, and several sections depend on the item
 * having a rating key or path.
 */
#include "Quorvel/ImageInspector/ImageInspector.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/InspectorSection.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/ImageInspector/CopiesSection.h"
#include "Quorvel/ImageInspector/CropFrames.h"
#include "Quorvel/ImageInspector/PostPrepSection.h"
#include "Quorvel/ImageInspector/RatingControl.h"
#include "Quorvel/ImageInspector/UsageSection.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "platform/FileReveal.h"

#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel {

namespace detail_imageinspector {

constexpr int padding = 18;
constexpr int spacing = 22;
constexpr double previewAspect = 1.5;
constexpr double previewRadius = 12;
// Serves both as the side length requested from Thumbnail and as the preview's assumed width
// before its first resize.
constexpr double thumbnailSide = 360;

/// The preview's area: as wide as the column and two thirds as high, its
/// children filling it and clipped to its rounded corners.
class PreviewArea : public QWidget {
public:
    explicit PreviewArea(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("inspectorPreview"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(heightFor(detail_imageinspector::thumbnailSide));
    }
    // Height follows from width alone: 360 gives 240, and 325 gives 216.67, rounded to 217. Layout
    // hints and resizeEvent() share this function so that they agree on the height.
    static int heightFor(double width) { return int(std::lround(width / previewAspect)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(width); }
    QSize sizeHint() const override { return {int(thumbnailSide), heightFor(thumbnailSide)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int height = heightFor(width());
        // setFixedHeight() can bring on another resize. As the target depends only on the width,
        // that second pass finds the height already right and the exchange ends; the comparison is
        // what stops it.
        if (height != this->height())
            setFixedHeight(height);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), previewRadius, previewRadius);
        const QRegion clip(rounded.toFillPolygon().toPolygon());
        // The children have no layout, so their geometry is set here. They start at the area's
        // origin and share its size, which lets one region in the area's coordinates serve as the
        // mask for each of them. The mask has to be renewed with the size, or it would cut off a
        // grown picture.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->setGeometry(rect());
            child->setMask(clip);
        }
    }
};

// Keeps the order of the items, so the same recordings in another order give a different list and
// count as a change in follow().
QStringList idsOf(const QList<MediaItem>& items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const MediaItem& item : items)
        ids.push_back(item.id());
    return ids;
}

// Without ratings there is nothing to follow, and the caller's own first refresh is all it gets.
// The receiver is the view itself, whose lifetime bounds the callback's use of its members.
void connectRatings(RatingReadingsModel* ratings, QObject* receiver, const std::function<void()>& refresh)
{
    if (ratings)
        ratings->connectEffectiveChanges(receiver, refresh);
}

} // namespace detail_imageinspector

// ---- empty state ---------------------------------------------------------------

InspectorEmptyState::InspectorEmptyState(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InspectorEmptyState"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 40, 0, 0);
    column->setSpacing(10);
    auto* symbol = new SymbolGlyph(QStringLiteral("photo.on.rectangle.angled"), 30,
                                   Palette::withOpacity(Palette::inkMuted(), 0.7), QSize(40, 34), this);
    column->addWidget(symbol, 0, Qt::AlignLeft);
    m_breathing = new GentleBreathing(symbol);
    m_breathing->setActive(true);
    m_title =
        makeLabel(QStringLiteral("Kein Bild gewählt"), Font::text(14, Font::Weight::semibold), Palette::ink(), this);
    column->addWidget(m_title);
    m_hint =
        makeLabel(QStringLiteral(
                      "Klick ein Bild im Raster an. Hier steht dann, wo es überall liegt und wofür es verwendet wird."),
                  Font::text(12), Palette::inkMuted(), this);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
}

// ---- several recordings -------------------------------------------------------

QStringList MultiSelectionSummary::keys(const QList<MediaItem>& items)
{
    QStringList found;
    for (const MediaItem& item : items)
        if (const std::optional<QString> key = item.ratingKey())
            found.push_back(*key);
    return found;
}

QString MultiSelectionSummary::title(qsizetype count)
{
    return kelvast::GermanFormat::number(count) + QStringLiteral(" ausgewählt");
}

// The total is the number of rating keys, not of selected items: five items of which three have a
// key, two of them rated, read "2 von 3".
QString MultiSelectionSummary::ratedText(const Counts& counts)
{
    return QString::number(counts.rated) + QStringLiteral(" von ") + QString::number(counts.keys);
}

QString MultiSelectionSummary::singleText(const Counts& counts)
{
    return counts.single == 0 ? QStringLiteral("keins") : QString::number(counts.single);
}

// The ratings are dropped when there is no model, so later code sees both or neither. That
// initializer reads m_model, which must therefore be declared before m_ratings in the class. The
// rating control receives the keys once; a changed selection is handled by a new summary, not by
// updating this one.
MultiSelectionSummary::MultiSelectionSummary(const LibraryPagesFaces& model, RatingReadingsModel* ratings,
                                             QList<MediaItem> items, QWidget* parent)
    : QWidget(parent), m_model(model), m_ratings(m_model ? ratings : nullptr), m_items(std::move(items))
{
    setObjectName(QStringLiteral("MultiSelectionSummary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_title = makeLabel(title(m_items.size()), kerned(Font::text(17, 650.0), -0.3), Palette::ink(), this);
    column->addWidget(m_title);
    m_rows = new QWidget(this);
    m_rows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_selection = new InspectorSection(QStringLiteral("Auswahl"), m_rows, this);
    column->addWidget(m_selection);
    m_rating = new RatingControl(m_model.faces(), m_ratings, keys(m_items), this);
    column->addWidget(m_rating, 0, Qt::AlignLeft);
    detail_imageinspector::connectRatings(m_ratings, this, [this] { refresh(); });
    refresh();
}

// Alerts are counted over all items, with or without a key, and before the early return, so that
// number is right even without ratings. The rating numbers cover only items with a key.
MultiSelectionSummary::Counts MultiSelectionSummary::counts() const
{
    Counts counts;
    const QStringList found = keys(m_items);
    counts.keys = found.size();
    for (const MediaItem& item : m_items)
        if (item.alert())
            ++counts.single;
    if (!m_model || !m_ratings)
        return counts;
    const RatingReadingsModel& ratings = *m_ratings;
    for (const QString& key : found) {
        const std::optional<kelvast::RatingMerge::Effective> effective = ratings.effective(key);
        if (!effective)
            continue;
        // A value of 0 counts as neither rated nor rejected. Four keys with the values 5, 0, -1
        // and no rating give one rated and one rejected, shown as "1 von 4" and "1".
        if (effective->value > 0)
            ++counts.rated;
        else if (effective->value == -1)
            ++counts.rejected;
    }
    return counts;
}

void MultiSelectionSummary::refresh()
{
    const Counts now = counts();
    // A ratings change that leaves the counts alone keeps the existing rows. On the first call
    // m_shown is empty, so the rows are built even if all counts are zero.
    if (m_shown && *m_shown == now)
        return;
    m_shown = now;
    auto* rows = static_cast<QVBoxLayout*>(m_rows->layout());
    // The old rows must go before the new ones are added: rowTexts() and singleRow() search the
    // children of m_rows and would otherwise find both sets.
    emptyLayout(rows, HeldWidgets::deleted);
    rows->addWidget(new InfoRow(QStringLiteral("Bewertet"), ratedText(now), false, m_rows));
    rows->addWidget(new InfoRow(QStringLiteral("Ausschuss"), QString::number(now.rejected), false, m_rows));
    rows->addWidget(new InfoRow(QStringLiteral("Nur einmal"), singleText(now), now.single > 0, m_rows));
}

QStringList MultiSelectionSummary::rowTexts() const
{
    QStringList texts;
    for (const InfoRow* row : m_rows->findChildren<InfoRow*>())
        texts << row->labelLabel()->text() + QStringLiteral(" | ") + row->valueLabel()->text();
    return texts;
}

// Finds the row by its label, so the text here must match the one given in refresh(). Don't keep
// the pointer, as refresh() replaces the rows when the counts change.
InfoRow* MultiSelectionSummary::singleRow() const
{
    for (InfoRow* row : m_rows->findChildren<InfoRow*>())
        if (row->labelLabel()->text() == QStringLiteral("Nur einmal"))
            return row;
    return nullptr;
}

// ---- one recording ------------------------------------------------------------

std::optional<kelvast::RelativePath> ImageInspectorContent::pathOf(const MediaItem& item)
{
    // The rating key doubles as the path inside the library. An item without one gets no path, and
    // with it no crop frames, no usage section and no facts from the trips.
    const std::optional<QString> key = item.ratingKey();
    if (!key)
        return std::nullopt;
    return kelvast::RelativePath::make(*key);
}

// The first trip holding the path wins, in list order. The facts are returned by value, so they
// stay valid after the list of trips is gone.
std::optional<kelvast::MediaFacts> ImageInspectorContent::factsFor(const QList<kelvast::Trip>& trips,
                                                                   const kelvast::RelativePath& path)
{
    for (const kelvast::Trip& trip : trips) {
        const auto found = trip.facts.constFind(path);
        if (found != trip.facts.cend())
            return found.value();
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> ImageInspectorContent::factRows(const kelvast::MediaFacts& facts)
{
    QList<QPair<QString, QString>> rows;
    // The camera's name takes precedence over the device's label, so there is at most one "Kamera"
    // row. refreshCapture() matches file rows against these labels by exact text, so renaming one
    // here can make a row appear twice.
    if (facts.camera)
        rows.push_back({QStringLiteral("Kamera"), *facts.camera});
    else if (facts.device)
        rows.push_back({QStringLiteral("Kamera"), kelvast::label(*facts.device)});
    if (facts.stage)
        rows.push_back({QStringLiteral("Etappe"), *facts.stage});
    if (facts.isEdited)
        rows.push_back({QStringLiteral("Fassung"), QStringLiteral("bearbeitet")});
    return rows;
}

// No effective rating gives an empty text, which refreshNote() takes as the sign to hide the
// label. The return after the switch covers a source value outside the three cases.
QString ImageInspectorContent::ratingNote(const std::optional<kelvast::RatingMerge::Effective>& effective)
{
    if (!effective)
        return {};
    switch (effective->source) {
    case kelvast::RatingSource::kelvast:
        return QStringLiteral("In Quorvel bewertet.");
    case kelvast::RatingSource::sidecar:
        return QStringLiteral("Bewertung aus der XMP-Datei, z. B. von Lightroom.");
    case kelvast::RatingSource::camera:
        return QStringLiteral("Sterne aus der Kamera. Eine Bewertung in Quorvel geht vor.");
    }
    return {};
}

QString ImageInspectorContent::dateText(const QDateTime& date)
{
    // The skeleton names the fields wanted (weekday, day, month, year, hour, minute) and leaves
    // their order and punctuation to the formatter. The time is given in the computer's own time
    // zone.
    return kelvast::GermanFormat::dateWithSkeleton(date, QStringLiteral("EEEEdMMMMyjmm"), QTimeZone::systemTimeZone());
}

QString ImageInspectorContent::revealTitle()
{
    return QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder")) + QStringLiteral(" zeigen");
}

// m_path is computed from m_item, not from the parameter, which has been moved from by then;
// m_item must therefore stay declared before m_path. The sections are added in the order they
// appear, and those without a key or path are not created at all.
ImageInspectorContent::ImageInspectorContent(const LibraryPagesFaces& model, RatingReadingsModel* ratings,
                                             RecordingUsesModel* uses, RecordingCopiesModel* copies, MediaItem item,
                                             QWidget* parent)
    : QWidget(parent), m_model(model), m_ratings(m_model ? ratings : nullptr), m_item(std::move(item)),
      m_path(pathOf(m_item))
{
    namespace detail = detail_imageinspector;
    setObjectName(QStringLiteral("ImageInspectorContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(detail::spacing);
    column->addWidget(makeHeader());

    m_copies = new CopiesSection(m_model.access(), copies, m_item, m_path, this);
    column->addWidget(m_copies);

    if (const std::optional<QString> key = m_item.ratingKey()) {
        m_rating = new RatingControl(m_model.faces(), m_ratings, {*key});
        m_ratingSection = new InspectorSection(QStringLiteral("Bewertung"), m_rating, this);
        m_note = makeLabel({}, Font::text(11), Palette::inkMuted());
        m_note->setWordWrap(true);
        m_note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The note goes into its section before refreshNote() runs, because making a label without
        // a parent visible would open it as a window of its own.
        m_ratingSection->addContent(m_note);
        column->addWidget(m_ratingSection);
        detail::connectRatings(m_ratings, this, [this] { refreshNote(); });
        refreshNote();
    }

    // The section starts without content. The refreshCapture() call below fills it with the
    // library's facts and a placeholder row, until the file has been read.
    m_capture = new InspectorSection(QStringLiteral("Aufnahme"), nullptr, this);
    column->addWidget(m_capture);
    // A change to the trips can bring or alter facts for this recording, so the rows are merged
    // again, using the file's rows already read if there are any.
    if (m_model)
        m_model.library()->connectTripsChanges(this, [this] { refreshCapture(); });
    refreshCapture();
    // The capture rows are read off the GUI thread; the watcher goes with
    // this view, so a read that ends after it is gone changes nothing.
    m_reading = new QFutureWatcher<CaptureInfo>(this);
    // Connected before setFuture(), so that a read which ends at once is not missed. A future can
    // also finish without a result, for example when cancelled; result() must not be called then,
    // and the placeholder row stays.
    connect(m_reading, &QFutureWatcher<CaptureInfo>::finished, this, [this] {
        if (m_reading->future().resultCount() > 0)
            showCapture(m_reading->result());
    });
    m_reading->setFuture(CaptureInfo::load(m_item));

    if (m_path) {
        m_usage = new UsageSection(m_model.faces(), uses, *m_path, this);
        column->addWidget(m_usage);
    }
    if (m_item.ratingKey()) {
        m_postPrep = new PostPrepSection(m_model.postPrep(), m_model.library(), m_item, this);
        column->addWidget(m_postPrep);
    }

    m_reveal = new LinkButton(revealTitle(), false, this);
    m_reveal->setObjectName(QStringLiteral("revealInFileManager"));
    connect(m_reveal, &QAbstractButton::clicked, this, &ImageInspectorContent::revealInFileManager);
    column->addWidget(m_reveal, 0, Qt::AlignLeft);
}

ImageInspectorContent::~ImageInspectorContent() = default;

QWidget* ImageInspectorContent::makeHeader()
{
    namespace detail = detail_imageinspector;
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("inspectorHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* preview = new detail::PreviewArea(header);
    m_thumbnail = new Thumbnail(m_item.url(), detail::thumbnailSide, thumbnailLoader(), preview);
    // Created after the thumbnail, because later siblings lie on top in Qt. In the other order the
    // picture would cover the frames.
    if (m_path)
        m_frames = new CropFrames(m_model.postPrep(), m_path->string(), preview);
    column->addWidget(preview);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_name = makeLabel(m_item.name(), Font::text(14, Font::Weight::semibold), Palette::ink(), header);
    m_name->setObjectName(QStringLiteral("inspectorName"));
    m_name->setWordWrap(true);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    texts->addWidget(m_name);
    if (const std::optional<QDateTime> date = m_item.date()) {
        m_date = makeLabel(dateText(*date), Font::text(12), Palette::inkMuted(), header);
        m_date->setObjectName(QStringLiteral("inspectorDate"));
        texts->addWidget(m_date);
    }
    column->addLayout(texts);
    return header;
}

void ImageInspectorContent::refreshNote()
{
    // The label exists only for items with a rating key.
    if (!m_note)
        return;
    const std::optional<QString> key = m_item.ratingKey();
    const QString note = m_model && m_ratings && key ? ratingNote(m_ratings->effective(*key)) : QString();
    m_note->setText(note);
    // Hiding an empty note keeps the layout from reserving a line and its spacing for it.
    m_note->setVisible(!note.isEmpty());
}

// Rebuilds all rows from the current facts and the stored file reading, and so can run at any time
// and in any order with showCapture(). Deleting a row also takes it out of its layout; the list is
// cleared right after, so captureRows() never meets a deleted row.
void ImageInspectorContent::refreshCapture()
{
    for (InfoRow* row : std::as_const(m_captureRows))
        delete row;
    m_captureRows.clear();
    QList<QPair<QString, QString>> rows;
    if (m_model && m_path)
        if (const std::optional<kelvast::MediaFacts> facts = factsFor(m_model.library()->trips(), *m_path))
            rows = factRows(*facts);
    if (m_captureInfo) {
        // A row the library's facts already give (the camera, as the library
        // names it) is shown once, with the library's value.
        const qsizetype facts = rows.size();
        // Only the first `facts` entries are compared, so two file rows with the same label both
        // stay. With "Kamera" and "Etappe" from the library, a file row "Kamera" is skipped while
        // one with a new label is appended as the third row.
        for (const CaptureInfo::Row& row : m_captureInfo->rows) {
            const auto given = std::find_if(rows.cbegin(), rows.cbegin() + facts,
                                            [&](const auto& fact) { return fact.first == row.label; });
            if (given == rows.cbegin() + facts)
                rows.push_back({row.label, row.value});
        }
    } else {
        // Shown after the library's facts, which don't have to wait for the file.
        rows.push_back({QStringLiteral("Datei"), QStringLiteral("wird gelesen …")});
    }
    for (const auto& [label, value] : rows) {
        auto* row = new InfoRow(label, value, false);
        m_capture->addContent(row);
        m_captureRows.push_back(row);
    }
}

void ImageInspectorContent::showCapture(const CaptureInfo& info)
{
    // Kept as a member so that a later change of the trips can merge again without reading the
    // file a second time.
    m_captureInfo = info;
    refreshCapture();
}

// Reads the labels on screen rather than the data behind them, so the placeholder row is included
// while the file is still being read.
QList<QPair<QString, QString>> ImageInspectorContent::captureRows() const
{
    QList<QPair<QString, QString>> rows;
    for (const InfoRow* row : m_captureRows)
        rows.push_back({row->labelLabel()->text(), row->valueLabel()->text()});
    return rows;
}

void ImageInspectorContent::revealInFileManager()
{
    kelvast::platform::FileReveal::showItems({m_item.url()});
}

// ---- the column ---------------------------------------------------------------

ImageInspector::ImageInspector(const LibraryPagesFaces& model, RatingReadingsModel* ratings, RecordingUsesModel* uses,
                               RecordingCopiesModel* copies, QWidget* parent)
    : QWidget(parent), m_model(model), m_ratings(ratings), m_uses(uses), m_copies(copies)
{
    namespace detail = detail_imageinspector;
    setObjectName(QStringLiteral("ImageInspector"));
    setAccessibleName(QStringLiteral("Informationen zum Bild"));
    setMinimumWidth(narrowestWidth);
    setMaximumWidth(widestWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("inspectorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area and its viewport are separate widgets with palettes of their own, so both
    // get the colour, as does the page below.
    for (QWidget* surface : {static_cast<QWidget*>(scroll), scroll->viewport()}) {
        surface->setAutoFillBackground(true);
        QPalette colours = surface->palette();
        colours.setColor(QPalette::Window, Palette::well());
        surface->setPalette(colours);
    }
    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(true);
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, Palette::well());
    page->setPalette(colours);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(detail::padding, detail::padding, detail::padding, detail::padding);
    m_column->setSpacing(detail::spacing);
    // The stretch stays last and takes the spare height. follow() inserts its view at index 0,
    // above it, which keeps short content at the top.
    m_column->addStretch(1);
    // The page already has its layout here; Qt does not show a scroll area's widget whose layout
    // is added only after this call.
    scroll->setWidget(page);
    outer->addWidget(scroll);
    if (m_model)
        m_model.window()->connectInspectedItemsChanges(this, [this] { follow(); });
    // Builds the first view, as the connection above reports only later changes. Without a model
    // this is the only call and leaves the empty state.
    follow();
}

ImageInspector::~ImageInspector() = default;

QSize ImageInspector::sizeHint() const
{
    // Only the width is fixed by preference; the height is the one the layout asks for.
    return {idealWidth, QWidget::sizeHint().height()};
}

void ImageInspector::follow()
{
    const QList<MediaItem> items = m_model ? m_model.window()->inspectedItems() : QList<MediaItem>();
    // An empty selection following an empty one has equal ids and fewer than two items, so the
    // empty state is kept as well. The test for m_shownBox lets the very first call through, when
    // the ids are also equal.
    const QStringList ids = detail_imageinspector::idsOf(items);
    // One recording keeps its view (and its read capture rows) while its id
    // stays; a summary is made again for any change of its items.
    if (m_shownBox && ids == m_shownIds && (items.size() < 2 || items == m_shownItems))
        return;
    m_shownIds = ids;
    m_shownItems = items;
    if (m_shownBox) {
        // The old view may be the one whose click led here (a usage row
        // that closed the viewer): it goes once that click is done.
        m_column->removeWidget(m_shownBox);
        m_shownBox->hide();
        m_shownBox->deleteLater();
    }
    // The accessors below tell the kind of view by which pointer is set. Clearing all three first
    // leaves just the new one set and none pointing to the view about to be deleted.
    m_empty = nullptr;
    m_content = nullptr;
    m_summary = nullptr;
    QWidget* page = m_column->parentWidget();
    if (items.isEmpty()) {
        m_empty = new InspectorEmptyState(page);
        m_shownBox = m_empty;
    } else if (items.size() == 1) {
        m_content = new ImageInspectorContent(m_model.faces(), m_ratings, m_uses, m_copies, items.first(), page);
        m_shownBox = m_content;
    } else {
        m_summary = new MultiSelectionSummary(m_model.faces(), m_ratings, items, page);
        m_shownBox = m_summary;
    }
    m_column->insertWidget(0, m_shownBox);
}

GentleBreathing* ImageInspector::emptyBreathing() const
{
    return m_empty ? m_empty->breathing() : nullptr;
}

// Null in the empty state, and also for one recording without a rating key, so callers must check
// the result even when something is selected.
RatingControl* ImageInspector::ratingControl() const
{
    if (m_content)
        return m_content->ratingControl();
    if (m_summary)
        return m_summary->ratingControl();
    return nullptr;
}

InspectorSection* ImageInspector::captureSection() const
{
    return m_content ? m_content->captureSection() : nullptr;
}

// An empty list means that no single recording is shown; with one shown there is at least the
// placeholder row until its file has been read.
QList<QPair<QString, QString>> ImageInspector::captureRows() const
{
    return m_content ? m_content->captureRows() : QList<QPair<QString, QString>>();
}

} // namespace quorvel
