// What the publishing service reaches through its weak reference to the
// application model: the maker account, the assignments, the brands, the
// export watch and the undoable brand change; and the addresses from the
// settings.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/PublishService/PublishService.h"

#include "platform/Defaults.h"
#include "publish/InstagramConnection.h"

namespace quorvel {

namespace detail_appmodelpublish {

// The cast is unchecked, so the object must really be an AppModel. Null stays null, and the
// callers below rely on that to notice a model that is gone.
AppModel* appModel(QObject* model)
{
    return static_cast<AppModel*>(model);
}

} // namespace detail_appmodelpublish

using detail_appmodelpublish::appModel;

AppModel* PublishService::model() const
{
    return appModel(m_model.data());
}

// The conversion needs the full definition of AppModel, which this source includes.
QObject* PublishService::asObject(AppModel* model)
{
    return model;
}

kelvast::MorvaneAccountModel* PublishService::accountOf(QObject* object)
{
    AppModel* model = appModel(object);
    return model ? &model->account() : nullptr;
}

AssignmentService* PublishService::assignmentsOf(QObject* object)
{
    AppModel* model = appModel(object);
    return model ? &model->assignments() : nullptr;
}

BrandService* PublishService::brandsOf(QObject* object)
{
    AppModel* model = appModel(object);
    return model ? &model->brands() : nullptr;
}

// An empty result can mean either that the watch has no address for this export or that the model
// is gone.
std::optional<QString> PublishService::exportURLOf(QObject* object, const kelvast::tasks::ExportRef& ref)
{
    AppModel* model = appModel(object);
    return model ? model->exportWatch().url(ref) : std::nullopt;
}

void PublishService::startPostingOf(QObject* object, const QDateTime& at)
{
    if (AppModel* model = appModel(object))
        model->exportWatch().startPosting(at);
}

// With the model gone, the caller gets a future that has already finished with false, so it can
// wait on the result the same way in both cases.
QFuture<bool> PublishService::setInstagramHandleOf(QObject* object, const QUuid& brand, const QString& username)
{
    AppModel* model = appModel(object);
    if (!model)
        return QtFuture::makeReadyFuture(false);
    // The name is captured by value because the change may run after this call has returned. The
    // new handle is set for Instagram alone.
    return model->changeBrand(brand, QStringLiteral("Handle ändern"), [username](kelvast::tasks::BrandProfile& b) {
        b.setHandle(username, kelvast::tasks::Platform::instagram);
    });
}

// The settings are read on each call, so no address is held here.
QString PublishService::serviceBase()
{
    return MakerServices::serviceBase(kelvast::platform::Defaults::standard());
}

QString PublishService::authorizeBase()
{
    return kelvast::publish::InstagramAuth::authorizeURL(kelvast::platform::Defaults::standard());
}

} // namespace quorvel
