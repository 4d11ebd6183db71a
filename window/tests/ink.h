#pragma once

#include <QImage>
#include <QRect>

namespace kalmora::testing {

// The smallest rectangle around every pixel that is not the background's,
// the colour of the top left pixel.
inline QRect InkRect(const QImage& image) {
  QRgb background = image.pixel(0, 0);
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
  return ink;
}

// The ink of a painting: the picture within InkRect.
inline QImage Ink(const QImage& image) { return image.copy(InkRect(image)); }

}  // namespace kalmora::testing
