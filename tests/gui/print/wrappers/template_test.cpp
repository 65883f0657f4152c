// The report template "99.mod" as the meter pages fill it: it loads, leaves
// the cells the reports write free of joins, and a full report prints on one
// page.

#include "print/tspread.h"
#include "tests/support/paths/buildpath.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

const QString kTemplate = testsupport::InBuild(MH_TEMPLATE_DIR "/99.mod");

class ReportTemplate : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(report.SheetLoadFile(kTemplate)) << kTemplate.toStdString(); }
  TSpread report;
};

TEST_F(ReportTemplate, OneSheetOfAtLeastEightColumnsAndFiftyRowsWithoutJoins) {
  EXPECT_EQ(report.SheetGetSheetCount(), 1);
  EXPECT_GE(report.SheetGetMaxCols(), 8);
  EXPECT_GE(report.SheetGetMaxRows(), 50);
  EXPECT_TRUE(report.Book().Addressed().Spans().empty());
  auto o = report.SheetGetPrintOptions();
  EXPECT_EQ(o.range, plat::sheet::kPrintAll);
  EXPECT_EQ(o.orientation, plat::sheet::kPortrait);
}

TEST_F(ReportTemplate, EmptyTemplatePrintsOnePage) { EXPECT_EQ(report.SheetGetPrintPageCount(), 1); }

// The largest report: every cell of rows 1-50 written, the title joined and
// two charts as pictures over joined cells, as the harmonic pages do.
TEST_F(ReportTemplate, FullHarmonicReportPrintsOnOnePage) {
  ASSERT_TRUE(report.SheetAddCellSpan(4, 1, 5, 1));
  report.SheetSetData(4, 1, "  tk6393数据召测");
  for (int r = 2; r <= 50; ++r)
    for (int c = 1; c <= 8; ++c) report.SheetSetData(c, r, QString::number(r * 10 + c));
  QImage chart(400, 120, QImage::Format_RGB32);
  chart.fill(Qt::white);
  ASSERT_TRUE(report.SheetSetCellType(1, 7, plat::sheet::PictureType{chart, plat::sheet::kPictureStretch}));
  ASSERT_TRUE(report.SheetAddCellSpan(1, 7, 8, 11));
  ASSERT_TRUE(report.SheetSetCellType(1, 30, plat::sheet::PictureType{chart, plat::sheet::kPictureStretch}));
  ASSERT_TRUE(report.SheetAddCellSpan(1, 30, 8, 10));
  report.SheetSetMaxCols(8);
  EXPECT_EQ(report.SheetGetPrintPageCount(), 1);
}

}  // namespace
