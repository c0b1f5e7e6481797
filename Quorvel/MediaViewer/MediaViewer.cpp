#include "Quorvel/MediaViewer/MediaViewer.h"

#include "Quorvel/Components/LocalKeyMonitor.h"
#include "Quorvel/CropEditor/CoverPanel.h"
#include "Quorvel/CropEditor/CropEditor.h"
#include "Quorvel/CropEditor/FormatBar.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/MediaGrid/QuickLookPanel.h"
#include "Quorvel/MediaViewer/PlayerView.h"
#include "Quorvel/PostPrep/PostPrepModel.h"
#include "Quorvel/ViewerBars/VersionsBar.h"
#include "Quorvel/ViewerBars/ViewerFooter.h"
#include "Quorvel/ViewerBars/ViewerHeader.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "files/VideoFrameSampler.h"

#include <QApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QtConcurrent>

namespace quorvel {

namespace detail_mediaviewer {

MediaViewer::AccessButtonMaker& accessButtonMaker()
{
    static MediaViewer::AccessButtonMaker maker;
    return maker;
}

/// The row over the bottom edge of a small preview, on a capsule.
class PreviewNotice : public QWidget {
public:
    PreviewNotice(QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(10);
        m_symbol = new QLabel(this);
        row->addWidget(m_symbol);
        m_text = makeLabel(QString(), Font::text(12, Font::Weight::medium), Palette::ink(), this);
        m_text->setTextFormat(Qt::PlainText);
        row->addWidget(m_text);
        setAccessibleName(QString());
    }
    void set(const QString& symbol, const QString& text, QWidget* button)
    {
        m_symbol->setPixmap(Symbols::icon(symbol, Palette::ink(), 14).pixmap(14, 14));
        m_text->setText(text);
        setAccessibleName(text);
        if (m_button != button) {
            delete m_button;
            m_button = button;
            if (button) {
                button->setParent(this);
                static_cast<QHBoxLayout*>(layout())->addWidget(button);
                button->show();
            }
        }
        adjustSize();
    }
    QString text() const { return m_text->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::paper(), 0.92));
        const QRectF box = QRectF(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QLabel* m_symbol;
    QLabel* m_text;
    QPointer<QWidget> m_button;
};

/// The centred column shown when the file cannot be read and no preview exists.
class UnreachablePanel : public QWidget {
public:
    UnreachablePanel(QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setSpacing(10);
        column->setAlignment(Qt::AlignCenter);
        m_symbol = new QLabel(this);
        m_symbol->setAlignment(Qt::AlignCenter);
        column->addWidget(m_symbol);
        m_title = makeLabel(QString(), Font::text(15, Font::Weight::semibold), Palette::ink(), this);
        m_title->setAlignment(Qt::AlignCenter);
        column->addWidget(m_title);
        m_text = makeLabel(QString(), Font::text(13), Palette::inkMuted(), this);
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        column->addWidget(m_text);
        m_buttonRow = new QHBoxLayout;
        m_buttonRow->setContentsMargins(0, 6, 0, 0);
        m_buttonRow->setAlignment(Qt::AlignCenter);
        column->addLayout(m_buttonRow);
    }
    void set(const QString& symbol, const QString& title, const QString& text, QWidget* button)
    {
        m_symbol->setPixmap(Symbols::icon(symbol, Palette::inkMuted(), 34).pixmap(34, 34));
        m_title->setText(title);
        m_text->setText(text);
        if (m_button != button) {
            delete m_button;
            m_button = button;
            if (button) {
                button->setParent(this);
                m_buttonRow->addWidget(button);
                button->show();
            }
        }
    }
    QString title() const { return m_title->text(); }
    QString text() const { return m_text->text(); }

private:
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_text;
    QHBoxLayout* m_buttonRow;
    QPointer<QWidget> m_button;
};

/// The picture, the player, the notice, the panel or the progress, the
/// crop editor over them; a drag across it steps.
class MediaArea : public QWidget {
public:
    MediaArea(MediaViewer* viewer) : QWidget(viewer), m_viewer(viewer)
    {
        // The area fills itself with paper before the picture: nothing
        // under it need be painted first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_player = new PlayerView(this);
        m_player->hide();
        m_notice = new PreviewNotice(this);
        m_notice->hide();
        m_panel = new UnreachablePanel(this);
        m_panel->hide();
        m_progress = new QProgressBar(this);
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        m_progress->setFixedSize(120, 4);
        m_progress->setAccessibleName(QStringLiteral("Lädt"));
        m_progress->hide();
    }

