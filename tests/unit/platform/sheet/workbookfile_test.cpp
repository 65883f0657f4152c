/*
 * Tests saving and loading whole workbooks in the XML workbook format. MakeRich builds a workbook
 * that uses sheets, names, sizes, awkward texts, spans, pictures, buttons, looks, options, display
 * and print settings. ExpectSameSheet and ExpectSameWorkbook compare two workbooks across all of
 * these. The tests expect a save and load to reproduce the workbook exactly, and a second save to
 * give identical bytes. They also expect a hand-written file to load, and every malformed or
 * oversize file to be refused with no Reset signal and the workbook equal to an untouched copy.
 * Files right at each limit must load.
 */
#include "platform/sheet/workbook.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace plat::sheet;

// A 37 x 23 image in which colour and alpha change with every pixel, alpha running from 128 to
// 164. Any lossy or premultiplied storage would show up in the pixel comparison.
QImage Gradient() {
  QImage img(37, 23, QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, 128 + x));
  return img;
}

// Texts that stress the file's escaping: a tab, CR LF, backslashes, control characters, a lone
// surrogate, a character outside the basic plane, surrounding and all-blank spaces, a comma, XML
// markup and a 300-character text.
const QString kAwkward[] = {
    QString::fromUtf8("电压(V)"),
    "tab\there",
    "line\r\nend",
    "back\\slash \\t",
    QString("ctl") + QChar(1) + QChar(0x1F),
    QString("lone") + QChar(0xD800) + "x",
    QString::fromUtf8("emoji 😀"),
    "  padded  ",
    "   ",
    "a,b",
    "<tag attr=\"&amp;\">",
    QString(300, u'长'),
};

// A workbook that uses every feature the file holds.
void MakeRich(Workbook& wb) {
  wb.InsertSheets(1, 2);
  wb.SetSheetName(1, QString::fromUtf8("报表"));
  wb.SetSheetName(2, "2");
  wb.SetSheetName(3, "odd\tname\\");
  Sheet& a = wb.SheetAt(1);
  a.SetColumns(8);
  a.SetRows(50);
  // kAll gives every column a width first, and columns 0 and 4 then override it, so the width
  // comparison sees both the shared value and individual ones.
  a.SetColumnWidth(kAll, 10.5);
  a.SetColumnWidth(0, 3);
  a.SetColumnWidth(4, 22.25);
  a.SetRowHeight(0, 20);
  a.SetRowHeight(7, 150.5);
  a.SetText(1, 0, u"head 1");
  a.SetText(0, 3, u"row head");
  int i = 0;
  // i % 8 + 1 wraps after column 8, so the twelve texts fill rows 3 to 14 and the ninth lands at
  // column 1, row 11.
  for (const QString& t : kAwkward) {
    a.SetText(i % 8 + 1, 3 + i, t);
    ++i;
  }
  a.AddSpan(4, 1, 5, 1);
  a.AddSpan(1, 7, 8, 11);
  a.SetType(1, 7, PictureType{Gradient(), kPictureKeepAspect});
  a.SetType(2, 1,
            ButtonType{.text = QString::fromUtf8("下页"),
                       .picture = "RIGHT",
                       .pressedPicture = "RIGHTDIS",
                       .layout = kButtonTextLeft,
                       .shadow = 1,
                       .face = QColor(0xC0, 0xC0, 0xC0),
                       .textColour = QColor(0x80, 0x80, 0x80)});
  // Lock and font are set for every cell first, and then the button cell (2,1) is unlocked, so the
  // saved looks hold both a shared value and a differing one.
  a.SetLocked(kAll, kAll, true);
  a.SetFont(kAll, kAll, Font{.face = "MS Sans Serif", .points = 10.5});
  a.SetLocked(2, 1, false);
  a.SetFont(4, 1,
            Font{.face = QString::fromUtf8("宋体"), .points = 14, .weight = 700, .italic = true, .underline = true});
  a.SetBackColour(4, 1, QColor(10, 20, 30, 40));
  a.SetTextColour(4, 1, QColor(0x50, 0x64, 0xFA));
  a.SetBorders(1, 9, kBorderLeft | kBorderBottom);
  a.SetAlign(1, 9, Align::kCenter);
  a.SetLook(6, 40, Look{.locked = false, .borders = kBorderAll});  // a look and no text
  a.SetActiveCell(3, 4);

  Sheet& b = wb.SheetAt(2);
  b.SetColumns(21);
  // 60000 declared rows with only 300 x 21 = 6300 texts; ExpectSameSheet also checks the row
  // height at row 60000.
  b.SetRows(60000);
  for (int r = 1; r <= 300; ++r)
    for (int c = 1; c <= 21; ++c) b.SetText(c, r, QString::number(r * 100 + c));
  b.SetText(21, 0, u"p21:");

  Sheet& c = wb.SheetAt(3);
  // The text goes in before the sheet shrinks to 4 x 10, so it stays stored outside the sheet's
  // size; ExpectSameSheet checks (15,400) on its own.
  c.SetText(15, 400, u"beyond");
  c.SetColumns(4);
  c.SetRows(10);

  wb.SetOption(3, false);
  wb.SetOption(18, true);
  wb.SetOption(0, true);
  wb.SetDisplaySetting(kDisplayTabStrip, 1);
  // A negative display value checks that signed settings survive the file.
  wb.SetDisplaySetting(5, -7);
  wb.SetTabStripFont(Font{.face = QString::fromUtf8("宋体"), .points = 12, .weight = 700, .italic = true});
  wb.SetPrintOptions({.range = kPrintPages,
                      .from = 2,
                      .to = 5,
                      .left = 0.4,
                      .top = 0.7,
                      .right = 0.3,
                      .bottom = 1.25,
                      .orientation = 2});
  // The addressed and shown sheets differ, so the file has to keep both.
  wb.SetAddressedSheet(3);
  wb.SetShownSheet(2);
}

