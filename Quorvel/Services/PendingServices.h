#pragma once
// Neutral placeholders until their parts of the program are built: they start empty, hold nothing and do nothing.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

/// Keeps the model weakly, the way the services that call back into it do.
class ModelAttachment {
public:
    void attach(QObject* model) { m_model = model; }
    QObject* model() const { return m_model.data(); }

private:
    QPointer<QObject> m_model;
};

class RejectService {
public:
    void setRoot(const QString& folder) { m_root = folder; }

private:
    std::optional<QString> m_root;
};

class PostPrepService {
public:
    void load(const QString&) {}
};

class EditedStore {
public:
    void refresh(const QString&) {}
};

class AssignmentService : public ModelAttachment {
public:
    void load(const QString&) {}
    std::function<void()> onEntriesChange;
};

class PublishService : public ModelAttachment {};

class BrandService : public ModelAttachment {
public:
    void load(const QString&) {}
};

class CollectionStore {};
class FolderStore {};
class PlannedAdventureStore {};
class UnsplashService : public ModelAttachment {};
class ProjectStore {};
class OrganizeHistoryStore {};

class NightOrganize {
public:
    bool isRunning() const { return false; }
};

class ReminderScheduler : public ModelAttachment {
public:
    void reschedule() {}
};

class DockPresenter : public ModelAttachment {
public:
    void update() {}
};

class SpotlightIndexer : public ModelAttachment {
public:
    void reindex() {}
};

} // namespace quorvel
