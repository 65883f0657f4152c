/*
 * Implements the main status bar with three painted panes: prompt, communication state and
 * information. Layout recomputes their rectangles on each paint, hit test and rectangle query.
 * Pane 0 shows QStatusBar's current message or an idle string, while the others keep their own
 * text and tip. The LED child sits at a fixed spot, and its click sends WM_SHOW_FRAMES to the main
 * window, whose handlers OnLinkLed and OnShowFrames call back here. Every text change is passed on
 * to assistive tools.
 */
#include "controls/statusbarex.h"

#include "controls/controltexts.h"
#include "controls/paint3d.h"
#include "controls/statusaccessible.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/dialog/control.h"
#include "platform/dialog/font.h"
#include "platform/resources/resources.h"
#include "platform/window/msgwindow.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kIdleMessage = 57345;
constexpr int kTopBorder = 2;
constexpr int kGap = 2;  // between panes
constexpr int kRightBorder = 2;
constexpr int kTextMargin = 3;  // inside a pane, left and right of its text

// What the string table holds for the indicators, should it lack them.
QString FallbackIndicator(int id) {
  // The texts are padded with blanks because Layout sizes panes 1 and 2 by their indicator text.
  return id == CStatusBarEx::kIndicatorState ? QStringLiteral("通讯状态：") + QString(5, ' ')
                                             : QStringLiteral("信息：") + QString(245, ' ');
}

}  // namespace

CStatusBarEx::CStatusBarEx(QWidget* parent) : QStatusBar(parent), m_led(this) {
  // This id is what OfMainWindow searches the main window's descendants for.
  plat::dlg::SetCtrlId(this, kId);
  setSizeGripEnabled(false);
  plat::dlg::LogFont lf;
  lf.height = -12;
  lf.face = QStringLiteral("宋体");
  setFont(plat::dlg::MakeFont(lf));
  setMinimumHeight(fontMetrics().height() + 8);

  // Only panes 1 and 2 get an indicator; pane 0's width comes from the space left over and from
  // the prompt.
  m_panes.resize(3);
  for (int pane : {1, 2}) {
    const int id = pane == 1 ? kIndicatorState : kIndicatorInfo;
    m_panes[pane].indicator = plat::res::LoadString(id).value_or(FallbackIndicator(id));
    m_panes[pane].text = m_panes[pane].indicator;
  }
  connect(this, &QStatusBar::messageChanged, this, [this] {
    // A prompt changes the panes' places, so the whole bar is drawn again.
    update();
    NotifyPaneChanged(this, 0);
  });
  InstallStatusAccessibility();

  plat::dlg::SetCtrlId(&m_led, IDC_LINK_LED);
  // The LED is fixed at 20 by 12 pixels from (330, 3) and does not follow the pane layout.
  m_led.setGeometry(QRect(QPoint(330, 3), QPoint(350, 15) - QPoint(1, 1)));
  m_led.show();
  connect(&m_led, &CStatusLed::clicked, this,
          [] { plat::win::SendMessage(plat::win::MainWindow(), WM_SHOW_FRAMES, 0, 0); });

  SetTipText(PANE_INFO, Text(controltext::kInfoTip));
}

CStatusBarEx* CStatusBarEx::OfMainWindow() {
  auto* frame = dynamic_cast<QWidget*>(plat::win::MainWindow().get());
  return qobject_cast<CStatusBarEx*>(plat::dlg::FindDescendant(frame, kId));
}

QString CStatusBarEx::GetPaneText(int pane) const {
  if (pane < 0 || pane >= GetCount()) return {};
  if (pane == 0) {
    const QString prompt = currentMessage();
    // With no message showing, the idle string is loaded from the string table, or empty if it is
    // missing.
    return prompt.isEmpty() ? plat::res::LoadString(kIdleMessage).value_or(QString()) : prompt;
  }
  return m_panes[pane].text;
}

void CStatusBarEx::SetPaneText(int pane, const QString& text, bool update) {
  if (pane < 0 || pane >= GetCount()) return;
  if (pane == 0) {
    // showMessage emits messageChanged, whose handler repaints the bar and notifies pane 0, so
    // there is no notify call here.
    showMessage(text);
  } else {
    m_panes[pane].text = text;
    NotifyPaneChanged(this, pane);
  }
  // repaint draws synchronously and only the pane's rectangle.
  if (update) repaint(GetItemRect(pane));
}

