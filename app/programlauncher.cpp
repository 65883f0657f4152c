#include "app/programlauncher.h"

#include <QProcess>

namespace plugins {

namespace {

ProgramStarter& Starter() {
  static ProgramStarter starter;
  return starter;
}

}  // namespace

bool StartProgram(const ProgramStart& start) {
  if (Starter()) return Starter()(start);
  // Detached, so the program outlives us; executed directly, so nothing in
  // its name is ever read by a shell.
  return QProcess::startDetached(start.program, start.arguments, start.workingDirectory);
}

void SetProgramStarter(ProgramStarter starter) { Starter() = std::move(starter); }

}  // namespace plugins
