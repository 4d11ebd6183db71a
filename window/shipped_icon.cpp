/*
 * Serves the compiled-in icon through an engine that loads an image at its first request and keeps
 * it for later ones. Another icon is instead rendered at once into the same fixed sizes, so the
 * result needs nothing more from its source.
 */
#include "window/shipped_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <map>

namespace kalmora {
namespace {

constexpr const auto& kSizes = kWindowIconSizes;

class TShippedIconEngine : public QIconEngine {
 public:
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    int wanted = std::max(size.width(), size.height());
    int chosen = kSizes[std::size(kSizes) - 1];
    // Needs kSizes ascending: the first size that covers the longer side is shrunk to fit, so 20
    // takes 24; 100 finds none and enlarges 64.
    for (int available : kSizes)
      if (available >= wanted) {
        chosen = available;
        break;
      }
    auto [entry, added] = loaded_.try_emplace(chosen);
    if (added) entry->second = QPixmap(QStringLiteral(":/icons/%1").arg(chosen));
    if (entry->second.size() == size) return entry->second;
    return entry->second.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : kSizes) sizes.append(QSize(size, size));
    return sizes;
  }

  QIconEngine* clone() const override { return new TShippedIconEngine(*this); }

 private:
  std::map<int, QPixmap> loaded_;
};

}  // namespace

QIcon ShippedIcon() { return QIcon(new TShippedIconEngine); }

QIcon InWindowSizes(const QIcon& icon) {
  QIcon sized;
  for (int size : kWindowIconSizes) {
    QPixmap pixmap = icon.pixmap(QSize(size, size));
    // QIcon may give less than asked, as 32 for 48 where 32 is the largest pixmap; scaling fills
    // the size.
    if (pixmap.size() != QSize(size, size))
      pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    sized.addPixmap(pixmap);
  }
  return sized;
}

}  // namespace kalmora
