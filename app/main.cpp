// meterhost: reads, configures and records the instruments on a serial line.
//
//   meterhost                             opens the main window
//   meterhost --set-management-password   reads a password from standard
//                                         input and keeps its hash

#include "app/config.h"
#include "app/ddedatadlg.h"
#include "app/managementpassword.h"
#include "app/mainframe.h"
#include "app/meterhostapp.h"
#include "app/stopsignals.h"
#include "pages/modbus/modbuspages.h"
#include "pages/sum/sumpages.h"
#include "print/printwindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

int SetManagementPassword(int argc, char** argv) {
  QCoreApplication core(argc, argv);
  config::LanguageSources sources;
  sources.systemChinese = config::SystemLanguageIsChinese();
  sources.registryValue = config::ReadRegistryLanguage();
  sources.langFileLine = config::ReadLangFile(QDir::currentPath());
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) return 1;
  QTextStream out(stderr);
  return management::SetFromInput(in, out, config::DecideLanguage(sources) != 0);
}

}  // namespace

#include <clocale>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--set-management-password") == 0) return SetManagementPassword(argc, argv);

  QApplication qapp(argc, argv);
  // Qt hands the desktop's locale to the C library as well; whatever C code
  // reads or writes a number must still see a decimal point.
  std::setlocale(LC_NUMERIC, "C");
  CMeterHostApp::TakeNameFromResources();
  // Every window the program creates by class name, room by room.
  RegisterPrintWindows();
  RegisterDdeWindow();
  RegisterSumPages();
  RegisterModbusPages();

  CMeterHostApp app;
  // A shutdown or logout must not cost the operator the settings of the run.
  lifecycle::StopSignals stopSignals;
  return app.Run(stopSignals);
}
