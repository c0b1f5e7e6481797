/*
 * Runs the page that surveys the place where the library lies and shows what came back. scan()
 * starts the survey on a pool thread, and its reports and result return to the GUI thread as
 * showProgress() and showSurvey(). The first result creates the flow between header and cloud
 * section; later results are fed into the same flow. m_stop marks a running survey and m_survey
 * the last finished one, and both decide what is visible. The stored set-up lives in the defaults,
 * where markSetUp() writes it and stand() reads it back.
 */
#include "Quorvel/KelvastApp/PendingPages.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizePage/OrganizeCloudSection.h"
#include "Quorvel/OrganizePage/OrganizeFlow.h"
#include "Quorvel/OrganizePage/OrganizeResults.h"
#include "Quorvel/OrganizePage/OrganizeStandView.h"
#include "Quorvel/OrganizePage/OrganizeWizard.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "platform/Clipboard.h"
#include "platform/Defaults.h"
#include "platform/VolumeIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace quorvel {

OrganizePage::OrganizePage(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("organizePage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(24);
    // The stand of the organized library comes first, once there is one.
    if (model) {
        // The view needs a stand from the start, so an empty one fills in when stand() has none;
        // refreshStand() at the end of the constructor decides whether the view shows.
        m_stand = new OrganizeStandView(
            OrganizeStandView::Sources::of(*model), stand().value_or(kelvast::OrganizeStand()),
            OrganizeWatcher::watchEnabled(),
            OrganizeCleanupLog::writeAccess([](const QString& refusal) { AppNotices::post(refusal); }),
            model->library().folder(), this);
        m_column->addWidget(m_stand);
        connect(&model->organizeHistory(), &OrganizeHistoryStore::historyChanged, this, &OrganizePage::refreshStand);
        connect(&model->library(), &LibraryStore::folderChanged, this, &OrganizePage::refreshStand);
        // This is how a finished set-up reaches the stand: markSetUp() writes the keys and does
        // not refresh anything itself. Changes to other keys are ignored.
        connect(&kelvast::platform::Defaults::standard(), &kelvast::platform::Defaults::changed, this,
                [this](const QString& key) {
                    if (key == QLatin1String("organizeSetUp") || key == QLatin1String("organizeTemplate")
                        || key == QLatin1String("organizeWatch"))
                        refreshStand();
                });
    }
    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(8);
    QLabel* title =
        makeLabel(QStringLiteral("Ordnen"), kerned(Font::text(20, Font::Weight::semibold), -0.3), Palette::ink(), header);
    // Tells assistive tools that this label is a heading, which its larger font shows to the eye
    // alone.
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    headerColumn->addWidget(title);
    QLabel* detail =
        makeLabel(QStringLiteral("Prüfen liest nur. Weggeräumt wird nur auf Knopfdruck, in den Papierkorb."),
                  Font::text(13), Palette::inkMuted(), header);
    detail->setWordWrap(true);
    headerColumn->addWidget(detail);
    m_scan = new PrimaryButton(QStringLiteral("Prüfen"), header);
    m_scan->setObjectName(QStringLiteral("organizeScan"));
    m_scan->setToolTip(QStringLiteral("Liest das Laufwerk der Bibliothek, nur lesen"));
    connect(m_scan, &QAbstractButton::clicked, this, &OrganizePage::scan);
    headerColumn->addSpacing(4);
    headerColumn->addWidget(m_scan, 0, Qt::AlignLeft);
    m_progress = makeLabel(QString(), Font::text(12), Palette::inkMuted(), header);
    m_progress->setObjectName(QStringLiteral("organizeProgress"));
    // The line carries the place being read, which can be long. Ignoring its width hint keeps such
    // a text from widening the page or making it jump with every report.
    m_progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_progress->hide();
    headerColumn->addWidget(m_progress);
    m_column->addWidget(header);
    m_cloud = new OrganizeCloudSection(model ? &model->organizeCloud() : nullptr, this);
    m_column->addWidget(m_cloud);
    m_column->addStretch();
    if (model)
        connect(&model->library(), &LibraryStore::folderChanged, this, &OrganizePage::refreshButton);
    // Both calls need the widgets built above: refreshButton() touches m_scan, and refreshStand()
    // sets the visibility of the stand and of the cloud section.
    refreshButton();
    refreshStand();
}

// Puts the stand together from two stored strings and the cleanup history. A missing
// "organizeSetUp" is passed on as an empty string, while a missing template stays absent.
std::optional<kelvast::OrganizeStand> OrganizePage::stand() const
{
    if (!m_model)
        return std::nullopt;
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    return kelvast::OrganizeStand::make(defaults.string(QStringLiteral("organizeSetUp")).value_or(QString()),
                                        defaults.string(QStringLiteral("organizeTemplate")),
                                        m_model->organizeHistory().history());
}

// An empty stored value counts as not set up, the same as a missing one.
bool OrganizePage::isSetUp()
{
    const std::optional<QString> setUp = kelvast::platform::Defaults::standard().string(QStringLiteral("organizeSetUp"));
    return setUp && !setUp->isEmpty();
}

// Does nothing before a survey has been shown, and stores nothing when neither the derived
// strategy nor the survey yields a root.
void OrganizePage::markSetUp()
{
    if (!m_flow || !m_survey)
        return;
    // The drive set up: the strategy's primary place, else the first place surveyed.
    std::optional<QString> root;
    if (const OrganizeFlow::Derived* derived = m_flow->derived())
        root = derived->values.strategy.primaryID;
    if (!root && !m_survey->places.isEmpty())
        root = m_survey->places.constFirst().root;
    if (!root)
        return;
    auto& defaults = kelvast::platform::Defaults::standard();
    // The template is written before the drive, so whoever reacts to "organizeSetUp" already finds
    // the template that belongs to it.
    defaults.setString(QStringLiteral("organizeTemplate"), kelvast::toString(m_templateID));
    defaults.setString(QStringLiteral("organizeSetUp"), *root);
}

void OrganizePage::refreshCloud()
{
    // The monitor carries the OneDrive section itself; the page's own one
    // stands in while the flow shows no monitor.
    if (m_cloud)
        m_cloud->setVisible(!(m_flow && m_flow->monitor()));
}

OrganizeResults* OrganizePage::results() const
{
    return m_flow ? m_flow->results() : nullptr;
}

OrganizeWizard* OrganizePage::wizard() const
{
    return m_flow ? m_flow->wizard() : nullptr;
}

// Brings the flow, the cloud section and the stand in line with the stored set-up. It runs after a
// cleanup, a change of the history or library folder, and a change of one of the three organize
// keys.
void OrganizePage::refreshStand()
{
    if (m_flow)
        m_flow->setSetUp(isSetUp());
    // Comes before the return below, since the cloud section also exists on a page without a model
    // or stand.
    refreshCloud();
    if (!m_stand || !m_model)
        return;
    const std::optional<kelvast::OrganizeStand> current = stand();
    // Without a current stand the view keeps its old content, which stays unseen because the last
    // line here hides it.
    if (current)
        m_stand->setStand(*current);
    m_stand->setWatches(OrganizeWatcher::watchEnabled());
    m_stand->setLibrary(m_model->library().folder());
    // Once a survey is here the flow shows the state; the stand stands in
    // only while there is none.
    m_stand->setVisible(current.has_value() && !m_survey);
}

// Asks a running survey to stop but does not wait for it. The worker holds its own share of the
// stop source and reaches the page through a QPointer, so it may finish after the page is gone.
OrganizePage::~OrganizePage()
{
    if (m_stop)
        m_stop->request_stop();
}

// Works without the page's state, because scan() calls it on the pool thread. A library in
// "/mnt/ssd/Lib" on a drive mounted at "/mnt/ssd" gives that drive, named "ssd"; "/data/media/Lib"
// on the system disk gives the folder "/data/media", named "media".
kelvast::OrganizeScanner::Source OrganizePage::librarySource(const QString& libraryFolder)
{
    kelvast::OrganizeScanner::Source source;
    // Cleaning also drops a trailing slash. With it, absolutePath() below would return the library
    // folder itself instead of the folder around it.
    const QString folder = QDir::cleanPath(QFileInfo(libraryFolder).absoluteFilePath());
    const std::optional<kelvast::platform::Volume> volume = kelvast::platform::volumeOf(folder);
    if (volume && !volume->mountPoint.isEmpty() && volume->mountPoint != QStringLiteral("/")) {
        source.url = volume->mountPoint;
        source.kind = kelvast::OrganizePlace::Kind::drive;
        source.name = QFileInfo(volume->mountPoint).fileName();
    } else {
        // A library on the system disk: the folder around it is the place,
        // never the whole disk.
        source.url = QFileInfo(folder).absolutePath();
        source.kind = kelvast::OrganizePlace::Kind::folder;
        source.name = QFileInfo(source.url).fileName();
    }
    // A path that ends in a slash, such as "D:/", has no file name; the path then serves as the
    // name.
    if (source.name.isEmpty())
        source.name = source.url;
    const QStorageInfo storage(source.url);
    // Sizes are filled in only for storage that can be read; otherwise the fields keep their
    // initial values.
    if (storage.isValid() && storage.isReady()) {
        source.capacity = storage.bytesTotal();
        source.available = storage.bytesAvailable();
    }
    return source;
}

// The scanner reports its later phases through marker values in `current`, so these are compared
// first. Any other value is the place being read: 12 files at "DCIM" give "Liest 12 Dateien …
// DCIM".
QString OrganizePage::progressText(const kelvast::OrganizeScanner::Progress& progress)
{
    if (progress.current == kelvast::OrganizeScanner::checkingDuplicates())
        return QStringLiteral("Prüft Doppeltes …");
    if (progress.current == kelvast::OrganizeScanner::checkingResidues())
        return QStringLiteral("Sucht Reste früherer Durchläufe …");
    return QStringLiteral("Liest ") + kelvast::GermanFormat::number(progress.files) + QStringLiteral(" Dateien … ")
        + progress.current;
}

// The button is hidden as long as m_stop is set, so callers must set or reset m_stop before
// calling this. Without a library folder it stays visible but cannot be pressed.
void OrganizePage::refreshButton()
{
    const bool hasLibrary = m_model && m_model->library().folder().has_value();
    m_scan->setVisible(!m_stop);
    m_scan->setEnabled(hasLibrary);
    m_scan->setText(m_flow ? QStringLiteral("Neu prüfen") : QStringLiteral("Prüfen"));
}

void OrganizePage::scan()
{
    // A second call during a survey is ignored; m_stop doubles as the running flag.
    if (m_stop || !m_model)
        return;
    const std::optional<QString> library = m_model->library().folder();
    if (!library)
        return;
    m_stop = std::make_shared<std::stop_source>();
    m_progress->setText(QStringLiteral("Liest …"));
    m_progress->show();
    refreshButton();
    // The survey runs on a pool thread; its reports and its result come back
    // through the model, and reach this page only while it still exists.
    const QPointer<OrganizePage> page(this);
    QObject* context = m_model.data();
    // Read here on the GUI thread and captured by value, as is the library folder, so the worker
    // never touches the model.
    const QStringList protectedPaths = m_model->protectedPaths();
    // The stop token handed in by runDetached() is left unused; the survey listens to the page's
    // own stop source, which the destructor triggers.
    auto work = [stop = m_stop, library = *library, protectedPaths, page](const kelvast::DetachedStop&) {
        const kelvast::OrganizeScanner::Source source = librarySource(library);
        QElapsedTimer since;
        since.start();
        // Reports go through the application object, which outlives the
        // survey; the page is looked up on the GUI thread.
        const auto report = [page, since](const kelvast::OrganizeScanner::Progress& progress) mutable {
            // Lets through at most one report per 100 ms, so a fast survey does not flood the
            // event queue. A report 40 ms after the last one sent is dropped; one after 130 ms is
            // sent and restarts the clock.
            if (since.elapsed() < 100)
                return;
            since.restart();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [page, progress] {
                    if (page)
                        page->showProgress(progress);
                },
                Qt::QueuedConnection);
        };
        return kelvast::OrganizeScanner::survey({source}, protectedPaths, library, report, stop->get_token());
    };
    kelvast::whenFinished(context, kelvast::runDetached(kelvast::TaskPriority::utility, std::move(work)),
                          [page, stop = m_stop](const QFuture<kelvast::OrganizeScanner::Survey>& future) {
                              // The result counts only for a page that still exists and still
                              // waits for this very survey; comparing the pointers ties the result
                              // to its own run.
                              if (!page || page->m_stop != stop || stop->stop_requested())
                                  return;
                              // Must come before the calls below: both end in refreshButton(),
                              // which would keep the button hidden while m_stop is set.
                              page->m_stop.reset();
                              if (future.resultCount() > 0)
                                  page->showSurvey(future.result());
                              else
                                  page->refreshButton();
                          });
}

