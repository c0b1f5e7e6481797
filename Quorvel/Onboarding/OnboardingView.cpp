/*
 * Runs the onboarding sheet: a fixed frame of header, page area and footer around one exchangeable
 * page. The position is an index into the step list that journey() derives anew each time, and the
 * index just past the last step is the summary. Model signals and setters end in refresh() or
 * refreshFrame(): the first rebuilds the page when the step at the position has changed, the
 * second updates what is already there. Moves go through go(), which stores the welcome choice and
 * holds the user at the library step until a folder exists. finish() is the way out, and later
 * actions run from a timer.
 */
#include "Quorvel/Onboarding/OnboardingView.h"

#include "Quorvel/AppModel/OnboardingRecord.h"
#include "Quorvel/AppModel/SetupJourneyModel.h"
#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/AutomationService/AutomationServerModel.h"
#include "Quorvel/Components/Illustration.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Announce.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/SetupJourney/JourneyRows.h"
#include "Quorvel/TeamViews/TeamOnboardingStep.h"
#include "Quorvel/WindowState/SetupWindowModel.h"
#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"
#include "core/PlatformWords.h"

#include "Quorvel/PublishService/MakerAccountModel.h"
#include "Quorvel/SupportFile/AppNoticesModel.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace detail_OnboardingView {

/// The page's side margins; the transition shifts them.
constexpr int pageMargin = 56;
/// How far a page slides in.
constexpr int slideDistance = 40;

/// The footer: a fixed 76 high, with the hairline along its top edge.
class OnboardingFooter : public QWidget {
public:
    explicit OnboardingFooter(QWidget* parent) : QWidget(parent) { setFixedHeight(76); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Palette::hairline());
    }
};

/// The library folder as the library page proposes it: the folder's name and
/// the drive, where the computer's own disk is "Dieser Rechner".
std::optional<PendingLibrary> proposedLibrary(const std::optional<QString>& folder)
{
    if (!folder)
        return std::nullopt;
    const LibraryLocation location(*folder);
    QString drive = location.driveName;
    // The location names the computer's own disk in the form used inside a sentence, while the
    // page shows the name on its own and needs the other case ending. Both words go through
    // word(), so the comparison uses the same wording as the platform the program runs on. Other
    // drives keep their name.
    if (drive == kelvast::PlatformWords::word(QStringLiteral("diesem Mac")))
        drive = kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
    return PendingLibrary{*folder, location.folderName, drive};
}

} // namespace detail_OnboardingView

using namespace detail_OnboardingView;

OnboardingView::OnboardingView(bool firstRun, const SetupFaces& faces, CardSessionModel* cards,
                               PhonePairingModel* pairing, QWidget* parent)
    : QDialog(parent), m_firstRun(firstRun), m_model(faces), m_cards(cards), m_pairing(pairing)
{
    SetupModel* const model = faces.setup;
    setObjectName(QStringLiteral("onboarding"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Quorvel"));
    setFixedSize(860, 700);
    setFocusPolicy(Qt::StrongFocus);
    Palette::fillWithPaper(this);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, Palette::accent());
    tinted.setColor(QPalette::Link, Palette::accent());
    setPalette(tinted);
    // Has to come before the first showPage(), which puts its content into the scroll area and
    // updates the header and footer widgets made here.
    buildFrame();

    // One value drives the whole change of page: the picture of the old page fades out by as much
    // as the new page fades in. Each part is checked because there may be no picture, and the
    // effects exist only during a transition.
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        if (m_leaving) {
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_leaving->graphicsEffect()))
                effect->setOpacity(1.0 - t);
        }
        if (m_content) {
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect()))
                effect->setOpacity(t);
        }
        if (m_lastTransitionSlides && m_contentLayout) {
            // Moves the content by shifting both margins against each other. Going forward at
            // 0.25, the shift is 30, so the margins are 86 and 26; going back they are 26 and 86.
            // Their sum stays 112, so the text keeps its width and does not wrap anew while
            // sliding.
            const int shift = int(std::lround((1.0 - t) * slideDistance)) * (m_forward ? 1 : -1);
            m_contentLayout->setContentsMargins(pageMargin + shift, 24, pageMargin - shift, 16);
        }
    });
    // Returns the page to its resting state. Setting a null effect also deletes the opacity
    // effect, so the page is painted directly again once it is fully visible.
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        if (m_contentLayout)
            m_contentLayout->setContentsMargins(pageMargin, 24, pageMargin, 16);
        if (m_content)
            m_content->setGraphicsEffect(nullptr);
        if (m_leaving) {
            m_leaving->deleteLater();
            m_leaving = nullptr;
        }
    });

    if (model) {
        if (faces.journey)
            faces.journey->connectJourneyChanges(this, [this] { refresh(); });
        if (faces.account)
            faces.account->connectAccountChanges(this, [this] { refresh(); });
    }
    // Gives the frame a page before the sheet is first shown. appear() builds it again once the
    // stored setup and the proposals have been read.
    showPage(false);
}

