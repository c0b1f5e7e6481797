/*
 * Holds the post plan's state (mode, brand, week, open post, running release) and builds the page
 * from it. Signals of the models and user input end in setters or refresh functions;
 * refreshHeader() gathers facts() once and lets PostPlanHeader turn them into texts and the
 * button. setBrandID(), setOpenPost() and setWeekOffset() ignore an unchanged value, which stops
 * the echo between the page and its views. The open post drives the sheet through presentSheet().
 * Showing and releasing start asynchronous work, whose continuations check that the page still
 * exists before they touch it.
 */
#include "Quorvel/PostPlanPage/PostPlanPage.h"

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostPlanPage/NewExportsBanner.h"
#include "Quorvel/PostPlanPage/PostPlanHeader.h"
#include "Quorvel/PostViews/ExportImage.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "Quorvel/PostViews/PostPlanList.h"
#include "Quorvel/PostViews/PostWeekView.h"
#include "Quorvel/WindowState/PlanWindowModel.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/SetupJourney.h"
#include "platform/DefaultsKeys.h"
#include "publish/InstagramConnection.h"
#include "publish/InstagramRules.h"
#include "tasks/ReelPlan.h"

#include <QComboBox>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::publish::PublishAccess;
using kelvast::tasks::Assignment;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::Platform;

namespace detail_postplanpage {
const kelvast::platform::DefaultsKeys::Registration registration({PostPlanModes::key()});

} // namespace detail_postplanpage

// --- Modes ------------------------------------------------------------------

