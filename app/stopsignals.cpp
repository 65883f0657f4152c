#include "app/stopsignals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace lifecycle {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler writes into g_writeEnd and touches nothing else; the GUI thread
// reads g_readEnd.
std::atomic<int> g_writeEnd{-1};
int g_readEnd = -1;
std::array<struct sigaction, kStopSignals.size()> g_previous{};
std::array<bool, kStopSignals.size()> g_caught{};

void OnStopSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // A full socket already holds a request; the byte is not missed.
  [[maybe_unused]] const ssize_t written = ::write(g_writeEnd.load(), &byte, 1);
  errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
  if (g_writeEnd.load() >= 0) return;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) {
    qWarning("stop signals: no socket pair, a shutdown ends the program without saving its settings");
    return;
  }
  g_writeEnd.store(pair[0]);
  g_readEnd = pair[1];
  m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
  m_notifier->setEnabled(false);
  connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::OnReadable);

  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    struct sigaction previous {};
    if (::sigaction(kStopSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    g_caught[i] = ::sigaction(kStopSignals[i], &action, &g_previous[i]) == 0;
  }
}

StopSignals::~StopSignals() { Release(); }

void StopSignals::Listen(std::function<void()> onStop) {
  m_onStop = std::move(onStop);
  if (m_notifier) m_notifier->setEnabled(true);
}

void StopSignals::OnReadable() {
  char bytes[16];
  while (::read(g_readEnd, bytes, sizeof bytes) > 0) {
  }
  const std::function<void()> onStop = std::move(m_onStop);
  Release();
  if (onStop) onStop();
}

void StopSignals::Release() {
  if (!m_notifier) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (g_caught[i]) ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
    g_caught[i] = false;
  }
  // The notifier goes before its socket does.
  m_notifier->setEnabled(false);
  m_notifier->deleteLater();
  m_notifier = nullptr;
  // A handler still running on another thread finds no descriptor rather
  // than one that a later open got.
  ::close(g_writeEnd.exchange(-1));
  ::close(g_readEnd);
  g_readEnd = -1;
}

}  // namespace lifecycle
