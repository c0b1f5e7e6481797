#pragma once

// The thirteen drawn pictures of empty states, steppers and guides.

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

enum class Illustration {
    sichern,
    auswaehlen,
    uebergeben,
    posten,
    fertig,
    wissen,
    einrichten,
    ordnen,
    video,
    fotos,
    laufwerk,
    guide,
    auftrag
};

/// The raw value, also the asset name ("IlluSichern").
QString toString(Illustration illustration);
/// Exact raw values only.
std::optional<Illustration> illustrationFromString(const QString& text);
/// Every case in declaration order.
const QList<Illustration>& allIllustrations();

class IllustrationView : public QWidget {
    Q_OBJECT
public:
    IllustrationView(Illustration illustration, double side, QWidget* parent = nullptr);
    Illustration illustration() const { return m_illustration; }
    /// Where the picture is drawn inside the square (letterboxed).
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Illustration m_illustration;
    double m_side;
};

} // namespace quorvel
