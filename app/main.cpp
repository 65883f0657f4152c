// meterhost: reads, configures and records the instruments on a serial line.

#include "app/ddedatadlg.h"
#include "app/meterhostapp.h"
#include "pages/sum/sumpages.h"
#include "print/printwindows.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // Qt hands the desktop's locale to the C library as well; whatever C code
  // reads or writes a number must still see a decimal point.
  std::setlocale(LC_NUMERIC, "C");
  CMeterHostApp::TakeNameFromResources();
  // Every window the program creates by class name, room by room.
  RegisterPrintWindows();
  RegisterDdeWindow();
  RegisterSumPages();

  CMeterHostApp app;
  if (!app.InitInstance()) return app.ExitInstance(1);
  return app.ExitInstance(QApplication::exec());
}
