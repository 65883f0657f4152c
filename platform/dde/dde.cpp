/*
 * Serves DDE-style requests over D-Bus. Each Instance owns a Server with its own named bus
 * connection, kept in a process-wide map by id. A Server interns strings as reference-counted
 * handles, and NameService turns a service handle and topic handles into exported TopicObjects
 * plus a bus name. An incoming Request reaches TopicObject::Request, which asks the instance's
 * callback first to accept the topic and then for the item; PostAdvise asks the callback and emits
 * Advise from the topic's object. Uninitialize takes objects and name off the bus before dropping
 * the connection.
 */
#include "platform/dde/dde.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QFileInfo>
#include <QHash>
#include <QObject>

#include <map>
#include <memory>

namespace plat::dde {

namespace {

class Server;

// One topic on the bus. Its public slots and signals are what the bus sees.
class TopicObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "dde.Topic")

 public:
  // server_ is not owned: each TopicObject lives in its Server's topics map, which Unregister
  // clears before the Server is destroyed.
  TopicObject(Server* server, Hsz topic) : server_(server), topic_(topic) {}
  void SendAdvise(const QString& item, const QString& text) { emit Advise(item, text); }

 public Q_SLOTS:
  QString Request(const QString& item);

 Q_SIGNALS:
  void Advise(const QString& item, const QString& text);

 private:
  Server* server_;
  Hsz topic_;
};

struct StringEntry {
  QString text;
  int refs = 0;
};

class Server {
 public:
  Server(Instance id, const QDBusConnection& c, QString name, Callback cb)
      : instance(id), conn(c), connName(std::move(name)), callback(std::move(cb)) {}

  // Lookup is exact, so texts differing only in case get different handles; unknown text gives the
  // null handle.
  Hsz Find(const QString& text) const {
    auto it = ids.find(text);
    return it == ids.end() ? Hsz{} : Hsz{*it};
  }

  // Every call adds a reference, also for known text: creating "x" twice returns one id with refs
  // 2, and only the second Free removes it. New ids come from nextId, which only counts up.
  Hsz Create(const QString& text) {
    Hsz h = Find(text);
    if (!h) {
      h = Hsz{nextId++};
      ids.insert(text, h.id);
      strings[h.id].text = text;
    }
    ++strings[h.id].refs;
    return h;
  }

  // False for an id the server does not hold; at zero references the text leaves both maps.
  bool Free(Hsz h) {
    auto it = strings.find(h.id);
    if (it == strings.end()) return false;
    if (--it->second.refs == 0) {
      ids.remove(it->second.text);
      strings.erase(it);
    }
    return true;
  }

  QString Text(Hsz h) const {
    auto it = strings.find(h.id);
    return it == strings.end() ? QString() : it->second.text;
  }

  // Without a callback every question gets an empty HData, whose flag is 0 and which holds no
  // data, so topics are refused and items have nothing.
  HData Ask(unsigned type, unsigned format, Hsz hsz1, Hsz hsz2) const {
    return callback ? callback(type, format, hsz1, hsz2) : HData();
  }

  // Objects leave before the name, and service is cleared so NameService may register again;
  // clearing topics destroys the TopicObjects.
  void Unregister() {
    for (const auto& [id, topic] : topics) conn.unregisterObject(topic.path);
    topics.clear();
    if (!busName.isEmpty()) conn.unregisterService(busName);
    busName.clear();
    service = Hsz{};
  }

  struct Topic {
    QString path;
    std::unique_ptr<TopicObject> object;
  };

  Instance instance;
  QDBusConnection conn;
  QString connName;
  Callback callback;
  std::map<std::uint32_t, StringEntry> strings;
  QHash<QString, std::uint32_t> ids;
  std::uint32_t nextId = 1;
  Hsz service;
  QString busName;
  std::map<std::uint32_t, Topic> topics;  // by topic handle
};

// A function-local static, so the map exists on first use whatever the order of static
// initialisation.
std::map<Instance, std::unique_ptr<Server>>& Servers() {
  static std::map<Instance, std::unique_ptr<Server>> servers;
  return servers;
}

Server* Find(Instance inst) {
  auto it = Servers().find(inst);
  return it == Servers().end() ? nullptr : it->second.get();
}

// The session bus the desktop announces; no autolaunch, so a missing bus is
// an answer at once rather than a wait.
QString SessionBusAddress() {
  QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
    return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
  return {};
}

// Path elements of D-Bus object paths.
bool IsPathElement(const QString& s) {
  // Accepts only ASCII letters, digits and underscore, the characters D-Bus allows in an object
  // path element; an empty name fails.
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_') return false;
  return true;
}

