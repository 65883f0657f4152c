/*
 * Drives the extended status bar inside a test main window that records each WM_SHOW_FRAMES it
 * gets and answers it by calling the bar's OnShowFrames. The bar reads the language flag and the
 * last sent and received hex frames from g_appState, and the link state from g_commPort; tests set
 * these globals and TearDown puts them back, so no case leaks into the next. The tests cover the
 * LED's colour and placement, the pane texts, widths and tips in both languages, painting before a
 * report returns, and what accessibility interfaces find.
 */
#include "controls/statusbarex.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"

#include <QAccessible>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window as far as the status bar sees it: it answers the LED's
// click by showing the frames, as the real frame's handler does.
struct Frame : QMainWindow, plat::win::MsgWindow {
  // Created with new because setStatusBar in the constructor hands it to the window, which deletes
  // it.
  CStatusBarEx* bar = new CStatusBarEx;
  // The wParam and lParam of each WM_SHOW_FRAMES, in order; the click tests expect exactly one
  // pair per click.
  std::vector<std::pair<std::uintptr_t, std::intptr_t>> showFrames;
  Frame() {
    setStatusBar(bar);
    resize(1024, 200);
  }
  // Every message returns 0; only WM_SHOW_FRAMES is recorded and answered.
  std::intptr_t OnMessage(unsigned msg, std::uintptr_t wp, std::intptr_t lp) override {
    if (msg == WM_SHOW_FRAMES) {
      showFrames.emplace_back(wp, lp);
      bar->OnShowFrames();
    }
    return 0;
  }
};

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the frame as the main window, so the bar's messages reach Frame::OnMessage and
    // OfMainWindow finds the bar.
    plat::win::SetMainWindow(frame.GetSafeHwnd());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }
  // Resets the main window and every global the tests change.
  void TearDown() override {
    plat::win::SetMainWindow({});
    g_appState.m_bEnglish = 0;
    g_appState.m_strTxHex.clear();
    g_appState.m_strRxHex.clear();
    g_commPort.m_nLinkState = 0;
  }
  CStatusLed& Led() { return frame.bar->m_led; }
  // The light's body colour, away from its rim and its shine.
  QColor LedBody() { return Led().grab().toImage().pixelColor(9, 9); }

  Frame frame;
};

TEST_F(StatusBar, LedShowsTheLinkState) {
  // Before OnLinkLed has run, the LED shows dark red whatever the link state.
  EXPECT_EQ(LedBody(), QColor(128, 0, 0)) << "before the first update the LED is dark red";
  struct Case {
    int state;
    QColor colour;
  };
  const Case cases[] = {{LED_OK, QColor(0, 255, 0)}, {LED_ERROR, QColor(255, 0, 0)}, {LED_BUSY, QColor(0, 0, 255)}};
  for (const Case& c : cases) {
    g_commPort.m_nLinkState = c.state;
    frame.bar->OnLinkLed();
    EXPECT_EQ(LedBody(), c.colour) << "link state " << c.state;
  }
}

TEST_F(StatusBar, LedIsDrawnOverTheBarWithoutItsMagenta) {
  g_commPort.m_nLinkState = LED_OK;
  frame.bar->OnLinkLed();
  const QImage bar = frame.bar->grab().toImage();
  const QPoint at = Led().geometry().topLeft();
  // The LED sits at a fixed place over the bar, 20 by 12 pixels, whatever the pane widths.
  EXPECT_EQ(Led().geometry(), QRect(330, 3, 20, 12));
  // The cell's corner is magenta in the LED's picture and drawn transparent, so the bar's own
  // window colour shows there.
  EXPECT_EQ(bar.pixelColor(at), frame.bar->palette().color(QPalette::Window)) << "the cell's corner is transparent";
  EXPECT_EQ(bar.pixelColor(at + QPoint(9, 9)), QColor(0, 255, 0));
}

TEST_F(StatusBar, OnlyAWindowOfMoreThan15PixelsCentresTheCell) {
  struct Case {
    QSize size;
    QPoint cell;  // where the 16 x 16 cell starts
  };
  // The 16 by 16 cell is centred only when both sides exceed 15: 20 by 20 gives (20 - 16) / 2 = 2
  // each way, 40 by 30 gives 12 and 7, and 20 by 12, 15 by 30, 30 by 15 and 16 by 16 keep it at
  // the corner.
  const Case cases[] = {
      {QSize(20, 12), QPoint(0, 0)}, {QSize(15, 30), QPoint(0, 0)}, {QSize(30, 15), QPoint(0, 0)},
      {QSize(16, 16), QPoint(0, 0)}, {QSize(20, 20), QPoint(2, 2)}, {QSize(40, 30), QPoint(12, 7)},
  };
  Led().SetState(LED_OK, 0, 0);
  for (const Case& c : cases) {
    Led().resize(c.size);
    const QImage img = Led().grab().toImage();
    // The light's rim starts two pixels into its cell.
    const QPoint body = c.cell + QPoint(9, 9);
    ASSERT_TRUE(QRect(QPoint(0, 0), c.size).contains(body));
    EXPECT_EQ(img.pixelColor(body), QColor(0, 255, 0)) << c.size.width() << "x" << c.size.height();
    // Cell plus (1, 1): inside the cell but before the rim, which starts two pixels in, so never
    // the body colour.
    const QPoint outside = c.cell + QPoint(9, 9) - QPoint(8, 8);
    EXPECT_NE(img.pixelColor(outside), QColor(0, 255, 0)) << c.size.width() << "x" << c.size.height();
  }
}

