#pragma once

// A symbol set like a glyph of the system font, in one colour, centred in a
// frame of fixed size; it takes no clicks. Its object name is "glyph:" and
// the symbol's name.

#include <QColor>
#include <QString>
#include <QWidget>

namespace quorvel {

class SymbolGlyph : public QWidget {
public:
    SymbolGlyph(QString name, double pointSize, QColor colour, QSize frame, QWidget* parent = nullptr);
    const QString& name() const { return m_name; }
    const QColor& colour() const { return m_colour; }
    void set(const QString& name, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_size;
    QColor m_colour;
};

} // namespace quorvel