    /// The picture fitted into the area.
    QRectF pictureRect(const QSizeF& size) const
    {
        if (size.isEmpty())
            return {};
        QSizeF fitted = size;
        fitted.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(QRectF(rect()).center());
        return target;
    }

    void rebuild()
    {
        MediaViewer& v = *m_viewer;
        const MediaItem& item = v.current();
        const bool video = item.isVideo() && v.m_player;
        m_player->setVisible(video);
        m_player->setPlayer(video ? v.m_player.get() : nullptr);
        m_player->setPoster(video ? v.m_image : std::nullopt);
        const bool picture = !video && v.m_image;
        const bool noticeShown = picture && v.m_reach;
        m_notice->setVisible(noticeShown);
        if (noticeShown) {
            if (*v.m_reach == kelvast::LibraryReach::locked)
                m_notice->set(QStringLiteral("lock"),
                              QStringLiteral("Kleine Vorschau, Quorvel darf die Bibliothek noch nicht lesen."),
                              makeButton(true));
            else
                m_notice->set(QStringLiteral("externaldrive.badge.xmark"),
                              QStringLiteral("Kleine Vorschau, die SSD ist nicht angesteckt."), nullptr);
        }
        const bool panelShown = !video && !v.m_image && v.m_reach;
        m_panel->setVisible(panelShown);
        if (panelShown) {
            if (*v.m_reach == kelvast::LibraryReach::locked)
                m_panel->set(QStringLiteral("lock"), QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."),
                             QStringLiteral("Bewerten geht trotzdem. Zum Ansehen in groß braucht Quorvel den Ordner."),
                             makeButton(false));
            else
                m_panel->set(QStringLiteral("externaldrive.badge.xmark"),
                             QStringLiteral("Die SSD ist nicht angesteckt."),
                             QStringLiteral("Bewerten geht trotzdem. Zum Ansehen in groß die SSD anstecken."), nullptr);
        }
        m_progress->setVisible(!video && !v.m_image && !v.m_reach);
        placeCrop();
        place();
        update();
    }

    void placeCrop()
    {
        MediaViewer& v = *m_viewer;
        const std::optional<CropSuggestion> crop = v.shownCrop();
        const std::optional<double> aspect = v.imageAspect();
        if (!v.m_showFormats || !v.m_format || !crop || !aspect) {
            delete m_editor;
            return;
        }
        const std::optional<SafeZoneProfile> profile = *v.m_format == kelvast::AspectFormat::story().id
            ? SafeZoneProfile::profile(MediaViewer::profileID())
            : std::nullopt;
        const QString key = QString::number(*aspect) + QLatin1Char('|') + (profile ? profile->id : QString());
        if (m_editor && m_editorKey != key)
            delete m_editor;
        if (!m_editor) {
            m_editor = new CropEditor(*aspect, *crop, profile, this);
            m_editorKey = key;
            connect(m_editor, &CropEditor::changeProposed, m_viewer,
                    [viewer = m_viewer](const kelvast::UnitRect& rect, bool finished) {
                        viewer->cropChanged(finished, rect);
                    });
            connect(m_editor, &CropEditor::activeChanged, m_viewer,
                    [viewer = m_viewer](bool active) { viewer->setCropActive(active); });
            m_editor->setGeometry(rect());
            m_editor->show();
        }
        m_editor->setCrop(*crop);
        if (m_editor->isActive() != v.m_cropActive)
            m_editor->setActive(v.m_cropActive);
    }

    void place()
    {
        m_player->setGeometry(rect());
        if (m_editor)
            m_editor->setGeometry(rect());
        m_panel->setGeometry(rect());
        m_progress->move((width() - m_progress->width()) / 2, (height() - m_progress->height()) / 2);
        if (m_notice->isVisible()) {
            const QRectF picture =
                pictureRect(m_viewer->m_image ? m_viewer->m_image->deviceIndependentSize() : QSizeF());
            const QSize hint = m_notice->sizeHint();
            const int bottom = int(picture.isEmpty() ? height() : picture.bottom());
            m_notice->setGeometry((width() - hint.width()) / 2, bottom - 12 - hint.height(), hint.width(),
                                  hint.height());
            m_notice->raise();
        }
    }

    QWidget* makeButton(bool quiet)
    {
        const MediaViewer::AccessButtonMaker& maker = accessButtonMaker();
        if (!maker)
            return nullptr;
        QPointer<MediaViewer> viewer(m_viewer);
        return maker(
            m_viewer->m_model.faces(), quiet,
            [viewer] {
                if (viewer)
                    QMetaObject::invokeMethod(
                        viewer, [viewer] { viewer->reload(); }, Qt::QueuedConnection);
            },
            nullptr);
    }

