/*
 * Shows one item of a list at a time and keeps header, versions strip, name and footer in line
 * with it. Everything shown derives from `m_state`: stepping and picking a version change it,
 * rating goes to the model, and each of these ends in `refresh()`, which reads the model again and
 * hands new values to the bars. Changes of ratings, edited files or the library reach the same
 * `refresh()` by signal. The bars call back through function members set in the constructor.
 * Closing only clears the model's viewer state.
 */
#include "Quorvel/KelvastApp/MediaViewer.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Motion.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/ViewerBars/VersionsBar.h"
#include "Quorvel/ViewerBars/ViewerFooter.h"
#include "Quorvel/ViewerBars/ViewerHeader.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

MediaViewer::MediaViewer(AppModel* model, ViewerState state, QWidget* parent)
    : QWidget(parent), m_model(model), m_state(std::move(state))
{
    setObjectName(QStringLiteral("MediaViewer"));
    // Key presses reach `keyPressEvent()` only with focus, which a plain QWidget doesn't accept by
    // default.
    setFocusPolicy(Qt::StrongFocus);
    openPreview = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Both flags live in this viewer; the header reads and writes them through these closures.
    // `placeVersions()` therefore looks at `m_showVersions` and needs no argument from the signal.
    m_header = new ViewerHeader(model, ViewerFlag{[this] { return m_showFormats; }, [this](bool on) { m_showFormats = on; }},
                                ViewerFlag{[this] { return m_showVersions; }, [this](bool on) { m_showVersions = on; }},
                                this);
    m_header->close = [this] { close(); };
    m_header->quickLook = [this] { showQuickLook(); };
    connect(m_header, &ViewerHeader::flagsChanged, this, &MediaViewer::placeVersions);
    column->addWidget(m_header);

    m_versionsArea = new QWidget(this);
    auto* versions = new QVBoxLayout(m_versionsArea);
    versions->setContentsMargins(24, 0, 24, 10);
    m_versions = new VersionsBar(model, m_versionsArea);
    m_versions->open = [this](const MediaItem& member) { openVersion(member); };
    versions->addWidget(m_versions);
    m_versionsArea->hide();
    column->addWidget(m_versionsArea);

    // Where the picture will be: the file's name.
    m_media = makeLabel(QString(), Font::text(13, Font::Weight::medium), Palette::inkMuted(), this);
    m_media->setAlignment(Qt::AlignCenter);
    column->addWidget(m_media, 1);

    m_footer = new ViewerFooter(this);
    m_footer->step = [this](int delta) { step(delta); };
    m_footer->rate = [this](int value) { rateAndAdvance(value); };
    column->addWidget(m_footer);

    if (m_model) {
        Ratings* ratings = &m_model->ratings();
        for (auto signal : {&Ratings::ownChanged, &Ratings::sidecarChanged, &Ratings::cameraChanged,
                            &Ratings::keptForeignChanged})
            connect(ratings, signal, this, &MediaViewer::refresh);
        connect(&m_model->edited(), &EditedStore::indexChanged, this, &MediaViewer::refresh);
        connect(&m_model->library(), &LibraryStore::tripsChanged, this, &MediaViewer::refresh);
    }
    refresh();
}

// Stepping keeps the list and so the identity; `openVersion()` puts in another list, which can
// change it.
QString MediaViewer::identity(const ViewerState& state)
{
    return state.items.isEmpty() ? QString() : state.items.first().id();
}

// The index counts from 0, so index 2 of 12 items gives "3 von 12". No range check here:
// `refresh()` asks only after `current()` has found an item.
QString MediaViewer::position(const ViewerState& state)
{
    return QString::number(state.index + 1) + QStringLiteral(" von ") + QString::number(state.items.size());
}

// The constructor takes the state's index unchecked, so this is the range check the other methods
// rely on. The item is returned by value and stays valid when `m_state` is replaced.
std::optional<MediaItem> MediaViewer::current() const
{
    if (m_state.index < 0 || m_state.index >= m_state.items.size())
        return std::nullopt;
    return m_state.items.at(m_state.index);
}

void MediaViewer::step(int delta)
{
    // With 12 items, +1 from index 11 gives 12 and is dropped, leaving state and display
    // untouched.
    const qsizetype index = m_state.index + delta;
    if (index < 0 || index >= m_state.items.size())
        return;
    m_state.index = index;
    refresh();
}

