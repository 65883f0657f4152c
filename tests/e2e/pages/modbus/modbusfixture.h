#pragma once
// The panel meters' pages in a main window stand-in, talking to simulated
// panel meters over a pseudo-terminal.

#include "instsim/panelmeter.h"
#include "pages/modbus/km2101.h"
#include "pages/modbus/km2101s.h"
#include "pages/modbus/km2102.h"
#include "pages/modbus/km2102s.h"
#include "pages/modbus/km2103.h"
#include "pages/modbus/km2103s.h"
#include "tests/support/pages/pagehost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace pagetest {

// Panel meters that read with 0x03 and write with 0x16; a test may have every
// request refused with an exception code, or every read answered with a byte
// count of its own under a right CRC.
class PanelLine : public instsim::ModbusProtocol {
 public:
  PanelLine() : ModbusProtocol(instsim::PanelMeterFunctions()) {}
  instsim::Verdict Examine(std::span<const std::uint8_t> pending) override {
    instsim::Verdict v = ModbusProtocol::Examine(pending);
    if (v.kind != instsim::Verdict::Kind::Answer || !v.reply) return v;
    const int code = refuseWith.load();
    if (code != 0) {
      v.reply = Exception(v.unit, static_cast<std::uint8_t>(v.function), static_cast<std::uint8_t>(code));
    } else if (const int count = byteCount.load(); count >= 0 && v.function == 0x03 && v.reply->size() > 5) {
      instsim::Bytes& r = *v.reply;
      r[2] = static_cast<std::uint8_t>(count);
      r.resize(r.size() - 2);
      AppendCrc(r);
    }
    return v;
  }
  std::atomic<int> refuseWith{0};
  std::atomic<int> byteCount{-1};  // -1: the count of the data sent
};

using ModbusLine = LineOf<PanelLine>;

template <class Page>
class ModbusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.started);
    CEditEx::SetBeep([] {});
    // Record files are named to the second and appended to: an earlier
    // test's file must not pass for this one's.
    for (const QString& f : QDir::current().entryList({QStringLiteral("*.txt")}, QDir::Files)) QFile::remove(f);
  }
  void TearDown() override {
    page.reset();
    host.reset();
    dde.reset();
    CEditEx::SetBeep({});
  }

  // The page of the model as the frame opens it: key, title and type code.
  Page& Open(int templ, const QString& model, int type, bool english = false, const QString& title = QString()) {
    page.reset();
    host.reset();
    language.reset();
    ResetState(title.isEmpty() ? model : title, type, english);
    g_appState.m_strModel = model;
    language = std::make_unique<Language>(english);
    host = std::make_unique<Host>();
    page = MakePage<Page>(*host, templ);
    return *page;
  }
  void Meter(int addr, const instsim::PanelReadings& r = {}) { instsim::AddSinglePhasePanel(line.proto, addr, r); }
  void Meter3(int addr, const instsim::ThreePhaseReadings& r = {}) { instsim::AddThreePhasePanel(line.proto, addr, r); }
  // The line speaks the old protocol from now on: its meters count 32-bit values.
  void OldMeter(int addr, int values = 18) {
    line.proto.SetFunctions(instsim::OldPanelMeterFunctions());
    instsim::AddOldPanel(line.proto, addr, values);
  }
  bool Idle() const { return !page->IsRequestInFlight() && page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }
  void Press() { ASSERT_TRUE(Click(*page, plat::dlg::kIdOk)) << "the button is not pressable"; }
  void RunOnce() {
    Press();
    ASSERT_TRUE(WaitFor([this] { return Idle(); }, 20000)) << "the sequence never ended";
    // The row for the DDE window is posted as the sequence ends; let it land.
    QCoreApplication::sendPostedEvents();
  }
  // The registers the meters were asked to read, in order.
  std::vector<int> ReadRegisters() const {
    std::vector<int> out;
    for (const auto& e : line.sim.Log())
      if (e.direction == instsim::Direction::In && e.bytes.size() == 8 && e.bytes[1] == 0x03)
        out.push_back(e.bytes[2] << 8 | e.bytes[3]);
    return out;
  }
  // The addresses of the first read of each sequence with the register.
  std::vector<int> AddressesAsked(int reg) const {
    std::vector<int> out;
    for (const auto& e : line.sim.Log())
      if (e.direction == instsim::Direction::In && e.bytes.size() == 8 && (e.bytes[2] << 8 | e.bytes[3]) == reg)
        out.push_back(e.bytes[0]);
    return out;
  }
  bool PaneEverSaid(const QString& text) const { return host->panes.contains(text); }
  DdeSink& Dde() {
    if (!dde) dde = std::make_unique<DdeSink>();
    return *dde;
  }

  ModbusLine line;
  std::unique_ptr<Language> language;
  std::unique_ptr<DdeSink> dde;
  std::unique_ptr<Host> host;
  std::unique_ptr<Page> page;
};

}  // namespace pagetest
