#pragma once
// What the DDE window's tests share: a session bus of their own, a D-Bus
// client of the service and a clean run state.
//
// Every test process starts its own dbus-daemon and points
// DBUS_SESSION_BUS_ADDRESS at it, so test processes that ctest runs side by
// side never compete for the one name "dde.tk" of a shared session bus.

#include "tests/support/common/waitfor.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace ddetest {

// The bus the tests use; empty when the process's own bus did not start.
QString BusAddress();
inline constexpr char kNoBus[] = "no D-Bus session bus: the test's own dbus-daemon did not start (package dbus-daemon)";

// No row handed over yet, nothing recorded, Chinese, an empty grid and
// empty items; the program folder is the current directory.
void ResetRunState();

// The server answers from the test's own thread, so waits run the event loop.
using testsupport::WaitFor;

class BusClient : public QObject {
  Q_OBJECT
 public:
  explicit BusClient(const QString& connectionName = QStringLiteral("ddetest-client"));
  ~BusClient() override;
  bool IsConnected() const { return conn_.isConnected(); }
  QDBusConnection& Connection() { return conn_; }

  struct Answer {
    bool ok = false;
    QString text;   // the item's text when ok
    QString error;  // the D-Bus error name otherwise
  };
  Answer Request(const QString& item, const QString& path = QStringLiteral("/para1"));

  // Listens to Advise of every sender from now on.
  bool Subscribe();
  std::vector<std::pair<QString, QString>> advises;

 public Q_SLOTS:
  void OnAdvise(const QString& item, const QString& text) { advises.emplace_back(item, text); }

 private:
  QString name_;
  QDBusConnection conn_;
};

}  // namespace ddetest
