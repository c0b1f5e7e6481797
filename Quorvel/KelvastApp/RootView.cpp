/*
 * Holds the window's content: sidebar and detail column in a splitter, with the media viewer and
 * the toast as layers above them. A change of page goes through setSelection(), which updates both
 * columns and then the model; the model's signals come back through the handlers for workspace,
 * usage mode and requests. Viewer and toast live as state in the model's window state, and
 * updateViewer() and updateToast() build or remove the widgets to match, while placeLayers()
 * positions them. Text routes end in the same calls, and follow() retries references whose records
 * are not there yet.
 */
#include "Quorvel/KelvastApp/RootView.h"

#include "Quorvel/AccessRequests/AccessRequests.h"
#include "Quorvel/AdventurePage/TripArrangeMenu.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/LibraryAccessButton.h"
#include "Quorvel/Design/Announce.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/MediaGrid/QuickLookPanel.h"
#include "Quorvel/MediaViewer/PlayerView.h"
#include "Quorvel/OrganizeStores/IdOrName.h"
#include "Quorvel/Sidebar/CollectionsSidebarSection.h"
#include "Quorvel/Sidebar/ProjectsSidebarSection.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "core/DeepLink.h"
#include "core/RelativePath.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUuid>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace quorvel {

namespace detail_rootview {

/// The toast's capsule: ink at 0.92.
QColor toastInk()
{
    return Palette::withOpacity(Palette::ink(), 0.92);
}

/// The toast's symbol, which bounces once when its toast comes in.
class ToastSymbol : public QWidget {
public:
    ToastSymbol(QString name, QWidget* parent) : QWidget(parent), m_name(std::move(name))
    {
        setFixedSize(18, 18);
        // The pointer passes through to the toast, which handles hovering itself.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_bounce.setStartValue(0.0);
        m_bounce.setEndValue(1.0);
        connect(&m_bounce, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void bounce()
    {
        // Without the animation scale() stays at 1.0, so the symbol simply appears at its normal
        // size.
        if (ReduceMotion::isOn())
            return;
        const Curve curve = Motion::pick(Motion::gentle);
        m_bounce.setDuration(curve.durationMs);
        m_bounce.start();
    }
    // Half a sine wave, so the symbol starts and ends at its resting size: progress 0 gives 1.0,
    // 0.5 gives 1.2, and 1 gives 1.0 again. At the peak the 13 point symbol is drawn at 15.6,
    // which still fits the 18 pixel box.
    double scale() const
    {
        if (m_bounce.state() != QAbstractAnimation::Running)
            return 1.0;
        return 1.0 + 0.2 * std::sin(std::numbers::pi * m_bounce.currentValue().toDouble());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paintAt(painter, QRectF(rect()).center(), 13 * scale(), m_name, Palette::accentTint());
    }

private:
    QString m_name;
    QVariantAnimation m_bounce;
};

/// One line of text that ends in "…" when the room is short; its text
/// stays whole for whoever reads it.
class ToastLine : public QLabel {
public:
    using QLabel::QLabel;
    // A plain one-line label asks for the width of its whole text. The small minimum lets the
    // layout squeeze the line, and paintEvent() then shortens what is drawn.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

/// The toast is one accessible group holding its parts.
QAccessibleInterface* toastAccessible(const QString& key, QObject* object)
{
    // Qt asks the factory about other classes too; returning null leaves those to their usual
    // interfaces.
    if (key == QLatin1String("quorvel::ToastView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace detail_rootview

using namespace detail_rootview;

// ---- ToastView ------------------------------------------------------------------

ToastView::ToastView(AppModel* model, Toast toast, QWidget* parent)
    : QWidget(parent), m_model(model), m_toast(std::move(toast)), m_symbol(new ToastSymbol(m_toast.symbol, this)),
      m_text(new ToastLine(this)), m_move(new QVariantAnimation(this))
{
    // The static local installs the factory once per process, when the first toast is built, and
    // not again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(toastAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("ToastView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(10);
    const QFont font = Font::text(13, Font::Weight::semibold);
    m_text->setText(m_toast.text);
    // Keeps a message that contains markup characters from being measured as rich text;
    // paintEvent() draws the characters as they are.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(font);
    QPalette paper = m_text->palette();
    // ToastLine::paintEvent() takes its pen from this role, so the colour has to be set here to
    // show on the dark capsule.
    paper.setColor(QPalette::WindowText, Palette::paper());
    m_text->setPalette(paper);
    layout->addWidget(m_symbol);
    layout->addWidget(m_text, 1);
    if (m_toast.canUndo) {
        auto* line = new QWidget(this);
        line->setFixedSize(1, 14);
        line->setAutoFillBackground(true);
        QPalette rule = line->palette();
        rule.setColor(QPalette::Window, Palette::withOpacity(Palette::paper(), 0.25));
        line->setPalette(rule);
        auto* undo = new QToolButton(this);
        undo->setText(QStringLiteral("Widerrufen"));
        undo->setAutoRaise(true);
        undo->setFont(font);
        QPalette tint = undo->palette();
        tint.setColor(QPalette::ButtonText, Palette::accentTint());
        tint.setColor(QPalette::WindowText, Palette::accentTint());
        undo->setPalette(tint);
        undo->setCursor(Qt::PointingHandCursor);
        undo->setToolTip(KeyCommands::withKeys(QStringLiteral("Widerrufen"), KeyCommands::undo()));
        // Undoes the window's last step; the toast stays until its time is up.
        connect(undo, &QToolButton::clicked, this, [this] {
            if (m_model && m_model->undoManager())
                m_model->undoManager()->undo();
        });
        layout->addWidget(line);
        layout->addWidget(undo);
        m_undo = undo;
    }
    setFixedHeight(36);
    setAccessibleName(m_toast.text);
    m_text->setAccessibleName(m_toast.text);
    // The animation carries a progress from 0 at the bottom edge to 1 at rest; applyRise() turns
    // it into pixels.
    connect(m_move, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyRise(value.toDouble()); });
}

// The cast holds because the constructor always puts a ToastSymbol into m_symbol.
double ToastView::symbolScale() const
{
    return static_cast<const ToastSymbol*>(m_symbol)->scale();
}

// The resting place and the current offset are kept apart. When the window is resized during the
// slide, the target moves while the animation goes on undisturbed.
void ToastView::setRestingGeometry(const QRect& rect)
{
    m_rest = rect;
    setGeometry(m_rest.translated(0, m_rise));
}

void ToastView::applyRise(double progress)
{
    // With a distance of 60, progress 0 lies 60 pixels below the resting place, 0.25 lies 45
    // below, and 1 is the place itself. Until a resting place is set, only the offset is recorded.
    m_rise = int(std::lround((1.0 - progress) * m_distance));
    if (m_rest.isValid())
        setGeometry(m_rest.translated(0, m_rise));
}

void ToastView::moveFromEdge(bool entering)
{
    // From the parent's bottom edge; under reduce motion it only fades.
    const QWidget* room = parentWidget();
    const int top = m_rest.isValid() ? m_rest.top() : y();
    // The way from the toast's top to the parent's bottom edge: in a window 800 high with the
    // toast resting at 740 it is 60, which puts the toast just out of sight. A distance of 0
    // leaves the fade alone.
    m_distance = ReduceMotion::isOn() || !room ? 0 : std::max(0, room->height() - top);
    // A move that is still running is picked up where it stands, so a toast sent away while it
    // comes in turns round without a jump.
    const double from =
        m_move->state() == QAbstractAnimation::Running ? m_move->currentValue().toDouble() : (entering ? 0.0 : 1.0);
    Motion::run(*m_move, Motion::pick(Motion::gentle), from, entering ? 1.0 : 0.0);
    // Applied at once, so the toast is not seen at its old offset before the animation's first
    // step.
    applyRise(from);
}

// Entrance and announcement belong to the first show. Later show events, for example when a
// minimized window returns, must not repeat them, and m_announced sees to that.
void ToastView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_announced, true))
        return;
    fadeWidget(this, 0.0, 1.0);
    // Needs the resting geometry to measure its distance, so the owner has to place the toast
    // before showing it.
    moveFromEdge(true);
    static_cast<ToastSymbol*>(m_symbol)->bounce();
    // Screen readers speak every toast, error lines included: the text
    // alone, from the label that carries it.
    Announce::text(m_text, m_toast.text);
}

void ToastView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A toast that is no longer seen holds nothing.
    if (m_model && !m_leaving && m_model->windowState().toast() && m_model->windowState().toast()->id == m_toast.id
        && m_model->toastHeld())
        m_model->holdToast(false);
}

void ToastView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Holds the toast while the pointer is over it; leaveEvent() releases it. A toast on its way
    // out no longer takes part, since the model may already show another.
    if (m_model && !m_leaving)
        m_model->holdToast(true);
}

void ToastView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_model && !m_leaving)
        m_model->holdToast(false);
}

