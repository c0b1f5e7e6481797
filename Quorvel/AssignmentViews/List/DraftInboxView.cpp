/*
 * Shows drafts awaiting a decision and carries out what the user decides about them. The inbox
 * splits the brand service's drafts into open and rejected ones and keeps one row widget per
 * draft; rows, form and bar item hand their clicks to asynchronous calls on that service. Changes
 * come back through its change notifications, which rebuild what is shown, so the widgets hold no
 * drafts of record. Failures of accepting and restoring, like other outcomes, go through the
 * service's single message, which the message line shows for a limited time and then clears.
 */
#include "Quorvel/AssignmentViews/List/DraftInboxView.h"

#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include "core/ErrorMessage.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "platform/BootClock.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ContentDraft;
using kelvast::tasks::DraftInbox;
using kelvast::tasks::DraftState;

// Copied from the assignment service, so the bar item and the service share one key. It is filled
// during static initialisation, so initialisers in other source files must not read it.
const QString DraftInboxBarItem::openKey = AssignmentService::inboxOpenKey();

namespace detail_draftinboxview {

/// The toggles of the inbox: the quick spring, or the 0.2 s ease-in-out
/// while reduce motion is on.
void fade(QGraphicsOpacityEffect* effect, double to)
{
    motionAnimation(effect, "opacity", to, Motion::quick);
}

// The widget owns the effect and replaces one it had before, so the returned pointer lives no
// longer than the widget or the next call for it.
QGraphicsOpacityEffect* opacityEffect(QWidget* widget, double opacity)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
    return effect;
}

/// The drafts whose accepting runs (GUI thread only).
QSet<QUuid>& acceptsUnderWay()
{
    // One set for the whole process: the same draft shown by two rows or two inboxes is guarded by
    // the same entry, and the guard survives the rebuilding of a row.
    static QSet<QUuid> drafts;
    return drafts;
}

/// A vertical stack without spacing.
QVBoxLayout* stackOf(QWidget* widget)
{
    auto* stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    return stack;
}

} // namespace detail_draftinboxview

using namespace detail_draftinboxview;

// --- Row actions ---------------------------------------------------------------

void DraftActions::reject(BrandDraftsModel& drafts, const QUuid& draftID)
{
    // The brand service words the outcome, also a failure.
    drafts.reject(draftID);
}

void DraftActions::accept(const ContentPlanFaces& faces, BrandDraftsModel& drafts, const QUuid& draftID)
{
    // The brand service checks that the draft is open when the call starts;
    // a second click before the first accept is stored would make a second
    // assignment of the same draft. The first one's outcome answers both.
    if (acceptsUnderWay().contains(draftID))
        return;
    // Marked before the service is called, so a second click finds the entry however soon it
    // comes.
    acceptsUnderWay().insert(draftID);
    // The call may outlast the page, so the callback gets guarded pointers and tests each before
    // using it.
    const ContentPlanFacesPointer context(faces);
    const BrandDraftsPointer notices(&drafts);
    kelvast::whenFinished(faces.plan->contentPlanObject(), drafts.accept(draftID, QUuid::createUuid()),
                          [context, notices, draftID](const QFuture<kelvast::tasks::Assignment>& accepted) {
                              // The mark goes first, ahead of the early returns and for success
                              // and failure alike. Left in place after a failed accept, it would
                              // make every later click on this draft do nothing.
                              acceptsUnderWay().remove(draftID);
                              if (!context)
                                  return;
                              try {
                                  // The callback gets a const future, while waiting needs a
                                  // mutable one; the copy shares its state. The future has already
                                  // finished, so waiting does not block, but it rethrows a stored
                                  // exception into the catch below.
                                  QFuture<kelvast::tasks::Assignment> copy = accepted;
                                  copy.waitForFinished();
                                  // A cancelled call finishes without a result and without an
                                  // exception, and reading a result that is not there is not
                                  // allowed.
                                  if (copy.resultCount() == 0)
                                      return;
                                  context.selectionRequests()->setRequestedSelection(
                                      SidebarSelection::assignment(copy.result().id));
                              } catch (...) {
                                  if (notices)
                                      notices->setMessage(kelvast::errorMessage(std::current_exception()));
                              }
                          });
}

// Follows the pattern of accept without its guard against a second click. Only a failure needs
// work here, since nothing is selected after restoring.
void DraftActions::restore(BrandDraftsModel& drafts, const QUuid& draftID)
{
    const BrandDraftsPointer context(&drafts);
    kelvast::whenFinished(drafts.brandDraftsObject(), drafts.restoreDraft(draftID),
                          [context](const QFuture<ContentDraft>& restored) {
                              if (!context)
                                  return;
                              try {
                                  // Waiting on the finished future serves only to bring out a
                                  // stored exception; the restored draft itself is not read.
                                  QFuture<ContentDraft> copy = restored;
                                  copy.waitForFinished();
                              } catch (...) {
                                  context->setMessage(kelvast::errorMessage(std::current_exception()));
                              }
                          });
}

