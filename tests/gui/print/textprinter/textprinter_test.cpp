// The text printer as the Modbus poll pages drive it: a page of readings in
// hundredths of an inch, through the printer the operator chooses.

#include "print/textprinter.h"

#include "link/appstate.h"
#include "print/printerchoice.h"
#include "tests/support/print/pdftext.h"
#include "tests/support/print/recordingdevice.h"
#include "tests/support/common/boxrecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextItem>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using printtest::RecordingDevice;

// Caption and value are drawn as one string with nothing between them, e.g. "Ua:" + "220.1" gives
// "Ua:220.1".
struct Reading {
  QString caption;
  QString value;
};

// The poll page's print: title at (333, -50) in 20, then the readings four to
// a line in 16 from (70, -100), 180 apart and 25 down.
void PrintReadings(CTextPrinter& tp, const QString& title, const std::vector<Reading>& items) {
  // The document name given here becomes the pdf Title checked in the chosen-printer test.
  tp.StartDoc(QStringLiteral("KM2102"));
  tp.m_dc.StartPage();
  // The mapping is set before any font or TextOut, so the heights 20 and 16 and all coordinates
  // are in hundredths of an inch with y pointing up; that is why lines further down get more
  // negative y.
  tp.m_dc.SetMapMode(CTextPrinter::kMmLoEnglish);
  QPoint margin;
  // Moves the current position from (0, 0) in units of the current character size; its result is
  // not used for the placement below.
  tp.MoveToMargin(&margin, 0, 0);
  tp.m_font.face = QStringLiteral("宋体");
  tp.m_font.height = 20;
  // Changes to m_font reach the drawing only through SelectFont, so the height change below is
  // followed by a second SelectFont.
  tp.m_dc.SelectFont(tp.m_font);
  tp.m_dc.TextOut(333, -50, title);
  tp.m_font.height = 16;
  tp.m_dc.SelectFont(tp.m_font);
  // k % 4 picks the column and k / 4 the line: k = 5 lands at x = 70 + 180 = 250, y = -100 - 25 =
  // -125.
  for (int k = 0; k < int(items.size()); ++k)
    tp.m_dc.TextOut(70 + 180 * (k % 4), -100 - 25 * (k / 4), items[k].caption + items[k].value);
  tp.m_dc.EndPage();
}

// Installs a printer chooser for one scope and clears it on destruction, so a failing ASSERT that
// returns early still leaves no chooser behind.
class ChooserGuard {
 public:
  explicit ChooserGuard(PrinterChooser c) { SetPrinterChooser(std::move(c)); }
  ~ChooserGuard() { SetPrinterChooser({}); }
};

TEST(TextPrinter, PollPageLayoutLandsWhereThePageAsks) {
  RecordingDevice device;
  CTextPrinter tp;
  // Attaching a recording device skips SelectPrinter, so the engine sees every draw call directly.
  tp.m_dc.Attach(&device);
  const std::vector<Reading> items = {{"Ua:", "220.1"}, {"Ub:", "219.8"},  {"Uc:", "220.4"},
                                      {"Ia:", "5.002"}, {"频率:", "50.0"}, {"Pt:", "3.301K"}};
  PrintReadings(tp, QStringLiteral("KM2102 电参数"), items);
  // Set by StartDoc inside PrintReadings; without it nothing below would have been drawn.
  ASSERT_TRUE(tp.m_bDocStarted);
  // 850 by 1100 in hundredths of an inch is an 8.5 by 11 inch page.
  EXPECT_EQ(tp.m_info.m_rectDraw, QRect(0, 0, 850, 1100));
  EXPECT_TRUE(tp.EndDoc());
  EXPECT_TRUE(device.engine.ended);

  struct Want {
    int x, y, height;
    QString text;
  };
  // Logical units (0.01 inch, y up): the page prints at (x, -y) on paper.
  const std::vector<Want> want = {
      {333, -50, 20, "KM2102 电参数"}, {70, -100, 16, "Ua:220.1"},  {250, -100, 16, "Ub:219.8"},
      {430, -100, 16, "Uc:220.4"},     {610, -100, 16, "Ia:5.002"}, {70, -125, 16, "频率:50.0"},
      {250, -125, 16, "Pt:3.301K"},
  };
  const auto& drawn = device.engine.drawn;
  // Matched by index, so the draw order has to be the title first and then the readings in loop
  // order.
  ASSERT_EQ(drawn.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text.toStdString());
    EXPECT_EQ(drawn[i].text, want[i].text);
    EXPECT_NEAR(drawn[i].x, want[i].x, 0.5);
    // The y axis is flipped: logical y -50 is drawn 50 units below the top.
    EXPECT_NEAR(drawn[i].top, -want[i].y, 1.0);
    // A font made with a positive height is that tall from line to line.
    EXPECT_NEAR(drawn[i].lineHeight, want[i].height, 1.5);
    EXPECT_EQ(drawn[i].family, QStringLiteral("WenQuanYi Zen Hei")) << "the outline face of 宋体";
  }
}

