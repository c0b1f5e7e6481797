#pragma once
// Turns the import check of a card into the copies an import performs, each
// with its library destination. Nothing is ever planned onto a taken name:
// such a destination gets a numbered name ("DSC0001 (2).ARW") instead.
#include "core/LibraryFile.h"
#include "ingest/CardSafety.h"
#include "ingest/ImportCheck.h"

#include <QHash>
#include <QList>
#include <QString>
#include <cstddef>

namespace kelvast {

struct ImportStep {
    CardItem item;
    RelativePath destination;
    bool operator==(const ImportStep&) const = default;
};
size_t qHash(const ImportStep& step, size_t seed = 0);

struct ImportPlan {
    QList<ImportStep> steps;
    /// The name clashes; nothing is copied for them.
    QList<ImportCheckResult> heldBack;
    /// The blocked entries, and the items whose library path would carry a
    /// control or format character (nothing of either is copied).
    QList<CardItem> blocked;

    qint64 totalBytes() const;
    bool operator==(const ImportPlan&) const = default;
};
size_t qHash(const ImportPlan& plan, size_t seed = 0);

struct ImportPlanner {
    ImportPlanner() = delete;

    /// The folder below the trip folder that receives other files.
    static QString otherFolder() { return QStringLiteral("sonstiges"); }

    /// `elsewhere` maps card paths to the trip folder of another adventure
    /// that a shot belongs to.
    static ImportPlan plan(const QList<ImportCheckResult>& results, const RelativePath& fallbackFolder,
                           const CardSafety::Contents& contents, const QList<LibraryFile>& library,
                           const QHash<RelativePath, QString>& elsewhere);

    /// The part of a folder before its last "fotos" or "videos" component.
    static QString tripBase(const QString& folder);
};

} // namespace kelvast
