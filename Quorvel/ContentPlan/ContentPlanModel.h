#pragma once

// What the post and brand views read and change of the central model. The
// model implements it; these views reach the stores only through this
// surface and never include the model's own header.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "tasks/Platform.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

class ContentPlanModel {
public:
    /// The model object: the context of work a view starts, held weakly.
    virtual QObject* contentPlanObject() = 0;
    virtual AssignmentService& assignments() = 0;
    virtual BrandService& brands() = 0;
    /// For the library folder.
    virtual LibraryStore& library() = 0;
    virtual PublishService& publish() = 0;
    /// For the exports the posts show.
    virtual ExportWatchStore& exportWatch() = 0;
    /// A named, undoable change of the assignment; true once it is stored.
    virtual QFuture<bool> changeAssignment(const QUuid& id, const QString& actionName,
                                           AssignmentService::Change change) = 0;
    /// A named, undoable change of the brand; true once it is stored.
    virtual QFuture<bool> changeBrand(const QUuid& id, const QString& actionName,
                                      BrandService::BrandChange change) = 0;
    /// Drops the brand's accounts on the platform ("Plattform entfernen").
    virtual QFuture<void> removePlatform(kelvast::tasks::Platform platform, const QUuid& brandID) = 0;
    /// Puts the brand away ("Marke weglegen").
    virtual QFuture<void> putAwayBrand(const QUuid& id) = 0;
    /// A navigation request the main window takes as its selection.
    virtual void setRequestedSelection(const std::optional<SidebarSelection>& selection) = 0;

protected:
    ~ContentPlanModel() = default;
};

/// A pointer to the model's planning surface that reads null once the model
/// object is gone, the way a guarded pointer to the model would.
class ContentPlanPointer {
public:
    ContentPlanPointer() = default;
    ContentPlanPointer(ContentPlanModel* model)
        : m_model(model), m_object(model ? model->contentPlanObject() : nullptr)
    {
    }

    ContentPlanModel* data() const { return m_object ? m_model : nullptr; }
    ContentPlanModel* operator->() const { return data(); }
    ContentPlanModel& operator*() const { return *data(); }
    operator ContentPlanModel*() const { return data(); }
    /// The model object, or null once it is gone.
    QObject* object() const { return m_object.data(); }

private:
    ContentPlanModel* m_model = nullptr;
    QPointer<QObject> m_object;
};

} // namespace quorvel