    PreviewNotice* m_notice;
    UnreachablePanel* m_panel;
    QProgressBar* m_progress;
    PlayerView* m_player;
    QPointer<CropEditor> m_editor;

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::paper());
        const MediaViewer& v = *m_viewer;
        if (!v.m_image || (v.current().isVideo() && v.m_player))
            return;
        painter.setOpacity(v.imageOpacity());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(v.m_image->deviceIndependentSize()), *v.m_image);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_press = event->position();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_press)
            return;
        const QPointF start = *std::exchange(m_press, std::nullopt);
        m_viewer->swipeEnded(event->position().x() - start.x());
    }

private:
    MediaViewer* m_viewer;
    std::optional<QPointF> m_press;
    QString m_editorKey;
};

} // namespace detail_mediaviewer

using detail_mediaviewer::MediaArea;

// ---- the parts -------------------------------------------------------------------------

MediaViewer::Parts MediaViewer::Parts::system()
{
    Parts parts;
    parts.canRead = [](const QString& path) { return FolderAccess::canRead(path); };
    parts.exists = [](const QString& path) { return QFileInfo::exists(path); };
    parts.viewerImage = [](const QString& path, QObject* context, ThumbnailCache::Result done) {
        ThumbnailCache::shared().viewerImage(path, context, std::move(done));
    };
    parts.preview = [](const QString& path, QObject* context, ThumbnailCache::Result done) {
        ThumbnailCache::shared().preview(path, context, std::move(done));
    };
    parts.makePlayer = [](const QString& path) { return makeMediaPlayer(path); };
    parts.videoSize = [](const QString& path, QObject* context, std::function<void(std::optional<QSizeF>)> done) {
        QtConcurrent::run([path] {
            return kelvast::VideoFrameSampler::size(path);
        }).then(context, [done = std::move(done)](std::optional<QSizeF> size) { done(size); });
    };
    return parts;
}

MediaViewer::PostPrep MediaViewer::PostPrep::of(PostPrepModel* model)
{
    const PostPrepPointer m(model);
    PostPrep prep;
    prep.cropProposal = [m](const QString& key) { return m ? m->cropProposal(key) : std::nullopt; };
    prep.working = [m] { return m ? m->working() : QSet<QString>{}; };
    prep.hasChosenCrop = [m](const QString& key, const QString& format) { return m && m->hasChosenCrop(key, format); };
    prep.proposeCrops = [m](const MediaItem& item, const QString& folder) {
        if (m)
            m->proposeCrops(item, folder);
    };
    prep.coverSuggestion = [m](const QString& key) { return m ? m->coverSuggestion(key) : std::nullopt; };
    prep.suggestCover = [m](const MediaItem& item, const QString& folder) {
        if (m)
            m->suggestCover(item, folder);
    };
    prep.setCrop = [m](const kelvast::UnitRect& rect, const QString& format, const MediaItem& item,
                       const QString& folder) {
        if (m)
            m->setCrop(rect, format, item, folder);
    };
    prep.resetCrop = [m](const QString& format, const MediaItem& item, const QString& folder) {
        if (m)
            m->resetCrop(format, item, folder);
    };
    return prep;
}

void MediaViewer::setAccessButtonMaker(AccessButtonMaker maker)
{
    detail_mediaviewer::accessButtonMaker() = std::move(maker);
}

// ---- construction ----------------------------------------------------------------------

