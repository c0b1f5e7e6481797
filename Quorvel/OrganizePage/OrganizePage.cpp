/*
 * Lets the user choose places, checks them in the background and shows either the result, the
 * standing set-up or just the choice of places. scan() turns the stored choices into sources and
 * obtains read access, startScan() runs the survey on a worker, and finish() stores the result on
 * the GUI thread. The current run object serves as the identity of a check: reports and results of
 * any other run are dropped. What is on screen is derived in render() from the settings, the
 * model, the progress, the message and the survey, so a change of state is followed by render() or
 * by one of its parts.
 */
#include "Quorvel/OrganizePage/OrganizePage.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/OrganizePage/OrganizeCloudSection.h"
#include "Quorvel/OrganizePage/OrganizeFlow.h"
#include "Quorvel/OrganizePage/OrganizeStandView.h"
#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeViews/OrganizePlaceRow.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/Surfaces/Panels.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "library/OrganizeCleanupExecution.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizeRun.h"
#include "library/OrganizeStrategy.h"
#include "platform/Clipboard.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <mutex>

namespace quorvel {

namespace detail_organizepage {

// The shortcut and the tooltips that name it share this one sequence, so they cannot drift apart.
const QKeySequence& scanKeys()
{
    static const QKeySequence keys(Qt::CTRL | Qt::Key_Return);
    return keys;
}

/// A one-line label that shortens its text in the middle.
class MiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout make the label narrower than its text, which is when
    // the shortening in paintEvent() sets in.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        // The text is shortened anew at each paint for the width of that moment; text() keeps the
        // full string, so nothing has to be done on a resize.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
        painter.drawText(contentsRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }
};

/// The default folder panels: the desktop's folder dialog, window-modal.
std::optional<QString> chooseOneFolder(QWidget* parent, const QString& message, const std::optional<QString>& at)
{
    // exec() runs its own event loop until the dialog closes, so other events of the application
    // are handled before this function returns. Cancelling gives nullopt.
    QFileDialog dialog(parent, message, at.value_or(QString()));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Hier anlegen"));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QStringList chooseSomeFolders(QWidget* parent, const QString& message)
{
    QFileDialog dialog(parent, message);
    dialog.setFileMode(QFileDialog::Directory);
    // The native dialog has no Qt item views to reach, so without DontUseNativeDialog the loop
    // below would find nothing to change and one folder at most could be picked.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Dazunehmen"));
    dialog.setWindowModality(Qt::WindowModal);
    // Qt's own dialog lets several folders be picked in its list.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

/// Takes a section off the page. It may be the sender of the call that
/// replaces it, so it goes once the event loop comes back.
void retire(QWidget* section)
{
    // Accepts null so that callers need not check whether the section exists. The caller's own
    // pointer is left as it is and has to be reset by the caller.
    if (!section)
        return;
    // Hidden at once, because the old section lives on until the event loop returns and would
    // otherwise stand next to its replacement.
    section->hide();
    // The replacement gets the same object name; clearing it here keeps a lookup by name from
    // finding the section that is about to go.
    section->setObjectName(QString());
    section->deleteLater();
}

/// The parts of the model the stand view reads and calls.
OrganizeStandView::Sources standSources(OrganizePageModel& model)
{
    return {&model};
}

} // namespace detail_organizepage

using namespace detail_organizepage;

/// One check: its stop token and the newest progress report that waits for
/// the GUI thread (at most one is posted at a time).
struct OrganizePage::Run {
    // Needs no lock of its own: a stop_source may be used from several threads at once.
    std::stop_source stop;
    // Guards latest and posted, which the worker writes and the GUI thread reads and resets.
    std::mutex lock;
    Progress latest;
    // True from the moment a report is queued until the GUI thread has fetched it; reports in
    // between just replace latest.
    bool posted = false;
};

// Builds the fixed frame, which is a result area that holds either the flow or the stand view,
// then the cloud section and a stretch. Header, status and places are put in front of it later by
// the render functions. A null model is allowed: the page then knows no drives, no library and no
// stand.
OrganizePage::OrganizePage(OrganizePageModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("organizePage"));
    // 1120 for the content plus the 24 of margin that the column keeps on the left and on the
    // right.
    setMaximumWidth(1120 + 48);
    // The scanner and the two folder choosers are replaceable members; these are their defaults.
    // startScan() copies the scanner, so replacing it affects the next check and not the running
    // one.
    scanner = [](const QList<Source>& sources, const QStringList& guarded, const std::optional<QString>& library,
                 const kelvast::OrganizeScanner::ProgressCallback& progress, std::stop_token stop) {
        return kelvast::OrganizeScanner::survey(sources, guarded, library, progress, std::move(stop));
    };
    chooseStructureFolder = [this](const QString& message, const std::optional<QString>& at) {
        return chooseOneFolder(this, message, at);
    };
    chooseFolders = [this](const QString& message) { return chooseSomeFolders(this, message); };

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(24);
    m_column->setAlignment(Qt::AlignTop);
    m_result = new QWidget(this);
    m_resultColumn = new QVBoxLayout(m_result);
    m_resultColumn->setContentsMargins(0, 0, 0, 0);
    m_resultColumn->setSpacing(24);
    m_column->addWidget(m_result);
    m_cloud = new OrganizeCloudSection(model ? model->organizeCloud() : OrganizeCloudCommands{}, this);
    m_column->addWidget(m_cloud);
    m_column->addStretch();

    // Window-wide while the page shows: from the sidebar, after a click
    // into an empty part of the page or after Tab the check starts alike.
    // A hidden page's shortcut is never matched.
    m_shortcut = new QShortcut(scanKeys(), this);
    m_shortcut->setContext(Qt::WindowShortcut);
    connect(m_shortcut, &QShortcut::activated, this, [this] {
        // Asked again here because the shortcut's enabled state is brought up to date in render(),
        // while this handler has to hold at the moment the keys are pressed.
        if (!isScanning() && !nothingChosen())
            scan();
    });

    OrganizeSettings::connectChanges(this, [this](OrganizeSettings::Setting setting) { storedChanged(setting); });
    if (model) {
        // The other kinds of change do not lead to a redraw here. Mounted volumes feed the list of
        // places and the history feeds the stand.
        model->connectOrganizeChanges(this, [this](OrganizeChange change) {
            if (change == OrganizeChange::volumes || change == OrganizeChange::history)
                render();
        });
        model->connectLibraryFolderChanges(this, [this] { render(); });
    }
    // Comes last, since rendering uses the column, the result area, the cloud section and the
    // shortcut created above.
    render();
}

OrganizePage::~OrganizePage()
{
    // Asks the worker to stop but does not wait for it. The worker holds the run through a shared
    // pointer and the page through a QPointer, so it may finish after the page is gone.
    if (m_running)
        m_running->stop.request_stop();
}

// ---- derived values ---------------------------------------------------------------------

QList<MountedVolume> OrganizePage::availableDrives() const
{
    QList<MountedVolume> found;
    if (!m_model)
        return found;
    // Volumes marked as cards are left out, so they are neither offered as places nor read by a
    // check.
    for (const MountedVolume& volume : m_model->mountedVolumes())
        if (!volume.card)
            found.append(volume);
    return found;
}

// Library folder first, then backup folder, each only if it is known. The list goes to the
// scanner, to the recommendation and to the flow, and it is read afresh for each use.
QStringList OrganizePage::protectedPaths() const
{
    QStringList paths;
    if (!m_model)
        return paths;
    const OrganizeReadings readings = m_model->organizeReadings();
    if (readings.libraryFolder)
        paths.append(*readings.libraryFolder);
    if (readings.backupFolder)
        paths.append(*readings.backupFolder);
    return paths;
}

std::optional<QString> OrganizePage::libraryPath() const
{
    return m_model ? m_model->organizeReadings().libraryFolder : std::nullopt;
}

// Worked out on each call from the settings and the history and not kept, so callers that need it
// more than once hold on to their own copy. No value means nothing has been set up, and the page
// then offers its places.
std::optional<kelvast::OrganizeStand> OrganizePage::stand() const
{
    if (!m_model)
        return std::nullopt;
    return kelvast::OrganizeStand::make(OrganizeSettings::setUpRoot(),
                                        kelvast::toString(OrganizeSettings::templateID()), m_model->organizeHistory());
}

bool OrganizePage::nothingChosen() const
{
    // The stored drives count whether or not they are mounted at the moment.
    return !OrganizeSettings::includesMac() && OrganizeSettings::drives().isEmpty() && m_extraFolders.isEmpty();
}

// ---- texts --------------------------------------------------------------------------------

QString OrganizePage::progressText(const Progress& progress)
{
    // The scanner also uses the current field for two marker texts that name a phase instead of a
    // path; they have to be compared before the general case, or the marker would be shown like a
    // path.
    if (progress.current == kelvast::OrganizeScanner::checkingDuplicates())
        return QStringLiteral("Prüft Doppeltes …");
    if (progress.current == kelvast::OrganizeScanner::checkingResidues())
        return QStringLiteral("Sucht Reste früherer Durchläufe …");
    return QStringLiteral("Liest ") + kelvast::GermanFormat::number(progress.files) + QStringLiteral(" Dateien … ")
        + progress.current;
}

QString OrganizePage::headline(const std::optional<kelvast::OrganizeStand>& stand)
{
    // Without a stand the line describes the check itself; with one it names the template and, if
    // known, the place, as in: Vorlage „A“ auf „B“.
    if (!stand)
        return QStringLiteral("Findet Datenmüll und Doppeltes und schlägt eine Ordnung vor.");
    QString text =
        QStringLiteral("Vorlage „") + kelvast::OrganizeTemplate::of(stand->templateId).title + QStringLiteral("“");
    if (const std::optional<QString> place = stand->place())
        text += QStringLiteral(" auf „") + *place + QStringLiteral("“");
    return text + QStringLiteral(".");
}

QString OrganizePage::driveDetail(const MountedVolume& volume)
{
    if (!volume.totalBytes || !volume.availableBytes)
        return QStringLiteral("Laufwerk");
    // Free space reported above the total must not show as a negative amount: a total of 500 with
    // 520 available gives -20, held to 0. With 200 available it is 300.
    const qint64 used = std::max<qint64>(0, *volume.totalBytes - *volume.availableBytes);
    return kelvast::GermanFormat::bytes(used) + QStringLiteral(" von ")
        + kelvast::GermanFormat::bytes(*volume.totalBytes) + QStringLiteral(" belegt");
}

// The help text has to contain %1, which is replaced by the keys in the notation of the platform.
QString OrganizePage::withShortcut(const QString& help)
{
    return help.arg(scanKeys().toString(QKeySequence::NativeText));
}

// ---- the check ----------------------------------------------------------------------------

void OrganizePage::scan()
{
    // Clears the message of an earlier attempt first; a refusal further down then sets its own.
    // Access to each place is settled before anything starts, and one place without access ends
    // the attempt as a whole, so no survey is made of only part of the choice.
    setMessage(std::nullopt);
    QList<Source> sources;
    if (OrganizeSettings::includesMac()) {
        const std::optional<QString> home = macAccess();
        if (!home)
            return;
        Source mac;
        mac.url = *home;
        mac.name = kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
        mac.kind = kelvast::OrganizePlace::Kind::mac;
        // Its capacities are read with the survey, off this thread.
        sources.append(mac);
    }
    const QSet<QString> chosen = OrganizeSettings::drives();
    // Goes through the mounted drives and not through the stored paths, so a chosen drive that is
    // unplugged is simply left out.
    for (const MountedVolume& volume : availableDrives()) {
        // Drives are stored in the form standardizedPath() gives, so the volume's path has to be
        // brought into the same form before it is looked up.
        if (!chosen.contains(VolumeMonitor::standardizedPath(volume.url)))
            continue;
        const std::optional<QString> url = driveAccess(volume.url, volume.name);
        if (!url)
            return;
        Source drive;
        // The path comes from the access answer, which may differ from the volume's own; the name
        // and the capacities still come from the volume.
        drive.url = *url;
        drive.name = volume.name;
        drive.kind = kelvast::OrganizePlace::Kind::drive;
        drive.capacity = volume.totalBytes;
        drive.available = volume.availableBytes;
        sources.append(drive);
    }
    for (const QString& folder : std::as_const(m_extraFolders)) {
        Source extra;
        extra.url = folder;
        // cleanPath() drops a trailing slash, without which fileName() would be empty: "/a/b/"
        // gives "b". For the root "/" it stays empty, and the path itself serves as the name.
        extra.name = QFileInfo(QDir::cleanPath(folder)).fileName();
        if (extra.name.isEmpty())
            extra.name = folder;
        extra.kind = kelvast::OrganizePlace::Kind::folder;
        sources.append(extra);
    }
    startScan(sources);
}

// Gives the folder to read, or nullopt if the check must not start. Outside a sandbox, or if
// Pictures inside the home folder can be read already, the user is not asked; Pictures stands in
// for the home folder as a whole.
std::optional<QString> OrganizePage::macAccess()
{
    const QString home = FolderAccess::realHome();
    if (!FolderAccess::isSandboxed() || FolderAccess::isReadable(QDir(home).filePath(QStringLiteral("Pictures"))))
        return home;
    OrganizePageModel* model = m_model;
    if (!model)
        return std::nullopt;
    const FolderAccess::Answer answer = model->requestReadableFolder(
        home,
        QStringLiteral("Quorvel liest Bilder, Filme, Schreibtisch, Downloads und Dokumente, nur zum Prüfen. "
                       "Klick auf „Erlauben“."));
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted:
        return answer.url;
    case FolderAccess::Answer::Kind::refused:
        setMessage(answer.message);
        return std::nullopt;
    // Cancelling is the user's own choice and leaves no message, while a refusal brings one along
    // to be shown.
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
    return std::nullopt;
}

std::optional<QString> OrganizePage::driveAccess(const QString& url, const QString& name)
{
    // A path that does not exist is passed on unchanged as well, without a question to the user.
    if (!FolderAccess::isSandboxed() || !QFileInfo::exists(url) || FolderAccess::canRead(url))
        return url;
    OrganizePageModel* model = m_model;
    if (!model)
        return std::nullopt;
    const FolderAccess::Answer answer = model->requestReadableFolder(
        url, QStringLiteral("Quorvel liest „") + name + QStringLiteral("“, nur zum Prüfen. Klick auf „Erlauben“."));
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted:
        return answer.url;
    case FolderAccess::Answer::Kind::refused:
        setMessage(answer.message);
        return std::nullopt;
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
    return std::nullopt;
}

// Replaces any check still running: the old one is asked to stop, and since m_running points to
// the new run from here on, late reports and results of the old one are recognised and dropped.
void OrganizePage::startScan(const QList<Source>& sources)
{
    if (m_running)
        m_running->stop.request_stop();
    // Shared by the page, the worker and the queued reports, so the lock and the stop token live
    // as long as the last of them needs them.
    auto run = std::make_shared<Run>();
    m_running = run;
    m_progress = Progress{0, QString()};
    // Settings and model are read here on the GUI thread; the worker gets copies and touches
    // neither.
    const QStringList guarded = protectedPaths();
    const std::optional<QString> library = libraryPath();
    // The recommendation is worked out with the survey, for the template
    // stored now; a template chosen meanwhile is kept (see finish).
    const bool recommend = !OrganizeSettings::templateChosen();
    const TemplateID current = OrganizeSettings::templateID();
    const QPointer<OrganizePage> page(this);
    Scanner survey = scanner;
    auto work = [run, sources, guarded, library, survey, page, recommend,
                 current](const kelvast::DetachedStop&) -> std::pair<Survey, std::optional<TemplateID>> {
        // The captured list is const inside the lambda, so the capacities are filled into a copy.
        QList<Source> places = sources;
        for (Source& place : places) {
            // Drives bring their figures along, and extra folders stay without any. One known
            // figure is enough to leave the place alone.
            if (place.kind != kelvast::OrganizePlace::Kind::mac || place.capacity || place.available)
                continue;
            const QStorageInfo storage(place.url);
            // If the storage cannot be read, both figures stay unset instead of being taken as
            // zero.
            if (storage.isValid() && storage.isReady()) {
                place.capacity = storage.bytesTotal();
                place.available = storage.bytesAvailable();
            }
        }
        // Reports go through the application object, which outlives the
        // check; the page is looked up on the GUI thread.
        const auto report = [run, page](const Progress& progress) {
            {
                // Three reports that arrive before the GUI thread gets round to them lead to one
                // queued call, which shows the third. A fast scanner therefore cannot flood the
                // event queue.
                const std::lock_guard<std::mutex> hold(run->lock);
                run->latest = progress;
                if (run->posted)
                    return;
                run->posted = true;
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [run, page] {
                    Progress newest;
                    {
                        // Fetching the report and clearing posted happen under one lock. A report
                        // that comes later finds posted false and queues a new call, so the newest
                        // one is not lost.
                        const std::lock_guard<std::mutex> hold(run->lock);
                        newest = run->latest;
                        run->posted = false;
                    }
                    // The page can be destroyed between queueing and running; this is checked on
                    // the GUI thread, where the page also lives, so it cannot vanish in between.
                    if (page)
                        page->applyProgress(run, newest);
                },
                Qt::QueuedConnection);
        };
        Survey found = survey(places, guarded, library, report, run->stop.get_token());
        std::optional<TemplateID> recommended;
        // A stopped check is not shown, so the effort for a recommendation is saved.
        if (recommend && !run->stop.stop_requested())
            recommended = kelvast::OrganizeStrategy::make(found.places, found.duplicates, current, guarded, library,
                                                          found.strays, found.library, found.catalogs)
                              .recommended;
        return {std::move(found), recommended};
    };
    QObject* context = m_model ? m_model.object() : QCoreApplication::instance();
    kelvast::whenFinished(context, kelvast::runDetached(kelvast::TaskPriority::utility, std::move(work)),
                          [page, run](const QFuture<std::pair<Survey, std::optional<TemplateID>>>& future) {
                              // The order matters: the page pointer is tested before it is used,
                              // then whether this run is still the current one and was not
                              // stopped. result() may be called only if a result exists, hence the
                              // count at the end.
                              if (!page || page->m_running != run || run->stop.stop_requested()
                                  || future.resultCount() == 0)
                                  return;
                              auto result = future.result();
                              page->finish(run, std::move(result.first), result.second);
                          });
    // Shows the progress line, disables the places and takes away the buttons that start a check,
    // before the first report has come.
    render();
    emit progressChanged();
}

// Changes only the label's text instead of rendering the whole page, because reports can come in
// quick succession. Reports queued by a check that was cancelled or replaced meanwhile end at the
// first test.
void OrganizePage::applyProgress(const std::shared_ptr<Run>& run, const Progress& progress)
{
    if (m_running != run || !m_progress)
        return;
    m_progress = progress;
    if (m_progressLabel)
        m_progressLabel->setText(progressText(progress));
    emit progressChanged();
}

// Ends a check on the GUI thread. The state is complete before render() runs, and the signals go
// out last, so a listener that reads the page back sees the new survey.
void OrganizePage::finish(const std::shared_ptr<Run>& run, Survey survey, std::optional<TemplateID> recommended)
{
    if (m_running != run)
        return;
    // Asked a second time, as the user may have picked a template while the check ran. This stands
    // before the record and the rendering so that both use the same template.
    if (recommended && !OrganizeSettings::templateChosen())
        OrganizeSettings::setTemplateID(*recommended);
    // Has to come before the survey is moved away in the next statement.
    if (m_model)
        m_model->recordCheck(survey, OrganizeSettings::templateID());
    // Each check gets an object of its own; renderResult() compares the pointers to tell a new
    // survey from one it has already handed to the flow.
    m_survey = std::make_shared<const Survey>(std::move(survey));
    m_progress.reset();
    m_tab = OrganizeTab::spread;
    // Cleared before render(), because the bar offers another check and the shortcut is enabled
    // only when no run is set.
    m_running.reset();
    render();
    emit progressChanged();
    emit surveyChanged();
}

// Returns at once and does not wait for the worker, whose result is dropped later because its run
// is no longer the current one. An earlier survey is left untouched, so it is what the page shows
// again.
void OrganizePage::cancelScan()
{
    if (m_running)
        m_running->stop.request_stop();
    m_running.reset();
    // Without progress nothing on the page changes, so there is neither a redraw nor a signal.
    if (!m_progress)
        return;
    m_progress.reset();
    render();
    emit progressChanged();
}

// ---- actions the flow asks for ---------------------------------------------------------------

std::optional<QStringList> OrganizePage::writeAccess(const QStringList& paths)
{
    // All or nothing: the returned list has one entry for each requested path in the same order,
    // or there is no list at all. An entry may be the path from the user's answer instead of the
    // one asked for, so callers have to go on with the returned paths.
    const QSet<QString> chosen = OrganizeSettings::drives();
    QStringList mounted;
    if (m_model)
        for (const MountedVolume& volume : m_model->mountedVolumes())
            mounted.append(VolumeMonitor::standardizedPath(volume.url));
    QStringList granted;
    for (const QString& path : paths) {
        const QString cleaned = QDir::cleanPath(path);
        // A chosen drive that is no longer mounted leaves an empty folder of
        // the system disk behind: nothing to clean up there.
        const bool unplugged = chosen.contains(cleaned) && !mounted.contains(VolumeMonitor::standardizedPath(cleaned));
        const QFileInfo info(cleaned);
        if (!info.exists() || unplugged) {
            setMessage(OrganizeCleanupLog::accessMessage(cleaned));
            return std::nullopt;
        }
        // The user is asked only inside a sandbox and only for folders that cannot be written yet.
        if (FolderAccess::isSandboxed() && !FolderAccess::isWritable(cleaned)) {
            OrganizePageModel* model = m_model;
            if (!model)
                return std::nullopt;
            const FolderAccess::Answer answer =
                model->requestWritableFolder(cleaned, OrganizeCleanupLog::accessMessage(cleaned));
            switch (answer.kind) {
            case FolderAccess::Answer::Kind::granted:
                granted.append(answer.url);
                // A folder granted by the user skips the writability test below and goes straight
                // on to the next path.
                continue;
            case FolderAccess::Answer::Kind::refused:
                setMessage(answer.message);
                return std::nullopt;
            case FolderAccess::Answer::Kind::cancelled:
                return std::nullopt;
            }
        }
        // Reached outside the sandbox, where asking would not help: a folder that cannot be
        // written ends the call with a message.
        if (!FolderAccess::isWritable(cleaned)) {
            setMessage(OrganizeCleanupLog::accessMessage(cleaned));
            return std::nullopt;
        }
        granted.append(cleaned);
    }
    return granted;
}

// Returns whether the work was started, not whether it succeeded; the outcome follows later
// through structureCreated. If no folder is chosen it returns false and sends no signal.
bool OrganizePage::createStructure(const std::optional<QString>& suggestion)
{
    const TemplateID id = OrganizeSettings::templateID();
    const QString message = QStringLiteral("Wohin sollen die leeren Ordner von „")
        + kelvast::OrganizeTemplate::of(id).title + QStringLiteral("“? Bestehendes bleibt, wie es ist.");
    const std::optional<QString> chosen =
        chooseStructureFolder ? chooseStructureFolder(message, suggestion) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return false;
    const QString folder = QDir::cleanPath(*chosen);
    // The list of folders is settled here, with the template of this moment, so changing the
    // template while the worker runs does not affect it.
    const QStringList folders = kelvast::OrganizeLayout::onDrive(id, folder, libraryPath()).folders();
    // Page and model are held weakly, since either may be gone when the worker is done. The toast
    // goes through the model and therefore appears even if the page no longer exists.
    const QPointer<OrganizePage> page(this);
    const OrganizePagePointer model(m_model);
    QObject* context = m_model ? m_model.object() : QCoreApplication::instance();
    struct Made {
        qint64 count = 0;
        std::optional<QString> error;
    };
    kelvast::runDetachedThen(
        context, kelvast::TaskPriority::userInitiated,
        [folders, folder] {
            Made made;
            // Exceptions are turned into text on the worker, so the GUI thread receives an
            // ordinary value in either case. The more specific type stands first so that its own
            // message is used.
            try {
                made.count = kelvast::OrganizeRun::createFolders(folders, folder);
            } catch (const kelvast::OrganizeCleanup::OperationError& error) {
                made.error = error.message();
            } catch (const std::exception& error) {
                made.error = QString::fromLocal8Bit(error.what());
            }
            return made;
        },
        [page, model, folder](const Made& made) {
            // An error outweighs the count: folders made before the failure are not mentioned.
            if (made.error) {
                if (page) {
                    page->setMessage(QStringLiteral("Anlegen ging nicht: ") + *made.error);
                    emit page->structureCreated(false);
                }
                return;
            }
            // The root has no file name, so the whole path is shown in that case.
            const QString name = QFileInfo(folder).fileName().isEmpty() ? folder : QFileInfo(folder).fileName();
            QString text;
            // Zero means that the folders were there already, which counts as success and is
            // worded that way; one and several differ in how the number is written.
            if (made.count == 0)
                text = QStringLiteral("Die Ordner gibt es in „") + name + QStringLiteral("“ schon");
            else if (made.count == 1)
                text = QStringLiteral("1 Ordner in „") + name + QStringLiteral("“ angelegt");
            else
                text =
                    QString::number(made.count) + QStringLiteral(" Ordner in „") + name + QStringLiteral("“ angelegt");
            if (model)
                model->showToast(text, QStringLiteral("folder.badge.plus"));
            if (page)
                emit page->structureCreated(true);
        });
    return true;
}

void OrganizePage::copyToPasteboard(const QString& text)
{
    // Replaces whatever the clipboard held with the plain text.
    kelvast::platform::Clipboard::setText(text);
    if (m_model)
        m_model->showToast(QStringLiteral("Checkliste kopiert"), QStringLiteral("doc.on.clipboard"));
}

void OrganizePage::markSetUp(const Survey& survey)
{
    // Kept if the survey holds no drive, so that the set-up is still recorded. Otherwise the first
    // drive in the survey's order wins: with the computer, drive A and drive B it is the root of
    // A.
    QString root = QStringLiteral("eingerichtet");
    for (const kelvast::OrganizePlace& place : survey.places) {
        if (place.kind == kelvast::OrganizePlace::Kind::drive) {
            root = place.root;
            break;
        }
    }
    OrganizeSettings::setSetUpRoot(root);
}

void OrganizePage::addFolders()
{
    if (!chooseFolders)
        return;
    const QStringList chosen =
        chooseFolders(QStringLiteral("Welche Ordner soll Quorvel dazu ansehen? Quorvel liest nur."));
    bool changed = false;
    for (const QString& folder : chosen) {
        const QString cleaned = QDir::cleanPath(folder);
        // Compared in cleaned form, so "/a/b" and "/a/b/" count as the same folder and it is
        // listed once. removeFolder() cleans its path in the same way to find it again.
        if (cleaned.isEmpty() || m_extraFolders.contains(cleaned))
            continue;
        m_extraFolders.append(cleaned);
        // Several new folders lead to one redraw after the loop, and a choice that adds nothing
        // leads to none.
        changed = true;
    }
    if (changed)
        render();
}

void OrganizePage::toggleDrive(const QString& path)
{
    QSet<QString> chosen = OrganizeSettings::drives();
    // remove() tells whether the path was in the set, so one call both tests and switches off. The
    // path has to be in the form of standardizedPath(), in which the places compare it. Drawing is
    // left to storedChanged().
    if (!chosen.remove(path))
        chosen.insert(path);
    OrganizeSettings::setDrives(chosen);
}

void OrganizePage::removeFolder(const QString& folder)
{
    if (m_extraFolders.removeAll(QDir::cleanPath(folder)) > 0)
        render();
}

// ---- showing and hiding ----------------------------------------------------------------------

void OrganizePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The set-up drive is always among the chosen ones.
    const std::optional<kelvast::OrganizeStand> current = stand();
    if (current) {
        OrganizeSettings::addDrive(current->root);
    }
}

