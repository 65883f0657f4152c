/*
 * Checks Workbook::ExportExcel by reading its .xlsx back. Zip members come out through the
 * external unzip tool, and QXmlStreamReader walks turn workbook.xml, a worksheet and styles.xml
 * into sheet names, cell maps, column widths and number formats. Each test exports into the
 * working directory and compares the result with what it put in: renamed sheets, rows moved down
 * by headers, which texts become numbers, the file mode, and failures that leave an existing file
 * alone.
 */
#include "platform/sheet/workbook.h"

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <vector>

namespace {

using namespace plat::sheet;

// One member of the .xlsx zip, through the unzip tool.
QByteArray ZipMember(const QString& zip, const QString& member) {
  // A timeout after 120 s or a nonzero exit, as for a missing member, gives an empty array, so the
  // parsers find nothing and the checks fail on absent names or cells.
  QProcess p;
  p.start("unzip", {"-p", zip, member});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput();
}

// Each sheet element's name attribute in document order, so index 0 is the first sheet listed.
QStringList SheetNames(const QByteArray& workbookXml) {
  QStringList names;
  QXmlStreamReader x(workbookXml);
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == u"sheet") names << x.attributes().value("name").toString();
  }
  return names;
}

struct SheetXml {
  std::map<QString, QString> cells;  // "B7" -> text, or a number as written
  std::map<QString, int> numbers;    // "B7" -> style index, for number cells
  std::map<int, double> widths;      // 1-based column -> width
};

// A flat walk: each c element sets the reference and style that the next t or v is filed under. A
// t gives text, while a v gives a written value and also marks the cell as a number. A c without
// an s attribute gets style 0.
SheetXml ParseSheet(const QByteArray& xml) {
  SheetXml out;
  QXmlStreamReader x(xml);
  QString ref;
  int style = 0;
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement()) continue;
    if (x.name() == u"col") {
      const int min = x.attributes().value("min").toInt(), max = x.attributes().value("max").toInt();
      // For example min 2, max 4, width 8.5 fills columns 2 to 4; nothing past column 100 is
      // recorded, so a col running to the sheet's last column stays small.
      for (int c = min; c <= max && c <= 100; ++c) out.widths[c] = x.attributes().value("width").toDouble();
    } else if (x.name() == u"c") {
      ref = x.attributes().value("r").toString();
      style = x.attributes().value("s").toInt();
    } else if (x.name() == u"t") {
      out.cells[ref] = x.readElementText();
    } else if (x.name() == u"v") {
      out.cells[ref] = x.readElementText();
      out.numbers[ref] = style;
    }
  }
  return out;
}

