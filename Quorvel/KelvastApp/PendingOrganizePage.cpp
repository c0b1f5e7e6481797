#include "Quorvel/KelvastApp/PendingPages.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizePage/OrganizeCloudSection.h"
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
        m_stand = new OrganizeStandView(
            OrganizeStandView::Sources::of(*model), stand().value_or(kelvast::OrganizeStand()),
            OrganizeWatcher::watchEnabled(),
            OrganizeCleanupLog::writeAccess([](const QString& refusal) { AppNotices::post(refusal); }),
            model->library().folder(), this);
        m_column->addWidget(m_stand);
        connect(&model->organizeHistory(), &OrganizeHistoryStore::historyChanged, this, &OrganizePage::refreshStand);
        connect(&model->library(), &LibraryStore::folderChanged, this, &OrganizePage::refreshStand);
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
    m_setUp = new PrimaryButton(QStringLiteral("Ordnen einrichten …"), header);
    m_setUp->setObjectName(QStringLiteral("organizeSetUp"));
    m_setUp->hide();
    connect(m_setUp, &QAbstractButton::clicked, this, &OrganizePage::openWizard);
    headerColumn->addWidget(m_setUp, 0, Qt::AlignLeft);
    m_progress = makeLabel(QString(), Font::text(12), Palette::inkMuted(), header);
    m_progress->setObjectName(QStringLiteral("organizeProgress"));
    m_progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_progress->hide();
    headerColumn->addWidget(m_progress);
    m_column->addWidget(header);
    m_cloud = new OrganizeCloudSection(model ? &model->organizeCloud() : nullptr, this);
    m_column->addWidget(m_cloud);
    m_column->addStretch();
    if (model)
        connect(&model->library(), &LibraryStore::folderChanged, this, &OrganizePage::refreshButton);
    refreshButton();
    refreshStand();
}

std::optional<kelvast::OrganizeStand> OrganizePage::stand() const
{
    if (!m_model)
        return std::nullopt;
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    return kelvast::OrganizeStand::make(defaults.string(QStringLiteral("organizeSetUp")).value_or(QString()),
                                        defaults.string(QStringLiteral("organizeTemplate")),
                                        m_model->organizeHistory().history());
}

void OrganizePage::refreshStand()
{
    if (!m_stand || !m_model)
        return;
    const std::optional<kelvast::OrganizeStand> current = stand();
    if (current)
        m_stand->setStand(*current);
    m_stand->setWatches(OrganizeWatcher::watchEnabled());
    m_stand->setLibrary(m_model->library().folder());
    m_stand->setVisible(current.has_value());
}

OrganizePage::~OrganizePage()
{
    if (m_stop)
        m_stop->request_stop();
}

kelvast::OrganizeScanner::Source OrganizePage::librarySource(const QString& libraryFolder)
{
    kelvast::OrganizeScanner::Source source;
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
    if (source.name.isEmpty())
        source.name = source.url;
    const QStorageInfo storage(source.url);
    if (storage.isValid() && storage.isReady()) {
        source.capacity = storage.bytesTotal();
        source.available = storage.bytesAvailable();
    }
    return source;
}

QString OrganizePage::progressText(const kelvast::OrganizeScanner::Progress& progress)
{
    if (progress.current == kelvast::OrganizeScanner::checkingDuplicates())
        return QStringLiteral("Prüft Doppeltes …");
    if (progress.current == kelvast::OrganizeScanner::checkingResidues())
        return QStringLiteral("Sucht Reste früherer Durchläufe …");
    return QStringLiteral("Liest ") + kelvast::GermanFormat::number(progress.files) + QStringLiteral(" Dateien … ")
        + progress.current;
}

void OrganizePage::refreshButton()
{
    const bool hasLibrary = m_model && m_model->library().folder().has_value();
    m_scan->setVisible(!m_stop);
    m_scan->setEnabled(hasLibrary);
    m_scan->setText(m_results ? QStringLiteral("Neu prüfen") : QStringLiteral("Prüfen"));
    m_setUp->setVisible(m_survey && !m_stop && m_model);
}

