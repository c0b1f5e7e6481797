/*
 * Drives an unattended upload run as a state machine that a timer polls. A tick works through
 * organizing, the cards, the OneDrive order and the upload passes, then gathers a snapshot from
 * which NightWatch::decide picks the next action for carryOut. The log in the user defaults is the
 * run's lasting state and is replaced through setLog, so a restart can take the run up again. A
 * pass begins in startPass, uploads once its record was handled, and is closed by watchPass. The
 * time it ended makes older comparisons stale, so the next pass waits for a new one.
 */
#include "Quorvel/NightUpload/NightUploadService.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "core/Saturating.h"
#include "platform/Defaults.h"
#include "platform/OwnFileWriter.h"
#include "platform/OwnFiles.h"
#include "platform/PowerSource.h"
#include "platform/VolumeWatch.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_nightupload {

const QString signInSentence = QStringLiteral("Melde dich wieder bei OneDrive an, dann geht es weiter.");

/// "1 Datei", else the number and " Dateien".
QString nightFiles(qint64 count)
{
    return kelvast::GermanFormat::counted(count, QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

// Feeds the signature in checkProgress. Two phases must not share a text here, or a change between
// them could pass for standstill.
QString nightPhaseName(Protection::Phase phase)
{
    switch (phase) {
    case Protection::Phase::idle:
        return QStringLiteral("idle");
    case Protection::Phase::hashing:
        return QStringLiteral("hashing");
    case Protection::Phase::listing:
        return QStringLiteral("listing");
    case Protection::Phase::copying:
        return QStringLiteral("copying");
    }
    return {};
}

} // namespace detail_nightupload

using detail_nightupload::nightFiles;
using detail_nightupload::signInSentence;

NightUploadService::Environment NightUploadService::Environment::standard()
{
    Environment environment;
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.timeZone = [] { return QTimeZone::systemTimeZone(); };
    environment.keepAwake = [](const QString& reason) { return kelvast::platform::SleepGuard::begin(reason); };
    environment.onMains = [] { return kelvast::platform::PowerSource::isOnMains(); };
    environment.availableBytes = [](const QString& folder) { return kelvast::platform::folderAvailableBytes(folder); };
    environment.keepPass = [](const kelvast::NightPass& pass, std::function<void()> done) {
        // Queued on the application object, so `done` does not run inside the keepPass call
        // itself: startPass has returned before beginUploads can begin, also on the read-only path
        // that answers at once.
        const auto answer = [done = std::move(done)] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), done, Qt::QueuedConnection);
        };
        // A second running copy keeps its settings, and so its log, in memory only.
        if (kelvast::platform::Defaults::standard().isReadOnly()) {
            answer();
            return;
        }
        const QString file = passRecordFile();
        kelvast::platform::OwnFileWriter::shared().post(
            file, {},
            [file, pass](const QByteArray&) {
                // Made here, off the GUI thread: the list grows with the pass.
                const int error = kelvast::platform::writeFileAtomically(file, pass.encoded(), 0600);
                // The text only reports a failed write to the writer. The answer below ignores it,
                // so the pass goes on to upload whether or not its record could be kept.
                return error == 0 ? QString() : QString::number(error);
            },
            [answer](const QString&) { answer(); });
    };
    environment.keptPass = []() -> std::optional<kelvast::NightPass> {
        QByteArray bytes;
        // A missing, unreadable or oversized file reads as no record, and creditCutOffPass then
        // adds nothing to the log.
        if (kelvast::platform::readRegularFile(passRecordFile(), bytes, kelvast::NightPass::maximumFileSize) != 0)
            return std::nullopt;
        try {
            return kelvast::NightPass::decoded(bytes);
        } catch (const std::exception&) {
            // A damaged record credits nothing; the next pass replaces it.
            return std::nullopt;
        }
    };
    return environment;
}

// The one path shared by writing and reading: a pass replaces the record of the pass before it,
// and a restart finds the last one written.
QString NightUploadService::passRecordFile()
{
    return SupportFile::supportFolder() + QStringLiteral("/nachtlauf-durchlauf.json");
}

NightUploadService::NightUploadService(Protection& protection, Environment environment)
    : m_protection(&protection), m_environment(std::move(environment))
{
    // A caller may set just the hooks it wants to replace. The rest are filled here, because
    // isOnACPower, freeBytes and startPass call theirs without testing for an empty function.
    const Environment standard = Environment::standard();
    if (!m_environment.now)
        m_environment.now = standard.now;
    if (!m_environment.timeZone)
        m_environment.timeZone = standard.timeZone;
    if (!m_environment.keepAwake)
        m_environment.keepAwake = standard.keepAwake;
    if (!m_environment.onMains)
        m_environment.onMains = standard.onMains;
    if (!m_environment.availableBytes)
        m_environment.availableBytes = standard.availableBytes;
    if (!m_environment.keepPass)
        m_environment.keepPass = standard.keepPass;
    if (!m_environment.keptPass)
        m_environment.keptPass = standard.keptPass;
    m_lastProgressAt = now();
    m_loop.setInterval(tickSeconds * 1000);
    m_loop.setTimerType(Qt::PreciseTimer);
    connect(&m_loop, &QTimer::timeout, this, &NightUploadService::loopStep);

    connect(&protection, &Protection::cloudFileArrived, this, &NightUploadService::creditArrival);
    // A new connection lifts the refusal that watchPass took from a pass's report. Without this
    // the ticks would keep asking for a sign-in that has already been made.
    connect(&protection.oneDrive(), &kelvast::OneDriveService::stateChanged, this, [this] {
        if (m_protection->oneDrive().isConnected())
            m_signInRefused = false;
    });

    // Damaged data was set aside by the loader; the run then starts without a log.
    setLog(kelvast::NightLog::load(kelvast::platform::Defaults::standard(), now()));
    if (isRunning()) {
        // The application was quit or stopped during a run: it goes on from
        // the OneDrive order; organizing and the cards do not run again.
        note(QStringLiteral("Quorvel wurde neu gestartet. Es geht weiter."));
        m_cloudPhase = true;
        // The pass it was cut off in may have uploaded more than the log tells.
        m_creditCutOff = true;
        startLoop();
    }
}

NightUploadService::~NightUploadService() = default;

// ---- observed state -------------------------------------------------------------------------

