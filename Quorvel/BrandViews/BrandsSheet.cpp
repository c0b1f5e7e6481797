/*
 * Builds the sidebar and the detail area once, then lets refresh() bring both in line with the
 * brand service after a selection, a creation or a reported change. refresh() resolves the current
 * brand, rebuilds the rows, and either has showTabView() build a new tab view or hands the changed
 * brand to the one already shown. m_selected is only a wish, which currentBrand() resolves against
 * the listed brands. m_shownBrand and m_tab describe what the scroll area holds, so a change of
 * the current brand or of the tab has to end in showTabView().
 */
#include "Quorvel/BrandViews/BrandsSheet.h"

#include "Quorvel/BrandService/BrandChangesModel.h"

#include "Quorvel/BrandViews/BrandHeader.h"
#include "Quorvel/BrandViews/BrandMark.h"
#include "Quorvel/BrandViews/BrandPlatformsView.h"
#include "Quorvel/BrandViews/FeedPreviewView.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/ElidingLabel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostViews/RhythmViews.h"
#include "core/GermanFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::tasks::BrandProfile;

// ---- BrandRow -------------------------------------------------------------------

BrandRow::BrandRow(LibraryReadingsModel* library, const BrandProfile& brand, bool current, QWidget* parent)
    : QAbstractButton(parent), m_id(brand.id), m_current(current)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(32);
    setAccessibleName(brand.name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    auto* mark = new BrandMark(library, brand, 20, this);
    // A name longer than the row is cut with "…"; the row keeps its width.
    m_name = new ElidingLabel(brand.name, Font::text(13, current ? Font::Weight::semibold : Font::Weight::medium),
                              Palette::ink(), this);
    // Ignored takes the name's own width out of the layout, so a long name cannot push out the
    // count; the stretch of 1 below gives it whatever mark and count leave.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_count =
        makeLabel(kelvast::GermanFormat::number(brand.platforms().size()), Font::text(12), Palette::inkFaint(), this);
    m_count->setToolTip(QStringLiteral("Plattformen"));
    // Clicks on mark and name go through to the row, which is the button. The count is left out
    // because a widget transparent for mouse events would not show its tooltip.
    for (QWidget* part : {static_cast<QWidget*>(mark), static_cast<QWidget*>(m_name)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
}

// The width is what the sidebar leaves between the row layout's side margins of 8: 220 - 16 = 204.
QSize BrandRow::sizeHint() const
{
    return {BrandsSheet::sidebarWidth - 16, 32};
}

// Only the current row draws a card; the others let the sidebar's surface show. Mark, name and
// count are child widgets and draw themselves on top.
void BrandRow::paintEvent(QPaintEvent*)
{
    if (!m_current)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the one-pixel outline on whole pixels: a row of 204 by 32 gives
    // a card of 203 by 31 starting at 0.5, whose outline just reaches the row's edges.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(card, Palette::paper());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(card);
}

// ---- the new-brand prompt ---------------------------------------------------------

class BrandsSheet::NewBrandPrompt : public NamePrompt {
public:
    explicit NewBrandPrompt(BrandsSheet* sheet) : NamePrompt(sheet), m_sheet(sheet) {}
    // A blank name ends here without a call to the sheet. createBrand() trims and checks again
    // because it is public and can be called without the prompt.
    void commit() override
    {
        const QString name = RhythmEditor::trimmedName(this->name());
        if (name.isEmpty())
            return;
        m_sheet->createBrand(name);
    }
    void cancel() override {}

private:
    BrandsSheet* m_sheet;
};

// ---- BrandsSheet ------------------------------------------------------------------

QString BrandsSheet::rawValue(BrandTab tab)
{
    // tabFromRawValue() reads these strings back and showTabView() ends the object name with them,
    // as in "tab:feed", so a changed string shows in both places.
    switch (tab) {
    case BrandTab::platforms:
        return QStringLiteral("platforms");
    case BrandTab::knowledge:
        return QStringLiteral("knowledge");
    case BrandTab::rhythm:
        return QStringLiteral("rhythm");
    case BrandTab::feed:
        return QStringLiteral("feed");
    }
    return {};
}

// Searches allTabs through rawValue(), so the two directions cannot drift apart. The comparison is
// exact: "feed" finds a tab, "Feed" does not. A new tab must be in allTabs to be found.
std::optional<BrandsSheet::BrandTab> BrandsSheet::tabFromRawValue(const QString& raw)
{
    for (BrandTab tab : allTabs)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QString BrandsSheet::title(BrandTab tab)
{
    switch (tab) {
    case BrandTab::platforms:
        return QStringLiteral("Plattformen");
    case BrandTab::knowledge:
        return QStringLiteral("Markenwissen");
    case BrandTab::rhythm:
        return QStringLiteral("Rhythmus");
    case BrandTab::feed:
        return QStringLiteral("Feed");
    }
    return {};
}

QString BrandsSheet::knowledgePrompt()
{
    return QStringLiteral("Ton, Zielgruppe, Themen, Do und Don’t. Claude liest diese Seite.");
}

// The parts refresh() works on, from the row layout to the tab bar, must exist before the call at
// the end. Header and scroll area are not built here, since they need a brand; refresh() makes
// them for the first one.
BrandsSheet::BrandsSheet(const ContentPlanFaces& faces, BrandsModel* brands, InstagramConnectionModel* instagram,
                         PostExportsModel* exports, QWidget* parent)
    : QDialog(parent), m_model(faces), m_brands(brands), m_instagram(instagram), m_exports(exports)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Marken"));
    setFixedSize(sheetWidth, sheetHeight);
    Palette::fillWithPaper(this);
    // One prompt state serves the sheet for its whole life; askName() clears it and opens a new
    // dialog on it each time.
    m_promptState = new NewBrandPrompt(this);

    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);

    // The sidebar.
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("brandsSidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(18, 18, 10, 10);
    head->setSpacing(8);
    QLabel* heading =
        makeLabel(QStringLiteral("Marken"), Font::text(13, Font::Weight::semibold), Palette::ink(), sidebar);
    heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    head->addWidget(heading, 0, Qt::AlignVCenter);
    head->addStretch(1);
    m_newBrand = new ToolbarIconButton(QStringLiteral("plus"), QStringLiteral("Neue Marke"), 26, sidebar);
    m_newBrand->setTint(Palette::accent());
    m_newBrand->setToolTip(QStringLiteral("Neue Marke"));
    head->addWidget(m_newBrand, 0, Qt::AlignVCenter);
    side->addLayout(head);
    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setContentsMargins(8, 0, 8, 0);
    m_rowLayout->setSpacing(2);
    side->addLayout(m_rowLayout);
    // Rows are added to m_rowLayout above this stretch, so they stay at the top and "Fertig" at
    // the bottom however many there are.
    side->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(18, 18, 18, 18);
    m_done = new SecondaryButton(QStringLiteral("Fertig"), sidebar);
    bottom->addWidget(m_done);
    bottom->addStretch(1);
    side->addLayout(bottom);
    whole->addWidget(sidebar);

    // This widget only keeps a column one pixel wide free; the visible hairline is drawn there by
    // the sheet's paintEvent().
    auto* line = new QWidget(this);
    line->setFixedWidth(1);
    whole->addWidget(line);

    // The detail: the empty state, or the current brand.
    auto* detail = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_emptyPart = new QWidget(detail);
    auto* emptyLayout = new QVBoxLayout(m_emptyPart);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    m_create = new PrimaryButton(QStringLiteral("Marke anlegen"), m_emptyPart);
    m_empty = new EmptyState(QStringLiteral("Noch keine Marke."),
                             QStringLiteral("Plattformen, Wissen und Rhythmus an einem Ort."), std::nullopt, m_create,
                             m_emptyPart);
    emptyLayout->addWidget(m_empty);
    emptyLayout->addStretch(1);
    detailLayout->addWidget(m_emptyPart);
    m_content = new QWidget(detail);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(24, 24, 24, 24);
    m_contentLayout->setSpacing(16);
    QStringList titles;
    for (BrandTab tab : allTabs)
        titles.append(title(tab));
    // A title's position equals its tab's enum value, which setTab() relies on when it passes
    // int(tab). The bar gets its place in the layout only in refresh(), below the header.
    m_tabs = new UnderlineTabs(titles, 0, m_content);
    detailLayout->addWidget(m_content);
    whole->addWidget(detail, 1);

    connect(m_newBrand, &QAbstractButton::clicked, this, &BrandsSheet::askName);
    connect(m_create, &QAbstractButton::clicked, this, &BrandsSheet::askName);
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    // The clamp keeps the array access in range: with four tabs, -1 gives the first and 7 the
    // last.
    connect(m_tabs, &SelectionControl::selectionRequested, this,
            [this](int index) { setTab(allTabs[size_t(std::clamp(index, 0, int(allTabs.size()) - 1))]); });

    // The opening rule: the brand the service names, else the first listed.
    if (m_brands) {
        // Read once, on opening. If the wanted brand is not listed, its id stays in m_selected and
        // currentBrand() answers with the first brand meanwhile.
        const std::optional<QUuid>& wanted = m_brands->sheet();
        if (wanted)
            m_selected = *wanted;
        else if (const QList<BrandProfile> brands = listedBrands(); !brands.isEmpty())
            m_selected = brands.first().id;
        m_brands->connectBrandChanges(this, [this] { refresh(); });
    }
    // Also needed without a brand service: the list is then empty and the empty state appears.
    refresh();
}

BrandsSheet::~BrandsSheet()
{
    // The header and the tab views save waiting edits as they go; they must
    // go while the sheet's own parts are still whole.
    delete m_header;
    m_header = nullptr;
    // The tab view is a child of the scroll area and is destroyed with it.
    delete m_scroll;
    m_scroll = nullptr;
}

QList<BrandProfile> BrandsSheet::listedBrands() const
{
    return m_brands ? m_brands->activeBrands() : QList<BrandProfile>();
}

// With brands A and B listed and C selected, the result is A. m_selected is not rewritten, so C
// becomes current again once it is listed.
std::optional<BrandProfile> BrandsSheet::currentBrand() const
{
    const QList<BrandProfile> brands = listedBrands();
    if (brands.isEmpty())
        return std::nullopt;
    const auto found = std::find_if(brands.cbegin(), brands.cend(),
                                    [this](const BrandProfile& b) { return m_selected && b.id == *m_selected; });
    return found != brands.cend() ? *found : brands.first();
}

// Another brand gets a new tab view through refresh(); a click on the one already shown keeps its
// view and scroll position.
void BrandsSheet::select(const QUuid& id)
{
    m_selected = id;
    refresh();
}

void BrandsSheet::setTab(BrandTab tab)
{
    // Set before the early return, so the bar is brought to this tab even when m_tab already has
    // it.
    m_tabs->setSelection(int(tab));
    if (tab == m_tab)
        return;
    // Must come before showTabView(), which reads m_tab to choose the view. With no brand listed
    // the tab is just remembered.
    m_tab = tab;
    if (const std::optional<BrandProfile> current = currentBrand())
        showTabView(*current);
}

void BrandsSheet::askName()
{
    if (prompt())
        return;
    // The state still holds the name typed last time, so it is emptied before the new dialog is
    // built on it.
    m_promptState->setName(QString());
    auto* prompt = new NamePromptDialog(*m_promptState, QStringLiteral("Neue Marke"),
                                        QStringLiteral("Wofür du postest, zum Beispiel dein Name oder dein Studio."),
                                        QStringLiteral("Anlegen"), this);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* confirm = prompt->confirmButton();
    const auto allow = [this, confirm] {
        confirm->setEnabled(!RhythmEditor::trimmedName(m_promptState->name()).isEmpty());
    };
    // The button is the context object, so the connection ends with the dialog. The prompt state
    // outlives it, and the lambda would otherwise use a deleted button at the next name change.
    connect(m_promptState, &NamePrompt::nameChanged, confirm, allow);
    // The signal reports changes only; this first call disables the button for the empty name.
    allow();
    // The pointer turns null when the closed dialog is deleted. prompt() also tests visibility,
    // which covers the time between closing and deletion.
    m_prompt = prompt;
    prompt->open();
}

void BrandsSheet::createBrand(const QString& typed)
{
    const QString name = RhythmEditor::trimmedName(typed);
    if (name.isEmpty() || !m_brands)
        return;
    if (NamePromptDialog* open = prompt())
        open->accept();
    // The creation runs to its end even when the sheet closes meanwhile.
    m_brands->createBrand(name).then(this, [this](const std::optional<BrandProfile>& made) {
        // Without a new brand, selection, tab and view stay as they were.
        if (!made)
            return;
        m_selected = made->id;
        m_tab = BrandTab::platforms;
        m_tabs->setSelection(int(m_tab));
        // The service's change report may already have shown this brand, for example as the first
        // one, under the previous tab. The reset makes refresh() build a new view for
        // "Plattformen" instead of only updating the old one.
        m_shownBrand.reset();
        refresh();
    });
}

// Goes by the type of the view, not by m_tab, and gives null as well while there is no view.
// refresh() uses these accessors to find out which kind of view to update.
BrandPlatformsEditor* BrandsSheet::platformsEditor() const
{
    return qobject_cast<BrandPlatformsEditor*>(m_tabView);
}

MarkdownPageView* BrandsSheet::knowledgePage() const
{
    return qobject_cast<MarkdownPageView*>(m_tabView);
}

RhythmEditor* BrandsSheet::rhythmEditor() const
{
    return qobject_cast<RhythmEditor*>(m_tabView);
}

FeedPreviewView* BrandsSheet::feedPreview() const
{
    return qobject_cast<FeedPreviewView*>(m_tabView);
}

void BrandsSheet::keyPressEvent(QKeyEvent* event)
{
    // Return is "Fertig", except in a field where it ends the typing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focused = focusWidget();
        if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused)
            || qobject_cast<QTextEdit*>(focused) || qobject_cast<QAbstractButton*>(focused)) {
            // Accepted without effect: passed on to QDialog, Return could press a default button
            // while the user is typing.
            event->accept();
            return;
        }
        event->accept();
        accept();
        return;
    }
    // Other keys keep QDialog's behaviour, such as Escape closing the sheet.
    QDialog::keyPressEvent(event);
}

