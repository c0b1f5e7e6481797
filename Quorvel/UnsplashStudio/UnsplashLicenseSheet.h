#pragma once

// The notice on the Unsplash photo licence, over the studio, before the
// first photos are prepared for a submission: what giving a photo to
// Unsplash means, a link to the licence and a box to tick before
// "Bereitstellen …" goes on.

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;

namespace quorvel {

class PrimaryButton;
class UnsplashService;

class UnsplashLicenseSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 400;
    /// The wait before the preparation goes on after confirming.
    static constexpr int prepareDelayMs = 300;
    /// Runs `run` once after `ms` milliseconds unless `context` is gone.
    using Later = std::function<void(int ms, QObject* context, std::function<void()> run)>;

    UnsplashLicenseSheet(UnsplashService* unsplash, Later later, QWidget* parent = nullptr);

    QCheckBox* understoodBox() const { return m_understood; }
    PrimaryButton* prepareButton() const { return m_prepare; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Notes the confirmation, closes and goes on with the waiting photos.
    void confirm();

    QPointer<UnsplashService> m_unsplash;
    Later m_later;
    QCheckBox* m_understood = nullptr;
    PrimaryButton* m_prepare = nullptr;
};

} // namespace quorvel