void NightUploadService::setLog(const std::optional<kelvast::NightLog>& log)
{
    // Stored before the comparison, so an unchanged log is written again too. The signals below go
    // out only on a real change, and after m_log was replaced, so a listener reads the new log.
    kelvast::NightLog::store(kelvast::platform::Defaults::standard(), log);
    if (m_log == log)
        return;
    m_log = log;
    emit logChanged();
    emit changed();
}

void NightUploadService::setActivity(const QString& activity)
{
    if (m_activity == activity)
        return;
    m_activity = activity;
    emit activityChanged();
    emit changed();
}

void NightUploadService::setPending(const std::optional<Pending>& pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit pendingChanged();
    emit changed();
}

void NightUploadService::changeLog(const std::function<void(kelvast::NightLog&)>& change)
{
    if (!m_log)
        return;
    // The change is made on a copy. setLog can then compare old and new, and several edits in one
    // call reach the listeners as one change. Without a log nothing happens, so a note made
    // outside a run is dropped.
    kelvast::NightLog changed = *m_log;
    change(changed);
    setLog(changed);
}

void NightUploadService::note(const QString& text)
{
    const QDateTime at = now();
    changeLog([&](kelvast::NightLog& log) { log.note(text, at); });
}

// Puts a log, its uploaded bytes and the activity in place directly. It neither starts nor stops
// the loop and does not touch the controller; a negative byte count is taken as 0.
void NightUploadService::setRunState(const std::optional<kelvast::NightLog>& log, qint64 uploadedBytes,
                                     const QString& activity)
{
    std::optional<kelvast::NightLog> state = log;
    if (state)
        state->uploadedBytes = std::max<qint64>(uploadedBytes, 0);
    setLog(state);
    setActivity(activity);
}

void NightUploadService::setPausedUntil(const std::optional<QDateTime>& until)
{
    const QDateTime at = now();
    // Changes the log alone. Unlike pause and resumeNow it writes no note, puts no hold on the
    // controller and leaves the keep-awake guard as it is.
    changeLog([&](kelvast::NightLog& log) {
        if (until)
            log.pause(*until, at);
        else
            log.resume(at);
    });
}

// ---- figures ----------------------------------------------------------------------------------

qint64 NightUploadService::uploadedBytes() const
{
    // Adds up what is known from the log, or from the plan while the log knows no open bytes, and
    // what the running copy to OneDrive has moved beyond it. With 40 bytes from the log, 25 done
    // in the phase and 10 of those already credited, the answer is 40 + (25 - 10) = 55.
    qint64 bytes = m_log ? m_log->uploadedByComparison() : 0;
    // `start` fills m_pending at once, so this serves a log that came without it, such as one
    // restored at launch. With 100 bytes planned and 30 open the plan gives 70, used if the log
    // says less. The tests inside matter: without a valid OneDrive plan an empty count would make
    // the whole night look uploaded.
    if ((!m_log || !m_log->openBytes) && !m_pending) {
        // Before the watcher has seen the open uploads, the plan tells.
        if (m_log && m_protection->planMatchesLibrary() && m_protection->lastChecked()
            && m_protection->oneDrive().isConnected() && m_protection->cloudPlan())
            bytes = std::max(bytes, kelvast::saturatingSub(m_log->plannedBytes, m_protection->openUploadCount().bytes));
    }
    // The pass's bytes done hold the files of it already credited in the
    // log one by one: only the rest is added.
    if (m_passStartedAt && m_protection->phase() == Protection::Phase::copying
        && m_protection->phasePlace() == QLatin1String("OneDrive"))
        bytes =
            kelvast::saturatingAdd(bytes, kelvast::saturatingSub(m_protection->phaseBytesDone(), m_passCreditedBytes));
    return bytes;
}

NightRunReadings NightUploadService::nightRunReadings() const
{
    return NightRunReadings{m_log,           m_activity, isRunning(),   needsSignIn(),
                            uploadedBytes(), progress(), pausedUntil(), finishEstimate()};
}

qint64 NightUploadService::openUploadBytes() const
{
    return m_protection->openUploadCount().bytes;
}

double NightUploadService::progress() const
{
    // Guards the division: a run planned with no bytes reads as 0, not as complete. More bytes
    // uploaded than planned, say 120 of 100, are capped at 1.
    if (!m_log || m_log->plannedBytes < 1)
        return 0;
    return std::clamp(double(uploadedBytes()) / double(m_log->plannedBytes), 0.0, 1.0);
}

std::optional<QDateTime> NightUploadService::pausedUntil() const
{
    // isRunning comes first because m_log is read right after it without a test of its own.
    if (!isRunning() || !m_log->isPaused(now()))
        return std::nullopt;
    return m_log->pausedUntil;
}

std::optional<QString> NightUploadService::finishEstimate() const
{
    const QDateTime at = now();
    if (!m_log || m_log->outcome || (m_log->pausedUntil && *m_log->pausedUntil > at))
        return std::nullopt;
    const double elapsed = double(m_log->started.msecsTo(at)) / 1000.0;
    const qint64 uploaded = uploadedBytes();
    const qint64 remaining = std::max<qint64>(kelvast::saturatingSub(m_log->plannedBytes, uploaded), 0);
    double rate = assumedBytesPerSecond;
    // The sources of the rate in order of preference: after ten minutes the run's own average,
    // before that the controller's present speed, then OneDrive's measured speed, and the assumed
    // rate when none is known. For example 6,000,000,000 bytes in 1200 seconds make 5,000,000 a
    // second, so 9,000,000,000 remaining bytes take another 1800 seconds.
    if (elapsed > 600 && uploaded > 0)
        rate = double(uploaded) / elapsed;
    else if (const std::optional<double> speed = m_protection->speed())
        rate = *speed;
    else if (const std::optional<double> measured = m_protection->oneDrive().uploadSpeed())
        rate = *measured;
    // A speed of zero, as a copy at rest may report, counts as one byte a second, so the division
    // stays defined.
    const double seconds = double(remaining) / std::max(rate, 1.0);
    // Far beyond any night; keeps the date in range.
    const qint64 msecs = qint64(std::min(seconds, 1e11) * 1000.0);
    return kelvast::NightCheck::finish(at.addMSecs(msecs), at, timeZone());
}

QDateTime NightUploadService::nextEvening(const QDateTime& now, const QTimeZone& zone)
{
    const QDateTime local = now.toTimeZone(zone);
    QDateTime evening(local.date(), QTime(20, 0), zone);
    // The result lies strictly after `now`: at 19:59 it is today at 20:00, at exactly 20:00 it is
    // tomorrow. A pause until then can therefore not be over the moment it begins.
    if (evening <= local)
        evening = QDateTime(local.date().addDays(1), QTime(20, 0), zone);
    return evening;
}

