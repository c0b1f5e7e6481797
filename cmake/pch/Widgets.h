// Precompiled for the application's Widgets layers: Core.h and the Qt Gui
// and Widgets headers most of their files include.
#pragma once

#include "cmake/pch/Core.h"

#include <QColor>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>