OnboardingView::~OnboardingView() = default;

void OnboardingView::showNotices()
{
    AppNoticesModel* notices = m_model.notices();
    const QStringList messages = notices ? notices->notices() : QStringList();
    m_notices->setText(messages.join(QLatin1Char('\n')));
    // Hidden without messages, so that the empty label takes no room in the header.
    m_notices->setVisible(!messages.isEmpty());
}

void OnboardingView::buildFrame()
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Header: "Später" at the trailing end, the trail centred below.
    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(28, 16, 28, 0);
    headerColumn->setSpacing(6);
    auto* laterRow = new QWidget(header);
    laterRow->setFixedHeight(18);
    auto* laterLayout = new QHBoxLayout(laterRow);
    laterLayout->setContentsMargins(0, 0, 0, 0);
    laterLayout->addStretch(1);
    m_later = new LinkButton(QStringLiteral("Später"), false, laterRow);
    m_later->setObjectName(QStringLiteral("later"));
    m_later->setFont(Font::text(13, Font::Weight::semibold));
    m_later->setToolTip(QStringLiteral("Die Einrichtung geht später unter Hilfe › Einrichtung … weiter."));
    connect(m_later, &QAbstractButton::clicked, this, &OnboardingView::finish);
    laterLayout->addWidget(m_later);
    headerColumn->addWidget(laterRow);
    m_trailHolder = new QWidget(header);
    auto* trailRow = new QHBoxLayout(m_trailHolder);
    trailRow->setContentsMargins(0, 0, 0, 0);
    // A click on the trail goes through go() like the buttons do, so the trail cannot be used to
    // jump past a missing library folder.
    m_trail = new TrailView(
        journey().trail(), TrailView::Size::medium, m_position, [this](qsizetype index) { go(index); }, m_trailHolder);
    m_trail->setObjectName(QStringLiteral("trail"));
    trailRow->addStretch(1);
    trailRow->addWidget(m_trail);
    trailRow->addStretch(1);
    headerColumn->addWidget(m_trailHolder);
    // What the start had to tell (a damaged settings file that brought this
    // sheet back, a store kept aside) shows here: behind the sheet, on the
    // today page, nobody would see it until the sheet is done.
    m_notices = makeLabel(QString(), Font::text(12), Palette::ink(), header);
    m_notices->setObjectName(QStringLiteral("startNotices"));
    m_notices->setWordWrap(true);
    m_notices->setTextFormat(Qt::PlainText);
    headerColumn->addWidget(m_notices);
    if (AppNoticesModel* notices = m_model.notices())
        notices->connectNoticeChanges(this, [this] { showNotices(); });
    showNotices();
    stack->addWidget(header);

    // The page: a scroll area that scrolls only when the page is taller.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("page"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page fill the width of the area. Without it the content would keep its own size,
    // and the margins and wrapped lines would not follow the sheet.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    stack->addWidget(m_scroll, 1);

    // Footer.
    auto* footer = new OnboardingFooter(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(28, 0, 28, 0);
    row->setSpacing(16);
    m_back = new SecondaryButton(QStringLiteral("Zurück"), footer);
    m_back->setObjectName(QStringLiteral("back"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { go(m_position - 1); });
    row->addWidget(m_back);
    row->addStretch(1);
    m_counter = makeLabel(QString(), Font::text(12, Font::Weight::semibold), Palette::inkMuted(), footer);
    m_counter->setObjectName(QStringLiteral("counter"));
    // The title's label says the same.
    hideFromAccessibility(m_counter);
    row->addWidget(m_counter);
    row->addStretch(1);
    auto* spinner = new ActivitySpinner(16, footer);
    spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner = spinner;
    row->addWidget(m_spinner);
    m_skip = new LinkButton(QStringLiteral("Überspringen"), false, footer);
    m_skip->setObjectName(QStringLiteral("skip"));
    m_skip->setFont(Font::text(13, Font::Weight::semibold));
    // The step is looked up at the click, since this button outlives the pages. On the summary
    // there is no step and nothing happens.
    connect(m_skip, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<Step> step = currentStep())
            skip(*step);
    });
    row->addWidget(m_skip);
    m_primary = new PrimaryButton(onboarding::plainTitle(), footer);
    m_primary->setObjectName(QStringLiteral("primary"));
    connect(m_primary, &QAbstractButton::clicked, this, &OnboardingView::runPrimary);
    row->addWidget(m_primary);
    stack->addWidget(footer);
}