void BrandsSheet::paintEvent(QPaintEvent*)
{
    // Painted here rather than through palettes, which the application's
    // look sets for every window.
    QPainter painter(this);
    // The order counts: paper covers everything, then the well covers x 0 to 219, then the
    // hairline takes x = 220. The detail keeps the remaining 739 of 960 pixels.
    painter.fillRect(rect(), Palette::paper());
    painter.fillRect(QRect(0, 0, sidebarWidth, height()), Palette::well());
    painter.fillRect(QRect(sidebarWidth, 0, 1, height()), Palette::hairline());
}

void BrandsSheet::refresh()
{
    const QList<BrandProfile> brands = listedBrands();
    const std::optional<BrandProfile> current = currentBrand();
    rebuildRows(brands, current ? std::optional<QUuid>(current->id) : std::nullopt);
    m_emptyPart->setVisible(!current);
    m_content->setVisible(current.has_value());
    if (!current) {
        if (m_header)
            m_header->hide();
        return;
    }
    // Header first, then tabs; showTabView() appends the scroll area, which therefore always lies
    // below both. Later refreshes reuse the header, so this order is set up once.
    if (!m_header) {
        m_header = new BrandHeader(m_model.faces(), *current, m_content);
        m_contentLayout->addWidget(m_header);
        m_contentLayout->addWidget(m_tabs);
    } else {
        m_header->setBrand(*current);
        m_header->show();
    }
    // An empty m_shownBrand is unequal to any id, so the first brand takes this path too. The new
    // view is built from the current brand and needs no further update.
    if (m_shownBrand != current->id) {
        showTabView(*current);
        return;
    }
    // The same brand, changed: the tab view follows it.
    if (BrandPlatformsEditor* editor = platformsEditor())
        editor->setBrand(*current);
    else if (MarkdownPageView* page = knowledgePage())
        page->setText(current->knowledge);
    else if (RhythmEditor* rhythm = rhythmEditor())
        rhythm->setBrand(*current);
    // The feed follows the brand service itself.
}