QString NightUploadService::pauseLabel(const QDateTime& until, const QDateTime& from) const
{
    // Borrows the wording of NightCheck::finish and strips its opening, so "fertig gegen 05:30"
    // leaves "05:30". The two prefixes must stay in step with that function, or they would turn up
    // in the middle of "Pausiert bis …".
    QString label = kelvast::NightCheck::finish(until, from, timeZone());
    label.remove(QStringLiteral("fertig gegen "));
    label.remove(QStringLiteral("fertig etwa "));
    return label;
}

// ---- operations -------------------------------------------------------------------------------

void NightUploadService::start(const kelvast::NightCheck& check)
{
    if (isRunning())
        return;
    const QDateTime at = now();
    kelvast::NightLog log(at, check.neededFiles, check.neededBytes);
    log.note(QStringLiteral("Los: ") + nightFiles(check.neededFiles) + QStringLiteral(", ")
                 + kelvast::GermanFormat::bytes(check.neededBytes) + QStringLiteral(", ")
                 + check.finishLabel.value_or(QString()) + QLatin1Char('.'),
             at);
    m_organizePhase = false;
    if (check.organizeRuns) {
        // The organize step's closing text goes into the log of whatever run
        // is current when it arrives.
        QPointer<NightUploadService> self(this);
        auto handler = [self](const QString& text) {
            if (self)
                self->note(text);
        };
        // A missing hook and a refused start read alike: the step is left out, the log says so,
        // and the run goes on with the cards and the uploads.
        m_organizePhase = startOrganize && startOrganize(handler);
        log.note(m_organizePhase ? QStringLiteral("Ordnen räumt auf.")
                                 : QStringLiteral("Ordnen konnte nicht starten und bleibt aus."),
                 at);
    }
    m_cloudPhase = true;
    m_cardPhase = check.cardsFit;
    m_cardsTried.clear();
    // Drops what an earlier run left behind. A late answer about its pass record then finds
    // nothing being kept and starts no upload, and its cut-off pass is not credited to this run.
    m_keepingPassRecord = false;
    m_creditCutOff = false;
    setLog(log);
    m_passes = 0;
    m_passesWithoutProgress = 0;
    m_lastPending = check.neededFiles;
    setPending(Pending{check.neededFiles, check.neededBytes});
    // With no end time from a former run, knownOpenUploads accepts the comparison that the
    // confirmed check was made from, and the first pass need not wait for another. Clearing the
    // last action lets the first wait of this run be noted.
    m_passStartedAt.reset();
    m_passEndedAt.reset();
    m_compareRequestedAt.reset();
    m_lastAction.reset();
    startLoop();
}

void NightUploadService::stop()
{
    if (!isRunning())
        return;
    // The controller records the interruption as a pause and stops between two files.
    m_protection->pause();
    finish(kelvast::NightLog::Outcome::stopped(), QStringLiteral("Von Hand angehalten."));
}

void NightUploadService::finish(const kelvast::NightLog::Outcome& outcome, const QString& text)
{
    // A run that ends during a pause has to lift that pause's hold itself, since resumeNow does
    // nothing once the run is over. It is tested before the log is closed.
    if (m_log && m_log->pausedUntil)
        m_protection->holdCloud(std::nullopt);
    if (m_log) {
        const QDateTime at = now();
        changeLog([&](kelvast::NightLog& log) {
            log.note(text, at);
            log.finish(outcome, at);
        });
    }
    stopLoop();
    endAwake();
    setActivity(QString());
    // Told last, when the loop has stopped, the keep-awake guard is released and the log carries
    // its outcome.
    if (m_log && onFinished)
        onFinished(*m_log);
}

void NightUploadService::pauseUntilEvening()
{
    pause(nextEvening(now(), timeZone()));
}

void NightUploadService::pause(const QDateTime& until)
{
    if (!isRunning())
        return;
    const QDateTime at = now();
    const QString label = pauseLabel(until, at);
    changeLog([&](kelvast::NightLog& log) {
        log.pause(until, at);
        log.note(QStringLiteral("Pausiert bis ") + label + QLatin1Char('.'), at);
    });
    // Marks the pass as cut short by a pause. startPass hands this to NightWatch::stalled when it
    // judges whether the pass brought the number down.
    if (m_passStartedAt)
        m_passInterrupted = true;
    m_protection->holdCloud(until);
    setActivity(QStringLiteral("Pausiert bis ") + label);
    // The computer may sleep during the pause.
    endAwake();
}

void NightUploadService::resumeNow()
{
    // Serves the user's command as well as the tick that finds the pause over, so both lift the
    // hold, take the guard again and restart the stall clock in the same way.
    if (!isRunning() || !m_log->pausedUntil)
        return;
    const QDateTime at = now();
    changeLog([&](kelvast::NightLog& log) {
        log.resume(at);
        log.note(QStringLiteral("Weiter nach der Pause."), at);
    });
    m_protection->holdCloud(std::nullopt);
    beginAwake();
    m_lastProgressAt = at;
    // The next pass waits for a fresh comparison.
    m_passEndedAt = at;
    // Without a remembered request the comparison can be asked for at once instead of after
    // compareRequestGap. Without a last action, a wait that was noted before the pause is noted
    // again.
    m_compareRequestedAt.reset();
    m_lastAction.reset();
    // Goes on right away instead of at the next timeout. log.resume must have taken pausedUntil
    // out by now: tick calls this method when it finds a pause that is over, and the two would
    // otherwise call each other without end.
    tick();
}

void NightUploadService::clearLog()
{
    if (isRunning())
        return;
    setLog(std::nullopt);
}

// ---- keep-awake and loop ----------------------------------------------------------------------

void NightUploadService::beginAwake()
{
    // One guard at a time. startLoop and resumeNow may both ask for it, and a single endAwake is
    // still enough to let the computer sleep.
    if (!m_awake && m_environment.keepAwake)
        m_awake = m_environment.keepAwake(keepAwakeReason);
}

void NightUploadService::endAwake()
{
    m_awake.reset();
}

