#pragma once

// The search for a SharePoint site as the sheets that choose a place in the
// work account show it: a field with its example, "Suchen" beside it, and a
// column below for the sites found. The sheet connects the field and the
// button to its own search and fills the column.

#include <QString>

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace quorvel {

class SecondaryButton;

struct SiteSearchBox {
    QWidget* box = nullptr;
    QLineEdit* query = nullptr;
    SecondaryButton* searchButton = nullptr;
    /// The column for the sites found.
    QVBoxLayout* results = nullptr;
};

/// The box with `query` in its field, its rows `spacing` apart and the
/// sites found `resultSpacing` apart.
SiteSearchBox makeSiteSearchBox(const QString& query, int spacing, int resultSpacing, QWidget* parent);

} // namespace quorvel
