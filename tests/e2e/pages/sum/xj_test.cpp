// The single-address patrol against a simulated meter: grid rows and chart
// points, the columns and series of each family and model type, the series
// boxes, the slider, the cursor read-out, zoom, the unsaved mark, and the
// chart's picture in saved and printed sheets.

#include "tests/e2e/pages/sum/patrolfixture.h"

#include "pages/sum/xj.h"
#include "pages/sum/xj1.h"
#include "platform/chart/linegraph.h"
#include "print/previewdlg.h"
#include "tests/support/print/modal.h"
#include "tests/support/print/pdftext.h"
#include "tests/support/print/sheets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>

#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::IsTimeText;
using pagetest::WaitFor;
using plat::chart::LineGraph;

// The templates passed to Open and PatrolKit::Open: kXj builds an xj page and kXj1 an xj1 page.
constexpr int kXj = 201;
constexpr int kXj1 = 205;

// Finds the chart among the page's child widgets; findChild gives nullptr if there is none.
template <class Page>
LineGraph* ChartOf(Page& page) {
  return page.template findChild<LineGraph*>();
}

// Runs an xj patrol page against the simulated meter. OpenXj sizes the page so the mouse can reach
// the chart, and Patrol runs a patrol for a set number of replies.
class XjTest : public pagetest::PatrolFixture<xj> {
 protected:
  // Type 2 gives the full three-phase reply.
  xj& OpenXj(int type = 2, bool english = false) {
    xj& p = Open(kXj, type, english);
    // Room for the whole page: the chart lies under the grid, and the mouse only moves over what is on the screen.
    host->resize(1000, 720);
    p.setGeometry(host->holder->rect());
    // A 100 ms delay between requests keeps the patrols in these tests short.
    pagetest::Type(p, CPatrolPage::IDC_DELAY, QStringLiteral("100"));
    Meter(1);
    return p;
  }
  // Runs a patrol until the meter has answered n more requests, then stops it.
  void Patrol(std::size_t n) {
    // Clearing the log first means that the replies waited for are those of this run.
    line.sim.ClearLog();
    Press();
    // Checked before waiting, so a press that did not start a patrol fails here and does not end
    // in a time-out.
    ASSERT_TRUE(page->IsPatrolling());
    WaitForReplies(n);
    StopPatrol();
  }
  LineGraph* Chart() const { return ChartOf(*page); }
  // Moves the mouse over the chart to graph x (and a value of y).
  void PointAt(double x, double y = 500) {
    // The layout is built from the chart's own rect, look and current view, so a graph x converts
    // to the pixel where the chart draws it.
    LineGraph* g = Chart();
    const plat::chart::PlotLayout layout(g->rect(), g->Look(), g->ViewX(), g->ViewY());
    QPointF p = layout.ToPixel(x, y);
    // The pixel just right of the point, so that rounding never lands left of it.
    QTest::mouseMove(g, QPoint(static_cast<int>(std::ceil(p.x())), static_cast<int>(p.y())));
  }
  QString Label(int id) const { return page->GetDlgItemText(id); }
};

// --- rows and points

TEST_F(XjTest, EveryReplyTakesARowAndEveryGoodOneAChartPoint) {
  OpenXj();
  // Only row 1 shows a check error and rows 2 and 3 are good, so the fault spoils just the first
  // reply to command 0x34.
  line.sim.SetFault(1, 0x34, Fault{FaultKind::BadCheck});
  Patrol(3);
  // A failed reply still takes a row: column 10 holds its error and columns 1 to 9 stay empty.
  EXPECT_EQ(RowOf(1, 1, 10)[9], QStringLiteral("1:校验错！"));
  EXPECT_TRUE(RowOf(1, 1, 10).mid(0, 9).join(QString()).isEmpty());
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测1号表：:CRC校验错!")));
  for (int row : {2, 3}) {
    EXPECT_EQ(RowOf(1, row, 10)[0], QStringLiteral("221.0")) << "row " << row;
    EXPECT_TRUE(IsTimeText(RowOf(1, row, 10)[9])) << RowOf(1, row, 10)[9].toStdString();
  }
  // m_nRow is the next row to fill: after three replies, row 4.
  EXPECT_EQ(page->m_nRow, 4);
  EXPECT_EQ(page->ChartPoints(), 2) << "the failed reply has no point";
  EXPECT_EQ(Chart()->PointCount(), 2);
  EXPECT_EQ(Chart()->PointLabel(0), RowOf(1, 2, 10)[9]) << "a point is labelled with its row's time";
  EXPECT_EQ(Chart()->Value(0, 1), 221.0f);
  // Room for the chart's picture must stay under the last filled row.
  EXPECT_GE(page->m_grid.SheetGetMaxRows(), page->m_nRow - 1 + CSinglePatrolPage::kPictureRows)
      << "a dozen spare rows under the last one filled";
}