// --- DraftPictures ---------------------------------------------------------------

DraftPictures::DraftPictures(QStringList files, AssignmentFormat format, QWidget* parent)
    : QWidget(parent), m_files(std::move(files)), m_format(format)
{
    setObjectName(QStringLiteral("DraftPictures"));
    // An empty list still counts as one tile, which leaves room for the placeholder. Three files
    // give side + 2 * (side - overlap), as each further picture adds only the part its neighbour
    // does not cover.
    const int count = int(std::max<qsizetype>(1, m_files.size()));
    setFixedSize(side + (count - 1) * (side - overlap), side);
    const QPointer<DraftPictures> self(this);
    for (const QString& file : std::as_const(m_files)) {
        // The answer may come after this widget has gone, hence the guarded pointer. Until it
        // comes, neither map has an entry for the file, so painting sees no image but also no
        // missing mark and can tell waiting from failed.
        ThumbnailCache::shared().image(file, requestedSide, this, [self, file](std::optional<QImage> image) {
            if (!self)
                return;
            self->m_missing[file] = !image.has_value();
            self->m_images[file] = std::move(image);
            self->update();
        });
    }
}

// Maps a format to the symbol drawn in place of pictures. The return after the switch serves
// values without a case of their own.
QString DraftPictures::placeholderSymbol(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::photo:
        return QStringLiteral("photo");
    case AssignmentFormat::carousel:
        return QStringLiteral("square.stack");
    case AssignmentFormat::reel:
        return QStringLiteral("film");
    case AssignmentFormat::story:
        return QStringLiteral("rectangle.portrait.on.rectangle.portrait");
    case AssignmentFormat::youtube:
        return QStringLiteral("play.rectangle");
    case AssignmentFormat::podcast:
        return QStringLiteral("mic");
    case AssignmentFormat::stock:
        return QStringLiteral("photo.stack");
    case AssignmentFormat::delivery:
        return QStringLiteral("shippingbox");
    }
    return QStringLiteral("photo");
}

void DraftPictures::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_files.isEmpty()) {
        const QRectF tile(0, 0, side, side);
        painter.fillPath(roundedShape(tile, 8), Palette::well());
        Symbols::paintAt(painter, tile.center(), 15, shownSymbol(), Palette::inkMuted());
        return;
    }
    // The last picture first, so the first lies on top.
    for (qsizetype i = m_files.size() - 1; i >= 0; --i) {
        const QString& file = m_files[i];
        // The same step as in the constructor: of three pictures the last starts at 2 * (side -
        // overlap) and ends exactly at the widget's right edge.
        const QRectF tile(double(i) * (side - overlap), 0, side, side);
        const QPainterPath shape = roundedShape(tile, 8);
        painter.save();
        // The clip belongs to this tile only. Without the surrounding save and restore it would
        // also cut off the edge drawn next and the tiles still to come.
        painter.setClipPath(shape);
        Thumbnail::paint(painter, tile, m_images.value(file), m_missing.value(file, false), file, requestedSide);
        painter.restore();
        // The paper edge, 2 wide, inside the shape.
        painter.setPen(QPen(Palette::paper(), 2));
        // A pen 2 wide covers 1 on either side of its path, so a path drawn 1 inside the tile
        // fills the outermost 2. The radius shrinks by the same 1, from 8 to 7, which keeps both
        // curves concentric.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedShape(tile.adjusted(1, 1, -1, -1), 7));
    }
}

// --- DraftRow ----------------------------------------------------------------------

DraftRow::DraftRow(const ContentPlanFaces& faces, ContentDraft draft, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(faces.brands), m_drafts(faces.brandDrafts), m_draft(std::move(draft))
{
    setObjectName(QStringLiteral("DraftRow"));
    setAttribute(Qt::WA_Hover);
    // This layout is made once and stays; build() casts layout() back to it and only exchanges its
    // contents, so it has to exist before the first build().
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(14);
    build();
}

// Considers only the first three materials and skips those without a file, without moving up later
// ones: of five materials whose second has no file, two pictures remain. Without a library folder
// the list is empty and the placeholder appears.
QStringList DraftRow::pictureFiles(const ContentDraft& draft, const std::optional<QString>& library)
{
    QStringList files;
    if (!library)
        return files;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, draft.material.size()); ++i)
        if (const std::optional<QString> file = draft.material[i].url(*library))
            files.append(*file);
    return files;
}

// Joins the format, the brand's name if the brand is known, and the entries on origin and reason.
// The origin label itself is left out, because an open row shows it at its trailing edge. Format
// "Reel", brand "Nord" and reason "Serie" give "Reel · Nord · Serie".
QString DraftRow::metaLine(const ContentDraft& draft, const std::optional<BrandProfile>& brand)
{
    QStringList parts{kelvast::tasks::label(draft.format)};
    if (brand)
        parts.append(brand->name);
    const QString origin = draft.originLabel();
    for (const QString& entry : draft.originAndReason())
        if (entry != origin)
            parts.append(entry);
    return parts.join(QStringLiteral(" · "));
}

