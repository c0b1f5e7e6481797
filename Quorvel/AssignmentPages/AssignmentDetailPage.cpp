/*
 * Keeps one assignment's page in step with the model, looking the entry up by id on each entry
 * change. The hub is refresh: no entry leads to showMissing, which deletes the frame and puts up
 * the hero; a found entry removes the hero, lets buildFrame create the frame once and hands the
 * entry to the parts through refreshFrame. So m_frame and m_hero take turns, and a null m_frame is
 * the missing state. Width runs separately through fitsWide, setWide and arrange, which move the
 * same two blocks instead of rebuilding the sections.
 */
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"

#include "Quorvel/AssignmentPages/AssignmentMoreMenu.h"
#include "Quorvel/AssignmentPages/CoverAndCropFields.h"
#include "Quorvel/AssignmentPages/MaterialSection.h"
#include "Quorvel/AssignmentPages/ShotSection.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentDocumentRows.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHeader.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentPageEditor.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRow.h"
#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"
#include "Quorvel/AssignmentViews/Detail/ShotWishSheet.h"
#include "Quorvel/AssignmentViews/Material/MaterialPicker.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_assignmentdetailpage {

constexpr double lineSize = 12;
constexpr int acceptedPadding = 6;

} // namespace detail_assignmentdetailpage

// Without a plan nothing is connected or looked up and the page stays an empty sheet. The stretch
// added here remains the last item, because the hero and the frame's holder are both inserted at
// index 0; that keeps the content at the top.
AssignmentDetailPage::AssignmentDetailPage(const ContentPlanFaces& faces, PostPrepModel* prep, QUuid id,
                                           QWidget* parent)
    : QWidget(parent), m_model(faces), m_prep(prep), m_id(id)
{
    setObjectName(QStringLiteral("AssignmentDetailPage"));
    Palette::fillWithPaper(this);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_outer->addStretch(1);
    ContentPlanModel* model = faces.plan;
    if (!model)
        return;
    faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    faces.assignments->connectMessageChanges(this, [this] { refreshMessage(); });
    faces.assignmentBoards->connectShotChanges(this, [this] { refreshShots(); });
    // The first lookup runs at once, so the page has a hero or a frame before it is shown. It is
    // not visible yet, so a missing entry asks for no reload here.
    refresh();
}

void AssignmentDetailPage::refresh()
{
    if (!m_model)
        return;
    const std::optional<AssignmentEntry> entry = m_model.assignments()->entry(m_id);
    if (!entry) {
        showMissing();
        return;
    }
    // A null m_hero is also what lets showMissing build a new hero should the assignment vanish
    // again.
    if (m_hero) {
        m_outer->removeWidget(m_hero);
        delete m_hero;
        m_hero = nullptr;
    }
    if (!m_frame)
        buildFrame(*entry);
    // Needed right after buildFrame too: the publishing and shot sections and the acceptance line
    // are filled only there.
    refreshFrame(*entry);
}

// The source is kept as well as passed on, because the frame may not exist yet or may be built
// anew after a missing spell; buildFrame hands the kept source to each new header.
void AssignmentDetailPage::setLibraryAccess(LibraryAccessButton::Source source)
{
    m_libraryAccess = std::move(source);
    if (m_header)
        m_header->setLibraryAccess(m_libraryAccess);
}

