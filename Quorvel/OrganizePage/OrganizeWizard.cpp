/*
 * Runs a modal sheet of four steps around one run model. present() swaps the step view, while
 * refreshHeader() and refreshButtons() derive the title and the button row from the step and the
 * model's state, again after each model signal they are connected to. A new plan passes through
 * two asynchronous stages in replan(), the notes and then the planner, before store() puts it into
 * the model; a request number and a closed flag drop late answers. startRun() hands control to the
 * model, whose completion callback reports the outcome and moves on to the last step.
 */
#include "Quorvel/OrganizePage/OrganizeWizard.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizePage/OrganizeWizardDone.h"
#include "Quorvel/OrganizePage/OrganizeWizardIntro.h"
#include "Quorvel/OrganizePage/OrganizeWizardOverview.h"
#include "Quorvel/OrganizePage/OrganizeWizardTemplate.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "library/OrganizeCatalogs.h"
#include "library/OrganizeStrategy.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvel {

using Step = OrganizeWizard::Step;

namespace detail_organizewizard {

// Brings a path into one comparable form: cleaned of "..", double and trailing slashes, then fully
// encoded. libraryName() compares prefixes of these strings, so both sides have to come through
// here.
QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded);
}

// Empty parts are skipped, so a leading slash does not shift the indexes: "/a/b/c" and "a/b/c"
// both give a, b, c.
QStringList pieces(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace detail_organizewizard

using namespace detail_organizewizard;

// ---- the veil over a step coming in ----------------------------------------------

StepVeil::StepVeil(QWidget* parent) : QWidget(parent)
{
    // The veil lies on top of the step, so without this it would swallow clicks until the fade
    // ends.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StepVeil::setStrength(double strength)
{
    // An animated value that runs past its end would otherwise ask for an opacity below 0.
    m_strength = std::clamp(strength, 0.0, 1.0);
    update();
}

void StepVeil::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::withOpacity(Palette::paper(), m_strength));
}

// ---- step indicator --------------------------------------------------------------

OrganizeStepIndicator::OrganizeStepIndicator(int step, QWidget* parent)
    : QWidget(parent), m_step(step), m_from(step), m_position(step)
{
    m_animation = new QVariantAnimation(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // m_position is a fractional step index. Going from 0 to 2, a progress of 0.5 puts it at
        // 1.0.
        m_position = m_from + (m_step - m_from) * value.toDouble();
        update();
    });
    setAccessibleName(accessibleText(step));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QList<OrganizeStepIndicator::Capsule> OrganizeStepIndicator::capsules(int step)
{
    QList<Capsule> capsules;
    // Step 1 gives the widths 8, 22, 8, 8 with the first two filled. This is the settled state;
    // shownWidths() covers the way between two steps.
    for (int i = 0; i < count; ++i)
        capsules.append(Capsule{i == step ? 22.0 : 8.0, i <= step});
    return capsules;
}

QString OrganizeStepIndicator::accessibleText(int step)
{
    return QStringLiteral("Schritt ") + QString::number(step + 1) + QStringLiteral(" von ") + QString::number(count);
}

void OrganizeStepIndicator::setStep(int step)
{
    if (step == m_step)
        return;
    // Starts from the position drawn now, not from the old step, so a change in the middle of an
    // animation does not jump.
    m_from = m_position;
    m_step = step;
    setAccessibleName(accessibleText(step));
    if (ReduceMotion::isOn()) {
        // The animation is stopped before the position is set, because a further tick would
        // overwrite it.
        m_animation->stop();
        m_position = step;
        update();
        return;
    }
    Motion::run(*m_animation, Motion::pick(Motion::gentle), 0.0, 1.0);
}

QList<double> OrganizeStepIndicator::shownWidths() const
{
    QList<double> widths;
    // A capsule grows as the position comes within one step of it. At position 0.5 the first two
    // are 15 wide and the others 8; the sum of 46 is the same as at rest, so the row does not
    // shift between steps.
    for (int i = 0; i < count; ++i)
        widths.append(8.0 + 14.0 * std::max(0.0, 1.0 - std::abs(m_position - i)));
    return widths;
}

QSize OrganizeStepIndicator::sizeHint() const
{
    // One wide capsule, three narrow ones and three gaps: 22 + 24 + 18 = 64. The widths and the
    // gap of 6 are repeated in shownWidths() and paintEvent() and must agree with them.
    return QSize(22 + 8 * (count - 1) + 6 * (count - 1), 12);
}

void OrganizeStepIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<double> widths = shownWidths();
    double total = 6.0 * (count - 1);
    for (double width : widths)
        total += width;
    double x = (width() - total) / 2;
    const double y = (height() - 4) / 2.0;
    for (int i = 0; i < count; ++i) {
        // The half step makes a capsule change colour midway: the second turns to ink once the
        // position reaches 0.5.
        painter.setBrush(i <= m_position + 0.5 ? Palette::ink() : Palette::rule());
        painter.drawRoundedRect(QRectF(x, y, widths[i], 4), 2, 2);
        x += widths[i] + 6;
    }
}

// ---- services --------------------------------------------------------------------

OrganizeWizard::Planned OrganizeWizard::Services::plan(const Survey& survey, TemplateID templateId,
                                                       const QStringList& protectedPaths,
                                                       const std::optional<QString>& library,
                                                       const QList<Action>& notes)
{
    // Static and built from its arguments alone, so it can run on a worker without touching the
    // sheet. replan() uses it when the services bring no planner.
    Planned planned;
    planned.plan = kelvast::OrganizeCleanup::plan(survey, templateId, protectedPaths, library, notes);
    planned.score = kelvast::OrganizeStrategy::make(survey.places, survey.duplicates, templateId, protectedPaths,
                                                    library, survey.strays, survey.library, survey.catalogs)
                        .score;
    return planned;
}

// ---- the sheet -------------------------------------------------------------------

std::optional<Step> OrganizeWizard::stepFromRaw(int raw)
{
    // The cast below does not check its value, so the bounds must follow the enumerators of Step.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return Step(raw);
}

OrganizeWizard::OrganizeWizard(Inputs inputs, Services services, QWidget* parent)
    : QDialog(parent), m_inputs(std::move(inputs)), m_services(std::move(services))
{
    // The run factory is the one service that has to be there; the sheet tests the others before
    // it calls them.
    Q_ASSERT(m_services.newRun);
    // An empty survey stands in for a missing one, because the code below dereferences the pointer
    // without asking.
    if (!m_inputs.survey)
        m_inputs.survey = std::make_shared<const Survey>();
    m_model = m_services.newRun();
    m_step = m_inputs.start;
    setObjectName(QStringLiteral("organizeWizard"));
    setWindowTitle(QStringLiteral("Ordnen einrichten"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    // The sheet's colours are pinned to paper and ink, and child widgets inherit them, so the
    // desktop's own palette does not show through.
    QPalette light = palette();
    light.setColor(QPalette::Window, Palette::paper());
    light.setColor(QPalette::Base, Palette::paper());
    light.setColor(QPalette::WindowText, Palette::ink());
    light.setColor(QPalette::Text, Palette::ink());
    setPalette(light);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(20);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The text stays empty until present() at the end of the constructor calls refreshHeader().
    m_title = makeLabel(QString(), Font::text(30, 650.0), Palette::ink(), this);
    m_title->setObjectName(QStringLiteral("organizeWizardTitle"));
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    header->addStretch();
    m_indicator = new OrganizeStepIndicator(int(m_step), this);
    header->addWidget(m_indicator, 0, Qt::AlignVCenter);
    column->addLayout(header);
    m_viewSlot = new QVBoxLayout;
    m_viewSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_viewSlot, 1);

    // The whole row is built once. refreshButtons() then shows the buttons that fit the step, so
    // their connections last as long as the sheet.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_back = new LinkButton(QStringLiteral("Zurück"), false, this);
    m_cancel = new LinkButton(QStringLiteral("Abbrechen"), false, this);
    m_next = new PrimaryButton(QStringLiteral("Weiter"), this);
    m_start = new PrimaryButton(QStringLiteral("Einrichten und aufräumen"), this);
    m_start->setObjectName(QStringLiteral("organizeStart"));
    m_start->setToolTip(QStringLiteral("Verschiebt und räumt auf, wie die Übersicht es zeigt"));
    m_monitor = new PrimaryButton(QStringLiteral("Zur Überwachung"), this);
    m_running = new QWidget(this);
    auto* running = new QHBoxLayout(m_running);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(8);
    running->addWidget(new ActivitySpinner(12, m_running));
    running->addWidget(makeLabel(QStringLiteral("Läuft …"), Font::text(12), Palette::inkMuted(), m_running));
    buttons->addWidget(m_back);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_running);
    buttons->addWidget(m_next);
    buttons->addWidget(m_start);
    buttons->addWidget(m_monitor);
    column->addLayout(buttons);

    connect(m_cancel, &QAbstractButton::clicked, this, &OrganizeWizard::cancel);
    // The target depends on the step at the time of the click. The check for a run repeats the
    // rule by which refreshButtons() hides this button.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_step == Step::template_)
            go(Step::intro);
        else if (m_step == Step::overview && !m_model->isRunning())
            go(Step::template_);
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (m_step == Step::intro)
            go(Step::template_);
        else if (m_step == Step::template_)
            go(Step::overview);
    });
    connect(m_start, &QAbstractButton::clicked, this, &OrganizeWizard::startRun);
    connect(m_monitor, &QAbstractButton::clicked, this, &OrganizeWizard::finish);

    // The signals in this list must share one signature, since the loop variable has a single
    // type. They all lead to the same refresh, so their order does not matter.
    OrganizeRunModel* model = m_model.get();
    for (auto signal :
         {&OrganizeRunModel::planChanged, &OrganizeRunModel::chosenChanged, &OrganizeRunModel::excludedChanged,
          &OrganizeRunModel::isRunningChanged, &OrganizeRunModel::resultChanged, &OrganizeRunModel::mirrorChanged,
          &OrganizeRunModel::followsCloudChanged})
        connect(model, signal, this, [this] {
            refreshHeader();
            refreshButtons();
        });
    // Linux tells no one when a program starts or quits: while the overview
    // shows, the editing programs are read again every two seconds.
    m_editorPoll.setInterval(editorPollMs);
    // Both parts are refreshed: the start button depends on the running programs through
    // canStartNow(), and the overview shows them.
    connect(&m_editorPoll, &QTimer::timeout, this, [this] {
        refreshButtons();
        if (OrganizeWizardOverview* shown = overview())
            shown->refreshEditors();
    });
    // Has to come last: it uses the title, the indicator, the view slot, the buttons and the model
    // made above.
    present(m_step, false);
}