void OrganizePage::hideEvent(QHideEvent* event)
{
    // A spontaneous hide comes from the window system, for example when the window is minimised,
    // and lets the check go on; only being hidden by the application itself ends it.
    QWidget::hideEvent(event);
    // Leaving the page ends its check; the result is never shown.
    if (m_running && !event->spontaneous())
        cancelScan();
}

// ---- the views --------------------------------------------------------------------------------

void OrganizePage::setMessage(const std::optional<QString>& message)
{
    // An unchanged message causes neither work nor a signal. A changed one concerns the status
    // section alone, so the rest of the page is not rendered.
    if (message == m_message)
        return;
    m_message = message;
    renderStatus();
    emit messageChanged();
}

void OrganizePage::storedChanged(OrganizeSettings::Setting setting)
{
    using Setting = OrganizeSettings::Setting;
    // The flow is told of the new template before the page is drawn. Whether a template was chosen
    // by the user is shown nowhere on the page, so that setting is passed over.
    if (setting == Setting::templateID) {
        if (m_flow)
            m_flow->setTemplateID(OrganizeSettings::templateID());
        render();
    } else if (setting != Setting::templateChosen) {
        render();
    }
}

// May be called at any time and as often as needed, since each part compares what it would show
// with what it shows and rebuilds only on a difference. The order counts: status and places work
// out their position in the column from the sections before them.
void OrganizePage::render()
{
    renderHeader();
    renderStatus();
    renderPlaces();
    renderResult();
    renderBar();
    refreshShortcut();
}