// Can run many times in a row: the frame is torn down and the hero built only once, and later
// calls reach just the reload test at the end.
void AssignmentDetailPage::showMissing()
{
    if (m_frame) {
        // The frame takes its bar item, its sheets' owner and every section with it.
        delete m_frame->parentWidget();
        // Each pointer into the deleted tree is cleared, since the accessors, refreshMessage,
        // arrange and the resize handling take null to mean absent. A new part held by a raw
        // pointer must be added to this list. The material picker is not in it: it belongs to the
        // window.
        m_frame = nullptr;
        m_header = nullptr;
        m_more = nullptr;
        m_arrangement = nullptr;
        m_propertyBlock = nullptr;
        m_propertyColumn = nullptr;
        m_properties = nullptr;
        m_acceptedRow = nullptr;
        m_accepted = nullptr;
        m_main = nullptr;
        m_mainColumn = nullptr;
        m_message = nullptr;
        m_document = nullptr;
        m_material = nullptr;
        m_coverAndCrop = nullptr;
        m_handoff = nullptr;
        m_publish = nullptr;
        m_shots = nullptr;
    }
    if (!m_hero) {
        auto* all = new PrimaryButton(QStringLiteral("Alle Aufträge"));
        all->setObjectName(QStringLiteral("allAssignments"));
        // The handler holds its own copy of the model pointer and has the button as its context,
        // so it does not use the page.
        const ContentPlanFacesPointer model = m_model;
        connect(all, &QAbstractButton::clicked, all, [model] {
            if (SelectionRequestModel* requests = model.selectionRequests())
                requests->setRequestedSelection(SidebarSelection::assignments());
        });
        m_hero = new StatusHero(MarkState::empty(), QStringLiteral("Diesen Auftrag gibt es hier nicht."), QString(),
                                all, this);
        m_hero->setObjectName(QStringLiteral("assignmentMissing"));
        m_outer->insertWidget(0, m_hero);
    }
    // One reload per appearance; the entries it brings turn the page.
    if (isVisible() && m_appeared && !m_reloadedThisAppearance && m_model) {
        // Set before the call, because an entry change reported during the reload leads through
        // refresh back to this test and would start another one.
        m_reloadedThisAppearance = true;
        ++m_reloads;
        m_model.assignmentCommands()->reloadAll();
    }
}

// Creates the parts that depend on neither format nor scope, in the order they stand in the
// column. The publishing and shot sections are left to refreshFrame, and the pills to arrange,
// which knows their column count.
void AssignmentDetailPage::buildFrame(const AssignmentEntry& entry)
{
    // The column stops at its maximum width at the leading edge.
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The frame has the stretch and the maximum, so the empty stretch beside it gets only what is
    // left: of 1500 given, 1264 go to the frame and 236 stay free.
    m_frame = new QWidget(holder);
    m_frame->setObjectName(QStringLiteral("assignmentFrame"));
    m_frame->setMaximumWidth(maximumWidth);
    row->addWidget(m_frame, 1);
    row->addStretch(0);
    auto* stack = new QVBoxLayout(m_frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);

    // The callbacks below are stored by child parts, not connected as slots, so Qt does not cut
    // them off when the page goes; the guarded pointer turns a late call into nothing.
    QPointer<AssignmentDetailPage> self(this);
    m_header = new AssignmentHeader(
        m_model.faces(), entry,
        [self] {
            if (self)
                self->openMaterialPicker();
        },
        m_frame);
    if (m_libraryAccess.request)
        m_header->setLibraryAccess(m_libraryAccess);
    stack->addWidget(m_header);
    m_arrangement = new QBoxLayout(QBoxLayout::LeftToRight);
    m_arrangement->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_arrangement);

    // The property block: the pills and, in a team, who accepted.
    m_propertyBlock = new QWidget(m_frame);
    m_propertyBlock->setObjectName(QStringLiteral("propertyBlock"));
    m_propertyColumn = new QVBoxLayout(m_propertyBlock);
    m_propertyColumn->setSpacing(propertySpacing);
    m_acceptedRow = new QWidget(m_propertyBlock);
    m_acceptedRow->setObjectName(QStringLiteral("acceptedRow"));
    auto* accepted = new QHBoxLayout(m_acceptedRow);
    accepted->setContentsMargins(detail_assignmentdetailpage::acceptedPadding, 0,
                                 detail_assignmentdetailpage::acceptedPadding, 0);
    accepted->setSpacing(6);
    accepted->addWidget(new SymbolGlyph(QStringLiteral("hand.thumbsup"), detail_assignmentdetailpage::lineSize,
                                        Palette::inkMuted(), QSize(16, 16), m_acceptedRow));
    m_accepted =
        makeLabel(QString(), Font::text(detail_assignmentdetailpage::lineSize), Palette::inkMuted(), m_acceptedRow);
    m_accepted->setObjectName(QStringLiteral("acceptedLine"));
    m_accepted->setWordWrap(true);
    accepted->addWidget(m_accepted, 1);
    m_propertyColumn->addWidget(m_acceptedRow);
    m_acceptedRow->hide();

    // The main column of the sections.
    m_main = new QWidget(m_frame);
    m_main->setObjectName(QStringLiteral("mainColumn"));
    m_main->installEventFilter(this);
    m_mainColumn = new QVBoxLayout(m_main);
    m_mainColumn->setContentsMargins(0, 0, 0, 0);
    m_mainColumn->setSpacing(spacing);
    m_message = makeLabel(QString(), Font::text(detail_assignmentdetailpage::lineSize), Palette::inkMuted(), m_main);
    m_message->setObjectName(QStringLiteral("serviceMessage"));
    m_message->setWordWrap(true);
    m_mainColumn->addWidget(m_message);
    m_document = new AssignmentDocumentView(m_model.faces(), entry, m_main);
    // A request made while the assignment was missing is still in m_requestedPage and reaches the
    // new document here. Once served, the signal below clears it in the page and the document.
    m_document->setRequestedPage(m_requestedPage);
    connect(m_document, &AssignmentDocumentView::requestServed, this, [this] { requestPage(std::nullopt); });
    m_mainColumn->addWidget(m_document);
    m_material = new MaterialSection(
        m_model.faces(), entry,
        [self] {
            if (self)
                self->openMaterialPicker();
        },
        m_main);
    m_mainColumn->addWidget(m_material);
    m_coverAndCrop = new CoverAndCropFields(m_model.faces(), m_prep.data(), entry, m_main);
    m_mainColumn->addWidget(m_coverAndCrop);
    m_handoff = new HandoffSection(m_model.faces(), entry, m_main);
    m_mainColumn->addWidget(m_handoff);

    m_more = new AssignmentMoreMenu(m_model.faces(), entry);
    pageBarItem(m_frame, QStringLiteral("mehr"), m_more);

    m_outer->insertWidget(0, holder);
    // Must follow the creation of m_main and m_propertyBlock, which it places. It works with the
    // current m_wide, true at the start.
    arrange();
    // Before the page has been given a size, width() is only Qt's default for a new widget and
    // would wrongly choose the narrow arrangement. Until then m_wide stands, and resizeEvent
    // decides later.
    if (testAttribute(Qt::WA_Resized) || isVisible())
        setWide(fitsWide(width()));
    // The label starts out empty and the connection reports only changes, so a message already
    // present is fetched once here.
    refreshMessage();
}