void NightUploadService::startLoop()
{
    stopLoop();
    const QDateTime at = now();
    // A run taken up again in the middle of its pause does not hold the computer awake; resumeNow
    // takes the guard when the pause ends.
    if (!(m_log && m_log->isPaused(at)))
        beginAwake();
    m_lastProgressAt = at;
    // Names this start of the loop. If the loop is stopped and started again before the queued
    // first step arrives, the timer is active once more, so isActive alone would let the old step
    // through; its outdated number stops it.
    const quint64 generation = ++m_loopGeneration;
    m_loop.start();
    // The first tick runs right away, but after the caller has returned.
    QPointer<NightUploadService> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, generation] {
            if (self && self->m_loopGeneration == generation && self->m_loop.isActive())
                self->loopStep();
        },
        Qt::QueuedConnection);
}

void NightUploadService::stopLoop()
{
    m_loop.stop();
    ++m_loopGeneration;
}

void NightUploadService::loopStep()
{
    tick();
    // finish stops the loop itself. This also ends it when the log was closed or replaced by
    // another way, such as setRunState.
    if (!isRunning())
        stopLoop();
}

// ---- the tick ---------------------------------------------------------------------------------

void NightUploadService::tick()
{
    if (!isRunning())
        return;
    // One reading of the clock for the whole tick, so the pause, the stall clock and the snapshot
    // are judged at the same moment.
    const QDateTime at = now();
    Protection& protection = *m_protection;

    // A pause comes before everything else: while it lasts no phase moves on and NightWatch is not
    // asked, so a waiting run can neither give up nor finish.
    if (const std::optional<QDateTime> until = m_log->pausedUntil) {
        if (at >= *until)
            resumeNow();
        else
            keepPause(at);
        return;
    }

    // Taken before the phases that return early, so that movement in the controller is noticed
    // during organizing, the cards and the OneDrive order too.
    checkProgress(at);

    if (m_organizePhase) {
        if (organizeRunning && organizeRunning()) {
            const std::optional<QString> current = organizeCurrent ? organizeCurrent() : std::nullopt;
            setActivity(QStringLiteral("Ordnen räumt auf")
                        + (current ? QStringLiteral(": ") + *current : QStringLiteral(" …")));
            // Organizing does not show in the controller's figures that checkProgress compares, so
            // the stall clock is moved on by hand.
            m_lastProgressAt = at;
            return;
        }
        // What organizing moved must be compared again before a pass.
        m_organizePhase = false;
        m_passEndedAt = at;
    }

    if (m_cardPhase && stepCards(at))
        return;
    // Asked at each tick that gets this far, because a card may become ready for its comparison
    // later. It does not hold up the uploads.
    verifyCards();

    const std::optional<Protection::PendingCount> open = knownOpenUploads();
    // Has to happen before the first pass after a restart, because startPass replaces the kept
    // record that this reads. Until the worker has answered, the return below keeps any pass from
    // starting.
    if (open && m_creditCutOff)
        creditCutOffPass();
    if (m_creditingCutOff) {
        setActivity(QStringLiteral("Vergleicht, was schon in OneDrive liegt …"));
        return;
    }
    if (open) {
        if (m_cloudPhase && !protection.isBusy()) {
            // The summary was asked for and has not come yet. The tick waits, so that it is not
            // requested a second time and no pass starts before the order is settled.
            if (m_cloudPhaseTask)
                return;
            setActivity(QStringLiteral("Vergleicht die Ordnung in OneDrive …"));
            orderOneDrive();
            return;
        }
        const Pending seen{open->files, open->bytes};
        setPending(seen);
        // setLog writes to the user defaults even when nothing changed, so the open bytes are
        // recorded only when they differ from the last figure.
        if (!m_log->openBytes || *m_log->openBytes != seen.bytes)
            changeLog([&](kelvast::NightLog& log) { log.recordOpen(seen.bytes); });
    }

    const NetworkMonitor& network = protection.network();
    if (!network.isOnline() && m_passStartedAt)
        m_passInterrupted = true;
    const bool needsSignIn = !protection.oneDrive().isConnected() || m_signInRefused;
    if (needsSignIn && m_passStartedAt)
        m_passInterrupted = true;

    // The pass watch is asked at every tick, so it sees the controller busy.
    const bool passRuns = watchPass(at);
    kelvast::NightWatch::Snapshot snapshot;
    snapshot.now = at;
    // `passRuns` covers the moments when the controller is idle although a pass is under way:
    // while its record is being kept and until the controller takes up the work. Without it a
    // second pass could be decided on top of the first.
    snapshot.isBusy = protection.isBusy() || passRuns;
    snapshot.isCopying = protection.phase() == Protection::Phase::copying;
    snapshot.lastProgressAt = m_lastProgressAt;
    // Left unset while the number is unknown, which is not the same as zero: unknown leads to a
    // comparison, zero may end the night.
    if (open)
        snapshot.pendingUploads = open->files;
    snapshot.isOnline = network.isOnline();
    snapshot.missingDrives = protection.missingDrives();
    snapshot.passes = m_passes;
    snapshot.passesWithoutProgress = m_passesWithoutProgress;
    // An expensive or constrained network holds the run back only when the uploads are set to wait
    // for Wi-Fi.
    snapshot.waitsForWiFi = protection.cloudWaitsForWiFi() && (network.isExpensive() || network.isConstrained());
    snapshot.needsSignIn = needsSignIn || m_signInRefused;

    const kelvast::NightWatch::Action action = kelvast::NightWatch::decide(snapshot);
    // Compared with the action of the tick before, so a wait that lasts for many ticks gets one
    // line in the log while the activity stays up to date.
    const bool repeats = m_lastAction == action;
    m_lastAction = action;
    carryOut(action, repeats, open, at);
}