void OrganizePage::renderHeader()
{
    const std::optional<kelvast::OrganizeStand> current = stand();
    // What the header shows; it is built again only when that changes.
    QString key;
    // With a survey the key stays empty and the header goes away, as the bar then offers the new
    // check.
    if (!m_survey) {
        // Besides the headline the key carries whether a stand exists, which decides the button's
        // title and the second line, and whether a check runs, which decides if there is a button.
        // Without a stand and during a check it ends in "|-p".
        key = headline(current) + QLatin1Char('|') + (current ? QLatin1Char('s') : QLatin1Char('-'))
            + (m_progress ? QLatin1Char('p') : QLatin1Char('-'));
    }
    if (key == m_headerKey && (m_header != nullptr) == !key.isEmpty()) {
        // Whether something is chosen is not part of the key, so flipping a place just enables or
        // disables the button and the header does not fade in anew.
        if (m_scanButton)
            m_scanButton->setEnabled(!nothingChosen());
        return;
    }
    m_headerKey = key;
    retire(m_header);
    m_header = nullptr;
    // The button goes away with its header, so the pointer must not be kept.
    m_scanButton = nullptr;
    if (key.isEmpty())
        return;
    // During a check the header has no button; the status line offers to cancel instead.
    if (!m_progress) {
        m_scanButton = new PrimaryButton(current ? QStringLiteral("Neu prüfen") : QStringLiteral("Prüfen"));
        m_scanButton->setObjectName(QStringLiteral("organizeScan"));
        m_scanButton->setToolTip(withShortcut(QStringLiteral("Liest die gewählten Orte, nur lesen (%1)")));
        m_scanButton->setEnabled(!nothingChosen());
        connect(m_scanButton, &QAbstractButton::clicked, this, &OrganizePage::scan);
    }
    m_header = new CompactHeader(
        QStringLiteral("Ordnen"), headline(current),
        current ? QString()
                : QStringLiteral("Prüfen liest nur. Weggeräumt wird nur auf Knopfdruck, in den Papierkorb."),
        false, m_scanButton, this);
    m_header->setObjectName(QStringLiteral("organizeHeader"));
    m_column->insertWidget(0, m_header);
    // No fade while the page is still hidden, as during construction.
    if (isVisible())
        fadeWidget(m_header, 0, 1);
}

