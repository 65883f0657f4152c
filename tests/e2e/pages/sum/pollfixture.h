#pragma once
// A poll page in a main window stand-in, talking to simulated meters over a
// pseudo-terminal.

#include "pages/sum/tk63.h"
#include "pages/sum/tk6502.h"
#include "pages/sum/tk6505.h"
#include "tests/support/pages/pagehost.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pagetest {

inline instsim::Readings Basic(std::array<float, 5> v) {
  instsim::Readings r;
  r.u = v[0];
  r.i = v[1];
  r.p = v[2];
  r.f = v[3];
  r.pf = v[4];
  return r;
}

// Page: the page class; kBasic: the command of its basic request.
template <class Page, std::uint8_t kBasic>
class PagePollFixture : public ::testing::Test {
 protected:
  // A meter that answers what the page asks.
  static instsim::Profile DefaultProfile() {
    return kBasic == 0x34 ? instsim::Profile::ThreePhase() : instsim::Profile::SinglePhase();
  }

  void SetUp() override {
    ASSERT_TRUE(line.started);
    CEditEx::SetBeep([] {});
  }
  void TearDown() override {
    page.reset();
    host.reset();
    dde.reset();
    CEditEx::SetBeep({});
  }

  // Variant: the fixture's page, or a test's variant of it.
  template <class Variant = Page>
  Page& Open(int templ, int type, bool english = false, const QString& title = QStringLiteral("KMD714")) {
    page.reset();
    host.reset();
    language.reset();
    ResetState(title, type, english);
    language = std::make_unique<Language>(english);
    host = std::make_unique<Host>();
    page = MakePage<Variant>(*host, templ);
    return *page;
  }
  void Meter(int addr, instsim::Profile profile = DefaultProfile(),
             const instsim::Readings& readings = instsim::Readings()) {
    line.proto.SetProfile(addr, profile);
    line.proto.SetReadings(addr, readings);
  }
  // The page is back where the operator can press Call.
  bool Idle() const {
    return !page->IsRequestInFlight() && !page->IsCycling() && page->GetDlgItem(plat::dlg::kIdOk)->isEnabled();
  }
  void Call() { ASSERT_TRUE(Click(*page, plat::dlg::kIdOk)) << "Call is not pressable"; }
  void PollOnce() {
    Call();
    ASSERT_TRUE(WaitFor([this] { return Idle(); })) << "the poll never ended";
    // The row for the DDE window is posted as the sequence ends; let it land.
    QCoreApplication::sendPostedEvents();
  }
  void SetCycle(int start, int last, int delayMs) {
    if (!page->IsDlgButtonChecked(CPollPage::IDC_CYCLE)) {
      ASSERT_TRUE(Click(*page, CPollPage::IDC_CYCLE));
    }
    Type(*page, CPollPage::IDC_START, QString::number(start));
    Type(*page, CMeterPage::IDC_ADDR, QString::number(last));
    Type(*page, CPollPage::IDC_DELAY, QString::number(delayMs));
  }
  // Addresses of the basic requests the meters received, in order.
  std::vector<int> PolledAddresses() const {
    std::vector<int> out;
    for (const auto& e : line.sim.Log())
      if (e.direction == instsim::Direction::In && e.bytes.size() == 4 && e.bytes[2] == kBasic)
        out.push_back(e.bytes[1]);
    return out;
  }
  bool PaneEverSaid(const QString& part) const {
    for (const QString& p : host->panes)
      if (p.contains(part)) return true;
    return false;
  }
  DdeSink& Dde() {
    if (!dde) dde = std::make_unique<DdeSink>();
    return *dde;
  }

  Line line;
  std::unique_ptr<Language> language;
  std::unique_ptr<DdeSink> dde;
  std::unique_ptr<Host> host;
  std::unique_ptr<Page> page;
};

using PollFixture = PagePollFixture<tk63, 0x10>;

}  // namespace pagetest
