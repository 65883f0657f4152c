/*
 * Checks the window's two workbooks end to end. Book2 has one sheet per meter address, cut from
 * the jdd.vts template and filled by the read loop. Book1 holds set points that are saved, opened
 * and exported through file dialogs. Dialogs answers those dialogs from a script and records each
 * request, and BoxRecorder records message boxes, so a cancelled or failed action can be told from
 * one that wrote a file. Exported .xlsx files are checked by unpacking their XML with the unzip
 * tool.
 */
#include "tests/e2e/calbench/benchfixture.h"

#include "platform/sheetview/sheetgrid.h"

#include <QApplication>
#include <QProcess>
#include <QTableView>

namespace benchtest {
namespace {

// Prints one archive member through unzip -p and returns it decoded as UTF-8, waiting at most 60
// s; the result is empty if unzip printed nothing.
QString ZipMember(const QString& zip, const QString& member) {
  QProcess p;
  p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every text of an exported worksheet, whether stored inline or shared.
QString SheetTexts(const QString& zip, int n) {
  // Appends the shared string table, so contains() finds a text whether the sheet stores it inline
  // or shared.
  return ZipMember(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)) +
         ZipMember(zip, QStringLiteral("xl/sharedStrings.xml"));
}

// A screen reader, or the pointer resting on an icon, tells the operator
// what each icon of the tool strip does.
TEST_F(Bench, TheToolStripsIconButtonsAreNamedForWhatTheyDo) {
  struct Icon {
    QAbstractButton* button;
    const char* name;
  };
  const Icon icons[] = {
      {window->Command1[0], "打开仪表"},
      {window->Command1[1], "打印数据"},
      {window->Command1[2], "保存"},
      {window->Command1[3], "编辑模板"},
      {window->Command1[4], "导出Excel(含检定点设置值)"},
      {window->Command3, "退出"},
  };
  for (const Icon& i : icons) {
    // Both the accessible name and the tool tip must equal the icon's Chinese name.
    EXPECT_EQ(i.button->accessibleName(), QString::fromUtf8(i.name));
    EXPECT_EQ(i.button->toolTip(), QString::fromUtf8(i.name));
  }
}

// A first run polls the sheet the window opens with, before any 确定.
TEST_F(Bench, TheFirstSheetShowsATitleAndAReadingWhole) {
  instsim::TransducerReadings r = ReadingsOf(1);
  r.block[2] = 1100.25f;  // 功率(W): "1100.250"
  r.block[7] = 12345.5f;  // 电能累计Wh
  meter.SetReadings(1, r);
  // Reads address 1 into row 2 of sheet 1, which must return 1.
  ASSERT_EQ(window->call_row(1, 2), 1);
  // Lets the grid lay out the new texts before columns 1 to 9 of rows 1 and 2 are checked for
  // cut-off text.
  QApplication::processEvents();
  for (int row : {1, 2})
    for (int col = 1; col <= 9; ++col)
      EXPECT_TRUE(ShownWhole(*window->Book2Grid, col, row)) << Cell(1, col, row).toStdString() << " is cut";
}

TEST_F(Bench, SetUpMakesOneSheetPerAddressFromTheTemplate) {
  SetUpAddresses(3, 5);
  auto& book = window->Book2;
  ASSERT_EQ(book.SheetCount(), 3);
  for (int s = 1; s <= 3; ++s) {
    // Sheet s holds address s + 2, so the range 3..5 gives sheets 地址3, 地址4 and 地址5.
    EXPECT_EQ(book.SheetName(s), QStringLiteral("地址%1").arg(s + 2));
    EXPECT_EQ(book.SheetAt(s).Text(1, 1), "时间");
    EXPECT_EQ(book.SheetAt(s).Text(9, 1), "累计时间(分)");
    EXPECT_EQ(book.SheetAt(s).Rows(), Frm_jd::kLastRow);
    EXPECT_EQ(book.SheetAt(s).LookAt(2, 1).font.weight, 700) << "the template's title look was not copied";
    EXPECT_EQ(window->row_pos(s), 2);
  }
  EXPECT_EQ(book.ShownSheet(), 1);

  // A range ending below its start gives a single sheet, named for the start address.
  SetUpAddresses(9, 4);
  ASSERT_EQ(book.SheetCount(), 1) << "a range that ends below its start";
  EXPECT_EQ(book.SheetName(1), "地址9");
}

TEST_F(Bench, ASmallTemplateStillTakesEveryRowAndColumnOfTheReadings) {
  plat::sheet::Workbook small;
  // A template of 3 columns and 10 rows replaces jdd.vts before set up.
  small.SheetAt(1).SetColumns(3);
  small.SheetAt(1).SetRows(10);
  ASSERT_TRUE(small.Save(programDir + QStringLiteral("/jdd.vts")));
  SetUpAddresses(1, 2);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_GE(window->Book2.SheetAt(s).Rows(), Frm_jd::kLastRow);
    EXPECT_GE(window->Book2.SheetAt(s).Columns(), 9);
  }
  // Row 500 of sheet 2 must still be writable, with column 9 filled.
  ASSERT_EQ(window->call_row(2, 500), 1);
  EXPECT_EQ(Cell(2, 9, 500), "60.00");
}

TEST_F(Bench, SetUpWithoutTheTemplateSaysSoAndKeepsTheReadings) {
  window->Book2.SheetAt(1).SetText(2, 2, QStringLiteral("220.00"));
  QFile::remove(programDir + QStringLiteral("/jdd.vts"));
  testsupport::BoxRecorder boxes;
  SetUpAddresses(1, 2);
  ASSERT_EQ(boxes.calls.size(), 1u);
  // The one message must name the missing template, and the existing sheet and its reading must
  // stay.
  EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("jdd.vts")));
  EXPECT_EQ(window->Book2.SheetCount(), 1);
  EXPECT_EQ(Cell(1, 2, 2), "220.00");
}

