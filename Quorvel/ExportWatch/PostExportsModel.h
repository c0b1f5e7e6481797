#pragma once

// What the post plan, the post sheets and the brand's feed preview read and
// change of the watched exports: where an export lies, the ledger of the
// exports found with its changes, the changes of the watched folders, and
// the two ledger commands the post plan gives. `PostExports` implements it
// over the export watch; the model builds one and hands it on.

#include "core/ModelPointer.h"
#include "tasks/ExportLedger.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class PostExportsModel {
public:
    /// The object behind the surface, held weakly by the views; the context
    /// the finished previews are handed back on.
    virtual QObject* postExportsObject() = 0;
    /// Where a ledger reference lies now; absent when the library folder is
    /// gone, no watched folder has its root or the path would leave the folder.
    virtual std::optional<QString> exportURL(const kelvast::tasks::ExportRef& ref) const = 0;
    /// The exports found so far with the hashes kept out for good.
    virtual kelvast::tasks::ExportLedger ledger() const = 0;
    /// Calls `changed` on each change of the ledger while `context` lives.
    virtual void connectLedgerChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the watched folders while `context` lives.
    virtual void connectFoldersChanges(QObject* context, std::function<void()> changed) = 0;
    /// Opens the posting window 14 days before `at`, once.
    virtual void startPosting(const QDateTime& at) = 0;
    /// Keeps the exports of these content hashes out of the new exports for good.
    virtual void markNeverPost(const QStringList& hashes) = 0;

protected:
    ~PostExportsModel() = default;
};

/// A pointer to the post exports that reads null once they are gone.
using PostExportsPointer = kelvast::ModelPointer<PostExportsModel, &PostExportsModel::postExportsObject>;

} // namespace quorvel