// The 21st reply lands in row 21 however often the patrol was stopped.
TEST_F(XjTest, RowsRunOnAcrossStopAndStart) {
  OpenXj();
  Patrol(2);
  // -1 marks data not yet saved; a save that succeeds sets it to 0 (see
  // OnlyASaveThatSucceededClearsTheUnsavedMark).
  EXPECT_EQ(g_appState.m_bUnsaved, -1);
  // The second patrol starts at row 3, not at row 1.
  Patrol(1);
  EXPECT_EQ(RowOf(1, 3, 10)[0], QStringLiteral("221.0"));
  EXPECT_EQ(page->m_nRow, 4);
  EXPECT_EQ(page->ChartPoints(), 3);
}

TEST_F(XjTest, TheAddressTypedDuringAPatrolIsAskedNext) {
  OpenXj();
  // Gives address 9 a meter as well, so a request to it is answered.
  Meter(9);
  // A longer delay leaves time to type the new address between the first and second requests.
  pagetest::Type(*page, CPatrolPage::IDC_DELAY, QStringLiteral("200"));
  line.sim.ClearLog();
  Press();
  WaitForReplies(1);
  pagetest::Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("9"));
  WaitForReplies(2);
  StopPatrol();
  // The first request went to address 1, and the one after the address was typed went to 9.
  EXPECT_EQ(PolledAddresses(), (std::vector<int>{1, 9}));
  // The typed address is also kept in the shared state.
  EXPECT_EQ(g_appState.m_nAddress, 9);
}

// A patrol stops at its last row rather than write past it.
TEST_F(XjTest, ThePatrolStopsAtTheLastRow) {
  testsupport::BoxRecorder boxes;
  OpenXj(2, true);
  // Setting the next row to the last one means the first reply fills it.
  page->m_nRow = CPatrolPage::kMaxRows;
  line.sim.ClearLog();
  Press();
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("Rows are full!"));
  // The patrol sends one request and stops; it does not go on to a row beyond the last.
  EXPECT_EQ(line.sim.RequestCount(), 1u);
  EXPECT_EQ(RowOf(1, CPatrolPage::kMaxRows, 10)[0], QStringLiteral("221.0"));
  // Once the patrol has stopped, the shared state no longer shows communication in progress.
  EXPECT_FALSE(g_appState.m_bCommunicating);
}

// The port is opened afresh before every request. When it will not open the
// patrol tries again at each delay and goes on by itself once the line is
// back; no row is taken meanwhile. xj says so once in a box and its button
// reads as at rest until then; xj1 says it in the status pane only.
struct LostPortCase {
  const char* name;
  bool single;  // xj1
  bool english;
  const char* box;      // "" for none
  const char* lost;     // the button while the port is lost
  const char* running;  // the button while the patrol runs
  // Shows the case's name in gtest's output.
  friend void PrintTo(const LostPortCase& c, std::ostream* os) { *os << c.name; }
};

