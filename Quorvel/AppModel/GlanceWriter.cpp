#include "Quorvel/AppModel/GlanceWriter.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/SupportFile/SupportFile.h"

#include <utility>

namespace quorvel {

namespace detail_glancewriter {

/// The bridge's view of the application model.
class ModelHost : public WorkbenchBridge::Host {
public:
    explicit ModelHost(AppModel& model) : m_model(model) {}
    AssignmentService& assignments() override { return m_model.assignments(); }
    BrandService& brands() override { return m_model.brands(); }
    const EditedStore& edited() override { return m_model.edited(); }
    std::optional<UnsplashSnapshot> unsplashSnapshot() override { return m_model.unsplash().snapshot(); }
    bool sharesTeam() override { return m_model.workbenchSharesTeam(); }
    bool hasTeam() override { return m_model.hasTeam(); }
    std::optional<WorkbenchBridge::PairingKey> workbenchKey() override { return m_model.workbenchKey(); }
    std::optional<QDateTime> lastPhone() override { return m_model.workbenchLastPhone(); }
    void setLastPhone(const QDateTime& at) override { m_model.setWorkbenchLastPhone(at); }
    std::optional<WorkbenchDeviceRequest> untrusted() override { return m_model.workbenchUntrusted(); }
    void setUntrusted(const WorkbenchDeviceRequest& request) override { m_model.setWorkbenchUntrusted(request); }
    void showToast(const QString& text, const QString& symbol) override { m_model.showToast(text, symbol, false); }

private:
    AppModel& m_model;
};

} // namespace detail_glancewriter

GlanceWriter::GlanceWriter(AppModel* model, std::function<bool()> mayWrite)
    : m_model(model), m_mayWrite(std::move(mayWrite))
{
    if (!m_mayWrite)
        m_mayWrite = [] { return SupportFile::instanceLockState() == LockState::held; };
    if (!model)
        return;
    m_host = std::make_unique<detail_glancewriter::ModelHost>(*model);
    m_bridge = std::make_unique<WorkbenchBridge>(*m_host);
    m_watch = new TodayWatch(nullptr, this);
    AssignmentService* assignments = &model->assignments();
    m_watch->follow(assignments, &AssignmentService::entriesChanged);
    BrandService* brands = &model->brands();
    m_watch->follow(brands, &BrandService::brandsChanged);
    m_watch->follow(brands, &BrandService::draftsChanged);
    m_watch->follow(&model->edited(), &EditedStore::indexChanged);
    m_watch->follow(&model->team(), &TeamService::accountsChanged);
    m_watch->follow(&model->team(), &TeamService::connectionsChanged);
    m_watch->follow(model, &AppModel::workbenchSharesTeamChanged);
    // The pairing code is renewed only in the pairing sheet.
    m_watch->follow(model, &AppModel::showsPhonePairingChanged);
    m_watch->follow(&model->library(), &LibraryStore::stateChanged);
    m_watch->follow(&model->library(), &LibraryStore::folderChanged);
    connect(m_watch, &TodayWatch::changed, this, &GlanceWriter::update);
    // A change while the bridge was busy is carried out once it is done.
    connect(m_bridge.get(), &WorkbenchBridge::runFinished, this, [this] {
        if (std::exchange(m_missed, false))
            m_watch->request();
    });
    m_watch->request();
}

GlanceWriter::~GlanceWriter() = default;

void GlanceWriter::update()
{
    if (!m_model || !m_mayWrite())
        return;
    LibraryStore& library = m_model->library();
    if (library.state() != LibraryStore::State::ready || !library.folder())
        return;
    if (m_bridge->working() || m_bridge->applying()) {
        m_missed = true;
        return;
    }
    WorkbenchBridge::Sheet sheet = m_bridge->sheet(QDateTime::currentDateTimeUtc());
    ++m_syncs;
    m_bridge->sync(std::move(sheet), *library.folder());
}

} // namespace quorvel
