#pragma once
// A patrol page in a main window stand-in, patrolling simulated meters over a
// pseudo-terminal, with its grid templates in the program folder.

#include "pages/sum/multipatrolpage.h"
#include "pages/sum/singlepatrolpage.h"
#include "print/filechoice.h"
#include "tests/support/pages/pagehost.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace pagetest {

// Readings whose values tell the meters apart: every voltage and current is
// offset by the address.
inline instsim::Readings ReadingsOf(int addr) {
  instsim::Readings r;
  for (std::size_t i = 0; i < r.threePhase.size(); ++i) r.threePhase[i] += static_cast<float>(addr);
  r.u = 200.0f + static_cast<float>(addr);
  r.i = 1.5f + static_cast<float>(addr);
  return r;
}

// "HH:MM:SS", with the address and a colon ahead of it when one is given.
inline bool IsTimeText(const QString& text, int addr = -1) {
  const QString prefix = addr < 0 ? QString() : QString::number(addr) + u':';
  static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
  return text.startsWith(prefix) && time.match(text.mid(prefix.size())).hasMatch();
}

// Everything a patrol test needs, usable as a fixture or on its own.
template <class Page>
class PatrolKit {
 public:
  void SetUpKit() {
    ASSERT_TRUE(line.started);
    CEditEx::SetBeep([] {});
    for (const char* name : {"mxj.mod", "xj.mod", "xj1.mod"}) CopyTemplate(QString::fromLatin1(name));
    g_appState.m_bUnsaved = 0;
    g_appState.m_nPrintSheet = 0;
  }
  void TearDownKit() {
    page.reset();
    host.reset();
    SetFileChooser({});
    CEditEx::SetBeep({});
    g_appState.m_bUnsaved = 0;
  }

  Page& Open(int templ, int type, bool english = false, const QString& title = QStringLiteral("6502")) {
    page.reset();
    host.reset();
    language.reset();
    ResetState(title, type, english);
    language = std::make_unique<Language>(english);
    host = std::make_unique<Host>();
    page = MakePage<Page>(*host, templ);
    return *page;
  }
  void Meter(int addr, instsim::Profile profile = instsim::Profile::ThreePhase()) {
    line.proto.SetProfile(addr, profile);
    line.proto.SetReadings(addr, ReadingsOf(addr));
  }
  void Press() { ASSERT_TRUE(Click(*page, plat::dlg::kIdOk)) << "the patrol button is not pressable"; }
  // Presses Stop and waits until the page is idle again.
  void StopPatrol() {
    ASSERT_TRUE(page->IsPatrolling());
    Press();
    ASSERT_TRUE(WaitFor([this] { return Idle(); })) << "the patrol never ended";
  }
  bool Idle() const {
    return !page->IsPatrolling() && !page->IsRequestInFlight() && page->GetDlgItem(plat::dlg::kIdOk)->isEnabled();
  }
  // Runs the page until n requests went out and the page has taken the reply
  // (or the time-out) of the last one. With a delay of some 100 ms the next
  // request is not out yet when this returns.
  void WaitForReplies(std::size_t n) {
    ASSERT_TRUE(WaitFor([this, n] { return line.sim.RequestCount() >= n && !page->IsRequestInFlight(); }))
        << line.sim.RequestCount() << " of " << n << " requests";
  }
  // Addresses of the requests on the wire, in order.
  std::vector<int> PolledAddresses() const {
    std::vector<int> out;
    for (const auto& e : line.sim.Log())
      if (e.direction == instsim::Direction::In && e.bytes.size() == 4) out.push_back(e.bytes[1]);
    return out;
  }
  bool PaneEverSaid(const QString& text) const { return host->panes.contains(text); }
  // The texts of a row of a sheet, columns 1..cols.
  QStringList RowOf(int sheet, int row, int cols) const {
    QStringList out;
    const plat::sheet::Sheet& s = page->m_grid.Book().SheetAt(sheet);
    for (int c = 1; c <= cols; ++c) out << s.Text(c, row);
    return out;
  }
  void ChooseFiles(std::optional<QString> path) {
    SetFileChooser([path, this](const FileDialogCall& call, QWidget*) {
      asked.push_back(call);
      return path;
    });
  }

  Line line;
  std::unique_ptr<Language> language;
  std::unique_ptr<Host> host;
  std::unique_ptr<Page> page;
  std::vector<FileDialogCall> asked;
};

template <class Page>
class PatrolFixture : public ::testing::Test, public PatrolKit<Page> {
 protected:
  void SetUp() override { this->SetUpKit(); }
  void TearDown() override { this->TearDownKit(); }
};

}  // namespace pagetest
