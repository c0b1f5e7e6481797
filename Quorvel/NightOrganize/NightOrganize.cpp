#include "Quorvel/NightOrganize/NightOrganize.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/NightOrganize/WriteAccess.h"
#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "library/OrganizeRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>

namespace quorvel {

namespace detail_nightorganize {

using kelvast::OrganizeCleanup::Action;
/// What the planning worker hands back.
struct Planning {
    kelvast::OrganizeCleanup::Plan plan;
    int score = 0;
    kelvast::OrganizeTemplate::ID templateId = kelvast::OrganizeTemplate::ID::ssd;
};

/// The survey's progress, coalesced: the worker keeps the newest count and
/// posts one event at a time to the GUI thread, which reads the newest.
struct ProgressMailbox {
    std::atomic<qint64> files = 0;
    std::atomic<bool> posted = false;
};

std::pair<std::optional<qint64>, std::optional<qint64>> volumeSpace(const QString& path)
{
    const QStorageInfo info(path);
    if (!info.isValid() || !info.isReady())
        return {std::nullopt, std::nullopt};
    const qint64 total = info.bytesTotal();
    const qint64 available = info.bytesAvailable();
    return {total >= 0 ? std::optional<qint64>(total) : std::nullopt,
            available >= 0 ? std::optional<qint64>(available) : std::nullopt};
}

} // namespace detail_nightorganize

using namespace detail_nightorganize;

NightOrganize::App::~App() = default;

NightOrganize::NightOrganize(OrganizeCleanupLog& log, QObject* parent)
    : QObject(parent), m_run(OrganizeRunModel::create(log))
{
    surveyPlaces = [](const QList<kelvast::OrganizeScanner::Source>& sources, const QStringList& guarded,
                      const std::optional<QString>& library,
                      const kelvast::OrganizeScanner::ProgressCallback& progress) {
        return kelvast::OrganizeScanner::survey(sources, guarded, library, progress);
    };
    makeStrategy = [](const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId,
                      const QStringList& guarded, const QString& library) {
        return kelvast::OrganizeStrategy::make(survey.places, survey.duplicates, templateId, guarded, library,
                                               survey.strays, survey.library, survey.catalogs);
    };
    makePlan = [](const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId,
                  const QStringList& guarded, const QString& library, const QList<Action>& notes) {
        return kelvast::OrganizeCleanup::plan(survey, templateId, guarded, library, notes);
    };
    runningMediaEditors = [] { return OrganizeCleanupLog::runningMediaEditors(); };
    access = [](const QStringList& paths) { return writeAccess(paths); };
    homeSpace = [](const QString& home) { return volumeSpace(home); };
}

NightOrganize::~NightOrganize() = default;

void NightOrganize::setStage(const Stage& stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    emit stageChanged();
}

bool NightOrganize::isRunning() const
{
    return m_run->isRunning();
}

std::optional<QString> NightOrganize::current() const
{
    return m_run->current();
}

QString NightOrganize::driveMissingText()
{
    return QStringLiteral("Ordnen findet die SSD der Bibliothek nicht und lässt die Nacht aus.");
}

QString NightOrganize::finishText(qint64 done, qint64 skipped)
{
    QString text = QStringLiteral("Ordnen fertig: ");
    text += done == 1 ? QStringLiteral("ein Schritt") : QString::number(done) + QStringLiteral(" Schritte");
    text += QStringLiteral(" erledigt");
    if (skipped > 0)
        text += QStringLiteral(", ") + QString::number(skipped) + QStringLiteral(" ausgelassen (stehen in Ordnen).");
    else
        text += QLatin1Char('.');
    return text;
}

QString NightOrganize::picturesFolder(const QString& home)
{
    // The desktop names it relative to the session's home; the name is
    // looked for in the real home ("Pictures" when the desktop names none).
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QString name = desktop.isEmpty() ? QString() : QFileInfo(QDir::cleanPath(desktop)).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Pictures");
    return QDir(home).filePath(name);
}

// ---- what the night check shows ------------------------------------------------

std::optional<kelvast::NightCheck::Organize> NightOrganize::nightState() const
{
    using Organize = kelvast::NightCheck::Organize;
    if (std::holds_alternative<Checking>(m_stage))
        return Organize::checking();
    if (std::holds_alternative<Planned>(m_stage)) {
        const QStringList editors = runningMediaEditors ? runningMediaEditors() : QStringList();
        if (!editors.isEmpty())
            return Organize::busy(editors);
        return Organize::planned(summary());
    }
    if (std::holds_alternative<Running>(m_stage) || std::holds_alternative<Finished>(m_stage))
        return Organize::planned(summary());
    if (std::holds_alternative<NothingToDo>(m_stage))
        return Organize::clean();
    return std::nullopt;
}

QString NightOrganize::summary() const
{
    using Part = kelvast::OrganizeRun::Part;
    const std::optional<kelvast::OrganizeCleanup::Plan>& plan = m_run->plan();
    const QString fallback = QStringLiteral("Ordnen räumt zuerst auf.");
    if (!plan)
        return fallback;
    qsizetype moves = 0;
    qsizetype copies = 0;
    qsizetype trash = 0;
    qsizetype notes = 0;
    for (const Part part : kelvast::OrganizeRun::allParts()) {
        if (part == Part::folders || !m_run->chosen().contains(part))
            continue;
        for (const Action& action : kelvast::OrganizeRun::actions(part, *plan)) {
            if (m_run->excluded().contains(action.id()))
                continue;
            switch (action.kind) {
            case Action::Kind::move:
                ++moves;
                break;
            case Action::Kind::copy:
            case Action::Kind::transfer:
                ++copies;
                break;
            case Action::Kind::trash:
            case Action::Kind::trashDuplicate:
                ++trash;
                break;
            case Action::Kind::note:
                ++notes;
                break;
            }
        }
    }
    QStringList phrases;
    if (!plan->folders().isEmpty() && m_run->hasWork(Part::folders))
        phrases.append(QStringLiteral("legt die Ordner der Vorlage an"));
    if (moves > 0)
        phrases.append(kelvast::GermanFormat::countedPhrase(moves, QStringLiteral("ein Eintrag zieht"),
                                                            QStringLiteral(" Einträge ziehen"),
                                                            kelvast::GermanFormat::Digits::plain)
                       + QStringLiteral(" um"));
    if (copies > 0)
        phrases.append(kelvast::GermanFormat::countedPhrase(copies, QStringLiteral("eine Kopie"),
                                                            QStringLiteral(" Kopien"),
                                                            kelvast::GermanFormat::Digits::plain)
                       + QStringLiteral(" vom ") + kelvast::PlatformWords::word(QStringLiteral("Mac"))
                       + QStringLiteral(" auf die SSD, geprüft"));
    if (trash > 0)
        phrases.append(kelvast::GermanFormat::countedPhrase(trash, QStringLiteral("eine Datei kommt"),
                                                            QStringLiteral(" Dateien kommen"),
                                                            kelvast::GermanFormat::Digits::plain)
                       + QStringLiteral(" in den Papierkorb"));
    if (notes > 0)
        phrases.append(kelvast::GermanFormat::countedPhrase(notes, QStringLiteral("ein Ordner"),
                                                            QStringLiteral(" Ordner"),
                                                            kelvast::GermanFormat::Digits::plain)
                       + QStringLiteral(", die nur in OneDrive liegen, bekommen in der ")
                       + QStringLiteral("Bibliothek eine Notiz"));
    // A plan with nothing left to say reads like no plan, not like an empty
    // list after the colon.
    if (phrases.isEmpty())
        return fallback;
    return QStringLiteral("Zuerst räumt Ordnen auf: ") + phrases.join(QStringLiteral(", "))
        + QStringLiteral(". Alles lässt sich in Ordnen rückgängig machen.");
}

// ---- preparing -----------------------------------------------------------------

QStringList NightOrganize::protectedPaths(App& app)
{
    QStringList paths;
    if (const std::optional<QString> library = app.libraryFolder())
        paths.append(*library);
    if (const std::optional<QString> backup = app.backupFolder())
        paths.append(*backup);
    return paths;
}

QList<kelvast::OrganizeScanner::Source> NightOrganize::sources(App& app, const QString& library) const
{
    using kelvast::OrganizeScanner;
    QList<OrganizeScanner::Source> found;
    const bool confined = FolderAccess::isSandboxed();

    // This computer: its real home folder, left out in a confined run that
    // may not read the pictures folder.
    const QString home = FolderAccess::realHome();
    if (!confined || FolderAccess::isReadable(picturesFolder(home))) {
        OrganizeScanner::Source mac;
        mac.url = home;
        mac.name = kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
        mac.kind = kelvast::OrganizePlace::Kind::mac;
        if (homeSpace) {
            const auto [capacity, available] = homeSpace(home);
            mac.capacity = capacity;
            mac.available = available;
        }
        found.append(mac);
    }

    // The library's drive: the first volume whose path, followed by "/",
    // begins the library path (a library at a volume's root is on none).
    for (const MountedVolume& volume : app.volumes()) {
        const QString root = QDir::cleanPath(volume.url);
        if (!library.startsWith(root + QLatin1Char('/')))
            continue;
        OrganizeScanner::Source drive;
        drive.name = volume.name;
        drive.kind = kelvast::OrganizePlace::Kind::drive;
        drive.capacity = volume.totalBytes;
        drive.available = volume.availableBytes;
        if (!confined || !QFileInfo::exists(volume.url) || FolderAccess::canRead(volume.url)) {
            drive.url = volume.url;
        } else {
            const QString message =
                QStringLiteral("Quorvel liest „") + volume.name + QStringLiteral("“, um vor der Nacht aufzuräumen.");
            const FolderAccess::Answer answer =
                FolderAccess::shared().requestGrant(volume.url, message, true, std::nullopt, true);
            if (answer.kind != FolderAccess::Answer::Kind::granted)
                break;
            drive.url = answer.url;
        }
        found.append(drive);
        break;
    }
    return found;
}

void NightOrganize::scan(App& app)
{
    // Nothing new while a run goes, once a run has ended in this process,
    // while a survey runs, or within ten minutes of the last preparation.
    if (m_run->isRunning() || m_run->result())
        return;
    if (std::holds_alternative<Checking>(m_stage))
        return;
    if (m_preparedAt && !std::holds_alternative<Idle>(m_stage)
        && m_preparedAt->msecsTo(now()) < preparationInterval * 1000)
        return;
    const std::optional<QString> folder = app.libraryFolder();
    if (!folder)
        return;

    setStage(Checking{0});
    const QString library = QDir::cleanPath(*folder);
    const QList<kelvast::OrganizeScanner::Source> found = sources(app, library);
    const bool hasDrive = std::any_of(found.cbegin(), found.cend(), [](const auto& source) {
        return source.kind == kelvast::OrganizePlace::Kind::drive;
    });
    if (!hasDrive) {
        setStage(Failed{driveMissingText()});
        return;
    }
    const QStringList guarded = protectedPaths(app);

    // Progress reaches the stage on the GUI thread, and only while the
    // survey is still what the stage says.
    QPointer<NightOrganize> self(this);
    QObject* gui = QCoreApplication::instance();
    auto mailbox = std::make_shared<ProgressMailbox>();
    kelvast::OrganizeScanner::ProgressCallback progress = [gui, self,
                                                           mailbox](const kelvast::OrganizeScanner::Progress& report) {
        mailbox->files.store(report.files);
        if (mailbox->posted.exchange(true))
            return;
        QMetaObject::invokeMethod(
            gui,
            [self, mailbox] {
                mailbox->posted.store(false);
                if (self && std::holds_alternative<Checking>(self->m_stage))
                    self->setStage(Checking{mailbox->files.load()});
            },
            Qt::QueuedConnection);
    };
    const SurveyFunction surveyOf = surveyPlaces;
    App* target = &app;
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::utility,
        [surveyOf, found, guarded, library, progress] {
            return surveyOf(found, guarded, std::optional<QString>(library), progress);
        },
        [this, target, library, guarded](const kelvast::OrganizeScanner::Survey& survey) {
            surveyed(target, survey, library, guarded);
        });
}