void NightUploadService::carryOut(const kelvast::NightWatch::Action& action, bool repeats,
                                  const std::optional<Protection::PendingCount>& open, const QDateTime& at)
{
    using Kind = kelvast::NightWatch::Action::Kind;
    // Set from whichever action was chosen, so the flag is withdrawn as soon as the run does
    // anything other than wait for the sign-in.
    setNeedsSignIn(action.kind == Kind::waitForSignIn);
    switch (action.kind) {
    case Kind::keepWatching:
        setActivity(phaseText());
        return;
    case Kind::startPass:
        // One action, three cases: a known number above zero starts a pass, an unknown number asks
        // for a comparison, and a known zero does nothing here. The request is repeated only after
        // compareRequestGap, so the ticks in between do not ask for it again.
        if (open && open->files > 0) {
            startPass(open->files, at);
        } else if (!open && (!m_compareRequestedAt || m_compareRequestedAt->msecsTo(at) > compareRequestGap * 1000)) {
            setActivity(QStringLiteral("Vergleicht, was schon in OneDrive liegt …"));
            m_compareRequestedAt = at;
            m_lastProgressAt = at;
            m_protection->startCompare();
        }
        return;
    case Kind::restartStalled:
        note(QStringLiteral("Seit einer Weile bewegt sich nichts. Neu begonnen."));
        setActivity(QStringLiteral("Beginnt neu …"));
        // The pass is not marked as interrupted here. watchPass closes it once the controller is
        // idle, and startPass may then count it among the passes without progress, which
        // NightWatch gets to see.
        m_protection->cancelCompare();
        m_lastProgressAt = at;
        return;
    case Kind::waitForNetwork:
        setActivity(QStringLiteral("Wartet auf das Netz …"));
        if (m_passStartedAt)
            m_passInterrupted = true;
        if (!repeats)
            note(QStringLiteral("Kein Netz (oder nur Handy-Netz). Wartet."));
        return;
    case Kind::waitForSignIn:
        setActivity(signInSentence);
        if (m_passStartedAt)
            m_passInterrupted = true;
        if (!repeats)
            note(signInSentence);
        // Waiting for the user is no stall.
        m_lastProgressAt = at;
        return;
    case Kind::waitForDrives: {
        const QString names = action.names.join(QStringLiteral(" und "));
        setActivity(QStringLiteral("Wartet auf ") + names + QStringLiteral(" …"));
        if (!repeats)
            note(names + QStringLiteral(" fehlt. Wartet."));
        return;
    }
    case Kind::giveUp: {
        QString text = action.reason;
        // Puts the likely cause before the reason when the account has less than fullBelowBytes
        // left. Without a known quota the reason stands alone.
        if (const auto& quota = m_protection->oneDrive().quota();
            quota && kelvast::saturatingSub(quota->total, quota->used) < fullBelowBytes)
            text = QStringLiteral("OneDrive ist voll. ") + text;
        finish(kelvast::NightLog::Outcome::gaveUp(text), text);
        return;
    }
    case Kind::finished:
        finish(kelvast::NightLog::Outcome::done(), QStringLiteral("Fertig. Alles ist in OneDrive."));
        return;
    }
}

void NightUploadService::checkProgress(const QDateTime& at)
{
    const Protection& protection = *m_protection;
    // Joins eight figures into one text and takes any difference from the last tick as movement, a
    // falling number included. The separator keeps neighbours apart: 1 and 23 read "1|23", 12 and
    // 3 read "12|3".
    const QString signature = QStringList{detail_nightupload::nightPhaseName(protection.phase()),
                                          protection.phasePlace(),
                                          QString::number(protection.phaseDone()),
                                          QString::number(protection.phaseTotal()),
                                          QString::number(protection.phaseBytesDone()),
                                          QString::number(protection.phaseBytesTotal()),
                                          QString::number(protection.listedFiles()),
                                          QString::number(protection.workBytesDone())}
                                  .join(QLatin1Char('|'));
    if (signature == m_lastSignature)
        return;
    m_lastSignature = signature;
    m_lastProgressAt = at;
}

QString NightUploadService::phaseText() const
{
    const Protection& protection = *m_protection;
    const QString counted = kelvast::GermanFormat::number(protection.phaseDone()) + QStringLiteral(" von ")
        + nightFiles(protection.phaseTotal());
    switch (protection.phase()) {
    case Protection::Phase::hashing:
        return QStringLiteral("Prüft ") + protection.phasePlace() + QStringLiteral(": ") + counted;
    case Protection::Phase::listing:
        return QStringLiteral("Liest den Bestand in OneDrive …");
    case Protection::Phase::copying:
        return QStringLiteral("Lädt nach ") + protection.phasePlace() + QStringLiteral(": ") + counted;
    case Protection::Phase::idle:
        break;
    }
    return QStringLiteral("Schaut nach …");
}

void NightUploadService::keepPause(const QDateTime& at)
{
    Protection& protection = *m_protection;
    const QDateTime until = *m_log->pausedUntil;
    setActivity(QStringLiteral("Pausiert bis ") + pauseLabel(until, at));
    // Only a copy is asked to hold; hashing or listing under way may run to its end. With the
    // controller idle, a comparison can use the pause to find out how much is still open.
    if (protection.isBusy()) {
        // A copy that began meanwhile is asked to pause as well.
        if (protection.phase() == Protection::Phase::copying && !protection.isCloudHeld(at))
            protection.holdCloud(until);
    } else if (!m_pauseCompared) {
        const LibraryStore& library = protection.library();
        // While the library is not ready or not fresh nothing is marked as asked, so a later tick
        // tries again.
        if (library.state() == LibraryStore::State::ready && library.isFresh()) {
            m_pauseCompared = true;
            m_pauseCheckedAfter = at;
            protection.startCompare();
        }
    }
    if (m_pauseCheckedAfter && !m_pauseRecorded && !protection.isBusy() && protection.planMatchesLibrary()) {
        const std::optional<QDateTime> checked = protection.lastChecked();
        // Only a comparison completed at or after the request is taken as its answer. An older one
        // would record a number from before the pause.
        if (checked && *checked >= *m_pauseCheckedAfter) {
            m_pauseRecorded = true;
            const qint64 open = protection.openUploadCount().bytes;
            if (!m_log->openBytes || *m_log->openBytes != open)
                changeLog([open](kelvast::NightLog& log) { log.recordOpen(open); });
        }
    }
    // The time of a pause never counts as a stall.
    m_lastProgressAt = at;
}

// ---- OneDrive order and passes ----------------------------------------------------------------

std::optional<Protection::PendingCount> NightUploadService::knownOpenUploads() const
{
    const Protection& protection = *m_protection;
    // During a pass the number is still moving, and a plan that does not match the current library
    // says nothing about it. Both read as unknown.
    if (m_passStartedAt || !protection.planMatchesLibrary())
        return std::nullopt;
    // Without OneDrive and its plan nothing is known to be open: an empty
    // list then would end the night as if everything were in OneDrive.
    if (!protection.oneDrive().isConnected() || !protection.cloudPlan())
        return std::nullopt;
    const std::optional<QDateTime> checked = protection.lastChecked();
    if (!checked)
        return std::nullopt;
    // The last pass or phase ended after the last comparison: the plan is stale.
    if (m_passEndedAt && *checked <= *m_passEndedAt)
        return std::nullopt;
    // Reached only with a connected OneDrive, its plan and a comparison later than the last pass
    // or phase. A zero from here can therefore be taken at its word.
    return protection.openUploadCount();
}

