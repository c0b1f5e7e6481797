/*
 * Searches help topics and indexed items as the user types and runs the chosen row. Each change of
 * the text goes through refill(), which updates the cached items, computes the rows and rebuilds
 * the list, so a row's number in m_rows is also its number in the list. Pictures follow later and
 * only for rows in view, checked against the item's identifier on arrival. activate() hands the
 * row to the help search or to the openItem callback. AppHelpTarget carries the topics' actions to
 * the application model.
 */
#include "Quorvel/KelvastApp/HelpSearchPopup.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/HelpViews/HelpSearch.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "core/Unicode.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {
// Query and texts must pass through the same folding to be comparable: "Ä" as one character and as
// "A" with a combining diaeresis both end up as the same "ä".
QString helpSearchFolded(const QString& text)
{
    return kelvast::unicode::caseFold(kelvast::unicode::nfc(text));
}
} // namespace

// The model has to be set before this and the other actions run; openSettings() alone does without
// it.
void AppHelpTarget::bringForward()
{
    model->activateApplication();
}

void AppHelpTarget::setHelpSheet(HelpSheet sheet)
{
    model->windowState().setHelpSheet(sheet);
}

void AppHelpTarget::openSyncDetails()
{
    model->today().openSyncDetails();
}

void AppHelpTarget::openDepartureCheck()
{
    model->today().openDepartureCheck();
}

void AppHelpTarget::showAssignments()
{
    model->setRequestedSelection(SidebarSelection::assignments());
}

void AppHelpTarget::openSettings()
{
    if (settings)
        settings();
}

HelpSearchPopup::HelpSearchPopup(kelvast::platform::SearchIndex* index, QWidget* parent)
    : QWidget(parent, Qt::Popup), m_index(index ? index : &kelvast::platform::SearchIndex::standard())
{
    setObjectName(QStringLiteral("helpSearchPopup"));
    setWindowTitle(QStringLiteral("Suchen"));
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("helpSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Hilfe und Bibliothek durchsuchen"));
    m_field->setFont(Font::text(14));
    m_field->setClearButtonEnabled(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("helpSearchList"));
    m_list->setFont(Font::text(13));
    m_list->setIconSize(QSize(32, 32));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumHeight(320);
    layout->addWidget(m_field);
    layout->addWidget(m_list);
    // The filter sees keys in the field and in the list, so Return and Escape work whichever has
    // the focus; the viewport is watched for its size.
    m_field->installEventFilter(this);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &HelpSearchPopup::refill);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { activate(m_list->row(item)); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &HelpSearchPopup::askVisibleIcons);
    if (m_index)
        connect(
            m_index, &kelvast::platform::SearchIndex::changed, this,
            [this] {
                // A hidden window skips the work, since popUp() fills the list again anyway. The
                // queued connection lets the index finish its change before its items are read.
                if (isVisible())
                    refill();
            },
            Qt::QueuedConnection);
    refill();
}

QStringList HelpSearchPopup::foldedTexts(const kelvast::platform::SearchItem& item)
{
    QStringList texts{helpSearchFolded(item.title), helpSearchFolded(item.displayName),
                      helpSearchFolded(item.contentDescription)};
    for (const QString& keyword : item.keywords)
        texts.append(helpSearchFolded(keyword));
    return texts;
}

bool HelpSearchPopup::matches(const kelvast::platform::SearchItem& item, const QString& foldedQuery)
{
    // Each string contains the empty one, so without this check an empty query would match all
    // items.
    if (foldedQuery.isEmpty())
        return false;
    const QStringList texts = foldedTexts(item);
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&foldedQuery](const QString& text) { return text.contains(foldedQuery); });
}

QList<HelpSearchPopup::Row> HelpSearchPopup::rows(const QString& query,
                                                  const QList<kelvast::platform::SearchItem>& items)
{
    QList<QStringList> folded;
    folded.reserve(items.size());
    for (const kelvast::platform::SearchItem& item : items)
        folded.append(foldedTexts(item));
    return rows(query, items, folded);
}

QList<HelpSearchPopup::Row> HelpSearchPopup::rows(const QString& query,
                                                  const QList<kelvast::platform::SearchItem>& items,
                                                  const QList<QStringList>& folded)
{
    QList<Row> found;
    const QString trimmed = query.trimmed();
    // A query of blanks alone counts as empty and leaves just the closing row.
    if (!trimmed.isEmpty()) {
        for (int topic : HelpSearch::search(trimmed, topicLimit))
            found.append({Row::Kind::topic, topic, {}, HelpSearch::topics()[topic].title, QStringLiteral("Hilfe")});
        const QString foldedQuery = helpSearchFolded(trimmed);
        // Both lists are walked by position, so `folded` must be in the order of `items`; the
        // shorter one ends the search.
        for (qsizetype at = 0; at < items.size() && at < folded.size(); ++at) {
            const QStringList& texts = folded[at];
            if (std::any_of(texts.cbegin(), texts.cend(),
                            [&foldedQuery](const QString& text) { return text.contains(foldedQuery); }))
                found.append(
                    {Row::Kind::item, -1, items[at].identifier, items[at].title, items[at].contentDescription});
        }
    }
    // Added whatever the query, so the result is never empty.
    found.append({Row::Kind::allTopics, -1, {}, QStringLiteral("Alle Hilfethemen anzeigen"), {}});
    return found;
}