void NightOrganize::surveyed(App* app, const kelvast::OrganizeScanner::Survey& survey, const QString& library,
                             const QStringList& guarded)
{
    m_survey = survey;
    const std::optional<kelvast::OrganizeTemplate::ID> preferred = OrganizeSettings::storedTemplateID();
    const StrategyFunction strategyOf = makeStrategy;
    const PlanFunction planOf = makePlan;
    kelvast::whenFinished(
        this, app->cloudOnlyNotes(library),
        [this, app, survey, library, guarded, preferred, strategyOf, planOf](const QFuture<QList<Action>>& answered) {
            const QList<Action> notes =
                !answered.isCanceled() && answered.resultCount() > 0 ? answered.result() : QList<Action>();
            kelvast::runDetachedThen(
                this, kelvast::TaskPriority::userInitiated,
                [survey, library, guarded, preferred, notes, strategyOf, planOf] {
                    const kelvast::OrganizeStrategy strategy =
                        strategyOf(survey, preferred.value_or(kelvast::OrganizeTemplate::ID::ssd), guarded, library);
                    Planning planning;
                    planning.templateId = preferred.value_or(strategy.recommended);
                    planning.score = strategy.score;
                    planning.plan = planOf(survey, planning.templateId, guarded, library, notes);
                    return planning;
                },
                [this, app](const Planning& planning) {
                    m_templateID = planning.templateId;
                    m_run->setPlan(planning.plan);
                    m_run->setStartScore(planning.score);
                    m_run->setExcluded({});
                    m_run->setMirror(app->isBackupAvailable() ? app->backupFolder() : std::nullopt);
                    m_run->setFollowsCloud(app->isOneDriveConnected());
                    // The engine leaves alone a drive that is no longer
                    // mounted where the survey found it.
                    QStringList drives;
                    if (m_survey)
                        for (const kelvast::OrganizePlace& place : m_survey->places)
                            if (place.kind == kelvast::OrganizePlace::Kind::drive)
                                drives.append(place.root);
                    m_run->setVolumes(drives);
                    m_preparedAt = now();
                    if (m_run->canStart())
                        setStage(Planned{});
                    else
                        setStage(NothingToDo{});
                });
        });
}