MediaViewer::MediaViewer(const LibraryPagesFaces& model, const MediaGridFaces& grid, RatingReadingsModel* ratings,
                         EditedVersionsModel* edited, ViewerState state, QWidget* parent)
    : QWidget(parent), m_model(model), m_ratings(m_model ? ratings : nullptr), m_state(std::move(state)),
      m_parts(Parts::system()), m_prep(PostPrep::of(m_model.postPrep()))
{
    setObjectName(QStringLiteral("MediaViewer"));
    setFocusPolicy(Qt::StrongFocus);
    if (m_state.items.isEmpty())
        m_state = ViewerState{{MediaItem()}, 0};
    m_state.index = std::clamp<qsizetype>(m_state.index, 0, m_state.items.size() - 1);
    m_monitor = new LocalKeyMonitor(
        [this](QKeyEvent* event, QWidget* receiver, bool act) { return handleKey(event, receiver, act); }, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header takes the grid's surface, the format bar and the cover panel the planning one.
    const MediaGridFaces shared = m_model ? grid : MediaGridFaces{};
    const ContentPlanFaces plan = shared.planFaces ? *shared.planFaces : ContentPlanFaces{};
    m_header =
        new ViewerHeader(shared, ViewerFlag{[this] { return m_showFormats; }, [this](bool on) { setShowFormats(on); }},
                         ViewerFlag{[this] { return m_showVersions; },
                                    [this](bool on) {
                                        m_showVersions = on;
                                        placeBars();
                                    }},
                         this);
    m_header->close = [this] { close(); };
    m_header->quickLook = [this] { showQuickLook(); };
    column->addWidget(m_header);

    m_formatArea = new QWidget(this);
    auto* formats = new QVBoxLayout(m_formatArea);
    formats->setContentsMargins(24, 0, 24, 10);
    m_formatBar = new FormatBar(plan, m_formatArea);
    m_formatBar->format = [this] { return m_format; };
    m_formatBar->setFormat = [this](std::optional<QString> format) { setFormat(format); };
    m_formatBar->profileID = [] { return profileID(); };
    m_formatBar->setProfileID = [this](QString id) {
        ViewChoices::setViewerProfile(id);
        refresh();
    };
    m_formatBar->reset = [this] { resetCrop(); };
    formats->addWidget(m_formatBar);
    m_formatArea->hide();
    column->addWidget(m_formatArea);

    m_versionsArea = new QWidget(this);
    auto* versions = new QVBoxLayout(m_versionsArea);
    versions->setContentsMargins(24, 0, 24, 10);
    m_versions = new VersionsBar(m_model ? edited : nullptr, m_versionsArea);
    m_versions->open = [this](const MediaItem& member) { openVersion(member); };
    versions->addWidget(m_versions);
    m_versionsArea->hide();
    column->addWidget(m_versionsArea);

    auto* mediaRow = new QHBoxLayout;
    mediaRow->setContentsMargins(8, 0, 8, 0);
    m_media = new MediaArea(this);
    mediaRow->addWidget(m_media);
    column->addLayout(mediaRow, 1);

    m_coverArea = new QWidget(this);
    auto* cover = new QVBoxLayout(m_coverArea);
    cover->setContentsMargins(24, 12, 24, 0);
    m_coverPanel = new CoverPanel(plan, m_coverArea);
    m_coverPanel->seek = [this](double seconds) { seek(qint64(seconds * 1000)); };
    cover->addWidget(m_coverPanel);
    m_coverArea->hide();
    column->addWidget(m_coverArea);

    m_footer = new ViewerFooter(this);
    m_footer->step = [this](int delta) { step(delta); };
    m_footer->rate = [this](int value) { rateAndAdvance(value); };
    column->addWidget(m_footer);

    if (m_model) {
        if (m_ratings) {
            m_ratings->connectEffectiveChanges(this, [this] { refresh(); });
            m_ratings->connectKeptForeignChanges(this, [this] { refresh(); });
        }
        if (edited)
            edited->connectIndexChanges(this, [this] { refresh(); });
        m_model.library()->connectTripsChanges(this, [this] { refresh(); });
        // Proposals, covers and searches arrive later than the viewer opens.
        PostPrepModel* posting = m_model.postPrep();
        posting->connectProposalChanges(this, [this] { refresh(); });
        posting->connectCoverChanges(this, [this] { refresh(); });
        posting->connectSearchChanges(this, [this] { refresh(); });
    }
    refresh();
}

MediaViewer::~MediaViewer()
{
    m_monitor->remove();
    QuickLookPanel& panel = QuickLookPanel::shared();
    if (panel.property("owner").value<QObject*>() == this) {
        panel.disconnect(this);
        panel.setProperty("owner", QVariant());
        panel.dismiss();
    }
    pausePlayer();
}

void MediaViewer::setParts(Parts parts)
{
    m_parts = std::move(parts);
}

void MediaViewer::setPostPrep(PostPrep prep)
{
    m_prep = std::move(prep);
    refresh();
}

QString MediaViewer::identity(const ViewerState& state)
{
    return state.items.isEmpty() ? QString() : state.items.first().id();
}

QString MediaViewer::position(const ViewerState& state)
{
    return QString::number(state.index + 1) + QStringLiteral(" von ") + QString::number(state.items.size());
}

const MediaItem& MediaViewer::current() const
{
    return m_state.items.at(m_state.index);
}

std::optional<qint64> MediaViewer::rating() const
{
    const std::optional<QString> key = current().ratingKey();
    if (!key || !m_model || !m_ratings)
        return std::nullopt;
    if (const auto effective = m_ratings->effective(*key))
        return effective->value;
    return std::nullopt;
}

QString MediaViewer::hint() const
{
    const MediaItem& item = current();
    const std::optional<QString> key = item.ratingKey();
    if (!key)
        return {};
    if (m_model && m_ratings && m_ratings->keptForeign().contains(*key))
        return QStringLiteral("In Quorvel gespeichert. Die vorhandene XMP aus Lightroom bleibt unverändert.");
    if (m_showFormats && m_format) {
        if (m_cropActive)
            return QStringLiteral("Pfeiltasten verschieben, ")
                + QKeySequence(Qt::Key_Shift).toString(QKeySequence::NativeText)
                + QStringLiteral(" mehr, + − skalieren, Esc gibt frei");
        return QStringLiteral("Rahmen ziehen oder anklicken, dann Pfeiltasten · ← → blättern");
    }
    if (item.isVideo())
        return QStringLiteral("1–5 bewerten, X Ausschuss, K abspielen, Leertaste Quick Look");
    return QStringLiteral("1–5 bewerten, X Ausschuss, ← → blättern, Leertaste Quick Look");
}

bool MediaViewer::showsHint() const
{
    const std::optional<QString> key = current().ratingKey();
    if (key && m_model && m_ratings && m_ratings->keptForeign().contains(*key))
        return true;
    return (m_showFormats && m_format) || m_sessionsBefore < 3;
}

// ---- actions ---------------------------------------------------------------------------

void MediaViewer::step(int delta)
{
    const qsizetype index = m_state.index + delta;
    if (index < 0 || index >= m_state.items.size())
        return;
    pausePlayer();
    m_draggingCrop.reset();
    m_state.index = index;
    if (m_quickLook)
        setQuickLook(current().url());
    followCurrent();
}

void MediaViewer::rateAndAdvance(int value)
{
    if (!m_model || !current().ratingKey())
        return;
    m_model.ratingChanges()->rate({current()}, value);
    step(+1);
    refresh();
}

void MediaViewer::openVersion(const MediaItem& member)
{
    if (!m_model)
        return;
    const QList<MediaItem> family = m_model.items()->versionFamily(current());
    for (qsizetype i = 0; i < family.size(); ++i)
        if (family.at(i).id() == member.id()) {
            pausePlayer();
            m_draggingCrop.reset();
            m_state = ViewerState{family, i};
            if (m_quickLook)
                setQuickLook(current().url());
            followCurrent();
            return;
        }
}

void MediaViewer::showQuickLook()
{
    setQuickLook(current().url());
}

void MediaViewer::setQuickLook(const std::optional<QString>& file)
{
    m_quickLook = file;
    QuickLookPanel& panel = QuickLookPanel::shared();
    const bool owned = panel.property("owner").value<QObject*>() == this;
    if (!file) {
        if (owned) {
            panel.disconnect(this);
            panel.setProperty("owner", QVariant());
            panel.dismiss();
        }
        refresh();
        return;
    }
    if (!owned) {
        // Taken over from its other owner, which hears it close.
        panel.dismiss();
        panel.setProperty("owner", QVariant::fromValue<QObject*>(this));
        connect(&panel, &QuickLookPanel::closed, this, [this] {
            QuickLookPanel::shared().disconnect(this);
            QuickLookPanel::shared().setProperty("owner", QVariant());
            m_quickLook.reset();
            refresh();
        });
    }
    // A tool window of the viewer's window.
    if (QWindow* host = window()->windowHandle()) {
        panel.winId();
        if (panel.windowHandle() && panel.windowHandle()->transientParent() != host)
            panel.windowHandle()->setTransientParent(host);
    }
    QStringList files;
    files.reserve(m_state.items.size());
    for (const MediaItem& item : m_state.items)
        files.append(item.url());
    if (panel.current() != *file || panel.files() != files)
        panel.showFiles(files, *file);
    refresh();
}

void MediaViewer::close()
{
    pausePlayer();
    if (m_quickLook)
        setQuickLook(std::nullopt);
    if (m_model)
        m_model.window()->setViewer(std::nullopt);
}

void MediaViewer::seek(qint64 ms)
{
    if (!m_player)
        return;
    m_player->pause();
    m_player->setPosition(ms);
}

void MediaViewer::reload()
{
    load();
}

void MediaViewer::swipeEnded(double dx)
{
    if (m_showFormats && m_format)
        return;
    if (dx < -40)
        step(+1);
    else if (dx > 40)
        step(-1);
}

// ---- keys ------------------------------------------------------------------------------

bool MediaViewer::frameActive() const
{
    return m_cropActive && m_showFormats && m_format && !m_quickLook;
}

std::function<void()> MediaViewer::keyAction(QKeyEvent* event, QWidget* receiver)
{
    if (!isVisible())
        return {};
    QWidget* eventWindow = receiver ? receiver->window() : nullptr;
    if (eventWindow != window() && !m_quickLook)
        return {};
    const bool active = frameActive();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Space:
        return [this] { setQuickLook(m_quickLook ? std::nullopt : std::optional(current().url())); };
    case Qt::Key_Escape:
        if (m_quickLook)
            return [this] { setQuickLook(std::nullopt); };
        if (active)
            return [this] { setCropActive(false); };
        return [this] { close(); };
    case Qt::Key_K:
        if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return [this] {
                if (m_player)
                    m_player->toggle();
            };
        break;
    case Qt::Key_Left:
        if (active)
            return [this, shift] { nudgeCrop(shift, -1, 0, 1); };
        return [this] { step(-1); };
    case Qt::Key_Right:
        if (active)
            return [this, shift] { nudgeCrop(shift, +1, 0, 1); };
        return [this] { step(+1); };
    case Qt::Key_Down:
        if (active)
            return [this, shift] { nudgeCrop(shift, 0, +1, 1); };
        break;
    case Qt::Key_Up:
        if (active)
            return [this, shift] { nudgeCrop(shift, 0, -1, 1); };
        break;
    default:
        break;
    }
    if (!current().ratingKey())
        return {};
    const QString text = event->text().toLower();
    if (text.size() == 1 && text[0] >= u'1' && text[0] <= u'5') {
        const int stars = text[0].unicode() - u'0';
        return [this, stars] { rateAndAdvance(stars); };
    }
    if (text == QLatin1String("x"))
        return [this] { rateAndAdvance(-1); };
    if (text == QLatin1String("0"))
        return [this] {
            if (m_model)
                m_model.ratingChanges()->rate({current()}, std::nullopt);
            refresh();
        };
    if (text == QLatin1String("+"))
        return [this] { nudgeCrop(false, 0, 0, 1.1); };
    if (text == QLatin1String("=") && active)
        return [this] { nudgeCrop(false, 0, 0, 1.1); };
    if (text == QLatin1String("-") && active)
        return [this] { nudgeCrop(false, 0, 0, 0.9); };
    return {};
}

