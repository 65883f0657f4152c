#pragma once
// A harmonic or waveform page in a main window stand-in, talking to a
// simulated meter over a pseudo-terminal.

#include "pages/common/pollpage.h"
#include "tests/support/pages/pagehost.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace pagetest {

template <class Page>
class WaveFixture : public ::testing::Test {
 protected:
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

  Page& Open(int templ, const char* model, int type, bool english = false) {
    page.reset();
    host.reset();
    language.reset();
    ResetState(QString::fromUtf8(model), type, english);
    language = std::make_unique<Language>(english);
    host = std::make_unique<Host>();
    page = MakePage<Page>(*host, templ);
    return *page;
  }
  void Meter(instsim::Profile profile, const instsim::Readings& readings) {
    line.proto.SetProfile(1, std::move(profile));
    line.proto.SetReadings(1, readings);
  }
  void Press(int id) { ASSERT_TRUE(Click(*page, id)) << "button " << id << " is not pressable"; }
  // Presses the button and waits until the page is idle again.
  void Run(int id) {
    Press(id);
    ASSERT_TRUE(WaitFor([this] { return !page->IsBusy(); })) << "the read of button " << id << " never ended";
    QCoreApplication::sendPostedEvents();
  }
  bool PaneEverSaid(const QString& part) const {
    for (const QString& p : host->panes)
      if (p.contains(part)) return true;
    return false;
  }
  // The command bytes of the requests the meter received, in order.
  std::vector<int> Commands() const {
    std::vector<int> out;
    for (const auto& e : line.sim.Log())
      if (e.direction == instsim::Direction::In && e.bytes.size() >= 3) out.push_back(e.bytes[2]);
    return out;
  }
  bool Enabled(int id) const { return page->GetDlgItem(id)->isEnabled(); }
  QString Label(int id) const { return page->GetDlgItemText(id); }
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

// A reply payload from byte 3 on, as the simulator sends it in place of the
// computed one: a mode byte and 16-bit samples, most significant byte first.
inline instsim::Bytes SamplePayload(std::uint8_t mode, const std::vector<int>& samples, std::size_t size) {
  instsim::Bytes p(size, 0);
  p[0] = mode;
  for (std::size_t j = 0; j < samples.size(); ++j) {
    p[1 + 2 * j] = static_cast<std::uint8_t>((samples[j] >> 8) & 0xFF);
    p[2 + 2 * j] = static_cast<std::uint8_t>(samples[j] & 0xFF);
  }
  return p;
}

}  // namespace pagetest
