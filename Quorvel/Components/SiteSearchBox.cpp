#include "Quorvel/Components/SiteSearchBox.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace quorvel {

SiteSearchBox makeSiteSearchBox(const QString& query, int spacing, int resultSpacing, QWidget* parent)
{
    SiteSearchBox made;
    made.box = new QWidget(parent);
    auto* column = new QVBoxLayout(made.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    made.query = new QLineEdit(query, made.box);
    made.query->setObjectName(QStringLiteral("siteQuery"));
    made.query->setPlaceholderText(QStringLiteral("SharePoint-Bereich suchen, z. B. Morvane"));
    made.query->setMaximumWidth(340);
    made.query->setMinimumWidth(280);
    made.query->setFont(Font::text(13));
    made.searchButton = new SecondaryButton(QStringLiteral("Suchen"), made.box);
    searchRow->addWidget(made.query, 0, Qt::AlignVCenter);
    searchRow->addWidget(made.searchButton, 0, Qt::AlignVCenter);
    searchRow->addStretch(1);
    column->addLayout(searchRow);
    made.results = new QVBoxLayout;
    made.results->setSpacing(resultSpacing);
    column->addLayout(made.results);
    return made;
}

} // namespace quorvel
