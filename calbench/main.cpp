// calbench: verifies a transducer on the test bench: polls it, drives the
// calibrator source, and logs the readings into workbook sheets.

#include "calbench/frm_jd.h"
#include "platform/window/msgbox.h"
#include "platform/window/toolkitlanguage.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("calbench"));
  plat::win::SetAppName(QStringLiteral("仪表检测"));
  // Its windows speak Chinese only; so do Qt's file dialogs and buttons.
  plat::win::SetToolkitLanguage(plat::win::ToolkitLanguage::kChinese);
  // The program's files lie beside it, wherever it was started from.
  Frm_jd window(QApplication::applicationDirPath());
  window.show();
  return QApplication::exec();
}