// ---- state --------------------------------------------------------------------

void OnboardingView::setSetup(const kelvast::WorkSetup& setup)
{
    // An unchanged setup stops here. A changed one can alter the list of steps during a first run,
    // so it needs the full refresh() and not just the frame.
    if (setup == m_setup)
        return;
    m_setup = setup;
    refresh();
}

void OnboardingView::setTeamIntent(TeamIntent intent)
{
    m_teamIntent = intent;
    // The intent affects nothing in the frame, so only the question on the welcome page is
    // updated, and only while it is shown.
    if (TeamOnboardingStep* step = teamStep())
        step->refresh();
}

void OnboardingView::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    refreshFrame();
}

void OnboardingView::setLibrary(const std::optional<PendingLibrary>& library)
{
    if (library == m_library)
        return;
    m_library = library;
    // Updates the frame alone. The call comes from the choice widget in the current body, which
    // has to survive it and already shows the new folder.
    refreshFrame();
}

void OnboardingView::setExportFolder(const std::optional<QString>& folder)
{
    if (folder == m_exportFolder)
        return;
    m_exportFolder = folder;
    refreshFrame();
}

void OnboardingView::setProblem(const std::optional<QString>& problem)
{
    m_problem = problem;
    refreshFrame();
}

// ---- derived ------------------------------------------------------------------

kelvast::SetupJourney OnboardingView::journey() const
{
    SetupJourneyModel* const steps = m_model.journey();
    if (!steps)
        return kelvast::SetupJourney{m_setup.mode(), {}, {}};
    // On a first run the steps follow the choice being made until it is confirmed.
    const bool choosing = m_firstRun && !m_modeConfirmed;
    WorkingModeModel* const working = m_model.workingMode();
    const kelvast::UsageMode mode = choosing || !working ? m_setup.mode() : working->usageMode();
    // A first run states outright whether the mode was chosen; a later run passes nothing and
    // leaves that to the journey model.
    const std::optional<bool> modeChosen = m_firstRun ? std::optional(m_modeConfirmed) : std::nullopt;
    return kelvast::SetupJourney{mode, steps->journeyFacts(modeChosen), steps->setupSkipped()};
}

QList<OnboardingView::Step> OnboardingView::steps() const
{
    return journey().steps();
}

std::optional<OnboardingView::Step> OnboardingView::currentStep() const
{
    const QList<Step> list = steps();
    // With five steps, positions 0 to 4 are steps and position 5 is the summary, for which callers
    // get nothing.
    if (m_position >= 0 && m_position < list.size())
        return list[m_position];
    return std::nullopt;
}

bool OnboardingView::isDone(Step step) const
{
    return journey().isDone(step);
}

