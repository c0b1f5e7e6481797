// The undoable actions on recordings and the library: keeping a photo out of
// the reject suggestions (ratings and rejects are the rating changes', a
// manual collection's references the collection changes') and taking back a
// change of what goes where. Each
// changes its store at once, then registers its undo step (when the window
// has an undo stack) and confirms with a toast. The views animate on the
// stores' own change signals.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"
#include "core/GermanFormat.h"

#include <memory>

namespace quorvel {

namespace detail_mediaactions {

const QString keepName = QStringLiteral("Behalten");
const QString routingName = QStringLiteral("Was wohin ändern");

/// The last piece of a library path text.
QString lastComponent(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

/// One kept path: the next swap takes the keep back (`takeBack`) or keeps again.
class KeepStep : public SwapCommand {
public:
    KeepStep(AppModel& model, QString path) : SwapCommand(model, keepName), m_path(std::move(path)) {}

protected:
    void swap(AppModel& model) override
    {
        if (m_takeBack)
            model.rejects().unkeep(m_path);
        else
            model.rejects().keep(m_path);
        m_takeBack = !m_takeBack;
    }

private:
    QString m_path;
    bool m_takeBack = true;
};

/// The routing before a change of what goes where.
class RoutingStep : public SwapCommand {
public:
    RoutingStep(AppModel& model, kelvast::CloudRouting routing)
        : SwapCommand(model, routingName), m_routing(std::move(routing))
    {}

protected:
    void swap(AppModel& model) override
    {
        kelvast::CloudRouting current = model.workCloud().routing();
        model.workCloud().setRouting(m_routing);
        m_routing = std::move(current);
    }
    /// Its own short confirmation in place of the general one.
    void tell(AppModel& model) override
    {
        if (!model.undoManager() || model.isUndoing())
            model.showToast(QStringLiteral("Widerrufen: Was wohin"), QStringLiteral("arrow.uturn.backward"), false);
        else
            model.showToast(QStringLiteral("Wiederholt: Was wohin"), QStringLiteral("arrow.uturn.forward"), false);
    }

private:
    kelvast::CloudRouting m_routing;
};

} // namespace detail_mediaactions

using namespace detail_mediaactions;

void AppModel::reject(const QStringList& keys)
{
    m_ratingChanges->reject(keys);
}

void AppModel::keep(const QString& key)
{
    m_rejects->keep(key);
    registerUndo(std::make_unique<KeepStep>(*this, key));
    showToast(QStringLiteral("Behalten · ") + lastComponent(key), QStringLiteral("checkmark"), true);
}

void AppModel::registerRoutingUndo(const kelvast::CloudRouting& previous)
{
    // A change that an undo or redo makes itself is that step's own.
    if (m_undoing || m_redoing)
        return;
    registerUndo(std::make_unique<RoutingStep>(*this, previous));
}

} // namespace quorvel
