/*
 * Builds a tab page that mirrors a service's snapshot and sends the user's actions back to that
 * service. Change signals from the service and the studio model lead to the refresh methods, which
 * read the current state again and push it into the list, the banner or the empty state. A new
 * filter or order is stored first, then the rows are worked out again from the full snapshot. Row
 * actions start from a menu and may run on as coroutines after the page is gone, so they work with
 * guarded pointers and copies.
 */
#include "Quorvel/UnsplashStudio/UnsplashPhotosView.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotoEditor.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotoList.h"
#include "core/GermanFormat.h"
#include "unsplash/UnsplashAttribution.h"
#include "unsplash/UnsplashConfig.h"
#include "unsplash/UnsplashSuggestions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::unsplash::UnsplashCollection;
using kelvast::unsplash::UnsplashMatch;
using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPhotoFilter;
using kelvast::unsplash::UnsplashPhotoOrder;

namespace detail_unsplashphotosview {

constexpr int pageSpacing = 18;
constexpr int bannerMargin = 14;
constexpr int bannerSpacing = 14;
constexpr int toolSpacing = 12;

/// The 1 px line under the list.
class PhotoListHairline : public QWidget {
public:
    explicit PhotoListHairline(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::hairline());
    }
};

// The labels follow the order of allCases, so position i in the switch stands for allCases[i].
// indexOfFilter and the switch's selection handler both rely on this match.
QStringList filterLabels()
{
    QStringList labels;
    for (UnsplashPhotoFilter filter : kelvast::unsplash::unsplashPhotoFilter::allCases)
        labels << kelvast::unsplash::unsplashPhotoFilter::label(filter);
    return labels;
}

// Gives the position in allCases; a value that is not listed there would give allCases.size(), one
// past the last valid position.
int indexOfFilter(UnsplashPhotoFilter filter)
{
    const auto& cases = kelvast::unsplash::unsplashPhotoFilter::allCases;
    return int(std::find(cases.begin(), cases.end(), filter) - cases.begin());
}

int indexOfOrder(UnsplashPhotoOrder order)
{
    const auto& cases = kelvast::unsplash::unsplashPhotoOrder::allCases;
    return int(std::find(cases.begin(), cases.end(), order) - cases.begin());
}

} // namespace detail_unsplashphotosview

using namespace detail_unsplashphotosview;