OnboardingAction OnboardingView::primaryAction()
{
    const std::optional<Step> step = currentStep();
    if (!step) {
        // The onboarding can be completed from the summary only with a library folder; without one
        // the button is shown but disabled.
        const bool hasLibrary = m_model.places() && !m_model.places()->hasNoLibraryFolder();
        return {QStringLiteral("Los geht’s"), hasLibrary, [self = QPointer(this)] {
                    if (!self)
                        return;
                    self->finish();
                    self->startTeamFollowUp();
                }};
    }
    // The page on show is asked first, because it can hold state of its own, such as a code
    // already copied. If it belongs to another step, a temporary page gives the answer.
    if (m_page && m_page->step() == *step)
        return m_page->primaryAction(*this);
    return makeOnboardingPage(*step)->primaryAction(*this);
}

bool OnboardingView::showsSkip(Step step)
{
    OnboardingAction action;
    if (m_page && m_page->step() == step)
        action = m_page->primaryAction(*this);
    else
        action = makeOnboardingPage(step)->primaryAction(*this);
    // The page on show judges for itself whether it is done; for any other step the journey's
    // facts decide.
    const bool done = m_page && m_page->step() == step ? m_page->isDone(*this) : isDone(step);
    return onboarding::showsSkip(step, done, action.title);
}

QWidget* OnboardingView::stepView() const
{
    if (!m_body)
        return nullptr;
    // Some pages use the step view as their body, others put it into a column, so the body is
    // tested before its children are searched.
    if (m_body->objectName() == QStringLiteral("stepView"))
        return m_body;
    return m_body->findChild<QWidget*>(QStringLiteral("stepView"));
}

TeamOnboardingStep* OnboardingView::teamStep() const
{
    if (!m_body || m_shownStep != Step::welcome)
        return nullptr;
    QWidget* holder = m_body->findChild<QWidget*>(QStringLiteral("teamQuestion"));
    // isHidden() is true only for a widget that is itself hidden. The question is therefore also
    // found before the sheet is on screen, when isVisible() would still be false.
    if (!holder || holder->isHidden())
        return nullptr;
    return holder->findChild<TeamOnboardingStep*>();
}

QList<JourneySummaryRow*> OnboardingView::summaryRows() const
{
    if (!m_summaryRows)
        return {};
    return m_summaryRows->findChildren<JourneySummaryRow*>(Qt::FindDirectChildrenOnly);
}

bool OnboardingView::isTransitioning() const
{
    return m_transition.state() == QAbstractAnimation::Running;
}

// ---- operations ---------------------------------------------------------------

void OnboardingView::go(qsizetype target)
{
    // A target equal to the number of steps is allowed, as that is the summary. This makes next()
    // on the last step lead there, while next() on the summary does nothing.
    if (target < 0 || target > steps().size() || target == m_position)
        return;
    // Leaving the welcome page stores the choice made there.
    if (m_position == 0)
        commitSetup();
    // Read again because storing the choice can change the mode and with it the list. A target
    // that was valid before may now lie past the summary, hence the second check.
    const QList<Step> list = steps();
    if (target > list.size())
        return;
    // Nothing behind the library step is reachable without a library folder.
    const qsizetype library = list.indexOf(Step::library);
    // With the library at index 2 and no folder, a target of 3 ends at 2. From index 2 itself the
    // position does not change, so the page stays. Targets up to the library step, and thus all
    // moves back from there, are not held up.
    if (m_model.places() && m_model.places()->hasNoLibraryFolder() && library >= 0 && library < target) {
        m_forward = true;
        setPosition(library);
        return;
    }
    // Compared before setPosition() overwrites the old position; the result decides from which
    // side the new page slides in.
    m_forward = m_position < target;
    setPosition(target);
}

void OnboardingView::next()
{
    go(m_position + 1);
}

void OnboardingView::skip(Step step)
{
    if (SetupJourneyModel* const steps = m_model.journey()) {
        // Works on a copy of the set, so steps skipped earlier are kept and skipping the same one
        // twice changes nothing. Without a journey model the sheet moves on without a record.
        std::set<Step> skipped = steps->setupSkipped();
        skipped.insert(step);
        // The journey writes the whole set, as sorted raw values, at once.
        steps->setSetupSkipped(skipped);
    }
    next();
}

