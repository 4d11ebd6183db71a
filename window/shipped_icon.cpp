#include "window/shipped_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <map>

namespace kalmora {
namespace {

// The window's sizes of the icon: what title bars and task switchers draw.
// Docks and menus take the larger ones from the icon theme by the desktop
// entry's name.
constexpr int kSizes[] = {16, 24, 32, 48, 64};

class TShippedIconEngine : public QIconEngine {
 public:
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    int wanted = std::max(size.width(), size.height());
    int chosen = kSizes[std::size(kSizes) - 1];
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

}  // namespace kalmora
