// The harmonics window against the transducer simulator: the four reads on
// the wire, where each value lands in the grid and the charts, what the
// operator is told when a read fails, the Excel export, and the charts'
// filters, tooltips and style files as the window drives them.

#include "calbench/frm_xb.h"
#include "platform/chartctl/chartcontrol.h"
#include "platform/filedialog/filedialog.h"
#include "platform/sheetview/sheetgrid.h"
#include "tests/e2e/calbench/benchfixture.h"
#include "tests/support/paths/buildpath.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QFileInfo>
#include <QDir>
#include <QTimer>

#include <cmath>

namespace benchtest {
namespace {

using instsim::TransducerSpectrum;
using plat::chartctl::ChartControl;

// The spectrum the cases below read back.
TransducerSpectrum Spectrum() {
  TransducerSpectrum s = TransducerSpectrum::Typical();
  // The waveform samples are stored as raw integers: this voltage sample 2205 is expected as 220.5
  // both in cell B25 and at wave chart point 0, while the current sample -1234 below is expected
  // as -1.234 in B47 but as -1234 on the chart.
  s.voltageWave[0] = 2205;
  // Indices 126 and 127 are expected as "126" and "127" in B46 and C46, so these two samples share
  // row 46 of the grid.
  s.voltageWave[126] = 1260;
  s.voltageWave[127] = 1270;
  // Index 16 repeats the values of index 0, so the tooltip test finds 220.5 and -1234 at wave
  // point 16, the point labelled "17".
  s.voltageWave[16] = 2205;
  s.currentWave[0] = -1234;
  s.currentWave[16] = -1234;
  s.voltagePercent[0] = 4.5f;      // element 1: the total
  s.voltagePercent[2] = 3.14159f;  // element 3: cell 1 (C2)
  s.voltagePercent[3] = 100.0f;    // element 4: D2
  s.voltagePercent[4] = 0.0f;      // element 5: E2
  s.voltagePercent[50] = 51.5f;    // element 51: F11
  s.currentPercent[0] = 2.25f;
  s.currentPercent[50] = 7.0f;  // F22
  // Read only when 绝对值 is chosen; the wire test expects F11 to show "9.75" after its absolute
  // read, in place of the 51.50 the percent table left there.
  s.voltageAbsolute[50] = 9.75f;
  return s;
}

// Each test starts with the meter at address 1 serving Spectrum(), a harmonics window open over
// the main window, and an empty request log.
class Harmonics : public Bench {
 protected:
  void SetUp() override {
    Bench::SetUp();
    // The spectrum is set before Open so the window's first read already gets it.
    meter.SetSpectrum(1, Spectrum());
    // The harmonics window reads the meter address from the main window's field, so it must hold
    // "1" before any read.
    window->Text3[0]->setText(QStringLiteral("1"));
    Open();
    // Clearing after Open keeps traffic from opening the window out of Requests(), so the counts
    // in the tests are the window's reads alone.
    meterSim.ClearLog();
  }
  void TearDown() override {
    // The harmonics window has the main window as its Qt parent; deleting it here, before the base
    // teardown, removes it while that parent still exists.
    xb.reset();
    // Drops the chooser a test installed, whose lambda captures that test's locals by reference
    // and must not be called after they are gone.
    plat::filedlg::SetChooser({});
    Bench::TearDown();
  }
  // Resetting first means a second Open builds a new window, which loads its saved chart styles
  // again; the style test relies on this.
  void Open() {
    xb.reset();
    xb = std::make_unique<Frm_xb>(*window, window.get());
    xb->show();
  }
  // Takes a one-letter column and a row number, e.g. "F11" gives column 6, row 11, read from sheet
  // 1 of the grid.
  QString Cell(const char* ref) const {
    const int col = ref[0] - 'A' + 1;
    return xb->Book1.SheetAt(1).Text(col, QString::fromLatin1(ref + 1).toInt());
  }
  ChartControl* Bars() const { return xb->Chart1[Frm_xb::kBars]; }
  ChartControl* Wave() const { return xb->Chart1[Frm_xb::kWave]; }
  // The click returns only after the four reads finish, so callers check cells at once; a
  // successful read shows no message box.
  void Read() {
    testsupport::BoxRecorder boxes;
    xb->Command1->click();
    ASSERT_TRUE(boxes.calls.empty()) << boxes.LastText().toStdString();
  }