// Slides and fades the toast out, after which it deletes itself. The caller must drop its pointer;
// further calls do nothing.
void ToastView::leave()
{
    if (std::exchange(m_leaving, true))
        return;
    // Also covers the child widgets, so "Widerrufen" cannot be pressed during the fade.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A toast that cannot be seen needs no fade and is deleted without one.
    if (!isVisible()) {
        deleteLater();
        return;
    }
    // The window may be destroyed during the fade and take the toast with it, so the callback
    // checks before it touches the widget.
    QPointer<ToastView> self(this);
    moveFromEdge(false);
    fadeWidget(this, 1.0, 0.0, [self] {
        if (self)
            self->deleteLater();
    });
}

QSize ToastView::sizeHint() const
{
    // The width follows the content, while the height matches the fixed one set in the
    // constructor, since placeLayers() builds the toast's rectangle from this hint.
    return {QWidget::sizeHint().width(), 36};
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of half the height makes the ends full half circles: 18 at a height of 36.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, toastInk());
}

// ---- RootView ---------------------------------------------------------------------

RootView::RootView(AppModel* model, QUndoStack* undoStack, QWidget* parent)
    : QWidget(parent), m_model(model), m_undo(undoStack), m_split(new QSplitter(Qt::Horizontal, this)),
      m_sidebar(new Sidebar(model->sidebarFaces(),
                            SidebarProviders{&CollectionsSidebarSection::rows, &ProjectsSidebarSection::rows},
                            m_split)),
      m_detail(new DetailColumn(model, std::nullopt, m_split))
{
    setObjectName(QStringLiteral("RootView"));
    // The viewer's access button and Quick Look's player come from their page areas.
    MediaViewer::setAccessButtonMaker(
        [](const LibraryPagesFaces& m, bool quiet, std::function<void()> granted, QWidget* parent) {
            return new LibraryAccessButton(libraryAccessSource(m.access), quiet, std::move(granted), parent);
        });
    QuickLookPanel::setVideoView([](const QString& path, QWidget* parent) -> QWidget* {
        std::unique_ptr<VideoPlayer> player = makeMediaPlayer(path);
        if (!player)
            return nullptr;
        auto* view = new PlayerView(parent);
        // The view becomes the player's owner before the unique_ptr lets go, so the player is
        // never without one and goes away with its view.
        player->setParent(view);
        view->setPlayer(player.release());
        view->player()->play();
        return view;
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Neither column can be dragged down to nothing.
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_detail);
    // Extra width goes to the detail column while the sidebar keeps its own; the sizes below set
    // the starting widths.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({240, 1000});
    layout->addWidget(m_split);

    m_sidebar->onSelect = [this](const SidebarSelection& selection) { setSelection(selection); };
    // Looks at the window's callback when the call comes, so it may be set after construction or
    // left empty.
    m_sidebar->openSettings = [this] {
        if (openSettings)
            openSettings();
    };
    // The menu can outlive the model, hence the QPointer; once the model is gone, the entries are
    // built from empty faces.
    m_sidebar->tripMenu = [model = QPointer<AppModel>(model)](QMenu& menu, const kelvast::Trip& trip) {
        TripArrangeMenu::addEntries(menu, model ? model->adventureFaces() : AdventureFaces{}, trip);
    };
    m_detail->setSelectionRequested = [this](const std::optional<SidebarSelection>& selection) {
        setSelection(selection);
    };
    // The columns get the first selection directly, because the call to selectionDidChange()
    // further down informs the model alone.
    m_detail->setSelection(m_selection);
    m_sidebar->setSelection(m_selection);

    if (model) {
        // The handlers, in their order: workspace, usage mode, notices,
        // requests (queued: a request made while the window appears is
        // applied after the route), activation.
        connect(model, &AppModel::workspaceChanged, this, &RootView::workspaceDidChange);
        connect(model, &AppModel::usageModeChanged, this, &RootView::usageModeDidChange);
        connect(&AppNotices::shared(), &AppNotices::infosChanged, this, [this] {
            // Several changes within one turn of the event loop lead to a single queued call.
            // noticeDidArrive() clears the flag before it dismisses an info, so that change can
            // schedule the next call.
            if (m_noticeScheduled)
                return;
            m_noticeScheduled = true;
            QMetaObject::invokeMethod(this, &RootView::noticeDidArrive, Qt::QueuedConnection);
        });
        connect(&model->windowState(), &WindowState::requestedSelectionChanged, this,
                &RootView::requestedSelectionDidChange, Qt::QueuedConnection);
        // Each activation of the application looks for new exports, in a
        // step of its own.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (m_model)
                            m_model->recognizeExports();
                    },
                    Qt::QueuedConnection);
        });
        connect(&model->windowState(), &WindowState::viewerChanged, this, &RootView::updateViewer);
        connect(&model->windowState(), &WindowState::toastChanged, this, &RootView::updateToast);
        // The toast sits higher while a selection info is shown, so it has to be placed anew when
        // that changes.
        connect(&model->windowState(), &WindowState::selectionInfoChanged, this, &RootView::placeLayers);
        // The selection handler once at first appearance: the model's copy.
        selectionDidChange(m_selection, m_selection);
    }
    // The signals tell only of later changes, so a viewer or toast already in the state is picked
    // up here.
    updateViewer();
    updateToast();
}