void BrandsSheet::rebuildRows(const QList<BrandProfile>& brands, const std::optional<QUuid>& current)
{
    for (BrandRow* row : std::as_const(m_rows)) {
        // Later: the row may be the sender of the click that led here.
        m_rowLayout->removeWidget(row);
        // Until the event loop deletes it, the row would otherwise stay visible among the new
        // ones.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const BrandProfile& brand : brands) {
        auto* row = new BrandRow(m_model.library(), brand, current && *current == brand.id, this);
        // Copied for the lambda, because the loop's reference does not last until a click.
        const QUuid id = brand.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { select(id); });
        m_rowLayout->addWidget(row);
        m_rows.append(row);
    }
}

void BrandsSheet::showTabView(const BrandProfile& brand)
{
    // A new scroll area per brand and tab: scroll position and the tab
    // view's own state start afresh.
    if (m_scroll) {
        m_contentLayout->removeWidget(m_scroll);
        m_scroll->hide();
        // The old area lives on until the event loop runs. It is therefore out of the layout and
        // hidden, and both pointers are cleared so that refresh() and the accessors no longer
        // reach it.
        m_scroll->deleteLater();
        m_scroll = nullptr;
        m_tabView = nullptr;
    }
    // From here on refresh() treats changes of this brand as updates of the existing view.
    m_shownBrand = brand.id;
    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("brandScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The knowledge page's save captures this guarded pointer and the id, not the sheet or the
    // brand reference, as either may be gone when a late save runs.
    BrandChangesPointer changes = m_model.brandChanges();
    const QUuid id = brand.id;
    switch (m_tab) {
    case BrandTab::platforms:
        m_tabView = new BrandPlatformsEditor(m_model.brandChanges(), m_instagram, brand);
        break;
    case BrandTab::knowledge: {
        MarkdownPageView::Page page;
        page.text = brand.knowledge;
        page.skeleton = BrandProfile::knowledgeSkeleton();
        page.prompt = knowledgePrompt();
        page.minHeight = 320;
        page.startsEditing = false;
        // Runs with the model, so a page that goes with the sheet still saves.
        page.save = [changes, id](const QString& text) {
            // The edit sets only the knowledge on the brand it is handed, instead of writing back
            // the copy the page was opened with, so changes made to other fields meanwhile are
            // kept.
            if (changes)
                changes->changeBrand(id, QStringLiteral("Markenwissen ändern"),
                                     [text](BrandProfile& b) { b.knowledge = text; });
        };
        page.onFinish = [] {};
        m_tabView = new MarkdownPageView(page);
        break;
    }
    case BrandTab::rhythm:
        m_tabView = new RhythmEditor(m_model.faces(), brand);
        break;
    case BrandTab::feed:
        m_tabView = new FeedPreviewView(m_model.faces(), m_brands, m_exports, brand);
        break;
    }
    m_tabView->setObjectName(QStringLiteral("tab:") + rawValue(m_tab));
    // The scroll area takes ownership of the view, which was created without a parent. The call
    // also turns on the view's background fill, so the line that turns it off has to come after
    // it.
    m_scroll->setWidget(m_tabView);
    // The scroll area fills its widget; the tab lies on the sheet's paper.
    m_tabView->setAutoFillBackground(false);
    // The stretch gives the scroll area all height left under header and tabs.
    m_contentLayout->addWidget(m_scroll, 1);
}

} // namespace quorvel