// Runs while the event loop dispatches a bus call; after sendErrorReply from QDBusContext the
// empty return value is not sent.
QString TopicObject::Request(const QString& item) {
  Server& s = *server_;
  // Every call is a conversation of its own: the server may refuse the topic.
  if (s.Ask(kXtypConnect, 0, topic_, s.service).FlagValue() == 0) {
    sendErrorReply(QString::fromLatin1(kErrorNoData), QStringLiteral("the server refuses this topic"));
    return {};
  }
  // A temporary handle lets the callback see the item as an Hsz; freeing it afterwards leaves the
  // count of an already existing handle as it was.
  const Hsz h = s.Create(item);
  const HData d = s.Ask(kXtypRequest, kCfText, topic_, h);
  s.Free(h);
  if (!d.IsData()) {
    sendErrorReply(QString::fromLatin1(kErrorNoData), QStringLiteral("no data for item \"%1\"").arg(item));
    return {};
  }
  return d.Text();
}

}  // namespace

// filters is ignored. *inst is zeroed first so each failure leaves it 0; ids come from a static
// counter starting at 1 and name the instance's connection.
bool Initialize(Instance* inst, Callback callback, unsigned filters) {
  (void)filters;  // the bus interface has neither pokes nor executes
  if (!inst) return false;
  *inst = 0;
  const QString address = SessionBusAddress();
  if (address.isEmpty()) return false;
  static Instance next = 1;
  const Instance id = next++;
  const QString name = QStringLiteral("mh-dde-%1").arg(id);
  QDBusConnection conn = QDBusConnection::connectToBus(address, name);
  if (!conn.isConnected()) {
    // Qt keeps the connection name even when connecting fails, so it is released here.
    QDBusConnection::disconnectFromBus(name);
    return false;
  }
  Servers()[id] = std::make_unique<Server>(id, conn, name, std::move(callback));
  *inst = id;
  return true;
}

// The server leaves the map before teardown so Find no longer reaches it; the connection name is
// copied out because the Server is destroyed before disconnectFromBus, which comes last.
bool Uninitialize(Instance inst) {
  auto it = Servers().find(inst);
  if (it == Servers().end()) return false;
  std::unique_ptr<Server> s = std::move(it->second);
  Servers().erase(it);
  s->Unregister();
  const QString name = s->connName;
  s.reset();
  QDBusConnection::disconnectFromBus(name);
  return true;
}

Hsz CreateStringHandle(Instance inst, const QString& text) {
  Server* s = Find(inst);
  return s ? s->Create(text) : Hsz{};
}

bool FreeStringHandle(Instance inst, Hsz hsz) {
  Server* s = Find(inst);
  return s && s->Free(hsz);
}

QString QueryString(Instance inst, Hsz hsz) {
  Server* s = Find(inst);
  return s ? s->Text(hsz) : QString();
}

bool NameService(Instance inst, Hsz service, const std::vector<Hsz>& topics, unsigned cmd) {
  Server* s = Find(inst);
  if (!s) return false;
  // A null service or the current one unregisters; any other handle is refused.
  if (cmd == kDnsUnregister) {
    if (service && service != s->service) return false;
    s->Unregister();
    return true;
  }
  // Registering needs a handle this server holds and no service yet; all topic names are checked
  // before anything goes on the bus, so one bad name registers nothing.
  if (cmd != kDnsRegister || !service || s->service || !s->strings.count(service.id)) return false;
  for (Hsz t : topics)
    if (!IsPathElement(s->Text(t))) return false;
  s->service = service;
  for (Hsz t : topics) {
    Server::Topic& topic = s->topics[t.id];
    topic.path = QLatin1Char('/') + s->Text(t);
    topic.object = std::make_unique<TopicObject>(s, t);
    if (!s->conn.registerObject(topic.path, topic.object.get(),
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
      // Any failure here undoes the topics already exported and clears the service.
      s->Unregister();
      return false;
    }
  }
  // The name last: a client that sees it finds the topics there.
  const QString busName = QString::fromLatin1(kBusNamePrefix) + s->Text(service);
  if (!s->conn.registerService(busName)) {
    s->Unregister();
    return false;
  }
  s->busName = busName;
  return true;
}

// Only a live instance makes data; otherwise the result is the same empty answer as no data.
HData CreateDataHandle(Instance inst, const QString& text, Hsz item, unsigned format) {
  HData d;
  if (!Find(inst)) return d;
  d.data_ = true;
  d.text_ = text;
  d.item_ = item;
  d.format_ = format;
  return d;
}

// A bus name must be held, so advising before NameService succeeds or after unregistering returns
// false.
bool PostAdvise(Instance inst, Hsz topic, Hsz item) {
  Server* s = Find(inst);
  if (!s || s->busName.isEmpty()) return false;
  auto it = s->topics.find(topic.id);
  if (it == s->topics.end()) return false;
  const HData d = s->Ask(kXtypAdvReq, kCfText, topic, item);
  if (!d.IsData()) return false;
  it->second.object->SendAdvise(s->Text(item), d.Text());
  return true;
}

}  // namespace plat::dde

#include "dde.moc"
