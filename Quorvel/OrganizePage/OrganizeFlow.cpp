/*
 * Turns a finished library survey into the organize page: a head, a target card, step cards, an
 * optional habit hint and a guide, with a foldable details area below. Survey, template, protected
 * paths and library are inputs to a derivation on a background task, and its result is stored and
 * drawn by render(). Progress on steps, set-up state and the last cleanup live in the flow itself,
 * so changing them redraws without deriving again. render() rebuilds the whole body and then the
 * page bar, while the details area sits outside the body and keeps its state. The wizard and the
 * undo work through the page model and come back through callbacks guarded by QPointer.
 */
#include "Quorvel/OrganizePage/OrganizeFlow.h"

#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizePage/OrganizeGuideView.h"
#include "Quorvel/OrganizePage/OrganizeMonitor.h"
#include "Quorvel/OrganizePage/OrganizeStepCard.h"
#include "Quorvel/OrganizePage/OrganizeSummary.h"
#include "Quorvel/OrganizePage/OrganizeTargetCard.h"
#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Surfaces/Panels.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "library/OrganizeCatalogs.h"
#include "library/OrganizeScanner.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_organizeflow {

/// The row that opens and closes "Alle Einzelheiten".
class DetailsButton : public QAbstractButton {
public:
    // Lays out chevron, title and description as child widgets. Each of them is made transparent
    // for mouse events, so a click on the text or the glyph lands on the button itself and
    // clicked() fires across the full row.
    explicit DetailsButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("organizeDetailsToggle"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Alle Einzelheiten"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(8);
        m_chevron = new SymbolGlyph(QStringLiteral("chevron.right"), 10, Palette::inkFaint(), QSize(14, 14), this);
        row->addWidget(m_chevron);
        QLabel* title = makeLabel(QStringLiteral("Alle Einzelheiten"), Font::text(13, Font::Weight::semibold),
                                  Palette::ink(), this);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(title);
        QLabel* detail = makeLabel(QStringLiteral("Wo liegt was, Datenmüll, jeder Ordner, Anleitung"), Font::text(12),
                                   Palette::inkMuted(), this);
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(detail);
        row->addStretch(1);
        m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Swaps the glyph only. The button isn't checkable and holds no open state;
    // OrganizeFlow::m_showsDetails is the state, and setShowsDetails() keeps the two in step.
    void setOpen(bool open)
    {
        m_chevron->set(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), Palette::inkFaint());
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is required for the class to
    // be created. It can stay empty because the child widgets paint everything there is to see.
    void paintEvent(QPaintEvent*) override {}

private:
    SymbolGlyph* m_chevron;
};

// Builds the row for an undo message and returns it, handing the text label out through the second
// parameter. The label belongs to the returned row, so the caller's pointer is valid only as long
// as that row lives; render() clears it before each rebuild. The label pointer must not be null,
// since it is written unconditionally.
QWidget* undoLine(const QString& text, QLabel** label, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolGlyph(QStringLiteral("arrow.uturn.backward"), 12, Palette::ok(), QSize(16, 16), line));
    *label = makeLabel(text, Font::text(13, Font::Weight::semibold), Palette::ok(), line);
    (*label)->setObjectName(QStringLiteral("organizeUndoMessage"));
    (*label)->setWordWrap(true);
    row->addWidget(*label, 1);
    return line;
}

/// What the wizard uses of the application: the model's own stores.
OrganizeWizard::Services wizardServices(OrganizePageModel& model)
{
    // The lambdas below hold a plain pointer to the model, so the model has to outlive any use of
    // these services. Readings are fetched anew at each call, so a backup drive or cloud
    // connection that comes or goes while the wizard is open is noticed; cloudNotes, in contrast,
    // is taken once, when the services are put together.
    OrganizeWizard::Services services;
    OrganizePageModel* road = &model;
    services.newRun = [road] { return road->newCleanupRun(); };
    services.mirror = [road]() -> std::optional<QString> {
        const OrganizeReadings readings = road->organizeReadings();
        // Both conditions count: a known backup folder whose backup is not available at the moment
        // yields no mirror.
        if (readings.backupAvailable && readings.backupFolder)
            return readings.backupFolder;
        return std::nullopt;
    };
    services.cloudConnected = [road] { return road->organizeReadings().cloudConnected; };
    services.cloudNotes = model.organizeCloud().cloudOnlyNotes;
    services.planner = &OrganizeWizard::Services::plan;
    services.record = [road](const kelvast::OrganizeCleanup::Outcome& run, int score) {
        road->recordCleanup(run, score);
    };
    services.followUp = [road](const kelvast::OrganizeRelocation& relocation) { road->followRelocation(relocation); };
    services.runningEditors = [] { return OrganizeCleanupLog::runningMediaEditors(); };
    return services;
}

} // namespace detail_organizeflow

