// The poll page's printout: the title and the ticked items' captions and
// values at their places on the page, through the printer the operator picks.

#include "pages/modbus/km2102.h"
#include "pages/modbus/modbusids.h"
#include "print/printerchoice.h"
#include "print/textprinter.h"
#include "tests/support/pages/pagehost.h"
#include "tests/support/print/pdftext.h"
#include "tests/support/print/recordingdevice.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace modbusid;

// Checks the km2102 poll page's printout for model KM4115, template 173, with every value label
// set to v0 to v16. kBoxes and kLabels are parallel: index n holds an item's check box and its
// value label, so index 16 pairs IDC_CHECK17 with IDC_SHUNT. The layout test prints into a
// RecordingDevice and compares each drawn text's x, top and line height. The other tests install a
// printer chooser that writes a PDF or cancels, then click the print button.
constexpr int kBoxes[17] = {IDC_CHECK0,  IDC_CHECK1,  IDC_CHECK2,  IDC_CHECK3,  IDC_CHECK4,  IDC_CHECK5,
                            IDC_CHECK6,  IDC_CHECK7,  IDC_CHECK8,  IDC_CHECK9,  IDC_CHECK10, IDC_CHECK11,
                            IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15, IDC_CHECK17};
constexpr int kLabels[17] = {IDC_U,     IDC_I,      IDC_P,          IDC_PF,   IDC_F,     IDC_Q,
                             IDC_PT,    IDC_CT,     IDC_METER_ADDR, IDC_BAUD, IDC_UPPER, IDC_LOWER,
                             IDC_LIMIT, IDC_PERMIT, IDC_ENERGY,     IDC_TIME, IDC_SHUNT};

class PollPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
    pagetest::ResetState(QStringLiteral("KM4115"), 2, false);
    host = std::make_unique<pagetest::Host>();
    page = pagetest::MakePage<km2102>(*host, 173);
    // Each value label reads v followed by its index, so item 12 prints as v12 after its caption.
    for (int item = 0; item < 17; ++item) page->SetDlgItemText(kLabels[item], QStringLiteral("v%1").arg(item));
  }
  void TearDown() override {
    SetPrinterChooser({});
    page.reset();
    host.reset();
    CEditEx::SetBeep({});
  }
  std::unique_ptr<pagetest::Host> host;
  std::unique_ptr<km2102> page;
};

// y is stored negated: the expected line {70, -100} means a top of 100.
struct Line {
  int x, y;
  const char* text;
};

struct LayoutCase {
  const char* name;
  std::vector<int> ticked;
  std::vector<Line> lines;  // below the title
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class PollPrintLayout : public PollPrint, public ::testing::WithParamInterface<LayoutCase> {};

// Items go four to a row at x 70, 250, 430 and 610, with rows 25 apart. In the first case, eight
// items fill rows 100 and 125 exactly and the counters land at 175. In the second, the single item
// leaves row 100 part full and the counters start at 125, with the shunt value printed bare.
TEST_P(PollPrintLayout, ItemsPrintFourToALineAndCountersOnTheLast) {
  const LayoutCase& c = GetParam();
  for (int box : kBoxes) page->CheckDlgButton(box, 0);
  for (int item : c.ticked) page->CheckDlgButton(kBoxes[item], 1);
  printtest::RecordingDevice device;
  CTextPrinter tp;
  tp.m_dc.Attach(&device);
  page->PrintPage(tp);
  EXPECT_TRUE(tp.EndDoc());
  const auto& drawn = device.engine.drawn;
  // One drawn text for the title plus one per expected line; with nothing ticked, only the title
  // is drawn.
  ASSERT_EQ(drawn.size(), c.lines.size() + 1);
  // The title is the model name at x 333 and top 50, on a taller line than the items' 16.
  EXPECT_EQ(drawn[0].text, QStringLiteral("KM4115"));
  EXPECT_NEAR(drawn[0].x, 333, 0.5);
  EXPECT_NEAR(drawn[0].top, 50, 1.0);
  EXPECT_NEAR(drawn[0].lineHeight, 20, 1.5);
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    SCOPED_TRACE(c.lines[i].text);
    EXPECT_EQ(drawn[i + 1].text, QString::fromUtf8(c.lines[i].text));
    EXPECT_NEAR(drawn[i + 1].x, c.lines[i].x, 0.5);
    EXPECT_NEAR(drawn[i + 1].top, -c.lines[i].y, 1.0);
    EXPECT_NEAR(drawn[i + 1].lineHeight, 16, 1.5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, PollPrintLayout,
    ::testing::Values(LayoutCase{"AsTheKM4115Opens",
                                 {0, 1, 2, 3, 4, 10, 11, 12, 14, 15},
                                 {{70, -100, "电压：v0"},
                                  {250, -100, "电流：v1"},
                                  {430, -100, "有功：v2"},
                                  {610, -100, " PF ：v3"},
                                  {70, -125, "频率：v4"},
                                  {250, -125, "上限：v10"},
                                  {430, -125, "下限：v11"},
                                  {610, -125, "极限对象：v12"},
                                  {70, -175, "电能：v14"},
                                  {250, -175, "累积时间：v15"}}},
                      LayoutCase{"TimeAndShuntWithoutEnergy",
                                 {0, 15, 16},
                                 {{70, -100, "电压：v0"}, {70, -125, "累积时间：v15"}, {250, -125, "v16"}}},
                      LayoutCase{"NothingTicked", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollPrint, ChosenPrinterGetsADocumentNamedAfterTheModel) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("km.pdf");
  int asked = 0;
  // The chooser accepts, writes to pdf and counts its calls in asked.
  SetPrinterChooser(printtest::ChoosePdf(pdf, true, &asked));
  ASSERT_TRUE(pagetest::Click(*page, IDC_PRINT_1P));
  EXPECT_EQ(asked, 1);
  // One page whose Title field is the model. v0 and v15 are the first and last items the page
  // opens with ticked.
  EXPECT_EQ(printtest::PdfPages(pdf), 1);
  EXPECT_EQ(printtest::PdfInfoField(pdf, "Title"), QStringLiteral("KM4115"));
  const QString text = printtest::PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("电压：v0"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("累积时间：v15"))) << text.toStdString();
}

TEST_F(PollPrint, CancelledPrinterDialogPrintsNothing) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("never.pdf");
  // The chooser returns false, as a cancelled dialog would, so no PDF is created.
  SetPrinterChooser(printtest::ChoosePdf(pdf, false));
  ASSERT_TRUE(pagetest::Click(*page, IDC_PRINT_1P));
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

}  // namespace
