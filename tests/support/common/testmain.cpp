// Main for every test binary: a headless QApplication, a temporary program
// folder as the current directory, settings redirected into it, and message
// boxes answered instead of shown.

#include "tests/support/common/boxrecorder.h"
#include "tests/support/common/sanitizeroptions.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

plat::win::BoxResponder BoxRecorder::DefaultResponder() {
  return [](const plat::win::BoxCall& c) {
    ADD_FAILURE() << "unexpected message box: [" << c.caption.toStdString() << "] " << c.text.toStdString();
    return plat::win::kIdCancel;
  };
}

}  // namespace testsupport

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName("meterhost-tests");

  QTemporaryDir programDir;
  if (!programDir.isValid()) return 2;
  QDir::setCurrent(programDir.path());
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, programDir.filePath("settings/user"));
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, programDir.filePath("settings/system"));

  plat::win::SetBoxResponder(testsupport::BoxRecorder::DefaultResponder());
  int rc = RUN_ALL_TESTS();
  plat::win::SetBoxResponder({});
  return rc;
}