void OnboardingView::advance(Step step, bool done)
{
    SetupJourneyModel* const steps = m_model.journey();
    // A finished step leaves the skipped set untouched; an unfinished one is recorded just as
    // skip() does it.
    if (!done && steps) {
        std::set<Step> skipped = steps->setupSkipped();
        skipped.insert(step);
        steps->setSetupSkipped(skipped);
    }
    next();
}

void OnboardingView::commitSetup()
{
    // Stored only when it differs, and before the choice counts as confirmed. From then on
    // journey() reads the mode from the working mode model, which has to hold the new value by
    // that time.
    if (WorkingModeModel* working = m_model.workingMode(); working && working->workSetup() != m_setup)
        working->setWorkSetup(m_setup);
    m_modeConfirmed = true;
    refresh();
}

void OnboardingView::finish()
{
    // A first run stores the choice from whichever page it ends on. A later run does so only on
    // the welcome page, since go() has already stored it when that page was left.
    if (m_firstRun || m_position == 0)
        commitSetup();
    OnboardingRecord::setDone();
    if (SetupWindowModel* window = m_model.window())
        window->setShowsSetup(false);
    // accept() closes the sheet, because reject() and the close event are overridden to leave it
    // up.
    accept();
}

void OnboardingView::afterSheetCloses(const std::function<void()>& action)
{
    // The model is the timer's context: the sheet is gone when it fires.
    QObject* context = m_model ? m_model.object() : QCoreApplication::instance();
    // Qt drops the call if the context object is destroyed before the delay is over, so the action
    // does not run after the model is gone.
    QTimer::singleShot(m_followUpDelay, context, action);
}

void OnboardingView::startTeamFollowUp()
{
    if (!m_model)
        return;
    // Someone working alone, or only backing up, has no team to set up, whatever intent was picked
    // before the setup was changed.
    if (m_setup.backupOnly || m_setup.who == kelvast::WorkSetup::Who::alone)
        return;
    if (!m_teamIntent || *m_teamIntent == TeamIntent::later)
        return;
    const bool signedIn = m_model.account() && m_model.account()->accountReading().signedIn();
    SetupSheet sheet = SetupSheet::account();
    // Both intents need an account first, so anyone signed out gets the account sheet. Signed in,
    // joining needs nothing more from here, while any other remaining intent goes on to the sheet
    // for a new team.
    if (*m_teamIntent == TeamIntent::join) {
        if (signedIn)
            return;
    } else if (signedIn) {
        sheet = SetupSheet::newTeam();
    }
    afterSheetCloses([window = SetupWindowPointer(m_model.window()), sheet] {
        if (window)
            window->setSetupSheet(sheet);
    });
}

// ---- pages --------------------------------------------------------------------

void OnboardingView::setPosition(qsizetype position)
{
    if (position == m_position)
        return;
    m_position = position;
    // A problem belongs to the page it arose on and must not appear on the next one.
    m_problem.reset();
    // Animates only once the sheet has appeared and is on screen; otherwise there is no old page
    // that anyone has seen.
    showPage(m_appeared && isVisible());
    announce();
}