OrganizeWizard::~OrganizeWizard()
{
    m_closed = true;
}

void OrganizeWizard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

void OrganizeWizard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for example after being hidden. The model's settings
    // and the first plan belong to the first time.
    if (m_prepared)
        return;
    m_prepared = true;
    prepare();
}

void OrganizeWizard::prepare()
{
    m_closed = false;
    // The constructor already shows the start step, so this takes effect only when the step was
    // changed before the sheet was first shown.
    if (m_step != m_inputs.start)
        present(m_inputs.start, false);
    // A service that was not given counts as no backup folder here and as not connected below.
    m_model->setMirror(m_services.mirror ? m_services.mirror() : std::nullopt);
    const bool follows = m_services.cloudConnected && m_services.cloudConnected();
    if (follows != m_model->followsCloud())
        m_model->setFollowsCloud(follows);
    QStringList volumes;
    // Places of other kinds are left out; the model is told the roots of drives only.
    for (const kelvast::OrganizePlace& place : m_inputs.survey->places)
        if (place.kind == kelvast::OrganizePlace::Kind::drive)
            volumes.append(place.root);
    m_model->setVolumes(volumes);
    replan();
}

void OrganizeWizard::setTemplateID(TemplateID id)
{
    // Also ends the round trip with the template step: its choice comes in here, templateIDChanged
    // goes back to it, and a repeated report of the same template stops at this line. For that the
    // new value must be stored before the signal is emitted.
    if (id == m_inputs.templateID)
        return;
    m_inputs.templateID = id;
    emit templateIDChanged(id);
    replan();
}