bool MediaViewer::handleKey(QKeyEvent* event, QWidget* receiver, bool act)
{
    const std::function<void()> action = keyAction(event, receiver);
    if (!action)
        return false;
    if (act)
        action();
    return true;
}

bool MediaViewer::isMonitoring() const
{
    return m_monitor->isInstalled();
}

// ---- crop frames -----------------------------------------------------------------------

void MediaViewer::setShowFormats(bool shows)
{
    if (shows == m_showFormats)
        return;
    m_showFormats = shows;
    if (!shows)
        m_cropActive = false;
    startTasks();
    refresh();
}

void MediaViewer::setFormat(const std::optional<QString>& format)
{
    if (format == m_format)
        return;
    m_format = format;
    m_cropActive = format.has_value();
    m_draggingCrop.reset();
    refresh();
}

void MediaViewer::setCropActive(bool active)
{
    if (active == m_cropActive)
        return;
    m_cropActive = active;
    refresh();
}

QString MediaViewer::profileID()
{
    return ViewChoices::viewerProfile();
}

std::optional<double> MediaViewer::imageAspect() const
{
    if (current().isVideo())
        return m_videoAspect;
    if (m_image && m_image->height() > 0)
        return double(m_image->width()) / m_image->height();
    return std::nullopt;
}