// Brings both images to one format, so a picture loaded in another format still compares pixel by
// pixel.
QImage Argb(const QImage& i) { return i.convertToFormat(QImage::Format_ARGB32); }

void ExpectSameSheet(const Sheet& x, const Sheet& y, const QString& where) {
  SCOPED_TRACE(where.toStdString());
  EXPECT_EQ(x.Name(), y.Name());
  // The counts use ASSERT because the comparison below goes by them. The cell loop covers rows 0
  // to 400 and columns 0 to 22, which includes the header row and column and all 21 columns of
  // sheet 2.
  ASSERT_EQ(x.Columns(), y.Columns());
  ASSERT_EQ(x.Rows(), y.Rows());
  for (int c = 0; c <= 30; ++c) EXPECT_EQ(x.ColumnWidth(c), y.ColumnWidth(c)) << c;
  for (int r : {0, 1, 7, 8, 50, 60000}) EXPECT_EQ(x.RowHeight(r), y.RowHeight(r)) << r;
  // Comparing the stored-cell count catches extra or lost cells that hold only a look.
  EXPECT_EQ(x.StoredCells(), y.StoredCells());
  for (int r = 0; r <= 400; ++r)
    for (int c = 0; c <= 22; ++c) {
      ASSERT_EQ(x.Text(c, r), y.Text(c, r)) << c << "," << r;
      ASSERT_EQ(x.LookAt(c, r), y.LookAt(c, r)) << c << "," << r;
      ASSERT_EQ(x.Kind(c, r), y.Kind(c, r)) << c << "," << r;
      if (const ButtonType* b = x.Button(c, r)) {
        EXPECT_EQ(*b, *y.Button(c, r));
      }
      if (const PictureType* p = x.Picture(c, r)) {
        EXPECT_EQ(p->style, y.Picture(c, r)->style);
        EXPECT_EQ(Argb(p->image), Argb(y.Picture(c, r)->image));
      }
    }
  EXPECT_EQ(x.Text(15, 400), y.Text(15, 400));
  EXPECT_EQ(x.Spans(), y.Spans());
  EXPECT_EQ(x.ActiveCell(), y.ActiveCell());
}

