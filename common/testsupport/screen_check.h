#pragma once
// Checks for tests that open a program's windows on a real screen.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace tes::test {

// Empty when the window's frame lies inside its screen's free area; else
// what lies where.
inline QString outsideOfScreen(const QWidget& window) {
  const QRect area = window.screen()->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (area.contains(frame)) return QString();
  const auto text = [](const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  const QString name = window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                     : window.objectName();
  return QStringLiteral("%1 at %2 outside %3").arg(name, text(frame), text(area));
}

// Whether windows can be placed on a screen of at least 1280 x 800 here (not
// on the offscreen platform, whose screen is smaller). Where TES_SMALL_SCREEN
// names the screen's size ("1280x800"), the screen must be that one.
inline bool smallestScreenHere() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QByteArray wanted = qgetenv("TES_SMALL_SCREEN");
  if (!wanted.isEmpty()) {
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QSize size = screen ? screen->size() : QSize();
    EXPECT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QString::fromLatin1(wanted));
    return screen != nullptr;
  }
  return screen && QGuiApplication::platformName() != QLatin1String("offscreen") &&
         screen->availableGeometry().width() >= 1280 && screen->availableGeometry().height() >= 800;
}

}  // namespace tes::test
