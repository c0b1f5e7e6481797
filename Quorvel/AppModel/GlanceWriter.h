#pragma once

// Keeps what lives outside the window current for the model: the phone's
// workbench in the library today. One update runs right after the writer is
// made and again, once per event-loop turn, after any change of what the
// workbench sheet reads (the assignments, the team side and the choice about
// team assignments, the edited versions, the brands and drafts, the pairing
// sheet, the library store). An update hands the sheet and the library
// folder to the workbench bridge only while the library store is ready with
// a folder and this instance holds the single-instance lock; otherwise it
// builds and writes nothing. An update that finds the bridge still at work
// is made up for once the bridge has finished.

#include "Quorvel/WorkbenchBridge/WorkbenchBridge.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace quorvel {

class AppModel;
class TodayWatch;

class GlanceWriter : public QObject {
    Q_OBJECT
public:
    /// `mayWrite` tells whether this instance holds the single-instance
    /// lock; empty asks the support files.
    explicit GlanceWriter(AppModel* model, std::function<bool()> mayWrite = {});
    ~GlanceWriter() override;

    WorkbenchBridge& bridge() { return *m_bridge; }
    /// How often an update handed a sheet to the bridge.
    int syncs() const { return m_syncs; }

private:
    void update();

    QPointer<AppModel> m_model;
    std::function<bool()> m_mayWrite;
    std::unique_ptr<WorkbenchBridge::Host> m_host;
    std::unique_ptr<WorkbenchBridge> m_bridge;
    TodayWatch* m_watch = nullptr;
    int m_syncs = 0;
    /// An update found the bridge busy.
    bool m_missed = false;
};

} // namespace quorvel
