#include "Quorvel/KelvastApp/MenuBarPanel.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/StatusMark.h"
#include "Quorvel/Brand/Surface.h"
#include "Quorvel/Brand/Text.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

MenuBarPanel::MenuBarPanel(AppModel* model, QWidget* parent) : QWidget(parent, Qt::Popup), m_model(model)
{
    setObjectName(QStringLiteral("menuBarPanel"));
    setFixedWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);
    m_status = makeLabel(QString(), Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_detail = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    m_track = new ProgressTrack(0, Palette::ok(), this);
    m_track->setObjectName(QStringLiteral("progress"));
    m_track->setFixedHeight(4);
    m_button = new PrimaryButton(QString(), this);
    m_button->setObjectName(QStringLiteral("statusButton"));
    auto* window = new SecondaryButton(QStringLiteral("Fenster zeigen"), this);
    auto* settings = new SecondaryButton(QStringLiteral("Einstellungen …"), this);
    auto* quit = new SecondaryButton(QStringLiteral("Quorvel beenden"), this);
    layout->addWidget(m_status);
    layout->addWidget(m_detail);
    layout->addWidget(m_track);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    layout->addSpacing(6);
    layout->addWidget(window, 0, Qt::AlignLeft);
    layout->addWidget(settings, 0, Qt::AlignLeft);
    layout->addWidget(quit, 0, Qt::AlignLeft);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // The step shown is the step run.
        const kelvast::MenuBarStatus::Step step = m_step;
        hide();
        if (m_model)
            m_model->perform(step);
    });
    connect(window, &QAbstractButton::clicked, this, [this] {
        hide();
        emit showMainWindow();
    });
    connect(settings, &QAbstractButton::clicked, this, [this] {
        hide();
        emit showSettings();
    });
    connect(quit, &QAbstractButton::clicked, this, [this] {
        hide();
        emit quitRequested();
    });
    if (model) {
        // Redrawn while open; opening reads the status afresh (KelvastApp).
        m_watch = new TodayWatch(model, this);
        const auto follow = [this] {
            if (isVisible())
                refresh();
        };
        connect(m_watch, &TodayWatch::changed, this, follow);
        connect(m_watch, &TodayWatch::progressChanged, this, follow);
    }
    refresh();
}

void MenuBarPanel::refresh()
{
    ++m_refreshes;
    if (!m_model) {
        m_status->setText(QStringLiteral("Quorvel richtet sich gerade ein."));
        m_detail->hide();
        m_track->hide();
        m_button->hide();
        return;
    }
    const kelvast::MenuBarStatus status = m_model->menuBarStatus().status;
    m_status->setText(status.sentence);
    m_detail->setText(status.detail);
    m_detail->setVisible(!status.detail.isEmpty());
    m_problem = status.isProblem;
    setLabelColour(m_detail, status.isProblem ? Palette::alert() : Palette::inkMuted());
    m_track->setVisible(status.progress.has_value());
    if (status.progress)
        m_track->setFraction(*status.progress);
    m_button->setText(status.buttonTitle);
    m_button->setVisible(!status.buttonTitle.isEmpty());
    m_step = status.step;
}

QString MenuBarPanel::sentence() const
{
    return m_status->text();
}

QString MenuBarPanel::detail() const
{
    return m_detail->isHidden() ? QString() : m_detail->text();
}

std::optional<double> MenuBarPanel::progress() const
{
    if (m_track->isHidden())
        return std::nullopt;
    return m_track->fraction();
}

QPoint MenuBarPanel::position(const QRect& icon, const QPoint& cursor, const QSize& panel, const QRect& room)
{
    const QRect anchor = icon.isValid() && !icon.isEmpty() ? icon : QRect(cursor, QSize(1, 1));
    constexpr int gap = 4;
    const bool iconAtTop = !room.isValid() || anchor.center().y() < room.center().y();
    QPoint at(anchor.center().x() - panel.width() / 2,
              iconAtTop ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height());
    if (room.isValid()) {
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - panel.width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - panel.height())));
    }
    return at;
}

void MenuBarPanel::paintEvent(QPaintEvent*)
{
    // A popup has no window frame: the panel draws its own edge.
    QPainter painter(this);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 0, Palette::paper());
}

} // namespace quorvel