TEST_F(StatusBar, ClickOnTheLedShowsTheLastFrames) {
  struct Case {
    int english;
    QString tx, rx;
    QString text;
  };
  const Case cases[] = {
      {0, "55 1 10 66 ", "aa 1 10 0 0 bb ", "信息: 发送：55 1 10 66   接收：aa 1 10 0 0 bb "},
      {1, "55 1 10 66 ", "aa 1 10 0 0 bb ", "Info: Send:55 1 10 66   Recieve:aa 1 10 0 0 bb "},
      {1, "", "", "Info: Send:  Recieve:"},
      {0, "", "", "信息: 发送：  接收："},
  };
  for (const Case& c : cases) {
    g_appState.m_bEnglish = c.english;
    g_appState.m_strTxHex = c.tx;
    g_appState.m_strRxHex = c.rx;
    frame.showFrames.clear();
    // The click is counted at once, so the LED's message to the main window is handled before
    // mouseClick returns.
    QTest::mouseClick(&Led(), Qt::LeftButton);
    ASSERT_EQ(frame.showFrames.size(), 1u);
    EXPECT_EQ(frame.showFrames[0], std::make_pair(std::uintptr_t{0}, std::intptr_t{0}));
    EXPECT_EQ(frame.bar->GetPaneText(CStatusBarEx::PANE_INFO), c.text);
    EXPECT_EQ(frame.bar->GetTipText(CStatusBarEx::PANE_INFO), c.text);
  }
}

TEST_F(StatusBar, PanesAreSizedByTheirIndicatorsAndCarryTheirCaptions) {
  CStatusBarEx& bar = *frame.bar;
  ASSERT_EQ(bar.GetCount(), 3);
  const QFontMetrics fm(bar.font());
  // Each pane is as wide as its caption plus its padding spaces in the bar's font, plus 6 pixels.
  EXPECT_EQ(bar.GetItemRect(1).width(), fm.horizontalAdvance(QStringLiteral("通讯状态：") + QString(5, ' ')) + 6);
  EXPECT_EQ(bar.GetItemRect(2).width(), fm.horizontalAdvance(QStringLiteral("信息：") + QString(245, ' ')) + 6);
  EXPECT_EQ(bar.GetTipText(2), "信息提示:");
  EXPECT_EQ(CStatusBarEx::OfMainWindow(), &bar) << "pages find the bar through the main window";

  struct Case {
    int english;
    QString state, info;
  };
  const Case cases[] = {{0, "通讯状态：", "信息："}, {1, "State:", "Info:"}};
  for (const Case& c : cases) {
    g_appState.m_bEnglish = c.english;
    bar.ShowCaptions();
    EXPECT_EQ(bar.GetPaneText(1), c.state);
    EXPECT_EQ(bar.GetTipText(1), c.state);
    EXPECT_EQ(bar.GetPaneText(2), c.info);
    EXPECT_EQ(bar.GetTipText(2), c.info);
  }
}

// Pages block in a serial wait right after reporting: what they report must
// be painted before the call returns, not when the event loop next runs.
TEST_F(StatusBar, ReportsAndTheLedArePaintedBeforeTheCallReturns) {
  // Counts the paint events reaching a widget and lets each one through.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  };
  PaintCounter barPaints, ledPaints;
  frame.bar->installEventFilter(&barPaints);
  Led().installEventFilter(&ledPaints);

  frame.bar->ReportInfo("信息: 召测1号表--基本参数通讯超时！");
  // No event loop has run since ReportInfo, so the count can only rise if the bar painted inside
  // the call.
  EXPECT_GE(barPaints.paints, 1);
  EXPECT_EQ(frame.bar->GetTipText(2), "信息: 召测1号表--基本参数通讯超时！");

  ledPaints.paints = 0;
  g_commPort.m_nLinkState = LED_BUSY;
  frame.bar->OnLinkLed();
  EXPECT_GE(ledPaints.paints, 1);
}

// What a screen reader or UI automation finds in the bar: each pane's text
// and tip, and the LED with the link's state, in the operator's language.
QAccessibleInterface* Accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// Returns the first child whose role is Indicator, or nullptr if none has it.
QAccessibleInterface* LedChild(QAccessibleInterface* bar) {
  for (int i = 0; i < bar->childCount(); ++i)
    if (QAccessibleInterface* c = bar->child(i); c && c->role() == QAccessible::Indicator) return c;
  return nullptr;
}