void OrganizeWizard::replan()
{
    // The plan of a run that started or ended stays as it is.
    if (m_model->isRunning() || m_model->result())
        return;
    // Takes a new number, which makes earlier requests stale. The values are copied next, so a
    // later change to the inputs cannot mix into this request.
    const quint64 request = ++m_request;
    const TemplateID templateId = m_inputs.templateID;
    const QStringList protectedPaths = m_inputs.protectedPaths;
    const std::optional<QString> library = m_inputs.library;
    const std::shared_ptr<const Survey> survey = m_inputs.survey;
    const Planner planner = m_services.planner ? m_services.planner : Planner(&Services::plan);
    const QPointer<OrganizeWizard> self(this);
    // Without a library or a notes service, a finished future with an empty list stands in, so
    // both cases take the same path below.
    QFuture<QList<Action>> notes =
        m_services.cloudNotes && library ? m_services.cloudNotes(library) : QtFuture::makeReadyFuture(QList<Action>());
    kelvast::whenFinished(
        this, notes,
        [self, request, templateId, protectedPaths, library, survey, planner](const QFuture<QList<Action>>& done) {
            // Checks that the sheet exists, is open and has not asked again. If request 3 is
            // waiting when a new template makes it 4, the answer to 3 finds 3 != 4 and is dropped.
            if (!self || self->m_closed || request != self->m_request)
                return;
            QList<Action> found;
            try {
                // result() may be read only if the future delivered something, and it rethrows an
                // exception stored in it. In either case the notes stay empty and planning goes
                // on.
                if (!done.isCanceled() && done.resultCount() > 0)
                    found = done.result();
            } catch (const std::exception& error) {
                // Without the notes the plan is made all the same.
                qWarning("Die Notizen für OneDrive konnten nicht gelesen werden: %s", error.what());
            }
            // The planner works on copies and on the shared, constant survey, which the lambda
            // keeps alive even if the sheet goes away meanwhile.
            kelvast::runDetachedThen(
                self.data(), kelvast::TaskPriority::userInitiated,
                [planner, survey, templateId, protectedPaths, library, found] {
                    return planner(*survey, templateId, protectedPaths, library, found);
                },
                [self, request](const Planned& planned) {
                    // Asked a second time because the sheet may have closed, or another template
                    // may have been chosen, while the planner worked.
                    if (!self || self->m_closed || request != self->m_request)
                        return;
                    self->store(planned);
                });
        });
}

void OrganizeWizard::store(const Planned& planned)
{
    // A run may have started since replan() asked the same question, and its plan must not be
    // replaced underneath it.
    if (m_model->isRunning() || m_model->result())
        return;
    m_model->setPlan(planned.plan);
    if (planned.score != m_model->startScore())
        m_model->setStartScore(planned.score);
    // Exclusions were made against the previous plan, so they are dropped along with it.
    m_model->setExcluded({});
    ++m_storedPlans;
}

void OrganizeWizard::setConfirmed(bool confirmed)
{
    // Stops the echo between the sheet and the overview, which report the confirmation to each
    // other.
    if (confirmed == m_confirmed)
        return;
    m_confirmed = confirmed;
    if (OrganizeWizardOverview* shown = overview())
        shown->setConfirmed(confirmed);
    refreshButtons();
}

// ---- derived ---------------------------------------------------------------------

std::optional<QString> OrganizeWizard::libraryName(const std::optional<QString>& library,
                                                   const QList<kelvast::OrganizePlace>& places)
{
    if (!library || library->isEmpty())
        return std::nullopt;
    const QString path = fileUrl(*library);
    for (const kelvast::OrganizePlace& place : places) {
        // A library on a place of this kind has no name to give, even if the path matches.
        if (place.kind == kelvast::OrganizePlace::Kind::mac)
            continue;
        QString root = fileUrl(place.root);
        // The closing slash makes the prefix end at a folder border: "/x/disk" must not match
        // "/x/disk2/photos".
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        // A library that is the place's root itself does not count. Its cleaned URL lacks the
        // closing slash and fails the prefix test; for "/" both strings are equal and the length
        // test rejects it.
        if (path.startsWith(root) && path.size() > root.size())
            return QFileInfo(QDir::cleanPath(*library)).fileName();
    }
    return std::nullopt;
}

std::optional<QString> OrganizeWizard::libraryName() const
{
    return libraryName(m_inputs.library, m_inputs.survey->places);
}

