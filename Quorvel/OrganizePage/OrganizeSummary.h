#pragma once

// The summary card of the organize screens: the score ring, the headline,
// how many steps are open (with their titles), when the state was checked
// and when the next weekly check comes, and an optional action in the card.

#include <QDateTime>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace quorvel {

class ScoreRing;

class OrganizeSummary : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        int score = 100;
        QString headline;
        int open = 0;
        QStringList steps;
        QDateTime checked;
        bool watches = false;
        bool isMonitoring = false;
        /// Shown in the card at the trailing end; the card takes it over.
        QWidget* action = nullptr;
    };

    explicit OrganizeSummary(Fields fields, QWidget* parent = nullptr);

    /// "Aufgeräumt", "1 Schritt offen" or "<n> Schritte offen".
    static QString openText(int open);
    /// "Geprüft <Wochentag, Zeit>" and, with `watches`, " · Nächste Prüfung
    /// <Wochentag, Tag. Monat>" a week after the check, else " · Von selbst
    /// prüfen ist aus". Empty without a check date.
    static QString checkedText(const QDateTime& checked, bool watches);

    QLabel* headlineLabel() const { return m_headline; }
    QLabel* openLabel() const { return m_open; }
    QLabel* checkedLabel() const { return m_checked; }
    /// Null without open steps.
    QLabel* stepsLabel() const { return m_steps; }
    QWidget* action() const { return m_fields.action; }
    ScoreRing* ring() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fields m_fields;
    ScoreRing* m_ring = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_open = nullptr;
    QLabel* m_checked = nullptr;
    QLabel* m_steps = nullptr;
};

} // namespace quorvel