void NightUploadService::orderOneDrive()
{
    const quint64 task = ++m_cloudTasks;
    // Set before the summary is asked for, because `done` may run at once, as it does below when
    // no hook is set. An answer whose number is no longer the current one is ignored.
    m_cloudPhaseTask = task;
    QPointer<NightUploadService> self(this);
    auto done = [self, task](const std::optional<OrganizeCloudSummary>& summary) {
        if (!self || self->m_cloudPhaseTask != task)
            return;
        if (summary) {
            // Moves are carried out only when none from before are still pending. Otherwise the
            // log gets the summary's own sentence and the known plan stays valid.
            if (!summary->moves.isEmpty() && summary->pendingMoves == 0) {
                if (self->moveInOneDrive)
                    self->moveInOneDrive();
                self->note(QStringLiteral("OneDrive: ") + QString::number(summary->moves.size())
                           + QStringLiteral(" Umzüge in die Ordnung der Bibliothek (verschieben, nichts ")
                           + QStringLiteral("löschen)."));
                // No pass before the library was compared with OneDrive again.
                self->m_passEndedAt = self->now();
            } else {
                self->note(QStringLiteral("OneDrive: ") + summary->preflight());
            }
        }
        // The phase ends with or without a summary, so a failed lookup does not keep the night
        // from uploading.
        self->m_cloudPhase = false;
        self->m_cloudPhaseTask.reset();
    };
    if (refreshCloudSummary)
        refreshCloudSummary(done);
    else
        done(std::nullopt);
}

void NightUploadService::startPass(qint64 pending, const QDateTime& at)
{
    // The first pass has no earlier one to be measured against. From the second on, the open files
    // before and now decide: if NightWatch::stalled does not object, 7 open after 10 sets the
    // count back to 0, while one more stalled pass raises it.
    if (m_passes > 0) {
        if (kelvast::NightWatch::stalled(pending, m_lastPending, m_passInterrupted))
            m_passesWithoutProgress += 1;
        else if (!m_lastPending || pending < *m_lastPending)
            m_passesWithoutProgress = 0;
        // An interrupted pass that did not bring the number down leaves the count.
    }
    m_passInterrupted = false;
    m_passCredited.clear();
    m_passCreditedBytes = 0;
    m_lastPending = pending;
    m_passes += 1;
    m_passStartedAt = at;
    // Has to be false at the start: watchPass uses it to tell a controller that has not begun from
    // one that is already through.
    m_sawBusy = false;
    m_lastProgressAt = at;
    note(QStringLiteral("Durchlauf ") + QString::number(m_passes) + QStringLiteral(": ") + nightFiles(pending)
         + QStringLiteral(" offen."));
    setActivity(QStringLiteral("Lädt hoch …"));
    // The controller uploads what is open now: that is the pass's record.
    kelvast::NightPass record;
    record.number = m_passes;
    record.uploads = m_protection->openUploads();
    // The log's start and its counts at this moment go into the record. After a restart
    // creditCutOffPass sets them against the restored log to find what arrived without being
    // logged.
    if (m_log) {
        record.runStarted = m_log->started;
        record.uploadedFiles = m_log->uploadedFiles;
        record.uploadedBytes = m_log->uploadedBytes;
    }
    // Numbers the record so that beginUploads can recognise the answer to this pass. The uploads
    // wait for that answer: only then can a run cut off during them find its list again.
    const quint64 number = ++m_passRecords;
    m_keepingPassRecord = true;
    QPointer<NightUploadService> self(this);
    m_environment.keepPass(record, [self, number] {
        if (self)
            self->beginUploads(number);
    });
}

void NightUploadService::beginUploads(quint64 record)
{
    // An answer that belongs to an earlier pass, or one that `start` has since dropped, must not
    // begin uploads.
    if (record != m_passRecords || !m_keepingPassRecord)
        return;
    m_keepingPassRecord = false;
    // The run may have been stopped while its record was being written.
    if (!isRunning() || !m_passStartedAt)
        return;
    if (m_log->isPaused(now())) {
        // Paused while the record was kept: the pass ends without uploading,
        // as one interrupted, and the next begins after a fresh comparison.
        m_passStartedAt.reset();
        m_passEndedAt = now();
        m_passCredited.clear();
        m_passCreditedBytes = 0;
        return;
    }
    m_protection->startSecuring(std::nullopt, std::nullopt);
}

bool NightUploadService::watchPass(const QDateTime& at)
{
    // True as long as the pass counts as running. The tick that finds it over resets
    // m_passStartedAt before reading the report, so the result is entered in the log once.
    if (!m_passStartedAt)
        return false;
    // Its uploads have not begun yet.
    if (m_keepingPassRecord)
        return true;
    const Protection& protection = *m_protection;
    if (protection.isBusy()) {
        // From here on the first idle tick ends the pass. A pass too short for any tick to see it
        // busy is closed when passStartGrace has run out.
        m_sawBusy = true;
        return true;
    }
    // The controller may not have begun yet.
    if (!m_sawBusy && m_passStartedAt->msecsTo(at) < passStartGrace * 1000)
        return true;
    m_passStartedAt.reset();
    m_passEndedAt = at;
    const std::optional<kelvast::CloudSyncReport>& report = protection.lastCloudReport();
    // Acts on the first refusal only; while the flag stands, later reports do not start another
    // account check.
    if (report && report->signInRefused && !m_signInRefused) {
        m_signInRefused = true;
        checkSignIn();
    }
    if (report && m_log) {
        // Files told one by one as they arrived are in the log already.
        qint64 files = 0;
        qint64 bytes = 0;
        // Adds only what creditArrival has not counted yet. With three files of 5 bytes done and
        // two of them told as they arrived, one file and 5 bytes go into the log, while the
        // closing note still names all three.
        for (const kelvast::Transfer& transfer : report->done) {
            if (m_passCredited.contains(transfer))
                continue;
            files += 1;
            bytes = kelvast::saturatingAdd(bytes, std::max<qint64>(transfer.fingerprint.size, 0));
        }
        // Failed and skipped files are listed together by name in the log. The closing note counts
        // the failed ones alone.
        QStringList failed;
        for (const kelvast::CloudTransferProblem& problem : report->failed)
            failed << problem.transfer.source.name();
        for (const kelvast::CloudTransferProblem& problem : report->skipped)
            failed << problem.transfer.source.name();
        const qint64 arrived = report->done.size();
        QString text = QStringLiteral("Durchlauf ") + QString::number(m_passes) + QStringLiteral(" zu Ende: ")
            + nightFiles(arrived) + QStringLiteral(" oben");
        if (!report->failed.isEmpty())
            text += QStringLiteral(", ") + nightFiles(report->failed.size()) + QStringLiteral(" nicht angekommen.");
        else
            text += QLatin1Char('.');
        const QDateTime noted = now();
        changeLog([&](kelvast::NightLog& log) {
            log.record(files, bytes, failed);
            log.note(text, noted);
        });
    }
    m_passCredited.clear();
    m_passCreditedBytes = 0;
    return false;
}