QStringList OrganizeWizard::catalogNames(const std::optional<kelvast::OrganizeCleanup::Plan>& plan,
                                         const QList<kelvast::OrganizeCatalog>& catalogs)
{
    QStringList fromPlan;
    if (plan)
        for (const Action& action : plan->catalogs) {
            // Actions without a target have no path to take a name from.
            if (!action.target || action.target->isEmpty())
                continue;
            const QStringList parts = pieces(*action.target);
            // The third part of the path is the name: "a/b/c/d" gives "c". Several targets under
            // the same third part give it once, and shorter paths give none.
            if (parts.size() >= 3 && !fromPlan.contains(parts[2]))
                fromPlan.append(parts[2]);
        }
    // Sorted by code point, so the order does not depend on the system's language.
    std::stable_sort(fromPlan.begin(), fromPlan.end(),
                     [](const QString& a, const QString& b) { return kelvast::unicode::compareCodePoints(a, b) < 0; });
    QStringList names = fromPlan;
    for (const kelvast::OrganizeCatalog& catalog : catalogs) {
        // The survey's catalogs follow the sorted names in their own order, as far as their folder
        // fits.
        if (!kelvast::OrganizeCatalogs::fits(catalog.folder))
            continue;
        const QStringList parts = pieces(catalog.folder);
        // A folder with fewer than three parts falls back to the catalog's first stem; if that is
        // empty too, the catalog is left out.
        const QString name = parts.size() >= 3 ? parts[2] : catalog.stems().value(0);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool OrganizeWizard::moved(const std::optional<kelvast::OrganizeRun::Result>& result)
{
    if (!result)
        return true;
    // Counts finished actions only, so a run with no completed move or transfer answers false.
    return std::any_of(result->outcome.done.cbegin(), result->outcome.done.cend(), [](const auto& done) {
        return done.action.kind == Action::Kind::move || done.action.kind == Action::Kind::transfer;
    });
}

kelvast::OrganizeGuide OrganizeWizard::makeGuide() const
{
    // Reads the model as it is now. Called before the result is in, moved() would answer true, so
    // present() builds the guide on entering the last step.
    return kelvast::OrganizeGuide::make(m_inputs.templateID, m_inputs.drive.value_or(QStringLiteral("SSD")),
                                        libraryName(), catalogNames(m_model->plan(), m_inputs.survey->catalogs),
                                        moved(m_model->result()));
}

QString OrganizeWizard::title(Step step, bool running, bool hasResult, const std::optional<QString>& drive)
{
    switch (step) {
    case Step::intro:
        return QStringLiteral("Ordnen einrichten");
    case Step::template_:
        return QStringLiteral("Wie soll es aussehen?");
    case Step::overview:
        // The result is included because it can be there before the sheet has left the overview;
        // the title then does not fall back to the question before the run.
        return running || hasResult ? QStringLiteral("Quorvel räumt auf") : QStringLiteral("Bevor es losgeht");
    case Step::done:
        return drive ? QStringLiteral("Fertig auf „") + *drive + QStringLiteral("“") : QStringLiteral("Fertig");
    }
    return {};
}

bool OrganizeWizard::canStartNow() const
{
    // The cheap checks come first, so the running programs are read only when the rest allows a
    // start. Without that service no program holds the start back.
    if (!m_confirmed || !m_model->canStart())
        return false;
    return !m_services.runningEditors || m_services.runningEditors().isEmpty();
}

// ---- steps -----------------------------------------------------------------------

OrganizeWizardIntro* OrganizeWizard::intro() const
{
    // Gives null while another step is shown, so callers have to test it. The three getters below
    // work the same way.
    return qobject_cast<OrganizeWizardIntro*>(m_view.data());
}

OrganizeWizardOverview* OrganizeWizard::overview() const
{
    return qobject_cast<OrganizeWizardOverview*>(m_view.data());
}

OrganizeWizardTemplate* OrganizeWizard::templateStep() const
{
    return qobject_cast<OrganizeWizardTemplate*>(m_view.data());
}

OrganizeWizardDone* OrganizeWizard::doneStep() const
{
    return qobject_cast<OrganizeWizardDone*>(m_view.data());
}

void OrganizeWizard::go(Step to)
{
    present(to, true);
}

void OrganizeWizard::present(Step step, bool animated)
{
    m_step = step;
    // The old view goes at once and its connections go with it. A handler inside a step view must
    // therefore not call go() directly, as it would delete the object it runs in.
    delete m_view;
    QWidget* view = nullptr;
    switch (step) {
    case Step::intro:
        view = new OrganizeWizardIntro(m_inputs.drive, this);
        break;
    case Step::template_: {
        auto* choice = new OrganizeWizardTemplate(m_inputs.templateID, m_inputs.recommended, libraryName(),
                                                  m_model->plan(), m_inputs.survey->places, this);
        connect(choice, &OrganizeWizardTemplate::templateIDChosen, this, &OrganizeWizard::setTemplateID);
        connect(this, &OrganizeWizard::templateIDChanged, choice, &OrganizeWizardTemplate::setTemplateID);
        // The plan may arrive after this step is already on screen. With the view as context, the
        // connection ends when the view is deleted.
        connect(m_model.get(), &OrganizeRunModel::planChanged, choice,
                [this, choice] { choice->setPlan(m_model->plan()); });
        view = choice;
        break;
    }
    case Step::overview: {
        // The confirmation is kept in the sheet and handed in, because the view is built anew on
        // each visit.
        auto* overview = new OrganizeWizardOverview(*m_model, m_inputs.survey->places, m_inputs.drive, m_confirmed,
                                                    m_services.runningEditors, this);
        connect(overview, &OrganizeWizardOverview::confirmedChanged, this, &OrganizeWizard::setConfirmed);
        view = overview;
        break;
    }
    case Step::done:
        view = new OrganizeWizardDone(
            *m_model, m_inputs.survey->places, m_inputs.access, makeGuide(), [this] { followUndo(); }, this);
        break;
    }
    m_view = view;
    m_viewSlot->addWidget(view, 1);
    // A step change during a fade, or one without animation, removes the earlier veil; its
    // animation is a child and goes with it.
    delete m_veil;
    if (animated) {
        // The step comes in under a veil of the sheet's paper that clears:
        // an opacity effect on the step would draw its scroll areas over
        // what the step before left in the window.
        auto* veil = new StepVeil(this);
        m_veil = veil;
        // The new view gets its place only when the layout runs. Without this the veil would copy
        // a geometry that is not set yet.
        layout()->activate();
        veil->setGeometry(view->geometry());
        veil->show();
        veil->raise();
        auto* fade = new QVariantAnimation(veil);
        connect(fade, &QVariantAnimation::valueChanged, veil, [veil, view](const QVariant& value) {
            // Followed on every tick, in case the layout moves the view during the fade. The plain
            // pointer holds because present() deletes the view and its veil in the same call.
            veil->setGeometry(view->geometry());
            veil->setStrength(1.0 - value.toDouble());
        });
        // Deleting the veil clears m_veil, which is how isFading() learns that the fade is over.
        connect(fade, &QVariantAnimation::finished, veil, &QObject::deleteLater);
        Motion::run(*fade, Motion::pick(Motion::smooth), 0.0, 1.0);
    }
    m_indicator->setStep(int(step));
    if (step == Step::overview)
        m_editorPoll.start();
    else
        m_editorPoll.stop();
    refreshHeader();
    refreshButtons();
    emit stepChanged();
}

void OrganizeWizard::refreshHeader()
{
    const bool running = m_model->isRunning();
    const bool hasResult = m_model->result().has_value();
    m_title->setText(title(m_step, running, hasResult, m_inputs.drive));
    // The step row gives way once a run has begun, since there is no going back through the steps
    // from then on.
    m_indicator->setVisible(m_step != Step::done && !running && !hasResult);
}

void OrganizeWizard::refreshButtons()
{
    const bool running = m_model->isRunning();
    const bool overviewStep = m_step == Step::overview;
    m_back->setVisible(m_step == Step::template_ || (overviewStep && !running));
    m_cancel->setVisible(m_step == Step::intro || m_step == Step::template_ || (overviewStep && !running));
    m_next->setVisible(m_step == Step::intro || m_step == Step::template_);
    m_start->setVisible(overviewStep && !running);
    m_running->setVisible(overviewStep && running);
    m_monitor->setVisible(m_step == Step::done);
    // canStartNow() reads the running programs, so it is asked only while the button shows.
    if (overviewStep && !running)
        m_start->setEnabled(canStartNow());
    // During a run the start button is gone and the programs need no more reading. The timer
    // starts again when present() shows the overview.
    if (overviewStep && running)
        m_editorPoll.stop();
}

QStringList OrganizeWizard::buttonTitles() const
{
    QStringList titles;
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_back), static_cast<QAbstractButton*>(m_cancel),
                                    static_cast<QAbstractButton*>(m_next), static_cast<QAbstractButton*>(m_start),
                                    static_cast<QAbstractButton*>(m_monitor)})
        if (!button->isHidden())
            titles.append(button->text());
    if (!m_running->isHidden())
        titles.append(QStringLiteral("Läuft …"));
    return titles;
}