TEST_F(Bench, ClearingASheetRestartsItAloneAtRowTwo) {
  SetUpAddresses(1, 3);
  // The loop is stopped in the delay after a pass, with every sheet at the same row.
  window->Text1->setText(QStringLiteral("0.3"));
  // The 0.3 s delay lets PollUntil stop between passes, with all three sheets at row 4.
  ASSERT_TRUE(PollUntil([&] { return window->row_pos(3) >= 4; }));
  ASSERT_EQ(window->row_pos(1), 4);
  window->Book2.SetShownSheet(2);
  // Command7 clears only the shown sheet: readings go, titles stay, the active cell moves to
  // column 1 row 2, and the sheet's next row is 2 again.
  window->Command7->click();
  EXPECT_EQ(Cell(2, 1, 2), "");
  EXPECT_EQ(Cell(2, 2, 3), "");
  EXPECT_EQ(Cell(2, 1, 1), "时间") << "the titles went with the readings";
  EXPECT_EQ(window->Book2.SheetAt(2).ActiveCell(), (plat::sheet::CellPos{1, 2}));
  for (int s : {1, 3}) {
    EXPECT_EQ(Cell(s, 2, 2), QString::number(220 + s) + QStringLiteral(".00")) << s;
    EXPECT_EQ(Cell(s, 2, 3), QString::number(220 + s) + QStringLiteral(".00")) << s;
  }
  EXPECT_EQ(window->row_pos(2), 2);

  // The next pass writes sheet 2 at row 2 while sheets 1 and 3 go on at row 4.
  ASSERT_TRUE(PollUntil([&] { return window->row_pos(3) >= 5; }));
  EXPECT_EQ(Cell(2, 2, 2), "222.00") << "the cleared sheet did not start again at row 2";
  EXPECT_EQ(Cell(2, 2, 4), "");
  EXPECT_EQ(Cell(1, 2, 4), "221.00") << "the other sheets did not go on after their last row";
  EXPECT_EQ(Cell(3, 2, 4), "223.00");
}

TEST_F(Bench, ResultsSaveWithTheirExtensionAndOpenAgain) {
  Dialogs dialogs;
  window->Book1.SheetAt(1).SetText(1, 2, QStringLiteral("220"));
  // The answer has no extension, so saving must add .jd.
  dialogs.answers = {programDir + QStringLiteral("/results")};
  window->Command1[2]->click();
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_FALSE(dialogs.requests[0].open);
  EXPECT_EQ(dialogs.requests[0].title, "保存");
  EXPECT_EQ(dialogs.requests[0].folder, programDir);
  EXPECT_EQ(dialogs.requests[0].filters, QStringList{"jd (*.jd)"});
  ASSERT_TRUE(QFile::exists(programDir + QStringLiteral("/results.jd")));

  // Changing the cell before opening proves the opened file replaced it.
  window->Book1.SheetAt(1).SetText(1, 2, QStringLiteral("changed"));
  dialogs.answers = {programDir + QStringLiteral("/results.jd")};
  window->Command1[0]->click();
  EXPECT_TRUE(dialogs.requests[1].open);
  EXPECT_EQ(dialogs.requests[1].title, "打开");
  EXPECT_EQ(window->Book1.SheetAt(1).Text(1, 2), "220");
}

TEST_F(Bench, ACancelledDialogReadsAndWritesNothing) {
  Dialogs dialogs;
  // One empty answer for each of the four dialogs: open, save, set-point export and readings
  // export.
  dialogs.answers = {"", "", "", ""};
  window->Book1.SheetAt(1).SetText(1, 2, QStringLiteral("kept"));
  for (int k : {0, 2, 4}) window->Command1[k]->click();
  window->Command2[2]->click();
  EXPECT_EQ(dialogs.requests.size(), 4u);
  EXPECT_EQ(window->Book1.SheetAt(1).Text(1, 2), "kept");
  EXPECT_TRUE(QDir(programDir).entryList({"*.jd", "*.xlsx"}, QDir::Files).isEmpty());
}