// Builds its own PatrolKit, so that one test body can drive either page type. SetUpKit and
// TearDownKit take the place of a fixture's SetUp and TearDown.
template <class Page>
void LoseThePort(const LostPortCase& c, bool pressWhileLost) {
  testsupport::BoxRecorder boxes;
  pagetest::PatrolKit<Page> kit;
  kit.SetUpKit();
  Page& p = kit.Open(c.single ? kXj1 : kXj, 1, c.english);
  // xj1 is given a single-phase meter and xj a short three-phase meter, both at address 1.
  kit.Meter(1, c.single ? instsim::Profile::SinglePhase() : instsim::Profile::ThreePhaseShort());
  pagetest::Type(p, CPatrolPage::IDC_DELAY, QStringLiteral("100"));
  const QString portError = QString::fromUtf8(c.english ? "IO error!" : "打开端口错误！");
  kit.line.sim.ClearLog();
  kit.Press();
  kit.WaitForReplies(1);
  // COM3 is pointed at a path that does not exist once the first reply is in, so the next time the
  // port is opened it fails.
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(WaitFor([&] { return kit.PaneEverSaid(portError); }));
  // 400 ms with a 100 ms delay gives several failed tries. Even so, the request count below stays
  // at one.
  pagetest::Pump(400);  // several tries
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_TRUE(p.IsPatrolling());
  EXPECT_EQ(kit.line.sim.RequestCount(), 1u);
  EXPECT_EQ(p.GetDlgItemText(plat::dlg::kIdOk), QString::fromUtf8(c.lost));
  // An empty box text means no box is expected.
  if (*c.box) {
    ASSERT_EQ(boxes.calls.size(), 1u) << "told once, however often it is tried";
    EXPECT_EQ(boxes.LastText(), portError);
  } else {
    EXPECT_TRUE(boxes.calls.empty());
  }
  if (pressWhileLost) {
    // The button ends the patrol that still runs.
    kit.Press();
    ASSERT_TRUE(WaitFor([&] { return kit.Idle(); }));
    // COM3 is pointed back at the simulator only after the patrol has ended, so any request sent
    // now would be a fault of the page.
    setenv("COM3", kit.line.sim.DevicePath().c_str(), 1);
    pagetest::Pump(300);
    EXPECT_EQ(kit.line.sim.RequestCount(), 1u) << "nothing is sent after the patrol ended";
    EXPECT_FALSE(g_appState.m_bCommunicating);
    EXPECT_EQ(p.GetDlgItemText(plat::dlg::kIdOk), QString::fromUtf8(c.english ? "Cycle call" : "巡  检"));
  } else {
    setenv("COM3", kit.line.sim.DevicePath().c_str(), 1);
    // No press is needed: the patrol resumes by itself and the second reply arrives.
    kit.WaitForReplies(2);
    EXPECT_EQ(p.GetDlgItemText(plat::dlg::kIdOk), QString::fromUtf8(c.running));
    kit.StopPatrol();
    // Two replies fill rows 1 and 2, so the next row is 3.
    EXPECT_EQ(p.m_nRow, 3) << "the lost port took no row";
    EXPECT_EQ(p.ChartPoints(), 2);
  }
  // Both paths together show no more than one box.
  EXPECT_LE(boxes.calls.size(), 1u);
  kit.TearDownKit();
}

class PatrolLostPort : public ::testing::TestWithParam<LostPortCase> {};

TEST_P(PatrolLostPort, ThePatrolGoesOnWhenThePortReturns) {
  const LostPortCase& c = GetParam();
  if (c.single)
    LoseThePort<xj1>(c, false);
  else
    LoseThePort<xj>(c, false);
}

TEST_P(PatrolLostPort, TheButtonEndsAPatrolWhosePortIsLost) {
  const LostPortCase& c = GetParam();
  if (c.single)
    LoseThePort<xj1>(c, true);
  else
    LoseThePort<xj>(c, true);
}