QAbstractButton* OrganizeWizard::button(const QString& title) const
{
    // Hidden buttons are passed over, and null comes back if no shown button carries the title.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_back), static_cast<QAbstractButton*>(m_cancel),
                                    static_cast<QAbstractButton*>(m_next), static_cast<QAbstractButton*>(m_start),
                                    static_cast<QAbstractButton*>(m_monitor)})
        if (button->text() == title && !button->isHidden())
            return button;
    return nullptr;
}

bool OrganizeWizard::escapeCloses() const
{
    // Tied to the cancel button, so Escape has no effect during a run or on the last step.
    return !m_cancel->isHidden();
}

// ---- run -------------------------------------------------------------------------

void OrganizeWizard::startRun()
{
    // Asked again at the click, because an editing program may have started since the last poll.
    if (!canStartNow())
        return;
    // The history and the follow-up belong to the run, whatever becomes of
    // the sheet meanwhile; only the step change needs the sheet.
    const std::weak_ptr<OrganizeRunModel> weak = m_model;
    const Services services = m_services;
    const std::optional<QString> library = m_inputs.library;
    const QPointer<OrganizeWizard> self(this);
    // The callback is given to the model, so it holds the model weakly; a strong pointer stored
    // there would keep the model alive through itself. The services are copied, so it can use them
    // without the sheet.
    m_model->start(m_inputs.protectedPaths, library, m_inputs.access, [weak, services, library, self] {
        const std::shared_ptr<OrganizeRunModel> model = weak.lock();
        if (model && model->result()) {
            // The score from before the run is passed on, the one store() put into the model.
            if (services.record)
                services.record(model->result()->outcome, model->startScore());
        }
        if (model && services.followUp)
            services.followUp(model->relocation(library));
        if (self)
            self->go(Step::done);
    });
    refreshHeader();
    refreshButtons();
}

