// Requests built by the frame senders, answered by a simulated meter and
// checked the way a page's reply handler checks them.

#include "link/sumframe.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/window/msgwindow.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

// SetUp exports the simulator's device path as COM4 before opening this port number, so the two
// have to name the same port.
constexpr int kPort = 4;
constexpr int kMeter = 1;

// Counts only IDT_REPLY_READY timer notices; Exchange compares the count before and after a send
// to tell whether the port announced a complete reply.
struct Page : plat::win::MsgWindow {
  int notices = 0;
  void OnTimer(int id) override {
    if (id == IDT_REPLY_READY) ++notices;
  }
};

class SumExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    proto_.SetProfile(kMeter, instsim::Profile::Full());
    ASSERT_TRUE(sim_.Start());
    setenv("COM4", sim_.DevicePath().c_str(), 1);
    // g_commPort is global and may still be open from an earlier test, so it is closed before the
    // reopen.
    g_commPort.Close();
    ASSERT_TRUE(g_commPort.Open(kPort, 9600, 0));
    // Reply notices go to page_'s window, which is what Page::OnTimer counts.
    g_commPort.m_hNotifyWnd = page_.GetSafeHwnd();
  }
  void TearDown() override {
    g_commPort.Close();
    sim_.Stop();
    unsetenv("COM4");
  }

  // What a page's reply handler does after the notice; nothing when the reply
  // never became complete.
  std::optional<bool> Exchange(auto send, int expected) {
    g_commPort.m_nWaitMs = 3000;
    const int before = page_.notices;
    EXPECT_TRUE(send()) << "the frame did not go out";
    // Nothing waits here beyond three passes of the event loop; a notice that has not been posted
    // by then counts as no reply.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    if (page_.notices == before) return std::nullopt;
    // At most kRxBufSize bytes are taken, and IsReplyAccepted judges them against the length the
    // caller expects, e.g. 24 for the 0x10 request.
    const unsigned n = g_commPort.Read(g_appState.m_rxBuf, CAppState::kRxBufSize);
    return IsReplyAccepted(g_appState.m_rxBuf, n, static_cast<std::size_t>(expected));
  }

  // Declared before sim_, which is built from it, because members are built in declaration order.
  instsim::SumProtocol proto_;
  instsim::Simulator sim_{proto_};
  Page page_;
};

TEST_F(SumExchange, WrittenRatioIsReadBack) {
  g_appState.PutFloatLE(2.5f);
  EXPECT_EQ(Exchange([] { return SendWrite(kMeter, 0x3A, g_appState.m_outBytes); }, 4), true)
      << "write not acknowledged";
  EXPECT_EQ(Exchange([] { return SendRequest(kMeter, 0x4A, 8); }, 8), true);
  EXPECT_EQ(g_appState.GetFloat(0), 2.5f);
}

struct FaultCase {
  const char* what;
  std::optional<instsim::Fault> fault;
  std::optional<bool> accepted;  // nothing: no notice at all
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }
};

class SumExchangeFault : public SumExchange, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SumExchangeFault, PageSeesWhatTheMeterGot) {
  const FaultCase& c = GetParam();
  if (c.fault) sim_.SetFault(kMeter, 0x10, *c.fault);
  EXPECT_EQ(Exchange([] { return SendRequest(kMeter, 0x10, 24); }, 24), c.accepted) << c.what;
}

// The short case sends 20 of the 24 expected bytes, so no notice comes and Exchange gives nothing;
// names use the index because the descriptions hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, SumExchangeFault,
    ::testing::Values(FaultCase{"clean reply", std::nullopt, true},
                      FaultCase{"sum altered", instsim::Fault{instsim::FaultKind::BadCheck}, false},
                      FaultCase{"first byte not AA", instsim::Fault{instsim::FaultKind::BadHeader}, false},
                      FaultCase{"cut short", instsim::Fault{instsim::FaultKind::Short, 20}, std::nullopt}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