namespace PostPlanModes {
// These words are what store() saves, so renaming one makes fromString() miss the saved value and
// stored() fall back to the week.
QString toString(PostPlanMode mode)
{
    switch (mode) {
    case PostPlanMode::week:
        return QStringLiteral("week");
    case PostPlanMode::grid:
        return QStringLiteral("grid");
    case PostPlanMode::list:
        return QStringLiteral("list");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new mode is not handled.
    return QStringLiteral("week");
}

// Compares with the word of each mode in all(), so a mode missing from that list could be saved
// but not read back. The match is exact: "grid" is found, "Grid" gives none.
std::optional<PostPlanMode> fromString(const QString& text)
{
    for (PostPlanMode mode : all())
        if (toString(mode) == text)
            return mode;
    return std::nullopt;
}

QString label(PostPlanMode mode)
{
    switch (mode) {
    case PostPlanMode::week:
        return QStringLiteral("Woche");
    case PostPlanMode::grid:
        return QStringLiteral("Raster");
    case PostPlanMode::list:
        return QStringLiteral("Liste");
    }
    return QStringLiteral("Woche");
}

// The order is that of the segments in the mode switch, whose index is translated through this
// list in both directions: 0 is the week, 1 the grid, 2 the list.
QList<PostPlanMode> all()
{
    return {PostPlanMode::week, PostPlanMode::grid, PostPlanMode::list};
}

// A missing and an unknown saved word both lead to the week.
PostPlanMode stored(const BrandsModel& brands)
{
    const std::optional<QString> text = brands.storedPostPlanView();
    if (!text)
        return PostPlanMode::week;
    return fromString(*text).value_or(PostPlanMode::week);
}

void store(BrandsModel& brands, PostPlanMode mode)
{
    brands.storePostPlanView(toString(mode));
}
} // namespace PostPlanModes

// --- The page ---------------------------------------------------------------

PostPlanPublishing PostPlanPublishing::of(PostExportsModel* exports, PostPublishingModel* publishing)
{
    // The functions test these pointers at each call and not once here. Without a model they
    // return a finished future or no access, so a caller can chain its next step without asking
    // whether the model is there.
    const PostExportsPointer e(exports);
    const PostPublishingPointer p(publishing);
    PostPlanPublishing made;
    made.startPosting = [e](const QDateTime& at) {
        if (e)
            e->startPosting(at);
    };
    made.refreshAccess = [p] { return p ? p->refreshAccess() : QtFuture::makeReadyFuture(); };
    made.access = [p] { return p ? p->access() : std::nullopt; };
    made.syncJobStates = [p] { return p ? p->fetchAllJobStatuses() : QtFuture::makeReadyFuture(); };
    made.resumeUploads = [p] { return p ? p->resumeUploads() : QtFuture::makeReadyFuture(); };
    made.releasePosts = [p](const QList<QUuid>& ids) {
        return p ? p->releasePosts(ids) : QtFuture::makeReadyFuture(QStringList{});
    };
    return made;
}

PostPlanPage::PostPlanPage(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* posting,
                           InstagramConnectionModel* instagram, PostExportsModel* exports, SheetOpener opener,
                           Clock now, QWidget* parent)
    : PostPlanPage(faces, brands, posting, instagram, exports, std::move(opener), std::move(now),
                   PostPlanPublishing::of(exports, posting), parent)
{}

// Sets up the parts that stay for the page's lifetime and then subscribes to the models. The mode
// view is not made here but by the refresh() at the end, which needs the column, the header, the
// message area and the bar items to exist already.
PostPlanPage::PostPlanPage(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* posting,
                           InstagramConnectionModel* instagram, PostExportsModel* exports, SheetOpener opener,
                           Clock now, PostPlanPublishing publishing, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(brands), m_posting(posting), m_instagram(instagram), m_exports(exports),
      m_opener(std::move(opener)), m_publishing(std::move(publishing)), m_now(std::move(now)),
      m_mode(brands ? PostPlanModes::stored(*brands) : PostPlanMode::week)
{
    setObjectName(QStringLiteral("PostPlanPage"));
    // The window's page frame scrolls; the column keeps the mode's width.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("postPlanColumn"));
    outer->addWidget(m_column, 1);
    outer->addStretch(0);
    m_stack = new QVBoxLayout(m_column);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(24);

    // 1. The header with the brand picker and the action button.
    auto* trailing = new QWidget(m_column);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(8);
    // The brand picker is made once a second brand is active.
    m_trailingRow = trailingRow;
    m_actionButton = new PrimaryButton(QString(), trailing);
    m_actionButton->setObjectName(QStringLiteral("postPlanAction"));
    connect(m_actionButton, &QAbstractButton::clicked, this, [this] {
        if (!m_model)
            return;
        // The action is worked out again at the click, so the branch taken fits the state of this
        // moment even if it has changed since the button was last labelled.
        const Action shown = action();
        switch (shown.kind) {
        case Action::Kind::none:
            return;
        case Action::Kind::signIn:
            // The step is chosen before the setup is shown, so it is already set when the setup
            // appears.
            m_model.planWindow()->setSetupFocus(kelvast::SetupJourney::Step::account);
            m_model.planWindow()->setShowsSetup(true);
            return;
        case Action::Kind::connect:
            if (const std::optional<BrandProfile> shownBrand = brand(); shownBrand && m_instagram)
                m_instagram->connectInstagram(*shownBrand);
            return;
        case Action::Kind::release:
            releaseReady();
            return;
        }
    });
    trailingRow->addWidget(m_actionButton, 0, Qt::AlignVCenter);
    m_header = new CompactHeader(QStringLiteral("Postplan"), QString(), QString(), false, trailing, m_column);
    // The summary and the status read as one paragraph beside the button,
    // not as a narrow column squeezed by the row's stretch.
    m_header->lineLabel()->setMinimumWidth(420);
    m_stack->addWidget(m_header);

    // 2. The red message lines.
    m_messages = new QWidget(m_column);
    m_messages->setObjectName(QStringLiteral("postPlanMessages"));
    m_messageColumn = new QVBoxLayout(m_messages);
    m_messageColumn->setContentsMargins(0, 0, 0, 0);
    m_messageColumn->setSpacing(4);
    m_stack->addWidget(m_messages);

    // 3. The new exports, whatever the brand.
    m_banner = new NewExportsBanner(faces, exports, m_column);
    connect(m_banner, &NewExportsBanner::openRequested, this, &PostPlanPage::setShowsNew);
    m_stack->addWidget(m_banner);

    // 4. The mode view or the empty state.
    m_modeHolder = new QWidget(m_column);
    m_modeHolder->setObjectName(QStringLiteral("postPlanModeView"));
    m_modeLayout = new QVBoxLayout(m_modeHolder);
    m_modeLayout->setContentsMargins(0, 0, 0, 0);
    m_modeLayout->setSpacing(0);
    m_stack->addWidget(m_modeHolder);
    m_stack->addStretch(1);

    // The page bar: the week stepper's place and the mode switch.
    m_weekItem = new QWidget;
    m_weekItem->setObjectName(QStringLiteral("woche"));
    auto* weekRow = new QHBoxLayout(m_weekItem);
    weekRow->setContentsMargins(0, 0, 0, 0);
    weekRow->setSpacing(0);
    pageBarItem(this, QStringLiteral("woche"), m_weekItem);
    QStringList labels;
    for (PostPlanMode each : PostPlanModes::all())
        labels.append(PostPlanModes::label(each));
    // m_mode was read from the store in the initializer list, so the switch starts on the saved
    // mode without a request being sent.
    m_switch = new ViewSegment(labels, int(PostPlanModes::all().indexOf(m_mode)));
    m_switch->setObjectName(QStringLiteral("ansicht"));
    m_switch->setAccessibleName(QStringLiteral("Ansicht"));
    connect(m_switch, &SelectionControl::selectionRequested, this, [this](int index) {
        // The index is checked against the list before use, so an index such as -1 changes
        // nothing.
        const QList<PostPlanMode> modes = PostPlanModes::all();
        if (index >= 0 && index < modes.size())
            setMode(modes[index]);
    });
    pageBarItem(this, QStringLiteral("ansicht"), m_switch);

    // A brand change can alter the picker, the view and the header, hence the full refresh. The
    // subscriptions below renew only the header, the messages or the open post, and so leave the
    // mode view in place.
    if (brands)
        brands->connectBrandChanges(this, [this] { refresh(); });
    if (faces.assignments)
        faces.assignments->connectEntryChanges(this, [this] { refreshHeader(); });
    if (faces.plan) {
        faces.plan->connectSignInChanges(this, [this] { refreshHeader(); });
    }
    if (instagram)
        instagram->connectInstagramChanges(this, [this] { refreshHeader(); });
    if (posting) {
        posting->connectMessageChanges(this, [this] { refreshMessages(); });
        posting->connectRequestedPostChanges(this, [this] { openRequestedPost(); });
    }
    refresh();
}

PostPlanPage::~PostPlanPage()
{
    // The sheet is the window's child: it goes with the page.
    if (m_sheet) {
        // Cut off first, so that the sheet's finished signal cannot call setOpenPost() on a page
        // that is being destroyed.
        m_sheet->disconnect(this);
        m_sheet->deleteLater();
    }
    // The bar items that the bar has not taken over go with their contribution.
}

QDateTime PostPlanPage::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

// --- State ------------------------------------------------------------------

void PostPlanPage::setMode(PostPlanMode mode)
{
    // Saving and moving the switch come before the comparison, so a request for the current mode
    // still puts both in line with it.
    if (m_brands)
        PostPlanModes::store(*m_brands, mode);
    if (m_switch)
        m_switch->setSelection(int(PostPlanModes::all().indexOf(mode)));
    if (mode == m_mode)
        return;
    // The new mode is in place before modeChanged goes out, so a listener that asks the page reads
    // the new value.
    m_mode = mode;
    emit modeChanged();
    refreshModeView(true);
    refreshHeader();
}

void PostPlanPage::setBrandID(const std::optional<QUuid>& id)
{
    if (id == m_brandID)
        return;
    // Clearing the id is allowed: brand() then picks one itself. The id is kept even if no active
    // brand has it.
    m_brandID = id;
    refresh();
}

void PostPlanPage::setOpenPost(const std::optional<QUuid>& id)
{
    // The setters below can make a view emit openPostChanged, which leads back here through
    // followOpenPost(). By then m_openPost holds the new id, so the nested call ends at this test.
    if (id == m_openPost)
        return;
    m_openPost = id;
    if (m_week && m_week->openPost() != id)
        m_week->setOpenPost(id);
    if (m_list && m_list->openPost() != id)
        m_list->setOpenPost(id);
    if (m_grid && m_grid->openPost() != id)
        m_grid->setOpenPost(id);
    emit openPostChanged();
    presentSheet();
}

// Answers the banner's openRequested. setOpen() has to run directly within that signal, because
// toggle() looks at the banner's state right after emitting it to decide on the fade.
void PostPlanPage::setShowsNew(bool shows)
{
    m_showsNew = shows;
    m_banner->setOpen(shows);
}

void PostPlanPage::setWeekOffset(qint64 offset)
{
    // The navigator reports a step through weekOffsetChanged and is then set to the same offset
    // below; this test ends the round if it reports again.
    if (offset == m_weekOffset)
        return;
    m_weekOffset = offset;
    if (m_week)
        m_week->setWeekOffset(offset);
    if (m_navigator)
        m_navigator->setWeekOffset(offset);
    refreshHeader();
}

// --- Derived values ---------------------------------------------------------

std::optional<BrandProfile> PostPlanPage::brand() const
{
    if (!m_model || !m_brands)
        return std::nullopt;
    // Tries the chosen brand, then the first active one with an Instagram handle, then the first
    // active one. With A (no handle) and B (a handle) active and nothing chosen, B is shown. A
    // chosen brand that is no longer active is passed over the same way.
    const QList<BrandProfile> candidates = m_brands->activeBrands();
    if (m_brandID)
        for (const BrandProfile& candidate : candidates)
            if (candidate.id == *m_brandID)
                return candidate;
    for (const BrandProfile& candidate : candidates)
        if (candidate.handle(Platform::instagram))
            return candidate;
    if (!candidates.isEmpty())
        return candidates.first();
    return std::nullopt;
}

// Copies the posts of all brands; choosing those of the shown brand is left to the functions that
// get the facts together with the brand.
QList<Assignment> PostPlanPage::allPosts() const
{
    QList<Assignment> posts;
    if (!m_model)
        return posts;
    const QList<AssignmentEntry>& entries = m_model.assignments()->entries();
    posts.reserve(entries.size());
    for (const AssignmentEntry& entry : entries)
        posts.append(entry.assignment);
    return posts;
}

// Takes one snapshot with a single reading of the clock, so that everything computed from it
// agrees on the time, the brand and the posts. Missing models leave the defaults, such as not
// being signed in.
PostPlanFacts PostPlanPage::facts() const
{
    PostPlanFacts facts;
    facts.mode = m_mode;
    facts.weekOffset = m_weekOffset;
    facts.brand = brand();
    facts.posts = allPosts();
    facts.access = m_publishing.access ? m_publishing.access() : std::nullopt;
    facts.releasing = m_releasing;
    facts.now = now();
    if (m_model) {
        facts.signedIn = m_model->isSignedIn();
    }
    if (m_instagram) {
        facts.instagramBusy = m_instagram->instagramBusy();
        if (facts.brand)
            facts.instagramMessage = m_instagram->instagramMessage(facts.brand->id);
    }
    return facts;
}

// This and the five getters that follow gather fresh facts at every call. Code that needs several
// of the answers should take facts() once, as refreshHeader() does.
QList<Assignment> PostPlanPage::weekPosts() const
{
    return PostPlanHeader::weekPosts(facts());
}

QList<kelvast::tasks::PostDays::Day> PostPlanPage::listDays() const
{
    return PostPlanHeader::listDays(facts());
}

QString PostPlanPage::planSummary() const
{
    return PostPlanHeader::planSummary(facts());
}

QString PostPlanPage::postingStatus() const
{
    return PostPlanHeader::postingStatus(facts());
}

std::optional<PublishAccess::Connection> PostPlanPage::liveConnection() const
{
    return PostPlanHeader::liveConnection(facts());
}

QList<Assignment> PostPlanPage::releaseCandidates() const
{
    return PostPlanHeader::releaseCandidates(facts());
}

PostPlanPage::Action PostPlanPage::action() const
{
    return PostPlanHeader::action(facts());
}

// The posting model's message comes first, then the lines the last release brought back;
// refreshMessages() turns each into one label in this order.
QStringList PostPlanPage::messageLines() const
{
    QStringList lines;
    if (m_posting)
        if (const std::optional<QString> message = m_posting->message())
            lines.append(*message);
    lines.append(m_problems);
    return lines;
}

QList<QLabel*> PostPlanPage::messageLabels() const
{
    return m_messages->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

// --- Release ----------------------------------------------------------------

void PostPlanPage::releaseReady()
{
    // A release that is still running blocks a second one, so two quick clicks do not send the
    // same posts twice.
    if (m_releasing || !m_model)
        return;
    m_releasing = true;
    // The ids are collected before releasingChanged goes out, so nothing a listener does can
    // change which posts are released.
    QList<QUuid> ids;
    for (const Assignment& post : releaseCandidates())
        ids.append(post.id);
    emit releasingChanged();
    refreshHeader();
    QObject* publish = publishingContext();
    const QPointer<PostPlanPage> page(this);
    // Both outcomes end here. The flag is reset before the signals and refreshes, so that
    // listeners and the header see the release as over. If the page is gone, nothing is touched.
    const auto finish = [page](const QStringList& lines) {
        if (!page)
            return;
        page->m_problems = lines;
        page->m_releasing = false;
        emit page->problemsChanged();
        emit page->releasingChanged();
        page->refreshMessages();
        page->refreshHeader();
    };
    // The continuations run in the context of the service object and not of the page, which is why
    // finish tests its own pointer to the page. A failed release also reaches finish, as otherwise
    // the button would stay disabled at "Gibt frei …".
    m_publishing.releasePosts(ids)
        .then(publish, [finish](const QStringList& lines) { finish(lines); })
        .onFailed(publish, [finish] { finish({}); });
}

// --- Showing ----------------------------------------------------------------

void PostPlanPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window
    // returns. It does not count as a new showing, so the preparation is not repeated.
    if (event->spontaneous())
        return;
    prepareOnAppear();
    openRequestedPost();
}

void PostPlanPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        ++m_generation; // what the last showing started stops at its next step
}

void PostPlanPage::prepareOnAppear()
{
    if (!m_model)
        return;
    // Each showing gets its own number. If this one gets 1 and the page is hidden, the counter
    // moves to 2, and a continuation that still holds 1 stops, even if the page has been shown
    // again since.
    const quint64 generation = ++m_generation;
    if (brand() && m_publishing.startPosting)
        m_publishing.startPosting(now());
    // The continuations run on the service; they reach the page only while
    // it still stands at this showing.
    QObject* context = publishingContext();
    const QPointer<PostPlanPage> page(this);
    const auto current = [page, generation] { return page && page->m_generation == generation; };
    const auto done = [page, current] {
        if (!current())
            return;
        ++page->m_preparations;
        emit page->prepared();
    };
    // Without a function for the access there is nothing to wait for, and the preparation counts
    // as done at once.
    if (!m_publishing.refreshAccess) {
        done();
        return;
    }
    m_publishing.refreshAccess().then(context, [page, context, current, done] {
        if (!current())
            return;
        const PostPlanPublishing& publishing = page->m_publishing;
        const std::optional<kelvast::publish::PublishAccess> access =
            publishing.access ? publishing.access() : std::nullopt;
        // Without permission to post, neither job states nor uploads are asked for, but the
        // preparation still ends with prepared.
        if (!access || !access->allowed || !publishing.syncJobStates || !publishing.resumeUploads) {
            done();
            return;
        }
        // The uploads are resumed only after the job states have arrived, and each step first
        // checks that the page still stands at the same showing.
        publishing.syncJobStates().then(context, [page, context, current, done] {
            if (!current())
                return;
            page->m_publishing.resumeUploads().then(context, [done] { done(); });
        });
    });
}

QObject* PostPlanPage::publishingContext() const
{
    // The posting model may be absent while the publishing functions were passed in separately;
    // the plan's object then serves as context.
    return m_posting ? m_posting.object() : m_model.object();
}

void PostPlanPage::openRequestedPost()
{
    // Visibility is tested before takeRequestedPost(), so a hidden page leaves the request alone;
    // showEvent() asks again once the page appears.
    if (!m_model || !m_posting || !isVisible())
        return;
    const std::optional<QUuid> requested = m_posting->takeRequestedPost();
    if (!requested)
        return;
    // The brand is switched before the post is opened, so the views built for that brand are the
    // ones told about it. A post without a brand leaves the choice as it is.
    if (const std::optional<AssignmentEntry> entry = m_model.assignments()->entry(*requested))
        if (entry->assignment.brandID)
            setBrandID(entry->assignment.brandID);
    if (m_openPost == requested) {
        // The same post again: its sheet opens anew if it was closed.
        presentSheet();
        return;
    }
    setOpenPost(requested);
}

void PostPlanPage::presentSheet()
{
    // A sheet that belongs to another post, or to none any more, has to go first. When the open
    // post moves from A to B, the sheet for A is forgotten and disconnected before close(); its
    // finished signal would otherwise clear the open post, which is already B.
    if (m_sheet && (!m_openPost || m_sheetPost != m_openPost)) {
        QDialog* old = m_sheet;
        m_sheet = nullptr;
        m_sheetPost.reset();
        old->disconnect(this);
        old->close();
    }
    // A sheet that already shows the open post stays, so calling this twice opens no second one.
    // An opener may also return null, and then the post stays open without a sheet.
    if (!m_openPost || m_sheet || !m_opener)
        return;
    QDialog* sheet = m_opener(m_model.faces(), m_brands.data(), m_posting.data(), m_exports.data(),
                              PostEditorID{*m_openPost}, window());
    if (!sheet)
        return;
    m_sheet = sheet;
    m_sheetPost = m_openPost;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet != sheet)
            return;
        // Forgotten before the open post is cleared: setOpenPost() calls presentSheet(), which
        // must not find a sheet to close that has just finished.
        m_sheet = nullptr;
        m_sheetPost.reset();
        setOpenPost(std::nullopt);
    });
}