// The number format of each style index, as Excel shows numbers in it.
std::vector<QString> NumberFormats(const QByteArray& stylesXml) {
  // Ids 0 to 2 are built in and numFmt elements add their codes. Each xf inside cellXfs appends
  // the code of its numFmtId, so a vector index is the s index of a cell. An unknown id reads as
  // "builtin N", which no expected format equals.
  std::map<int, QString> codes{{0, "General"}, {1, "0"}, {2, "0.00"}};
  std::vector<QString> byStyle;
  QXmlStreamReader x(stylesXml);
  bool inCellXfs = false;
  while (!x.atEnd()) {
    x.readNext();
    // Checked before end elements are skipped below, so xf elements outside cellXfs are never
    // taken as cell styles.
    if (x.isEndElement() && x.name() == u"cellXfs") inCellXfs = false;
    if (!x.isStartElement()) continue;
    if (x.name() == u"numFmt") {
      codes[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
    } else if (x.name() == u"cellXfs") {
      inCellXfs = true;
    } else if (x.name() == u"xf" && inCellXfs) {
      const int id = x.attributes().value("numFmtId").toInt();
      byStyle.push_back(codes.count(id) ? codes[id] : QStringLiteral("builtin %1").arg(id));
    }
  }
  return byStyle;
}

TEST(ExcelExport, TwoDdeSheetsOf60000RowsComeBackWithTheirNamesTextsAndWidths) {
  Workbook wb;
  wb.InsertSheets(1, 1);
  wb.SetSheetName(1, QString::fromUtf8("数据1"));
  wb.SetSheetName(2, QString::fromUtf8("数据1"));  // the same name twice
  for (int n = 1; n <= 2; ++n) {
    Sheet& s = wb.SheetAt(n);
    s.SetColumns(3);
    s.SetRows(60000);
    s.SetColumnWidth(1, 15);
    s.SetColumnWidth(3, 3);
    for (int r = 1; r <= 60000; ++r) {
      s.SetText(1, r, QString::fromUtf8("时间%1").arg(r));
      s.SetText(2, r, QString::number(n * 1000000 + r));
      // Every seventh row only, 60000 / 7 = 8571 texts, so cells left empty can be checked to stay
      // absent.
      if (r % 7 == 0) s.SetText(3, r, QString::fromUtf8("失败"));
    }
  }
  wb.SheetAt(1).SetText(1, 0, QString::fromUtf8("p1:时间"));
  wb.SheetAt(1).SetText(2, 0, u"p2:");
  wb.SheetAt(1).SetText(2, 3, u"0220.50");  // stays the text it is, zero included

  ASSERT_TRUE(wb.ExportExcel("dde.xlsx"));

  const QStringList names = SheetNames(ZipMember("dde.xlsx", "xl/workbook.xml"));
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[0], QString::fromUtf8("数据1"));
  // Excel compares sheet names ignoring case, so the repeated name must be changed on export.
  EXPECT_NE(names[1].toLower(), names[0].toLower());

  const SheetXml one = ParseSheet(ZipMember("dde.xlsx", "xl/worksheets/sheet1.xml"));
  // Sheet 1 has header texts: they take the first row and push the rows down.
  EXPECT_EQ(one.cells.at("A1"), QString::fromUtf8("p1:时间"));
  EXPECT_EQ(one.cells.at("B1"), "p2:");
  // With headers, row r becomes Excel row r + 1: row 3's "0220.50" is B4, row 60000 is A60001, row
  // 7 gives C8 and row 8 leaves C9 empty.
  EXPECT_EQ(one.cells.at("A2"), QString::fromUtf8("时间1"));
  EXPECT_EQ(one.cells.at("B4"), "0220.50");
  EXPECT_EQ(one.cells.at("A60001"), QString::fromUtf8("时间60000"));
  EXPECT_EQ(one.cells.at("C8"), QString::fromUtf8("失败"));
  EXPECT_EQ(one.cells.count("C9"), 0u);
  // Two headers, A and B on every row, and 8571 texts in C; "0220.50" replaced row 3's number
  // rather than adding a cell.
  EXPECT_EQ(one.cells.size(), 2u + 2 * 60000 + 60000 / 7);
  EXPECT_NEAR(one.widths.at(1), 15, 1);
  EXPECT_NEAR(one.widths.at(2), kDefaultColumnWidth, 1);
  EXPECT_NEAR(one.widths.at(3), 3, 1);

  const SheetXml two = ParseSheet(ZipMember("dde.xlsx", "xl/worksheets/sheet2.xml"));
  // Sheet 2 has no headers, so rows keep their numbers: B60000 holds 2 * 1000000 + 60000.
  EXPECT_EQ(two.cells.at("A1"), QString::fromUtf8("时间1"));
  EXPECT_EQ(two.cells.at("B60000"), "2060000");
  EXPECT_EQ(two.numbers.count("B60000"), 1u) << "a reading is a number Excel can sum";
  EXPECT_EQ(one.numbers.count("B4"), 0u) << "a leading zero keeps the cell the text it was";
  EXPECT_EQ(two.cells.size(), 2u * 60000 + 60000 / 7);
}

// What a cell holds -> how Excel gets it: a plain decimal number as a number
// shown with the same decimals, anything else as the text it is.
struct ValueCase {
  const char* text;
  const char* format;  // null: a text cell
  double value;
};