  std::unique_ptr<Frm_xb> xb;
};

TEST_F(Harmonics, TheFourReadsGoOutAsTheWireVectorsForEitherTableKind) {
  struct Case {
    const char* name;
    bool absolute;
    QByteArray third, fourth;
  };
  const Case cases[] = {
      {"百分比", false, Hex({0x01, 0x03, 0x20, 0x00, 0x00, 0x66, 0xCE, 0x20}),
       Hex({0x01, 0x03, 0x23, 0x00, 0x00, 0x66, 0xCE, 0x64})},
      {"绝对值", true, Hex({0x01, 0x03, 0x21, 0x00, 0x00, 0x66, 0xCF, 0xDC}),
       Hex({0x01, 0x03, 0x24, 0x00, 0x00, 0x66, 0xCF, 0x10})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    meterSim.ClearLog();
    // Option2[0] picks the 百分比 table and Option2[1] the 绝对值 one; the same window is reused, so
    // each case overwrites the previous table.
    xb->Option2[c.absolute ? 1 : 0]->setChecked(true);
    Read();
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 4u);
    // The first two requests are the same for either kind; only the third and fourth change with
    // the chosen table.
    EXPECT_EQ(sent[0], Hex({0x01, 0x03, 0x22, 0x00, 0x00, 0x80, 0x4E, 0x12}));
    EXPECT_EQ(sent[1], Hex({0x01, 0x03, 0x25, 0x00, 0x00, 0x80, 0x4F, 0x66}));
    EXPECT_EQ(sent[2], c.third);
    EXPECT_EQ(sent[3], c.fourth);
  }
  // The loop ends with the absolute case, so F11 now holds voltageAbsolute[50] rather than
  // voltagePercent[50].
  EXPECT_EQ(Cell("F11"), QStringLiteral("9.75")) << "the absolute table did not replace the percent one";
  // The port is closed again once the read ends.
  EXPECT_FALSE(xb->xb.Comm1.PortOpen());
}

TEST_F(Harmonics, EachValueLandsInItsCellAndChartPoint) {
  Read();
  struct Case {
    const char* cell;
    const char* text;
  };
  const Case cells[] = {
      {"B25", "220.5"},         {"B47", "-1.234"}, {"C46", "127"},  {"B46", "126"},
      {"C2", "3.142"},          {"D2", "100.00"},  {"E2", "0.00"},  {"F11", "51.50"},
      {"F22", "7.00"},          {"B12", "4.50"},   {"B23", "2.25"}, {"A1", "1~~50次谐波数据 "},
      {"A47", "电流波形数据A"},
  };
  // Texts are compared exactly, formatting included: 3.14159 must show as "3.142", 100 as
  // "100.00", and A1 keeps its trailing space.
  for (const Case& c : cells) EXPECT_EQ(Cell(c.cell), QString::fromUtf8(c.text)) << c.cell;
  // Element 2 of the percent array is read but never written to the grid.
  EXPECT_TRUE(Cell("B2").isEmpty()) << "element 2 was written into the grid";

  EXPECT_FLOAT_EQ(Wave()->Value(0, 0), 220.5f);
  EXPECT_FLOAT_EQ(Wave()->Value(1, 0), -1234.0f);
  EXPECT_FLOAT_EQ(Bars()->Value(0, 0), 4.5f);
  // The bar holds 3.142, the value as the grid shows it, not the 3.14159 the meter sent.
  EXPECT_FLOAT_EQ(Bars()->Value(0, 2), 3.142f);  // element 3 at the bar labelled "3"
  EXPECT_EQ(Bars()->PointLabel(2), QStringLiteral("3"));
  EXPECT_FLOAT_EQ(Bars()->Value(0, 50), 51.5f);
  EXPECT_FLOAT_EQ(Bars()->Value(1, 50), 7.0f);
  // Point 1 carries no element, so it stays at 0 even though element 2 exists in the data.
  EXPECT_FLOAT_EQ(Bars()->Value(0, 1), 0.0f) << "point 1 holds no element";
}

// The supply of the simulated bench carries the 3rd and 5th order: the
// operator finds them at the bars labelled 3 and 5, among the odd orders.
TEST_F(Harmonics, TheSimulatedSupplysOrdersStandAtTheBarsOfTheirLabels) {
  meter.SetSpectrum(1, TransducerSpectrum::Typical());
  Read();
  auto bar = [&](const char* label) {
    for (int p = 0; p < Bars()->Points(); ++p)
      if (Bars()->PointLabel(p) == QString::fromLatin1(label)) return p;
    return -1;
  };
  struct Order {
    const char* label;
    float percent;
  };
  // Orders 4, 6 and 7 are expected at 0, so only the bars labelled 3 and 5 carry the supply's
  // harmonics.
  const Order orders[] = {{"3", 3.0f}, {"5", 1.5f}, {"4", 0.0f}, {"6", 0.0f}, {"7", 0.0f}};
  // bar() returns -1 when no point has the label.
  for (const Order& o : orders) EXPECT_FLOAT_EQ(Bars()->Value(0, bar(o.label)), o.percent) << "order " << o.label;
  // Row 2 runs through consecutive orders from column C: C is order 3, so E is order 5.
  EXPECT_EQ(Cell("C2"), QStringLiteral("3.00")) << "the grid's first harmonic cell, the bar labelled 3";
  EXPECT_EQ(Cell("E2"), QStringLiteral("1.50"));

  // After the 奇次 filter the odd-order bars must stay among the visible points.
  xb->Option1[1]->click();  // 奇次
  const std::vector<int> shown = Bars()->VisiblePoints();
  for (const char* odd : {"3", "5"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), bar(odd)), shown.end()) << "奇次 hides order " << odd;
}

// The operator picks the curves of the waveform chart, before and after a read.
TEST_F(Harmonics, TheWaveformsValueAxisCoversTheCurvesShown) {
  meter.SetSpectrum(1, TransducerSpectrum::Typical());  // about 311 V and 7071 mA at the peaks
  Read();
  // The steps run in order and each starts from the checkbox state the previous one left;
  // Check2[0] is 电压 and Check2[1] is 电流.
  struct Step {
    const char* name;
    int click;     // the Check2 box clicked, -1: 召测谐波 again
    double least;  // the axis reaches at least this far both ways
    double most;   // and no further than this
  };
  // With 电流 hidden the axis must fit the voltage peak of about 311 V, from at least ±311 to at
  // most ±500; with 电流 shown it must span about 7071, capped at ±10000.
  const Step steps[] = {
      {"电流 unchecked", 1, 311, 500},       {"电流 checked again", 1, 7071, 10000},
      {"电压 unchecked", 0, 7071, 10000},    {"电压 checked again", 0, 7071, 10000},
      {"电流 unchecked again", 1, 311, 500}, {"read again with only 电压", -1, 311, 500},
  };
  // The last step reads again with only 电压 checked; the new data must not widen the axis back to
  // the hidden current curve.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.click < 0)
      Read();
    else
      xb->Check2[static_cast<std::size_t>(s.click)]->click();
    // AxisRange(0) gives the value axis as a low and high pair.
    const auto [lo, hi] = Wave()->AxisRange(0);
    EXPECT_LE(lo, -s.least);
    EXPECT_GE(hi, s.least);
    EXPECT_GE(lo, -s.most) << "the axis still spans a curve that is not shown";
    EXPECT_LE(hi, s.most) << "the axis still spans a curve that is not shown";
  }
}