// Of the three cases, only the xj ones expect a box. Xj1's button reads "停  止" throughout, even
// while the port is lost.
INSTANTIATE_TEST_SUITE_P(Pages, PatrolLostPort,
                         ::testing::Values(LostPortCase{"Xj", false, false, "box", "巡  检", "停  止"},
                                           LostPortCase{"XjEnglish", false, true, "box", "Cycle data", "Stop"},
                                           LostPortCase{"Xj1", true, false, "", "停  止", "停  止"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- columns and series by family and model type

struct SeriesCase {
  const char* name;
  bool single;  // xj1
  int type;
  // Called in each test, so every run gets its own profile.
  instsim::Profile (*profile)();
  const char* row;  // columns 1 .. last-1, '|' between
  // The first value of each chart series, in series order. A series with an empty column reads 0
  // in ThreePhaseShort.
  std::vector<float> points;
  friend void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }
};

template <class Page>
void CheckOneReply(const SeriesCase& c, int templ, int cols) {
  pagetest::PatrolKit<Page> kit;
  kit.SetUpKit();
  // Opens the page as the case's model type, with the templ given.
  Page& p = kit.Open(templ, c.type);
  kit.Meter(1, c.profile());
  kit.Press();
  kit.WaitForReplies(1);
  kit.StopPatrol();
  // Row 1 is read over the page's full column count: 10 for xj and 6 for xj1.
  const QStringList row = kit.RowOf(1, 1, cols);
  // All columns but the last are joined with '|' and compared with the case's row text; the last
  // column holds the reply's time.
  EXPECT_EQ(row.mid(0, cols - 1).join(u'|'), QString::fromUtf8(c.row));
  EXPECT_TRUE(IsTimeText(row.back())) << row.back().toStdString();
  LineGraph* g = ChartOf(p);
  // The chart has one series per entry in points: 8 for three-phase and 4 for single-phase.
  ASSERT_EQ(g->SeriesCount(), static_cast<int>(c.points.size()));
  for (int s = 0; s < g->SeriesCount(); ++s) EXPECT_FLOAT_EQ(g->Value(s, 0), c.points[s]) << "series " << s;
  kit.TearDownKit();
}

class PatrolSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(PatrolSeries, AReplyFillsItsColumnsAndItsSeries) {
  const SeriesCase& c = GetParam();
  // xj1 has six columns and xj has ten.
  if (c.single)
    CheckOneReply<xj1>(c, kXj1, 6);
  else
    CheckOneReply<xj>(c, kXj, 10);
}

// Of the full reply, columns 2 and 5 show Ub with three decimals and Ib with one.
INSTANTIATE_TEST_SUITE_P(Forms, PatrolSeries,
                         ::testing::Values(SeriesCase{"ThreePhaseFull",
                                                      false,
                                                      2,
                                                      &instsim::Profile::ThreePhase,
                                                      "221.0|222.000|220.0|6.000|5.9|6.100|3136.00|1.95|51.00",
                                                      {221, 222, 220, 6, 5.9f, 6.1f, 3136, 51}},
                                           SeriesCase{"ThreePhaseShort",
                                                      false,
                                                      1,
                                                      &instsim::Profile::ThreePhaseShort,
                                                      "221.00|222.00|220.00|6.000|5.900|6.100|3136.00||",
                                                      {221, 222, 220, 6, 5.9f, 6.1f, 3136, 0}},
                                           SeriesCase{"SinglePhaseFull",
                                                      true,
                                                      1,
                                                      &instsim::Profile::SinglePhase,
                                                      "201.00|2.500|1045.00|0.95|50.00",
                                                      {201, 2.5f, 1045, 50}},
                                           SeriesCase{"SinglePhaseShort",
                                                      true,
                                                      2,
                                                      &instsim::Profile::SinglePhaseShort,
                                                      "201.00|2.500|1045.00||50.00",
                                                      {201, 2.5f, 1045, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the chart's controls

TEST_F(XjTest, TheSeriesTakeTheirNamesFromTheGridAndTheBoxesSayWhichAreShown) {
  OpenXj();
  // The labels of the grid's columns, which the chart's series and the series boxes take as their
  // names.
  const QStringList names{"Ua", "Ub", "Uc", "Ia", "Ib", "Ic", "P", "F"};
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(Chart()->SeriesLabel(s), names[s]);
    EXPECT_EQ(page->GetDlgItemText(CSinglePatrolPage::IDC_FIRST_SERIES + s), names[s]);
    // Only the first six boxes start checked, so P and F are hidden at first.
    EXPECT_EQ(page->IsDlgButtonChecked(CSinglePatrolPage::IDC_FIRST_SERIES + s), s < 6 ? 1 : 0) << s;
  }
  EXPECT_EQ(Chart()->ShownSeries(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Chart()->SeriesColour(7), QColor(0, 0, 0x80)) << "navy, 0x800000";
  // Series 0 is drawn two pixels wide and series 3 one pixel.
  EXPECT_EQ(Chart()->SeriesWidth(0), 2);
  EXPECT_EQ(Chart()->SeriesWidth(3), 1);
  // A top of 1000 is what ValueMaxOfSlider gives for the slider's starting position of 90.
  EXPECT_EQ(Chart()->ValueRange(), (plat::chart::Range{0, 1000}));

  // Clearing Ub's box hides series 1 alone.
  ASSERT_TRUE(pagetest::Click(*page, CSinglePatrolPage::IDC_FIRST_SERIES + 1));
  EXPECT_EQ(Chart()->ShownSeries(), (std::vector<int>{0, 2, 3, 4, 5}));
  // Clearing the remaining five leaves no series shown. The page then checks every box again and
  // shows all eight.
  for (int s : {0, 2, 3, 4, 5}) ASSERT_TRUE(pagetest::Click(*page, CSinglePatrolPage::IDC_FIRST_SERIES + s));
  // With every box cleared, all come back.
  for (int s = 0; s < 8; ++s) EXPECT_EQ(page->IsDlgButtonChecked(CSinglePatrolPage::IDC_FIRST_SERIES + s), 1) << s;
  EXPECT_EQ(Chart()->ShownSeries(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(SinglePatrolSlider, PositionsGiveTheValueAxisTop) {
  // Position 0 gives the highest top, 50000, and position 100 the lowest, 25. The steps between
  // are uneven: 50 gives 5000, but 90 already gives 1000.
  const std::pair<int, double> cases[] = {{0, 50000}, {1, 9900}, {50, 5000}, {90, 1000}, {99, 100}, {100, 25}};
  for (auto [position, top] : cases) EXPECT_EQ(CSinglePatrolPage::ValueMaxOfSlider(position), top) << position;
}

TEST_F(XjTest, ReleasingTheSliderRescalesTheChart) {
  OpenXj();
  // The slider's dialog item.
  auto* slider = page->DlgItem<QSlider>(1163);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 90);
  slider->setValue(0);
  // The page rescales on the released-capture notification, so one is sent after each setValue, as
  // a mouse release would.
  plat::dlg::Notification n{1163, plat::dlg::kNmReleasedCapture, slider, 0, 0, 0};
  page->SendNotify(n);
  EXPECT_EQ(Chart()->ValueRange().max, 50000);
  slider->setValue(100);
  page->SendNotify(n);
  EXPECT_EQ(Chart()->ValueRange().max, 25);
}

TEST_F(XjTest, HundredPercentUndoesAZoom) {
  OpenXj();
  Patrol(3);
  // ZoomTo returns true only if the chart actually zoomed to the pixel rectangle, so the check
  // below means something.
  ASSERT_TRUE(Chart()->ZoomTo(QRect(100, 30, 200, 80)));
  ASSERT_TRUE(pagetest::Click(*page, CSinglePatrolPage::ID_FULL_VIEW));
  EXPECT_FALSE(Chart()->IsZoomed());
}

// The values under the mouse: read from the points that exist, interpolated
// between two of them, nothing beyond the last.
TEST_F(XjTest, TheCursorReadsTheValuesOfThePointsUnderIt) {
  OpenXj();
  // A 300 ms delay leaves time to change the readings between the second and third replies.
  pagetest::Type(*page, CPatrolPage::IDC_DELAY, QStringLiteral("300"));
  line.sim.ClearLog();
  Press();
  WaitForReplies(2);
  instsim::Readings later = pagetest::ReadingsOf(1);
  // From the third reply on, Ua reads 241 instead of 221.
  later.threePhase[0] = 241.0f;
  line.proto.SetReadings(1, later);
  WaitForReplies(3);
  StopPatrol();
  ASSERT_EQ(page->ChartPoints(), 3);

  // Graph x 1 is the first point. Values have two decimals and a trailing space.
  PointAt(1);
  EXPECT_EQ(Label(CSinglePatrolPage::IDC_FIRST_VALUE), QStringLiteral("221.00 "));
  EXPECT_EQ(Label(CSinglePatrolPage::IDC_FIRST_VALUE + 3), QStringLiteral("6.00 "));
  // P is series 6, hidden by default, so its label stays empty.
  EXPECT_TRUE(Label(CSinglePatrolPage::IDC_FIRST_VALUE + 6).isEmpty()) << "P is not shown";
  // The X read-out shows the point's time, the same text as its row's last column.
  EXPECT_EQ(Label(CSinglePatrolPage::IDC_X_VALUE), RowOf(1, 1, 10)[9]) << "the first point's time";
  EXPECT_TRUE(Label(CSinglePatrolPage::IDC_Y_VALUE).endsWith(u' '));

  PointAt(2.5);
  // x 2.5 lies halfway between point 2 at 221 and point 3 at 241: 221 + 0.5 × 20 = 231.
  EXPECT_NEAR(Label(CSinglePatrolPage::IDC_FIRST_VALUE).toDouble(), 231.0, 0.2) << "halfway between 221 and 241";

  PointAt(3);
  EXPECT_EQ(Label(CSinglePatrolPage::IDC_FIRST_VALUE), QStringLiteral("241.00 ")) << "the last point reads itself";

  // Just past the last point, every label from the first value to Y is empty.
  PointAt(3.05);
  // Relies on the value labels, X and Y having consecutive ids.
  for (int id = CSinglePatrolPage::IDC_FIRST_VALUE; id <= CSinglePatrolPage::IDC_Y_VALUE; ++id)
    EXPECT_TRUE(Label(id).isEmpty()) << "beyond the last point: " << id;

  // A y of -20, below the axis, reads as 0.
  PointAt(2, -20);
  EXPECT_EQ(Label(CSinglePatrolPage::IDC_Y_VALUE), QStringLiteral("0.00 ")) << "below 0 reads 0";
}

// --- saving and the unsaved mark

TEST_F(XjTest, OnlyASaveThatSucceededClearsTheUnsavedMark) {
  testsupport::BoxRecorder boxes;
  OpenXj();
  Patrol(1);
  ASSERT_EQ(g_appState.m_bUnsaved, -1);
  // No file chosen, as when the dialog is cancelled: no box is shown and the mark stays.
  ChooseFiles(std::nullopt);
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_SAVE_DATA));
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(g_appState.m_bUnsaved, -1);
  // A folder that does not exist makes the save fail, and the mark still stays.
  ChooseFiles(QDir::current().filePath(QStringLiteral("no/such/folder/patrol.ss7")));
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_SAVE_DATA));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据失败！"));
  EXPECT_EQ(g_appState.m_bUnsaved, -1);
  ChooseFiles(QDir::current().filePath(QStringLiteral("patrol.ss7")));
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_SAVE_DATA));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据成功！"));
  // Only the save that succeeded clears the mark to 0.
  EXPECT_EQ(g_appState.m_bUnsaved, 0);
}

// The picture under the last row is in the file and nowhere else: not left
// in the grid, and never through the operator's clipboard.
TEST_F(XjTest, TheSavedSheetHoldsAPictureOfTheChartUnderItsRows) {
  testsupport::BoxRecorder boxes;
  OpenXj();
  Patrol(2);
  // The clipboard gets a text of its own first, so the check at the end shows that saving left it
  // untouched.
  QGuiApplication::clipboard()->setText(QStringLiteral("operator's own text"));
  const QString path = QDir::current().filePath(QStringLiteral("chart.ss7"));
  ChooseFiles(path);
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_SAVE_DATA));
  ASSERT_EQ(boxes.LastText(), QStringLiteral("保存数据成功！"));

  plat::sheet::Workbook saved;
  ASSERT_TRUE(saved.Load(path));
  const plat::sheet::Sheet& s = saved.SheetAt(1);
  // In the saved sheet the first reply is row 2 (see the check of s.Text(1, 2)), one lower than
  // its grid row. So with m_nRow 3 after two replies, the picture starts at row 4, just under the
  // last data row.
  const int top = page->m_nRow + 1;
  const plat::sheet::PictureType* picture = s.Picture(1, top);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->image.size(), QSize(CSinglePatrolPage::kPictureWidth, CSinglePatrolPage::kPictureHeight));
  // The picture spans columns 1 to 10 over kPictureRows rows.
  EXPECT_EQ(s.SpanAt(1, top), (plat::sheet::Span{1, top, 10, CSinglePatrolPage::kPictureRows}));
  // A "0" in column 10 of the picture's last row, where the saved sheet ends (next check).
  EXPECT_EQ(s.Text(10, top + CSinglePatrolPage::kPictureRows - 1), QStringLiteral("0"));
  EXPECT_EQ(s.Rows(), top + CSinglePatrolPage::kPictureRows - 1);
  EXPECT_EQ(s.Text(1, 2), QStringLiteral("221.0"));

  const plat::sheet::Sheet& grid = page->m_grid.Book().SheetAt(1);
  // After saving, the grid shows no picture, no span and no "0" under its rows.
  EXPECT_EQ(grid.Picture(1, top), nullptr) << "the picture does not stay in the grid";
  EXPECT_FALSE(grid.SpanAt(1, top).has_value());
  EXPECT_TRUE(grid.Text(10, top + CSinglePatrolPage::kPictureRows - 1).isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("operator's own text"));
}

