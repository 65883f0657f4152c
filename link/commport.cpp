#include "commport.h"

#include "link/ids.h"

#include <chrono>
#include <thread>

CCommPort g_commPort;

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
  if (!line->Open(plat::serial::DeviceForPort(port), baud, p)) return false;
  m_hComm = std::move(line);
  m_bOpened = true;
  return true;
}

bool CCommPort::Close() {
  m_hComm.reset();
  m_bOpened = false;
  return true;
}

int CCommPort::SendAndWait(const std::uint8_t* data, unsigned len) {
  if (!m_bOpened || !m_hComm) return 0;
  for (unsigned i = 0; i < len; ++i) WriteByte(data[i]);

  // The wait deliberately blocks the GUI thread without handling events: the
  // page's own timer starts only after this returns, and the notice is
  // queued, so the page sees it after its send routine has finished.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto expect = static_cast<unsigned>(m_nExpectLen);
  const auto waitMs = static_cast<unsigned>(m_nWaitMs);
  unsigned queued;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    queued = BytesWaiting();
    if (queued >= expect) break;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (static_cast<unsigned long long>(elapsed) > waitMs) break;
  }
  if (queued >= expect) plat::win::PostTimer(m_hNotifyWnd, IDT_REPLY_READY);
  return static_cast<int>(len);
}

bool CCommPort::WriteByte(std::uint8_t b) {
  if (m_hComm) m_hComm->WriteByte(b, 1000);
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
