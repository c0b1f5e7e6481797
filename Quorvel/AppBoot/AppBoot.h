#pragma once

// The boot object: brings kept folder grants back, decides whether a
// confined first start still has steps to show and, once nothing is
// pending, marks the first start as done, clears stray settings once and
// builds the central model. Outside a confined run nothing is ever pending
// and the model exists before the first window is drawn.
//
// While steps are pending it holds the first-start flow the first-start
// screen shows. It also answers the small questions that flow and the
// settings ask: the earlier version's data folder and preferences file, the
// import of those preferences, and whether another copy still runs.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/FolderAccess/AccessPlace.h"
#include "files/FirstStartPlan.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvast::platform {
class Defaults;
}

namespace quorvel {

class FirstStartFlow;

class AppBoot : public QObject {
    Q_OBJECT
public:
    using ModelFactory = std::function<std::unique_ptr<AppModel>()>;

    /// Runs the boot sequence: restores the kept grants, lists the pending
    /// first-start steps and builds the model at once when none is pending.
    explicit AppBoot(QObject* parent = nullptr);
    /// The same with another way to build the model (tests).
    explicit AppBoot(ModelFactory makeModel, QObject* parent = nullptr);
    ~AppBoot() override;

    /// The central model once built; null while first-start steps are pending.
    AppModel* model() const { return m_model.get(); }
    /// The pending first-start steps, computed once at creation.
    const std::vector<kelvast::FirstStartPlan::Step>& firstSteps() const { return m_firstSteps; }
    /// The flow through those steps; null when none was pending.
    FirstStartFlow* firstStart() const { return m_firstStart; }

    /// Builds the model once: marks the confined first start as done, runs
    /// the one-time settings clean-up, builds and publishes the model.
    void startModel();

    static std::vector<kelvast::FirstStartPlan::Step> computeFirstSteps();

    /// Whether the run is confined ("APP_SANDBOX_CONTAINER_ID").
    static bool isSandboxed();

    /// "Library/Application Support/Brevlin" below the real home folder,
    /// when it looks like the earlier version's data folder.
    static std::optional<QString> oldDataFolder();
    static kelvast::FirstStartPlan::OldData oldDataState();
    /// Forgets that the first start was done and the take-over declined
    /// ("ersterStartErledigt", "umstiegAbgelehnt"), so the next start asks
    /// again.
    static void askAgainAtNextStart();
    /// Remembers that the user began afresh instead of taking the earlier
    /// version's data over, so no later start offers it again.
    static void declineTakeover();
    /// "Library/Preferences/" + the application identifier + ".plist" below
    /// the real home folder, when that file exists.
    static std::optional<QString> oldPreferencesFile();
    /// An earlier preferences file exists and no real setting has arrived yet.
    static bool settingsWaiting();
    /// Takes the settings of the preferences file over (never replacing a
    /// present one). False when the file cannot be read or is no
    /// property list with a dictionary at its root.
    static bool importSettings(const QString& file);
    /// Whether the earlier application still runs, so its data folder may
    /// still change: the lock in the earlier data folder when it keeps one,
    /// otherwise another process of this user running this program.
    static bool anotherInstanceRunning();
    /// The same for an earlier data folder (may be none) and a program file.
    static bool oldAppRunning(const std::optional<QString>& oldFolder, const QString& executable);
    /// Whether another process holds the lock on the file at `path`.
    static bool lockHeldElsewhere(const QString& path);

    /// "com.brevlin.quorvel": "com.", the organisation and the application
    /// name in lower case, joined by "."; empty when either name is unset.
    static QString applicationIdentifier();

    /// The one-time clean-up of settings that are not this system's own, for
    /// the standard defaults and support folder; confined runs only, and not
    /// without an application identifier.
    static void filterSettingsOnce();
    /// The clean-up itself: removes the foreign settings, once, after they
    /// were kept in "einstellungen-aussortiert.plist" in the support folder.
    /// Runs only when `sandboxed`. Answers the removed keys.
    static QStringList filterSettingsOnce(kelvast::platform::Defaults& defaults, bool sandboxed,
                                          const QString& supportFolder);
    /// Writes the removed settings as an XML property list to
    /// "einstellungen-aussortiert.plist" in the support folder, or, when that
    /// exists, to "einstellungen-aussortiert-<unix seconds>.plist"; never
    /// replaces a file.
    static bool writeRemovedSettings(const QVariantMap& removed, const QString& supportFolder);

    /// The program's own folders: the support and caches folders and the
    /// folder of the settings file.
    static QStringList ownFolders();
    /// Tidies the program's own folders on the pool: each existing one of
    /// this user is made private (0700) where an earlier version left it open
    /// to others, and the temporaries that writes killed half-way left in it
    /// and below it (changed before `before`) are removed. Answers how many
    /// were removed.
    static QFuture<int> tidyOwnFolders(const QStringList& folders, const struct timespec& before);
    /// The tidying this start began while holding the single-instance lock
    /// (a process without the lock touches nothing); finished at once when
    /// none was begun.
    QFuture<int> tidied() const { return m_tidied; }

signals:
    void modelChanged();

private:
    ModelFactory m_makeModel;
    std::unique_ptr<AppModel> m_model;
    std::vector<kelvast::FirstStartPlan::Step> m_firstSteps;
    FirstStartFlow* m_firstStart = nullptr;
    QFuture<int> m_tidied;
};

} // namespace quorvel
