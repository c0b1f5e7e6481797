/*
 * Draws the crop proposal stored under one path as stroked rectangles over the widget.
 * paintEvent() asks the model for the proposal anew, paint() strokes what outlines() computes from
 * it, and no geometry is kept between paints. A changed proposal or path therefore needs only
 * update().
 */
#include "Quorvel/ImageInspector/CropFrames.h"

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"

#include <QPainter>

namespace quorvel {

CropFrames::CropFrames(PostPrepModel* posting, QString path, QWidget* parent)
    : QWidget(parent), m_posting(posting), m_path(std::move(path))
{
    setObjectName(QStringLiteral("CropFrames"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
    if (posting)
        posting->connectProposalChanges(this, [this] { update(); });
}

void CropFrames::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    update();
}

QList<QRectF> CropFrames::outlines(const std::optional<kelvast::CropProposal>& proposal, const QSizeF& size)
{
    QList<QRectF> lines;
    if (!proposal)
        return lines;
    const double half = lineWidth / 2;
    for (const kelvast::CropSuggestion& crop : proposal->crops) {
        const QRectF placed(crop.rect.x * size.width(), crop.rect.y * size.height(), crop.rect.width * size.width(),
                            crop.rect.height * size.height());
        // The pen is centred on its path, so half its width would fall outside the crop without
        // this inset. A crop with x 0.1 and width 0.5 on an area 300 wide spans 30 to 180 and is
        // stroked from 30.6 to 179.4.
        lines.push_back(placed.adjusted(half, half, -half, -half));
    }
    return lines;
}

void CropFrames::paint(QPainter& painter, const std::optional<kelvast::CropProposal>& proposal, const QSizeF& size)
{
    const QList<QRectF> lines = outlines(proposal, size);
    if (lines.isEmpty())
        return;
    // The painter belongs to the caller, so its pen, brush and hints are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(Palette::withOpacity(Palette::paper(), 0.9), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& line : lines)
        painter.drawRect(line);
    painter.restore();
}

void CropFrames::paintEvent(QPaintEvent*)
{
    if (!m_posting)
        return;
    QPainter painter(this);
    paint(painter, m_posting->cropProposal(m_path), size());
}

} // namespace quorvel
