#pragma once
// The per-card account of what became of every file on a camera card, its
// German sentences and the tab-separated text file the user keeps as proof.
#include "core/DateCoding.h"
#include "core/Json.h"
#include "core/QuickXorHash.h"
#include "ingest/CardReleaseBook.h"
#include "ingest/CardSafety.h"
#include "ingest/CardScanner.h"
#include "ingest/ImportCheck.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <cstddef>
#include <optional>

namespace kelvast {

struct CardReport {
    enum class Outcome { copied, compared, unchecked, missing, different, unreadable, link, blocked, nameClash };

    struct Row {
        QString cardPath;
        qint64 size = 0;
        Outcome outcome = Outcome::missing;
        std::optional<QString> libraryPath;
        std::optional<QString> checksum;
        std::optional<QDateTime> checkedAt;
        std::optional<bool> inBackup;
        std::optional<bool> inOneDrive;

        QString displayPath() const;
        std::optional<QString> displayLibraryPath() const;
        bool isSecured() const;
        bool operator==(const Row&) const = default;

        Json toJson(const json::DateCoding& dates) const;
        static Row fromJson(const Json& value, const json::DateCoding& dates);
    };

    struct Input {
        CameraCard card;
        CardIdentity identity;
        QList<ImportCheckResult> results;
        CardSafety::Contents contents;
        QSet<RelativePath> copied;
        QHash<RelativePath, QDateTime> checkedAt;
        QHash<RelativePath, Fingerprint> fingerprints;
        std::optional<QSet<Fingerprint>> backup;
        std::optional<QSet<Fingerprint>> oneDrive;
        QString libraryName;
        std::optional<QString> backupName;
        std::optional<QDateTime> releasedAt;
        QDateTime now;
    };

    QString cardName;
    QString cardID;
    QDateTime createdAt;
    std::optional<QDateTime> releasedAt;
    QString libraryName;
    std::optional<QString> backupName;
    bool hasOneDrive = false;
    QList<Row> rows;
    QStringList skipped;

    bool operator==(const CardReport&) const = default;

    static CardReport make(const Input& input);
    /// Replaces every scalar that could hide or fake a name (controls, line
    /// and paragraph separators, bidirectional controls) by a visible one;
    /// keeps the length in scalars; idempotent.
    static QString visible(const QString& text);
    /// A table cell a spreadsheet never takes for a formula.
    static QString cell(const QString& text);
    static QString method();

    QString id() const;
    qint64 totalBytes() const;
    QList<Row> secured() const;
    QList<Row> onlyOnCard() const;
    QStringList displaySkipped() const;

    QString summary() const;
    std::optional<QString> remainderSentence() const;
    QString text(const QTimeZone& timeZone) const;
    /// `text(timeZone)` as UTF-8, the bytes a saved report holds; built
    /// straight into one buffer.
    QByteArray textUtf8(const QTimeZone& timeZone) const;
    QString fileName(const QTimeZone& timeZone) const;
    /// Writes `textUtf8(timeZone)` into `folder` under `fileName`,
    /// replacing an earlier report of that name atomically. Returns 0 or
    /// the errno of the failing step.
    int save(const QString& folder, const QTimeZone& timeZone) const;
    /// Writes `textUtf8(timeZone)` to `path`, a name the user chose,
    /// replacing a file there atomically. Returns 0 or the errno of the
    /// failing step.
    int saveAs(const QString& path, const QTimeZone& timeZone) const;

    Json toJson(const json::DateCoding& dates) const;
    static CardReport fromJson(const Json& value, const json::DateCoding& dates);
};

namespace cardreport {
QString toString(CardReport::Outcome outcome);
std::optional<CardReport::Outcome> outcomeFromString(const QString& text);
QString label(CardReport::Outcome outcome);
bool isVerified(CardReport::Outcome outcome);
bool isOnlyOnCard(CardReport::Outcome outcome);
int onlyOnCardPosition(CardReport::Outcome outcome);
} // namespace cardreport

size_t qHash(const CardReport::Row& row, size_t seed = 0);
size_t qHash(const CardReport& report, size_t seed = 0);

} // namespace kelvast
