#pragma once

// The settings window: what happens when a card is inserted, and the update
// check when a feed is configured.

#include <QWidget>

namespace quorvel {

class AppUpdates;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppUpdates* updates, QWidget* parent = nullptr);
};

} // namespace quorvel
