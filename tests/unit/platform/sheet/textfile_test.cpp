/*
 * Tests import and export of comma-separated text files. Import is expected to replace every text
 * of the addressed sheet, header texts included, while keeping cell looks, dropping spans and
 * emitting SheetReset once. It decodes by byte-order mark, or else as code page 936, and refuses
 * oversize or unreadable input without touching the sheet. Export writes the shown sheet in code
 * page 936 with CR LF, and each row stops at its last text. A round trip through both is expected
 * to give back the same texts.
 */
#include "platform/sheet/workbook.h"
#include "platform/text/text.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace plat::sheet;

// Writes the bytes as given. An ASSERT inside a void helper ends only this helper on failure, so
// the calling test carries on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // Returns a marker rather than an empty array when the file can't be opened, so a missing file
  // never matches an expected empty export.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Turns UTF-8 source text into code page 936 bytes, so cases can spell file contents as readable
// text.
QByteArray Gbk(const char* utf8) { return plat::text::ToCp936(QString::fromUtf8(utf8)); }

TEST(TextImport, ARecordFileWithTwoHeaderLinesFillsRowsFromRowOne) {
  // As a page writes it with "continue" on: a second header line follows the
  // rows of the first cycle; every line ends with a comma and CR LF.
  const QByteArray file =
      Gbk("时间,地址,电压,电流,\r\n"
          "2024_01_05 12:00:00,1,220.50,1.500,\r\n"
          "2024_01_05 12:00:01,2,,1.499,\r\n"
          "时间,地址,电压,电流,\r\n"
          "2024_01_05 12:10:00,1,221.00,1.501,\r\n");
  WriteFile("rec.txt", file);

  Workbook wb;
  Sheet& s = wb.Addressed();
  // The sheet starts at 2 x 3 and holds a text outside the area the file fills, a column-header
  // text, a back colour and a span; the checks below show which of them survive the import.
  s.SetColumns(2);
  s.SetRows(3);
  s.SetText(2, 2, u"old");
  s.SetText(1, 0, u"old header");
  s.SetBackColour(1, 1, Qt::yellow);
  s.AddSpan(1, 1, 2, 1);
  // The spy is made before LoadText, so it counts only the signals the import sends.
  QSignalSpy reset(&wb, &Workbook::SheetReset);
  ASSERT_TRUE(wb.LoadText("rec.txt"));

  EXPECT_EQ(s.Columns(), 4);  // the trailing comma made no fifth column
  // Five lines, the repeated header line included, give five rows; the sheet grows from 3 rows.
  EXPECT_EQ(s.Rows(), 5);
  const char* expected[5][4] = {{"时间", "地址", "电压", "电流"},
                                {"2024_01_05 12:00:00", "1", "220.50", "1.500"},
                                {"2024_01_05 12:00:01", "2", "", "1.499"},
                                {"时间", "地址", "电压", "电流"},
                                {"2024_01_05 12:10:00", "1", "221.00", "1.501"}};
  // Sheet coordinates are column first and start at 1, so expected[r - 1][c - 1] belongs to
  // Text(c, r).
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(s.Text(c, r), QString::fromUtf8(expected[r - 1][c - 1])) << c << "," << r;
  EXPECT_EQ(s.Text(5, 1), "");
  EXPECT_EQ(s.Text(1, 0), "");  // the old content is gone, headers too
  EXPECT_TRUE(s.Spans().empty());
  // Looks outlive the import: cell (1,1) has new text but keeps its yellow back.
  EXPECT_EQ(s.LookAt(1, 1).back, QColor(Qt::yellow));
  EXPECT_EQ(reset.size(), 1);
}