// What reaches the paper, looked at as a picture: the chart's dark plot
// with its red voltage line stands under the rows.
TEST_F(XjTest, ThePrintedSheetShowsTheChart) {
  testsupport::BoxRecorder boxes;
  OpenXj();
  Patrol(3);
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("patrol.pdf"));
  // Runs when the preview dialog appears: it prints the grid to the PDF, then presses the dialog's
  // print and close buttons, so the modal dialog returns.
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    printtest::PrintToPdf(*d.Grid(), pdf);
    printtest::ClickBar(d, CPreviewDlg::kColPrint);
    printtest::ClickBar(d, CPreviewDlg::kColClose);
  });
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_PRINT));
  EXPECT_TRUE(boxes.calls.empty());
  // Three rows and the picture fit on one page, and the row text is readable in the PDF.
  ASSERT_EQ(printtest::PdfPages(pdf), 1);
  EXPECT_TRUE(printtest::PdfText(pdf).contains(QStringLiteral("221.0")));

  const QString png = dir.filePath(QStringLiteral("page"));
  // Renders the PDF at 60 dpi into a single "page.png".
  printtest::RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdf, png});
  const QImage page1(png + QStringLiteral(".png"));
  ASSERT_FALSE(page1.isNull());
  // If MH_SNAPSHOT_DIR is set, the rendered page is kept there to look at.
  if (const char* keep = std::getenv("MH_SNAPSHOT_DIR")) page1.save(QString::fromLocal8Bit(keep) + "/xj-print.png");
  int dark = 0, vivid = 0;
  for (int y = 0; y < page1.height(); ++y)
    for (int x = 0; x < page1.width(); ++x) {
      const QColor c = page1.pixelColor(x, y);
      // A near-black pixel counts as the chart's dark plot.
      if (c.red() < 20 && c.green() < 20 && c.blue() < 20) ++dark;
      // A pixel whose colour channels differ by more than 150 counts as vivid, as on a coloured
      // line.
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 150) ++vivid;
    }
  // More than a twentieth of the page must be dark.
  EXPECT_GT(dark, page1.width() * page1.height() / 20) << "the chart's plot";
  // Vivid pixels must number more than a quarter of the page's width.
  EXPECT_GT(vivid, page1.width() / 4) << "the series' lines";
  // Printing also leaves no picture in the grid, and the clipboard keeps its text.
  EXPECT_EQ(page->m_grid.Book().SheetAt(1).Picture(1, page->m_nRow + 1), nullptr);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(XjTest, TheEnglishPageSaysItsTextsInEnglish) {
  OpenXj(2, true);
  // The title is made from the model name and the English suffix.
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_TITLE), QStringLiteral("6502 call data"));
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_ADDR_CAPTION), QStringLiteral("Addr:"));
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("Cycle call"));
  line.sim.ClearLog();
  Press();
  // The button reads "Stop" as soon as it is pressed, before any reply arrives.
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("Stop"));
  WaitForReplies(1);
  StopPatrol();
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("Info:call 1:success!")));
}

using Xj1Test = pagetest::PatrolFixture<xj1>;

TEST_F(Xj1Test, FourSeriesAllShownFromTheStart) {
  // Opened as type 1 with the model key "KMD714".
  xj1& p = Open(kXj1, 1, false, QStringLiteral("KMD714"));
  LineGraph* g = ChartOf(p);
  EXPECT_EQ(g->SeriesCount(), 4);
  // Unlike xj, all four series are shown from the start.
  EXPECT_EQ(g->ShownSeries(), (std::vector<int>{0, 1, 2, 3}));
  const QStringList names{"U", "I", "P", "F"};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(p.GetDlgItemText(CSinglePatrolPage::IDC_FIRST_SERIES + s), names[s]);
  // The xj1 slider, also at position 90 at the start.
  EXPECT_EQ(p.DlgItem<QSlider>(1158)->value(), 90);
}

}  // namespace
