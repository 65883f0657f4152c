// meterhost: reads, configures and records the instruments on a serial line.

#include "app/ddedatadlg.h"
#include "app/meterhostapp.h"
#include "pages/sum/sumpages.h"
#include "print/printwindows.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  CMeterHostApp::TakeNameFromResources();
  // Every window the program creates by class name, room by room.
  RegisterPrintWindows();
  RegisterDdeWindow();
  RegisterSumPages();

  CMeterHostApp app;
  if (!app.InitInstance()) return app.ExitInstance(1);
  return app.ExitInstance(QApplication::exec());
}
