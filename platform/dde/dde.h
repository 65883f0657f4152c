#pragma once
// The DDE server calls of the programs, carried by D-Bus on the session bus.
//
// A service "tk" is the bus name "dde.tk"; each topic the service answers is
// the object path "/<topic>" with the interface "dde.Topic":
//   Request(s item) -> s text   the callback's answer to kXtypRequest; an item
//                               it has no data for is the error "dde.Error.NoData"
//   signal Advise(s item, s text)
//                               sent for every PostAdvise with the callback's
//                               answer to kXtypAdvReq; any client may listen
// Pokes and executes are not offered. Texts travel as UTF-8. Who may call is
// the session bus's own rule: the user's programs.
//
// Every instance has a connection of its own, so two servers in one process
// meet the same rules as two programs: the second cannot own a bus name the
// first holds. Everything runs on the GUI thread; the callback is called while
// the event loop dispatches.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace plat::dde {

// An instance; 0 is none.
using Instance = std::uint32_t;

// A string handle of an instance: one per distinct string (case matters),
// counted; 0 is none.
struct Hsz {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Hsz&) const = default;
};

// Transaction types the callback is asked.
inline constexpr unsigned kXtypConnect = 0x1062;   // hsz1 topic, hsz2 service; nonzero flag accepts
inline constexpr unsigned kXtypAdvStart = 0x1030;  // never asked: every client may listen to Advise
inline constexpr unsigned kXtypRequest = 0x20B0;   // hsz1 topic, hsz2 item; data or nothing
inline constexpr unsigned kXtypAdvReq = 0x2022;    // hsz1 topic, hsz2 item; data or nothing
inline constexpr unsigned kXtypExecute = 0x4050;   // never asked
inline constexpr unsigned kXtypPoke = 0x4090;      // never asked

// Initialisation filters; the bus offers no pokes and no executes in any case.
inline constexpr unsigned kCbfFailExecutes = 0x00008000;
inline constexpr unsigned kCbfFailPokes = 0x00010000;

inline constexpr unsigned kCfText = 1;
inline constexpr std::uintptr_t kDdeFAck = 0x8000;

inline constexpr unsigned kDnsRegister = 0x0001;
inline constexpr unsigned kDnsUnregister = 0x0002;

// What the callback answers: nothing (a zero flag), a flag, or data made by
// CreateDataHandle.
class HData {
 public:
  HData() = default;
  static HData Flag(std::uintptr_t value) {
    HData d;
    d.flag_ = value;
    return d;
  }
  bool IsData() const { return data_; }
  std::uintptr_t FlagValue() const { return flag_; }
  const QString& Text() const { return text_; }
  Hsz Item() const { return item_; }
  unsigned Format() const { return format_; }

 private:
  friend HData CreateDataHandle(Instance inst, const QString& text, Hsz item, unsigned format);
  bool data_ = false;
  std::uintptr_t flag_ = 0;
  QString text_;
  Hsz item_;
  unsigned format_ = 0;
};

using Callback = std::function<HData(unsigned type, unsigned format, Hsz hsz1, Hsz hsz2)>;

// Connects a new instance to the session bus ($DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus). False, with *inst 0, when no bus answers.
bool Initialize(Instance* inst, Callback callback, unsigned filters);
// Ends the instance: its names and objects leave the bus, its handles are gone.
bool Uninitialize(Instance inst);

Hsz CreateStringHandle(Instance inst, const QString& text);
// Drops one count of the handle; false for a handle the instance does not have.
bool FreeStringHandle(Instance inst, Hsz hsz);
// The string of a handle; empty for none.
QString QueryString(Instance inst, Hsz hsz);

// kDnsRegister: owns the bus name "dde." + service and puts one object on the
// bus for each topic. False when the name is owned elsewhere (another server
// runs), a name is no valid bus name or path, or the instance has a service
// already. kDnsUnregister: gives up the service and its topics; a null
// service means every service of the instance.
bool NameService(Instance inst, Hsz service, const std::vector<Hsz>& topics, unsigned cmd);

HData CreateDataHandle(Instance inst, const QString& text, Hsz item, unsigned format);

// Asks the callback for the item's data (kXtypAdvReq) and sends Advise from
// the topic's object. False when the topic is not on the bus or there was no data.
bool PostAdvise(Instance inst, Hsz topic, Hsz item);

// The names as they appear on the bus.
inline constexpr char kBusNamePrefix[] = "dde.";
inline constexpr char kInterface[] = "dde.Topic";
inline constexpr char kErrorNoData[] = "dde.Error.NoData";

}  // namespace plat::dde
