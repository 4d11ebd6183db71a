#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>

#include "daylist/date_text.h"
#include "testing/settings_file.h"
#include "testing/test_folder.h"
#include "window/Unit1.h"
#include "window/error_box.h"

namespace kalmora {

using testing::TSettingsFile;

// Each test has a fresh working folder, with the error box and the editor
// replaced by recorders.
class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetErrorBox([this](const QString& text, const QString& file) {
      errors_ << text;
      files_ << file;
    });
    SetEditorLauncher(
        [this](const std::string& path) { launched_ << QString::fromStdString(path); });
  }

  void TearDown() override {
    SetErrorBox(nullptr);
    SetEditorLauncher(nullptr);
  }

  void ShipFiles(const std::string& notes = "") { folder_.ShipFiles(notes); }

  std::unique_ptr<TForm1> Open(bool startSwitch = false) {
    return OpenIn(folder_.Root(), startSwitch);
  }

  // The window of another working folder; "" for the current one.
  std::unique_ptr<TForm1> OpenIn(const std::string& folder, bool startSwitch = false) {
    return std::make_unique<TForm1>(CzechConventions(), folder, startSwitch);
  }

  static QString Cell(const TForm1& form, int row, int column) {
    return form.report->model()->index(row, column).data().toString();
  }

  testing::TTestFolder folder_;
  QStringList errors_;
  QStringList files_;  // the file of each error, or nothing
  QStringList launched_;
};

}  // namespace kalmora