RootView::~RootView() = default;

// Tells which workspace a page belongs to. The switch has no default, so the compiler can warn
// when a new case is not assigned to one.
kelvast::Workspace RootView::workspaceOf(const SidebarSelection& selection)
{
    using Case = SidebarSelection::Case;
    switch (selection.which) {
    case Case::team:
    case Case::assignment:
    case Case::project:
    case Case::assignments:
    case Case::postPlan:
        return kelvast::Workspace::marketing;
    case Case::today:
    case Case::trip:
    case Case::collection:
    case Case::folder:
    case Case::prepared:
    case Case::organize:
        break;
    }
    return kelvast::Workspace::secure;
}

// The page for a workspace in which nothing has been selected yet.
SidebarSelection RootView::startPage(kelvast::Workspace workspace)
{
    return workspace == kelvast::Workspace::marketing ? SidebarSelection::postPlan() : SidebarSelection::today();
}

// How far the toast stays above the window's bottom edge. The viewer is asked first because it
// covers the page: with both viewer and selection info present the result is 84, not 88.
int RootView::toastBottomInset(const AppModel& model)
{
    if (model.windowState().viewer())
        return 84;
    if (model.windowState().selectionInfo())
        return 88;
    return 24;
}

// The one way to change the page. m_selection is replaced before anyone is told, because
// selectionDidChange() may switch the workspace, and workspaceDidChange() must then find the new
// page and see that it already fits.
void RootView::setSelection(const std::optional<SidebarSelection>& selection)
{
    const std::optional<SidebarSelection> old = m_selection;
    m_selection = selection;
    m_sidebar->setSelection(selection);
    m_detail->setSelection(selection);
    selectionDidChange(old, selection);
}

