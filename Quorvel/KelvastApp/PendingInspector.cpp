// The inspector column's content until the full inspector is built: the
// rating row and the capture rows of the inspected recordings.

#include "Quorvel/KelvastApp/PendingPages.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/InspectorSection.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/ImageInspector/RatingControl.h"
#include "Quorvel/Services/CaptureInfo.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_pendinginspector {

constexpr int inspectorPadding = 18;
constexpr int inspectorSpacing = 22;

// Builds the hint shown when nothing is inspected. The box belongs to `parent`; `breathing`
// receives the GentleBreathing made for the symbol and must not be null, as it is written without
// a check.
QWidget* inspectorEmptyState(QWidget* parent, GentleBreathing** breathing)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("InspectorEmptyState"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 40, 0, 0);
    column->setSpacing(10);
    auto* symbol = new SymbolGlyph(QStringLiteral("photo.on.rectangle.angled"), 30,
                                   Palette::withOpacity(Palette::inkMuted(), 0.7), QSize(40, 34), box);
    column->addWidget(symbol, 0, Qt::AlignLeft);
    *breathing = new GentleBreathing(symbol);
    (*breathing)->setActive(true);
    column->addWidget(makeLabel(QStringLiteral("Kein Bild gewählt"), Font::text(14, Font::Weight::semibold),
                                Palette::ink(), box));
    QLabel* hint = makeLabel(
        QStringLiteral("Klick ein Bild im Raster an. Hier steht dann, wo es überall liegt und wofür es verwendet wird."),
        Font::text(12), Palette::inkMuted(), box);
    hint->setWordWrap(true);
    column->addWidget(hint);
    return box;
}

QStringList inspectedIds(const QList<MediaItem>& items)
{
    QStringList ids;
    for (const MediaItem& item : items)
        ids.push_back(item.id());
    return ids;
}

} // namespace detail_pendinginspector

// Builds the scroll area and column that stay for the widget's life; follow() fills in the part
// that changes with the selection, and runs once here so that the empty state or the current items
// show without waiting for a signal.
ImageInspector::ImageInspector(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    namespace detail = detail_pendinginspector;
    setObjectName(QStringLiteral("ImageInspector"));
    setAccessibleName(QStringLiteral("Informationen zum Bild"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(true);
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, Palette::well());
    page->setPalette(colours);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(detail::inspectorPadding, detail::inspectorPadding, detail::inspectorPadding,
                                 detail::inspectorPadding);
    m_column->setSpacing(detail::inspectorSpacing);
    // The stretch stays last: follow() inserts its content at index 0, which keeps it at the top
    // when it is shorter than the view.
    m_column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    if (model)
        connect(model, &AppModel::inspectedItemsChanged, this, &ImageInspector::follow);
    follow();
}

ImageInspector::~ImageInspector() = default;

void ImageInspector::follow()
{
    namespace detail = detail_pendinginspector;
    const QList<MediaItem> items = m_model ? m_model->inspectedItems() : QList<MediaItem>();
    const QStringList ids = detail::inspectedIds(items);
    // The m_content test lets the first run through, when both id lists may be empty. The ids are
    // compared in order, so the same items in another order rebuild the content.
    if (m_content && ids == m_shownIds)
        return;
    m_shownIds = ids;
    // Deleting the watcher cuts its connection, so a reading still running for the earlier item
    // cannot write into the new rows. The reading itself is not cancelled.
    delete m_reading;
    m_reading = nullptr;
    delete m_content;
    // These pointed into the deleted content. m_capture in particular has to be null for zero or
    // several items, as showCapture and captureRows test it.
    m_rating = nullptr;
    m_capture = nullptr;
    m_empty = nullptr;
    m_breathing = nullptr;
    m_content = new QWidget(m_column->parentWidget());
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(detail::inspectorSpacing);
    m_column->insertWidget(0, m_content);
    if (items.isEmpty()) {
        m_empty = detail::inspectorEmptyState(m_content, &m_breathing);
        stack->addWidget(m_empty);
        return;
    }
    QStringList keys;
    for (const MediaItem& item : items)
        if (const std::optional<QString> key = item.ratingKey())
            keys.push_back(*key);
    // One recording outside the library has no rating key and so no rating row.
    if (items.size() != 1 || !keys.isEmpty()) {
        // Several items get the row even if some or all lack a key: of three items with two keys
        // the control gets those two, and with none an empty list.
        m_rating = new RatingControl(m_model, keys);
        stack->addWidget(new InspectorSection(QStringLiteral("Bewertung"), m_rating, m_content));
    }
    if (items.size() != 1)
        return;
    m_capture = new InspectorSection(QStringLiteral("Aufnahme"), nullptr, m_content);
    stack->addWidget(m_capture);
    // Placeholder until the reading has finished; it stays if that yields no result.
    showCapture({{{QStringLiteral("Datei"), QStringLiteral("wird gelesen …")}}});
    m_reading = new QFutureWatcher<CaptureInfo>(this);
    connect(m_reading, &QFutureWatcher<CaptureInfo>::finished, this, [this, watcher = m_reading] {
        if (watcher == m_reading && watcher->future().resultCount() > 0)
            showCapture(watcher->result());
    });
    // Set after connecting, so that a future that is already finished still reaches the handler.
    m_reading->setFuture(CaptureInfo::load(items.first()));
}

void ImageInspector::showCapture(const CaptureInfo& info)
{
    if (!m_capture)
        return;
    // Deleted at once rather than with deleteLater(), so captureRows() finds no old rows.
    // findChildren() returns a list of its own, which the deletions leave intact.
    for (InfoRow* row : m_capture->findChildren<InfoRow*>())
        delete row;
    for (const CaptureInfo::Row& row : info.rows)
        m_capture->addContent(new InfoRow(row.label, row.value, false));
}

QList<QPair<QString, QString>> ImageInspector::captureRows() const
{
    QList<QPair<QString, QString>> rows;
    if (!m_capture)
        return rows;
    // Read from the labels, so the placeholder counts as a row until the reading is done.
    for (const InfoRow* row : m_capture->findChildren<InfoRow*>())
        rows.push_back({row->labelLabel()->text(), row->valueLabel()->text()});
    return rows;
}

} // namespace quorvel