void NightUploadService::creditArrival(const kelvast::Transfer& transfer)
{
    // Files that arrive outside a pass of this run are not counted, and a file reported twice is
    // counted once.
    if (!isRunning() || !m_passStartedAt || m_passCredited.contains(transfer))
        return;
    m_passCredited.insert(transfer);
    const qint64 bytes = std::max<qint64>(transfer.fingerprint.size, 0);
    // Raised before the log is changed. changeLog tells the listeners, and one that reads
    // uploadedBytes then would otherwise count this file twice, in the log and in the phase's
    // bytes.
    m_passCreditedBytes = kelvast::saturatingAdd(m_passCreditedBytes, bytes);
    changeLog([bytes](kelvast::NightLog& log) { log.record(1, bytes, {}); });
}

void NightUploadService::creditCutOffPass()
{
    if (!m_creditCutOff || m_creditingCutOff || !isRunning())
        return;
    // Cleared before the listing is looked at, so there is one attempt per launch. Without a
    // listing from OneDrive the difference stays uncredited.
    m_creditCutOff = false;
    const std::optional<kelvast::RemoteInventory>& remote = m_protection->remote();
    if (!remote)
        return;
    m_creditingCutOff = true;
    // No pass of this launch has run yet: the log is as the relaunch read it.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::utility,
        [kept = m_environment.keptPass, listing = remote->inventory, restored = *m_log] {
            // Runs on a worker from copies of the hook, the listing and the log, so it touches no
            // member of the service. No kept record gives zero files and bytes.
            const std::optional<kelvast::NightPass> pass = kept ? kept() : std::nullopt;
            return pass ? pass->missingFrom(restored, pass->arrivedIn(listing)) : kelvast::NightPass::Arrived{};
        },
        [this, run = m_log->started](const kelvast::NightPass::Arrived& missing) {
            // Cleared before the run is checked, or the ticks of a newer run would stay held at
            // the comparison. The start time then tells whether the log is still the one the
            // worker calculated for.
            m_creditingCutOff = false;
            if (!isRunning() || m_log->started != run)
                return;
            if (missing.files > 0 || missing.bytes > 0)
                changeLog([missing](kelvast::NightLog& log) { log.record(missing.files, missing.bytes, {}); });
            // The ticks were held back for this answer, so the run goes on now instead of at the
            // next timeout.
            tick();
        });
}

void NightUploadService::setNeedsSignIn(bool needs)
{
    if (m_needsSignIn == needs)
        return;
    m_needsSignIn = needs;
    emit changed();
}

void NightUploadService::signIn()
{
    kelvast::OneDriveService& oneDrive = m_protection->oneDrive();
    if (oneDrive.isConnected()) {
        // Still connected after a refusal: the account check signs it out
        // when the sign-in no longer holds.
        checkSignIn();
        return;
    }
    oneDrive.signIn();
}

void NightUploadService::checkSignIn()
{
    QPointer<NightUploadService> self(this);
    // When the account cannot be read or the sign-in has expired, m_signInRefused stays set and
    // the ticks keep waiting for the user.
    m_protection->oneDrive().refreshAccount([self] {
        // An account read that went through: the sign-in holds again.
        if (self && self->m_protection->oneDrive().isConnected() && !self->m_protection->oneDrive().isExpired())
            self->m_signInRefused = false;
    });
}

// ---- the cards ----------------------------------------------------------------------------------

QDateTime NightUploadService::waitSince(const QString& key, const QDateTime& at)
{
    // Keeps the time of the first question for a key and gives it back on later ones, so a wait is
    // measured from its beginning. First asked at second 100 and again at second 130, the caller
    // sees 30 seconds gone.
    const auto found = m_cardWaitSince.constFind(key);
    if (found != m_cardWaitSince.cend())
        return *found;
    m_cardWaitSince.insert(key, at);
    return at;
}

// Lets the card road take one step and puts its answer into words. True means the cards have used
// up this tick; false lets the tick go on to the uploads.
bool NightUploadService::stepCards(const QDateTime& at)
{
    // Taken afresh: cards come and go between two ticks.
    NightCardRoad* road = cards;
    if (!road)
        return false;
    NightCardAsk ask;
    ask.tried = m_cardsTried;
    ask.waitsForCard = [this, at](const QString& volume) {
        return waitSince(volume, at).msecsTo(at) < cardWaitSeconds * 1000;
    };
    // The wait for the cards as a whole shares the map with the waits for single ones, so its key
    // must not match a volume.
    ask.waitsForCards = [this, at] { return waitSince(cardsWaitKey, at).msecsTo(at) < cardsWaitSeconds * 1000; };
    ask.freeBytes = [this](const QString& folder) { return freeBytes(folder); };
    const NightCardStep step = road->takeUpNextCard(ask);
    using Kind = NightCardStep::Kind;
    switch (step.kind) {
    case Kind::importing:
        setActivity(QStringLiteral("Sichert ") + step.card + QStringLiteral(": ") + step.progress);
        return true;
    case Kind::noLibrary:
        // The card phase stays open here, so the cards are looked at again on later ticks while
        // the uploads go on.
        return false;
    case Kind::comparing:
        setActivity(QStringLiteral("Vergleicht ") + step.card + QStringLiteral(" mit der Bibliothek …"));
        return true;
    case Kind::noRoom:
        // A card once tried is handed back in `tried` with the next question, so one without room
        // is noted once and does not hold up the others.
        m_cardsTried.insert(step.volume);
        note(step.card + QStringLiteral(" passt nicht auf ") + step.drive + QStringLiteral(". Bleibt auf der Karte."));
        return true;
    case Kind::started:
        m_cardsTried.insert(step.volume);
        note(QStringLiteral("Sichert ") + step.card + QStringLiteral(": ") + nightFiles(step.files)
             + QStringLiteral(", ") + kelvast::GermanFormat::bytes(step.bytes) + QLatin1Char('.'));
        setActivity(QStringLiteral("Sichert ") + step.card + QStringLiteral(" …"));
        m_lastProgressAt = at;
        return true;
    case Kind::comparingCards:
        setActivity(QStringLiteral("Vergleicht die Karten …"));
        return true;
    case Kind::done:
        break;
    }

    m_cardPhase = false;
    // Files that did not arrive from a card are named in the log but do not stop the night: the
    // uploads follow either way.
    if (step.failed.isEmpty())
        note(QStringLiteral("Karten gesichert. Jetzt geht es nach OneDrive."));
    else
        note(step.failed.join(QStringLiteral(", ")) + QStringLiteral(": nicht alles kam an. Weiter mit OneDrive."));
    // The new files are compared before the next upload pass.
    m_passEndedAt = at;
    return false;
}