using namespace detail_organizeflow;

// Builds the parts that stay for the flow's whole life: the waiting line, the details area and a
// stretch below them. The body is missing at first; it appears once the first derivation has
// arrived. A null model is allowed and leaves out the history connection and the last cleanup.
OrganizeFlow::OrganizeFlow(OrganizePageModel* model, Inputs inputs, QWidget* parent)
    : QWidget(parent), m_model(model), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("organizeFlow"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(24);
    m_waiting = makeLabel(QStringLiteral("Wertet die Prüfung aus …"), Font::text(12), Palette::inkMuted(), this);
    m_waiting->setObjectName(QStringLiteral("organizeFlowWaiting"));
    m_column->addWidget(m_waiting);

    // "Alle Einzelheiten" stays through every new rendering of the rest.
    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("organizeDetails"));
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 16, 0, 0);
    details->setSpacing(16);
    auto* rule = new QWidget(m_details);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette colours = rule->palette();
    colours.setColor(QPalette::Window, Palette::hairline());
    rule->setPalette(colours);
    details->addWidget(rule);
    auto* toggle = new DetailsButton(m_details);
    m_detailsButton = toggle;
    // The flag is toggled by setShowsDetails(), which also updates the chevron, so a call from
    // code and a click take the same path.
    connect(toggle, &QAbstractButton::clicked, this, [this] { setShowsDetails(!m_showsDetails); });
    details->addWidget(toggle);
    m_column->addWidget(m_details);
    m_column->addStretch(1);

    // Remembers when the first survey was finished, so that a later setSurvey() with the same time
    // is not taken for a new check and keeps the ticked steps.
    if (m_inputs.survey)
        m_finished = m_inputs.survey->finished;
    // Has to come before the first rendering, because the undo button is offered only when a last
    // cleanup is known.
    loadLastCleanup();
    if (m_model)
        m_model->connectOrganizeChanges(this, [this](OrganizeChange change) {
            // Only history changes matter here, and only when set up: the history is shown by the
            // monitor, which buildHead() creates in that state alone.
            if (change != OrganizeChange::history)
                return;
            if (m_inputs.isSetUp)
                render();
        });
    // The watches setting appears in the head in both states, so this redraws whether or not the
    // page is set up.
    OrganizeSettings::connectChanges(this, [this](OrganizeSettings::Setting setting) {
        if (setting == OrganizeSettings::Setting::watches)
            render();
    });
    recompute();
}

OrganizeFlow::~OrganizeFlow()
{
    // The wizard is a child of the window, not of this flow, so Qt's parent ownership would leave
    // it open after the flow is gone.
    if (m_wizard)
        m_wizard->deleteLater();
}

// ---- inputs ---------------------------------------------------------------------

void OrganizeFlow::setSurvey(std::shared_ptr<const Survey> survey)
{
    // A null survey is ignored rather than clearing the page. Handing in the same object again
    // does nothing, as the comparison is by pointer.
    if (!survey || survey == m_inputs.survey)
        return;
    // Copied before the move on the next line, after which the parameter is empty.
    const QDateTime finished = survey->finished;
    m_inputs.survey = std::move(survey);
    // Progress is dropped only for a check with another finish time. A new survey object carrying
    // the same time replaces the data but leaves done and opened steps as they were.
    if (finished != m_finished) {
        m_finished = finished;
        resetProgress();
    }
    if (m_results)
        m_results->setSurvey(m_inputs.survey);
    recompute();
}

// Sets the template without a signal, for a value that comes from the host; chooseTemplate() is
// the variant that reports a choice.
void OrganizeFlow::setTemplateID(TemplateID id)
{
    if (id == m_inputs.templateID)
        return;
    // Stored before the details view is told. If that view signals the change back,
    // chooseTemplate() finds the id already current and returns, so no loop arises.
    m_inputs.templateID = id;
    if (m_results) {
        m_results->setTemplateID(id);
        m_results->setTemplate(kelvast::OrganizeTemplate::of(id));
    }
    recompute();
}