void OrganizePage::showProgress(const kelvast::OrganizeScanner::Progress& progress)
{
    // A report may still sit in the event queue when its survey is over; it is dropped here.
    if (!m_stop)
        return;
    m_progress->setText(progressText(progress));
}

// Takes over a finished survey. The page and the flow share one read-only copy, so neither can
// change it under the other.
void OrganizePage::showSurvey(kelvast::OrganizeScanner::Survey survey)
{
    m_progress->hide();
    auto shared = std::make_shared<const kelvast::OrganizeScanner::Survey>(std::move(survey));
    // Set before `shared` is moved into the flow below, which leaves it empty.
    m_survey = shared;
    if (m_stand)
        m_stand->hide();
    const QStringList protectedPaths = m_model ? m_model->protectedPaths() : QStringList();
    const std::optional<QString> library = m_model ? m_model->library().folder() : std::nullopt;
    // A repeated survey keeps the flow. Paths, library and set-up go in first, so the flow already
    // holds the current values when the new survey arrives.
    if (m_flow) {
        m_flow->setProtectedPaths(protectedPaths);
        m_flow->setLibrary(library);
        m_flow->setSetUp(isSetUp());
        m_flow->setSurvey(std::move(shared));
    } else {
        OrganizeFlow::Inputs inputs;
        inputs.survey = std::move(shared);
        inputs.templateID = m_templateID;
        inputs.detailTab = m_tab;
        inputs.onCopy = [](const QString& text) {
            kelvast::platform::Clipboard::setText(text);
            AppNotices::post(QStringLiteral("Kopiert."));
        };
        inputs.access = OrganizeCleanupLog::writeAccess([](const QString& refusal) { AppNotices::post(refusal); });
        inputs.onCleaned = [this] { refreshStand(); };
        inputs.protectedPaths = protectedPaths;
        inputs.library = library;
        inputs.isSetUp = isSetUp();
        inputs.onSetUp = [this] { markSetUp(); };
        m_flow = new OrganizeFlow(m_model, std::move(inputs), this);
        // The page remembers the template because markSetUp() stores it from here.
        connect(m_flow, &OrganizeFlow::templateIDChanged, this,
                [this](kelvast::OrganizeTemplate::ID id) { m_templateID = id; });
        connect(m_flow, &OrganizeFlow::detailTabChanged, this, [this](OrganizeTab tab) { m_tab = tab; });
        connect(m_flow, &OrganizeFlow::derivedChanged, this, &OrganizePage::refreshCloud);
        // Inserting at the index of the cloud section pushes that section down, so the flow lands
        // right under the header.
        m_column->insertWidget(m_column->indexOf(m_cloud), m_flow);
    }
    // Called by hand, since the connection to derivedChanged was made only after the flow had been
    // constructed.
    refreshCloud();
    refreshButton();
}

} // namespace quorvel