void OnboardingView::showPage(bool animate)
{
    const std::optional<Step> step = currentStep();
    // Noted before the page is built, so that a refresh() arriving during the build finds the step
    // already shown and does not start a second build.
    m_shownPosition = m_position;
    m_shownStep = step;
    m_pageShown = true;

    // The old page's picture stays on top while it fades.
    if (animate && m_content) {
        // A picture left by a transition that is still running is dropped, so at most one old page
        // lies on top.
        if (m_leaving)
            m_leaving->deleteLater();
        m_leaving = new QLabel(m_scroll);
        m_leaving->setObjectName(QStringLiteral("leavingPage"));
        // A picture is enough, because the real widgets are taken out of the scroll area further
        // down. It lets mouse clicks through, so the new page can be used while it fades in.
        m_leaving->setPixmap(m_scroll->viewport()->grab());
        m_leaving->setGeometry(m_scroll->viewport()->geometry());
        m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(m_leaving);
        auto* fading = new QGraphicsOpacityEffect(m_leaving);
        fading->setOpacity(1);
        m_leaving->setGraphicsEffect(fading);
        m_leaving->show();
        m_leaving->raise();
    }

    m_page = step ? makeOnboardingPage(*step) : nullptr;
    // These refer to the old summary, which goes away with its page. Clearing the stored journey
    // also makes fillSummaryRows() fill the new rows even if nothing has changed.
    m_summaryJourney.reset();
    m_summaryRows = nullptr;
    m_summaryLine = nullptr;

    // Made without a parent; setWidget() below hands it over to the scroll area, which owns it
    // from then on.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pageContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(pageMargin, 24, pageMargin, 16);
    column->setSpacing(20);
    const kelvast::SetupJourney now = journey();
    const bool claudeRunning = m_model.automationServer() && m_model.automationServer()->automationServer().running;
    m_illustration = nullptr;
    if (const std::optional<Illustration> picture = onboarding::illustration(step, claudeRunning)) {
        m_illustration = new IllustrationView(*picture, 96, content);
        column->addWidget(m_illustration, 0, Qt::AlignLeft);
    }
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    QFont titleFont = Font::text(30, 650.0);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    m_title = makeLabel(onboarding::pageTitle(step, now.isComplete()), titleFont, Palette::ink(), content);
    m_title->setObjectName(QStringLiteral("title"));
    // Every title fits the page's width on one line.
    m_title->setWordWrap(false);
    titleRow->addWidget(m_title, 0, Qt::AlignBaseline);
    m_pill =
        new StatusPill(QStringLiteral("Erledigt"), StatusPill::Style::ok, QStringLiteral("checkmark"), false, content);
    m_pill->setObjectName(QStringLiteral("done"));
    titleRow->addWidget(m_pill, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    // A page without its model gives no body; the title, the problem row and the footer are still
    // built.
    m_body = step ? (m_page ? m_page->makeBody(*this, content) : nullptr) : makeSummaryBody(content);
    if (m_body)
        column->addWidget(m_body);
    auto* problemRow = new QWidget(content);
    problemRow->setObjectName(QStringLiteral("problemRow"));
    auto* problemLine = new QHBoxLayout(problemRow);
    problemLine->setContentsMargins(0, 0, 0, 0);
    problemLine->setSpacing(6);
    auto* problemSymbol = new QLabel(problemRow);
    problemSymbol->setPixmap(
        Symbols::icon(QStringLiteral("exclamationmark.triangle.fill"), Palette::alert(), 13).pixmap(13, 13));
    problemLine->addWidget(problemSymbol, 0, Qt::AlignTop);
    m_problemLabel = makeLabel(QString(), Font::text(13), Palette::alert(), problemRow);
    m_problemLabel->setObjectName(QStringLiteral("problem"));
    m_problemLabel->setWordWrap(true);
    problemLine->addWidget(m_problemLabel, 1);
    column->addWidget(problemRow);
    column->addStretch(1);

    // setWidget() would delete the old page at once, yet the click that led here may come from a
    // button inside it. Taking it out first and deleting it later lets that handler return.
    QWidget* old = m_scroll->takeWidget();
    m_content = content;
    m_contentLayout = column;
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(0);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // Fills in what was created empty or visible by default, such as the problem row and the pill.
    // It needs the new page, title and body in place.
    refreshFrame();

    // Stopping does not emit finished(), so its clean-up does not run. The branch below therefore
    // removes the picture itself when nothing is to be animated.
    m_transition.stop();
    if (!animate) {
        if (m_leaving) {
            m_leaving->deleteLater();
            m_leaving = nullptr;
        }
        return;
    }
    // The new page fades in; it slides in from the side it comes from, or
    // only fades under reduce motion.
    const Curve curve = Motion::pick(Motion::smooth);
    m_lastTransitionMs = curve.durationMs;
    m_lastTransitionSlides = !ReduceMotion::isOn();
    // The start values are set before the animation runs, so the page does not flash up at full
    // strength first. Going forward it begins with margins of 96 and 16, going back with 16 and
    // 96.
    auto* effect = new QGraphicsOpacityEffect(content);
    effect->setOpacity(0);
    content->setGraphicsEffect(effect);
    if (m_lastTransitionSlides) {
        const int shift = slideDistance * (m_forward ? 1 : -1);
        column->setContentsMargins(pageMargin + shift, 24, pageMargin - shift, 16);
    }
    Motion::run(m_transition, curve);
}

QWidget* OnboardingView::makeSummaryBody(QWidget* parent)
{
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("summary"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    m_summaryLine = new JourneyLine(QString(), body);
    column->addWidget(m_summaryLine);
    m_summaryRows = new QWidget(body);
    m_summaryRows->setObjectName(QStringLiteral("summaryRows"));
    m_summaryRows->setMaximumWidth(560);
    auto* rows = new QVBoxLayout(m_summaryRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(m_summaryRows);
    // Needs both the line and the row holder, which it finds through the members set above.
    fillSummaryRows();
    return body;
}

void OnboardingView::fillSummaryRows()
{
    if (!m_summaryRows)
        return;
    const kelvast::SetupJourney now = journey();
    // The rows are rebuilt only when the journey differs from the one they show. refreshFrame()
    // calls this on every update, and rebuilding each time would replace rows the user is just
    // clicking.
    if (m_summaryJourney == now)
        return;
    m_summaryJourney = now;
    m_summaryLine->setText(onboarding::summaryLine(now.isComplete()));
    auto* rows = static_cast<QVBoxLayout*>(m_summaryRows->layout());
    // A row may be the one whose click runs right now.
    emptyLayout(rows, HeldWidgets::releasedLater);
    const QList<Step> list = now.steps();
    for (qsizetype index = 0; index < list.size(); ++index) {
        const Step step = list[index];
        // The row's index is also the step's position in the sheet, so a click can pass it
        // straight to go().
        auto* row = new JourneySummaryRow(
            onboarding::summaryLabel(step), now.state(step),
            [self = QPointer(this), index] {
                if (self)
                    self->go(index);
            },
            m_summaryRows);
        row->setProperty("step", kelvast::toString(step));
        rows->addWidget(row);
        // Qt does not show a child added to a parent that is already visible. On the first fill
        // the holder is not visible yet, and the rows appear along with it.
        if (m_summaryRows->isVisible())
            row->show();
    }
}

void OnboardingView::refresh()
{
    // Building or updating a page can set off model signals that lead back here; the flag keeps
    // such a call from starting a second pass inside the first.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // A page that no longer matches the steps (the list shrank or grew under
    // it) is built again; the position stays.
    if (!m_pageShown || currentStep() != m_shownStep)
        showPage(false);
    else
        refreshFrame();
    m_refreshing = false;
}

void OnboardingView::refreshFrame()
{
    const kelvast::SetupJourney now = journey();
    const QList<Step> list = now.steps();
    const std::optional<Step> step = currentStep();
    const bool hasLibrary = m_model.places() && !m_model.places()->hasNoLibraryFolder();

    // Leaving early is possible only with a library folder. Escape checks this button's
    // visibility, so it follows the same rule.
    m_later->setVisible(hasLibrary);
    // The position can lie beyond a list that has just become shorter, so it is capped at the
    // summary's index. The width allows 88 for each step plus 60, which gives 500 for five steps.
    m_trail->setTrail(now.trail(), std::min<qsizetype>(m_position, list.size()));
    m_trail->setMaximumWidth(int(88 * list.size() + 60));
    m_trailHolder->updateGeometry();

    // The page updates itself first, because the pill, the skip button and the primary button
    // below are all worked out from its state.
    if (m_page)
        m_page->refresh(*this);
    if (m_title) {
        m_title->setText(onboarding::pageTitle(step, now.isComplete()));
        m_title->setAccessibleName(onboarding::accessibilityTitle(step, m_position, list.size(), now.isComplete()));
    }
    const bool done = step && m_page && m_page->isDone(*this);
    if (m_pill)
        m_pill->setVisible(step && *step != Step::welcome && done);
    if (m_illustration) {
        const bool claudeRunning = m_model.automationServer() && m_model.automationServer()->automationServer().running;
        m_illustration->setVisible(onboarding::illustration(step, claudeRunning).has_value());
    }
    if (!step)
        fillSummaryRows();
    if (m_problemLabel) {
        m_problemLabel->parentWidget()->setVisible(m_problem.has_value());
        m_problemLabel->setText(m_problem.value_or(QString()));
    }

    m_back->setVisible(m_position > 0);
    m_counter->setText(onboarding::counterText(step.has_value(), m_position, list.size()));
    m_spinner->setVisible(m_busy);
    const OnboardingAction action = primaryAction();
    m_skip->setVisible(step && onboarding::showsSkip(*step, done, action.title));
    m_primary->setText(action.title);
    m_primary->updateGeometry();
    // The busy state overrides what the page allows, so no second request can be started by the
    // button while one is under way.
    m_primary->setEnabled(action.isEnabled && !m_busy);
}

void OnboardingView::runPrimary()
{
    if (m_busy)
        return;
    // Asks for a new action instead of keeping the one from the last refresh, so the click acts on
    // the current state. The local copy keeps the callable alive even if running it replaces the
    // page that made it.
    const OnboardingAction action = primaryAction();
    if (action.isEnabled && action.perform)
        action.perform();
}

void OnboardingView::announce()
{
    const kelvast::SetupJourney now = journey();
    // Speaks the same text that refreshFrame() gives the title as its accessible name.
    Announce::text(this,
                   onboarding::accessibilityTitle(currentStep(), m_position, now.steps().size(), now.isComplete()));
}

// ---- appearance, keys, closing -------------------------------------------------

void OnboardingView::appear()
{
    WorkingModeModel* const working = m_model.workingMode();
    // Without the working mode there is no stored setup to read, and the page built by the
    // constructor stays.
    if (!working)
        return;
    setFocus(Qt::OtherFocusReason);
    // The focus is used once, also on a first run, which starts on the welcome page.
    SetupWindowModel* window = m_model.window();
    const std::optional<Step> focus = window ? window->takeSetupFocus() : std::nullopt;
    m_setup = working->workSetup();
    const LibraryReadingsModel* library = m_model.library();
    const WorkflowReadingsModel* workflow = m_model.workflow();
    m_library = proposedLibrary(library ? library->folder() : std::nullopt);
    m_exportFolder = workflow ? workflow->exportFolder() : std::nullopt;
    // This is only a proposal. It differs from the folder in use, which is none, so the exports
    // page offers to take it instead of just moving on.
    if (!m_exportFolder)
        m_exportFolder = SetupChoices::suggestedExportFolder();
    if (!m_firstRun) {
        m_modeConfirmed = true;
        const kelvast::SetupJourney now = journey();
        const QList<Step> list = now.steps();
        std::optional<Step> target = focus;
        if (!target)
            target = now.next();
        const qsizetype index = target ? list.indexOf(*target) : -1;
        // A later run opens at the requested step, else at the next one the journey names. A step
        // missing from the list, or none at all, leads to the summary. The position is set
        // directly, so the sheet opens there without sliding or announcing.
        m_position = index >= 0 ? index : list.size();
    }
    showPage(false);
    // The brand page needs the Instagram connections as they are now.
    if (BrandSetupModel* brands = m_model.brands())
        brands->refreshAccess();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window returns.
    // Running appear() then would throw the user back to the starting position and discard unsaved
    // proposals.
    if (event->spontaneous())
        return;
    appear();
    m_appeared = true;
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the sheet only when the focused child left them unused.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            if (m_position > 0) {
                go(m_position - 1);
                event->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_primary->isVisible() && m_primary->isEnabled())
                runPrimary();
            // Accepted even when the primary button is disabled, so that QDialog does not go on to
            // look for a default button to press.
            event->accept();
            return;
        case Qt::Key_Escape:
            if (m_later->isVisible())
                finish();
            // Accepted even if the sheet may not be left yet; the key then simply has no effect.
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void OnboardingView::closeEvent(QCloseEvent* event)
{
    // The sheet ends only through "Später" or its last page.
    event->ignore();
}

void OnboardingView::reject()
{
    // Escape and the window's close leave the sheet up.
}

} // namespace quorvel