void OrganizeFlow::setProtectedPaths(const QStringList& paths)
{
    if (paths == m_inputs.protectedPaths)
        return;
    m_inputs.protectedPaths = paths;
    if (m_results)
        m_results->setProtectedPaths(paths);
    recompute();
}

void OrganizeFlow::setLibrary(const std::optional<QString>& library)
{
    if (library == m_inputs.library)
        return;
    m_inputs.library = library;
    if (m_results)
        m_results->setLibrary(library);
    recompute();
}

// Renders directly instead of recomputing, since the derivation doesn't take the set-up state as
// an input.
void OrganizeFlow::setSetUp(bool isSetUp)
{
    if (isSetUp == m_inputs.isSetUp)
        return;
    m_inputs.isSetUp = isSetUp;
    render();
}

// Common path for choices made on the target card, in the details view and in the wizard. The
// signal goes out after the new id is stored, so a host that answers with setTemplateID() of the
// same id causes no second derivation.
void OrganizeFlow::chooseTemplate(TemplateID id)
{
    if (id == m_inputs.templateID)
        return;
    setTemplateID(id);
    emit templateIDChanged(id);
}

// ---- derived values ---------------------------------------------------------------

OrganizeFlow::Derived OrganizeFlow::derive(const Survey& survey, TemplateID templateId,
                                           const QStringList& protectedPaths, const std::optional<QString>& library)
{
    // Runs on the background task started by recompute(), so it works on its arguments alone and
    // must not touch widgets or members of a flow.
    Derived derived;
    derived.values = OrganizeResults::derive(survey, templateId, protectedPaths, library);
    // Habits are no tasks to tick off. They stay out of the numbered steps and the done count;
    // render() shows the first one as a hint instead.
    for (const Step& step : derived.values.strategy.steps) {
        if (step.kind != Step::Kind::habit)
            derived.steps.append(step);
    }
    // The guide receives names only for catalogs that pass the fits() test and for which
    // catalogName() finds a name; the others are skipped without a placeholder.
    for (const kelvast::OrganizeCatalog& catalog : survey.catalogs) {
        if (!kelvast::OrganizeCatalogs::fits(catalog.folder))
            continue;
        if (std::optional<QString> name = catalogName(catalog))
            derived.catalogNames.append(*name);
    }
    derived.guide =
        kelvast::OrganizeGuide::make(templateId, derived.values.strategy.primary.value_or(QStringLiteral("SSD")),
                                     derived.values.layout.library(), derived.catalogNames, false);
    return derived;
}

// Replaces the strategy's headline when the score is high but work remains. A score of 90 with 2
// steps gives "Fast sauber."; 90 with no steps, or 84 with 2, keeps the strategy's own sentence.
QString OrganizeFlow::headline(const kelvast::OrganizeStrategy& strategy, qsizetype steps)
{
    if (strategy.score >= 85 && steps > 0)
        return QStringLiteral("Fast sauber.");
    return strategy.headline;
}

// Returns the first protected path below the drive, relative to it. For drive "/Volumes/A",
// "/Volumes/A/Fotos" gives "Fotos". The slash in the prefix keeps "/Volumes/AB/Fotos" from
// matching, and the size check skips "/Volumes/A/", which would leave an empty name. For "/", the
// path "/Users/x" gives "Users/x".
std::optional<QString> OrganizeFlow::protectedFolder(const QStringList& protectedPaths, const QString& drive)
{
    // The file system's root keeps its single "/".
    const QString prefix = drive == QLatin1String("/") ? drive : drive + QLatin1Char('/');
    for (const QString& path : protectedPaths) {
        if (path.startsWith(prefix) && path.size() > prefix.size())
            return path.mid(prefix.size());
    }
    return std::nullopt;
}

// Puts back the slash that a path relative to the root has lost: "Users/x" on "/" is shown as
// "/Users/x". On another drive the relative folder stays as it is.
QString OrganizeFlow::shownOnDrive(const QString& folder, const QString& drive)
{
    return drive == QLatin1String("/") ? drive + folder : folder;
}

// Changes only lines that equal the library folder exactly. The other lines, and the whole tree
// when the layout has no library, come straight from the layout.
QStringList OrganizeFlow::targetTree(const kelvast::OrganizeLayout& layout, const QString& drive)
{
    QStringList tree = layout.tree();
    if (const std::optional<QString>& library = layout.library())
        for (QString& line : tree)
            if (line == *library)
                line = shownOnDrive(line, drive);
    return tree;
}