// --- Building ---------------------------------------------------------------

void PostPlanPage::refresh()
{
    refreshPicker();
    refreshModeView(false);
    refreshHeader();
    refreshMessages();
}

void PostPlanPage::refreshPicker()
{
    const QList<BrandProfile> active = m_brands ? m_brands->activeBrands() : QList<BrandProfile>{};
    // With fewer than two active brands no picker is made. One that exists is kept and only hidden
    // below, so it can return when a second brand does.
    if (!m_picker && active.size() < 2)
        return;
    if (!m_picker) {
        m_picker = new QComboBox;
        m_picker->setAccessibleName(QStringLiteral("Marke"));
        m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_picker->setFont(Font::text(13));
        // activated is emitted only when the user chooses an entry, so filling the list or setting
        // the index below never changes the brand.
        connect(m_picker, &QComboBox::activated, this, [this](int index) {
            const QUuid id = m_picker->itemData(index).toUuid();
            if (!id.isNull())
                setBrandID(id);
        });
        m_trailingRow->insertWidget(0, m_picker, 0, Qt::AlignVCenter);
    }
    const QSignalBlocker quiet(m_picker);
    // The list is refilled only if its length, order, an id or a name differs, so an ordinary
    // refresh leaves the entries alone.
    bool same = m_picker->count() == active.size();
    for (qsizetype i = 0; same && i < active.size(); ++i)
        same = m_picker->itemData(int(i)).toUuid() == active[i].id && m_picker->itemText(int(i)) == active[i].name;
    if (!same) {
        m_picker->clear();
        for (const BrandProfile& each : active)
            m_picker->addItem(each.name, each.id);
    }
    // Stays -1, which for the combo box means no selection, if no id was chosen or its brand is
    // not active.
    int selected = -1;
    if (m_brandID)
        for (qsizetype i = 0; i < active.size(); ++i)
            if (active[i].id == *m_brandID)
                selected = int(i);
    m_picker->setCurrentIndex(selected);
    m_picker->setVisible(active.size() >= 2);
}

