/*
 * Shows the suggested cover of one video as a row: a small still, a line of text, two jump links,
 * a spinner and a menu that hands the cover to an assignment. Everything on display derives from
 * one Values, and setValues pushes it into each part on the GUI thread. The still is decoded on a
 * pool thread and comes back through a future watcher, with a generation number deciding whether
 * it still counts. The still and the menu each remember what they were built for, so repeated
 * values cost neither a decode nor a new menu.
 */
#include "Quorvel/CropEditor/CoverPanel.h"

#include "Quorvel/AssignmentViews/AssignmentWiring.h"
#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "core/RelativePath.h"
#include "files/VideoFrameSampler.h"
#include "tasks/Briefing.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUuid>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace quorvel {

// ---- thumbnail ---------------------------------------------------------------------

CoverThumbnail::CoverThumbnail(QWidget* parent) : QWidget(parent)
{
    setFixedSize(96, 54);
    setAccessibleName(CoverPanel::title);
}

void CoverThumbnail::setStill(const QImage& still)
{
    m_still = still;
    update();
}

void CoverThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    // The clip is set before the fill, so the background and the still both get the rounded
    // corners.
    painter.setClipPath(shape);
    painter.fillRect(frame, Palette::well());
    if (!m_still.isNull()) {
        // Scaled to fill the frame, the overflow cut away.
        const QSizeF fitted = QSizeF(m_still.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        // Centres the overflow so that both sides lose the same amount: a 1080x1920 still becomes
        // 96 wide and about 170.7 high, and about 58 is cut off above and below the 54 high frame.
        const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, m_still);
        return;
    }
    // The picture symbol: a frame with a hill and a sun.
    painter.setOpacity(0.5);
    painter.setPen(QPen(Palette::inkMuted(), 1.5));
    painter.setBrush(Qt::NoBrush);
    const QRectF symbol(frame.center() - QPointF(11, 8), QSizeF(22, 16));
    painter.drawRoundedRect(symbol, 2.5, 2.5);
    QPainterPath hill;
    hill.moveTo(symbol.left() + 3, symbol.bottom() - 3);
    hill.lineTo(symbol.left() + 9, symbol.top() + 7);
    hill.lineTo(symbol.left() + 13, symbol.bottom() - 6);
    hill.lineTo(symbol.left() + 16, symbol.top() + 9);
    hill.lineTo(symbol.right() - 3, symbol.bottom() - 3);
    painter.drawPath(hill);
    painter.drawEllipse(QPointF(symbol.right() - 6, symbol.top() + 5), 1.8, 1.8);
}

// ---- panel -------------------------------------------------------------------------

QString CoverPanel::line(const Values& values)
{
    // A suggestion wins over a running search, in step with setValues, which hides the spinner as
    // soon as there is one.
    if (values.suggestion)
        return QStringLiteral("Cover bei ") + kelvast::Timecode::label(values.suggestion->coverSecond)
            + QStringLiteral(", erste Sekunde ab ") + kelvast::Timecode::label(values.suggestion->openingSecond);
    if (values.isWorking)
        return searchingText;
    return missingText;
}