TEST_F(StatusBar, PanesAndLedAreSeenByAssistiveTools) {
  CStatusBarEx& bar = *frame.bar;
  QAccessibleInterface* a = Accessible(&bar);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::StatusBar);
  // At least four children: three panes and the LED.
  ASSERT_GE(a->childCount(), 4) << "three panes and the LED";

  bar.ShowCaptions();
  bar.ReportInfo("信息: 召测1号表--电压：成功!");
  QAccessibleInterface* info = a->child(CStatusBarEx::PANE_INFO);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->role(), QAccessible::StaticText);
  EXPECT_EQ(info->text(QAccessible::Name), "信息: 召测1号表--电压：成功!");
  EXPECT_EQ(info->text(QAccessible::Description), "信息: 召测1号表--电压：成功!");
  EXPECT_EQ(a->child(1)->text(QAccessible::Name), "通讯状态：");
  // The idle pane's name follows its text: "就绪" at first, then the prompt SetPaneText puts there.
  EXPECT_EQ(a->child(0)->text(QAccessible::Name), "就绪") << "the idle pane names its idle text";
  bar.SetPaneText(0, "召测");
  EXPECT_EQ(a->child(0)->text(QAccessible::Name), "召测") << "and a command's prompt while it shows";
  EXPECT_EQ(a->indexOfChild(info), CStatusBarEx::PANE_INFO);
  EXPECT_EQ(info->parent(), a);

  const QRect pane = bar.GetItemRect(CStatusBarEx::PANE_INFO);
  // Accessible rectangles are global: the pane's rectangle in the bar is moved to screen
  // coordinates.
  EXPECT_EQ(info->rect(), QRect(bar.mapToGlobal(pane.topLeft()), pane.size()));
  EXPECT_EQ(a->childAt(info->rect().center().x(), info->rect().center().y()), info);
  QAccessibleInterface* led = LedChild(a);
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led->object(), &Led());
  const QPoint ledCentre = Led().mapToGlobal(Led().rect().center());
  // The LED lies inside a pane's area, and childAt returns the LED rather than the pane below it.
  EXPECT_EQ(a->childAt(ledCentre.x(), ledCentre.y()), led) << "the LED lies over a pane and wins";
}

struct LedCase {
  int english;
  // -1 skips the update, so the LED is read in its state before the first OnLinkLed.
  int state;  // -1: before the first update
  const char* name;
  const char* value;
};

// Names each case in gtest's output by its state and language.
void PrintTo(const LedCase& c, std::ostream* os) { *os << c.state << (c.english ? " en" : " zh"); }

// Adds parameters to the StatusBar fixture, so each case gets its shown window and its reset
// globals.
class StatusLedAccess : public StatusBar, public ::testing::WithParamInterface<LedCase> {};

TEST_P(StatusLedAccess, LedNamesTheLinkState) {
  const LedCase& c = GetParam();
  g_appState.m_bEnglish = c.english;
  if (c.state >= 0) {
    g_commPort.m_nLinkState = c.state;
    frame.bar->OnLinkLed();
  }
  QAccessibleInterface* led = LedChild(Accessible(frame.bar));
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led, Accessible(&Led()));
  EXPECT_EQ(led->text(QAccessible::Name), QString::fromUtf8(c.name));
  EXPECT_EQ(led->text(QAccessible::Value), QString::fromUtf8(c.value));
  EXPECT_FALSE(led->text(QAccessible::Description).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    States, StatusLedAccess,
    ::testing::Values(LedCase{0, -1, "通讯指示灯", "未通讯"}, LedCase{0, LED_BUSY, "通讯指示灯", "通讯中"},
                      LedCase{0, LED_OK, "通讯指示灯", "正常"}, LedCase{0, LED_ERROR, "通讯指示灯", "错误"},
                      LedCase{1, -1, "Link LED", "Idle"}, LedCase{1, LED_BUSY, "Link LED", "Busy"},
                      LedCase{1, LED_OK, "Link LED", "OK"}, LedCase{1, LED_ERROR, "Link LED", "Error"}),
    [](const auto& info) {
      // The state plus one turns -1 into 0, so no name holds a minus sign, which gtest does not
      // accept in a test name.
      return (info.param.english ? std::string("En") : std::string("Zh")) + std::to_string(info.param.state + 1);
    });

TEST_F(StatusBar, PressingTheLedThroughAutomationShowsTheFrames) {
  g_appState.m_strTxHex = "55 1 10 66 ";
  QAccessibleInterface* led = Accessible(&Led());
  ASSERT_NE(led, nullptr);
  ASSERT_NE(led->actionInterface(), nullptr);
  EXPECT_TRUE(led->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  // Pressing through automation goes the same way as a click: one WM_SHOW_FRAMES, and the info
  // pane gets the sent frame and an empty received one.
  led->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(frame.showFrames.size(), 1u);
  EXPECT_EQ(frame.bar->GetPaneText(CStatusBarEx::PANE_INFO), "信息: 发送：55 1 10 66   接收：");
}

}  // namespace