// Character size and margin are both measured in the current mapping.
TEST(TextPrinter, CharacterSizeAndMarginFollowTheMapping) {
  RecordingDevice device;
  CTextPrinter tp;
  tp.m_dc.Attach(&device);
  tp.m_dc.SetMapMode(CTextPrinter::kMmLoEnglish);
  tp.m_font.face = QStringLiteral("宋体");
  tp.m_font.height = 20;
  tp.m_dc.SelectFont(tp.m_font);
  // The height is the font's own height of 20 logical units; the width only has to lie between the
  // bounds below.
  QSize ch = tp.GetCharSize();
  EXPECT_EQ(ch.height(), 20);
  EXPECT_GT(ch.width(), 3);
  EXPECT_LT(ch.width(), 20);
  QPoint at;
  tp.MoveToMargin(&at, 10, -30);
  // Two character widths right and four heights added to y: with a height of 20, -30 becomes 50.
  EXPECT_EQ(at, QPoint(10 + 2 * ch.width(), -30 + 4 * ch.height()));
  EXPECT_EQ(tp.m_dc.GetCurrentPosition(), at);

  // In device pixels the same font at 100 dpi measures the same.
  tp.m_dc.SetMapMode(CTextPrinter::kMmText);
  // At the recording device's 100 dpi, one pixel is one hundredth of an inch, so both mappings
  // give the same size.
  EXPECT_EQ(tp.GetCharSize(), ch);
}

TEST(TextPrinter, ChosenPrinterPrintsOnePageNamedAfterTheModel) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("readings.pdf");
  int asked = 0;
  // This chooser accepts the dialog and writes to pdf; the third argument counts how often the
  // chooser was asked.
  ChooserGuard guard(printtest::ChoosePdf(pdf, true, &asked));
  CTextPrinter tp;
  ASSERT_TRUE(tp.SelectPrinter());
  EXPECT_EQ(asked, 1);
  PrintReadings(tp, QStringLiteral("Reading Report"), {{"Ua:", "220.1"}, {"Ub:", "219.8"}});
  EXPECT_TRUE(tp.EndDoc());
  // EndDoc detaches the device, so the printer leaves no device attached after the job.
  EXPECT_EQ(tp.m_dc.Device(), nullptr);

  EXPECT_EQ(printtest::PdfPages(pdf), 1);
  // The Title comes from StartDoc's document name and not from the printed title text.
  EXPECT_EQ(printtest::PdfInfoField(pdf, "Title"), "KM2102");
  QString text = printtest::PdfText(pdf);
  EXPECT_TRUE(text.contains("Reading Report")) << text.toStdString();
  EXPECT_TRUE(text.contains("Ua:220.1")) << text.toStdString();
  EXPECT_TRUE(text.contains("Ub:219.8")) << text.toStdString();
}

TEST(TextPrinter, CancelledPrinterDialogStartsNoJob) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("never.pdf");
  // With false the chooser declines, as a cancelled dialog would.
  ChooserGuard guard(printtest::ChoosePdf(pdf, false));
  CTextPrinter tp;
  EXPECT_FALSE(tp.SelectPrinter());
  EXPECT_EQ(tp.m_dc.Device(), nullptr);
  // With no device attached, drawing fails and writes nothing.
  EXPECT_FALSE(tp.m_dc.TextOut(0, 0, "x"));
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

// A job that cannot start is aborted, draws nothing and is reported in the
// operator's language.
struct FailedStartCase {
  int english;
  const char* message;
};

void PrintTo(const FailedStartCase& c, std::ostream* os) { *os << (c.english ? "English" : "Chinese"); }

// Sets the language before each case and puts it back to 0 afterwards, because the message text
// depends on it.
class TextPrinterFailedStart : public ::testing::TestWithParam<FailedStartCase> {
 protected:
  void SetUp() override { g_appState.m_bEnglish = GetParam().english; }
  void TearDown() override { g_appState.m_bEnglish = 0; }
};

// The printer is chosen but its output folder is missing, so StartDoc fails: no document starts,
// EndDoc fails and exactly one box is shown.
TEST_P(TextPrinterFailedStart, PrinterThatCannotStartIsReported) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("missing-folder/out.pdf");
  ChooserGuard guard(printtest::ChoosePdf(pdf));
  testsupport::BoxRecorder boxes;
  CTextPrinter tp;
  ASSERT_TRUE(tp.SelectPrinter());
  PrintReadings(tp, "Title", {{"Ua:", "1"}});
  EXPECT_FALSE(tp.m_bDocStarted);
  EXPECT_FALSE(tp.EndDoc());
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QString::fromUtf8(GetParam().message));
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_P(TextPrinterFailedStart, DeviceThatRefusesToBeginGetsNothingDrawn) {
  RecordingDevice device;
  // The engine refuses to begin, so the job fails at the device itself and no TextOut reaches it.
  device.engine.failBegin = true;
  testsupport::BoxRecorder boxes;
  CTextPrinter tp;
  tp.m_dc.Attach(&device);
  PrintReadings(tp, "Title", {{"Ua:", "1"}});
  EXPECT_FALSE(tp.EndDoc());
  EXPECT_TRUE(device.engine.drawn.empty());
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QString::fromUtf8(GetParam().message));
}

// The name lambda returns a plain string literal, which converts to the std::string gtest wants.
INSTANTIATE_TEST_SUITE_P(Languages, TextPrinterFailedStart,
                         ::testing::Values(FailedStartCase{0, "打印失败！"}, FailedStartCase{1, "Print failed!"}),
                         [](const auto& info) { return info.param.english ? "English" : "Chinese"; });

}  // namespace
