// The operator types an address range, presses 确定 and then 检测: a sheet
// only ever holds the readings of the meter it is named after, and a range
// with a fraction in it is refused at both buttons before anything changes
// or goes on the wire.

#include "tests/e2e/calbench/benchfixture.h"

#include <map>

namespace benchtest {
namespace {

const QString kNotWhole = QStringLiteral("仪表地址应为整数！");

QStringList SheetNames(const plat::sheet::Workbook& book) {
  QStringList names;
  for (int s = 1; s <= book.SheetCount(); ++s) names << book.SheetName(s);
  return names;
}

TEST_F(Bench, EverySheetHoldsTheReadingsOfTheMeterItIsNamedAfter) {
  struct Step {
    const char* name;
    const char* first;
    const char* last;
    std::vector<int> sheets;  // the sheets 确定 makes; empty: refused
  };
  const Step steps[] = {
      {"1.5 .. 3", "1.5", "3", {}},     {"1 .. 2.5", "1", "2.5", {}},
      {"2 .. 2", "2", "2", {2}},        {"blanks around 3 .. 4", " 3 ", "4", {3, 4}},
      {"1e0 .. 2", "1e0", "2", {1, 2}}, {"2.5 .. 3 typed over the sheets of 1 .. 2", "2.5", "3", {}},
      {"3 .. 2.0", "3", "2.0", {3}},
  };
  meter.AddMeter(4, ReadingsOf(4));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    meterSim.ClearLog();
    const QStringList sheetsBefore = SheetNames(window->Book2);
    std::map<QString, int> rowsBefore;
    for (int sheet = 1; sheet <= window->Book2.SheetCount(); ++sheet)
      rowsBefore[window->Book2.SheetName(sheet)] = window->row_pos(sheet);
    window->Text3[0]->setText(QString::fromUtf8(s.first));
    window->Text3[1]->setText(QString::fromUtf8(s.last));

    testsupport::BoxRecorder boxes;
    window->Command1[5]->click();
    if (s.sheets.empty()) {
      EXPECT_EQ(boxes.calls.size(), 1u) << "确定 took the range";
      EXPECT_EQ(boxes.LastText(), kNotWhole);
      EXPECT_EQ(SheetNames(window->Book2), sheetsBefore) << "the sheets changed though the range was refused";
      for (int sheet = 1; sheet <= window->Book2.SheetCount(); ++sheet)
        EXPECT_EQ(window->row_pos(sheet), rowsBefore[window->Book2.SheetName(sheet)]);

      boxes.calls.clear();
      EXPECT_FALSE(PollStartsALoop()) << "检测 polled a range with a fraction in it";
      EXPECT_EQ(boxes.calls.size(), 1u);
      EXPECT_EQ(boxes.LastText(), kNotWhole);
      EXPECT_EQ(meterSim.RequestCount(), 0u) << "something went on the wire";
    } else {
      EXPECT_TRUE(boxes.calls.empty()) << boxes.LastText().toStdString();
      QStringList expected;
      for (int a : s.sheets) expected << QStringLiteral("地址%1").arg(a);
      EXPECT_EQ(SheetNames(window->Book2), expected);

      const std::size_t n = s.sheets.size();
      ASSERT_TRUE(PollUntil([&] { return meterSim.RequestCount() >= 2 * n; }));
      EXPECT_TRUE(boxes.calls.empty()) << boxes.LastText().toStdString();
      const auto requests = Requests();
      ASSERT_GE(requests.size(), 2 * n);
      // Each pass reads the sheets in order, each from the address in its name.
      for (std::size_t k = 0; k < 2 * n; ++k)
        EXPECT_EQ(static_cast<std::uint8_t>(requests[k][0]), s.sheets[k % n]) << "request " << k;
    }

    // Whatever was typed: every row of every sheet came from the meter the
    // sheet is named after (meter a reads 220 + a volts).
    for (int sheet = 1; sheet <= window->Book2.SheetCount(); ++sheet) {
      const QString name = window->Book2.SheetName(sheet);
      bool whole = false;
      const int a = name.mid(2).toInt(&whole);
      EXPECT_TRUE(whole) << name.toStdString() << " names no meter";
      const QString reading = QString::number(220 + a) + QStringLiteral(".00");
      for (int row = 2; row < window->row_pos(sheet); ++row)
        if (Cell(sheet, 2, row) != reading) {
          ADD_FAILURE() << name.toStdString() << " row " << row << " holds another meter's reading "
                        << Cell(sheet, 2, row).toStdString();
          break;
        }
    }
    EXPECT_EQ(window->Command2[0]->text(), "检测");
  }
}

// The component values are read from the first address field on every
// pass; a fraction typed there during the run is no address either.
TEST_F(Bench, AFractionTypedDuringARunStopsTheComponentReadWithOneMessage) {
  window->Check3->setChecked(true);
  testsupport::BoxRecorder boxes;
  bool typed = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!typed && window->row_pos(1) >= 3) {
      typed = true;
      window->Text3[0]->setText(QStringLiteral("1.5"));
      meterSim.ClearLog();
    }
  });
  watch.start();
  // Stops a run that should have stopped itself; gone with this test.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [&] {
    if (window->Polling()) window->Command2[0]->click();
  });
  giveUp.start(10000);
  window->Command2[0]->click();
  watch.stop();
  ASSERT_TRUE(typed);
  EXPECT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), kNotWhole);
  for (const QByteArray& r : Requests())
    EXPECT_FALSE(static_cast<std::uint8_t>(r[0]) == 2 && static_cast<std::uint8_t>(r[3]) == 0x30)
        << "the component values were read from address 2";
  EXPECT_EQ(window->Command2[0]->text(), "检测");
}

}  // namespace
}  // namespace benchtest
