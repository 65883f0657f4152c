/*
 * Tests the in-memory Workbook and Sheet: inserting and deleting sheets while tracking the
 * addressed sheet, which Addressed() and cell calls go to, and the shown one; cell texts and their
 * bounds; looks, buttons, pictures and spans; the limits a saved file can hold; options; and the
 * Qt signals a view follows. Each test builds a fresh Workbook or Sheet. Sheet numbers, columns
 * and rows start at 1, and column or row 0 is a header.
 */
#include "platform/sheet/workbook.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace plat::sheet;

// Names of sheets 1 to SheetCount, in order.
QStringList Names(const Workbook& wb) {
  QStringList names;
  for (int n = 1; n <= wb.SheetCount(); ++n) names << wb.SheetName(n);
  return names;
}

// ---- sheets ----

struct SheetOpCase {
  const char* what;
  int addressed;  // before, of three sheets "A", "B", "C"
  int shown;
  bool insert;
  // For an insert, how many sheets stay before the new ones (0 puts them first); for a delete, how
  // many stay before the deleted run, so 1 deletes from the second sheet on.
  int index;
  int count;
  bool ok;
  // Expected names after the call; inserted sheets are named Sheet1, Sheet2 and so on in the order
  // they were inserted.
  QStringList names;
  int addressedAfter;
  int shownAfter;
};

TEST(WorkbookSheets, InsertAndDeleteKeepAddressedAndShownSheetsWhereTheCallersExpectThem) {
  // For example, with addressed 2 and shown 3, one insert before the first moves both to 3 and 4,
  // and deleting sheet 1 moves them to 1 and 2. Deleting every sheet, a negative count or a range
  // past the end is refused and changes nothing, while a count of 0 at the end is accepted.
  const SheetOpCase cases[] = {
      {"insert before the first", 2, 3, true, 0, 1, true, {"Sheet1", "A", "B", "C"}, 3, 4},
      {"insert two at the end", 2, 3, true, 3, 2, true, {"A", "B", "C", "Sheet1", "Sheet2"}, 2, 3},
      {"insert in the middle", 1, 3, true, 1, 1, true, {"A", "Sheet1", "B", "C"}, 1, 4},
      {"insert past the end is refused", 2, 3, true, 4, 1, false, {"A", "B", "C"}, 2, 3},
      {"insert a negative count is refused", 2, 3, true, 0, -1, false, {"A", "B", "C"}, 2, 3},
      {"delete before both", 2, 3, false, 0, 1, true, {"B", "C"}, 1, 2},
      {"delete the addressed sheet", 2, 3, false, 1, 1, true, {"A", "C"}, 1, 1},
      {"delete the shown sheet only", 1, 3, false, 2, 1, true, {"A", "B"}, 1, 1},
      {"delete behind both", 1, 2, false, 2, 1, true, {"A", "B"}, 1, 2},
      {"delete all but the first", 3, 3, false, 1, 2, true, {"A"}, 1, 1},
      {"delete nothing behind the last", 2, 3, false, 3, 0, true, {"A", "B", "C"}, 2, 3},
      {"delete every sheet is refused", 2, 3, false, 0, 3, false, {"A", "B", "C"}, 2, 3},
      {"delete past the end is refused", 2, 3, false, 2, 2, false, {"A", "B", "C"}, 2, 3},
  };
  for (const auto& c : cases) {
    Workbook wb;
    // The default workbook holds one sheet; two inserted after it make the three named A, B and C.
    ASSERT_TRUE(wb.InsertSheets(1, 2));
    for (int n = 1; n <= 3; ++n) wb.SetSheetName(n, QString(QChar('A' + n - 1)));
    wb.SetAddressedSheet(c.addressed);
    wb.SetShownSheet(c.shown);
    EXPECT_EQ(c.insert ? wb.InsertSheets(c.index, c.count) : wb.DeleteSheets(c.index, c.count), c.ok) << c.what;
    EXPECT_EQ(Names(wb), c.names) << c.what;
    EXPECT_EQ(wb.AddressedSheet(), c.addressedAfter) << c.what;
    EXPECT_EQ(wb.ShownSheet(), c.shownAfter) << c.what;
  }
}

