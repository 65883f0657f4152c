/*
 * Gives the D-Bus tests a session bus and a client of their own. A gtest environment, registered
 * during static initialisation, starts dbus-daemon before the first test and reads the address the
 * daemon prints. It puts that address in DBUS_SESSION_BUS_ADDRESS, where BusAddress and every
 * BusClient find it, and it stops the daemon after the last test. BusClient opens a named
 * connection to that address, calls the service's Request method and collects Advise signals.
 * ResetRunState clears the global run state between tests.
 */
#include "tests/support/dde/ddetestkit.h"

#include "app/ddedatadlg.h"
#include "link/appstate.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace ddetest {

namespace {

class PrivateBus : public ::testing::Environment {
 public:
  void SetUp() override {
    // Cleared first, so that if the daemon fails to start, BusAddress stays empty and no test
    // reaches an outer session bus.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    // --nofork keeps the daemon a child that terminate can stop, and --print-address=1 writes its
    // address to standard output.
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!daemon_.waitForStarted(30000)) {
      ADD_FAILURE() << "dbus-daemon does not start: " << daemon_.errorString().toStdString();
      return;
    }
    // The address is the first line it prints.
    QByteArray line;
    QDeadlineTimer deadline(30000);
    // readLine may return part of a line, so pieces are joined until a newline arrives, the
    // 30-second deadline passes or the daemon exits.
    while (!line.endsWith('\n') && !deadline.hasExpired() && daemon_.state() == QProcess::Running)
      if (daemon_.waitForReadyRead(1000)) line += daemon_.readLine();
    if (line.trimmed().isEmpty()) {
      ADD_FAILURE() << "dbus-daemon printed no address";
      return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", line.trimmed());
  }
  void TearDown() override {
    daemon_.terminate();
    if (!daemon_.waitForFinished(10000)) daemon_.kill();
    daemon_.waitForFinished(10000);
  }

 private:
  QProcess daemon_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

}  // namespace

QString BusAddress() { return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"); }

void ResetRunState() {
  g_appState.m_szAppDir = QDir::currentPath();
  g_appState.m_nDdeRow = 0;
  g_appState.m_bRecord = false;
  g_appState.m_bCommunicating = false;
  g_appState.m_bDdeContinue = false;
  g_appState.m_bEnglish = 0;
  g_appState.m_strRecordFile.clear();
  g_appState.m_bRecordInFile = false;
  g_appState.m_bDdeRowsUnsaved = false;
  for (QString& s : g_appState.m_strRecord) s.clear();
  for (QString& s : g_ddeItem) s.clear();
  g_ddeGrid.Book().Clear();
}

BusClient::BusClient(const QString& connectionName)
    : name_(connectionName), conn_(QDBusConnection::connectToBus(BusAddress(), connectionName)) {}

BusClient::~BusClient() {
  // Drops this object's reference first, because Qt closes a named connection only once no
  // QDBusConnection still refers to it.
  conn_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(name_);
}

BusClient::Answer BusClient::Request(const QString& item, const QString& path) {
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("dde.tk"), path, QStringLiteral("dde.Topic"),
                                                     QStringLiteral("Request"));
  call << item;
  // The server lives on this thread: wait with the event loop running.
  const QDBusMessage reply = conn_.call(call, QDBus::BlockWithGui, 30000);
  Answer a;
  // Any answer other than a reply with exactly one argument, a time-out included, leaves ok false
  // and keeps the reply's error name.
  if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
    a.ok = true;
    a.text = reply.arguments().at(0).toString();
  } else {
    a.error = reply.errorName();
  }
  return a;
}

bool BusClient::Subscribe() {
  if (!conn_.connect(QString(), QStringLiteral("/para1"), QStringLiteral("dde.Topic"), QStringLiteral("Advise"), this,
                     SLOT(OnAdvise(QString, QString))))
    return false;
  // One round trip to the bus after the match: the bus has taken it before
  // any later signal of the server.
  return conn_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).isValid();
}

}  // namespace ddetest
