#pragma once
// The record that lets an interrupted import be taken up again, and the
// quick signature (at most 16 files) by which its card is recognised.
#include "core/Json.h"
#include "ingest/CardScanner.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

namespace kelvast {

struct CardSignature {
    QString digest;
    static CardSignature make(const QList<CardItem>& items);
    bool operator==(const CardSignature&) const = default;
    Json toJson() const;
    static CardSignature fromJson(const Json& value);
};
size_t qHash(const CardSignature& signature, size_t seed = 0);

struct ImportResume {
    enum class Reason { paused, interrupted, driveMissing };

    CardSignature card;
    QString tripFolder;
    qint64 doneFiles = 0;
    qint64 totalFiles = 0;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
    Reason reason = Reason::paused;
    QDateTime at;

    bool applies(const QList<CardItem>& items) const;
    bool operator==(const ImportResume&) const = default;

    /// "at" is stored as seconds since 2001, like the other records of the
    /// defaults.
    Json toJson() const;
    static ImportResume fromJson(const Json& value);
};
QString toString(ImportResume::Reason reason);
std::optional<ImportResume::Reason> reasonFromString(const QString& text);
size_t qHash(const ImportResume& resume, size_t seed = 0);

} // namespace kelvast
