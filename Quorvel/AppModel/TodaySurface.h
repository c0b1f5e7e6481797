#pragma once

// The today page's and the app-wide status's readings and commands over the
// stores they read: it gathers the facts from the library, the protection,
// the night run, the card road and the planning stores on every call and
// hands them to the pure readings of TodayReadings.cpp and SystemStatus.cpp;
// it carries out the status button's step, the quiet actions and the next
// steps. The central model builds it once its services are there; the tray,
// the dock and Heute reach it through its faces (`TrayStatusModel`,
// `TodayModel`), the shell and the notices through this class.

#include "Quorvel/AppModel/SystemStatus.h"
#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace kelvast {
class CloudTargetsService;
class OneDriveService;
} // namespace kelvast

namespace quorvel {

class AssignmentService;
class BrandService;
class CardReleaseStore;
class CardRoad;
class ExportWatchStore;
class GrantRequests;
class NightUploadService;
class OrganizeCloudModel;
class WindowState;
class WorkCloudService;
class WorkingMode;

class TodaySurface : public QObject, public TodayModel {
    Q_OBJECT
public:
    /// What the readings read and the commands change; each outlives this
    /// object.
    struct Links {
        LibraryStore& library;
        Protection& protection;
        NightUploadService& nightUpload;
        kelvast::OneDriveService& oneDrive;
        WorkingMode& workingMode;
        AssignmentService& assignments;
        BrandService& brands;
        ExportWatchStore& exportWatch;
        CardRoad& cardRoad;
        CardReleaseStore& releases;
        WindowState& window;
        OrganizeCloudModel& organizeCloud;
        GrantRequests& grants;
        WorkCloudService& workCloud;
        kelvast::CloudTargetsService& cloudTargets;
        /// Raises and activates the main window (a focus request the desktop
        /// refuses is fine).
        std::function<void()> activate;
        /// Calls `changed` in `context` after each change the model tells
        /// beyond these stores: the usage mode, a comparison it followed up
        /// and a new list of volumes it took in.
        std::function<void(QObject* context, std::function<void()> changed)> followModel;
    };

    explicit TodaySurface(Links links, QObject* parent = nullptr);

    // TrayStatusModel
    QObject* statusModelObject() override { return this; }
    /// The status mark and line of the tray, the launcher, the glance
    /// snapshot, the notifications and the intents.
    SystemStatus menuBarStatus() override;
    /// Carries out the status button's step.
    void perform(kelvast::MenuBarStatus::Step step) override;
    /// The running import's share of its bytes (0 before its first report),
    /// else the copy run's share; absent otherwise.
    std::optional<double> statusProgress() const override;
    /// The protection's answer.
    bool hasSecondPlace() const override;
    /// A watch owned by `context`.
    void connectStatusChanges(QObject* context, std::function<void()> changed, std::function<void()> ticked) override;

    // TodayModel
    QObject* todayModelObject() override { return this; }
    std::function<void()> connectTodayChanges(QObject* context, std::function<void()> changed,
                                              std::function<void()> ticked) override;
    TodayStatusLine todayStatusLine() override;
    QStringList problemLines() override;
    /// The next steps, at most three; none unless the library is ready.
    QList<kelvast::TodayAgenda::Step> todaySteps() override;
    std::optional<QString> stepDetail(const kelvast::TodayAgenda::Step& step) const override;
    /// Carries out a quiet action of the status line.
    void runQuietAction(TodayStatusLine::QuietKind kind) override;
    /// Carries out a next step's action.
    void performTodayStep(const kelvast::TodayAgenda::Step& step) override;
    /// Library, backup, OneDrive, every further destination the adventure is
    /// routed to and the work destination, in that order. Recomputed on every call.
    QList<StatusPlace> statusPlaces(const kelvast::Trip& trip) const override;
    void connectStatusPlacesChanges(QObject* context, std::function<void()> changed) override;
    /// What the compare pass does now (adventures by their titles), with the
    /// time the protection still needs.
    QString compareLine(const Protection::CompareProgress& progress) const override;
    /// The adventure lies in both backup scopes, the backup disk's and OneDrive's.
    bool isTripIncluded(const kelvast::Trip& trip) const override;
    /// Puts the adventure into both scopes or takes it out of both, OneDrive's first.
    void setTripIncluded(const kelvast::Trip& trip, bool on) override;
    /// The folders whose files lie only in OneDrive.
    QList<SyncDetails::CloudOnlyRow> cloudOnlyRows() const override;

    // What the shell, the notices and the intents call besides.
    /// What the today readings read, from the stores now.
    TodayFacts todayFacts(const QDateTime& now = QDateTime::currentDateTimeUtc(),
                          const QTimeZone& zone = QTimeZone::systemTimeZone());
    /// The line of a night run under way; absent without one.
    std::optional<TodayStatusLine> nightUploadLine() const;
    /// The quiet action while something copies.
    TodayStatusLine::QuietAction pauseAction() const;
    QString singleCopiesDetail();
    /// The title of the adventure with exactly this folder.
    std::optional<QString> tripTitle(const QString& folder) const;
    /// What the status reads, from the stores now.
    SystemStatusFacts systemStatusFacts();
    /// Asks for read access to the card of the volume (kept under its card
    /// key); a grant refreshes, compares and rescans, a refusal becomes a
    /// notice on the today page, a cancelled panel changes nothing.
    void allowCard(const MountedVolume& volume);
    /// The uploads from the library that wait for Wi-Fi; absent unless they wait.
    std::optional<qint64> uploadsWaitingForWiFi() const;
    /// Brings the today page up; in the backup-only way of working the sheet
    /// of where the recordings lie.
    void showToday();
    /// Brings the main window up on the today page with the sync details shown.
    void openSyncDetails();
    /// Brings the main window up with the departure check shown.
    void openDepartureCheck();
    /// Starts what the status button would secure, and answers what happened.
    kelvast::MacSecureAnswer::Outcome secureNow();
    /// A watch of the stores the page and the status read, owned by `parent`.
    TodayWatch* watch(QObject* parent);

private:
    Links m_links;
};

} // namespace quorvel