// Needs a built frame. Existing parts get the new entry in place; only the two sections that
// depend on format or scope come and go.
void AssignmentDetailPage::refreshFrame(const AssignmentEntry& entry)
{
    m_header->setEntry(entry);
    m_more->setEntry(entry);
    if (m_properties)
        m_properties->setEntry(entry);
    refreshAccepted(entry);
    m_document->setEntry(entry);
    m_material->setEntry(entry);
    m_coverAndCrop->setEntry(entry);
    m_handoff->setEntry(entry);

    // The publishing section for every format but the hand-over to a customer.
    const bool publishes = entry.assignment.format != kelvast::tasks::AssignmentFormat::delivery;
    if (publishes && !m_publish) {
        QPointer<AssignmentDetailPage> self(this);
        m_publish = new PublishSection(
            m_model.faces(), entry,
            [self] {
                if (self)
                    self->requestPage(kelvast::tasks::PageKind::caption);
            },
            m_main);
        // Placed by the hand-off's position instead of appended, so it stays above the shot wishes
        // even when those already exist. With the hand-off at index 4 it goes to 5, and shot
        // wishes standing there move to 6.
        m_mainColumn->insertWidget(m_mainColumn->indexOf(m_handoff) + 1, m_publish);
    } else if (!publishes && m_publish) {
        // Deleting the widget also takes it out of the column's layout; the pointer must be
        // cleared so that a later change of format creates the section again.
        delete m_publish;
        m_publish = nullptr;
    }
    if (m_publish)
        m_publish->setEntry(entry);

    // Shot wishes belong to a team's adventures.
    const bool team = !entry.scope.isSolo();
    if (team && !m_shots) {
        m_shots = new ShotSection(m_model.faces(), entry, m_model.assignmentBoards()->board(entry.scope), m_main);
        m_mainColumn->addWidget(m_shots);
    } else if (!team && m_shots) {
        delete m_shots;
        m_shots = nullptr;
    }
    if (m_shots) {
        m_shots->setEntry(entry);
        m_shots->setBoard(m_model.assignmentBoards()->board(entry.scope));
    }
}