void RootView::selectionDidChange(const std::optional<SidebarSelection>& old,
                                  const std::optional<SidebarSelection>& now)
{
    if (!m_model)
        return;
    // The model gets its copy even when the selection is empty or unchanged; the steps below are
    // for a real move to a page.
    m_model->windowState().setCurrentSelection(now);
    if (!now || now == old)
        return;
    const kelvast::Workspace wanted = workspaceOf(*now);
    // A page of the other workspace pulls the workspace along, provided the usage mode offers it.
    // Going from today to the post plan makes marketing active if the mode has it; otherwise the
    // page shows and the workspace stays.
    if (wanted != m_model->activeWorkspace()) {
        const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(m_model->usageMode());
        if (profile.workspaces.contains(wanted))
            m_model->setWorkspace(wanted);
    }
    // Asks for the active workspace again after a possible switch, so the page is remembered under
    // the workspace it was opened in.
    m_lastSelection.insert(m_model->activeWorkspace(), *now);
}

// Follows a workspace switch by going back to the page last seen there, or to its start page on
// the first visit.
void RootView::workspaceDidChange()
{
    if (!m_model || !m_selection)
        return;
    const kelvast::Workspace workspace = m_model->workspace();
    // True when the switch came from choosing a page; returning here keeps the two handlers from
    // calling each other in a circle.
    if (workspaceOf(*m_selection) == workspace)
        return;
    setSelection(m_lastSelection.value(workspace, startPage(workspace)));
}