void MediaViewer::rateAndAdvance(int value)
{
    const std::optional<MediaItem> item = current();
    if (!m_model || !item || !item->ratingKey())
        return;
    m_model->rate({*item}, value);
    step(+1);
    // On the last item `step()` returns before its own refresh, so this call brings the new rating
    // into the footer.
    refresh();
}

void MediaViewer::openVersion(const MediaItem& member)
{
    const std::optional<MediaItem> item = current();
    if (!m_model || !item)
        return;
    const QList<MediaItem> family = m_model->versionFamily(*item);
    for (qsizetype i = 0; i < family.size(); ++i)
        if (family.at(i).id() == member.id()) {
            // The family replaces the list, so stepping now runs through the versions: a match at
            // index 1 of three shows "2 von 3". The earlier list isn't kept.
            m_state = ViewerState{family, i};
            refresh();
            return;
        }
}

void MediaViewer::showQuickLook()
{
    const std::optional<MediaItem> item = current();
    if (item && openPreview)
        openPreview(item->url());
}

QString MediaViewer::hint() const
{
    const std::optional<MediaItem> item = current();
    const std::optional<QString> key = item ? item->ratingKey() : std::nullopt;
    if (!key || !m_model)
        return {};
    if (m_model->ratings().keptForeign().contains(*key))
        return QStringLiteral("In Quorvel gespeichert. Die vorhandene XMP aus Lightroom bleibt unverändert.");
    return {};
}

// Hides the non-virtual `QWidget::close()`. The widget neither hides nor deletes itself here, and
// without a model nothing happens.
void MediaViewer::close()
{
    if (m_model)
        m_model->setViewer(std::nullopt);
}

void MediaViewer::refresh()
{
    const std::optional<MediaItem> item = current();
    if (!item) {
        m_media->clear();
        return;
    }
    const QList<MediaItem> family = m_model ? m_model->versionFamily(*item) : QList<MediaItem>{};
    const bool reachable = QFileInfo(item->url()).isReadable();
    // The count leaves out one member for the item itself: a family of three gives 2, a family of
    // one gives 0. An empty family gives -1, which keeps it distinct from 0.
    m_header->setValues({*item, position(m_state), family.isEmpty() ? -1 : family.size() - 1, !reachable});
    m_versions->setFamily(family, *item);
    m_media->setText(item->name());

    ViewerFooter::Values values;
    const std::optional<QString> key = item->ratingKey();
    if (key && m_model)
        if (const auto effective = m_model->ratings().effective(*key))
            values.rating = effective->value;
    // Same key condition as in `rateAndAdvance()`, so the footer and the keys agree on which items
    // can be rated.
    values.canRate = key.has_value();
    values.canStepBack = m_state.index > 0;
    values.canStepForward = m_state.index < m_state.items.size() - 1;
    values.hint = hint();
    values.showsHint = !values.hint.isEmpty();
    m_footer->setValues(values);
    // Must follow `setFamily()`, because the strip's family size decides whether it shows.
    placeVersions();
}

void MediaViewer::placeVersions()
{
    // A family of one offers nothing to switch to, so the strip stays closed even while switched
    // on.
    const bool shows = m_showVersions && m_versions->family().size() > 1;
    if (shows == m_versionsArea->isVisible())
        return;
    if (!shows) {
        m_versionsArea->hide();
        return;
    }
    // The strip opens with the header's motion.
    const int height = m_versionsArea->sizeHint().height();
    // Set to zero before `show()`, otherwise the strip could appear at full height before the
    // animation starts.
    m_versionsArea->setMaximumHeight(0);
    m_versionsArea->show();
    motionAnimation(m_versionsArea, "maximumHeight", height, Motion::gentle);
}

void MediaViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

void MediaViewer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Left:
        step(-1);
        return;
    case Qt::Key_Right:
        step(+1);
        return;
    case Qt::Key_Space:
        showQuickLook();
        return;
    case Qt::Key_X:
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
        // With Ctrl, Alt or Meta held, the key goes on to the base class and stays free for
        // shortcuts.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // The digit key codes are consecutive, so Key_3 - Key_0 gives 3; X gives -1, the
            // reject value.
            rateAndAdvance(event->key() == Qt::Key_X ? -1 : event->key() - Qt::Key_0);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