void OrganizePage::renderStatus()
{
    const bool wanted = m_progress || m_message;
    const bool progressShown = m_progressLabel != nullptr;
    const bool messageShown = m_messageLabel != nullptr;
    // Only the appearance or disappearance of the progress line or the message leads to a rebuild.
    // New wording goes into the existing labels, so the section does not fade in with each report.
    if (m_status && progressShown == m_progress.has_value() && messageShown == m_message.has_value()) {
        if (m_progressLabel)
            m_progressLabel->setText(progressText(*m_progress));
        if (m_messageLabel)
            m_messageLabel->setText(*m_message);
        return;
    }
    retire(m_status);
    m_status = nullptr;
    m_progressLabel = nullptr;
    m_cancelButton = nullptr;
    m_messageLabel = nullptr;
    if (!wanted)
        return;
    m_status = new QWidget(this);
    m_status->setObjectName(QStringLiteral("organizeStatus"));
    auto* column = new QVBoxLayout(m_status);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (m_progress) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(
            new StatusPill(QStringLiteral("Prüft"), StatusPill::Style::running, std::nullopt, false, m_status), 0,
            Qt::AlignVCenter);
        auto* label = new MiddleElidedLabel(progressText(*m_progress), m_status);
        label->setObjectName(QStringLiteral("organizeProgress"));
        label->setFont(Font::figures(12));
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Palette::inkMuted());
        label->setPalette(colours);
        // The width the text would like is ignored, so a long path cannot push the page wider; the
        // label takes the room left in the row and shortens itself.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_progressLabel = label;
        row->addWidget(label, 1, Qt::AlignVCenter);
        row->addSpacing(16);
        auto* cancel = new LinkButton(QStringLiteral("Abbrechen"), false, m_status);
        cancel->setObjectName(QStringLiteral("organizeCancel"));
        connect(cancel, &QAbstractButton::clicked, this, &OrganizePage::cancelScan);
        m_cancelButton = cancel;
        row->addWidget(cancel, 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    if (m_message) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new SymbolGlyph(QStringLiteral("exclamationmark.triangle.fill"), 13, Palette::alert(),
                                       QSize(16, 16), m_status),
                       0, Qt::AlignTop);
        m_messageLabel = makeLabel(*m_message, Font::text(13), Palette::alert(), m_status);
        m_messageLabel->setObjectName(QStringLiteral("organizeMessage"));
        // Messages contain names of folders, and a "<" in one of them must not be read as markup.
        m_messageLabel->setTextFormat(Qt::PlainText);
        m_messageLabel->setWordWrap(true);
        row->addWidget(m_messageLabel, 1);
        column->addLayout(row);
    }
    // Directly below the header, or at the top if there is none.
    m_column->insertWidget(m_header ? 1 : 0, m_status);
    if (isVisible())
        fadeWidget(m_status, 0, 1);
}