void OrganizeWizard::followUndo()
{
    // Uses the same relocation as after the run, reversed: a reference carried from A to B goes
    // back from B to A.
    if (m_services.followUp)
        m_services.followUp(m_model->relocation(m_inputs.library).inverse());
}

void OrganizeWizard::finish()
{
    // Called before done(), while the sheet is still open. The flag then makes replan()'s pending
    // answers drop out.
    if (m_inputs.onFinished)
        m_inputs.onFinished();
    m_closed = true;
    done(QDialog::Accepted);
}

void OrganizeWizard::cancel()
{
    if (m_model->isRunning())
        return;
    m_closed = true;
    // Makes plans still being computed stale, in addition to the closed flag.
    ++m_request;
    done(QDialog::Rejected);
}

void OrganizeWizard::reject()
{
    // QDialog's own ways of rejecting end up here and follow the same rule as Escape. cancel()
    // closes through done(), so it does not come back to this method.
    if (escapeCloses())
        cancel();
}

void OrganizeWizard::defaultAction()
{
    // The overview is left out on purpose: there the key does nothing.
    if (m_step == Step::intro || m_step == Step::template_)
        m_next->click();
    else if (m_step == Step::done)
        m_monitor->click();
}

void OrganizeWizard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The event is accepted even when the sheet stays open, so QDialog does not handle Escape
        // a second time.
        if (escapeCloses())
            cancel();
        event->accept();
        return;
    }
    // True for no modifier or the keypad one alone, which Enter on the number pad carries.
    // Shift+Return, for one, goes on to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() | Qt::KeypadModifier) == Qt::KeypadModifier) {
        // No key starts the run: only a click on its button does.
        defaultAction();
        // Accepting it in every step also keeps QDialog from pressing a default button, which on
        // the overview could be the start button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OrganizeWizard::closeEvent(QCloseEvent* event)
{
    // A run cannot be called off from the sheet.
    if (m_model->isRunning()) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing the window on the last step counts as finishing, so onFinished runs there too; on
    // earlier steps it cancels.
    if (m_step == Step::done)
        finish();
    else
        cancel();
}

} // namespace quorvel