void ExpectSameWorkbook(const Workbook& x, const Workbook& y) {
  ASSERT_EQ(x.SheetCount(), y.SheetCount());
  for (int n = 1; n <= x.SheetCount(); ++n) ExpectSameSheet(x.SheetAt(n), y.SheetAt(n), QString("sheet %1").arg(n));
  for (int o = 0; o <= kMaxOption; ++o) EXPECT_EQ(x.Option(o), y.Option(o)) << o;
  for (int d = 0; d <= 8; ++d) EXPECT_EQ(x.DisplaySetting(d), y.DisplaySetting(d)) << d;
  EXPECT_EQ(x.TabStripFont(), y.TabStripFont());
  EXPECT_EQ(x.GetPrintOptions(), y.GetPrintOptions());
  EXPECT_EQ(x.AddressedSheet(), y.AddressedSheet());
  EXPECT_EQ(x.ShownSheet(), y.ShownSheet());
}

TEST(WorkbookFile, AWorkbookUsingEveryFeatureComesBackAsItWasSaved) {
  Workbook saved;
  MakeRich(saved);
  ASSERT_TRUE(saved.Save("rich.tb7"));
  Workbook loaded;
  // The spy is made before Load, and a successful load is expected to emit Reset exactly once.
  QSignalSpy reset(&loaded, &Workbook::Reset);
  ASSERT_TRUE(loaded.Load("rich.tb7"));
  EXPECT_EQ(reset.size(), 1);
  ExpectSameWorkbook(saved, loaded);
  // The picture itself, pixel for pixel, not only equal after conversion.
  const QImage& back = loaded.SheetAt(1).Picture(1, 7)->image;
  ASSERT_EQ(back.size(), Gradient().size());
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) ASSERT_EQ(back.pixel(x, y), Gradient().pixel(x, y)) << x << "," << y;
  // Saving what was loaded gives the same file.
  ASSERT_TRUE(loaded.Save("again.tb7"));
  QFile f1("rich.tb7"), f2("again.tb7");
  f1.open(QIODevice::ReadOnly);
  f2.open(QIODevice::ReadOnly);
  // Equal bytes mean the saved output depends only on the content, not on whether the workbook was
  // built by calls or by loading.
  EXPECT_EQ(f1.readAll(), f2.readAll());
}

TEST(WorkbookFile, AHandWrittenTemplateWithCommentsAndBlanksLoads) {
  // The example of docs/workbook-format.md.
  const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Report template: one sheet, 8 columns. -->
<workbook xmlns="urn:x-meterhost:workbook" version="1">
 <options on="3 4 10 11"/>
 <print range="0" left="0.5" top="0.75" right="0.5" bottom="0.75"/>
 <sheet name="报表" cols="8" rows="50" width="10">
  <look/>
  <look borders="15" align="2" face="宋体" points="12" weight="700"/>
  <width col="1" value="12.5"/>
  <height row="1" value="24"/>
  <span col="1" row="3" cols="2" rows="1"/>
  <!-- the title row -->
  <r n="1" looks="1:1 2:1">Title	second\tcell</r>
  <r n="3">a\\b</r>
 </sheet>
</workbook>
)";
  QFile f("template.mod");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(xml);
  f.close();
  Workbook wb;
  ASSERT_TRUE(wb.Load("template.mod"));
  const Sheet& s = wb.SheetAt(1);
  EXPECT_EQ(s.Name(), QString::fromUtf8("报表"));
  EXPECT_EQ(s.Columns(), 8);
  EXPECT_EQ(s.ColumnWidth(1), 12.5);
  // Column 2 has no width element, so it takes the sheet's width attribute of 10.
  EXPECT_EQ(s.ColumnWidth(2), 10);
  EXPECT_EQ(s.RowHeight(1), 24);
  EXPECT_EQ(s.Text(1, 1), "Title");
  // Within a row a literal tab separates cells, while the escape \t stands for a tab inside one
  // cell.
  EXPECT_EQ(s.Text(2, 1), "second\tcell");
  // The two backslashes in the file are the escape for a single backslash.
  EXPECT_EQ(s.Text(1, 3), "a\\b");
  // looks="1:1 2:1" gives columns 1 and 2 of row 1 the look at index 1, the second look element
  // with borders 15 and weight 700. Column 3 names no look and has no borders.
  EXPECT_EQ(s.LookAt(2, 1).borders, kBorderAll);
  EXPECT_EQ(s.LookAt(2, 1).font.weight, 700);
  EXPECT_EQ(s.LookAt(3, 1).borders, 0);
  EXPECT_EQ(s.Spans().size(), 1u);
}