// Replaces only the board of the shot section. The entry is looked up again because its scope
// chooses the board.
void AssignmentDetailPage::refreshShots()
{
    if (!m_model || !m_shots)
        return;
    if (const std::optional<AssignmentEntry> entry = m_model.assignments()->entry(m_id))
        m_shots->setBoard(m_model.assignmentBoards()->board(entry->scope));
}

void AssignmentDetailPage::refreshAccepted(const AssignmentEntry& entry)
{
    const kelvast::tasks::Assignment& assignment = entry.assignment;
    // The line needs a team scope, a person and a date together; the date is dereferenced below
    // only under this condition.
    const bool shown = !entry.scope.isSolo() && assignment.acceptedBy() && assignment.acceptedAt();
    if (shown)
        m_accepted->setText(QStringLiteral("Angenommen von ")
                            + m_model.assignments()->personName(assignment.acceptedBy(), entry.scope)
                            + QStringLiteral(" · ") + GermanDate::weekdayDayMonth(*assignment.acceptedAt()));
    m_acceptedRow->setVisible(shown);
}

// No message and an empty one both hide the label, so it leaves no gap above the document.
void AssignmentDetailPage::refreshMessage()
{
    if (!m_model || !m_message)
        return;
    const std::optional<QString>& message = m_model.assignments()->message();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message && !message->isEmpty());
}

// Resizes and layout requests call this often, and only a changed answer rearranges. That also
// ends the chain when arrange itself causes a further layout request.
void AssignmentDetailPage::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    arrange();
}

// Takes both blocks out and adds them again in the order of the current arrangement. Removing
// neither deletes them nor fails on the first call, when they are not in the layout yet.
void AssignmentDetailPage::arrange()
{
    if (!m_arrangement || !m_model)
        return;
    m_arrangement->removeWidget(m_main);
    m_arrangement->removeWidget(m_propertyBlock);
    if (m_wide) {
        // The sections take the width; the pills stand in one column beside them.
        m_arrangement->setDirection(QBoxLayout::LeftToRight);
        m_arrangement->setSpacing(wideSpacing);
        m_arrangement->addWidget(m_main, 1, Qt::AlignTop);
        m_arrangement->addWidget(m_propertyBlock, 0, Qt::AlignTop);
        m_propertyBlock->setFixedWidth(propertyWidth);
        m_propertyColumn->setContentsMargins(0, propertyTopPadding, 0, 0);
    } else {
        // The pills in two columns above the sections.
        m_arrangement->setDirection(QBoxLayout::TopToBottom);
        m_arrangement->setSpacing(spacing);
        m_arrangement->addWidget(m_propertyBlock);
        m_arrangement->addWidget(m_main);
        // The wide branch's fixed width set both the minimum and the maximum to 264, so both have
        // to be undone or the pills would keep that width above the sections.
        m_propertyBlock->setMinimumWidth(0);
        m_propertyBlock->setMaximumWidth(QWIDGETSIZE_MAX);
        m_propertyColumn->setContentsMargins(0, 0, 0, 0);
    }
    const int columns = m_wide ? 1 : 2;
    // The pills take their column count only when created, so a changed count means a new row,
    // while an unchanged one keeps the existing row.
    if (m_properties && m_properties->columns() == columns)
        return;
    const std::optional<AssignmentEntry> entry = m_model.assignments()->entry(m_id);
    if (!entry)
        return;
    delete m_properties;
    m_properties = new AssignmentPropertyRow(m_model.faces(), *entry, columns, m_propertyBlock);
    m_propertyColumn->insertWidget(0, m_properties);
    // Qt does not show a child at once when it is created under an already visible parent.
    if (m_propertyBlock->isVisible())
        m_properties->show();
}