void OrganizePage::renderPlaces()
{
    // Once something is set up the choice of places disappears, because the page then works with
    // the stand.
    const bool wanted = !stand().has_value();
    const QSet<QString> chosen = OrganizeSettings::drives();
    const QList<MountedVolume> volumes = availableDrives();
    // The rows are built again only when the list of places changes; a
    // switch that flips keeps its row (and its animation).
    QString key;
    // The key contains everything a row shows apart from its switch: path, name and occupancy of
    // the drives and the extra folders. A drive whose free space has changed visibly therefore
    // gets new rows. "mac" keeps the key from being empty even without drives and folders.
    if (wanted) {
        key = QStringLiteral("mac");
        for (const MountedVolume& volume : volumes)
            key += QLatin1Char('\n') + volume.url + QLatin1Char('|') + volume.name + QLatin1Char('|')
                + driveDetail(volume);
        for (const QString& folder : std::as_const(m_extraFolders))
            key += QStringLiteral("\nfolder|") + folder;
    }
    if (key == m_placesKey && (m_places != nullptr) == wanted) {
        if (!m_places)
            return;
        // During a check the places are locked, so the choice on screen matches what is being
        // read.
        m_places->setEnabled(!m_progress);
        if (!m_rows.isEmpty())
            m_rows.first()->setOn(OrganizeSettings::includesMac());
        // Row 0 is the computer and drive i stands in row i + 1, so two drives use rows 1 and 2.
        // The folder rows after them are on as long as they exist and are not touched here.
        for (qsizetype i = 0; i < volumes.size() && i + 1 < m_rows.size(); ++i)
            m_rows[i + 1]->setOn(chosen.contains(VolumeMonitor::standardizedPath(volumes[i].url)));
        return;
    }
    m_placesKey = key;
    retire(m_places);
    m_places = nullptr;
    // The rows belong to the section just retired; keeping their pointers would leave them
    // dangling once it is deleted.
    m_rows.clear();
    m_addFolder = nullptr;
    if (!wanted)
        return;
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* mac = new OrganizePlaceRow(
        0, kelvast::PlatformWords::word(QStringLiteral("Dieser Mac")),
        QStringLiteral("Bilder, Filme, Schreibtisch, Downloads, Dokumente"), QStringLiteral("laptopcomputer"),
        OrganizeSettings::includesMac(), [this] { OrganizeSettings::setIncludesMac(!OrganizeSettings::includesMac()); },
        content);
    rows->addWidget(mac);
    m_rows.append(mac);
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const MountedVolume& volume = volumes[i];
        const QString path = VolumeMonitor::standardizedPath(volume.url);
        // The path is captured by value, as the list of volumes is gone by the time the row is
        // clicked.
        auto* row = new OrganizePlaceRow(
            int(i + 1), volume.name, driveDetail(volume), QStringLiteral("externaldrive"), chosen.contains(path),
            [this, path] { toggleDrive(path); }, content);
        rows->addWidget(row);
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < m_extraFolders.size(); ++i) {
        const QString folder = m_extraFolders[i];
        QString title = QFileInfo(folder).fileName();
        if (title.isEmpty())
            title = folder;
        auto* row = new OrganizePlaceRow(
            int(volumes.size() + 2 + i), title, QStringLiteral("Ordner"), QStringLiteral("folder"), true,
            [this, folder] { removeFolder(folder); }, content);
        row->setToolTip(QStringLiteral("Klick nimmt den Ordner wieder heraus"));
        rows->addWidget(row);
        m_rows.append(row);
    }
    auto* add = new LinkButton(QStringLiteral("Ordner …"), false);
    add->setObjectName(QStringLiteral("organizeAddFolder"));
    add->setIcon(Symbols::icon(QStringLiteral("plus"), Palette::accent(), 12));
    add->setToolTip(QStringLiteral("Einen Ordner dazunehmen, zum Beispiel deine DaVinci-Projekte"));
    connect(add, &QAbstractButton::clicked, this, &OrganizePage::addFolders);
    m_addFolder = add;
    m_places = new PanelCard(QStringLiteral("Orte"), std::nullopt, content, add, this);
    m_places->setObjectName(QStringLiteral("organizePlaces"));
    m_places->setEnabled(!m_progress);
    // The position depends on which of the two sections above exist: 0 with neither, 2 with both.
    int at = 0;
    if (m_header)
        ++at;
    if (m_status)
        ++at;
    m_column->insertWidget(at, m_places);
}

