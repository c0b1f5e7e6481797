#pragma once

// A plain window over one post: the page strip on the left, the inspector on
// the right, both over one editor session, and the small sheets they lead
// to. "Fertig" saves the working copy when it differs from the stored post,
// "Abbrechen" drops it.

#include <QDialog>
#include <QPointer>
#include <QUuid>

#include "tasks/PostPage.h"

#include <QList>

#include <functional>
#include <optional>

namespace quorvel {

class AppModel;
class PostEditorImages;
class PostEditorInspector;
class PostEditorPages;
class PostEditorSession;
class PostEditorStage;
class PrimaryButton;

class PostEditorDialog : public QDialog {
    Q_OBJECT
public:
    PostEditorDialog(AppModel* model, const QUuid& id, QWidget* parent = nullptr);

    PostEditorSession* session() const { return m_session; }
    PostEditorPages* pages() const { return m_pages; }
    PostEditorInspector* inspector() const { return m_inspector; }
    PostEditorStage* stage() const { return m_stage; }
    PostEditorImages* images() const { return m_images; }
    /// The sheet open right now, if any.
    QDialog* openSheet() const { return m_sheet; }

    /// Saves the working copy through the assignment service when it differs
    /// from the stored post, then closes.
    void finish();

private:
    void followSession();
    void showSheet(QDialog* sheet, const std::function<void()>& closed);
    void loadImages();

    QPointer<AppModel> m_model;
    QUuid m_id;
    PostEditorSession* m_session;
    PostEditorImages* m_images;
    PostEditorPages* m_pages;
    PostEditorInspector* m_inspector;
    PostEditorStage* m_stage;
    QWidget* m_noStage;
    QPointer<QDialog> m_sheet;
    std::optional<QList<kelvast::tasks::PostPage>> m_loaded;
};

} // namespace quorvel