QString DraftRow::tooltipOf(const ContentDraft& draft)
{
    return draft.body.isEmpty() ? draft.reason : draft.body;
}

// An unchanged draft leaves the row's widgets alone, so a refresh of the whole inbox does not take
// the keyboard focus from a button or cut off a running fade.
void DraftRow::setDraft(const ContentDraft& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    build();
}

// Catches what can change while the draft stays equal: the brand's name and the library folder the
// file paths start from. Both are compared with what build() last used, so when setDraft() has
// just rebuilt the row, this call finds no difference and does not build again.
void DraftRow::refresh()
{
    const std::optional<BrandProfile> brand = m_brands ? m_brands->brand(m_draft.brandID) : std::nullopt;
    const std::optional<QString> name = brand ? std::optional<QString>(brand->name) : std::nullopt;
    const QStringList files = pictureFiles(m_draft, m_model.library() ? m_model.library()->folder() : std::nullopt);
    if (name != m_shownBrand || files != m_shownFiles)
        build();
}

// Makes the row's contents anew from m_draft, for the constructor, setDraft() and refresh(). It
// also records the brand name and the files it used, which refresh() compares against.
void DraftRow::build()
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    emptyLayout(row, HeldWidgets::deletedLater);
    // Several of these parts are made only for some drafts or states, so a pointer left from the
    // last build would lead to a widget that is no longer part of the row. Other methods read null
    // as "this row has no such part".
    m_mark = nullptr;
    m_hook = nullptr;
    m_origin = nullptr;
    m_choices = nullptr;
    m_originFade = nullptr;
    m_choicesFade = nullptr;
    m_reject = nullptr;
    m_accept = nullptr;
    m_restore = nullptr;
    // The new buttons have no focus yet, so the flag starts over. m_hovering is kept, because the
    // pointer may well rest on the row while it is rebuilt, and the opacities below are worked out
    // from the current flags.
    m_choiceFocus = false;

    const std::optional<BrandProfile> brand = m_brands ? m_brands->brand(m_draft.brandID) : std::nullopt;
    m_shownBrand = brand ? std::optional<QString>(brand->name) : std::nullopt;
    m_shownFiles = pictureFiles(m_draft, m_model.library() ? m_model.library()->folder() : std::nullopt);

    m_pictures = new DraftPictures(m_shownFiles, m_draft.format, this);
    row->addWidget(m_pictures);

    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    m_title = new ClampedText(m_draft.title, Font::text(14, Font::Weight::semibold), Palette::ink(), 1, texts);
    column->addWidget(m_title);
    auto* metaRow = new QHBoxLayout;
    metaRow->setContentsMargins(0, 0, 0, 0);
    metaRow->setSpacing(6);
    if (m_draft.platform) {
        m_mark = new PlatformMark(*m_draft.platform, false, texts);
        metaRow->addWidget(m_mark, 0, Qt::AlignVCenter);
    }
    m_meta = new ClampedText(metaLine(m_draft, brand), Font::text(12), Palette::inkMuted(), 1, texts);
    metaRow->addWidget(m_meta, 1, Qt::AlignVCenter);
    column->addLayout(metaRow);
    if (!m_draft.hook.isEmpty()) {
        m_hook = new ClampedText(m_draft.hook, Font::text(12), Palette::ink(), 1, texts);
        column->addWidget(m_hook);
    }
    // The texts take the free room; the row's spacing keeps at least 12
    // before the trailing control.
    row->addWidget(texts, 1);

    QStringList spoken{m_draft.title, m_meta->text()};
    if (m_hook)
        spoken.append(m_hook->text());
    // A rejected draft can only be fetched back, an open one accepted or rejected. A draft in a
    // further state gets no trailing control.
    if (m_draft.state() == DraftState::rejected) {
        m_restore = new LinkButton(QStringLiteral("Zurückholen"), false, this);
        m_restore->setObjectName(QStringLiteral("restore"));
        connect(m_restore, &QAbstractButton::clicked, this, [this] {
            if (m_drafts)
                DraftActions::restore(*m_drafts, m_draft.id);
        });
        row->addWidget(m_restore, 0, Qt::AlignVCenter);
    } else if (m_draft.state() == DraftState::open) {
        // Origin and choices share the single cell of this grid, so they lie on top of each other
        // and are exchanged by fading. The cell is as wide as the wider of the two, so the texts
        // do not shift when the choices appear.
        auto* trailing = new QWidget(this);
        auto* stack = new QGridLayout(trailing);
        stack->setContentsMargins(0, 0, 0, 0);
        m_origin = makeLabel(m_draft.originLabel(), Font::text(12), Palette::inkMuted(), trailing);
        m_origin->setObjectName(QStringLiteral("origin"));
        stack->addWidget(m_origin, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        m_choices = new QWidget(trailing);
        auto* choices = new QHBoxLayout(m_choices);
        choices->setContentsMargins(0, 0, 0, 0);
        choices->setSpacing(14);
        m_reject = new LinkButton(QStringLiteral("Ablehnen"), true, m_choices);
        m_reject->setObjectName(QStringLiteral("reject"));
        m_reject->setFocusPolicy(Qt::StrongFocus);
        m_accept = new SecondaryButton(QStringLiteral("Annehmen"), m_choices);
        m_accept->setObjectName(QStringLiteral("accept"));
        m_accept->setFocusPolicy(Qt::StrongFocus);
        choices->addWidget(m_reject, 0, Qt::AlignVCenter);
        choices->addWidget(m_accept, 0, Qt::AlignVCenter);
        stack->addWidget(m_choices, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        m_originFade = opacityEffect(m_origin, originOpacity());
        m_choicesFade = opacityEffect(m_choices, choicesOpacity());
        // Focus events go to the buttons, not to the row. The filter lets the row reveal the
        // choices when someone reaches them by keyboard.
        m_reject->installEventFilter(this);
        m_accept->installEventFilter(this);
        connect(m_reject, &QAbstractButton::clicked, this, [this] {
            if (m_drafts)
                DraftActions::reject(*m_drafts, m_draft.id);
        });
        connect(m_accept, &QAbstractButton::clicked, this, [this] {
            if (m_model && m_drafts)
                DraftActions::accept(m_model.faces(), *m_drafts, m_draft.id);
        });
        row->addWidget(trailing, 0, Qt::AlignVCenter);
        spoken.append(m_draft.originLabel());
    }
    // One element for a screen reader: the row's texts in reading order.
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setToolTip(tooltipOf(m_draft));
    update();
}

// Takes both flags together, so each event handler passes on the one it does not change. The
// repaint comes in any case because the background depends on hovering alone, while the fades
// depend on the combined state.
void DraftRow::setActiveParts(bool hovering, bool choiceFocus)
{
    const bool wasActive = isActive();
    m_hovering = hovering;
    m_choiceFocus = choiceFocus;
    update();
    // Nothing fades if the combined state stays the same, such as when the pointer leaves while a
    // choice keeps the row active. Rows without origin and choices have no effects to animate, and
    // both effects are made together, so one test covers the two.
    if (wasActive == isActive() || !m_originFade)
        return;
    fade(m_originFade, originOpacity());
    fade(m_choicesFade, choicesOpacity());
}

void DraftRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setActiveParts(true, m_choiceFocus);
}

void DraftRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setActiveParts(false, m_choiceFocus);
}

bool DraftRow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_reject || watched == m_accept)
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The focus moves between the two choices without leaving them.
        QWidget* other = watched == m_reject ? static_cast<QWidget*>(m_accept) : static_cast<QWidget*>(m_reject);
        // Qt has already moved the focus when it sends FocusOut. Tabbing from "Ablehnen" to
        // "Annehmen" therefore finds the other button focused, the row stays active, and the
        // choices do not flicker between the two events.
        const bool focused = event->type() == QEvent::FocusIn || (other && other->hasFocus());
        setActiveParts(m_hovering, focused);
    }
    // The event is only observed. The button still has to receive it to draw its own focus state.
    return QWidget::eventFilter(watched, event);
}

void DraftRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovering)
        painter.fillPath(roundedShape(QRectF(rect()), 8), Palette::withOpacity(Palette::well(), 0.6));
    // The line over the row's top edge; with the line under the list it
    // draws a line above, between and below the rows.
    painter.fillRect(QRectF(0, 0, width(), 1), Palette::hairline());
}

// --- DraftMessageLine -------------------------------------------------------------

DraftMessageLine::DraftMessageLine(BrandDraftsModel* drafts, QWidget* parent) : QLabel(parent), m_drafts(drafts)
{
    setObjectName(QStringLiteral("DraftMessageLine"));
    setTextFormat(Qt::PlainText);
    setFont(Font::text(12));
    setLabelColour(this, Palette::inkMuted());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DraftMessageLine::tick);
    if (m_drafts)
        m_drafts->connectMessageChanges(this, [this] { follow(); });
    follow();
}

DraftMessageLine::~DraftMessageLine()
{
    // The line goes: a notice it still shows goes with it.
    finish();
}