// Takes the third piece of the path: "/Volumes/Foto/Kataloge/2020" splits into Volumes, Foto,
// Kataloge, 2020 and gives "Kataloge". Empty pieces are skipped, so the leading slash doesn't
// shift the count. "/Volumes/Foto" has just two pieces and falls back to the first stem; without a
// stem there is no name.
std::optional<QString> OrganizeFlow::catalogName(const kelvast::OrganizeCatalog& catalog)
{
    const QStringList pieces = catalog.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() > 2)
        return pieces.at(2);
    const QStringList stems = catalog.stems();
    if (stems.isEmpty())
        return std::nullopt;
    return stems.constFirst();
}

// Searches from the top of the list, so a step skipped earlier comes up again before later ones.
// No value means that every step is done, or that there are none.
std::optional<QString> OrganizeFlow::firstOpen(const QList<Step>& steps, const QSet<QString>& done)
{
    for (const Step& step : steps) {
        if (!done.contains(step.id()))
            return step.id();
    }
    return std::nullopt;
}

// Starts a derivation for the current inputs; without a survey there is nothing to derive and the
// waiting line stays. A previous result remains on show until the new one arrives.
void OrganizeFlow::recompute()
{
    if (!m_inputs.survey)
        return;
    // Each start gets a higher number, and take() accepts only the latest. If two quick changes
    // start runs 4 and 5, the result of 4 is dropped even when it arrives last.
    const quint64 generation = ++m_generation;
    const QPointer<OrganizeFlow> flow(this);
    // The task gets its own copies of the inputs, and the shared pointer keeps the survey alive
    // even if setSurvey() replaces it meanwhile.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [survey = m_inputs.survey, templateId = m_inputs.templateID, protectedPaths = m_inputs.protectedPaths,
         library = m_inputs.library] {
            return std::make_shared<const Derived>(derive(*survey, templateId, protectedPaths, library));
        },
        [flow, generation](std::shared_ptr<const Derived> derived) {
            if (flow)
                flow->take(std::move(derived), generation);
        });
}

// Creates widgets through render(), so it has to run on the GUI thread. derivedChanged() is
// emitted last, so a listener already finds the new cards.
void OrganizeFlow::take(std::shared_ptr<const Derived> derived, quint64 generation)
{
    if (generation != m_generation)
        return;
    m_derived = std::move(derived);
    m_shownGeneration = generation;
    render();
    emit derivedChanged();
}

// m_open has three states. Absent means that the user has chosen nothing, and the first undone
// step is open; an empty string means that all cards are closed; otherwise it is the id of the
// open step.
std::optional<QString> OrganizeFlow::shownOpen() const
{
    if (m_open)
        return m_open->isEmpty() ? std::nullopt : m_open;
    if (!m_derived)
        return std::nullopt;
    return firstOpen(m_derived->steps, m_done);
}

// ---- rendering ----------------------------------------------------------------------

