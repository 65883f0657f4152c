// Texts on paper as a spreadsheet prints them: a text wider than its cell
// runs on into the empty cells beside it, and stops at the first that holds
// anything; past the last column it runs on into the free width of the page. The pages are rastered and their ink
// compared with pages where the same text has a cell wide enough (the grid lines differ and do not count), since the
// PDF's text layer keeps every character whether it shows or not.

#include "platform/sheet/workbook.h"
#include "platform/sheetview/sheetpages.h"
#include "tests/support/print/raster.h"

#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using plat::sheet::Align;
using plat::sheet::Sheet;
using plat::sheet::Workbook;
using plat::sheetview::PrintPages;
using plat::sheetview::SheetPages;

// The same text goes into every case, so a printed page and its reference differ only in the cells
// and widths around it.
const QString kTime = QStringLiteral("2026_12_01 10:00:00");

// A case is two ways of filling the same fresh 8-column, 4-row sheet; both must print with the
// same ink, grid lines aside.
struct RunOnCase {
  const char* name;
  std::function<void(Sheet&)> printed;    // the sheet as the operator has it
  std::function<void(Sheet&)> reference;  // the page it must print as
};

// Lets googletest name a case in its output; without it the two std::function members would be
// shown as raw bytes.
void PrintTo(const RunOnCase& c, std::ostream* os) { *os << c.name; }

