#pragma once

// The one line above the portfolio's groups that counts its four stages:
// "2 Kandidaten  ›  1 bereitgestellt  ›  0 eingereicht  ›  3 davon online",
// the first stage that holds a photo semibold in the primary colour, the
// others regular and grey, the separators lighter. It paints the line
// itself (the weights are the design system's static faces) and reads as
// one text to assistive technologies.

#include "unsplash/UnsplashPortfolio.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class UnsplashPortfolioTrail : public QWidget {
    Q_OBJECT
public:
    struct Step {
        kelvast::unsplash::UnsplashPortfolioState state;
        QString label;
        bool current = false;
        bool operator==(const Step&) const = default;
    };

    explicit UnsplashPortfolioTrail(QWidget* parent = nullptr);

    const kelvast::unsplash::UnsplashPortfolio& portfolio() const { return m_portfolio; }
    void setPortfolio(const kelvast::unsplash::UnsplashPortfolio& portfolio);

    /// The four steps in stage order with their labels; the current one is
    /// the first stage with an entry (none for an empty portfolio).
    static QList<Step> steps(const kelvast::unsplash::UnsplashPortfolio& portfolio);
    /// "1 Kandidat" / "n Kandidaten", "n bereitgestellt", "n eingereicht",
    /// "n davon online", the number in the German format.
    static QString label(kelvast::unsplash::UnsplashPortfolioState state, qint64 count);
    /// The steps as one plain line, separated by "  ›  ".
    static QString plainText(const kelvast::unsplash::UnsplashPortfolio& portfolio);
    /// The line as shown.
    QString text() const { return plainText(m_portfolio); }
    /// The separator: "›" with two spaces on each side.
    static QString separator();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    kelvast::unsplash::UnsplashPortfolio m_portfolio;
};

} // namespace quorvel