// ---- running -------------------------------------------------------------------

bool NightOrganize::start(App& app, std::function<void(const QString&)> onFinished)
{
    if (!std::holds_alternative<Planned>(m_stage))
        return false;
    if (!m_run->canStart())
        return false;
    if (runningMediaEditors && !runningMediaEditors().isEmpty())
        return false;
    const QStringList guarded = protectedPaths(app);
    const std::optional<QString> library = app.libraryFolder();
    QPointer<NightOrganize> self(this);
    App* target = &app;
    m_run->start(guarded, library, access, [self, target, library, onFinished = std::move(onFinished)] {
        if (self)
            self->finish(*target, library, onFinished);
    });
    if (!m_run->isRunning())
        return false;
    setStage(Running{});
    return true;
}

void NightOrganize::finish(App& app, const std::optional<QString>& library,
                           const std::function<void(const QString&)>& onFinished)
{
    const std::optional<kelvast::OrganizeRun::Result>& result = m_run->result();
    if (result)
        app.recordRun(result->outcome, m_run->startScore());
    app.followUp(m_run->relocation(library));

    OrganizeSettings::setTemplateID(m_templateID);
    std::optional<QString> driveRoot;
    if (m_survey)
        for (const kelvast::OrganizePlace& place : m_survey->places)
            if (place.kind == kelvast::OrganizePlace::Kind::drive) {
                driveRoot = place.root;
                break;
            }
    if (OrganizeSettings::setUpRoot().isEmpty())
        OrganizeSettings::setSetUpRoot(driveRoot.value_or(QStringLiteral("eingerichtet")));
    OrganizeSettings::addDrive(driveRoot);

    const qint64 done = result ? result->outcome.done.size() : 0;
    const qint64 skipped = result ? result->outcome.skipped.size() : 0;
    const QString text = finishText(done, skipped);
    setStage(Finished{text});
    if (onFinished)
        onFinished(text);
}

} // namespace quorvel