// The sections may need at most 860 - 40 - 264 = 556. At 556 the sum is exactly 860 and the answer
// is wide from 860 on; at 557 it is narrow at every page width, and a space of 859 is narrow in
// any case.
bool AssignmentDetailPage::fitsWide(int space) const
{
    if (space < wideFrom)
        return false;
    // The two columns must fit in the narrowest wide page, so the wide
    // arrangement never makes the page wider than it was given. The
    // sections' narrowest width does not depend on the arrangement: the
    // answer never changes with the answer.
    const int sections = m_main ? std::max(m_main->minimumSizeHint().width(), m_main->minimumWidth()) : 0;
    return sections + wideSpacing + propertyWidth <= wideFrom;
}

// While the assignment is missing there is nothing to arrange; buildFrame then decides from the
// width the page has by that time.
void AssignmentDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width the page is given decides the arrangement (860 and more is
    // wide), never the width the arrangement makes of the column.
    if (m_frame)
        setWide(fitsWide(event->size().width()));
}

bool AssignmentDetailPage::eventFilter(QObject* watched, QEvent* event)
{
    // The sections' narrowest width changes with what they show (a cover
    // found, a long file name, a message): the arrangement follows it at the
    // same page width, not only at the next resize.
    if (watched == m_main && event->type() == QEvent::LayoutRequest && m_frame
        && (testAttribute(Qt::WA_Resized) || isVisible()))
        setWide(fitsWide(width()));
    // The event is only watched, not consumed, so the main column still handles its own layout
    // request.
    return QWidget::eventFilter(watched, event);
}

void AssignmentDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restored window, and does not
    // count as a new appearance.
    if (event->spontaneous() || !m_model)
        return;
    // Both flags are set before showMissing, which reloads only in an appearance that has not
    // reloaded yet. Hiding and showing the page again therefore allows one more reload.
    m_appeared = true;
    m_reloadedThisAppearance = false;
    if (isMissing())
        showMissing();
    else
        m_model.assignmentCommands()->recordNewVersions(m_id);
}

// From here on, an entry change that still finds nothing no longer asks for a reload until the
// page appears again.
void AssignmentDetailPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_appeared = false;
}

// An empty kind withdraws the request. Without a document the kind is only remembered, and
// buildFrame passes it on.
void AssignmentDetailPage::requestPage(std::optional<kelvast::tasks::PageKind> kind)
{
    m_requestedPage = kind;
    if (m_document)
        m_document->setRequestedPage(kind);
}

StepsList* AssignmentDetailPage::steps() const
{
    return m_handoff ? m_handoff->steps() : nullptr;
}

MaterialPicker* AssignmentDetailPage::openMaterialPicker()
{
    if (!m_model)
        return nullptr;
    // The guarded pointer becomes null when the closed picker is deleted, so a second call returns
    // the open sheet and a call after closing makes a new one.
    if (m_picker)
        return m_picker;
    const std::optional<AssignmentEntry> entry = m_model.assignments()->entry(m_id);
    if (!entry)
        return nullptr;
    // The window is the parent, not the frame, so the sheet outlives a frame that showMissing
    // deletes while it is open.
    auto* picker = new MaterialPicker(m_model.faces(), *entry, window());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowModality(Qt::WindowModal);
    m_picker = picker;
    picker->open();
    return picker;
}

bool AssignmentDetailPage::isPickingMaterial() const
{
    return !m_picker.isNull();
}

// Without a shot section, as in a solo scope or while the assignment is missing, there is no sheet
// to open.
ShotWishSheet* AssignmentDetailPage::openShotWish()
{
    return m_shots ? m_shots->openSheet() : nullptr;
}

QAbstractButton* AssignmentDetailPage::materialButton() const
{
    return m_material ? m_material->addButton() : nullptr;
}

LinkButton* AssignmentDetailPage::shotWishButton() const
{
    return m_shots ? m_shots->addButton() : nullptr;
}

} // namespace quorvel
