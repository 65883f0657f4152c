#pragma once
// The bench as the verification window sees it: transducers on a
// pseudo-terminal as port 1, the calibrator on another as port 2, the
// readings template in a program folder of the test's own, settings that
// start empty, and a way to run the poll loop until something has happened.

#include "calbench/frm_jd.h"
#include "calbench/module1.h"
#include "instsim/calibrator.h"
#include "instsim/simulator.h"
#include "instsim/transducer.h"
#include "platform/filedialog/filedialog.h"
#include "platform/sheet/workbook.h"
#include "platform/sheetview/sheetgrid.h"
#include "tests/support/common/boxrecorder.h"
#include "tests/support/common/waitfor.h"
#include "tests/support/paths/buildpath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace benchtest {

using testsupport::WaitFor;

inline QByteArray Hex(std::initializer_list<int> bytes) {
  QByteArray a;
  for (int v : bytes) a.append(static_cast<char>(v));
  return a;
}

inline QByteArray ToQt(const instsim::Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// Readings that tell the addresses apart: U = 220 + address.
inline instsim::TransducerReadings ReadingsOf(int address) {
  instsim::TransducerReadings r;
  r.block[0] = 220.0f + static_cast<float>(address);
  return r;
}

// The grid shows the cell's text whole: a text wider than the cell less the
// style's margins is drawn cut short, with an ellipsis.
inline bool ShownWhole(const plat::sheetview::SheetGrid& grid, int col, int row) {
  QTableView* view = grid.View();
  const QModelIndex at = view->model()->index(row - 1, col - 1);
  const QVariant font = at.data(Qt::FontRole);
  const QFontMetricsF fm(font.isValid() ? font.value<QFont>() : view->font());
  const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  return fm.horizontalAdvance(at.data(Qt::DisplayRole).toString()) <= view->visualRect(at).width() - margins;
}

// Answers every file dialog with the next path and records what it was asked.
class Dialogs {
 public:
  Dialogs() {
    plat::filedlg::SetChooser([this](const plat::filedlg::Request& r, QWidget*) -> std::optional<QString> {
      requests.push_back(r);
      if (answers.empty()) return std::nullopt;
      QString a = answers.front();
      answers.erase(answers.begin());
      if (a.isEmpty()) return std::nullopt;
      return a;
    });
  }
  ~Dialogs() { plat::filedlg::SetChooser({}); }
  std::vector<QString> answers;  // "" cancels
  std::vector<plat::filedlg::Request> requests;
};

inline void ClearSettings() {
  QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("winreg"), QStringLiteral("HKEY_CURRENT_USER"))
      .clear();
}

class Bench : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(meterSim.Start());
    ASSERT_TRUE(sourceSim.Start());
    setenv("COM1", meterSim.DevicePath().c_str(), 1);
    setenv("COM2", sourceSim.DevicePath().c_str(), 1);
    for (int a = 1; a <= 3; ++a) meter.AddMeter(a, ReadingsOf(a));
    programDir = QDir::current().filePath(QStringLiteral("program"));
    QDir(programDir).removeRecursively();
    QDir().mkpath(programDir);
    ASSERT_TRUE(QFile::copy(testsupport::InBuild(MH_CALBENCH_DIR "/jdd.vts"), programDir + QStringLiteral("/jdd.vts")));
    ClearSettings();
    Open();
  }

  void TearDown() override {
    if (window) {
      window->Command2[0]->setEnabled(true);
      Module1::polling = false;
      window.reset();
    }
    unsetenv("COM1");
    unsetenv("COM2");
    Module1::rx_data.clear();
  }

  // A window as the program opens it, on port 1 at 9600 baud with no delay.
  void Open() {
    window = std::make_unique<Frm_jd>(programDir);
    window->Combo3->setCurrentIndex(0);
    window->Combo2->setCurrentIndex(1);
    window->Combo1->setCurrentText(QStringLiteral("9600"));
    window->Text1->setText(QStringLiteral("0"));
    window->show();
  }

  // The readings sheets for the address range, as "确定" sets them up.
  void SetUpAddresses(int first, int last) {
    window->Text3[0]->setText(QString::number(first));
    window->Text3[1]->setText(QString::number(last));
    window->Command1[5]->click();
  }

  // Starts the poll loop and stops it once done() holds (or after the
  // patience); returns whether done() held.
  bool PollUntil(const std::function<bool()>& done, int patienceMs = 30000) {
    bool reached = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!window->Polling()) return;
      reached = done();
      if (reached || std::chrono::steady_clock::now() > deadline) {
        watch.stop();
        window->Command2[0]->click();
      }
    });
    watch.start();
    window->Command2[0]->click();  // runs the loop until the stop click
    watch.stop();
    return reached;
  }

  // Presses 检测 where it must start no loop; true when a loop ran all the
  // same (it is stopped again).
  bool PollStartsALoop() {
    bool ran = false;
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&] {
      if (!window->Polling()) return;
      ran = true;
      window->Command2[0]->click();
    });
    stop.start(300);
    window->Command2[0]->click();
    return ran;
  }

  QString Cell(int sheet, int col, int row) const { return window->Book2.SheetAt(sheet).Text(col, row); }

  // The requests the transducer line received, in order.
  std::vector<QByteArray> Requests() const {
    std::vector<QByteArray> out;
    for (const auto& e : meterSim.Log())
      if (e.direction == instsim::Direction::In) out.push_back(ToQt(e.bytes));
    return out;
  }

  instsim::TransducerProtocol meter;
  instsim::Simulator meterSim{meter};
  instsim::CalibratorProtocol source;
  instsim::Simulator sourceSim{source};
  QString programDir;
  std::unique_ptr<Frm_jd> window;
};

}  // namespace benchtest