// Leaves a page that the new usage mode no longer offers. Only the assignment, assignments and
// post plan pages are checked; on other pages the selection stays.
void RootView::usageModeDidChange()
{
    if (!m_model || !m_selection)
        return;
    using Case = SidebarSelection::Case;
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(m_model->usageMode());
    const Case shown = m_selection->which;
    if (!profile.shows(kelvast::ModeProfile::Area::assignments)
        && (shown == Case::assignment || shown == Case::assignments || shown == Case::postPlan))
        setSelection(SidebarSelection::today());
}

void RootView::requestedSelectionDidChange()
{
    if (!m_model)
        return;
    const std::optional<SidebarSelection> requested = m_model->windowState().requestedSelection();
    if (!requested)
        return;
    setSelection(*requested);
    // A request is used once. Clearing it lets the same page be requested again later, and a run
    // caused by the clearing ends at the check above.
    m_model->setRequestedSelection(std::nullopt);
}

void RootView::noticeDidArrive()
{
    // One info per turn: dismissing it changes the list, which brings the
    // next one on the next turn.
    m_noticeScheduled = false;
    const QStringList infos = AppNotices::shared().infos();
    // Without a model the infos stay in the list, since there is nowhere to show them.
    if (infos.isEmpty() || !m_model)
        return;
    const QString info = infos.last();
    m_model->showToast(info, QStringLiteral("checkmark.circle"), false);
    AppNotices::shared().dismiss(info);
}

void RootView::applyPendingSelection()
{
    if (!m_model)
        return;
    // Today is not a page of the marketing workspace, so a window that starts there with it moves
    // to the post plan. The stored route comes later and can replace this choice.
    if (m_selection == SidebarSelection::today() && m_model->activeWorkspace() == kelvast::Workspace::marketing)
        setSelection(SidebarSelection::postPlan());
    m_model->setUndoManager(m_undo);
    applyStoredRoute();
    // The rest may run again, but polling is started only the first time.
    if (!std::exchange(m_appeared, true))
        m_model->team().startPolling();
}