void NightUploadService::verifyCards()
{
    NightCardRoad* road = cards;
    if (!road)
        return;
    // The road is told which volumes were already begun, and each newly started one joins them at
    // once, so its note is not repeated at the next tick.
    for (const NightCardVerify& started : road->verifyCardsForNight(m_cardsVerified)) {
        m_cardsVerified.insert(started.volume);
        note(QStringLiteral("Vergleicht ") + started.card + QStringLiteral(" Byte für Byte mit der Bibliothek."));
    }
}

// ---- the check before a run ---------------------------------------------------------------------

std::optional<kelvast::NightCheck> NightUploadService::preflight(const QString& libraryName, bool libraryReachable,
                                                                 bool libraryOnThisComputer) const
{
    const std::optional<kelvast::NightCheck::Input> input =
        preflightInput(libraryName, libraryReachable, libraryOnThisComputer);
    if (!input)
        return std::nullopt;
    return kelvast::NightCheck::evaluate(*input, now(), timeZone());
}

std::optional<kelvast::NightCheck::Input>
NightUploadService::preflightInput(const QString& libraryName, bool libraryReachable, bool libraryOnThisComputer) const
{
    const Protection& protection = *m_protection;
    // Without a comparison of this very library the open count would read as nothing to do. No
    // checklist at all is the honest answer.
    if (!protection.planMatchesLibrary() || !protection.lastChecked())
        return std::nullopt;

    const kelvast::OneDriveService& oneDrive = protection.oneDrive();
    kelvast::NightCheck::Input input;
    input.isOnPower = isOnACPower();
    input.libraryReachable = libraryReachable;
    input.libraryName = libraryName;
    input.libraryOnThisComputer = libraryOnThisComputer;
    input.oneDriveConnected = oneDrive.state() == kelvast::OneDriveService::State::connected;
    // Left unset while the quota is unknown. An account filled beyond its size, 6 used of 5, reads
    // as 0 free bytes, not as a negative number.
    if (const std::optional<kelvast::DriveQuota>& quota = oneDrive.quota())
        input.freeBytes = std::max<qint64>(kelvast::saturatingSub(quota->total, quota->used), 0);
    const Protection::PendingCount open = protection.openUploadCount();
    input.neededBytes = open.bytes;
    input.neededFiles = open.files;
    const NetworkMonitor& network = protection.network();
    input.isMetered = network.isExpensive() || network.isConstrained();
    input.bytesPerSecond = oneDrive.uploadSpeed();

    if (NightCardRoad* road = cards) {
        const NightCardPlans plans = road->nightCardPlans();
        input.cardFiles = plans.files;
        input.cardBytes = plans.bytes;
    }
    if (const std::optional<QString> folder = protection.library().folder(); folder && !folder->isEmpty())
        input.libraryFreeBytes = freeBytes(*folder);
    input.organize = organizeState ? organizeState() : std::nullopt;
    // A summary that reports too little space gets no line about the order; the check then has
    // just its byte figures for that.
    if (const std::optional<OrganizeCloudSummary> summary = cloudSummary ? cloudSummary() : std::nullopt;
        summary && summary->readiness().kind != kelvast::OrganizeCloudCheck::Readiness::Kind::noSpace)
        input.cloudOrder = cloudOrder(*summary);
    return input;
}

bool NightUploadService::isOnACPower() const
{
    return m_environment.onMains();
}

std::optional<qint64> NightUploadService::freeBytes(const QString& folder) const
{
    // No figure, rather than a zero, while the folder's drive is not there. The card step and the
    // checklist can then tell unknown room from a full disk.
    if (!LibraryStore::isPresent(folder, LibraryStore::recordedVolume()))
        return std::nullopt;
    // The room for important use and the plain available room are one
    // figure here: what this user may still write.
    return m_environment.availableBytes(folder);
}

kelvast::NightCheck::CloudOrder NightUploadService::cloudOrder(const OrganizeCloudSummary& summary)
{
    using Kind = kelvast::OrganizeCloudCheck::Readiness::Kind;
    const kelvast::OrganizeCloudCheck::Readiness readiness = summary.readiness();
    const QString n = QString::number(readiness.value);
    switch (readiness.kind) {
    case Kind::waitsForMoves:
        // The value decides between singular and plural: 1 gives "einen Umzug", 3 gives "3
        // Umzüge".
        return {true,
                QStringLiteral("OneDrive zieht noch ")
                    + (readiness.value == 1 ? QStringLiteral("einen Umzug") : n + QStringLiteral(" Umzüge"))
                    + QStringLiteral(" nach. Das macht der Lauf zuerst.")};
    case Kind::movesFirst:
        return {true,
                QStringLiteral("In OneDrive ")
                    + (readiness.value == 1 ? QStringLiteral("zieht ein Ordner")
                                            : QStringLiteral("ziehen ") + n + QStringLiteral(" Ordner"))
                    + QStringLiteral(" an den Platz der Bibliothek. Das macht der Lauf zuerst, nur ")
                    + QStringLiteral("verschieben, nichts löschen.")};
    case Kind::leftovers:
    case Kind::ready:
        return {true, summary.preflight()};
    case Kind::outdated:
    case Kind::noSpace:
        break;
    }
    // An outdated summary, or one without space from a caller that does not sort it out as
    // preflightInput does, answers false with the summary's own sentence.
    return {false, summary.preflight()};
}

} // namespace quorvel
