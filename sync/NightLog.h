#pragma once

// The log of one night run: what was planned, what arrived, which files
// failed, the newest events, a pause and how the run ended. A plain value;
// the night-run service owns it and stores it under "nightUploadLog".

#include "core/Json.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct NightLog {
    struct Event {
        QDateTime at;
        QString text;
        bool operator==(const Event&) const = default;
    };

    struct Outcome {
        enum class Kind { done, stopped, gaveUp };
        Kind kind = Kind::done;
        /// Why the run gave up (`gaveUp` only).
        QString reason;

        static Outcome done() { return {Kind::done, {}}; }
        static Outcome stopped() { return {Kind::stopped, {}}; }
        static Outcome gaveUp(QString reason) { return {Kind::gaveUp, std::move(reason)}; }
        bool operator==(const Outcome&) const = default;
    };

    static constexpr qsizetype maxEvents = 200;
    static constexpr qsizetype maxFailedNames = 50;
    static inline const QString defaultsKey = QStringLiteral("nightUploadLog");

    QDateTime started;
    qint64 plannedFiles = 0;
    qint64 plannedBytes = 0;
    qint64 uploadedFiles = 0;
    qint64 uploadedBytes = 0;
    QStringList failedNames;
    QList<Event> events;
    std::optional<QDateTime> finished;
    std::optional<Outcome> outcome;
    std::optional<QDateTime> pausedUntil;
    std::optional<qint64> openBytes;

    NightLog() = default;
    NightLog(QDateTime started, qint64 plannedFiles, qint64 plannedBytes);

    bool isRunning() const { return !outcome.has_value(); }

    void note(const QString& text, const QDateTime& at);
    bool isPaused(const QDateTime& at) const;
    void pause(const QDateTime& until, const QDateTime& at);
    void resume(const QDateTime& at);
    void recordOpen(qint64 bytes);
    /// The uploaded bytes as judged by the last comparison.
    qint64 uploadedByComparison() const;
    void record(qint64 uploadedFiles, qint64 uploadedBytes, const QStringList& failed);
    void finish(const Outcome& outcome, const QDateTime& at);

    QString headline() const;
    /// `now` stands in for the end while the run has not finished.
    QString detail(const QDateTime& now) const;

    bool operator==(const NightLog&) const = default;

    /// Stored form (dates as seconds since 2001). Decoding throws DecodingError.
    Json toJson() const;
    static NightLog fromJson(const Json& json);
    QByteArray encoded() const;
    static NightLog decoded(const QByteArray& bytes);

    /// The stored log, or absent when none is stored. A stored log that
    /// cannot be read is set aside under "nightUploadLog.defekt-<seconds>"
    /// and absent is returned, so the night starts fresh.
    static std::optional<NightLog> load(platform::Defaults& defaults, const QDateTime& now);
    /// Stores the log, or removes the entry when there is none.
    static void store(platform::Defaults& defaults, const std::optional<NightLog>& log);
};

} // namespace kelvast
