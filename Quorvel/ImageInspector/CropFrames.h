#pragma once
// The outlines of a photo's proposed crops, laid over the inspector's
// preview: one thin paper-coloured frame per post format at its place in the
// picture, following the post preparation's proposals as they change. A
// drawing only: it takes no clicks and is hidden from accessibility.

#include "Quorvel/PostPrep/PostPrepModel.h"
#include "workflow/CropPlanner.h"

#include <QWidget>

#include <optional>

class QPainter;

namespace quorvel {

class CropFrames : public QWidget {
    Q_OBJECT
public:
    /// `path` is the recording's key of its crop proposal in `posting`.
    CropFrames(PostPrepModel* posting, QString path, QWidget* parent = nullptr);
    void setPath(const QString& path);
    const QString& path() const { return m_path; }

    static constexpr double lineWidth = 1.2;
    /// The lines' paths of each crop over an area of `size`: the crop's
    /// rectangle scaled to the area, moved in by half the line width so the
    /// line lies inside its edge. Empty without a proposal.
    static QList<QRectF> outlines(const std::optional<kelvast::CropProposal>& proposal, const QSizeF& size);
    static void paint(QPainter& painter, const std::optional<kelvast::CropProposal>& proposal, const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PostPrepPointer m_posting;
    QString m_path;
};

} // namespace quorvel
