#pragma once
// The one serial port of the program: pages open it, send a request through
// it and wait, on the GUI thread, until the reply is queued; the page named in
// m_hNotifyWnd then gets the reply notice. It also carries the link state the
// status LED shows and the DDE window pages hand their rows to.

#include "platform/serial/serialport.h"
#include "platform/window/msgwindow.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCommPort {
 public:
  // Opens port 1..9 at baud with parity 0 (none) or 2 (even). True also when
  // the port was open already; it then keeps the rate it was opened with.
  // On the device the last reply came on, the next request still lets the
  // line fall quiet after it (see SettleLine).
  [[nodiscard]] bool Open(int port, std::uint32_t baud, std::uint8_t parity);
  // Always true; closing a closed port does nothing.
  bool Close();
  // The line for the next request of a sequence, as Close and Open would
  // leave it: at this port, rate and parity, nothing queued. A port open on
  // the same device keeps the device and its locks, and the next request
  // still lets the line fall quiet after the last reply (see SettleLine);
  // any other is opened afresh. False when the port could not be had.
  [[nodiscard]] bool Renew(int port, std::uint32_t baud, std::uint8_t parity);
  // The longest the reply wait goes without looking at the queue.
  static constexpr std::chrono::milliseconds kWaitStep{5};

  // Lets the line fall quiet (see SettleLine), drops what is queued, writes
  // the frame, then waits until m_nExpectLen bytes are queued (notice to
  // m_hNotifyWnd) or m_nWaitMs passed (no notice), looking at the queue at
  // least every kWaitStep and within a fraction of a millisecond of a reply's
  // last byte. Returns len, or 0 when the port is closed.
  [[nodiscard]] int SendAndWait(const std::uint8_t* data, unsigned len);
  // A byte that cannot be written is not reported: the page sees a time-out.
  bool WriteByte(std::uint8_t b);
  unsigned BytesWaiting();
  // Stores at most max of the queued bytes into buf.
  unsigned Read(std::uint8_t* buf, unsigned max);

  int m_nPort = 0;
  QString m_strBaud;
  plat::win::Hwnd m_hNotifyWnd;
  plat::win::Hwnd m_hDdeWnd;
  // The open line; empty while closed.
  std::unique_ptr<plat::serial::Port> m_hComm;
  bool m_bOpened = false;
  // The parity the line was last opened with, 0 or 2. A pseudo-terminal
  // drops a parity setting, so this is where the line's framing can be seen.
  std::uint8_t m_nParity = 0;
  int m_nExpectLen = 0;
  int m_nWaitMs = 0;
  QString m_strError;
  int m_nLinkState = 0;
  // Work that may wait until a request is on the line: what a page still
  // has to show of the reply before it. SendAndWait takes it for the one
  // request it sends and runs it after the last byte is written, so it
  // overlaps the wire; it is dropped unrun when nothing was written. The
  // page that sets it clears it again after its send.
  std::function<void()> m_whileOnLine;

 private:
  // Before a request: waits until nothing has come for two byte times (at
  // most 20 byte times or 50 ms, so a babbling line cannot hold the GUI
  // thread, but never less than the quiet itself), so a byte still on its
  // way behind the last reply is dropped with the queue instead of starting
  // the next reply.
  void SettleLine();

  // When the queue was last seen to grow, and on which device; a byte
  // straight behind a reply lands up to a byte time after the wait has
  // ended, whether or not the line was closed and opened again meanwhile.
  std::chrono::steady_clock::time_point m_tLastByte{};
  std::string m_lastByteDevice;
};

extern CCommPort g_commPort;