TEST(WorkbookSheets, CellCallsGoToTheAddressedSheetWhileAnotherIsShown) {
  Workbook wb;
  wb.InsertSheets(1, 1);
  wb.SetShownSheet(1);
  // Sheet 2 is addressed while sheet 1 stays shown, so Addressed() writes to sheet 2 and Shown()
  // reads an empty text.
  ASSERT_TRUE(wb.SetAddressedSheet(2));
  wb.Addressed().SetText(1, 1, u"two");
  EXPECT_EQ(wb.SheetAt(2).Text(1, 1), "two");
  EXPECT_EQ(wb.Shown().Text(1, 1), "");
  // With two sheets, 3 and 0 are out of range, and the refused call leaves the addressed sheet at
  // 2.
  EXPECT_FALSE(wb.SetAddressedSheet(3));
  EXPECT_FALSE(wb.SetShownSheet(0));
  EXPECT_EQ(wb.AddressedSheet(), 2);
}

// ---- cells ----

TEST(SheetCells, WritesOutsideTheCountsAreRefusedButHeadersAreWritable) {
  Sheet s;
  s.SetColumns(3);
  s.SetRows(4);
  // Within 3 columns and 4 rows, column or row 0 is accepted as a header, corner 0,0 included; one
  // past a count or a negative index is refused and reads back as an empty text.
  struct {
    int col, row;
    bool ok;
  } const cases[] = {{1, 1, true},  {3, 4, true},  {0, 2, true},   {2, 0, true},  {0, 0, true},
                     {4, 1, false}, {1, 5, false}, {-1, 1, false}, {1, -1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(s.SetText(c.col, c.row, u"x"), c.ok) << c.col << "," << c.row;
    EXPECT_EQ(s.Text(c.col, c.row), c.ok ? "x" : "") << c.col << "," << c.row;
  }
  // Exactly kMaxTextLength characters are accepted, and one more is refused.
  EXPECT_TRUE(s.SetText(1, 1, QString(kMaxTextLength, u'a')));
  EXPECT_FALSE(s.SetText(1, 2, QString(kMaxTextLength + 1, u'a')));
}

TEST(SheetCells, ShrinkingTheCountsKeepsCellsThatReappearWhenTheyGrow) {
  Sheet s;
  s.SetText(5, 6, u"kept");
  s.SetText(2, 2, u"in");
  // The counts shrink to 3 by 3 while (5,6) holds text. The cell is kept and still readable, but
  // the last used column and row only see (2,2), and writes outside are refused until the counts
  // grow back.
  s.SetColumns(3);
  s.SetRows(3);
  EXPECT_EQ(s.Text(5, 6), "kept");
  EXPECT_EQ(s.LastUsedColumn(), 2);
  EXPECT_EQ(s.LastUsedRow(), 2);
  EXPECT_FALSE(s.SetText(5, 6, u"other"));
  s.SetColumns(10);
  s.SetRows(10);
  EXPECT_EQ(s.LastUsedColumn(), 5);
  EXPECT_EQ(s.LastUsedRow(), 6);
}

TEST(SheetCells, TextsOfEveryLengthAndScriptComeBackUnchanged) {
  // Short texts live inside the cell (Latin-1 up to 22, others up to 11
  // characters), longer ones outside; the limits are where faults would be.
  const QString cases[] = {
      "a",
      QString(21, u'x'),
      QString(22, u'y'),
      QString(23, u'z'),
      QString::fromUtf8("é£µ") + QString(19, u'q'),
      QString::fromUtf8("电压"),
      QString::fromUtf8("电压电流功率频率因数相"),    // 11
      QString::fromUtf8("电压电流功率频率因数相角"),  // 12
      QString::fromUtf8("2024_01_05 12:00:00"),
      QString::fromUtf8("a😀b"),
      QString(5000, u'长'),
  };
  Sheet s;
  s.SetColumns(20);
  int col = 1;
  // One case per column of row 1, which is why 20 columns are set.
  for (const QString& t : cases) ASSERT_TRUE(s.SetText(col++, 1, t));
  // Overwrite in the other direction: long over short and short over long.
  s.SetText(1, 2, QString(40, u'L'));
  s.SetText(1, 2, u"s");
  s.SetText(2, 2, u"s");
  s.SetText(2, 2, QString(40, u'L'));
  // Reading a copy checks that both short in-cell texts and longer stored ones survive copying.
  const Sheet copy = s;
  col = 1;
  for (const QString& t : cases) {
    EXPECT_EQ(copy.Text(col, 1), t) << col;
    // TextLength counts UTF-16 units like QString::size, so "a😀b" has length 4.
    EXPECT_EQ(copy.TextLength(col, 1), t.size()) << col;
    ++col;
  }
  EXPECT_EQ(copy.Text(1, 2), "s");
  EXPECT_EQ(copy.Text(2, 2), QString(40, u'L'));
}

TEST(SheetCells, ClearingARangeRemovesTextsTypesAndSpansButKeepsLooks) {
  Sheet s;
  s.SetText(1, 1, u"a");
  s.SetText(2, 2, u"b");
  s.SetText(3, 3, u"outside");
  s.SetLocked(2, 2, true);
  s.SetType(2, 1, ButtonType{.text = "Next"});
  s.AddSpan(1, 2, 2, 1);
  s.AddSpan(3, 4, 2, 2);
  // Corners (2,2) and (1,1) cover columns and rows 1 to 2. The texts at (1,1) and (2,2), the
  // button at (2,1) and the span at (1,2) go, the lock stays, and (3,3) and the span at (3,4) lie
  // outside.
  s.ClearRange(2, 2, 1, 1);  // corners in either order
  EXPECT_EQ(s.Text(1, 1), "");
  EXPECT_EQ(s.Text(2, 2), "");
  EXPECT_EQ(s.Text(3, 3), "outside");
  EXPECT_TRUE(s.IsLocked(2, 2));
  EXPECT_EQ(s.Kind(2, 1), CellKind::kText);
  ASSERT_EQ(s.Spans().size(), 1u);
  EXPECT_EQ(s.Spans()[0], (Span{3, 4, 2, 2}));
}

TEST(SheetCells, ClearingAFilledDdeSheetGivesItsMemoryBack) {
  Sheet s;
  s.SetColumns(21);
  s.SetRows(60000);
  for (int r = 1; r <= 2000; ++r)
    for (int c = 1; c <= 21; ++c) s.SetText(c, r, u"0123456789");
  // 2000 rows by 21 columns make 42000 stored cells; clearing the whole 21 by 60000 range leaves
  // none and no last used row.
  EXPECT_EQ(s.StoredCells(), 42000u);
  s.ClearRange(1, 1, 21, 60000);
  EXPECT_EQ(s.StoredCells(), 0u);
  EXPECT_EQ(s.LastUsedRow(), 0);
}

// ---- looks ----

TEST(SheetLooks, EveryCellLooksApplyToCellsWithLooksOfTheirOwnWithoutUndoingTheirOtherParts) {
  // The preview's button bar: lock every cell, colour and font every cell,
  // then unlock the button cells.
  Sheet s;
  const Font bold{.face = "SimHei", .points = 12, .weight = 700};
  s.SetFont(4, 1, bold);
  // kAll for both column and row reaches every cell, even one never touched such as (500, 90000),
  // and keeps the font (4,1) already had.
  ASSERT_TRUE(s.SetLocked(kAll, kAll, true));
  ASSERT_TRUE(s.SetBackColour(kAll, kAll, QColor(0xC0, 0xC0, 0xC0)));
  s.SetLocked(2, 1, false);
  EXPECT_TRUE(s.IsLocked(1, 1));
  EXPECT_TRUE(s.IsLocked(4, 1));
  EXPECT_FALSE(s.IsLocked(2, 1));
  EXPECT_TRUE(s.IsLocked(500, 90000));  // a cell never touched
  EXPECT_EQ(s.LookAt(4, 1).font, bold);
  EXPECT_EQ(s.LookAt(4, 1).back, QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(s.LookAt(2, 1).back, QColor(0xC0, 0xC0, 0xC0));
  // kAll for the column with a single row is refused.
  EXPECT_FALSE(s.SetLocked(kAll, 3, true));
}

// ---- types and spans ----

TEST(SheetTypes, ButtonsAndPicturesAreKeptAndOnlyTheirKnownStylesAccepted) {
  Sheet s;
  QImage img(4, 3, QImage::Format_ARGB32);
  img.fill(Qt::red);
  struct {
    const char* what;
    CellType type;
    bool ok;
    CellKind kind;
  } const cases[] = {
      {"button, text left", ButtonType{.text = "Next", .picture = "RIGHT", .layout = kButtonTextLeft}, true,
       CellKind::kButton},
      {"button, picture left", ButtonType{.text = "Prev", .layout = kButtonPictureLeft}, true, CellKind::kButton},
      {"button, unknown layout", ButtonType{.text = "x", .layout = 9}, false, CellKind::kText},
      {"picture stretched", PictureType{img, kPictureStretch}, true, CellKind::kPicture},
      {"picture keeping its aspect", PictureType{img, kPictureKeepAspect}, true, CellKind::kPicture},
      {"picture, unknown style", PictureType{img, 33}, false, CellKind::kText},
  };
  // Each case uses a fresh sheet; an unknown button layout or picture style is refused and the
  // cell stays a text cell.
  for (const auto& c : cases) {
    Sheet t;
    EXPECT_EQ(t.SetType(2, 3, c.type), c.ok) << c.what;
    EXPECT_EQ(t.Kind(2, 3), c.kind) << c.what;
  }
  s.SetType(2, 1, ButtonType{.text = "Next", .shadow = 1});
  // Button gives the stored button data, while Picture is null for a button cell.
  ASSERT_NE(s.Button(2, 1), nullptr);
  EXPECT_EQ(s.Button(2, 1)->shadow, 1);
  EXPECT_EQ(s.Picture(2, 1), nullptr);
  s.ClearType(2, 1);
  EXPECT_EQ(s.Kind(2, 1), CellKind::kText);
}

TEST(SheetSpans, ANewSpanReplacesTheSpansItOverlaps) {
  Sheet s;
  // Arguments are left column, top row, width and height. This span covers columns 1 to 8 and rows
  // 7 to 17, so the 2 by 2 span at column 7, row 10 overlaps and replaces it, while the span on
  // row 1 stays.
  ASSERT_TRUE(s.AddSpan(1, 7, 8, 11));
  ASSERT_TRUE(s.AddSpan(4, 1, 5, 1));
  ASSERT_TRUE(s.AddSpan(7, 10, 2, 2));  // overlaps the first
  ASSERT_EQ(s.Spans().size(), 2u);
  EXPECT_EQ(s.SpanAt(8, 11), (Span{7, 10, 2, 2}));
  EXPECT_EQ(s.SpanAt(1, 7), std::nullopt);
  EXPECT_TRUE(s.AddSpan(4, 1, 1, 1));  // 1 x 1 only removes
  EXPECT_EQ(s.Spans().size(), 1u);
  // A column of 0 or a width of 0 is refused.
  EXPECT_FALSE(s.AddSpan(0, 1, 2, 2));
  EXPECT_FALSE(s.AddSpan(1, 1, 0, 2));
  // RemoveSpan finds a span by its top left cell; a second call finds nothing.
  EXPECT_TRUE(s.RemoveSpan(7, 10));
  EXPECT_FALSE(s.RemoveSpan(7, 10));
  EXPECT_TRUE(s.Spans().empty());
}

// ---- limits ----

TEST(SheetLimits, CallsThatWouldMakeAWorkbookItsFileCannotHoldFail) {
  QImage tooWide(kMaxPictureSide + 1, 1, QImage::Format_Mono);
  QImage tooLarge(4097, 4097, QImage::Format_Mono);
  QImage quarter(4096, 4096, QImage::Format_Mono);
  Sheet s;
  EXPECT_FALSE(s.SetFont(1, 1, Font{.face = QString(kMaxNameLength + 1, u'f')}));
  EXPECT_FALSE(s.SetLook(1, 1, Look{.font = Font{.points = 410}}));
  EXPECT_FALSE(s.SetFont(kAll, kAll, Font{.weight = 0}));
  EXPECT_FALSE(s.SetType(1, 1, PictureType{tooWide, kPictureStretch}));
  EXPECT_FALSE(s.SetType(1, 1, PictureType{tooLarge, kPictureStretch}));
  EXPECT_FALSE(s.SetType(1, 1, ButtonType{.picture = QString(kMaxNameLength + 1, u'p')}));
  // Pictures of a sheet add up; replacing one does not count it twice.
  for (int i = 1; i <= 4; ++i) ASSERT_TRUE(s.SetType(i, 1, PictureType{quarter, kPictureStretch})) << i;
  // Four pictures of 4096 by 4096 fill the sheet's allowance, so a fifth at (5,1) is refused while
  // restyling (4,1) is accepted.
  EXPECT_FALSE(s.SetType(5, 1, PictureType{quarter, kPictureStretch}));
  EXPECT_TRUE(s.SetType(4, 1, PictureType{quarter, kPictureKeepAspect}));
  // kMaxSpans spans of 1 by 2 stacked down column 1 from row 10 fill the limit, so one more
  // elsewhere is refused.
  for (int i = 0; i < kMaxSpans; ++i) ASSERT_TRUE(s.AddSpan(1, 10 + 2 * i, 1, 2)) << i;
  EXPECT_FALSE(s.AddSpan(2, 1, 2, 1));
  EXPECT_TRUE(s.AddSpan(1, 10, 2, 2));  // replaces two, so there is room
  Workbook wb;
  EXPECT_FALSE(wb.SetSheetName(1, QString(kMaxNameLength + 1, u'n')));
  EXPECT_FALSE(wb.SetTabStripFont(Font{.face = QString(kMaxNameLength + 1, u'f')}));

  // What was taken saves and loads again.
  wb.SheetAt(1) = s;
  // Saving and loading into a new workbook checks that content accepted right up to the limits is
  // written and read back.
  ASSERT_TRUE(wb.Save("limits.tb7"));
  Workbook back;
  ASSERT_TRUE(back.Load("limits.tb7"));
  EXPECT_EQ(back.SheetAt(1).Spans().size(), s.Spans().size());
  EXPECT_EQ(back.SheetAt(1).Kind(4, 1), CellKind::kPicture);
}

TEST(SheetLimits, TypedCellsStopAtTheirLimit) {
  Sheet s;
  // Typed cells are laid out 100 per row from (1,1). Once the limit is reached, a new cell is
  // refused but retyping an existing one is accepted.
  for (int i = 0; i < kMaxTypedCells; ++i) ASSERT_TRUE(s.SetType(1 + i % 100, 1 + i / 100, ButtonType{})) << i;
  EXPECT_FALSE(s.SetType(200, 1, ButtonType{}));
  EXPECT_TRUE(s.SetType(1, 1, ButtonType{.text = "replaced"}));
}

// ---- switches ----

TEST(WorkbookOptions, HeadersAndScrollBarsAreOnUntilSwitchedOff) {
  Workbook wb;
  // Options 3, 4, 10 and 11 start on and the others checked start off; option 64 is refused.
  for (int n : {3, 4, 10, 11}) EXPECT_TRUE(wb.Option(n)) << n;
  for (int n : {0, 13, 18, 23, 24}) EXPECT_FALSE(wb.Option(n)) << n;
  EXPECT_FALSE(wb.TabStripShown());
  wb.SetDisplaySetting(kDisplayTabStrip, 1);
  EXPECT_TRUE(wb.TabStripShown());
  EXPECT_FALSE(wb.SetOption(64, true));
  // A print range of 2 and a negative left margin are refused, while kPrintPages with pages 2 to 3
  // is kept.
  EXPECT_FALSE(wb.SetPrintOptions(PrintOptions{.range = 2}));
  EXPECT_FALSE(wb.SetPrintOptions(PrintOptions{.left = -1}));
  EXPECT_TRUE(wb.SetPrintOptions(PrintOptions{.range = kPrintPages, .from = 2, .to = 3, .orientation = kLandscape}));
  EXPECT_EQ(wb.GetPrintOptions().to, 3);
}

// ---- announcements a view follows ----

TEST(WorkbookSignals, ChangesAreAnnouncedWithTheSheetNumberTheyNowHave) {
  Workbook wb;
  wb.InsertSheets(1, 1);
  QSignalSpy cells(&wb, &Workbook::CellsChanged);
  QSignalSpy counts(&wb, &Workbook::CountsChanged);
  QSignalSpy inserted(&wb, &Workbook::SheetsInserted);
  QSignalSpy deleted(&wb, &Workbook::SheetsDeleted);
  QSignalSpy shown(&wb, &Workbook::ShownSheetChanged);
  QSignalSpy spans(&wb, &Workbook::SpansChanged);
  QSignalSpy reset(&wb, &Workbook::SheetReset);

  wb.SetShownSheet(2);
  wb.SetAddressedSheet(2);
  wb.InsertSheets(0, 1);  // sheet 2 is now sheet 3
  Sheet& s = wb.Addressed();
  s.SetText(2, 5, u"x");
  s.SetRows(9);
  s.AddSpan(1, 1, 2, 2);
  wb.SheetAt(1) = wb.SheetAt(3);
  wb.DeleteSheets(2, 1);  // the shown sheet goes

  // SetShownSheet(2) announces 2, and the insert at 0 renumbers it and announces 3. The text, row
  // count and span changes carry sheet 3, with the cell range given as (2,5) to (2,5). Assigning
  // sheet 3 into sheet 1 announces SheetReset(1) rather than CellsChanged, so cells holds one
  // entry. Deleting one sheet after the first two removes sheet 3, the shown one, and shown falls
  // back to 1.
  ASSERT_EQ(cells.size(), 1);
  EXPECT_EQ(cells[0], (QVariantList{3, 2, 5, 2, 5}));
  EXPECT_EQ(counts.value(0), QVariantList{3});
  EXPECT_EQ(spans.value(0), QVariantList{3});
  EXPECT_EQ(inserted.value(0), (QVariantList{0, 1}));
  EXPECT_EQ(deleted.value(0), (QVariantList{2, 1}));
  EXPECT_EQ(reset.value(0), QVariantList{1});
  ASSERT_EQ(shown.size(), 3);  // shown, renumbered by the insert, gone
  EXPECT_EQ(shown[1], QVariantList{3});
  EXPECT_EQ(shown[2], QVariantList{1});
  EXPECT_EQ(wb.SheetAt(1).Text(2, 5), "x");
}

}  // namespace