template <typename View> void PostPlanPage::followOpenPost(View* view)
{
    // Only an opened post is passed on. A view that clears its own selection therefore does not
    // close the sheet; that goes through the sheet's finished signal.
    connect(view, &View::openPostChanged, this, [this, view] {
        if (view->openPost())
            setOpenPost(view->openPost());
    });
}

void PostPlanPage::refreshModeView(bool animated)
{
    const std::optional<BrandProfile> shown = brand();
    const std::optional<QUuid> shownID = shown ? std::optional<QUuid>(shown->id) : std::nullopt;
    m_column->setMaximumWidth(m_mode == PostPlanMode::week ? weekWidth : narrowWidth);
    // The view depends on the brand's id and the mode. If neither has changed, it is kept and
    // merely gets the brand's current data, so renaming a brand does not rebuild it, while
    // switching from week to list does.
    if (m_viewBuilt && m_viewBrand == shownID && m_viewMode == m_mode) {
        // The same brand, perhaps saved since.
        if (shown) {
            if (m_week)
                m_week->setBrand(*shown);
            if (m_list)
                m_list->setBrand(*shown);
            if (m_grid)
                m_grid->setBrand(*shown);
            if (m_navigator)
                m_navigator->setBrand(*shown);
        }
        return;
    }
    m_viewBuilt = true;
    m_viewBrand = shownID;
    m_viewMode = m_mode;
    // At most one of these views exists at a time; deleting a null pointer does nothing. Each
    // pointer is reset at once, because the setters use a null pointer as the sign that a view is
    // not there.
    delete m_noBrand;
    m_noBrand = nullptr;
    delete m_week;
    m_week = nullptr;
    delete m_list;
    m_list = nullptr;
    delete m_grid;
    m_grid = nullptr;
    delete m_navigator.data();

    QWidget* view = nullptr;
    if (!shown) {
        m_noBrand = new EmptyState(QStringLiteral("Noch keine Marke"),
                                   QStringLiteral("Leg unter Marken deine Marke mit ihrem Instagram-Konto an. Dann "
                                                  "plant Claude dafür."),
                                   std::nullopt, nullptr, m_modeHolder);
        view = m_noBrand;
    } else {
        const ExportPreviewSource source = ExportPreviewSource::of(m_exports.data());
        const Clock clock = [this] { return now(); };
        switch (m_mode) {
        case PostPlanMode::week: {
            m_week =
                new PostWeekView(m_model.faces(), m_brands.data(), *shown, m_weekOffset, source, clock, m_modeHolder);
            followOpenPost(m_week);
            view = m_week;
            // The navigator lives in the page bar's item and not in the view, so it is made only
            // for the week; in the other modes the item stays empty.
            if (m_weekItem) {
                m_navigator = new PostWeekNavigator(*shown, m_weekOffset, clock, m_weekItem);
                connect(m_navigator, &PostWeekNavigator::weekOffsetChanged, this, &PostPlanPage::setWeekOffset);
                m_weekItem->layout()->addWidget(m_navigator);
            }
            break;
        }
        case PostPlanMode::grid:
            m_grid = new PostGridView(m_model.faces(), *shown, source, clock, m_modeHolder);
            followOpenPost(m_grid);
            view = m_grid;
            break;
        case PostPlanMode::list:
            m_list = new PostDaysList(m_model.faces(), m_brands.data(), *shown, source, clock, m_modeHolder);
            followOpenPost(m_list);
            view = m_list;
            break;
        }
    }
    m_modeLayout->addWidget(view);
    if (m_weekItem)
        m_weekItem->updateGeometry();
    // The bar's content has just changed with the mode, so the bar is asked to take notice.
    if (PageBarEnvironment* environment = PageBarEnvironment::of(this))
        environment->scheduleChange();
    // The new view fades in with the page spring; reduced motion shows it at once.
    if (animated && !ReduceMotion::isOn()) {
        auto* fade = new QGraphicsOpacityEffect(view);
        fade->setOpacity(0.0);
        view->setGraphicsEffect(fade);
        QPropertyAnimation* animation = motionAnimation(fade, "opacity", 1.0, Motion::smooth);
        const QPointer<QWidget> faded(view);
        // The effect is needed only for the fade; setting none deletes it, so the view is painted
        // directly again. With the view as context, the call is dropped if a mode change deletes
        // the view first.
        connect(animation, &QAbstractAnimation::finished, view, [faded] {
            if (faded)
                faded->setGraphicsEffect(nullptr);
        });
    }
    // A child added to a parent that is already visible starts out hidden, so it has to be shown
    // explicitly.
    view->show();
}