// The orders up to 50 in columns F and the samples in G, without scrolling
// sideways; a value cut short would show an ellipsis instead of its digits.
TEST_F(Harmonics, TheGridShowsColumnsAToGWithEveryValueWhole) {
  Read();
  QTableView* view = xb->Book1Grid->View();
  // Column G (index 6) has no width until the grid has laid out the read's data, so the test waits
  // up to 2 s for it.
  ASSERT_TRUE(WaitFor([&] { return view->columnWidth(6) > 0; }, 2000));
  // Processing pending events lets the layout settle before positions and widths are measured.
  QApplication::processEvents();
  EXPECT_LE(view->columnViewportPosition(6) + view->columnWidth(6), view->viewport()->width())
      << "column G ends beyond the grid's edge";
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);

  const plat::sheet::Sheet& sheet = xb->Book1.SheetAt(1);
  const auto whole = [&](int col, int row) { return ShownWhole(*xb->Book1Grid, col, row); };
  int values = 0;
  // Rows 1 to 68 and columns B to G (2 to 7) hold the values; empty cells are skipped and only
  // filled ones are checked.
  for (int row = 1; row <= 68; ++row)
    for (int col = 2; col <= 7; ++col) {
      if (sheet.Text(col, row).isEmpty()) continue;
      ++values;
      EXPECT_TRUE(whole(col, row)) << sheet.Text(col, row).toStdString() << " is cut in column " << col;
    }
  // The bound counts 49 harmonic cells (elements 3 to 51) and 128 samples for each of voltage and
  // current, plus more.
  EXPECT_GT(values, 2 * 49 + 2 * 128) << "the read left cells empty";
  // Column A holds the labels of the blocks at rows 1, 2, 13 and 24, which must also show whole.
  for (int row : {1, 2, 13, 24}) EXPECT_TRUE(whole(1, row)) << sheet.Text(1, row).toStdString() << " is cut";
}