std::optional<CropSuggestion> MediaViewer::shownCrop() const
{
    const std::optional<QString> key = current().ratingKey();
    if (!m_format || !key || !m_prep.cropProposal)
        return std::nullopt;
    std::optional<kelvast::CropProposal> proposal = m_prep.cropProposal(*key);
    if (!proposal)
        return std::nullopt;
    if (m_draggingCrop)
        proposal = proposal->replacing(*m_format, *m_draggingCrop);
    return proposal->crop(*m_format);
}

bool MediaViewer::isCropWorking() const
{
    const std::optional<QString> key = current().ratingKey();
    return key && m_prep.working && m_prep.working().contains(QStringLiteral("crop:") + *key);
}

bool MediaViewer::isAdjusted() const
{
    const std::optional<QString> key = current().ratingKey();
    return m_format && key && m_prep.hasChosenCrop && m_prep.hasChosenCrop(*key, *m_format);
}

std::optional<QString> MediaViewer::coverSafeZone() const
{
    const QString id = profileID();
    if (m_showFormats && m_format == kelvast::AspectFormat::story().id && SafeZoneProfile::profile(id))
        return id;
    return std::nullopt;
}

void MediaViewer::cropChanged(bool finished, const kelvast::UnitRect& rect)
{
    if (!finished) {
        m_draggingCrop = rect;
        refresh();
        return;
    }
    m_draggingCrop.reset();
    commitCrop(rect);
    refresh();
}