// Chooses between three states: a survey shows the flow, otherwise a stand shows the stand view,
// otherwise the area stays empty. A survey has precedence, so the stand view is removed when the
// first check is done.
void OrganizePage::renderResult()
{
    const std::optional<kelvast::OrganizeStand> current = stand();
    if (m_survey) {
        retire(m_standView);
        m_standView = nullptr;
        // The flow is created for the first survey and then kept; later surveys are handed to it
        // instead of building it again.
        if (!m_flow) {
            OrganizeFlow::Inputs inputs;
            inputs.survey = m_survey;
            inputs.templateID = OrganizeSettings::templateID();
            inputs.detailTab = m_tab;
            inputs.onCreateStructure = [this](const std::optional<QString>& suggestion) {
                createStructure(suggestion);
            };
            inputs.onCopy = [this](const QString& text) { copyToPasteboard(text); };
            inputs.access = [this](const QStringList& paths) { return writeAccess(paths); };
            // After a clean-up the survey no longer matches the disk, so the places are read
            // again.
            inputs.onCleaned = [this] { scan(); };
            inputs.protectedPaths = protectedPaths();
            inputs.library = libraryPath();
            inputs.isSetUp = current.has_value();
            inputs.onSetUp = [this] {
                // Tested when it is called, because the callback may run long after it was set.
                if (m_survey)
                    markSetUp(*m_survey);
            };
            m_flow = new OrganizeFlow(m_model, std::move(inputs), m_result);
            m_flow->setObjectName(QStringLiteral("organizeFlow"));
            connect(m_flow, &OrganizeFlow::templateIDChanged, this,
                    [](TemplateID id) { OrganizeSettings::setTemplateID(id); });
            connect(m_flow, &OrganizeFlow::detailTabChanged, this, [this](OrganizeTab tab) { m_tab = tab; });
            connect(m_flow, &OrganizeFlow::derivedChanged, this, [this] {
                if (m_cloud)
                    m_cloud->setVisible(!(m_flow && m_flow->monitor()));
            });
            m_resultColumn->addWidget(m_flow);
            if (isVisible())
                fadeWidget(m_flow, 0, 1);
        } else {
            // The surroundings are brought up to date before the survey, so that the flow takes in
            // a new survey with the current paths, stand and template.
            m_flow->setProtectedPaths(protectedPaths());
            m_flow->setLibrary(libraryPath());
            m_flow->setSetUp(current.has_value());
            m_flow->setTemplateID(OrganizeSettings::templateID());
            // Compares pointers, not contents. A redraw for another reason, such as a plugged-in
            // drive, leaves the flow's survey alone.
            if (m_flow->inputs().survey != m_survey)
                m_flow->setSurvey(m_survey);
        }
    } else if (current && m_model) {
        if (!m_standView) {
            m_standView = new OrganizeStandView(
                detail_organizepage::standSources(*m_model), *current, OrganizeSettings::watches(),
                [this](const QStringList& paths) { return writeAccess(paths); }, libraryPath(), m_result);
            m_standView->setObjectName(QStringLiteral("organizeStandView"));
            m_resultColumn->addWidget(m_standView);
            if (isVisible())
                fadeWidget(m_standView, 0, 1);
        } else {
            // An existing view is updated in place, so it does not fade in again with each redraw.
            m_standView->setStand(*current);
            m_standView->setWatches(OrganizeSettings::watches());
            m_standView->setLibrary(libraryPath());
        }
    } else {
        retire(m_standView);
        m_standView = nullptr;
    }
    // Done here as well as on derivedChanged, because signals the flow sends while it is being
    // constructed come before that connection is made.
    if (m_cloud)
        m_cloud->setVisible(!(m_flow && m_flow->monitor()));
}

