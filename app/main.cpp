// meterhost: reads, configures and records the instruments on a serial line.

#include "app/meterhostapp.h"
#include "platform/resources/resources.h"
#include "platform/window/msgbox.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The application's name, also the caption of its message boxes, is the
  // title string of the program's own resources.
  const QString name = plat::res::LoadString(57344, plat::res::BuiltinModule()).value_or(QStringLiteral("meterhost"));
  QApplication::setApplicationName(name);
  plat::win::SetAppName(name);

  CMeterHostApp app;
  if (!app.InitInstance()) return app.ExitInstance(1);
  return app.ExitInstance(QApplication::exec());
}
