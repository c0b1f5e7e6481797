/*
 * Builds the page strip, stage and inspector over one shared session and turns that session's
 * requests into sheets. The panels' signals only set a request on the session (picking, splitting
 * or merging). followSession reacts to the session's changed signal, opens the matching sheet and
 * has the request cleared when the sheet finishes. Images are loaded again when the working copy's
 * pages differ from those loaded last. The stored post is written only by finish, so leaving
 * through reject drops the edits.
 */
#include "Quorvel/PostEditor/PostEditorDialog.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/PostEditor/PostEditorInspector.h"
#include "Quorvel/PostEditor/PostEditorPages.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostEditor/PostEditorStage.h"
#include "Quorvel/PostViews/PostEditorImages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_posteditordialog {

// Fixes only the thickness and leaves the other dimension to the layout. The colour comes from the
// Window palette role, which is painted only because auto-fill is switched on.
QFrame* rule(QWidget* parent, bool vertical)
{
    auto* line = new QFrame(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::hairline());
    line->setPalette(palette);
    return line;
}

} // namespace detail_posteditordialog

PostEditorDialog::PostEditorDialog(AppModel* model, const QUuid& id, QWidget* parent)
    : QDialog(parent), m_model(model), m_id(id)
{
    using namespace detail_posteditordialog;
    setObjectName(QStringLiteral("postEditorDialog"));
    setWindowTitle(QStringLiteral("Post bearbeiten"));
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::paper());
    setPalette(palette);
    resize(176 + 1 + 560 + 1 + 316, 760);

    // The session is loaded before the panels exist, because the brand lookup below asks it for
    // the stored post and the inspector reads it in its own constructor.
    m_session = new PostEditorSession(PostEditorSession::storedIn(model, id), this);
    m_session->load();
    m_images = new PostEditorImages(1600, this);

    // Looked up once, for the inspector. It stays empty without a model or a stored post.
    std::optional<kelvast::tasks::BrandProfile> brand;
    if (model)
        if (const std::optional<kelvast::tasks::Assignment> stored = m_session->stored())
            brand = model->brands().brand(stored->brandID);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* panels = new QHBoxLayout;
    panels->setSpacing(0);
    m_pages = new PostEditorPages(m_session, m_images, this);
    m_pages->setFixedWidth(176);
    panels->addWidget(m_pages);
    panels->addWidget(rule(this, true));
    // The stage shows only while the selected page exists; the empty
    // middle stands in for it otherwise.
    m_stage = new PostEditorStage(m_session, m_images, this);
    // Stage and empty middle have the same stretch and followSession shows exactly one of them, so
    // the side panels stay in place when the selected page disappears.
    panels->addWidget(m_stage, 1);
    m_noStage = new QWidget(this);
    m_noStage->setObjectName(QStringLiteral("postEditorNoStage"));
    panels->addWidget(m_noStage, 1);
    panels->addWidget(rule(this, true));
    m_inspector = new PostEditorInspector(m_session, brand, this);
    m_inspector->setFixedWidth(316);
    panels->addWidget(m_inspector);
    column->addLayout(panels, 1);
    column->addWidget(rule(this, false));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 16, 24, 16);
    footer->setSpacing(12);
    footer->addStretch();
    auto* cancel = new SecondaryButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("postEditorCancel"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    auto* done = new PrimaryButton(QStringLiteral("Fertig"), this);
    done->setObjectName(QStringLiteral("postEditorDone"));
    connect(done, &QAbstractButton::clicked, this, &PostEditorDialog::finish);
    footer->addWidget(done);
    column->addLayout(footer);

    connect(m_pages, &PostEditorPages::addRequested, this,
            [this] { m_session->setPicking(PickTarget::newPage()); });
    connect(m_pages, &PostEditorPages::splitRequested, this, [this] { m_session->setSplitting(true); });
    connect(m_pages, &PostEditorPages::mergeRequested, this, [this] { m_session->setMerging(true); });
    // The slot index is the number of images already on the page, which is the first place after
    // them: a page with two images asks for slot 2, counted from zero. Without a current page it
    // is slot 0.
    connect(m_inspector, &PostEditorInspector::addImageRequested, this, [this] {
        const std::optional<kelvast::tasks::PostPage> page = m_session->currentPage();
        m_session->setPicking(PickTarget::imageSlot(m_session->selection(), page ? page->items.size() : 0));
    });
    connect(m_session, &PostEditorSession::changed, this, &PostEditorDialog::followSession);
    // Forwards the store's signal as the session's own, so a change to the stored entries runs
    // followSession and the inspector's refresh just as an edit does.
    if (model)
        connect(&model->assignments(), &AssignmentService::entriesChanged, m_session, &PostEditorSession::changed);
    // The session was loaded before its signal was connected, so the first pass has to be made by
    // hand.
    followSession();
}