void OrganizePage::renderBar()
{
    const bool offersRescan = m_survey && !m_running;
    // Empty stands for no offer of a new check, "on" and "off" for an enabled or disabled button.
    const QString key = offersRescan ? (nothingChosen() ? QStringLiteral("off") : QStringLiteral("on")) : QString();
    // m_bar is tested too, since on the first call the key may well be empty like the one stored.
    if (m_bar && key == m_barKey) {
        if (m_watchSwitch && m_watchSwitch->isChecked() != OrganizeSettings::watches()) {
            // Without the blocker, setting the switch to the stored value would send toggled and
            // write the setting back.
            const QSignalBlocker quiet(m_watchSwitch);
            m_watchSwitch->setChecked(OrganizeSettings::watches());
        }
        return;
    }
    m_barKey = key;
    // The switch's own change never comes here (it leaves the key alone);
    // "Neu prüfen" is connected queued, so it is not deleted while it calls.
    delete m_bar;
    m_bar = new PageBarContribution(this);
    m_rescan = nullptr;
    m_watchSwitch = nullptr;
    QWidget* rescan = nullptr;
    if (offersRescan) {
        m_rescan = new PageBarButton(QStringLiteral("Neu prüfen"));
        m_rescan->setObjectName(QStringLiteral("organizeRescan"));
        m_rescan->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"), Palette::inkMuted(), 16));
        m_rescan->setToolTip(withShortcut(QStringLiteral("Liest die gewählten Orte noch einmal, nur lesen (%1)")));
        m_rescan->setEnabled(!nothingChosen());
        connect(m_rescan, &QAbstractButton::clicked, this, &OrganizePage::scan, Qt::QueuedConnection);
        rescan = m_rescan;
    }
    m_bar->addItem(QStringLiteral("pruefen"), rescan);

    auto* own = new QWidget;
    own->setObjectName(QStringLiteral("organizeWatchItem"));
    own->setToolTip(
        QStringLiteral("Einmal die Woche, sobald die gewählte Platte angesteckt ist. Nur lesen; meldet sich, "
                       "wenn etwas zu tun ist."));
    auto* row = new QHBoxLayout(own);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(makeLabel(QStringLiteral("Von selbst prüfen"), Font::text(12, Font::Weight::semibold),
                             Palette::inkMuted(), own));
    m_watchSwitch = new SettingsSwitch(own);
    m_watchSwitch->setObjectName(QStringLiteral("organizeWatchSwitch"));
    m_watchSwitch->setAccessibleName(QStringLiteral("Von selbst prüfen"));
    m_watchSwitch->setChecked(OrganizeSettings::watches());
    // Only writes the setting. The handler uses nothing of the page, and the switch already shows
    // the new state when the change comes back.
    connect(m_watchSwitch, &QAbstractButton::toggled, this, [](bool on) { OrganizeSettings::setWatches(on); });
    row->addWidget(m_watchSwitch);
    m_bar->addItem(QStringLiteral("selbst"), own);
}

void OrganizePage::refreshShortcut()
{
    // Follows the same two conditions under which the header and the bar offer a check that can be
    // started.
    m_shortcut->setEnabled(!m_running && !nothingChosen());
}

} // namespace quorvel
