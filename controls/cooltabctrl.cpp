/*
 * Keeps an ordered list of page records, lays their tabs out in a band of kTabBand pixels at the
 * top or bottom, paints them, and shows only the active page's window inside the framed page area.
 * Pages enter through either AddPage, are moved to the inner page rectangle on entry and on every
 * Layout, and leave through DestroyPageWindow or RemoveAllPages. Every page change, whether from a
 * click, from Update or from a caller, passes through SetActivePage, which checks the shared
 * communication flag first and reports to the main window by command. Layout runs on every resize
 * and from Update, so the tab rectangles follow the control's size.
 */
#include "controls/cooltabctrl.h"

#include "controls/paint3d.h"
#include "link/appstate.h"
#include "link/ids.h"
#include "platform/dialog/control.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/font.h"
#include "platform/dialog/runtimeclass.h"
#include "platform/resources/resources.h"
#include "platform/window/msgbox.h"
#include "platform/window/msgwindow.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Icon id 0 means a tab without an icon; an id that fails to load also gives an empty icon rather
// than an error.
QIcon TabIcon(int iconId) {
  if (iconId == 0) return {};
  return plat::res::LoadIcon(iconId).value_or(QIcon());
}

}  // namespace

// The tab font is set once here and reused by Create, by Layout's measurements and by painting, so
// tab widths match the drawn text.
CCoolTabCtrl::CCoolTabCtrl(QWidget* parent) : QWidget(parent) {
  plat::dlg::LogFont lf;
  lf.height = -12;
  lf.weight = 400;
  lf.face = QStringLiteral("宋体");
  m_font = plat::dlg::MakeFont(lf);
  setFont(m_font);
}

// Owned pages go with their records here, before the widget base deletes
// the children that are left.
CCoolTabCtrl::~CCoolTabCtrl() { m_pages.clear(); }

// The other bits of style are ignored; the control is reparented only when the parent differs,
// then placed, given its id and shown. Always returns true.
bool CCoolTabCtrl::Create(unsigned style, const QRect& rect, QWidget* parent, int id) {
  const unsigned tabStyle = style & 0xF;
  m_nStyle = tabStyle ? tabStyle : CTS_TOP;
  if (parent != parentWidget()) setParent(parent);
  setGeometry(rect);
  plat::dlg::SetCtrlId(this, id);
  setFont(m_font);
  show();
  return true;
}

QRect CCoolTabCtrl::GetPageRect() const {
  const int w = width();
  const int h = height();
  // With tabs at the bottom the page area stops where the band begins; with tabs on top it starts
  // below the band. Two pixels stay free on the other three sides.
  if (m_nStyle & CTS_BOTTOM) return RectFromEdges(2, 2, w - 2, h - kTabBand);
  return RectFromEdges(2, kTabBand, w - 2, h - 2);
}

QRect CCoolTabCtrl::InnerPageRect() const {
  // The page windows sit inside the frame, one pixel more than the border width: with m_nBorder 1
  // each side shrinks by 2.
  const int in = m_nBorder + 1;
  return GetPageRect().adjusted(in, in, -in, -in);
}

// The record does not own the window, and a null window still gets a tab with no page behind it.
void CCoolTabCtrl::AddPage(QWidget* window, const QString& title, int iconId) {
  m_pages.push_back(std::make_unique<CPageItem>(window, false, title, TabIcon(iconId)));
  if (window) window->setGeometry(InnerPageRect());
}

bool CCoolTabCtrl::AddPage(const plat::dlg::RuntimeClass* cls, int templateId, const QString& title, int iconId) {
  if (!cls) return false;
  // If Create fails, the unique_ptr deletes the half-made dialog; the record takes ownership only
  // after both steps succeeded.
  std::unique_ptr<plat::dlg::Dialog> page = cls->CreateObject();
  if (!page || !page->Create(templateId, this)) return false;
  page->setGeometry(InnerPageRect());
  m_pages.push_back(std::make_unique<CPageItem>(page.release(), true, title, TabIcon(iconId)));
  return true;
}

CPageItem* CCoolTabCtrl::GetPage(int i) const {
  return i >= 0 && i < GetPageCount() ? m_pages[static_cast<std::size_t>(i)].get() : nullptr;
}

