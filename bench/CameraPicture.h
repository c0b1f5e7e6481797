#pragma once

// A camera-sized picture for the post benchmarks: gradients and edges, so
// an encoder has real work and a decoder cannot skip flat blocks.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

namespace kelvast::bench {

inline QImage cameraPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(0.5, QColor(230, 190, 120));
    sky.setColorAt(1, QColor(30, 60, 40));
    painter.fillRect(image.rect(), sky);
    // 64-bit products: in int they overflow, and the optimiser may then
    // never end the loop.
    for (qint64 i = 0; i < 400; ++i) {
        painter.setPen(QPen(QColor::fromHsv(int((i * 37) % 360), int(120 + i % 100), int(90 + i % 150)), 3 + i % 9));
        painter.drawLine(int((i * 7919) % width), int((i * 104729) % height), int((i * 1299709) % width),
                         int((i * 15485863) % height));
    }
    painter.end();
    return image;
}

/// A camera picture of that size as a JPEG at quality 90; empty when it
/// could not be encoded.
inline QByteArray cameraJpeg(int width, int height)
{
    const QImage image = cameraPicture(width, height);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace kelvast::bench
