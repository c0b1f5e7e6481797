#include "Quorvel/Components/Illustration.h"

#include "Quorvel/Design/Artwork.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

QString toString(Illustration illustration)
{
    switch (illustration) {
    case Illustration::sichern:
        return QStringLiteral("IlluSichern");
    case Illustration::auswaehlen:
        return QStringLiteral("IlluAuswaehlen");
    case Illustration::uebergeben:
        return QStringLiteral("IlluUebergeben");
    case Illustration::posten:
        return QStringLiteral("IlluPosten");
    case Illustration::fertig:
        return QStringLiteral("IlluFertig");
    case Illustration::wissen:
        return QStringLiteral("IlluWissen");
    case Illustration::einrichten:
        return QStringLiteral("IlluEinrichten");
    case Illustration::ordnen:
        return QStringLiteral("IlluOrdnen");
    case Illustration::video:
        return QStringLiteral("IlluVideo");
    case Illustration::fotos:
        return QStringLiteral("IlluFotos");
    case Illustration::laufwerk:
        return QStringLiteral("IlluLaufwerk");
    case Illustration::guide:
        return QStringLiteral("IlluGuide");
    case Illustration::auftrag:
        return QStringLiteral("IlluAuftrag");
    }
    return {};
}

const QList<Illustration>& allIllustrations()
{
    static const QList<Illustration> all = {
        Illustration::sichern, Illustration::auswaehlen, Illustration::uebergeben, Illustration::posten,
        Illustration::fertig,  Illustration::wissen,     Illustration::einrichten, Illustration::ordnen,
        Illustration::video,   Illustration::fotos,      Illustration::laufwerk,   Illustration::guide,
        Illustration::auftrag};
    return all;
}

std::optional<Illustration> illustrationFromString(const QString& text)
{
    for (Illustration i : allIllustrations())
        if (toString(i) == text)
            return i;
    return std::nullopt;
}

IllustrationView::IllustrationView(Illustration illustration, double side, QWidget* parent)
    : QWidget(parent), m_illustration(illustration), m_side(side)
{
    const int s = int(std::ceil(side));
    setFixedSize(s, s);
    setAccessibleName(QString());
}

QRectF IllustrationView::pictureRect() const
{
    QSizeF size = Artwork::naturalSize(toString(m_illustration));
    if (size.isEmpty())
        return {};
    size.scale(QSizeF(m_side, m_side), Qt::KeepAspectRatio);
    QRectF r(QPointF(), size);
    r.moveCenter(QPointF(m_side / 2, m_side / 2));
    return r;
}

void IllustrationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Artwork::paint(painter, QRectF(0, 0, m_side, m_side), toString(m_illustration));
}

} // namespace quorvel
