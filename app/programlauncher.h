#pragma once
// Starts the programs of the program toolbar: the file itself, never a shell,
// with no arguments. Replaceable, so tests see what would be started without
// starting it.

#include <QString>
#include <QStringList>

#include <functional>

namespace plugins {

struct ProgramStart {
  QString program;  // the executable's absolute path
  QStringList arguments;
  QString workingDirectory;
};

// False when the program could not be started.
using ProgramStarter = std::function<bool(const ProgramStart& start)>;

bool StartProgram(const ProgramStart& start);
// An empty starter brings the real one back.
void SetProgramStarter(ProgramStarter starter);

}  // namespace plugins