void RootView::updateViewer()
{
    // The conditional yields a copy that the reference keeps alive to the end of the function, so
    // `state` does not change if the model's viewer state does meanwhile.
    const std::optional<ViewerState>& state = m_model ? m_model->windowState().viewer() : std::nullopt;
    if (!state) {
        if (m_viewer)
            m_viewer->deleteLater();
        // deleteLater() leaves the widget alive until the event loop runs again; without clearing
        // the pointer, placeLayers() would raise the closed viewer once more.
        m_viewer.clear();
        placeLayers();
        return;
    }
    // A viewer opened on another list is a new view.
    if (m_viewer && MediaViewer::identity(m_viewer->state()) == MediaViewer::identity(*state)) {
        // The same list is still open, so the viewer and what the user did in it are kept.
        placeLayers();
        return;
    }
    if (m_viewer)
        m_viewer->deleteLater();
    m_viewer =
        new MediaViewer(m_model ? m_model->libraryPagesFaces() : LibraryPagesFaces{},
                        m_model ? m_model->mediaGridFaces() : MediaGridFaces{}, m_model ? &m_model->ratings() : nullptr,
                        m_model ? &m_model->edited() : nullptr, *state, this);
    m_viewer->show();
    // Key presses go to the focused widget, so the viewer takes the focus from the page below.
    m_viewer->setFocus();
    placeLayers();
}

// Matches the toast widget to the model's state. A toast with the same id is left alone, so its
// entrance does not start over.
void RootView::updateToast()
{
    const std::optional<Toast>& toast = m_model ? m_model->windowState().toast() : std::nullopt;
    // One toast goes out and the next comes in by its id.
    if (m_toast && (!toast || m_toast->toast().id != toast->id)) {
        m_toast->leave();
        // The old toast is still fading but looks after its own deletion; letting go of it here
        // makes room for the next one, and both can be seen for a moment.
        m_toast.clear();
    }
    if (toast && !m_toast) {
        // Placed first, so it comes in from below its resting place.
        m_toast = new ToastView(m_model, *toast, this);
        placeLayers();
        m_toast->show();
    }
    placeLayers();
}