TEST_F(Harmonics, AFailedReadShowsWhyAndReadsNothingFurther) {
  struct Case {
    const char* name;
    const char* address;
    bool crcFault;
    const char* message;
    std::size_t requests;
  };
  // A CRC fault or a silent address stops the read after its first request; an address that is no
  // whole number in byte range is refused before anything is sent.
  const Case cases[] = {
      {"CRC spoiled", "1", true, "CRC校验错!\n\r", 1},
      {"silent meter", "9", false, "通讯超时！", 1},
      {"letters for an address", "abc", false, Module1::kTypeMismatch, 0},
      {"address above a byte", "300", false, Module1::kOverflow, 0},
      {"a fraction for an address", "1.5", false, "仪表地址应为整数！", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    meterSim.ClearLog();
    window->Text3[0]->setText(QString::fromUtf8(c.address));
    // The fault stays on address 1, but the later cases use other addresses, so it does not reach
    // them.
    if (c.crcFault) meterSim.SetFault(1, 0x03, {instsim::FaultKind::BadCheck});
    testsupport::BoxRecorder boxes;
    xb->Command1->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(Requests().size(), c.requests);
    // No read in this test ever succeeded, so an empty B25 shows that nothing from the failed read
    // reached the grid.
    EXPECT_TRUE(Cell("B25").isEmpty());
    EXPECT_FALSE(xb->xb.Comm1.PortOpen());
    // The read button is enabled again after each failure, so the next case can click it.
    EXPECT_TRUE(xb->Command1->isEnabled());
  }
}

TEST_F(Harmonics, TheGridGoesToExcelAndEveryOutcomeIsToldButACancel) {
  Read();
  struct Case {
    const char* name;
    // std::nullopt stands for a dialog the operator cancelled.
    std::optional<QString> chosen;
    const char* message;  // "" for none
  };
  const QString good = QDir::current().filePath(QStringLiteral("h.xlsx"));
  const Case cases[] = {
      {"written", good, "导出谐波数据成功！"},
      {"cancelled", std::nullopt, ""},
      {"no such folder", QDir::current().filePath(QStringLiteral("missing/h.xlsx")), "导出谐波数据失败！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<plat::filedlg::Request> asked;
    // Installed anew for each case; the lambda records every request and answers with that case's
    // choice.
    plat::filedlg::SetChooser([&](const plat::filedlg::Request& r, QWidget*) {
      asked.push_back(r);
      return c.chosen;
    });
    testsupport::BoxRecorder boxes;
    xb->Command3->click();
    ASSERT_EQ(asked.size(), 1u);
    // A save dialog, not an open one, and its proposed name is 谐波数据 followed by twelve digits in
    // parentheses.
    EXPECT_FALSE(asked[0].open);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^谐波数据\\(\\d{12}\\)$")).match(asked[0].fileName).hasMatch())
        << asked[0].fileName.toStdString();
    if (*c.message) {
      ASSERT_EQ(boxes.calls.size(), 1u);
      EXPECT_EQ(boxes.calls[0].text, QString::fromUtf8(c.message));
    } else {
      EXPECT_TRUE(boxes.calls.empty());
    }
  }
  // The file written by the first case is still there and not empty after the later cases.
  EXPECT_GT(QFileInfo(good).size(), 0);
}

TEST_F(Harmonics, WhileAReadWaitsNothingElseStartsAndTheWindowStays) {
  // Each read reply comes 400 ms late, so the 150 ms timer below fires while the first read is
  // still waiting, from inside the click.
  meterSim.SetFault(1, 0x03, {instsim::FaultKind::Late, 0, 400});
  bool checked = false;
  QTimer::singleShot(150, [&] {
    checked = true;
    EXPECT_TRUE(xb->Busy());
    EXPECT_FALSE(xb->Command1->isEnabled());
    EXPECT_FALSE(xb->Command2->isEnabled());
    EXPECT_FALSE(xb->Command3->isEnabled());
    // Both close() and reject() are tried; neither may end the window during a read.
    xb->close();
    xb->reject();
    EXPECT_TRUE(xb->isVisible()) << "the window closed under a running read";
  });
  Read();
  EXPECT_TRUE(checked);
  // The interrupted attempts to close do not cut the read short: all four requests still go out.
  EXPECT_EQ(Requests().size(), 4u);
  // Even when idle, closing from the title bar is refused; only Command2 (返回) hides the window.
  xb->close();
  EXPECT_TRUE(xb->isVisible()) << "closed from the title bar; 返回 is the way out";
  xb->Command2->click();
  EXPECT_FALSE(xb->isVisible());
}

TEST_F(Harmonics, TooltipsNameThePointUnderTheMouseAndTheFilterHidesOrders) {
  Read();
  // The total bar: its label "总 " reads as 0.
  xb->ShowTipAt(Frm_xb::kBars, 0);
  EXPECT_TRUE(Bars()->toolTip().startsWith(QStringLiteral("0次: 电压("))) << Bars()->toolTip().toStdString();

  // With 奇次 shown, point 5 (labelled "6") is hidden, so a tip there must leave the previous
  // tooltip untouched.
  xb->Option1[1]->click();  // 奇次
  const QString before = Bars()->toolTip();
  xb->ShowTipAt(Frm_xb::kBars, 5);
  EXPECT_EQ(Bars()->toolTip(), before);
  // Under 偶次 the same point is shown and its tip names order 6.
  xb->Option1[2]->click();  // 偶次
  xb->ShowTipAt(Frm_xb::kBars, 5);
  EXPECT_TRUE(Bars()->toolTip().startsWith(QStringLiteral("6次: 电压("))) << Bars()->toolTip().toStdString();
  // The first visible point is 1, not the total at point 0.
  EXPECT_EQ(Bars()->VisiblePoints().front(), 1) << "偶次 still shows the total";

  // The waveform through the mouse: find the pixel of point 16 (label "17").
  const int y = Wave()->height() / 2;
  int x = 0;
  while (x < Wave()->width() && std::floor(Wave()->PixelToGraph(0, QPoint(x, y)).x() - 1) != 16) ++x;
  // No pixel maps to point 16 if the scan reaches the chart's width.
  ASSERT_LT(x, Wave()->width());
  QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Wave()->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Wave(), &move);
  // Point 16 carries the values Spectrum() put at index 16.
  EXPECT_EQ(Wave()->toolTip(), QStringLiteral("17: 电压(220.5), 电流(-1234)"));

  // Before the first point and after the last, the tip stays.
  for (int p : {-1, 128}) {
    xb->ShowTipAt(Frm_xb::kWave, p);
    EXPECT_EQ(Wave()->toolTip(), QStringLiteral("17: 电压(220.5), 电流(-1234)"));
  }
}

TEST_F(Harmonics, UncheckingTheLastCurveIsRefused) {
  // With 电压 off only subset 1 remains shown; unchecking 电流 as well would leave no curve, so it is
  // refused with a message and the box is checked again.
  xb->Check2[0]->click();
  EXPECT_EQ(Wave()->ShownSubsets(), std::vector<int>{1});
  testsupport::BoxRecorder boxes;
  xb->Check2[1]->click();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("至少应选择一条曲线！"));
  EXPECT_TRUE(xb->Check2[1]->isChecked());
  EXPECT_EQ(Wave()->ShownSubsets(), std::vector<int>{1});
}