void OrganizeFlow::render()
{
    // Callers may ask for a rendering at any time; before the first result this does nothing, and
    // take() catches up later with the state as it is then.
    if (!m_derived)
        return;
    m_waiting->hide();
    // The old body is kept until the new one is in place. Rendering is often triggered by a card
    // inside that body, for example through toggleOpen(), so deleting it at once would destroy the
    // widget whose callback is still running.
    QWidget* old = m_body;
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("organizeFlowBody"));
    // These point into the old body, and several are created only in some states. Without the
    // reset, a monitor, guide or count label that isn't rebuilt would leave a dangling pointer.
    m_summary = nullptr;
    m_setUpButton = nullptr;
    m_monitor = nullptr;
    m_cards.clear();
    m_doneCount = nullptr;
    m_habit = nullptr;
    m_guide = nullptr;
    m_undoLabel = nullptr;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    column->addWidget(buildHead(m_body));

    const kelvast::OrganizeStrategy& strategy = m_derived->values.strategy;
    OrganizeTargetCard::Fields target;
    target.layout = kelvast::OrganizeTemplate::of(m_inputs.templateID);
    // Without a primary place the layout is the one on the file system's root.
    target.tree = targetTree(m_derived->values.layout, strategy.primaryID.value_or(QStringLiteral("/")));
    target.templateID = m_inputs.templateID;
    target.recommended = strategy.recommended;
    target.drive = strategy.primary;
    // With a protected folder on the primary place, the card names that existing folder as the
    // library; otherwise the field stays unset.
    if (strategy.primaryID)
        if (const std::optional<QString> folder = protectedFolder(m_inputs.protectedPaths, *strategy.primaryID))
            target.library = shownOnDrive(*folder, *strategy.primaryID);
    target.onTemplate = [this](TemplateID id) { chooseTemplate(id); };
    m_target = new OrganizeTargetCard(std::move(target), m_body);
    column->addWidget(m_target);

    if (!m_derived->steps.isEmpty())
        column->addWidget(buildSteps(m_body));

    // Looks through the full strategy, as derive() has already taken habits out of the steps. The
    // break leaves it at one hint, even if the strategy holds several habits.
    for (const Step& step : strategy.steps) {
        if (step.kind != Step::Kind::habit)
            continue;
        auto* hint = new QWidget(m_body);
        auto* row = new QHBoxLayout(hint);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new SymbolGlyph(QStringLiteral("arrow.triangle.2.circlepath"), 11, Palette::inkMuted(),
                                       QSize(14, 14), hint),
                       0, Qt::AlignTop);
        m_habit = makeLabel(step.detail, Font::text(12), Palette::inkMuted(), hint);
        m_habit->setObjectName(QStringLiteral("organizeHabit"));
        m_habit->setWordWrap(true);
        row->addWidget(m_habit, 1);
        column->addWidget(hint);
        break;
    }

    // Once set up, the guide is handed to the monitor in buildHead() instead.
    if (!m_inputs.isSetUp) {
        m_guide = new OrganizeGuideView(m_derived->guide, false, m_body);
        column->addWidget(m_guide);
    }

    // Inserted in front of the details area rather than appended, which keeps the order on the
    // page and leaves the details untouched by a rendering.
    m_column->insertWidget(m_column->indexOf(m_details), m_body);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // Bar buttons depend on the same steps, set-up state and last cleanup, so a rendering always
    // ends by bringing the bar up to date.
    refreshBar();
}

// Gives the monitor when set up, and otherwise the summary with the set-up button and, after an
// undo, its message. Needs m_derived and a survey, which render() ensures: a derived result exists
// only after a survey was set, and setSurvey() never clears it.
QWidget* OrganizeFlow::buildHead(QWidget* parent)
{
    const kelvast::OrganizeStrategy& strategy = m_derived->values.strategy;
    if (m_inputs.isSetUp) {
        OrganizeMonitor::Fields fields;
        fields.strategy = strategy;
        fields.survey = *m_inputs.survey;
        fields.watches = OrganizeSettings::watches();
        fields.guide = m_derived->guide;
        fields.undoMessage = m_undoMessage;
        // After a successful undo the message takes the place of the offer, until a new cleanup
        // clears it in wizardFinished().
        fields.canUndo = m_lastCleanup.has_value() && !m_undoMessage;
        // Without a model the history, news, cloud and backup fields keep their defaults, and the
        // monitor is still built.
        if (m_model) {
            fields.history = m_model->organizeHistory();
            fields.news = m_model->organizeNews();
            const OrganizeReadings readings = m_model->organizeReadings();
            fields.cloudOpen = readings.cloudOpenMoves;
            fields.cloudConnected = readings.cloudConnected;
            fields.cloudProblem = readings.cloudProblem;
            if (readings.backupFolder)
                fields.backup = QFileInfo(*readings.backupFolder).fileName();
            fields.backupOnline = readings.backupAvailable;
            fields.cloud = m_model->organizeCloud();
        }
        // The three actions open the same wizard and differ only in the page it starts on.
        fields.onCleanUp = [this] { openWizard(OrganizeWizard::Step::overview); };
        fields.onChangeTemplate = [this] { openWizard(OrganizeWizard::Step::template_); };
        fields.onSetUpAgain = [this] { openWizard(OrganizeWizard::Step::intro); };
        fields.onUndo = [this] { undoLastCleanup(); };
        m_monitor = new OrganizeMonitor(std::move(fields), parent);
        return m_monitor;
    }
    auto* head = new QWidget(parent);
    auto* column = new QVBoxLayout(head);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    OrganizeSummary::Fields summary;
    summary.score = strategy.score;
    summary.headline = headline(strategy, m_derived->steps.size());
    summary.open = int(m_derived->steps.size());
    summary.checked = m_inputs.survey->finished;
    summary.watches = OrganizeSettings::watches();
    summary.isMonitoring = false;
    m_setUpButton = new PrimaryButton(QStringLiteral("Einrichten und aufräumen …"));
    m_setUpButton->setObjectName(QStringLiteral("organizeFlowSetUp"));
    m_setUpButton->setToolTip(QStringLiteral("Vorlage wählen, dann zieht alles an seinen Platz: Bibliothek, Kataloge, ")
                              + kelvast::PlatformWords::word(QStringLiteral("Mac"))
                              + QStringLiteral(", Datenmüll. In einem Rutsch, jeder Teil lässt sich abwählen."));
    connect(m_setUpButton, &QAbstractButton::clicked, this, [this] { openWizard(OrganizeWizard::Step::intro); });
    summary.action = m_setUpButton;
    m_summary = new OrganizeSummary(std::move(summary), head);
    column->addWidget(m_summary);
    if (m_undoMessage)
        column->addWidget(undoLine(*m_undoMessage, &m_undoLabel, head));
    return head;
}