TEST(TextImport, EncodingLineEndsAndCountsFollowTheFile) {
  struct Case {
    const char* what;
    QByteArray bytes;
    int cols;  // sheet of 3 x 3 before
    int rows;
    QStringList row1;
    QStringList row2;
  };
  // Sizes are expected to grow to fit the file but never shrink. A one-line, two-field file leaves
  // a 3 x 3 sheet at 3 x 3, while the five-field line widens it to 5. In the second case the mark
  // is not followed by UTF-8, so its bytes are expected to be decoded as code page 936 along with
  // the rest and become part of the first cell.
  const Case cases[] = {
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF" + QString::fromUtf8("电压,a\n").toUtf8(),
       3,
       3,
       {"电压", "a"},
       {}},
      {"a byte-order mark before code page 936 bytes",
       "\xEF\xBB\xBF" + Gbk("电压,a\n"),
       3,
       3,
       plat::text::FromCp936("\xEF\xBB\xBF" + Gbk("电压,a")).split(u','),
       {}},
      {"UTF-8 without a mark is read as code page 936",
       QString::fromUtf8("é\n").toUtf8(),
       3,
       3,
       {plat::text::FromCp936(QString::fromUtf8("é").toUtf8())},
       {}},
      {"LF only and no end on the last line", "a,b\nc", 3, 3, {"a", "b"}, {"c"}},
      {"an empty line stays an empty row", "\r\n\r\nx,y,z,w,v\r\n", 5, 3, {}, {}},
      {"a lone CR inside a line is kept", "a\rb,c\r\n", 3, 3, {"a\rb", "c"}, {}},
  };
  // Each case gets a fresh workbook set to 3 x 3, so its counts show only whether the file widened
  // or lengthened the sheet.
  for (const auto& c : cases) {
    WriteFile("in.txt", c.bytes);
    Workbook wb;
    wb.Addressed().SetColumns(3);
    wb.Addressed().SetRows(3);
    ASSERT_TRUE(wb.LoadText("in.txt")) << c.what;
    const Sheet& s = wb.Addressed();
    EXPECT_EQ(s.Columns(), c.cols) << c.what;
    EXPECT_EQ(s.Rows(), c.rows) << c.what;
    for (int i = 0; i < 3; ++i) {
      // QStringList::value gives an empty string past the end, so a short expectation list stands
      // for empty cells.
      EXPECT_EQ(s.Text(i + 1, 1), c.row1.value(i)) << c.what;
      EXPECT_EQ(s.Text(i + 1, 2), c.row2.value(i)) << c.what;
    }
  }
}

TEST(TextImport, AnUnreadableFileAnOverlongLineOrTooManyCellsLeaveTheSheetAlone) {
  // A single line of 2 << 20 = 2,097,152 bytes.
  WriteFile("long.txt", "a,b\r\n" + QByteArray(2 << 20, 'x') + "\r\n");
  // 16 kB a line, half a megabyte a line in memory: what one import may take
  // is bounded, not only its lines.
  QByteArray wide;
  // Each of the 600 lines is about 16 kB but asks for 16001 cells, which makes 9,600,600 cells in
  // all.
  for (int r = 0; r < 600; ++r) wide += QByteArray(16000, ',') + "x\r\n";
  WriteFile("wide.txt", wide);
  // none.txt is never written, so it covers the unreadable file. The single text and the default
  // row count show that nothing was replaced.
  for (const char* path : {"none.txt", "long.txt", "wide.txt"}) {
    Workbook wb;
    wb.Addressed().SetText(1, 1, u"kept");
    EXPECT_FALSE(wb.LoadText(path)) << path;
    EXPECT_EQ(wb.Addressed().Text(1, 1), "kept") << path;
    EXPECT_EQ(wb.Addressed().Rows(), kDefaultRows) << path;
  }
}