// Brings text, visibility and waiting time in line with the service's message. A notice whose text
// equals the one being timed does not start the time over.
void DraftMessageLine::follow()
{
    const std::optional<QString> message = m_drafts ? m_drafts->message() : std::nullopt;
    if (m_pending && m_pending != message)
        finish(); // replaced or cleared: the check finds another text
    setText(message.value_or(QString()));
    // Showing the line can run showEvent(), which starts the wait itself; the test of m_pending
    // below then prevents a second start. If the parent is still hidden, isVisible() stays false
    // and the wait is left to showEvent().
    setVisible(message.has_value());
    if (message && isVisible() && !m_pending)
        start(*message);
}

// A notice that arrived while the page was hidden starts its time only now, so it can be read in
// full. After a minimised window returns, m_pending is still set and the old time runs on.
void DraftMessageLine::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    const std::optional<QString> message = m_drafts ? m_drafts->message() : std::nullopt;
    if (message && !m_pending)
        start(*message);
}

void DraftMessageLine::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    // Leaving the page or closing the inbox removes the line; a window that
    // is only minimised keeps it.
    if (!event->spontaneous())
        finish();
}

void DraftMessageLine::start(const QString& text)
{
    m_pending = text;
    m_startedAt = kelvast::platform::BootClock::seconds();
    // Calling the check directly sets the first timer, and a delay of 0 clears the notice at once.
    tick();
}

void DraftMessageLine::tick()
{
    if (!m_pending)
        return;
    // QTimer stands still while the computer sleeps; the boot clock does
    // not, so the wait is checked against it at least once a second.
    const double waitedMs = (kelvast::platform::BootClock::seconds() - m_startedAt) * 1000.0;
    // Rounding up keeps a remaining fraction of a millisecond from ending the wait early. With a
    // delay of 2500 the timer runs for 1000, 1000 and 500 ms; if the computer sleeps for a minute
    // in between, the next check finds a negative rest and finishes.
    const int leftMs = int(std::ceil(m_delayMs - waitedMs));
    if (leftMs <= 0) {
        finish();
        return;
    }
    m_timer.start(std::min(leftMs, 1000));
}

// Ends the wait and withdraws the notice, but only if the service still shows the very text this
// line was timing. A newer notice stays. Calling it with nothing pending has no effect beyond
// stopping the timer.
void DraftMessageLine::finish()
{
    m_timer.stop();
    // Emptied before the message is cleared: clearing can lead back into follow() and hideEvent(),
    // which then find nothing pending and do not clear a second time.
    const std::optional<QString> text = std::exchange(m_pending, std::nullopt);
    if (text && m_drafts && m_drafts->message() == text)
        m_drafts->setMessage(std::nullopt);
}

// --- DraftInboxView ------------------------------------------------------------------