QWidget* OrganizeFlow::buildSteps(QWidget* parent)
{
    const QList<Step>& steps = m_derived->steps;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<QString> open = shownOpen();
    for (qsizetype index = 0; index < steps.size(); ++index) {
        const Step& step = steps.at(index);
        // The id is copied for the lambdas below, because the step is a reference into m_derived,
        // which the next result replaces.
        const QString id = step.id();
        OrganizeStepCard::Fields fields;
        fields.number = int(index) + 1;
        fields.step = step;
        fields.places = m_inputs.survey->places;
        fields.primary = m_derived->values.strategy.primaryID;
        fields.byHand = false;
        fields.isDone = m_done.contains(id);
        // Compares an optional with the id, so with no open step the result is false for each
        // card.
        fields.isOpen = open == id;
        fields.isLast = index == steps.size() - 1;
        fields.onToggleOpen = [this, id] { toggleOpen(id); };
        fields.onDone = [this, id] { markDone(id); };
        fields.onReopen = [this, id] { reopen(id); };
        // Without a host that creates folders the card offers no button that does nothing.
        if (m_inputs.onCreateStructure)
            fields.onCreateStructure = [this] {
                // Asked again at the click, since the inputs and the derived values are read at
                // that moment and not when the card was built.
                if (m_inputs.onCreateStructure && m_derived)
                    m_inputs.onCreateStructure(m_derived->values.strategy.primaryID);
            };
        fields.shown = 6;
        auto* card = new OrganizeStepCard(std::move(fields), content);
        m_cards.append(card);
        column->addWidget(card);
    }
    // Counts over the current steps instead of taking the size of m_done, which may still hold ids
    // that another template or library no longer yields. With 3 ids stored, 2 of them among 5
    // current steps, the label reads "2 von 5 erledigt"; at 0 there is no label.
    qsizetype doneCount = 0;
    for (const Step& step : steps)
        doneCount += m_done.contains(step.id()) ? 1 : 0;
    if (doneCount >= 1) {
        m_doneCount = makeLabel(kelvast::GermanFormat::number(doneCount) + QStringLiteral(" von ")
                                    + kelvast::GermanFormat::number(steps.size()) + QStringLiteral(" erledigt"),
                                Font::figures(12), Palette::inkMuted());
        m_doneCount->setObjectName(QStringLiteral("organizeDoneCount"));
    }
    auto* panel = new PanelCard(QStringLiteral("Schritte"), std::nullopt, content, m_doneCount, parent);
    panel->setObjectName(QStringLiteral("organizeSteps"));
    return panel;
}

