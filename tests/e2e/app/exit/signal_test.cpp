// A run ended by the system (shutdown, logout, kill, Ctrl-C) rather than by
// Exit: the program saves its settings, asks nothing and ends with status 0,
// so the next start opens what this run had open.
//
// The real program runs in a program folder of its own. Run by root it would
// write the machine scope of the registry under /etc/xdg; it then gets a view
// of its own there, so that no run of the test changes the machine.

#include "tests/support/common/waitfor.h"
#include "tests/support/dde/ddetestkit.h"
#include "tests/support/paths/buildpath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using testsupport::WaitFor;

// The exit status of a child that could not get its own view of /etc/xdg.
constexpr int kNoPrivateMachineScope = 97;

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct SignalCase {
  const char* what;
  int signal;
};

TEST(StopSignal, FirstRunEndedBySignalSavesItsSettings) {
  ASSERT_FALSE(ddetest::BusAddress().isEmpty()) << ddetest::kNoBus;
  const QString meterhost = testsupport::InBuild(MH_PROGRAM_DIR "/meterhost");
  ASSERT_TRUE(QFile::exists(meterhost));
  const bool root = ::geteuid() == 0;
  const SignalCase cases[] = {
      {"SIGTERM: system shutdown or kill", SIGTERM},
      {"SIGHUP: logout", SIGHUP},
      {"SIGINT: Ctrl-C", SIGINT},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString io65 = folder.filePath(QStringLiteral("io.65"));
    const QString machine = folder.filePath(QStringLiteral("machine"));
    ASSERT_TRUE(QDir().mkpath(machine));

    QProcess program;
    program.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // not Chinese: English
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("user")));
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([root, view = machine.toLocal8Bit()] {
      // As a desktop starts it, whatever this test inherited.
      for (int s : {SIGTERM, SIGHUP, SIGINT}) std::signal(s, SIG_DFL);
      if (root && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   ::mount(view.constData(), "/etc/xdg", nullptr, MS_BIND, nullptr) != 0))
        ::_exit(kNoPrivateMachineScope);
    });
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(meterhost, {});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();

    // A first run creates io.65 while it builds its window.
    const bool up = WaitFor([&] { return QFile::exists(io65) || program.state() != QProcess::Running; }, 60000);
    if (program.state() != QProcess::Running && program.exitCode() == kNoPrivateMachineScope)
      GTEST_SKIP() << "run by root, the program would write the machine's registry settings, and no mount "
                      "namespace keeps it off them here";
    ASSERT_TRUE(up && program.state() == QProcess::Running) << program.readAll().toStdString();
    ASSERT_EQ(ReadAll(io65), QByteArray("000"));

    ::kill(static_cast<pid_t>(program.processId()), c.signal);
    const bool ended = program.waitForFinished(60000);
    if (!ended) program.kill();
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(ended) << "the program did not end on the signal\n" << output;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;
    EXPECT_EQ(ReadAll(io65), QByteArray("00  06501")) << "the next start opens 6501 on port 1 again";
    EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("lang.txt"))), QByteArray("1"));
    // Without administrator rights the machine scope stays unwritten, silently.
    if (root) {
      QSettings registry(machine + QStringLiteral("/winreg/HKEY_LOCAL_MACHINE.ini"), QSettings::IniFormat);
      EXPECT_EQ(registry.value(QStringLiteral("Software/tavik/language")).toString(), QStringLiteral("1"));
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("tk.txt"))));
  }
}

}  // namespace