DraftInboxView::DraftInboxView(const ContentPlanFaces& faces, bool showsOpen, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(faces.brands), m_drafts(faces.brandDrafts), m_showsOpen(showsOpen)
{
    setObjectName(QStringLiteral("DraftInboxView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_openList = new QWidget(this);
    m_openList->setObjectName(QStringLiteral("openDrafts"));
    auto* openStack = stackOf(m_openList);
    // Room for the line under the last row.
    openStack->setContentsMargins(0, 0, 0, 1);
    column->addWidget(m_openList);
    m_rejectedButton = new LinkButton(QStringLiteral("Abgelehnt"), false, this);
    m_rejectedButton->setObjectName(QStringLiteral("rejectedToggle"));
    connect(m_rejectedButton, &QAbstractButton::clicked, this, &DraftInboxView::toggleRejected);
    column->addWidget(m_rejectedButton, 0, Qt::AlignLeft);
    m_rejectedList = new QWidget(this);
    m_rejectedList->setObjectName(QStringLiteral("rejectedDrafts"));
    stackOf(m_rejectedList);
    m_rejectedFade = opacityEffect(m_rejectedList, rejectedOpacity);
    column->addWidget(m_rejectedList);
    m_message = new DraftMessageLine(faces.brandDrafts, this);
    column->addWidget(m_message);
    // The unfolding works through the maximum height alone. Once it ends the limit is lifted, as
    // the inbox must be able to grow when drafts arrive or the rejected ones are shown.
    connect(&m_unfold, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& height) { setMaximumHeight(height.toInt()); });
    connect(&m_unfold, &QVariantAnimation::finished, this, [this] { setMaximumHeight(QWIDGETSIZE_MAX); });
    // Drafts, brands and the library folder each affect what a row shows, so a change in one of
    // them runs the same refresh, and the rows decide for themselves whether they need rebuilding.
    if (m_drafts)
        m_drafts->connectDraftChanges(this, [this] { refresh(); });
    if (m_brands)
        m_brands->connectBrandChanges(this, [this] { refresh(); });
    if (LibraryReadingsModel* library = m_model.library())
        library->connectFolderChanges(this, [this] { refresh(); });
    refresh();
}

void DraftInboxView::setShowsOpen(bool shows)
{
    if (shows == m_showsOpen)
        return;
    m_showsOpen = shows;
    refresh();
}

// Hiding takes effect at once, showing unfolds from height 0 to the size hint.
void DraftInboxView::reveal(bool shown)
{
    if (!shown) {
        setVisible(false);
        return;
    }
    // Asks for the widget's own flag, not isVisible(): an inbox that is shown on a page currently
    // hidden counts as shown and does not unfold again.
    if (!isHidden())
        return;
    // The limit is set before the widget is shown; the other way round it could appear at full
    // height for a moment.
    setMaximumHeight(0);
    setVisible(true);
    Motion::run(m_unfold, Motion::pick(Motion::quick), 0, sizeHint().height());
}

void DraftInboxView::toggleRejected()
{
    m_showsRejected = !m_showsRejected;
    if (m_showsRejected) {
        // Made transparent before refresh() shows the list, so the rows fade in rather than flash
        // up first. Closing has no fade, since refresh() removes the rows straight away.
        m_rejectedFade->setOpacity(0);
        fade(m_rejectedFade, rejectedOpacity);
    }
    refresh();
}

void DraftInboxView::setNoticeDelay(int ms)
{
    m_message->setDelay(ms);
}

QList<DraftRow*> DraftInboxView::openRows() const
{
    return m_showsOpen ? m_openRows : QList<DraftRow*>{};
}

QList<DraftRow*> DraftInboxView::rejectedRows() const
{
    return m_showsRejected ? m_rejectedRows : QList<DraftRow*>{};
}

// Matches rows to drafts by id and reuses their widgets, so focus and hover survive a refresh.
// With rows A, B, C and drafts C, A, D, the rows C and A are kept in the new order, D is made and
// B goes.
void DraftInboxView::fill(QWidget* list, QList<DraftRow*>& rows, const QList<ContentDraft>& drafts)
{
    QHash<QUuid, DraftRow*> byID;
    for (DraftRow* row : std::as_const(rows))
        byID.insert(row->draft().id, row);
    auto* stack = static_cast<QVBoxLayout*>(list->layout());
    // Only the layout is emptied. The row widgets must survive this, as the loop below puts most
    // of them back in the order of the drafts.
    emptyLayout(stack, HeldWidgets::kept);
    QList<DraftRow*> shown;
    for (const ContentDraft& draft : drafts) {
        DraftRow* row = byID.take(draft.id);
        if (row) {
            row->setDraft(draft);
            row->refresh();
        } else {
            row = new DraftRow(m_model.faces(), draft, list);
        }
        stack->addWidget(row);
        row->show();
        shown.append(row);
    }
    // A row whose draft left the list may be in the middle of its own click.
    for (DraftRow* gone : std::as_const(byID)) {
        // Deletion waits for the event loop, and the row is no longer in the layout. Unless hidden
        // now, it would stay on screen at its old place until then.
        gone->hide();
        gone->deleteLater();
    }
    rows = shown;
}

// Works everything out anew from the service's drafts and the two switches. A hidden section is
// filled with an empty list, which drops its rows, so hidden rows cost nothing to keep up to date.
void DraftInboxView::refresh()
{
    const DraftInbox inbox(m_drafts ? m_drafts->drafts() : QList<ContentDraft>{});
    fill(m_openList, m_openRows, m_showsOpen ? inbox.open : QList<ContentDraft>{});
    m_openList->setVisible(m_showsOpen && !inbox.open.isEmpty());
    m_rejectedButton->setVisible(!inbox.rejected.isEmpty());
    const QString title = m_showsRejected
        ? QStringLiteral("Abgelehnt ausblenden")
        : QStringLiteral("Abgelehnt (") + QString::number(inbox.rejected.size()) + QStringLiteral(")");
    // An unchanged title is not set again, which spares a new layout. With three rejected drafts
    // the closed section reads "Abgelehnt (3)".
    if (m_rejectedButton->text() != title) {
        m_rejectedButton->setText(title);
        m_rejectedButton->setAccessibleName(title);
        m_rejectedButton->updateGeometry();
    }
    // The switch itself stays on when the last rejected draft leaves, so the list is open again as
    // soon as another draft is rejected.
    const bool showsRejected = m_showsRejected && !inbox.rejected.isEmpty();
    fill(m_rejectedList, m_rejectedRows, showsRejected ? inbox.rejected : QList<ContentDraft>{});
    m_rejectedList->setVisible(showsRejected);
    // The line under the open rows is painted by this view, not by the list, so the view has to
    // repaint when the rows change.
    update();
}

void DraftInboxView::paintEvent(QPaintEvent*)
{
    if (!m_openList->isVisible())
        return;
    // The line under the open rows.
    QPainter painter(this);
    // For a QRect, bottom() is the last row of pixels inside it, which is the 1 pixel margin the
    // constructor left under the rows. A list at top 0 and 181 high has its rows in 0 to 179 and
    // the line at 180.
    const QRect list = m_openList->geometry();
    painter.fillRect(QRectF(list.left(), list.bottom(), list.width(), 1), Palette::hairline());
}

// --- NewDraftForm ---------------------------------------------------------------------

NewDraftForm::NewDraftForm(const ContentPlanFaces& faces, BrandsModel* brands, BrandDraftsModel* drafts,
                           std::function<void()> dismiss, std::function<void()> didAdd, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(brands), m_drafts(drafts), m_dismiss(std::move(dismiss)),
      m_didAdd(std::move(didAdd))
{
    setObjectName(QStringLiteral("NewDraftForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeLabel(QStringLiteral("Was ist die Idee?"), Font::text(13, Font::Weight::semibold),
                                Palette::inkMuted(), this));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setPlaceholderText(QStringLiteral("z. B. Reel Kyoto bei Nacht"));
    m_title->setFixedWidth(300);
    m_title->setFont(Font::text(13));
    column->addWidget(m_title);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("format"));
    m_format->setAccessibleName(QStringLiteral("Format"));
    m_format->setFont(Font::text(13));
    // The usage mode decides which formats are offered and in what order; without a model the form
    // falls back to the solo mode.
    const QList<AssignmentFormat> formats =
        offeredFormats(kelvast::profile(m_model ? m_model.workingMode()->usageMode() : kelvast::UsageMode::solo));
    // Each entry carries its format as a number, which format() reads back. The selection
    // therefore does not depend on the wording or position of the entry.
    for (AssignmentFormat format : formats)
        m_format->addItem(kelvast::tasks::label(format), int(format));
    m_format->setCurrentIndex(int(formats.indexOf(AssignmentFormat::reel)));
    column->addWidget(m_format, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    m_add = new PrimaryButton(QStringLiteral("In den Eingang"), this);
    m_add->setObjectName(QStringLiteral("add"));
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    connect(m_title, &QLineEdit::textChanged, this, &NewDraftForm::refreshButton);
    // Return does not go through the button, so it also arrives while the button is disabled.
    // add() copes with that, since draftFor() gives nothing for an empty title.
    connect(m_title, &QLineEdit::returnPressed, this, &NewDraftForm::add);
    connect(m_add, &QAbstractButton::clicked, this, &NewDraftForm::add);
    refreshButton();
}

QList<AssignmentFormat> NewDraftForm::offeredFormats(const kelvast::ModeProfile& profile)
{
    return kelvast::tasks::orderedFormats(profile);
}

// Builds the draft without touching widgets or services; id and time come from the caller, so
// equal input gives an equal draft. A title that is empty after trimming gives none.
std::optional<ContentDraft> NewDraftForm::draftFor(const QString& title, AssignmentFormat format,
                                                   const QList<BrandProfile>& activeBrands, const QUuid& id,
                                                   const QDateTime& now)
{
    const QString trimmed = kelvast::unicode::trimmedSpaces(title);
    if (trimmed.isEmpty())
        return std::nullopt;
    ContentDraft draft(id, trimmed, format, now);
    std::optional<kelvast::tasks::Platform> platform;
    if (!activeBrands.isEmpty()) {
        draft.brandID = activeBrands.first().id;
        platform = activeBrands.first().platform(format);
    }
    // Reached without an active brand as well as with one that names no platform for this format.
    // If nothing is suggested either, the draft keeps no platform, and its row then shows no
    // platform mark.
    if (!platform) {
        const QList<kelvast::tasks::Platform> suggested = kelvast::tasks::suggestedPlatforms(format);
        if (!suggested.isEmpty())
            platform = suggested.first();
    }
    draft.platform = platform;
    draft.origin = kelvast::tasks::DraftOrigin::manual;
    return draft;
}

AssignmentFormat NewDraftForm::format() const
{
    return AssignmentFormat(m_format->currentData().toInt());
}

// Trims the title in the same way as draftFor(), so the button is enabled exactly when a draft can
// be made from the title.
void NewDraftForm::refreshButton()
{
    m_add->setEnabled(!kelvast::unicode::trimmedSpaces(m_title->text()).isEmpty());
}

void NewDraftForm::add()
{
    if (!m_drafts)
        return;
    // Title and format are read from the widgets here, before the form is dismissed.
    const std::optional<ContentDraft> draft =
        draftFor(m_title->text(), format(), m_brands ? m_brands->activeBrands() : QList<BrandProfile>{},
                 QUuid::createUuid(), QDateTime::currentDateTimeUtc());
    if (!draft)
        return;
    // Copies: dismissing may delete this form.
    const std::function<void()> didAdd = m_didAdd;
    BrandDraftsModel* drafts = m_drafts.data();
    if (m_dismiss)
        m_dismiss();
    m_title->clear();
    // The callback belongs to the service's object and uses only its own copy of didAdd, so it
    // still runs after the form has closed.
    kelvast::whenFinished(drafts->brandDraftsObject(), drafts->addDrafts({*draft}),
                          [didAdd](const QFuture<QList<ContentDraft>>&) {
                              if (didAdd)
                                  didAdd();
                          });
}

// --- DraftInboxBarItem ------------------------------------------------------------------

DraftInboxBarItem::DraftInboxBarItem(const ContentPlanFaces& faces, BrandsModel* brands, BrandDraftsModel* drafts,
                                     QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(brands), m_drafts(drafts)
{
    setObjectName(QStringLiteral("eingang"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_inbox = new PageBarButton(QStringLiteral("Eingang"), this);
    m_inbox->setObjectName(QStringLiteral("inbox"));
    // The click only asks for the change. m_isOpen follows when the owner answers through
    // setIsOpen(), so button and inbox cannot disagree about the state.
    connect(m_inbox, &QAbstractButton::clicked, this, [this] { emit isOpenRequested(!m_isOpen); });
    row->addWidget(m_inbox);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Neuer Entwurf …"), this, &DraftInboxBarItem::openForm);
    menu->addAction(QStringLiteral("Archiv-Schätze suchen"), this, &DraftInboxBarItem::searchArchive);
    m_add = new ToolbarMenuButton(QStringLiteral("plus"), QStringLiteral("Entwurf"), menu, 26, this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setToolTip(QStringLiteral("Neuer Entwurf oder Archiv-Schätze"));
    row->addWidget(m_add);
    if (m_drafts)
        m_drafts->connectDraftChanges(this, [this] { refresh(); });
    refresh();
}

void DraftInboxBarItem::setIsOpen(bool open)
{
    if (open == m_isOpen)
        return;
    m_isOpen = open;
    refresh();
}

// Counted from the service's drafts on each call and not stored, so it needs no updating of its
// own. Rejected drafts do not count.
qint64 DraftInboxBarItem::count() const
{
    return m_drafts ? DraftInbox(m_drafts->drafts()).open.size() : 0;
}

// The full tray needs both an open inbox and at least one open draft; with an empty inbox the
// plain tray stays even while it is open.
QString DraftInboxBarItem::symbol() const
{
    return m_isOpen && count() > 0 ? QStringLiteral("tray.full") : QStringLiteral("tray");
}

QString DraftInboxBarItem::countText(qint64 count)
{
    return count > 0 ? kelvast::GermanFormat::number(count) : QString();
}

void DraftInboxBarItem::refresh()
{
    const qint64 n = count();
    const std::optional<QString> sentence = DraftInbox::sentence(n);
    m_inbox->setIcon(Symbols::icon(symbol(), PageBarButtonStyle::look(false, false).label, 16));
    // The digits roll when the count changes; at 0 the figure goes at once.
    m_inbox->setBadge(countText(), n > 0 ? std::optional<double>(double(n)) : std::nullopt);
    // With no open drafts there is nothing to unfold, so the button is disabled and its tooltip
    // says where ideas come from.
    m_inbox->setEnabled(n > 0);
    m_inbox->setToolTip(
        sentence.value_or(QStringLiteral("Eingang leer. Ideen kommen von Claude, aus einem Abenteuer oder von dir.")));
    // The sentence is read only in the last branch, where n is not 0. The name states what a click
    // will do, so it changes with m_isOpen as well as with the count.
    m_inbox->setAccessibleName(n == 0         ? QStringLiteral("Eingang leer")
                                   : m_isOpen ? QStringLiteral("Eingang zuklappen")
                                              : QStringLiteral("Eingang zeigen, ") + *sentence);
}

NewDraftForm* DraftInboxBarItem::form() const
{
    return m_popover ? m_popover->findChild<NewDraftForm*>() : nullptr;
}

void DraftInboxBarItem::openForm()
{
    // While a popover is still there, a second call leaves it and the title typed into it alone.
    if (m_popover || !m_model)
        return;
    auto* popover = new Popover(m_add);
    popover->setObjectName(QStringLiteral("newDraftPopover"));
    m_popover = popover;
    // Both callbacks can run after their target has gone: the popover may already be closed, and
    // the second one waits for the service to store the draft. Hence guarded pointers and a test
    // in each.
    const QPointer<Popover> shown(popover);
    const QPointer<DraftInboxBarItem> self(this);
    auto* form = new NewDraftForm(
        m_model.faces(), m_brands, m_drafts,
        [shown] {
            if (shown)
                shown->finish();
        },
        [self] {
            if (self)
                emit self->isOpenRequested(true);
        },
        popover);
    popover->contentLayout()->addWidget(form);
    popover->present();
    // Comes last, when the form lies in the presented popover, so that typing can start at once
    // without a click into the field.
    form->titleField()->setFocus(Qt::PopupFocusReason);
}

void DraftInboxBarItem::searchArchive()
{
    // The outcome is the brand service's notice, which the inbox shows.
    if (m_drafts)
        m_drafts->searchArchive(std::nullopt);
}

} // namespace quorvel