void OrganizeFlow::refreshBar()
{
    // The contribution is built anew each time, so button pointers from before a call must not be
    // kept. When set up there is none, as the monitor carries the undo itself.
    delete m_bar;
    m_bar = nullptr;
    m_checklistButton = nullptr;
    m_undoButton = nullptr;
    if (m_inputs.isSetUp || !m_derived)
        return;
    m_bar = new PageBarContribution(this);
    QWidget* checklist = nullptr;
    if (!m_derived->steps.isEmpty()) {
        m_checklistButton = new PageBarButton(QStringLiteral("Checkliste"));
        m_checklistButton->setObjectName(QStringLiteral("organizeChecklist"));
        m_checklistButton->setIcon(Symbols::icon(QStringLiteral("doc.on.clipboard"), Palette::inkMuted(), 16));
        m_checklistButton->setToolTip(
            QStringLiteral("Alle Schritte mit Pfaden als Text kopieren, zum Abhaken in Notizen"));
        connect(m_checklistButton, &QAbstractButton::clicked, this, &OrganizeFlow::copyChecklist);
        checklist = m_checklistButton;
    }
    // Both keys are added on each pass and in this order, with a null widget where the button does
    // not apply.
    m_bar->addItem(QStringLiteral("checkliste"), checklist);
    QWidget* undo = nullptr;
    if (m_lastCleanup && !m_undoMessage) {
        m_undoButton = new PageBarButton(QStringLiteral("Rückgängig"));
        m_undoButton->setObjectName(QStringLiteral("organizeFlowUndo"));
        m_undoButton->setIcon(Symbols::icon(QStringLiteral("arrow.uturn.backward"), Palette::inkMuted(), 16));
        m_undoButton->setToolTip(QStringLiteral("Letztes Aufräumen rückgängig: holt aus dem Papierkorb zurück und "
                                                "verschiebt Ordner zurück, solange der Papierkorb nicht geleert ist."));
        // Stays visible but disabled while an undo is running; the rendering at its end builds a
        // fresh button with the flag cleared.
        m_undoButton->setEnabled(!m_undoing);
        connect(m_undoButton, &QAbstractButton::clicked, this, &OrganizeFlow::undoLastCleanup);
        undo = m_undoButton;
    }
    m_bar->addItem(QStringLiteral("rueckgaengig"), undo);
}

// ---- operations ---------------------------------------------------------------------

void OrganizeFlow::toggleOpen(const QString& id)
{
    // Reads m_open itself rather than through shownOpen(), with the same default. If step "a" is
    // open by default, a click on it stores an empty string and closes all cards; a second click
    // finds the empty string different from "a" and opens it again.
    const std::optional<QString> current =
        m_open ? m_open : (m_derived ? firstOpen(m_derived->steps, m_done) : std::nullopt);
    m_open = current == id ? QString() : id;
    render();
}

void OrganizeFlow::markDone(const QString& id)
{
    m_done.insert(id);
    // Evaluated after the insert, so the step just done is no longer a candidate. With steps a, b,
    // c and c done first, a opens next; after the last one the empty string closes all cards
    // instead of returning to the default.
    const std::optional<QString> next = m_derived ? firstOpen(m_derived->steps, m_done) : std::nullopt;
    m_open = next.value_or(QString());
    render();
}

// Opens the step explicitly, because an earlier undone step would otherwise be the default one.
void OrganizeFlow::reopen(const QString& id)
{
    m_done.remove(id);
    m_open = id;
    render();
}

void OrganizeFlow::copyChecklist()
{
    // The button may be there although the host gave no copy action; the click then has no effect.
    if (!m_derived || !m_inputs.onCopy)
        return;
    m_inputs.onCopy(OrganizeResults::checklist(m_derived->values, kelvast::OrganizeTemplate::of(m_inputs.templateID)));
}

// Runs asynchronously. The flag set here turns away a second request, from the bar or the monitor,
// until the first has finished.
void OrganizeFlow::undoLastCleanup()
{
    if (!m_lastCleanup || m_undoing || !m_model)
        return;
    m_undoing = true;
    refreshBar();
    const QPointer<OrganizeFlow> flow(this);
    kelvast::whenFinished(this, m_model->undoCleanup(*m_lastCleanup, m_inputs.access, m_inputs.library),
                          [flow](const QFuture<std::optional<QString>>& future) {
                              // The page can be closed while folders are still being moved back,
                              // so the flow is checked before any member is touched.
                              if (!flow)
                                  return;
                              flow->m_undoing = false;
                              // A cancelled future carries no result, and asking it for one would
                              // be invalid; it is treated like a missing message.
                              const std::optional<QString> message =
                                  future.resultCount() > 0 ? future.result() : std::nullopt;
                              // Only a message counts as a completed undo: it removes the stored
                              // cleanup and tells the host. Without one, the cleanup is kept and
                              // the rendering below offers the undo again.
                              if (message) {
                                  flow->m_undoMessage = message;
                                  flow->m_lastCleanup.reset();
                                  if (flow->m_inputs.onCleaned)
                                      flow->m_inputs.onCleaned();
                              }
                              flow->render();
                          });
}

void OrganizeFlow::wizardFinished()
{
    if (m_inputs.onSetUp)
        m_inputs.onSetUp();
    // Set here directly, so the page switches to the monitor even if the host does not answer
    // onSetUp with setSetUp(). The new cleanup is then loaded and the old undo message cleared
    // before render(), since together they decide whether an undo is offered.
    m_inputs.isSetUp = true;
    loadLastCleanup();
    m_undoMessage.reset();
    if (m_inputs.onCleaned)
        m_inputs.onCleaned();
    render();
    if (m_body)
        fadeWidget(m_body, 0, 1);
}