// Order matters: the viewer is raised first and the toast after it, so the toast stays visible
// above an open viewer.
void RootView::placeLayers()
{
    if (m_viewer) {
        m_viewer->setGeometry(rect());
        m_viewer->raise();
    }
    if (m_toast && m_model) {
        // Never wider than the window leaves room for; the text then ends in "…".
        const QSize size(std::min(m_toast->sizeHint().width(), std::max(0, width() - 48)),
                         m_toast->sizeHint().height());
        // In a window of 1000 by 700 with nothing else open, a toast of 300 by 36 lands at x 676
        // and y 640, which is 24 from the right and bottom edges. In a window 300 wide it is cut
        // to 252.
        m_toast->setRestingGeometry(QRect(width() - 24 - size.width(),
                                          height() - toastBottomInset(*m_model) - size.height(), size.width(),
                                          size.height()));
        m_toast->raise();
    }
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

// ---- page routes ---------------------------------------------------------------

void RootView::applyStoredRoute()
{
    const std::optional<QString> text = ViewChoices::route();
    if (!text || !m_model)
        return;
    // A deep link moves the window through the request, which is applied
    // after this pass: its page wins.
    if (const std::optional<kelvast::DeepLink> link = kelvast::DeepLink::parse(*text))
        m_model->open(*link);
    // Runs for a deep link too; a text that matches none of the routes changes nothing.
    applyRoute(*text);
}

void RootView::applyRoute(const QString& text)
{
    if (!m_model)
        return;
    AppModel& model = *m_model;
    const auto prefixed = [&text](const char* prefix) { return text.startsWith(QLatin1String(prefix)); };
    // Cuts the prefix off: "trip:Island" gives "Island". It does not check for the prefix itself,
    // so it is called after prefixed() has matched.
    const auto payload = [&text](const char* prefix) { return text.mid(qsizetype(qstrlen(prefix))); };

    if (prefixed("trip:"))
        setSelection(SidebarSelection::trip(payload("trip:")));
    else if (text == QLatin1String("sync") || text == QLatin1String("sicherung"))
        model.windowState().setShowsSyncDetails(true);
    else if (text == QLatin1String("heute"))
        setSelection(SidebarSelection::today());
    else if (text == QLatin1String("abreise"))
        model.windowState().setShowsDepartureCheck(true);
    else if (text == QLatin1String("tasks")) {
        // Stored before the page is selected, so the choice is in place when the page shows.
        model.assignments().storeMine(true);
        setSelection(SidebarSelection::assignments());
    } else if (text == QLatin1String("auftraege"))
        setSelection(SidebarSelection::assignments());
    else if (text == QLatin1String("postplan"))
        setSelection(SidebarSelection::postPlan());
    else if (prefixed("auftrag:")) {
        const QString reference = payload("auftrag:");
        // A reference that reads as an id is selected at once, whether or not its record is
        // loaded. Any other reference has to be looked up, which may take several tries.
        if (const std::optional<QUuid> id = OrganizeLookup::uuidOf(reference))
            setSelection(SidebarSelection::assignment(*id));
        else
            follow(Follow::assignment, reference);
    } else if (text == QLatin1String("auftrag-neu")) {
        // A new draft gets its id right here; the page behind it stays as it is.
        AssignmentDraft draft;
        draft.id = QUuid::createUuid();
        model.assignments().setDraft(draft);
    } else if (prefixed("sammlung-bearbeiten:")) {
        // Tried once, unlike "sammlung:" below: if the collection is not known at this moment, the
        // route has no effect.
        if (const auto collection = model.collections().collection(payload("sammlung-bearbeiten:"))) {
            setSelection(SidebarSelection::collection(collection->id));
            model.windowState().setCollectionSheet(
                CollectionSheet{CollectionSheet::Case::edit, collection->id.toString(QUuid::WithoutBraces), {}});
        }
    } else if (prefixed("sammlung:"))
        follow(Follow::collection, payload("sammlung:"));
    else if (prefixed("ordner:")) {
        if (const auto folder = model.folders().folder(payload("ordner:")))
            setSelection(SidebarSelection::logicalFolder(folder->id));
    } else if (prefixed("vorbereitet:"))
        setSelection(SidebarSelection::prepared(payload("vorbereitet:")));
    else if (text == QLatin1String("vorlagen"))
        model.windowState().setShowsNewAdventure(true);
    else if (text == QLatin1String("sammlung-neu"))
        model.windowState().setCollectionSheet(CollectionSheet{CollectionSheet::Case::create, {}, {}});
    else if (prefixed("stage:")) {
        // At most two splits; empty parts are dropped, the third keeps its colons.
        QStringList parts;
        qsizetype start = 0;
        while (start <= text.size()) {
            // Once two parts are found no further colon is searched for, and the rest becomes the
            // third part. "stage:2:Nord:Süd" gives "stage", "2" and "Nord:Süd", so a trip name may
            // contain colons.
            const qsizetype colon = parts.size() < 2 ? text.indexOf(QLatin1Char(':'), start) : -1;
            const QString part = text.mid(start, colon < 0 ? -1 : colon - start);
            if (!part.isEmpty())
                parts.append(part);
            if (colon < 0)
                break;
            start = colon + 1;
        }
        bool isNumber = false;
        const int stage = parts.size() == 3 ? parts[1].toInt(&isNumber) : 0;
        // A missing trip, a stage that is not a number or one outside 1 to 4 is ignored as a
        // whole, so the cast below never sees such a value.
        if (parts.size() == 3 && isNumber && stage >= 1 && stage <= 4) {
            setSelection(SidebarSelection::trip(parts[2]));
            model.workflow().setShownStage(parts[2], kelvast::WorkflowStage(stage));
        }
    } else if (prefixed("view:"))
        viewerRoute(text, 5);
    else if (prefixed("photos:"))
        viewerRoute(text, 7);
    else if (prefixed("videos:"))
        viewerRoute(text, 7);
    else if (text == QLatin1String("einstellungen")) {
        if (openSettings)
            openSettings();
    } else if (text == QLatin1String("ordnen"))
        setSelection(SidebarSelection::organize());
    else if (prefixed("projekt:"))
        follow(Follow::project, payload("projekt:"));
}

// Opens the viewer on a trip's media. The prefix length is 5 for "view:" and 7 for "photos:" and
// "videos:". It uses the model unchecked, so the caller must have made sure that there is one.
void RootView::viewerRoute(const QString& text, qsizetype prefixLength)
{
    AppModel& model = *m_model;
    const QString folder = text.mid(prefixLength);
    const std::optional<kelvast::Trip> trip = model.library().trip(folder);
    const std::optional<QString> root = model.library().folder();
    // An unknown trip or a missing library folder leaves the page unchanged.
    if (!trip || !root)
        return;
    // Selected before the viewer opens, so the trip's page lies underneath when the viewer is
    // closed.
    setSelection(SidebarSelection::trip(trip->folder));
    QList<kelvast::LibraryFile> files;
    if (text.startsWith(QLatin1String("videos:")))
        files = trip->videos;
    else if (text.startsWith(QLatin1String("photos:")))
        files = trip->photos;
    else
        files = trip->photos + trip->videos;
    QList<kelvast::RelativePath> paths;
    paths.reserve(files.size());
    // Walks backwards, so the viewer gets the list in reverse: photos A and B with video C arrive
    // as C, B, A.
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        paths.append(it->path);
    ViewerState state;
    state.items = model.mediaItems(paths, *trip);
    // With nothing to show the viewer stays closed and the trip's page remains.
    if (!state.items.isEmpty())
        model.windowState().setViewer(state);
}

// Returns whether the search is over, not whether something was found: a missing model also gives
// true, so that follow() stops trying.
bool RootView::tryFollow(Follow kind, const QString& reference)
{
    if (!m_model)
        return true;
    switch (kind) {
    case Follow::assignment:
        if (const auto entry = m_model->assignments().entryMatching(reference)) {
            setSelection(SidebarSelection::assignment(entry->assignment.id));
            return true;
        }
        return false;
    case Follow::collection:
        if (const auto collection = m_model->collections().collection(reference)) {
            setSelection(SidebarSelection::collection(collection->id));
            return true;
        }
        return false;
    case Follow::project:
        if (const auto project = m_model->projects().project(reference)) {
            setSelection(SidebarSelection::project(project->id));
            return true;
        }
        return false;
    }
    return true;
}

void RootView::follow(Follow kind, const QString& reference)
{
    // Records may not be loaded yet: try now, then every interval, at most
    // 40 tries; the timer is the view's, so it ends with the window.
    if (tryFollow(kind, reference))
        return;
    // Counts the searches still running; the timer takes its own back out when it ends, whether by
    // success or by giving up.
    ++m_followers;
    auto* timer = new QTimer(this);
    timer->setInterval(m_followInterval);
    // Starts at 1 because the try above already counts. With a limit of 40 the timer adds up to 39
    // more, and the tick after that only cleans up. The counter is shared so that it lives on
    // between ticks.
    auto tries = std::make_shared<int>(1);
    connect(timer, &QTimer::timeout, this, [this, timer, tries, kind, reference] {
        if (*tries >= followTries || tryFollow(kind, reference)) {
            --m_followers;
            timer->stop();
            // The timer's own signal is running at this point, so it is deleted later rather than
            // at once.
            timer->deleteLater();
            return;
        }
        ++*tries;
    });
    timer->start();
}

} // namespace quorvel