// Bytes of a freshly saved one-sheet workbook, from which the refusal cases are cut or edited. It
// is empty if saving or reading fails.
QByteArray SavedBytes() {
  Workbook wb;
  wb.SheetAt(1).SetText(1, 1, u"one");
  if (!wb.Save("small.tb7")) return {};
  QFile f("small.tb7");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Wraps a sheet body in a minimal version 1 workbook with one sheet named s, 5 x 5 by default, so
// each case spells out only what it breaks.
QByteArray Doc(const QByteArray& sheetBody, const QByteArray& sheetAttrs = "cols=\"5\" rows=\"5\"") {
  return "<?xml version=\"1.0\"?><workbook xmlns=\"urn:x-meterhost:workbook\" version=\"1\"><sheet name=\"s\" " +
         sheetAttrs + ">" + sheetBody + "</sheet></workbook>";
}

// Encodes an image as PNG and then as base64, the text form that picture elements carry.
QByteArray Png(const QImage& img) {
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  QImageWriter(&buf, "png").write(img);
  return png.toBase64();
}

TEST(WorkbookFile, MissingTruncatedForeignOrHostileFilesAreRefusedAndChangeNothing) {
  const QByteArray good = SavedBytes();
  QByteArray manySheets = "<?xml version=\"1.0\"?><workbook xmlns=\"urn:x-meterhost:workbook\" version=\"1\">";
  // i runs from 0 to kMaxSheets, which writes kMaxSheets + 1 sheets, one more than allowed.
  for (int i = 0; i <= kMaxSheets; ++i) manySheets += "<sheet name=\"x\"/>";
  manySheets += "</workbook>";
  QByteArray farColumns;
  // Column 16384 is allowed (the largest counts load in the next test), so each row is legal on
  // its own; the case is 600 of them.
  for (int r = 1; r <= 600; ++r) farColumns += "<r n=\"" + QByteArray::number(r) + "\" first=\"16384\">a</r>";
  // 8193 is one pixel wider than the 8192-wide picture that loads, and 4097 x 4097 is one past the
  // 4096 x 4096 square that loads.
  QImage wide(8193, 1, QImage::Format_Mono);
  wide.fill(0);
  QImage vast(4097, 4097, QImage::Format_Mono);
  vast.fill(0);
  // What a load may take in memory is bounded for the whole file, whatever
  // the limits per sheet allow: pictures of one colour (a few kilobytes of
  // file, 64 MiB each in memory) in two sheets, far rows in every sheet (each
  // a table of row pages), and rows a few bytes long each asking for a
  // hundred cells.
  QImage flat(4096, 4096, QImage::Format_ARGB32);
  flat.fill(Qt::white);
  const QByteArray flatPictures = "<picture col=\"1\" row=\"1\" style=\"32\">" + Png(flat) +
                                  "</picture><picture col=\"2\" row=\"1\" style=\"32\">" + Png(flat) +
                                  "</picture><picture col=\"3\" row=\"1\" style=\"32\">" + Png(flat) + "</picture>";
  QByteArray flatSheets = Doc(flatPictures);
  // A second, unnamed sheet with the same three pictures goes in before the root closes, making
  // six pictures in all. Three alone load in the limits test.
  flatSheets.insert(flatSheets.indexOf("</workbook>"), "<sheet>" + flatPictures + "</sheet>");
  QByteArray farRowSheets = "<?xml version=\"1.0\"?><workbook xmlns=\"urn:x-meterhost:workbook\" version=\"1\">";
  // kMaxSheets sheets, each with a single row at 9999999, inside the 10000000-row limit.
  for (int i = 0; i < kMaxSheets; ++i) farRowSheets += "<sheet><r n=\"9999999\">a</r></sheet>";
  farRowSheets += "</workbook>";
  QByteArray hundredCellRows;
  // 150000 short rows, each with one text at column 94, in a sheet declared 100 x 200000; each row
  // alone is legal.
  for (int r = 1; r <= 150000; ++r) hundredCellRows += "<r n=\"" + QByteArray::number(r) + "\" first=\"94\">a</r>";

  struct Case {
    const char* what;
    std::optional<QByteArray> bytes;  // none: no file at all
  };
  const Case cases[] = {
      {"missing file", std::nullopt},
      {"empty file", QByteArray()},
      {"truncated in the middle", good.left(good.size() / 2)},
      {"truncated before the root ends", good.left(good.lastIndexOf("</workbook>"))},
      {"plain text", QByteArray("1,2,3\r\n")},
      {"a zip file", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + QByteArray(100, 'x')},
      {"another namespace", QByteArray(good).replace("urn:x-meterhost:workbook", "urn:other")},
      {"another root", QByteArray(good).replace("<workbook", "<book").replace("</workbook", "</book")},
      {"a later version", QByteArray(good).replace("version=\"1\"", "version=\"2\"")},
      {"no sheets", "<?xml version=\"1.0\"?><workbook xmlns=\"urn:x-meterhost:workbook\" version=\"1\"/>"},
      {"too many sheets", manySheets},
      {"shown sheet beyond the sheets", QByteArray(good).replace("shown=\"1\"", "shown=\"2\"")},
      {"absurd column count", Doc("", "cols=\"16385\" rows=\"5\"")},
      {"absurd row count", Doc("", "cols=\"5\" rows=\"999999999999\"")},
      {"negative count", Doc("", "cols=\"-1\" rows=\"5\"")},
      {"row beyond the limit", Doc("<r n=\"10000001\">x</r>")},
      {"cells beyond the last column", Doc("<r n=\"1\" first=\"16384\">a\tb</r>")},
      {"many rows asking for far columns", Doc(farColumns)},
      {"rows out of order", Doc("<r n=\"2\">a</r><r n=\"1\">b</r>")},
      {"text longer than a cell holds", Doc("<r n=\"1\">" + QByteArray(kMaxTextLength + 1, 'a') + "</r>")},
      {"unknown escape", Doc("<r n=\"1\">a\\qb</r>")},
      {"cut escape", Doc("<r n=\"1\">a\\u12</r>")},
      {"look that does not exist", Doc("<look/><r n=\"1\" looks=\"1:1\">a</r>")},
      {"overlapping spans", Doc("<span col=\"1\" row=\"1\" cols=\"2\" rows=\"2\"/><span col=\"2\" row=\"2\" cols=\"2\" "
                                "rows=\"2\"/>")},
      {"unknown element", Doc("<formula/>")},
      {"text where none belongs", Doc("<look>x</look>")},
      {"picture in a bad encoding", Doc("<picture col=\"1\" row=\"1\" style=\"32\">!!!!</picture>")},
      {"picture that is no PNG",
       Doc("<picture col=\"1\" row=\"1\" style=\"32\">" + QByteArray("GIF89a").toBase64() + "</picture>")},
      {"picture too wide", Doc("<picture col=\"1\" row=\"1\" style=\"32\">" + Png(wide) + "</picture>")},
      {"picture with too many pixels", Doc("<picture col=\"1\" row=\"1\" style=\"32\">" + Png(vast) + "</picture>")},
      {"picture of an unknown style", Doc("<picture col=\"1\" row=\"1\" style=\"33\"/>")},
      {"pictures beyond what a load may take", flatSheets},
      {"a far row in every sheet", farRowSheets},
      {"cells beyond what a load may take", Doc(hundredCellRows, "cols=\"100\" rows=\"200000\"")},
      {"an entity declaration",
       "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaa\">]>"
       "<workbook xmlns=\"urn:x-meterhost:workbook\" version=\"1\"><sheet/></workbook>"},
      {"garbage after the root", good + "<more/>"},
  };
  for (const auto& c : cases) {
    // The file is removed first, so the missing-file case doesn't find bytes left by an earlier
    // case.
    QFile::remove("bad.tb7");
    if (c.bytes) {
      QFile f("bad.tb7");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(*c.bytes);
    }
    // Both workbooks are built alike. The one whose load fails must still equal the reference
    // afterwards.
    Workbook wb, reference;
    MakeRich(wb);
    MakeRich(reference);
    QSignalSpy reset(&wb, &Workbook::Reset);
    EXPECT_FALSE(wb.Load("bad.tb7")) << c.what;
    EXPECT_EQ(reset.size(), 0) << c.what;
    ExpectSameWorkbook(wb, reference);
  }
}

TEST(WorkbookFile, FilesRightAtTheLimitsLoad) {
  QImage edge(8192, 1, QImage::Format_Mono);
  edge.fill(1);
  QImage square(4096, 4096, QImage::Format_Mono);
  square.fill(0);
  QImage flat(4096, 4096, QImage::Format_ARGB32);
  flat.fill(Qt::white);
  QByteArray flatPictures;
  for (int c = 1; c <= 3; ++c)
    flatPictures += "<picture col=\"" + QByteArray::number(c) + "\" row=\"1\" style=\"32\">" + Png(flat) + "</picture>";
  const std::pair<const char*, QByteArray> cases[] = {
      {"three large pictures of one colour", Doc(flatPictures)},
      {"largest counts", Doc("", "cols=\"16384\" rows=\"10000000\"")},
      {"last row and column", Doc("<r n=\"9\" first=\"0\">a</r><r n=\"10000000\" first=\"16383\">a\tb</r>")},
      {"longest text", Doc("<r n=\"1\">" + QByteArray(kMaxTextLength, 'a') + "</r>")},
      {"widest picture", Doc("<picture col=\"1\" row=\"1\" style=\"34\">" + Png(edge) + "</picture>")},
      {"largest picture", Doc("<picture col=\"1\" row=\"1\" style=\"32\">" + Png(square) + "</picture>")},
      {"spans side by side", Doc("<span col=\"1\" row=\"1\" cols=\"2\" rows=\"2\"/><span col=\"3\" row=\"1\" "
                                 "cols=\"2\" rows=\"2\"/>")},
      {"escapes", Doc("<r n=\"1\">\\u0001\\uD800\\\\</r>")},
  };
  for (const auto& [what, bytes] : cases) {
    QFile f("edge.tb7");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    Workbook wb;
    EXPECT_TRUE(wb.Load("edge.tb7")) << what;
  }
}

TEST(WorkbookFile, ASaveThatCannotBeWrittenReportsFailure) {
  Workbook wb;
  EXPECT_FALSE(wb.Save("no/such/folder/tk"));
  QDir().mkdir("folder.tb7");
  // Saving onto an existing directory must fail and leave it a directory. Loading from it as a
  // workbook or as text must fail too.
  EXPECT_FALSE(wb.Save("folder.tb7"));
  EXPECT_TRUE(QFileInfo("folder.tb7").isDir());
  EXPECT_FALSE(wb.Load("folder.tb7"));
  EXPECT_FALSE(wb.LoadText("folder.tb7"));
}

TEST(WorkbookFile, ASheetDeclaredWithAMillionRowsIsSavedAndLoadedWithoutCost) {
  Workbook wb;
  wb.SheetAt(1).SetRows(1000000);
  wb.SheetAt(1).SetText(3, 1000000, u"last");
  ASSERT_TRUE(wb.Save("patrol.ss7"));
  // A million declared rows and one text give a file under 2000 bytes and exactly one stored cell
  // after loading, so empty rows add no cost.
  EXPECT_LT(QFileInfo("patrol.ss7").size(), 2000);
  Workbook back;
  ASSERT_TRUE(back.Load("patrol.ss7"));
  EXPECT_EQ(back.SheetAt(1).Text(3, 1000000), "last");
  EXPECT_EQ(back.SheetAt(1).StoredCells(), 1u);
}

}  // namespace