class PrintedText : public ::testing::TestWithParam<RunOnCase> {
 protected:
  // Builds a new workbook on every call, so nothing one fill sets can reach the other. It sizes
  // sheet 1 before the fill runs, prints to a PDF in the temporary folder and returns that page
  // rastered. The name keeps the two PDFs apart, so both stay on disk for the failure dump.
  QImage Print(const std::function<void(Sheet&)>& fill, const QString& name) {
    Workbook book;
    Sheet& s = book.SheetAt(1);
    // Column 8 is the last column of the sheet; the two last-column cases rely on nothing lying to
    // its right.
    s.SetColumns(8);
    s.SetRows(4);
    fill(s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
    printer.setOutputFileName(pdf);
    SheetPages pages(&book);
    // EXPECT rather than ASSERT, since a fatal googletest assertion cannot sit in a function that
    // returns a value; the raster is still read and the caller checks it for null.
    EXPECT_TRUE(PrintPages(pages, printer, QStringLiteral("tk"), 1, 1));
    return printtest::PdfPageImage(pdf);
  }

  // One folder per test; QTemporaryDir deletes it on destruction unless auto-remove is turned off,
  // as the failure branch below does.
  QTemporaryDir dir;
};

TEST_P(PrintedText, PrintsAsIfItsCellWereWideEnough) {
  const QImage printed = Print(GetParam().printed, QStringLiteral("printed"));
  const QImage reference = Print(GetParam().reference, QStringLiteral("reference"));
  ASSERT_FALSE(printed.isNull());
  ASSERT_FALSE(reference.isNull());
  // The first row; margins 0.5 inch left, 0.75 inch top, rows 13.5 points.
  const QRect row(0, printtest::Px(54) - 2, printed.width(), printtest::Px(13.5) + 4);
  // Guards against a pass by emptiness: if the reference showed nothing in its first row, an
  // equally blank printed page would match it.
  ASSERT_FALSE(printtest::InkBox(reference, row).isEmpty()) << "the reference prints nothing";
  EXPECT_LE(printtest::InkDifference(printed, reference), 3);
  // On any failure so far, both pages are saved as PNG files and the folder is kept, with its path
  // added to the failure message.
  if (HasFailure()) {
    printed.save(dir.filePath("printed.png"));
    reference.save(dir.filePath("reference.png"));
    dir.setAutoRemove(false);
    ADD_FAILURE() << "pages kept in " << dir.path().toStdString();
  }
}

// Each reference reaches the printed layout without any run-on: the text gets a cell wide enough,
// either a wider column or joined cells.
INSTANTIATE_TEST_SUITE_P(Cases, PrintedText,
                         ::testing::Values(RunOnCase{"LeftAlignedRunsRight",
                                                     [](Sheet& s) {
                                                       // Columns 2 to 4 are empty, so the text may run over
                                                       // them up to column 5. In the reference column 1 is
                                                       // four default columns wide, so column 2's text
                                                       // starts where column 5 does here.
                                                       s.SetText(1, 1, kTime);
                                                       s.SetText(5, 1, u"end");
                                                     },
                                                     [](Sheet& s) {
                                                       s.SetColumnWidth(1, 4 * plat::sheet::kDefaultColumnWidth);
                                                       s.SetText(1, 1, kTime);
                                                       s.SetText(2, 1, u"end");
                                                     }},
                                           RunOnCase{"RightAlignedRunsLeft",
                                                     [](Sheet& s) {
                                                       // Right-aligned in column 4, the text runs left over
                                                       // the empty columns 1 to 3. The reference's
                                                       // four-wide column 1 has the same right edge as
                                                       // column 4 here, and its column 2 starts where
                                                       // column 5 does.
                                                       s.SetText(4, 1, kTime);
                                                       s.SetAlign(4, 1, Align::kRight);
                                                       s.SetText(5, 1, u"end");
                                                     },
                                                     [](Sheet& s) {
                                                       s.SetColumnWidth(1, 4 * plat::sheet::kDefaultColumnWidth);
                                                       s.SetText(1, 1, kTime);
                                                       s.SetAlign(1, 1, Align::kRight);
                                                       s.SetText(2, 1, u"end");
                                                     }},
                                           RunOnCase{"CentredRunsBothWays",
                                                     [](Sheet& s) {
                                                       // Centred in column 2, the text spreads equally into
                                                       // the empty columns 1 and 3; column 4 stays empty
                                                       // and column 5 holds the stop.
                                                       s.SetText(2, 1, kTime);
                                                       s.SetAlign(2, 1, Align::kCenter);
                                                       s.SetText(5, 1, u"end");
                                                     },
                                                     [](Sheet& s) {
                                                       s.SetText(1, 1, kTime);
                                                       s.SetAlign(1, 1, Align::kCenter);
                                                       // Joining columns 1 to 3 puts the centre of the
                                                       // joined cell in the middle of column 2, where the
                                                       // printed page centres the text.
                                                       s.AddSpan(1, 1, 3, 1);
                                                       s.SetText(5, 1, u"end");
                                                     }},
                                           RunOnCase{"LastColumnRunsIntoTheFreeWidth",
                                                     [](Sheet& s) { s.SetText(8, 1, kTime); },
                                                     [](Sheet& s) {
                                                       s.SetColumnWidth(8, 3 * plat::sheet::kDefaultColumnWidth);
                                                       s.SetText(8, 1, kTime);
                                                     }},
                                           RunOnCase{"CentredLastColumnStartsAtItsLeft",
                                                     [](Sheet& s) {
                                                       // The filled column 7 leaves no room to the left.
                                                       // The reference, with no alignment set, shows where
                                                       // the centred text must start: at column 8's left
                                                       // edge.
                                                       s.SetText(7, 1, u"x");
                                                       s.SetText(8, 1, kTime);
                                                       s.SetAlign(8, 1, Align::kCenter);
                                                     },
                                                     [](Sheet& s) {
                                                       s.SetColumnWidth(8, 3 * plat::sheet::kDefaultColumnWidth);
                                                       s.SetText(7, 1, u"x");
                                                       s.SetText(8, 1, kTime);
                                                     }},
                                           RunOnCase{"StopsAtAFilledCell",
                                                     [](Sheet& s) {
                                                       // Columns 1 and 2 are narrow. The text may run into
                                                       // the empty column 2 but not into column 3, so it is
                                                       // cut at column 3's left edge, just as the
                                                       // reference's two joined cells cut it.
                                                       s.SetColumnWidth(1, 5);
                                                       s.SetColumnWidth(2, 5);
                                                       s.SetText(1, 1, kTime);
                                                       s.SetText(3, 1, u"x");
                                                     },
                                                     [](Sheet& s) {
                                                       s.SetColumnWidth(1, 5);
                                                       s.SetColumnWidth(2, 5);
                                                       s.SetText(1, 1, kTime);
                                                       s.AddSpan(1, 1, 2, 1);
                                                       s.SetText(3, 1, u"x");
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