void MediaViewer::commitCrop(const kelvast::UnitRect& rect)
{
    const std::optional<QString> key = current().ratingKey();
    const std::optional<QString> folder = libraryFolder();
    if (!m_format || !folder || !key || !m_prep.cropProposal || !m_prep.setCrop)
        return;
    const std::optional<kelvast::CropProposal> proposal = m_prep.cropProposal(*key);
    const std::optional<CropSuggestion> crop = proposal ? proposal->crop(*m_format) : std::nullopt;
    if (!crop || crop->rect == rect)
        return;
    m_prep.setCrop(rect, *m_format, current(), *folder);
}

void MediaViewer::nudgeCrop(bool shift, double dx, double dy, double factor)
{
    const std::optional<CropSuggestion> frame = shownCrop();
    const std::optional<QString> folder = libraryFolder();
    if (!frame || !m_format || !folder)
        return;
    const double step = shift ? 0.05 : 0.01;
    kelvast::UnitRect r = CropPlanner::moved(frame->rect, dx * step, dy * step);
    if (factor != 1)
        r = CropPlanner::scaled(r, factor);
    m_draggingCrop.reset();
    if (r != frame->rect && m_prep.setCrop)
        m_prep.setCrop(r, *m_format, current(), *folder);
    refresh();
}

void MediaViewer::resetCrop()
{
    const std::optional<QString> folder = libraryFolder();
    if (!m_format || !folder)
        return;
    m_draggingCrop.reset();
    if (m_prep.resetCrop)
        m_prep.resetCrop(*m_format, current(), *folder);
    refresh();
}

std::optional<QString> MediaViewer::libraryFolder() const
{
    return m_model ? m_model.library()->folder() : std::nullopt;
}

// ---- loading ---------------------------------------------------------------------------

void MediaViewer::followCurrent()
{
    if (current().id() != m_loadedId && m_appeared)
        load();
    startTasks();
    refresh();
}

void MediaViewer::startTasks()
{
    if (!m_appeared)
        return;
    const MediaItem& item = current();
    const std::optional<QString> folder = libraryFolder();
    const bool exists = m_parts.exists && m_parts.exists(item.url());
    if (std::exchange(m_coverTask, item.id()) != item.id() && item.isVideo() && folder && exists && m_prep.suggestCover)
        m_prep.suggestCover(item, *folder);
    const QString proposal = item.id() + (m_showFormats ? QStringLiteral("|true") : QStringLiteral("|false"));
    if (std::exchange(m_proposalTask, proposal) != proposal && m_showFormats && folder && exists && m_prep.proposeCrops)
        m_prep.proposeCrops(item, *folder);
}

void MediaViewer::load()
{
    const int ticket = ++m_ticket;
    const MediaItem item = current();
    m_loadedId = item.id();
    m_image.reset();
    m_videoAspect.reset();
    m_reach.reset();
    dropPlayer();
    QPointer<MediaViewer> self(this);
    if (m_parts.canRead && m_parts.canRead(item.url())) {
        if (item.isVideo()) {
            if (m_parts.makePlayer)
                m_player = m_parts.makePlayer(item.url());
            if (m_player) {
                connect(m_player.get(), &VideoPlayer::failed, this, [this, ticket] {
                    if (ticket != m_ticket)
                        return;
                    dropPlayer();
                    refresh();
                });
                m_player->play();
            }
            // The still: shown without a player, and by the player until it moves.
            showStill(ticket);
            if (m_parts.videoSize)
                m_parts.videoSize(item.url(), this, [self, ticket](std::optional<QSizeF> size) {
                    if (!self || ticket != self->m_ticket)
                        return;
                    if (size && size->height() > 0)
                        self->m_videoAspect = size->width() / size->height();
                    self->refresh();
                });
        } else if (m_parts.viewerImage) {
            m_parts.viewerImage(item.url(), this, [self, ticket](std::optional<QImage> image) {
                if (!self || ticket != self->m_ticket)
                    return;
                self->m_image = std::move(image);
                self->refresh();
            });
        }
        const qsizetype next = m_state.index + 1;
        if (next < m_state.items.size() && !m_state.items.at(next).isVideo() && m_parts.viewerImage)
            m_parts.viewerImage(m_state.items.at(next).url(), this, [](std::optional<QImage>) {});
    } else {
        m_reach = kelvast::libraryreach::fromNeedsAccess(m_model && m_model.library()->needsAccess());
        if (m_parts.preview)
            m_parts.preview(item.url(), this, [self, ticket](std::optional<QImage> image) {
                if (!self || ticket != self->m_ticket)
                    return;
                self->m_image = std::move(image);
                self->refresh();
            });
    }
    refresh();
}

