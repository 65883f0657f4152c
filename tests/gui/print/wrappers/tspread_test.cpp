// TSpread as the pages use it: a hidden report sheet filled, saved and read
// back; printing to a PDF file with its page count; edits ended before saving.

#include "print/tspread.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Page objects in a PDF written by Qt: "/Type /Page" but not "/Type /Pages".
int PdfPages(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = f.readAll();
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
  return int(QString::fromLatin1(pdf).count(page));
}

// Rows that fill exactly `pages` A4 portrait pages at the default print
// options (margins 0.75 inch top and bottom, 13.5-point rows: 54 a page).
void FillRows(TSpread& s, int rows) {
  s.SheetSetMaxCols(8);
  s.SheetSetMaxRows(rows);
  for (int r = 1; r <= rows; ++r) s.SheetSetData(1, r, QString::number(r));
}

class TSpreadTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// A TSpread that was never attached to a widget has no grid, so this test works on the workbook
// alone and shows that saving and loading need no view.
TEST_F(TSpreadTest, HiddenSheetFilledSavedAndLoadedBack) {
  TSpread report;
  ASSERT_EQ(report.Grid(), nullptr);
  report.SheetSetMaxCols(8);
  report.SheetAddCellSpan(4, 1, 5, 1);
  report.SheetSetData(4, 1, "  tk63数据召测");
  report.SheetSetData(1, 2, "电压：");
  report.SheetSetData(2, 2, "220.50");
  auto o = report.SheetGetPrintOptions();
  o.range = plat::sheet::kPrintAll;
  report.SheetSetPrintOptions(o);
  ASSERT_TRUE(report.SheetSaveFile(Path("tk")));

  TSpread again;
  ASSERT_TRUE(again.SheetLoadFile(Path("tk")));
  EXPECT_EQ(again.SheetGetData(4, 1), "  tk63数据召测");
  EXPECT_EQ(again.SheetGetData(2, 2), "220.50");
  // Three characters, not the nine bytes the text takes in UTF-8, so the length is counted in
  // characters.
  EXPECT_EQ(again.SheetGetDataLen(1, 2), 3);
  EXPECT_EQ(again.SheetGetMaxCols(), 8);
  // Column 8 lies inside the span added at column 4. Finding it after the load shows that the span
  // was written and read back.
  EXPECT_TRUE(again.Book().Addressed().SpanAt(8, 1).has_value());
}

TEST_F(TSpreadTest, FailedLoadLeavesTheSheetAsItWas) {
  TSpread s;
  s.SheetSetData(1, 1, "kept");
  // The file does not exist, and the cell written before must survive, so a failed load leaves the
  // current sheet untouched.
  EXPECT_FALSE(s.SheetLoadFile(Path("missing.mod")));
  EXPECT_EQ(s.SheetGetData(1, 1), "kept");
}

TEST_F(TSpreadTest, CellCallsGoToTheAddressedSheetAndPrintingToTheShownOne) {
  TSpread s;
  ASSERT_TRUE(s.SheetInsertSheets(1, 1));
  ASSERT_EQ(s.SheetGetSheetCount(), 2);
  // SheetSetSheet picks the sheet that the cell calls address. The shown sheet, which printing
  // uses, stays sheet 1.
  s.SheetSetSheet(2);
  FillRows(s, 60);  // two pages on sheet 2
  EXPECT_EQ(s.Book().SheetAt(1).Text(1, 1), "");
  // An empty shown sheet still prints as one page.
  EXPECT_EQ(s.SheetGetPrintPageCount(), 1) << "sheet 1 is shown and empty";
  s.SheetSetActiveSheet(2);
  EXPECT_EQ(s.SheetGetActiveSheet(), 2);
  // Once sheet 2 is shown, its 60 rows give 54 on page 1 and 6 on page 2.
  EXPECT_EQ(s.SheetGetPrintPageCount(), 2);
}

TEST_F(TSpreadTest, ButtonTypeReadsBackAsKindTen) {
  TSpread s;
  plat::sheet::ButtonType b;
  b.text = "下页";
  b.picture = "RIGHT";
  ASSERT_TRUE(s.SheetSetCellType(2, 1, b));
  // A button cell reads back as kind 10, and a cell never given a type reads 0.
  EXPECT_EQ(s.SheetGetCellType(2, 1), 10);
  EXPECT_EQ(s.SheetGetCellType(3, 1), 0);
  ASSERT_NE(s.SheetGetButtonType(2, 1), nullptr);
  EXPECT_EQ(s.SheetGetButtonType(2, 1)->picture, "RIGHT");
}

struct PrintCase {
  const char* name;
  int rows;
  int range, from, to;
  int orientation;
  int pages;  // in the PDF; 0: the print fails
};

