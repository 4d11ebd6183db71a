#pragma once

#include <QImage>
#include <QLabel>
#include <QRect>
#include <QStringList>
#include <utility>

#include "window/day_list_model.h"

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

// Whether a label shows its text whole where it stands: it lies within its
// parent, and its ink has the extent that a label with room for anything
// paints (a cut takes rows off the top or bottom).
inline bool ShowsItsTextWhole(QLabel& label) {
  QLabel roomy(label.text());
  roomy.setFont(label.font());
  roomy.resize(label.width(), label.sizeHint().height() + 20);
  return label.parentWidget()->rect().contains(label.geometry()) &&
         InkRect(label.grab().toImage()).size() == InkRect(roomy.grab().toImage()).size();
}

// What `paint` gives with the list's header captions and without them, the
// captions put back after: the captions' ink is where the two differ.
template <typename Paint>
std::pair<QImage, QImage> WithAndWithoutCaptions(TDayListModel& model, Paint paint) {
  QStringList captions;
  QList<Qt::Alignment> alignments;
  for (int column = 0; column < model.columnCount(); ++column) {
    captions << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    alignments << (Qt::Alignment(
                       model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                   Qt::AlignHorizontal_Mask);
  }
  QImage captioned = paint();
  model.SetColumns(QStringList(captions.size(), QString()), alignments);
  QImage blank = paint();
  model.SetColumns(captions, alignments);
  return {captioned, blank};
}

}  // namespace kalmora::testing
