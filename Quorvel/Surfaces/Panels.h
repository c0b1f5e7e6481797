#pragma once

// Panel cards, key-figure strips and place bars.

#include "Quorvel/Design/StatusMark.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class PanelCard : public QWidget {
    Q_OBJECT
public:
    PanelCard(std::optional<QString> title, std::optional<QString> symbol, QWidget* content,
              QWidget* accessory = nullptr, QWidget* parent = nullptr);
    /// The header line; absent without title and accessory.
    QWidget* header() const { return m_header; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_header = nullptr;
};

struct KPI {
    enum class Tone { plain, ok, alert };
    QString label;
    QString value;
    Tone tone = Tone::plain;
    bool operator==(const KPI&) const = default;
};

class KPIStrip : public QWidget {
    Q_OBJECT
public:
    explicit KPIStrip(QList<KPI> items, QWidget* parent = nullptr);
    void setItems(QList<KPI> items);
    /// Values too long for their share of the width even at 80 % break at
    /// spaces onto further lines instead of being cut (for a strip whose
    /// every figure must be read whole, at a width that cannot grow).
    void setWrapsValues(bool wraps);
    bool wrapsValues() const { return m_wrapsValues; }
    /// Whether figures come in (`StaggeredAppear`) when the strip gets them;
    /// a strip that shows figures already known when it opens has them at
    /// once instead.
    void setEntrance(bool entrance) { m_entrance = entrance; }
    /// The figures shown (at most four).
    QList<QWidget*> figures() const { return m_figures; }
    static QColor toneColour(KPI::Tone tone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QList<KPI> m_items;
    QList<QWidget*> m_figures;
    bool m_wrapsValues = false;
    bool m_entrance = true;
};

class PlaceBar : public QWidget {
    Q_OBJECT
public:
    PlaceBar(double fraction, std::optional<QString> label = std::nullopt, std::optional<double> width = std::nullopt,
             QWidget* parent = nullptr);
    void setFraction(double fraction);
    ProgressTrack* track() const { return m_track; }
    /// The percent text, or empty when the checkmark shows.
    QString figureText() const;
    bool showsCheckmark() const { return m_fraction >= 1; }
    QString accessibleValue() const;

private:
    void refresh();
    double m_fraction;
    ProgressTrack* m_track;
    QLabel* m_figure;
};

} // namespace quorvel