// Reuses the fixture's temporary folder, so each case writes its own out.pdf.
class PrintToPdf : public TSpreadTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintToPdf, WritesThePagesOfThePrintRange) {
  const PrintCase& c = GetParam();
  TSpread s;
  FillRows(s, c.rows);
  auto o = s.SheetGetPrintOptions();
  o.range = c.range;
  o.from = c.from;
  o.to = c.to;
  o.orientation = c.orientation;
  s.SheetSetPrintOptions(o);
  QString pdf = Path("out.pdf");
  s.Printer().setOutputFormat(QPrinter::PdfFormat);
  s.Printer().setOutputFileName(pdf);
  bool ok = s.SheetPrint("tk");
  // A case with zero pages only checks that SheetPrint reports failure; no PDF is read.
  if (c.pages == 0) {
    EXPECT_FALSE(ok);
    return;
  }
  ASSERT_TRUE(ok);
  // The title passed to SheetPrint becomes the printer's document name.
  EXPECT_EQ(s.Printer().docName(), "tk");
  EXPECT_EQ(PdfPages(pdf), c.pages);
}

// At 54 rows a page: 55 rows spill one row onto page 2. 200 rows make four pages, of which pages 2
// and 3 are printed. 100 rows make two pages, so the range 2 to 9 shrinks to page 2. 10 rows make
// one page, so a range from page 3 fails. In landscape, 55 rows at 36 a page take two pages. Each
// case's name becomes its test suffix.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PrintToPdf,
    ::testing::Values(PrintCase{"all_of_one_page", 54, plat::sheet::kPrintAll, 1, 1, 0, 1},
                      PrintCase{"all_of_two_pages", 55, plat::sheet::kPrintAll, 1, 1, 0, 2},
                      PrintCase{"pages_from_to", 200, plat::sheet::kPrintPages, 2, 3, 0, 2},
                      PrintCase{"range_past_the_end_is_cut", 100, plat::sheet::kPrintPages, 2, 9, 0, 1},
                      PrintCase{"range_beyond_the_sheet_fails", 10, plat::sheet::kPrintPages, 3, 4, 0, 0},
                      PrintCase{"current_page", 200, plat::sheet::kPrintCurrentPage, 1, 1, 0, 1},
                      // Landscape A4 holds 36 rows of 13.5 points.
                      PrintCase{"landscape", 55, plat::sheet::kPrintAll, 1, 1, plat::sheet::kLandscape, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TSpreadTest, LandscapePrintGivesLandscapePages) {
  TSpread s;
  FillRows(s, 10);
  auto o = s.SheetGetPrintOptions();
  o.orientation = plat::sheet::kLandscape;
  s.SheetSetPrintOptions(o);
  s.Printer().setOutputFormat(QPrinter::PdfFormat);
  s.Printer().setOutputFileName(Path("l.pdf"));
  ASSERT_TRUE(s.SheetPrint("tk"));
  // fullRectPoints is the whole paper in points, margins included, so landscape A4 measures wider
  // than tall.
  QRectF paper = s.Printer().pageLayout().fullRectPoints();
  EXPECT_GT(paper.width(), paper.height());
}

TEST_F(TSpreadTest, SaveEndsCellEditingFirst) {
  TSpread s;
  QWidget holder;
  holder.resize(400, 300);
  auto* grid = s.Attach(&holder);
  ASSERT_NE(grid, nullptr);
  holder.show();
  s.SheetSetActiveCell(2, 2);
  s.SheetSetEditMode(true);
  ASSERT_TRUE(s.SheetGetEditMode());
  // While edit mode is on, the cell editor is the QLineEdit that the view opens inside its
  // viewport.
  auto* editor = grid->View()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("typed before save");
  // The typed text is not yet committed to the cell. Saving must end the edit and store the text,
  // which the load below checks.
  ASSERT_TRUE(s.SheetSaveFile(Path("edit.tb7")));
  EXPECT_FALSE(s.SheetGetEditMode());

  TSpread back;
  ASSERT_TRUE(back.SheetLoadFile(Path("edit.tb7")));
  EXPECT_EQ(back.SheetGetData(2, 2), "typed before save");
}

TEST_F(TSpreadTest, TextTipSettingReachesTheGrid) {
  TSpread s;
  QWidget holder;
  auto* grid = s.Attach(&holder);
  EXPECT_FALSE(grid->TextTips());
  TextTip t = s.SheetGetTextTip();
  // Status 2 switches the tips on, while the freshly attached grid starts with them off.
  t.status = 2;
  s.SheetSetTextTip(t);
  EXPECT_TRUE(grid->TextTips());
}

}  // namespace