UnsplashPhotosView::UnsplashPhotosView(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(pageSpacing);

    // Everything that needs a snapshot sits in this one widget, so refreshContent can show or hide
    // it with a single call while the empty state takes its place in m_column.
    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(pageSpacing);

    // The suggestion banner.
    m_banner = new SurfaceFrame(SurfaceEdge::none, 12, m_content);
    m_banner->setFill(Palette::accentTint());
    auto* banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(bannerMargin, bannerMargin, bannerMargin, bannerMargin);
    banner->setSpacing(bannerSpacing);
    banner->addWidget(new SymbolGlyph(QStringLiteral("sparkles"), 18, Palette::ok(), QSize(22, 22), m_banner), 0,
                      Qt::AlignVCenter);
    auto* bannerTexts = new QVBoxLayout();
    bannerTexts->setSpacing(2);
    bannerTexts->addWidget(makeLabel(QStringLiteral("Oft geladen, noch nie gepostet"),
                                     Font::text(14, Font::Weight::semibold), Palette::ink(), m_banner));
    // Headline and button start without text because both depend on the number of matches;
    // refreshBanner fills them in before the banner is of use.
    m_bannerHeadline = makeLabel(QString(), Font::text(12), Palette::inkMuted(), m_banner);
    bannerTexts->addWidget(m_bannerHeadline);
    banner->addLayout(bannerTexts);
    banner->addStretch(1);
    m_bannerButton = new SecondaryButton(QString(), m_banner);
    m_bannerButton->setToolTip(QStringLiteral(
        "Neuer Auftrag für Instagram: Format, Ausschnitt 4:5 und Caption vorbelegt. Gepostet wird nichts."));
    connect(m_bannerButton, &QAbstractButton::clicked, this, &UnsplashPhotosView::suggest);
    banner->addWidget(m_bannerButton, 0, Qt::AlignVCenter);
    content->addWidget(m_banner);

    // The tool row: the filter and the order.
    auto* tools = new QHBoxLayout();
    tools->setSpacing(toolSpacing);
    m_filterSwitch = new ViewSegment(filterLabels(), indexOfFilter(m_filter), m_content);
    m_filterSwitch->setAccessibleName(QStringLiteral("Zeigen"));
    // The switch asks for a selection by index, and setFilter then moves the switch itself. The
    // range check comes before the cast to size_t, since -1 would otherwise become a huge index.
    connect(m_filterSwitch, &SelectionControl::selectionRequested, this, [this](int index) {
        const auto& cases = kelvast::unsplash::unsplashPhotoFilter::allCases;
        if (index >= 0 && index < int(cases.size()))
            setFilter(cases[size_t(index)]);
    });
    tools->addWidget(m_filterSwitch, 0, Qt::AlignVCenter);
    tools->addStretch(1);
    QLabel* sortLabel = makeLabel(QStringLiteral("Sortieren nach"), Font::text(13), Palette::ink(), m_content);
    tools->addWidget(sortLabel, 0, Qt::AlignVCenter);
    m_orderPicker = new QComboBox(m_content);
    m_orderPicker->setAccessibleName(QStringLiteral("Sortieren nach"));
    m_orderPicker->setFont(Font::text(13));
    m_orderPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sortLabel->setBuddy(m_orderPicker);
    for (UnsplashPhotoOrder order : kelvast::unsplash::unsplashPhotoOrder::allCases)
        m_orderPicker->addItem(kelvast::unsplash::unsplashPhotoOrder::label(order));
    // Set before the connection below. QComboBox::activated is sent for the user's choice and not
    // for setCurrentIndex, so setOrder can move the picker without calling itself again.
    m_orderPicker->setCurrentIndex(indexOfOrder(m_order));
    connect(m_orderPicker, &QComboBox::activated, this, [this](int index) {
        const auto& cases = kelvast::unsplash::unsplashPhotoOrder::allCases;
        if (index >= 0 && index < int(cases.size()))
            setOrder(cases[size_t(index)]);
    });
    tools->addWidget(m_orderPicker, 0, Qt::AlignVCenter);
    content->addLayout(tools);

    // The list: its header line, the rows, the hairline under them.
    auto* listBlock = new QVBoxLayout();
    listBlock->setSpacing(0);
    auto* headerRow = new QWidget(m_content);
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 6);
    header->setSpacing(0);
    // The stretch takes up the width left of the numbers. The two fixed cells and the spacing
    // after them use the row delegate's own widths, which keeps each title above its column; a
    // changed column width has to come from those shared constants.
    header->addStretch(1);
    for (const QString& title : {QStringLiteral("Aufrufe"), QStringLiteral("Downloads")}) {
        QLabel* cell = makeLabel(title, Font::text(11, Font::Weight::semibold), Palette::inkMuted(), headerRow);
        cell->setFixedWidth(UnsplashPhotoRowDelegate::numberCell);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(cell);
    }
    header->addSpacing(UnsplashPhotoRowDelegate::actionCell);
    hideFromAccessibility(headerRow);
    listBlock->addWidget(headerRow);
    m_list = new UnsplashPhotoList(model, m_content);
    connect(m_list, &UnsplashPhotoList::menuRequested, this, &UnsplashPhotosView::showRowMenu);
    listBlock->addWidget(m_list);
    listBlock->addWidget(new PhotoListHairline(m_content));
    content->addLayout(listBlock);

    m_column->addWidget(m_content);
    // Takes up the spare height, so a short page stays at the top instead of being spread over the
    // window.
    m_column->addStretch(1);

    if (m_unsplash) {
        UnsplashService* service = m_unsplash.data();
        connect(service, &UnsplashService::snapshotChanged, this, &UnsplashPhotosView::refreshContent);
        connect(service, &UnsplashService::canSyncChanged, this, &UnsplashPhotosView::refreshEmpty);
        connect(service, &UnsplashService::portfolioChanged, this, &UnsplashPhotosView::refreshRows);
    }
    if (m_model) {
        // The callback runs at some later time, so it tests m_model again instead of relying on
        // the check around the connection.
        m_model->connectAdventureChanges(this, [this] {
            if (m_model)
                m_list->rows().setTrips(m_model->adventures());
        });
        m_model->connectLibraryFolderChanges(
            this, [this] { m_list->setLibraryFolder(m_model ? m_model->libraryFolder() : std::nullopt); });
        m_model->connectAssignmentChanges(this, [this] { refreshBanner(); });
        // The callbacks above answer to changes, so the values that hold now are handed to the
        // list once by hand.
        m_list->setLibraryFolder(m_model->libraryFolder());
        m_list->rows().setTrips(m_model->adventures());
    }
    refreshContent();
}