TEST_F(Bench, WorkbookFailuresAreReportedAndTheDataStays) {
  Dialogs dialogs;
  testsupport::BoxRecorder boxes;
  QFile junk(programDir + QStringLiteral("/junk.jd"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a workbook");
  junk.close();
  window->Book1.SheetAt(1).SetText(1, 2, QStringLiteral("kept"));
  // A file that is not a workbook to open, then save and export paths in a folder that does not
  // exist; each failure must bring one message naming its file.
  dialogs.answers = {junk.fileName(), programDir + QStringLiteral("/no/such/folder/r.jd"),
                     programDir + QStringLiteral("/no/such/folder/x.xlsx")};
  window->Command1[0]->click();
  window->Command1[2]->click();
  window->Command2[2]->click();
  ASSERT_EQ(boxes.calls.size(), 3u);
  EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("junk.jd")));
  EXPECT_TRUE(boxes.calls[1].text.contains(QStringLiteral("r.jd")));
  EXPECT_TRUE(boxes.calls[2].text.contains(QStringLiteral("x.xlsx")));
  EXPECT_EQ(window->Book1.SheetAt(1).Text(1, 2), "kept");
}

TEST_F(Bench, TheExcelExportHoldsEveryAddressSheet) {
  SetUpAddresses(1, 2);
  ASSERT_TRUE(PollUntil([&] { return window->row_pos(2) >= 3; }));
  window->Book2.SetShownSheet(2);
  Dialogs dialogs;
  dialogs.answers = {programDir + QStringLiteral("/readings")};
  window->Command2[2]->click();
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].title, "导出Excel");
  // After the export sheet 1 is shown again, though sheet 2 was shown before.
  EXPECT_EQ(window->Book2.ShownSheet(), 1);
  const QString path = programDir + QStringLiteral("/readings.xlsx");
  ASSERT_TRUE(QFile::exists(path));
  QProcess test;
  // unzip -tq checks the archive's integrity, and exit code 0 means another reader can open it.
  test.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
  ASSERT_TRUE(test.waitForFinished(60000));
  EXPECT_EQ(test.exitCode(), 0) << "another reader cannot open the export";
  const QString names = ZipMember(path, QStringLiteral("xl/workbook.xml"));
  EXPECT_TRUE(names.contains(QStringLiteral("地址1")) && names.contains(QStringLiteral("地址2")))
      << names.toStdString();
  // Readings go in as numbers.
  EXPECT_TRUE(SheetTexts(path, 1).contains(QStringLiteral("<v>221</v>")));
  EXPECT_TRUE(SheetTexts(path, 2).contains(QStringLiteral("<v>222</v>")));
}

TEST_F(Bench, TheSetPointExportLeavesTheReadingsOnScreenAlone) {
  SetUpAddresses(1, 2);
  ASSERT_TRUE(PollUntil([&] { return window->row_pos(2) >= 3; }));
  auto& points = window->Book1.SheetAt(1);
  // Columns 1 and 4 of the set-point row go into the export, but column 5 must not.
  points.SetText(1, 2, QStringLiteral("SP-U"));
  points.SetText(4, 2, QStringLiteral("SP-F"));
  points.SetText(5, 2, QStringLiteral("not copied"));
  const QString timeBefore = Cell(1, 1, 2);
  Dialogs dialogs;
  dialogs.answers = {programDir + QStringLiteral("/points.xlsx")};
  window->Command1[4]->click();
  const QString path = programDir + QStringLiteral("/points.xlsx");
  ASSERT_TRUE(QFile::exists(path));
  for (int s : {1, 2}) {
    const QString xml = SheetTexts(path, s);
    EXPECT_TRUE(xml.contains(QStringLiteral("SP-U")) && xml.contains(QStringLiteral("SP-F"))) << s;
    EXPECT_TRUE(xml.contains(QStringLiteral("电压"))) << "the results' titles head the first columns";
    EXPECT_FALSE(xml.contains(QStringLiteral("not copied")));
    EXPECT_TRUE(xml.contains(QStringLiteral("累计时间(分)"))) << "the readings' later columns are in the export";
  }
  EXPECT_EQ(Cell(1, 1, 2), timeBefore) << "the set points overwrote the readings on screen";
  EXPECT_EQ(Cell(1, 2, 2), "221.00");
  EXPECT_EQ(Cell(1, 1, 1), "时间");
  // The first four columns of the readings grid must stay visible after the export.
  for (int c = 1; c <= 4; ++c) EXPECT_FALSE(window->Book2Grid->View()->isColumnHidden(c - 1)) << c;
}

}  // namespace
}  // namespace benchtest