CoverPanel::CoverPanel(const ContentPlanFaces& faces, QWidget* parent) : QWidget(parent), m_model(faces)
{
    setObjectName(QStringLiteral("CoverPanel"));
    // Runs on a pool thread, so it must not touch widgets or the panel. An unreadable frame gives
    // a null image, which the thumbnail draws as its symbol.
    m_reader = [](const QString& path, double second) {
        const QList<kelvast::VideoFrameSampler::Frame> frames =
            kelvast::VideoFrameSampler::frames(path, {second}, stillSide);
        return frames.isEmpty() ? QImage() : frames.first().image;
    };
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(14);
    m_thumbnail = new CoverThumbnail(this);
    m_row->addWidget(m_thumbnail, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(makeLabel(title, Font::text(13, Font::Weight::semibold), Palette::ink(), this));
    m_line = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
    m_line->setObjectName(QStringLiteral("coverLine"));
    column->addWidget(m_line);
    m_row->addLayout(column);

    m_buttons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    auto* toCover = new LinkButton(coverTitle, false, m_buttons);
    toCover->setObjectName(QStringLiteral("toCover"));
    auto* toOpening = new LinkButton(openingTitle, false, m_buttons);
    toOpening->setObjectName(QStringLiteral("toOpening"));
    connect(toCover, &QAbstractButton::clicked, this, [this] {
        // Reads the values at the time of the click, so the link follows later suggestions without
        // being connected again.
        if (seek && m_values.suggestion)
            seek(m_values.suggestion->coverSecond);
    });
    connect(toOpening, &QAbstractButton::clicked, this, [this] {
        if (seek && m_values.suggestion)
            seek(m_values.suggestion->openingSecond);
    });
    buttons->addWidget(toCover);
    buttons->addWidget(toOpening);
    m_row->addWidget(m_buttons);
    m_spinner = new ActivitySpinner(12, this);
    m_row->addWidget(m_spinner);
    m_row->addStretch(1);
    // Must come last: it writes to the label, buttons, spinner and thumbnail created above.
    setValues({});
}

void CoverPanel::setValues(const Values& values)
{
    // Stored first, because loadStill and rebuildMenu read the member and not the argument.
    m_values = values;
    m_line->setText(line(values));
    m_buttons->setVisible(values.suggestion.has_value());
    m_spinner->setVisible(!values.suggestion && values.isWorking);
    loadStill();
    rebuildMenu();
}

void CoverPanel::loadStill()
{
    const std::optional<double> key =
        m_values.suggestion ? std::optional(m_values.suggestion->coverSecond) : std::nullopt;
    const QString path = m_values.item.url();
    // Before the first run both keys are empty and would compare equal; the flag lets that run
    // through.
    if (m_stillStarted && key == m_stillKey)
        return;
    m_stillStarted = true;
    m_stillKey = key;
    // Counted up even when no still follows, so a decode under way cannot bring back a picture
    // after the suggestion is gone. With cover seconds 4 and then 7.5, the first decode holds
    // generation 1, finds 2 on finishing and is dropped.
    const quint64 generation = ++m_stillGeneration;
    m_thumbnail->setStill(QImage());
    if (!key || path.isEmpty() || !m_reader)
        return;
    ++m_stillsLoading;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
        // Deletion waits for the event loop, so the result can still be read below.
        watcher->deleteLater();
        --m_stillsLoading;
        // A still for an older cover second is dropped.
        if (generation == m_stillGeneration)
            m_thumbnail->setStill(watcher->result());
    });
    // The task gets copies of the reader, path and second and never reaches the panel, which may
    // be gone before it ends; the watcher is then gone too, and no result is delivered.
    watcher->setFuture(QtConcurrent::run([reader = m_reader, path, second = *key] { return reader(path, second); }));
}

void CoverPanel::rebuildMenu()
{
    const std::optional<QString> clip = m_values.suggestion ? std::optional(m_values.suggestion->clip) : std::nullopt;
    std::optional<kelvast::RelativePath> path = clip ? kelvast::RelativePath::strict(*clip) : std::nullopt;
    // The key joins all the menu depends on: clip "a/b.mp4" at 3.5 with profile "x" gives
    // "a/b.mp4|3.5|x". A clip that is no strict relative path gives no key and so no menu.
    const std::optional<QString> wanted = path
        ? std::optional(*clip + QLatin1Char('|') + QString::number(m_values.suggestion->coverSecond) + QLatin1Char('|')
                        + m_values.safeZoneProfile.value_or(QString()))
        : std::nullopt;
    // The second test compares the menu's existence with the need for one, so a menu that could
    // not be built because the model was gone is tried again under the same key.
    if (wanted == m_menuFor && (m_menu != nullptr) == wanted.has_value())
        return;
    m_menuFor = wanted;
    // Deleting the widget also takes it out of the row's layout.
    delete m_menu;
    m_menu = nullptr;
    if (!path || !m_model)
        return;
    kelvast::tasks::BriefingCover cover;
    cover.path = *path;
    cover.seconds = m_values.suggestion->coverSecond;
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    draft.material = {*path};
    draft.cover = cover;
    draft.safeZoneProfile = m_values.safeZoneProfile;
    const AssignmentCommandsPointer commands(m_model.assignmentCommands());
    const std::optional<QString> profile = m_values.safeZoneProfile;
    m_menu = new AdoptIntoAssignmentMenu(
        m_model.faces(), *path,
        [commands, cover, profile](QUuid id) {
            // The pointer is checked when an assignment is chosen, as the model may have gone
            // since the menu was built; the answer is then a finished future.
            return commands ? commands->adoptCover(cover, profile, id) : QtFuture::makeReadyFuture();
        },
        draft, this);
    // Lands behind the stretch added in the constructor, which keeps the menu at the far end of
    // the row.
    m_row->addWidget(m_menu);
}

QString CoverPanel::lineText() const
{
    return m_line->text();
}

bool CoverPanel::showsButtons() const
{
    // Asks for the hidden flag, since isVisible would also be false while a parent window is not
    // shown.
    return !m_buttons->isHidden();
}

bool CoverPanel::showsSpinner() const
{
    return !m_spinner->isHidden();
}

} // namespace quorvel
