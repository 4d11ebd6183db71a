#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "daylist/date_text.h"
#include "testing/settings_file.h"
#include "testing/test_folder.h"
#include "window/Unit1.h"
#include "window/error_box.h"
#include "window/window_environment.h"

namespace kalmora {

using testing::TSettingsFile;

// Each test has a fresh working folder and a fresh environment, with the
// error box and the editor replaced by recorders.
class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.errorBox = [this](const QString& text, const QString& file, std::uint64_t) {
      errors_ << text;
      files_ << file;
    };
    environment_.launcher = [this](const std::string& path) {
      launched_ << QString::fromStdString(path);
    };
  }

  // The clock of the windows this test opens from now on.
  void PinClock(TClock clock) { environment_.clock = std::move(clock); }

  // The environment of a window of `folder`.
  TWindowEnvironment In(const std::string& folder) const {
    TWindowEnvironment environment = environment_;
    environment.folder = folder;
    return environment;
  }

  void ShipFiles(const std::string& notes = "") { folder_.ShipFiles(notes); }

  std::unique_ptr<TForm1> Open(bool startSwitch = false) {
    return OpenIn(folder_.Root(), startSwitch);
  }

  // The window of another working folder.
  std::unique_ptr<TForm1> OpenIn(const std::string& folder, bool startSwitch = false) {
    return std::make_unique<TForm1>(CzechConventions(), In(folder), startSwitch);
  }

  static QString Cell(const TForm1& form, int row, int column) {
    return form.report->model()->index(row, column).data().toString();
  }

  TWindowEnvironment environment_;
  testing::TTestFolder folder_;
  QStringList errors_;
  QStringList files_;  // the file of each error, or nothing
  QStringList launched_;
};

}  // namespace kalmora