void CCoolTabCtrl::SetActivePage(int i) {
  // A refused change leaves m_nActivePage as it was.
  if (g_appState.m_bCommunicating) {
    plat::win::MessageBox(this, QStringLiteral("通讯中，请停止通讯再选择！"));
    plat::win::SendCommand(plat::win::MainWindow(), ID_PAGE_CHANGED);
    return;
  }
  // Besides skipping needless work, this return ends the round trip through Update, which calls
  // SetActivePage again with the index just set.
  if (i == m_nActivePage) return;
  // A page that does not exist (one that failed to be created) changes
  // nothing: hiding the current page first would leave the tab area blank.
  CPageItem* next = GetPage(i);
  if (!next) return;
  // The old window is hidden before the index moves; a page with a null window has nothing to hide
  // or show.
  if (CPageItem* current = GetPage(m_nActivePage); current && current->m_pWnd) current->m_pWnd->hide();
  m_nActivePage = i;
  if (next->m_pWnd) next->m_pWnd->show();
  Update();
  plat::win::SendCommand(plat::win::MainWindow(), ID_PAGE_CHANGED);
}

void CCoolTabCtrl::Update() {
  Layout();
  // An index still at -1, before any page was shown, selects the first page; otherwise the current
  // index is re-applied and stops at the equality check.
  SetActivePage(m_nActivePage < 0 ? 0 : m_nActivePage);
  update();
}

void CCoolTabCtrl::DestroyPageWindow(int i) {
  CPageItem* item = GetPage(i);
  if (!item || !item->m_pWnd) return;
  // Dialogs the control made are destroyed; any other window belongs to the caller and is only
  // hidden.
  if (auto* dialog = qobject_cast<plat::dlg::Dialog*>(item->m_pWnd.data()))
    dialog->DestroyWindow();
  else
    item->m_pWnd->hide();
}

void CCoolTabCtrl::RemoveAllPages() {
  // Clearing the vector afterwards deletes the records, and with them the pages they own.
  for (int i = GetPageCount() - 1; i >= 0; --i) DestroyPageWindow(i);
  m_pages.clear();
  m_nActivePage = 0;
  update();
}

void CCoolTabCtrl::Layout() {
  if (m_pages.empty()) return;
  const int w = width();
  const int h = height();
  const bool bottom = m_nStyle & CTS_BOTTOM;
  const int bandTop = bottom ? h - kTabBand : 0;
  const int bandBottom = bottom ? h - 1 : kTabBand;
  const int bandLeft = bottom ? 6 : 2;
  const int bandRight = w - 6;
  const QFontMetrics fm(m_font);
  const QRect inner = InnerPageRect();

  int x = bandLeft;
  int total = 0;
  int lastNatural = 0;
  // First pass: each tab takes its natural width, side by side from the band's left edge, and
  // every page window is moved to the inner page rectangle.
  for (auto& item : m_pages) {
    const int natural = item->GetTabWidth(fm);
    item->m_rect = RectFromEdges(x, bandTop, x + natural - 1, bandBottom);
    x += natural;
    total += natural;
    lastNatural = natural;
    if (item->m_pWnd) item->m_pWnd->setGeometry(inner);
  }
  const int band = bandRight - bandLeft;
  // When the natural widths fit in the band, the first pass stands.
  if (total <= band) return;

  // Too wide: tabs no wider than the one before keep their width, the others
  // get an equal share of the band.
  x = bandLeft;
  int previous = lastNatural;
  for (auto& item : m_pages) {
    const int natural = item->GetTabWidth(fm);
    // Example: band 300, natural widths 150, 100, 120 (total 370). previous starts at the last
    // width, 120, so tab 0 gets 300/3 = 100, tab 1 keeps 100 as it is not wider than 100, and tab
    // 2 gets 100.
    const int given = natural <= previous ? natural : band / GetPageCount();
    item->m_rect = RectFromEdges(x, bandTop, x + given, bandBottom);
    x += given + 1;
    previous = given;
  }
}

void CCoolTabCtrl::DrawFrame(QPainter& p) const {
  const QRect page = GetPageRect();
  Draw3dRect(p, page, Qt::white, Qt::black);
  // A border of 2 adds a second, inner ring in the palette's button and dark colours.
  if (m_nBorder == 2)
    Draw3dRect(p, page.adjusted(1, 1, -1, -1), palette().color(QPalette::Button), palette().color(QPalette::Dark));
}

void CCoolTabCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  p.setFont(m_font);
  DrawFrame(p);
  for (int i = 0; i < GetPageCount(); ++i)
    m_pages[static_cast<std::size_t>(i)]->Draw(p, palette(), m_nStyle, i == m_nActivePage);
}

void CCoolTabCtrl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const QPoint at = e->position().toPoint();
    for (int i = 0; i < GetPageCount(); ++i) {
      // The first tab whose rectangle holds the point wins; a click outside every tab changes
      // nothing but still reaches the base class.
      if (m_pages[static_cast<std::size_t>(i)]->m_rect.contains(at)) {
        SetActivePage(i);
        update();
        break;
      }
    }
  }
  QWidget::mousePressEvent(e);
}

void CCoolTabCtrl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Tab rectangles and page window positions depend on the size, so both are recomputed.
  Layout();
  update();
}