// Does not redraw by itself; setSurvey() calls it just before recompute(), whose result brings the
// rendering. Clearing m_open to absent, not to an empty string, lets the first step open by
// default again.
void OrganizeFlow::resetProgress()
{
    m_done.clear();
    m_open.reset();
}

void OrganizeFlow::setShowsDetails(bool shows)
{
    if (shows == m_showsDetails)
        return;
    m_showsDetails = shows;
    static_cast<DetailsButton*>(m_detailsButton)->setOpen(shows);
    // The details view is created at the first opening and then kept, so its cost arises only when
    // wanted and later openings find it as it was left. The setters above pass changed inputs on
    // to it while it is hidden.
    if (shows && !m_results && m_inputs.survey) {
        // The template callback is left empty because the choice arrives through the
        // templateIDChanged signal connected below; handling both would report it twice.
        m_results = new OrganizeResults(
            m_inputs.survey, kelvast::OrganizeTemplate::of(m_inputs.templateID), m_inputs.templateID,
            m_inputs.detailTab, [](TemplateID) {}, m_inputs.onCreateStructure, m_inputs.onCopy, m_inputs.protectedPaths,
            m_inputs.library, m_details);
        m_results->setObjectName(QStringLiteral("organizeResults"));
        connect(m_results, &OrganizeResults::templateIDChanged, this, [this](TemplateID id) { chooseTemplate(id); });
        connect(m_results, &OrganizeResults::tabChanged, this, [this](OrganizeTab tab) {
            m_inputs.detailTab = tab;
            emit detailTabChanged(tab);
        });
        static_cast<QVBoxLayout*>(m_details->layout())->addWidget(m_results);
    }
    if (m_results) {
        if (shows) {
            m_results->show();
            fadeWidget(m_results, 0, 1);
        } else {
            // Hidden only once the fade has ended, and only if the details are still closed by
            // then: someone who opens them again during the fade keeps them visible.
            fadeWidget(m_results, 1, 0, [results = QPointer<OrganizeResults>(m_results), this] {
                if (results && !m_showsDetails)
                    results->hide();
            });
        }
    }
}

void OrganizeFlow::openWizard(OrganizeWizard::Step start)
{
    // Allows one wizard at a time and requires a finished derivation, because the drive and the
    // recommendation are taken from it.
    if (m_wizard || !m_model || !m_inputs.survey || !m_derived)
        return;
    OrganizeWizard::Inputs inputs;
    inputs.survey = m_inputs.survey;
    inputs.drive = m_derived->values.strategy.primary;
    inputs.recommended = m_derived->values.strategy.recommended;
    inputs.templateID = m_inputs.templateID;
    inputs.protectedPaths = m_inputs.protectedPaths;
    inputs.library = m_inputs.library;
    inputs.access = m_inputs.access;
    // The wizard belongs to the window and can call back after this flow is gone, hence the
    // guarded pointer.
    const QPointer<OrganizeFlow> flow(this);
    inputs.onFinished = [flow] {
        if (flow)
            flow->wizardFinished();
    };
    inputs.start = start;
    // From here on the wizard works with the inputs moved into it, a copy of what the flow held at
    // opening; later changes to the flow's inputs are not passed to it.
    m_wizard = new OrganizeWizard(std::move(inputs), detail_organizeflow::wizardServices(*m_model), window());
    m_wizard->setWindowModality(Qt::WindowModal);
    m_wizard->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_wizard, &QDialog::finished, m_wizard, &QObject::deleteLater);
    connect(m_wizard, &OrganizeWizard::templateIDChanged, this, [this](TemplateID id) { chooseTemplate(id); });
    m_wizard->open();
}

// Replaces the stored cleanup, where no value withdraws the undo offer, and redraws so that the
// bar or monitor follows.
void OrganizeFlow::setLastCleanup(std::optional<kelvast::OrganizeCleanup::Outcome> outcome)
{
    m_lastCleanup = std::move(outcome);
    render();
}

void OrganizeFlow::loadLastCleanup()
{
    // Cleared first, so that without a model no earlier cleanup remains on offer. Doesn't redraw;
    // the callers do that once their other state is set.
    m_lastCleanup.reset();
    if (!m_model)
        return;
    m_lastCleanup = m_model->lastCleanup();
}

} // namespace quorvel