// The chart menu's two entries and the style the next window starts with.
TEST_F(Harmonics, StylesAreSavedRestoredFromTheDefaultCopyAndAppliedAtLoad) {
  // qx2.qx is the wave chart's saved style and qx20.qx the default copy that 恢复默认样式 restores from,
  // both in the program directory.
  const QString qx2 = programDir + QStringLiteral("/qx2.qx");
  const QString qx20 = programDir + QStringLiteral("/qx20.qx");
  // Builds the wave chart's context menu and triggers the entry with that text; returns false when
  // no entry matches.
  auto choose = [&](const char* entry) {
    QMenu menu;
    Wave()->FillContextMenu(menu);
    for (QAction* a : menu.actions())
      if (a->text() == QString::fromUtf8(entry)) return a->trigger(), true;
    return false;
  };

  // Without the default copy: an error, and qx2.qx is not written.
  {
    testsupport::BoxRecorder boxes;
    // No qx20.qx exists yet, so restoring fails before anything is written.
    ASSERT_TRUE(choose("恢复默认样式"));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("无法读取默认样式文件：")))
        << boxes.LastText().toStdString();
    EXPECT_FALSE(QFile::exists(qx2));
  }
  // 存为默认样式 keeps the look as it is now.
  Wave()->SetLegendShown(false);
  {
    testsupport::BoxRecorder boxes;
    ASSERT_TRUE(choose("存为默认样式"));
    EXPECT_EQ(boxes.LastText(), QStringLiteral("样式设置成功！"));
  }
  // The reopened window loads qx2.qx into the wave chart only; the bar chart keeps its legend.
  Open();
  EXPECT_FALSE(Wave()->LegendShown()) << "the saved style was not applied at load";
  EXPECT_TRUE(Bars()->LegendShown());

  // A missing default leaves the saved file as it was.
  QFile::remove(qx20);
  QFile f(qx2);
  // The saved file's bytes are kept to show that the failed restore leaves them unchanged.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray saved = f.readAll();
  f.close();
  {
    testsupport::BoxRecorder boxes;
    // The message here is not checked; only the file's contents matter.
    choose("恢复默认样式");
  }
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), saved);
  f.close();

  // With the shipped default, 恢复默认样式 copies it over qx2.qx.
  ASSERT_TRUE(QFile::copy(testsupport::InBuild(MH_CALBENCH_DIR "/qx20.qx"), qx20));
  {
    testsupport::BoxRecorder boxes;
    ASSERT_TRUE(choose("恢复默认样式"));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("样式设置成功！"));
  }
  // The restore applies to the open chart at once: the legend hidden before comes back.
  EXPECT_TRUE(Wave()->LegendShown());
  // A bar chart that loads qx2.qx takes the default's line plot and missing-data value, so the
  // whole style was copied, not just the legend.
  ChartControl copy(plat::chartctl::Plot::Bars, 2, 4);
  ASSERT_TRUE(copy.LoadStyle(qx2));
  EXPECT_EQ(copy.PlotMethod(), plat::chartctl::Plot::Lines);
  EXPECT_DOUBLE_EQ(copy.MissingData(), -9999);

  // A file whose name differs in letter case is not this chart's.
  QFile::remove(qx2);
  Wave()->SetLegendShown(false);
  // Saved under an upper-case name after qx2.qx was removed; the reopened chart must ignore that
  // file and keep its legend.
  ASSERT_TRUE(Wave()->SaveStyle(programDir + QStringLiteral("/QX2.qx")));
  Open();
  EXPECT_TRUE(Wave()->LegendShown());
}

TEST_F(Harmonics, TheVerificationWindowOpensItAndOnlyItsReturnButtonClosesIt) {
  bool seen = false;
  // A zero timer fires inside the modal loop that the click below starts, so the window can be
  // checked and closed from there.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<Frm_xb*>(QApplication::activeModalWidget());
    seen = w != nullptr;
    if (!w) return;
    // The window offers no close button; 返回 (Command2) is what ends it and lets the click return.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    w->Command2->click();
  });
  window->Command2[4]->click();
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace benchtest
