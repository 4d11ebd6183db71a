#pragma once

#include <QWidget>
#include <string>
#include <vector>

namespace kalmora {

// Tells the user of the cards of lide/ that could not be read: a warning
// beside the window, not the error box that ends a load, and once: the same
// warnings are not told again at the next load.
class TPeopleWarning {
 public:
  void Tell(QWidget* window, const std::vector<std::string>& warnings);

 private:
  std::vector<std::string> told_;
};

}  // namespace kalmora