TEST(TextExport, TheShownSheetIsWrittenInCodePage936WithCommasBetweenColumnsAndCrLf) {
  // Each row ends at its last text.
  struct Case {
    const char* what;
    bool header;
    QByteArray expected;
  };
  // The header line is "h1,h2", not three fields, because column 3 has no header text. The
  // row-header text in column 0 never appears, and neither does the text at (5,3).
  const Case cases[] = {
      {"without header texts", false, "a,," + Gbk("电压") + "\r\n,b\r\n,,c\r\n"},
      {"with header texts", true, "h1,h2\r\na,," + Gbk("电压") + "\r\n,b\r\n,,c\r\n"},
  };
  for (const auto& c : cases) {
    Workbook wb;
    wb.InsertSheets(0, 1);
    wb.SetShownSheet(2);  // addressed stays sheet 1
    Sheet& s = wb.SheetAt(2);
    s.SetColumns(3);
    s.SetRows(3);
    s.SetText(1, 1, u"a");
    s.SetText(3, 1, QString::fromUtf8("电压"));
    s.SetText(2, 2, u"b");
    s.SetText(3, 3, u"c");
    s.SetText(0, 2, u"row header");
    if (c.header) {
      s.SetText(1, 0, u"h1");
      s.SetText(2, 0, u"h2");
    }
    // A text on sheet 1 shows that ExportText takes the shown sheet, not the addressed one.
    wb.SheetAt(1).SetText(5, 5, u"other sheet");
    // Widening and then narrowing checks that export stops at the current column count rather than
    // at the stored texts.
    s.SetColumns(5);
    s.SetText(5, 3, u"beyond");
    s.SetColumns(3);  // (5, 3) is kept but not exported
    ASSERT_TRUE(wb.ExportText("out.txt")) << c.what;
    // Comparing hex dumps makes a mismatch print byte by byte.
    EXPECT_EQ(ReadFile("out.txt").toHex(' '), c.expected.toHex(' ')) << c.what;
  }
}

// A preview export of a small workbook whose one text lies far down and right
// once wrote every row above it full of commas: gigabytes for a few bytes.
TEST(TextExport, RowsAboveAFarTextAreEmptyLinesNotCommas) {
  Workbook wb;
  Sheet& s = wb.Addressed();
  ASSERT_TRUE(s.SetColumns(kMaxColumns));
  ASSERT_TRUE(s.SetRows(kMaxRows));
  ASSERT_TRUE(s.SetText(kMaxColumns, 200000, u"far"));
  ASSERT_TRUE(wb.ExportText("far.txt"));
  const QByteArray bytes = ReadFile("far.txt");
  const QByteArray last = QByteArray(kMaxColumns - 1, ',') + "far\r\n";
  // Rows 1 to 199999 hold no text, so each is a bare CR LF of 2 bytes. Only row 200000 carries
  // kMaxColumns - 1 commas, and nothing follows it although the sheet has kMaxRows rows.
  EXPECT_EQ(bytes.size(), 199999 * 2 + last.size());
  EXPECT_TRUE(bytes.startsWith("\r\n\r\n"));
  EXPECT_TRUE(bytes.endsWith("\r\n" + last));
}

TEST(TextExport, AnEmptySheetGivesAnEmptyFileAndAnUnwritablePathFails) {
  Workbook wb;
  ASSERT_TRUE(wb.ExportText("empty.txt"));
  EXPECT_EQ(ReadFile("empty.txt"), QByteArray());
  // The folder does not exist, so opening for writing fails and ExportText must report it.
  EXPECT_FALSE(wb.ExportText("no/such/folder/x.txt"));
}

TEST(TextExport, AnExportedSheetReadsBackAsTheSameRows) {
  Workbook wb;
  Sheet& s = wb.Addressed();
  s.SetColumns(4);
  s.SetRows(3);
  s.SetText(1, 1, QString::fromUtf8("电流"));
  s.SetText(4, 2, u"x");
  s.SetText(2, 3, u"y");
  // Row 2 is written as three commas before x and row 3 stops after y, so reading back must place
  // each field by its position in the line.
  ASSERT_TRUE(wb.ExportText("round.txt"));
  Workbook back;
  ASSERT_TRUE(back.LoadText("round.txt"));
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(back.Addressed().Text(c, r), s.Text(c, r)) << c << "," << r;
}

}  // namespace
