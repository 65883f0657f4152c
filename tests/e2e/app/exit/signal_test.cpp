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
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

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

// The real program started in a program folder of its own, as a desktop
// starts it.
class Program {
 public:
  // Without a session bus the program's DDE service cannot start.
  explicit Program(bool sessionBus = true) : sessionBus_(sessionBus) {
    EXPECT_TRUE(folder_.isValid());
    EXPECT_TRUE(QDir().mkpath(Machine()));
  }
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  QString File(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }
  QString Machine() const { return folder_.filePath(QStringLiteral("machine")); }
  void Put(const char* name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(File(name)).path());
    QFile f(File(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  // False, with the test skipped, when root cannot keep the program off the
  // machine's registry settings.
  bool Start() {
    const QString meterhost = testsupport::InBuild(MH_PROGRAM_DIR "/meterhost");
    EXPECT_TRUE(QFile::exists(meterhost));
    process_.setWorkingDirectory(folder_.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // not Chinese: English
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), File("user"));
    if (!sessionBus_) {
      env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
      env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }
    process_.setProcessEnvironment(env);
    process_.setChildProcessModifier([root = ::geteuid() == 0, view = Machine().toLocal8Bit()] {
      // As a desktop starts it, whatever this test inherited.
      for (int s : {SIGTERM, SIGHUP, SIGINT}) std::signal(s, SIG_DFL);
      if (root && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   ::mount(view.constData(), "/etc/xdg", nullptr, MS_BIND, nullptr) != 0))
        ::_exit(kNoPrivateMachineScope);
    });
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(meterhost, {});
    EXPECT_TRUE(process_.waitForStarted(30000)) << process_.errorString().toStdString();
    return true;
  }
  // Waits until `cond` holds while the program runs; false when it ended
  // first (a skip when it could not get its own view of /etc/xdg).
  bool RunsUntil(const std::function<bool()>& cond) {
    const bool up = WaitFor([&] { return cond() || process_.state() != QProcess::Running; }, 60000);
    if (process_.state() != QProcess::Running && process_.exitCode() == kNoPrivateMachineScope) {
      skipped_ = true;
      return false;
    }
    EXPECT_TRUE(up && process_.state() == QProcess::Running) << process_.readAll().toStdString();
    return up && process_.state() == QProcess::Running;
  }
  bool Skipped() const { return skipped_; }
  // Sends the signal and waits for the end; what the program said.
  std::string EndWith(int signal, bool* ended, int waitMs = 30000) {
    ::kill(static_cast<pid_t>(process_.processId()), signal);
    *ended = process_.waitForFinished(waitMs);
    if (!*ended) process_.kill();
    return process_.readAll().toStdString();
  }
  QProcess& Process() { return process_; }

  // The registry value as the run left it; only root's runs write it.
  QString RegistryLanguage() const {
    QSettings registry(Machine() + QStringLiteral("/winreg/HKEY_LOCAL_MACHINE.ini"), QSettings::IniFormat);
    return registry.value(QStringLiteral("Software/tavik/language")).toString();
  }

 private:
  QTemporaryDir folder_;
  QProcess process_;
  bool sessionBus_;
  bool skipped_ = false;
};

constexpr char kSkipMessage[] =
    "run by root, the program would write the machine's registry settings, and no mount namespace keeps it off "
    "them here";

struct SignalCase {
  const char* what;
  int signal;
};

TEST(StopSignal, FirstRunEndedBySignalSavesItsSettings) {
  ASSERT_FALSE(ddetest::BusAddress().isEmpty()) << ddetest::kNoBus;
  const bool root = ::geteuid() == 0;
  const SignalCase cases[] = {
      {"SIGTERM: system shutdown or kill", SIGTERM},
      {"SIGHUP: logout", SIGHUP},
      {"SIGINT: Ctrl-C", SIGINT},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Program program;
    ASSERT_TRUE(program.Start());
    // A first run creates io.65 while it builds its window.
    const bool up = program.RunsUntil([&] { return QFile::exists(program.File("io.65")); });
    if (program.Skipped()) GTEST_SKIP() << kSkipMessage;
    ASSERT_TRUE(up);
    ASSERT_EQ(ReadAll(program.File("io.65")), QByteArray("000"));

    bool ended = false;
    const std::string output = program.EndWith(c.signal, &ended, 60000);
    ASSERT_TRUE(ended) << "the program did not end on the signal\n" << output;
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.Process().exitCode(), 0) << output;
    EXPECT_EQ(ReadAll(program.File("io.65")), QByteArray("00  06501")) << "the next start opens 6501 on port 1 again";
    EXPECT_EQ(ReadAll(program.File("lang.txt")), QByteArray("1"));
    // Without administrator rights the machine scope stays unwritten, silently.
    if (root) {
      EXPECT_EQ(program.RegistryLanguage(), QStringLiteral("1"));
    }
    EXPECT_FALSE(QFile::exists(program.File("tk.txt")));
  }
}

// A box of the start waits for an answer nobody gives: on a console without
// a session bus the DDE service cannot start; a saved plug-in model whose
// descriptor is gone cannot lay out its page. The stop still ends the run,
// saves what the window read, and ends it as Exit would.
TEST(StopSignal, SignalWhileAStartUpBoxIsUpEndsTheRun) {
  struct BoxCase {
    const char* what;
    bool sessionBus;
    QByteArray ioBefore;  // empty: a first run
    int signal;
    QByteArray ioAfter;
  };
  const BoxCase cases[] = {
      {"no session bus: the DDE box, SIGTERM", false, QByteArray(), SIGTERM, "00  06501"},
      {"no session bus: the DDE box, SIGINT", false, QByteArray(), SIGINT, "00  06501"},
      {"plug-in model without descriptor: the page's box, SIGHUP", !ddetest::BusAddress().isEmpty(), "35 17tk31Meter X",
       SIGHUP, "35 17tk31Meter X"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    Program program(c.sessionBus);
    if (!c.ioBefore.isEmpty()) program.Put("io.65", c.ioBefore);
    program.Put("lang.txt", "0");
    ASSERT_TRUE(program.Start());
    const bool up = program.RunsUntil([&] { return QFile::exists(program.File("io.65")); });
    if (program.Skipped()) GTEST_SKIP() << kSkipMessage;
    ASSERT_TRUE(up);
    // The splash pause, then the window is built up to its box, which waits.
    QThread::sleep(3);
    ASSERT_EQ(program.Process().state(), QProcess::Running) << "the box did not wait";

    bool ended = false;
    const std::string output = program.EndWith(c.signal, &ended);
    ASSERT_TRUE(ended) << "the signal was lost while the box was up\n" << output;
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.Process().exitCode(), 0) << output;
    EXPECT_EQ(ReadAll(program.File("io.65")), c.ioAfter);
    EXPECT_EQ(ReadAll(program.File("lang.txt")), QByteArray("0"));
    if (::geteuid() == 0) {
      EXPECT_EQ(program.RegistryLanguage(), QStringLiteral("0"));
    }
  }
}

}  // namespace