QString CStatusBarEx::GetTipText(int pane) const {
  return pane >= 0 && pane < GetCount() ? m_panes[pane].tip : QString();
}

void CStatusBarEx::SetTipText(int pane, const QString& tip) {
  if (pane >= 0 && pane < GetCount()) m_panes[pane].tip = tip;
}

QRect CStatusBarEx::GetItemRect(int pane) const {
  const std::vector<QRect> rects = Layout();
  // The whole layout is computed even for a single pane.
  return pane >= 0 && pane < GetCount() ? rects[pane] : QRect();
}

void CStatusBarEx::ReportInfo(const QString& text) {
  SetPaneText(PANE_INFO, text, true);
  SetTipText(PANE_INFO, text);
}

void CStatusBarEx::ShowCaptions() {
  const QString info = Text(controltext::kInfoCaption);
  const QString state = Text(controltext::kStateCaption);
  SetPaneText(PANE_INFO, info);
  SetTipText(PANE_INFO, info);
  SetPaneText(1, state);
  SetTipText(1, state);
}

void CStatusBarEx::OnLinkLed() {
  // The link state picks the row, and column 0 is the lit cell.
  m_led.SetState(g_commPort.m_nLinkState, 0, 0);
  repaint();
}

void CStatusBarEx::OnShowFrames() {
  const QString text = Text(controltext::kLastFrames, {g_appState.m_strTxHex, g_appState.m_strRxHex});
  ReportInfo(text);
}

// The state and information panes are as wide as their indicator texts and
// sit at the right; the prompt pane takes what is left, down to nothing, but
// a command's prompt is shown whole.
std::vector<QRect> CStatusBarEx::Layout() const {
  const QFontMetrics fm(font());
  const int top = kTopBorder;
  const int h = std::max(0, height() - top);
  std::vector<int> widths(m_panes.size(), 0);
  int fixed = kRightBorder;
  for (std::size_t i = 1; i < m_panes.size(); ++i) {
    // Measured once per font: the pages redraw the bar on every exchange.
    const Pane& pane = m_panes[i];
    // The width is remeasured only when it is unset or the font changed.
    if (pane.width < 0 || pane.widthFont != font()) {
      pane.width = fm.horizontalAdvance(pane.indicator);
      pane.widthFont = font();
    }
    widths[i] = pane.width + 2 * kTextMargin;
    fixed += widths[i] + kGap;
  }
  // For example, in an 800-pixel bar with indicators 60 and 1000 wide, the fixed part is 2 + 68 +
  // 1008 = 1078, so the prompt pane gets 0.
  widths[0] = std::max(0, width() - fixed);
  // The information pane is wider than most screens and leaves the prompt
  // pane nothing; a command's prompt takes the room it needs while it shows
  // and pushes the other panes aside.
  if (const QString prompt = currentMessage(); !prompt.isEmpty())
    widths[0] = std::max(widths[0], fm.horizontalAdvance(prompt) + 2 * kTextMargin);
  std::vector<QRect> rects;
  int x = 0;
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    // Panes are placed left to right from x = 0 with a gap after each, and any part beyond the bar
    // is simply not seen.
    rects.emplace_back(x, top, widths[i], h);
    x += widths[i] + kGap;
  }
  return rects;
}

void CStatusBarEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Window));
  const std::vector<QRect> rects = Layout();
  for (int i = 0; i < GetCount(); ++i) {
    const QRect& r = rects[i];
    if (r.width() <= 0) continue;
    // Only panes 1 and 2 get the sunken frame, dark at the top left and light at the bottom right.
    if (i > 0) Draw3dRect(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    const QRect textRect = r.adjusted(kTextMargin, 1, -kTextMargin, -1);
    p.save();
    p.setClipRect(textRect);
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetPaneText(i));
    p.restore();
  }
}

bool CStatusBarEx::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* he = static_cast<QHelpEvent*>(e);
    const std::vector<QRect> rects = Layout();
    for (int i = 0; i < GetCount(); ++i) {
      // The first pane under the point that has a tip shows it, and the tip stays up only while
      // the pointer is within that pane.
      if (rects[i].contains(he->pos()) && !m_panes[i].tip.isEmpty()) {
        QToolTip::showText(he->globalPos(), m_panes[i].tip, this, rects[i]);
        return true;
      }
    }
    QToolTip::hideText();
    // Returning true after ignoring the event keeps QStatusBar from handling the tooltip itself.
    e->ignore();
    return true;
  }
  return QStatusBar::event(e);
}