void HelpSearchPopup::popUp(QWidget* over)
{
    m_field->clear();
    // clear() sends no textChanged when the field was already empty, so the list is filled
    // explicitly to catch up with the index.
    refill();
    adjustSize();
    if (over) {
        const QRect area = over->frameGeometry();
        // A sixth of the window's height below its top, but at least 40: a height of 900 gives
        // 150, a height of 180 would give 30 and gets 40.
        move(area.center().x() - width() / 2, area.top() + std::max(40, area.height() / 6));
    }
    show();
    raise();
    activateWindow();
    m_field->setFocus(Qt::PopupFocusReason);
}

void HelpSearchPopup::takeItems()
{
    // The QPointer turns null when the index is destroyed; the copies go with it.
    if (!m_index) {
        m_items.clear();
        m_folded.clear();
        m_thumbnails.clear();
        m_generation.reset();
        return;
    }
    const quint64 generation = m_index->generation();
    // The optional starts out empty and then equals no number, so the first fill always takes the
    // items.
    if (m_generation == generation)
        return;
    // Folded once per change of the index, not once per key.
    m_generation = generation;
    m_items = m_index->items();
    m_folded.clear();
    m_folded.reserve(m_items.size());
    m_thumbnails.clear();
    for (const kelvast::platform::SearchItem& item : m_items) {
        m_folded.append(foldedTexts(item));
        if (item.thumbnail)
            m_thumbnails.insert(item.identifier, *item.thumbnail);
    }
}

void HelpSearchPopup::refill()
{
    takeItems();
    m_rows = rows(m_field->text(), m_items, m_folded);
    // The set holds row numbers, which mean something else after each fill.
    m_asked.clear();
    m_list->clear();
    for (const Row& row : m_rows) {
        auto* entry = new QListWidgetItem(
            row.detail.isEmpty() ? row.title : row.title + QStringLiteral("\n") + row.detail, m_list);
        if (row.kind == Row::Kind::allTopics)
            entry->setForeground(Palette::accent());
    }
    // With the first row current, Return works right after typing.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    askVisibleIcons();
}

void HelpSearchPopup::askVisibleIcons()
{
    // Only the rows in view: a short query can match thousands of items.
    const QRect view = m_list->viewport()->rect();
    // Both counts are checked because scrolling during a refill can lead here while the list holds
    // fewer entries than m_rows.
    for (int index = 0; index < m_rows.size() && index < m_list->count(); ++index) {
        if (m_rows[index].kind != Row::Kind::item || m_asked.contains(index))
            continue;
        const QRect at = m_list->visualItemRect(m_list->item(index));
        // Rows run from top to bottom, so nothing after the first one below the view can be
        // visible.
        if (at.top() > view.bottom())
            break;
        if (at.bottom() < view.top())
            continue;
        // Marked even without a thumbnail, so scrolling does not look the row up again.
        m_asked.insert(index);
        if (const auto thumbnail = m_thumbnails.constFind(m_rows[index].identifier); thumbnail != m_thumbnails.cend())
            askIcon(index, *thumbnail);
    }
}

void HelpSearchPopup::askIcon(int row, const QString& path)
{
    // Remembered because the row number alone may name another item by the time the picture
    // arrives.
    const QString identifier = m_rows.value(row).identifier;
    QPointer<QListWidget> list(m_list);
    ThumbnailCache::shared().image(path, 32, this, [this, list, row, identifier](std::optional<QImage> image) {
        if (!image || !list)
            return;
        // The list may have been filled anew meanwhile: the row must still be the item's.
        if (row < m_rows.size() && row < list->count() && m_rows[row].kind == Row::Kind::item
            && m_rows[row].identifier == identifier)
            list->item(row)->setIcon(QIcon(QPixmap::fromImage(*image)));
    });
}

void HelpSearchPopup::activate(int index)
{
    // Also covers the -1 that currentRow() gives when no row is current.
    if (index < 0 || index >= m_rows.size())
        return;
    // A copy, so the row stays valid even if its action leads to a refill of m_rows.
    const Row row = m_rows[index];
    hide();
    switch (row.kind) {
    case Row::Kind::topic:
        HelpSearch::shared().run(row.topic);
        break;
    case Row::Kind::item:
        if (openItem)
            openItem(row.identifier);
        break;
    case Row::Kind::allTopics:
        // Hiding leaves the text in the field, so the query can still be passed on.
        HelpSearch::shared().showAllTopics(m_field->text());
        break;
    }
}

bool HelpSearchPopup::eventFilter(QObject* watched, QEvent* event)
{
    // More rows come into view when the list grows.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &HelpSearchPopup::askVisibleIcons, Qt::QueuedConnection);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            hide();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            activate(m_list->currentRow());
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            // Arrow keys move the selection while the focus stays in the field; in the list they
            // are left to its own handling.
            if (watched == m_field) {
                const int step = key->key() == Qt::Key_Down ? 1 : -1;
                // The ends hold: with 5 rows, Up on row 0 stays at 0 and Down on row 4 stays at 4.
                // The inner maximum keeps the upper bound from falling to -1 for an empty list,
                // which std::clamp does not allow.
                const int next = std::clamp(m_list->currentRow() + step, 0, std::max(0, m_list->count() - 1));
                m_list->setCurrentRow(next);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelpSearchPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 0, Palette::paper());
}

} // namespace quorvel