void PostPlanPage::refreshHeader()
{
    // One reading of the services for all three.
    const PostPlanFacts now = facts();
    m_header->setHeadline(PostPlanHeader::planSummary(now));
    m_header->setDetail(PostPlanHeader::postingStatus(now));
    const Action shown = PostPlanHeader::action(now);
    // Kind none hides the button; its other values are still written, so no old label or tooltip
    // remains for the next time it appears.
    m_actionButton->setVisible(shown.kind != Action::Kind::none);
    m_actionButton->setText(shown.label);
    m_actionButton->setEnabled(shown.enabled);
    m_actionButton->setToolTip(shown.help);
    m_actionButton->setAccessibleName(shown.label);
    m_actionButton->updateGeometry();
}

void PostPlanPage::refreshMessages()
{
    const QStringList lines = messageLines();
    const QList<QLabel*> old = messageLabels();
    // All labels are replaced at each call. They are found as direct children of m_messages, which
    // is why the new ones get it as their parent.
    for (QLabel* label : old)
        delete label;
    for (const QString& line : lines) {
        QLabel* label = makeLabel(QString(), Font::text(14), Palette::alert(), m_messages);
        // Plain text is set before the line itself, so characters such as < in a message are shown
        // as written and not read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setText(line);
        m_messageColumn->addWidget(label);
    }
    // Hidden when empty, so the column does not keep a second gap of 24 pixels between the header
    // and the banner.
    m_messages->setVisible(!lines.isEmpty());
}

} // namespace quorvel
