#pragma once

// The watched exports as the posts read them, from the export watch. Built
// by the central model over the watch, which outlives it; bound to the GUI
// thread.

#include "Quorvel/ExportWatch/PostExportsModel.h"

#include <QObject>

namespace quorvel {

class ExportWatchStore;

class PostExports : public QObject, public PostExportsModel {
    Q_OBJECT
public:
    explicit PostExports(ExportWatchStore& watch);

    QObject* postExportsObject() override { return this; }
    std::optional<QString> exportURL(const kelvast::tasks::ExportRef& ref) const override;
    kelvast::tasks::ExportLedger ledger() const override;
    void connectLedgerChanges(QObject* context, std::function<void()> changed) override;
    void connectFoldersChanges(QObject* context, std::function<void()> changed) override;
    void startPosting(const QDateTime& at) override;
    void markNeverPost(const QStringList& hashes) override;

private:
    ExportWatchStore& m_watch;
};

} // namespace quorvel