void PostEditorDialog::loadImages()
{
    // Compares whole pages, not just their images: a new margin loads again, while an edit to the
    // caption alone returns here.
    const kelvast::tasks::Assignment post = m_session->post();
    if (m_loaded && *m_loaded == post.postPages)
        return;
    m_loaded = post.postPages;
    QList<kelvast::tasks::ExportRef> refs;
    for (const kelvast::tasks::PostPage& page : post.postPages)
        for (const kelvast::tasks::PostItem& item : page.items)
            refs.append(item.ref);
    // The lookup can outlive this call, so it holds a guarded pointer and yields no URL once the
    // model is gone.
    QPointer<AppModel> model = m_model;
    m_images->load(refs, [model](const kelvast::tasks::ExportRef& ref) -> std::optional<QString> {
        return model ? model->exportWatch().url(ref) : std::nullopt;
    });
}

void PostEditorDialog::followSession()
{
    loadImages();
    const bool showsPage = m_session->currentPage().has_value();
    m_stage->setVisible(showsPage);
    m_noStage->setVisible(!showsPage);
    // One sheet at a time. The request stays set while its sheet is open, so without this check
    // each further change of the session would open the same sheet again.
    if (m_sheet)
        return;
    const std::optional<kelvast::tasks::Assignment> draft = m_session->draft();
    if (const std::optional<PickTarget> target = m_session->picking()) {
        const QString title = target->kind == PickTarget::Kind::page ? QStringLiteral("Seite hinzufügen")
                                                                     : QStringLiteral("Bild wählen");
        // The target is fixed when the picker opens, so the chosen image goes where it was asked
        // for even if the selection moves meanwhile.
        const PickTarget chosen = *target;
        QPointer<PostEditorSession> session = m_session;
        showSheet(new PostExportPicker(PostExportPicker::Source::of(m_model), title,
                                       [session, chosen](const kelvast::tasks::ExportRef& ref) {
                                           if (session)
                                               session->pick(ref, chosen);
                                       },
                                       this),
                  [this] { m_session->setPicking(std::nullopt); });
    } else if (m_session->splitting()) {
        // Carrying out a split or merge belongs to the editor's actions;
        // this window only lets the sheets choose.
        showSheet(new PostSplitSheet(draft.value_or(kelvast::tasks::Assignment()), m_images, {}, this),
                  [this] { m_session->setSplitting(false); });
    } else if (m_session->merging()) {
        std::optional<kelvast::tasks::BrandProfile> brand;
        if (m_model)
            if (const std::optional<kelvast::tasks::Assignment> stored = m_session->stored())
                brand = m_model->brands().brand(stored->brandID);
        showSheet(new PostMergeSheet(PostMergeSheet::Source::of(m_model), draft.value_or(kelvast::tasks::Assignment()),
                                     brand, {}, this),
                  [this] { m_session->setMerging(false); });
    }
}

void PostEditorDialog::showSheet(QDialog* sheet, const std::function<void()>& closed)
{
    m_sheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this, closed] {
        // Cleared before the callback runs: if clearing the request makes the session report a
        // change, followSession must not be stopped by the sheet that has just ended.
        m_sheet = nullptr;
        // Has to take back the request that opened the sheet, or the next followSession would open
        // it again.
        closed();
    });
    sheet->open();
}

void PostEditorDialog::finish()
{
    const std::optional<kelvast::tasks::Assignment> draft = m_session->draft();
    const std::optional<kelvast::tasks::Assignment> stored = m_session->stored();
    // An unchanged working copy causes no update. The window closes in either case.
    if (m_model && draft && stored && *draft != *stored) {
        // The change owns its copy of the edits, so it does not depend on this window when the
        // service applies it. It sets only the five fields below on the post it is given and
        // leaves the others as they are there.
        const kelvast::tasks::Assignment edited = *draft;
        m_model->assignments().update(m_id, [edited](kelvast::tasks::Assignment& post, const QString&) {
            post.postPages = edited.postPages;
            post.postOptions = edited.postOptions;
            post.format = edited.format;
            post.caption = edited.caption;
            post.postAt = edited.postAt;
        });
    }
    accept();
}

} // namespace quorvel
