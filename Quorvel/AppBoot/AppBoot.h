#pragma once

// Builds the central model at start. On this platform the application runs
// unconfined, so no first-start step is ever pending and the model exists
// before the first window is drawn; the one-time clean-up of stray settings
// belongs to confined installations only.

#include "Quorvel/AppModel/AppModel.h"

#include <QObject>

#include <memory>

namespace kelvast::platform {
class Defaults;
}

namespace quorvel {

class AppBoot : public QObject {
    Q_OBJECT
public:
    explicit AppBoot(QObject* parent = nullptr);
    ~AppBoot() override;

    AppModel* model() const { return m_model.get(); }
    /// Builds the model once.
    void startModel();

    /// Whether the application runs confined (never on this platform).
    static bool isSandboxed() { return false; }

    /// Removes settings that are not this system's own, once: they are kept
    /// in "einstellungen-aussortiert.plist" in the support folder first. Runs
    /// only when `sandboxed`. Answers the removed keys.
    static QStringList filterSettingsOnce(kelvast::platform::Defaults& defaults, bool sandboxed,
                                          const QString& supportFolder);

signals:
    void modelChanged();

private:
    std::unique_ptr<AppModel> m_model;
};

} // namespace quorvel