// One match gets the singular wording. Otherwise the count is capped at suggestedAtMost: 3 matches
// give "Karussell mit den 3 …", 14 give "Karussell mit den 10 …", which agrees with the number
// suggest() hands over. A count of 0 has no wording of its own; refreshBanner returns before
// asking for it.
QString UnsplashPhotosView::suggestionButtonTitle(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Instagram-Auftrag …");
    return QStringLiteral("Karussell mit den ")
        + kelvast::GermanFormat::number(std::min<qsizetype>(count, suggestedAtMost)) + QStringLiteral(" …");
}

// Does nothing for the order already set, so orderChanged means a real change. m_order has to be
// stored before refreshRows, which reads it, and the picker is moved as well because the call may
// come from code instead of the picker.
void UnsplashPhotosView::setOrder(UnsplashPhotoOrder order)
{
    if (m_order == order)
        return;
    m_order = order;
    m_orderPicker->setCurrentIndex(indexOfOrder(order));
    refreshRows();
    emit orderChanged();
}

void UnsplashPhotosView::setFilter(UnsplashPhotoFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    m_filterSwitch->setSelection(indexOfFilter(filter));
    refreshRows();
    emit filterChanged();
}

// Closes the editor that is open, if there is one, then opens a new one for the given photo;
// std::nullopt just closes. Photos are not compared, so passing the same photo again replaces its
// editor. editingChanged is sent once per call, after m_editing and m_editor have their new
// values.
void UnsplashPhotosView::setEditing(const std::optional<UnsplashOwnPhoto>& photo)
{
    if (!photo && !m_editing)
        return;
    if (m_editor) {
        UnsplashPhotoEditor* open = m_editor.data();
        // m_editor is cleared and the connection cut before close(), because closing a dialog
        // emits finished. Otherwise the handler below would treat this as the user closing the
        // editor and send an extra editingChanged.
        m_editor.clear();
        open->disconnect(this);
        open->close();
        // Deletion waits for the event loop, so a signal handler of the dialog that is still
        // running can return first.
        open->deleteLater();
    }
    m_editing = photo;
    if (photo) {
        auto* editor = new UnsplashPhotoEditor(m_unsplash.data(), *photo, this);
        m_editor = editor;
        // Runs when the dialog ends by itself, for instance when the user closes it. The
        // comparison makes sure that an editor which is no longer the current one cannot reset the
        // state of its successor.
        connect(editor, &QDialog::finished, this, [this, editor] {
            if (m_editor != editor)
                return;
            m_editor.clear();
            editor->deleteLater();
            m_editing.reset();
            emit editingChanged();
        });
        // open() returns at once, so editingChanged below is sent while the dialog is showing and
        // not after it ends.
        editor->open();
    }
    emit editingChanged();
}

// Marks one photo as busy, or none with std::nullopt, and passes the id on to the rows. While an
// id is set, rowMenu disables the Instagram action for all rows.
void UnsplashPhotosView::setWorking(const std::optional<QString>& id)
{
    if (m_working == id)
        return;
    m_working = id;
    m_list->rows().setWorking(id);
    emit workingChanged();
}

