#include "commport.h"

#include "link/ids.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

CCommPort g_commPort;

namespace {

using Span = std::chrono::nanoseconds;

// How long the reply wait may leave the queue alone while part of the reply is
// in. While bytes keep coming: until the last missing byte is almost due,
// then in steps of a quarter byte, so the wait ends soon after the last
// byte. Once the line has gone quiet: as long again as it has been quiet, so
// a reply that stalls costs a few looks per step rather than a busy
// processor.
Span NextLook(unsigned missing, Span byteTime, Span quiet) {
  const Span fine = std::max(byteTime / 4, Span(std::chrono::microseconds(100)));
  // Below a millisecond the quiet is only the scheduler's jitter.
  if (quiet >= std::max(byteTime * 2, Span(std::chrono::milliseconds(1)))) return quiet;
  if (missing > 1) return std::max(byteTime * std::min(missing - 1, 1u << 16), fine);
  return fine;
}

}  // namespace

bool CCommPort::Open(int port, std::uint32_t baud, std::uint8_t parity) {
  if (m_bOpened) return true;
  plat::serial::Parity p;
  switch (parity) {
    case 0:
      p = plat::serial::Parity::kNone;
      break;
    case 2:
      p = plat::serial::Parity::kEven;
      break;
    default:
      return false;
  }
  auto line = std::make_unique<plat::serial::Port>();
  const std::string device = plat::serial::DeviceForPort(port);
  if (!line->Open(device, baud, p)) return false;
  m_hComm = std::move(line);
  m_bOpened = true;
  m_nParity = parity;
  // Closing and opening the line again does not make it quiet either: the
  // time of the last byte stays with the device it came on.
  if (device != m_lastByteDevice) m_tLastByte = {};
  m_lastByteDevice = device;
  return true;
}

bool CCommPort::Close() {
  m_hComm.reset();
  m_bOpened = false;
  return true;
}

bool CCommPort::Renew(int port, std::uint32_t baud, std::uint8_t parity) {
  if (m_bOpened && m_hComm && (parity == 0 || parity == 2) && m_hComm->Device() == plat::serial::DeviceForPort(port) &&
      m_hComm->Reset(baud, parity == 2 ? plat::serial::Parity::kEven : plat::serial::Parity::kNone)) {
    // Setting the line up again does not make it quiet: a byte straight
    // behind the last reply is still on its way, and the next request waits
    // for it as on a line that was not set up again.
    m_nParity = parity;
    return true;
  }
  // Another device, or a line that refuses: as the reopen it stands for.
  Close();
  return Open(port, baud, parity);
}

void CCommPort::SettleLine() {
  using Clock = std::chrono::steady_clock;
  const Span byteTime = m_hComm->ByteTime();
  // Below a millisecond the quiet is only the scheduler's jitter.
  const Span quietSpan = std::max(byteTime * 2, Span(std::chrono::milliseconds(1)));
  const Span look = std::max(byteTime / 2, Span(std::chrono::microseconds(200)));
  // A babbling line must not hold the GUI thread, but giving up must not cut
  // the quiet short (at 300 baud two byte times are longer than 50 ms). The
  // give-up counts from now and the quiet from the last byte seen, so the
  // quiet always runs its course; a byte that restarts it is queued by the
  // time the settle gives up, and goes with the queue.
  const Span giveUpAfter = std::max(quietSpan, std::min(byteTime * 20, Span(std::chrono::milliseconds(50))));
  const auto giveUp = Clock::now() + giveUpAfter;
  unsigned seen = BytesWaiting();
  for (;;) {
    const auto now = Clock::now();
    const auto quietFrom = m_tLastByte + quietSpan;
    if (now >= quietFrom || now >= giveUp) return;
    std::this_thread::sleep_for(std::min({Span(quietFrom - now), Span(giveUp - now), look}));
    const unsigned queued = BytesWaiting();
    if (queued != seen) {
      seen = queued;
      m_tLastByte = Clock::now();
    }
  }
}

int CCommPort::SendAndWait(const std::uint8_t* data, unsigned len) {
  const std::function<void()> whileOnLine = std::exchange(m_whileOnLine, {});
  if (!m_bOpened || !m_hComm) return 0;
  // Whatever is queued before the request goes out cannot be its reply: a
  // stray byte behind the last complete reply would otherwise become the
  // first byte of this one and spoil it. The wait ends on the reply's last
  // byte, and a page that reads it and asks again at once would drop the
  // queue before such a byte is even in, so the line is first let go quiet.
  if (len > 0) {
    SettleLine();
    m_hComm->DiscardInput();
  }
  // A byte the line will not take (the adapter pulled out, the line hung up)
  // means no reply can come: the sender hears of it now rather than after
  // the whole wait.
  if (len > 0 && !m_hComm->Write(data, len, 1000)) return 0;
  // The reply cannot start before the request has crossed the line: time
  // enough for what the page put off. Replies that come meanwhile wait in
  // the queue, and the wait below starts from the clock as it stands.
  if (whileOnLine) whileOnLine();

  // The wait deliberately blocks the GUI thread without handling events: the
  // page's own timer starts only after this returns, and the notice is
  // queued, so the page sees it after its send routine has finished.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<unsigned>(m_nWaitMs));
  const auto expect = static_cast<unsigned>(m_nExpectLen);
  const Span byteTime = m_hComm->ByteTime();
  unsigned queued = 0;
  unsigned seen = 0;
  auto grewAt = Clock::now();
  for (;;) {
    const auto now = Clock::now();
    const Span step = std::clamp(Span(deadline - now), Span::zero(), Span(kWaitStep));
    // The driver counts the reply's bytes and wakes the wait on the last one
    // (up to 255 bytes), so the time it is seen is the time it came. The
    // looks are a back-stop, and all there is for longer replies.
    if (queued > seen) grewAt = now;
    const Span look = queued == 0 ? step : std::min(step, NextLook(expect - queued, byteTime, now - grewAt));
    m_hComm->WaitForInput(look, expect);
    seen = queued;
    queued = BytesWaiting();
    if (queued > seen) m_tLastByte = Clock::now();
    if (queued >= expect || Clock::now() > deadline) break;
  }
  if (queued >= expect) plat::win::PostTimer(m_hNotifyWnd, IDT_REPLY_READY);
  return static_cast<int>(len);
}

bool CCommPort::WriteByte(std::uint8_t b) {
  // A lone byte's failure is not reported; SendAndWait looks at every byte
  // of a request.
  if (m_hComm) static_cast<void>(m_hComm->WriteByte(b, 1000));
  return true;
}

unsigned CCommPort::BytesWaiting() {
  if (!m_bOpened || !m_hComm) return 0;
  return static_cast<unsigned>(m_hComm->BytesQueued());
}

unsigned CCommPort::Read(std::uint8_t* buf, unsigned max) {
  if (!m_bOpened || !m_hComm) return 0;
  unsigned queued = BytesWaiting();
  if (queued == 0) return 0;
  return static_cast<unsigned>(m_hComm->Read(buf, queued < max ? queued : max));
}
