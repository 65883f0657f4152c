// meterhost: reads, configures and records the instruments on a serial line.

#include "app/meterhostapp.h"
#include "pages/sum/sumpages.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  CMeterHostApp::TakeNameFromResources();
  RegisterSumPages();

  CMeterHostApp app;
  if (!app.InitInstance()) return app.ExitInstance(1);
  return app.ExitInstance(QApplication::exec());
}