void MediaViewer::showStill(int ticket)
{
    if (!m_parts.viewerImage)
        return;
    QPointer<MediaViewer> self(this);
    m_parts.viewerImage(current().url(), this, [self, ticket](std::optional<QImage> image) {
        if (!self || ticket != self->m_ticket)
            return;
        self->m_image = std::move(image);
        self->refresh();
    });
}

void MediaViewer::pausePlayer()
{
    if (m_player)
        m_player->pause();
}

void MediaViewer::dropPlayer()
{
    if (!m_player)
        return;
    m_player->pause();
    m_media->m_player->setPlayer(nullptr);
    // It may be the sender of the signal that brought us here.
    m_player.release()->deleteLater();
}

// ---- showing ---------------------------------------------------------------------------

void MediaViewer::refresh()
{
    const MediaItem& item = current();
    const QList<MediaItem> family = m_model ? m_model.items()->versionFamily(item) : QList<MediaItem>{};
    m_header->setValues({item, position(m_state), family.isEmpty() ? -1 : family.size() - 1, m_reach.has_value()});
    m_versions->setFamily(family, item);

    ViewerFooter::Values values;
    const std::optional<QString> key = item.ratingKey();
    values.rating = rating();
    values.canRate = key.has_value();
    values.canStepBack = m_state.index > 0;
    values.canStepForward = m_state.index < m_state.items.size() - 1;
    values.hint = hint();
    values.showsHint = showsHint();
    m_footer->setValues(values);

    FormatBar::Values bar;
    bar.proposal = key && m_prep.cropProposal ? m_prep.cropProposal(*key) : std::nullopt;
    bar.isWorking = isCropWorking();
    bar.file = key;
    bar.unreachable = m_reach.has_value();
    bar.isAdjusted = isAdjusted();
    m_formatBar->setValues(bar);

    if (item.isVideo() && key) {
        CoverPanel::Values cover;
        cover.item = item;
        cover.suggestion = m_prep.coverSuggestion ? m_prep.coverSuggestion(*key) : std::nullopt;
        cover.isWorking = m_prep.working && m_prep.working().contains(*key);
        cover.safeZoneProfile = coverSafeZone();
        m_coverPanel->setValues(cover);
    }
    m_media->rebuild();
    placeBars();
    emit shownChanged();
}

void MediaViewer::placeBars()
{
    m_formatArea->setVisible(m_showFormats);
    m_coverArea->setVisible(current().isVideo() && current().ratingKey());
    const bool shows = m_showVersions && m_versions->family().size() > 1;
    if (shows == m_versionsArea->isVisible())
        return;
    if (!shows) {
        m_versionsArea->hide();
        return;
    }
    // The strip opens with the header's motion.
    const int height = m_versionsArea->sizeHint().height();
    m_versionsArea->setMaximumHeight(0);
    m_versionsArea->show();
    motionAnimation(m_versionsArea, "maximumHeight", height, Motion::gentle);
}

double MediaViewer::imageOpacity() const
{
    return rating() == -1 ? 0.45 : 1.0;
}

QString MediaViewer::noticeText() const
{
    return m_media->m_notice->isVisibleTo(m_media) ? m_media->m_notice->text() : QString();
}

QString MediaViewer::panelTitle() const
{
    return m_media->m_panel->isVisibleTo(m_media) ? m_media->m_panel->title() : QString();
}

QString MediaViewer::panelText() const
{
    return m_media->m_panel->isVisibleTo(m_media) ? m_media->m_panel->text() : QString();
}

bool MediaViewer::showsProgress() const
{
    return m_media->m_progress->isVisibleTo(m_media);
}

PlayerView* MediaViewer::playerView() const
{
    return m_media->m_player->isVisibleTo(m_media) ? m_media->m_player : nullptr;
}

QWidget* MediaViewer::cropEditor() const
{
    return m_media->m_editor;
}

QWidget* MediaViewer::mediaArea() const
{
    return m_media;
}

void MediaViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

void MediaViewer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_monitor->install();
    if (std::exchange(m_appeared, true))
        return;
    m_sessionsBefore = ViewChoices::viewerSessions();
    ViewChoices::setViewerSessions(m_sessionsBefore + 1);
    load();
    startTasks();
    refresh();
}

void MediaViewer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    pausePlayer();
    m_monitor->remove();
}

} // namespace quorvel