void OrganizePage::openWizard()
{
    if (!m_model || !m_survey || m_wizard)
        return;
    OrganizeWizard::Inputs inputs;
    inputs.survey = m_survey;
    // The drive organized: the survey's first mounted volume, else the
    // first folder surveyed (a library on the system disk).
    for (const kelvast::OrganizePlace::Kind kind :
         {kelvast::OrganizePlace::Kind::drive, kelvast::OrganizePlace::Kind::folder}) {
        for (const kelvast::OrganizePlace& place : m_survey->places)
            if (place.kind == kind && !place.name.isEmpty()) {
                inputs.drive = place.name;
                break;
            }
        if (inputs.drive)
            break;
    }
    // The strategy's recommendation, once the results have worked it out.
    inputs.recommended = m_results && m_results->derived() ? m_results->derived()->strategy.recommended : m_templateID;
    inputs.templateID = m_templateID;
    inputs.protectedPaths = m_model->protectedPaths();
    inputs.library = m_model->library().folder();
    inputs.access = OrganizeCleanupLog::writeAccess([](const QString& refusal) { AppNotices::post(refusal); });
    inputs.start = OrganizeWizard::Step::intro;
    m_wizard = new OrganizeWizard(std::move(inputs), OrganizeWizard::Services::of(*m_model), window());
    m_wizard->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_wizard, &QDialog::finished, m_wizard, &QObject::deleteLater);
    connect(m_wizard, &OrganizeWizard::templateIDChanged, this, [this](kelvast::OrganizeTemplate::ID id) {
        m_templateID = id;
        if (m_results)
            m_results->setTemplate(kelvast::OrganizeTemplate::of(id));
    });
    m_wizard->open();
}

void OrganizePage::scan()
{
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
    const QStringList protectedPaths = m_model->protectedPaths();
    auto work = [stop = m_stop, library = *library, protectedPaths, page](const kelvast::DetachedStop&) {
        const kelvast::OrganizeScanner::Source source = librarySource(library);
        QElapsedTimer since;
        since.start();
        // Reports go through the application object, which outlives the
        // survey; the page is looked up on the GUI thread.
        const auto report = [page, since](const kelvast::OrganizeScanner::Progress& progress) mutable {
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
                              if (!page || page->m_stop != stop || stop->stop_requested())
                                  return;
                              page->m_stop.reset();
                              if (future.resultCount() > 0)
                                  page->showSurvey(future.result());
                              else
                                  page->refreshButton();
                          });
}

void OrganizePage::showProgress(const kelvast::OrganizeScanner::Progress& progress)
{
    if (!m_stop)
        return;
    m_progress->setText(progressText(progress));
}

void OrganizePage::showSurvey(kelvast::OrganizeScanner::Survey survey)
{
    m_progress->hide();
    auto shared = std::make_shared<const kelvast::OrganizeScanner::Survey>(std::move(survey));
    m_survey = shared;
    const QStringList protectedPaths = m_model ? m_model->protectedPaths() : QStringList();
    const std::optional<QString> library = m_model ? m_model->library().folder() : std::nullopt;
    if (m_results) {
        m_results->setProtectedPaths(protectedPaths);
        m_results->setLibrary(library);
        m_results->setSurvey(std::move(shared));
    } else {
        m_results = new OrganizeResults(
            std::move(shared), kelvast::OrganizeTemplate::of(m_templateID), m_templateID, m_tab,
            [this](kelvast::OrganizeTemplate::ID id) {
                // Held for the session; storing the choice is the run model's.
                m_templateID = id;
                m_results->setTemplate(kelvast::OrganizeTemplate::of(id));
            },
            {}, [](const QString& text) { kelvast::platform::Clipboard::setText(text); }, protectedPaths, library,
            this);
        m_results->setObjectName(QStringLiteral("organizeResults"));
        connect(m_results, &OrganizeResults::templateIDChanged, this, [this](kelvast::OrganizeTemplate::ID id) {
            m_templateID = id;
            m_results->setTemplate(kelvast::OrganizeTemplate::of(id));
        });
        connect(m_results, &OrganizeResults::tabChanged, this, [this](OrganizeTab tab) { m_tab = tab; });
        m_column->insertWidget(m_column->indexOf(m_cloud), m_results);
    }
    refreshButton();
}

} // namespace quorvel