const QList<UnsplashOwnPhoto>& UnsplashPhotosView::rows() const
{
    return m_list->rows().rows();
}

// Switches between content and empty state. Without a snapshot the banner and rows are not updated
// here; they are hidden along with m_content and filled again when a snapshot arrives.
void UnsplashPhotosView::refreshContent()
{
    const bool hasSnapshot = m_unsplash && m_unsplash->snapshot().has_value();
    m_content->setVisible(hasSnapshot);
    refreshEmpty();
    if (hasSnapshot) {
        refreshBanner();
        refreshRows();
    }
}

void UnsplashPhotosView::refreshEmpty()
{
    const bool hasSnapshot = m_unsplash && m_unsplash->snapshot().has_value();
    if (hasSnapshot) {
        // Deleting a widget also takes it out of its layout, and deleting a null pointer does
        // nothing, so no further check is needed. The pointer must be reset because the next call
        // tests it.
        delete m_empty;
        m_empty = nullptr;
        return;
    }
    const bool canSync = m_unsplash && m_unsplash->canSync();
    const QString title = canSync ? QStringLiteral("Noch nicht abgeglichen.") : QStringLiteral("Noch nicht verbunden.");
    // The title stands for the state: each of the two titles belongs to one value of canSync and
    // to one detail text. An equal title therefore means nothing has changed and the widget can
    // stay.
    if (m_empty && m_empty->titleLabel()->text() == title)
        return;
    const QString detail = canSync
        ? QStringLiteral("„Jetzt abgleichen“ liest deine Fotos mit Aufrufen und Downloads und sucht die Originale.")
        : QStringLiteral("Verbinde Unsplash in Einstellungen › Allgemein, dann stehen hier deine Fotos mit Zahlen.");
    delete m_empty;
    m_empty = new EmptyState(title, detail, std::nullopt, nullptr, this);
    m_column->insertWidget(0, m_empty);
}

void UnsplashPhotosView::refreshBanner()
{
    // The list is kept so that suggest() hands over the same matches that the headline and button
    // text were made from.
    m_suggested = m_unsplash ? m_unsplash->unpostedMatches(1) : QList<UnsplashMatch>();
    m_banner->setVisible(!m_suggested.isEmpty());
    if (m_suggested.isEmpty())
        return;
    // The headline gets the full number of matches while the button text is capped: with 14
    // matches the headline is made for 14 and the button names 10.
    m_bannerHeadline->setText(kelvast::unsplash::UnsplashSuggestions::headline(m_suggested.size()));
    m_bannerButton->setText(suggestionButtonTitle(m_suggested.size()));
    m_bannerButton->updateGeometry();
}

void UnsplashPhotosView::refreshRows()
{
    if (!m_unsplash || !m_unsplash->snapshot()) {
        m_list->rows().setRows({});
        return;
    }
    const UnsplashSnapshot& snapshot = *m_unsplash->snapshot();
    // Filtering and sorting start from the snapshot's full lists each time, not from the rows on
    // show, so going back to a wider filter brings the hidden photos back.
    m_list->rows().setRows(kelvast::unsplash::UnsplashOwnPhotos::rows(snapshot.photos, snapshot.matches,
                                                                      m_unsplash->portfolio(), m_order, m_filter));
}

void UnsplashPhotosView::suggest()
{
    if (!m_unsplash || m_suggested.isEmpty())
        return;
    // mid() copes with a shorter list: 3 matches are handed over as 3, 14 as the first 10. No row
    // is marked as busy on this path.
    m_unsplash->startAssignment(m_suggested.mid(0, suggestedAtMost));
}