TEST(ExcelExport, ReadingsAreNumbersShownWithTheirDecimals) {
  const ValueCase cases[] = {
      {"220.10", "0.00", 220.1},
      {"0.998", "0.000", 0.998},
      {"-1.5", "0.0", -1.5},
      {"12", "0", 12},
      {"0", "0", 0},
      {"0.5", "0.0", 0.5},
      {"123456789012345", "0", 123456789012345.0},
      {"1234567890123456", nullptr, 0},  // more digits than Excel keeps
      {"0220.50", nullptr, 0},
      {"1e5", nullptr, 0},
      {"+5", nullptr, 0},
      {" 5", nullptr, 0},
      {"5.", nullptr, 0},
      {".5", nullptr, 0},
      {"1,5", nullptr, 0},
      {"-", nullptr, 0},
      {"2026_12_01 10:00:00", nullptr, 0},
      {"成功", nullptr, 0},
  };
  Workbook wb;
  Sheet& s = wb.SheetAt(1);
  for (int r = 1; r <= int(std::size(cases)); ++r) s.SetText(1, r, QString::fromUtf8(cases[r - 1].text));
  ASSERT_TRUE(wb.ExportExcel("values.xlsx"));
  const SheetXml sheet = ParseSheet(ZipMember("values.xlsx", "xl/worksheets/sheet1.xml"));
  const std::vector<QString> formats = NumberFormats(ZipMember("values.xlsx", "xl/styles.xml"));
  for (int r = 1; r <= int(std::size(cases)); ++r) {
    const ValueCase& c = cases[r - 1];
    const QString ref = QStringLiteral("A%1").arg(r);
    SCOPED_TRACE(c.text);
    ASSERT_EQ(sheet.cells.count(ref), 1u);
    if (!c.format) {
      EXPECT_EQ(sheet.numbers.count(ref), 0u);
      EXPECT_EQ(sheet.cells.at(ref), QString::fromUtf8(c.text));
      continue;
    }
    ASSERT_EQ(sheet.numbers.count(ref), 1u) << "a reading stored as text is skipped by SUM";
    EXPECT_DOUBLE_EQ(sheet.cells.at(ref).toDouble(), c.value);
    const std::size_t style = std::size_t(sheet.numbers.at(ref));
    ASSERT_LT(style, formats.size());
    EXPECT_EQ(formats[style], QString::fromUtf8(c.format));
  }
}

// The export is an ordinary file of the operator: a new one takes the mode
// the umask leaves, one that is replaced keeps its own.
TEST(ExcelExport, FileModeFollowsTheUmaskOrTheFileReplaced) {
  Workbook wb;
  wb.SheetAt(1).SetText(1, 1, u"1");
  // Under umask 027 group write and every bit for others are cleared, hence 0640; the old mask is
  // restored before any ASSERT can return with it still set.
  const mode_t old = ::umask(027);
  // So the first export creates the file instead of replacing one.
  QFile::remove("mode.xlsx");
  const bool exported = wb.ExportExcel("mode.xlsx");
  struct stat st {};
  const bool statted = ::stat("mode.xlsx", &st) == 0;
  ::umask(old);
  ASSERT_TRUE(exported);
  ASSERT_TRUE(statted);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // 0604 gives others a read bit that 027 would clear, so a kept 0604 shows the mode came from the
  // replaced file.
  ASSERT_EQ(::chmod("mode.xlsx", 0604), 0);
  ASSERT_TRUE(wb.ExportExcel("mode.xlsx"));
  ASSERT_EQ(::stat("mode.xlsx", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST(ExcelExport, SheetNamesAreMadeAcceptableToExcel) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"1", "1"},
      {"a[b]:c*d?e/f\\g", "a_b__c_d_e_f_g"},
      {"'quoted'", "quoted"},
      {"", "Sheet4"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01(2)"},
      {"地址一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二",
       "地址一二三四五六七八九十一二三四五六七八九十一二三四五六七八九"},
  };
  Workbook wb;
  wb.InsertSheets(0, int(std::size(cases)) - 1);
  for (int n = 1; n <= int(std::size(cases)); ++n) wb.SetSheetName(n, QString::fromUtf8(cases[n - 1].name));
  ASSERT_TRUE(wb.ExportExcel("names.xlsx"));
  const QStringList names = SheetNames(ZipMember("names.xlsx", "xl/workbook.xml"));
  ASSERT_EQ(names.size(), int(std::size(cases)));
  for (int n = 0; n < names.size(); ++n) EXPECT_EQ(names[n], QString::fromUtf8(cases[n].expected)) << n;
}

TEST(ExcelExport, AnExportThatCannotBeWrittenFailsAndLeavesTheOldFile) {
  Workbook wb;
  EXPECT_FALSE(wb.ExportExcel("no/such/folder/x.xlsx"));
  QFile f("old.xlsx");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("old");
  f.close();
  // A sheet too long for Excel fails the export before anything is replaced.
  wb.Addressed().SetRows(2000000);
  // Row 2000000 lies past Excel's 1048576 rows, so the export must refuse the sheet.
  wb.Addressed().SetText(1, 2000000, u"too far");
  EXPECT_FALSE(wb.ExportExcel("old.xlsx"));
  QFile g("old.xlsx");
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  // Still the three bytes written above, so the failed export replaced nothing.
  EXPECT_EQ(g.readAll(), "old");
}

}  // namespace