// Gives a null pointer when the list has no such row or the service is gone, so callers must test
// the result.
QMenu* UnsplashPhotosView::rowMenu(int row, QWidget* parent)
{
    const UnsplashOwnPhoto* found = m_list->rows().row(row);
    if (!found || !m_unsplash)
        return nullptr;
    // A copy, since the actions fire later, when a refresh may already have replaced the row that
    // the pointer refers to.
    const UnsplashOwnPhoto photo = *found;
    auto* menu = new QMenu(parent);
    menu->setToolTipsVisible(true);

    QAction* instagram = menu->addAction(QStringLiteral("Für Instagram …"));
    // A photo without original must be fetched from Unsplash first, which
    // needs the access key.
    const bool canFetch = photo.original
        || !kelvast::unsplash::UnsplashConfig::effectiveAccessKey(m_unsplash->storedAccessKey()).isEmpty();
    instagram->setEnabled(!m_working && canFetch);
    connect(instagram, &QAction::triggered, this, [this, photo] {
        // Tested again at the click: another assignment may have started while the menu was open,
        // after the action had been enabled.
        if (m_working)
            return;
        startInstagram(QPointer<UnsplashPhotosView>(this), m_unsplash, photo);
    });

    QAction* text = menu->addAction(QStringLiteral("Text ändern …"));
    const auto& token = m_unsplash->token();
    // Changing the text needs a token that carries the write scope; with no token or a narrower
    // one the entry stays visible but disabled.
    text->setEnabled(token && token->allows(kelvast::unsplash::UnsplashScope::writePhotos));
    connect(text, &QAction::triggered, this, [this, photo] { setEditing(photo); });

    const QList<UnsplashCollection>& collections = m_unsplash->collections();
    if (!collections.isEmpty()) {
        QMenu* into = menu->addMenu(QStringLiteral("In Sammlung"));
        for (const UnsplashCollection& collection : collections) {
            // A title is the user's text: an "&" is shown, never a mnemonic.
            QAction* entry = into->addAction(QString(collection.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
            // Captures the id and the collection by value, because the service's list may change
            // before the entry is chosen.
            connect(entry, &QAction::triggered, this,
                    [this, id = photo.photo.id, collection] { addToCollection(m_unsplash, id, collection); });
        }
    }
    menu->addSeparator();
    QAction* page = menu->addAction(QStringLiteral("Bei Unsplash ansehen"));
    connect(page, &QAction::triggered, this, [this, url = photo.photo.pageURL] {
        if (m_unsplash)
            m_unsplash->openWebPage(kelvast::unsplash::UnsplashAttribution::link(url));
    });
    return menu;
}

void UnsplashPhotosView::showRowMenu(int row, const QPoint& globalPos)
{
    QMenu* menu = rowMenu(row, this);
    if (!menu)
        return;
    // popup() returns while the menu is still open, so the menu cannot be deleted here and deletes
    // itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// Static, with guarded pointers and a photo taken by value: the parameters live in the coroutine's
// frame, whereas a member coroutine would be left with a dangling this if the page were deleted
// during the wait.
QCoro::Task<> UnsplashPhotosView::startInstagram(QPointer<UnsplashPhotosView> page, QPointer<UnsplashService> unsplash,
                                                 UnsplashOwnPhoto photo)
{
    if (!page || !unsplash)
        co_return;
    // Must come before the move below, which empties the photo and its id, and before the wait, so
    // that the page shows the work from its start.
    page->setWorking(photo.photo.id);

    QList<UnsplashOwnPhoto> photos;
    photos.append(std::move(photo));
    co_await unsplash->startAssignment(std::move(photos));
    // The studio may have closed meanwhile, and the page with it.
    if (page)
        page->setWorking(std::nullopt);
}

// Takes copies for the same reason as startInstagram. It needs no page pointer, since nothing on
// the page is marked and nothing is touched after the wait.
QCoro::Task<> UnsplashPhotosView::addToCollection(QPointer<UnsplashService> unsplash, QString id,
                                                  UnsplashCollection collection)
{
    if (!unsplash)
        co_return;
    QStringList ids;
    ids.append(std::move(id));
    co_await unsplash->addPhotos(std::move(ids), std::move(collection));
}

} // namespace quorvel
