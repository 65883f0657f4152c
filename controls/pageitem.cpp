/*
 * Keeps one tab's record and paints it. The constructor stores the page window, the ownership
 * flag, the title and the icon, and the destructor deletes the window only when it is owned and
 * still alive. GetTabWidth sizes a tab from its title and icon. Draw paints the frame into m_rect
 * as it stands, then the icon, then a title that ShortenTitle has fitted to the room left,
 * trimming whole characters through CutStep.
 */
#include "controls/pageitem.h"

#include "controls/cooltabctrl.h"
#include "platform/text/text.h"

#include <QPainter>

CPageItem::CPageItem(QWidget* window, bool owned, const QString& title, const QIcon& icon)
    : m_pWnd(window), m_bOwned(owned), m_strTitle(title), m_hIcon(icon) {}

CPageItem::~CPageItem() {
  // m_pWnd is a QPointer, so it reads null once the window has been destroyed elsewhere, and the
  // delete is then skipped.
  if (m_bOwned && m_pWnd) delete m_pWnd.data();
}

int CPageItem::GetTabWidth(const QFontMetrics& fm) const {
  // A tab with an icon is 18 pixels wider than a bare one, which matches the 18 pixels Draw shifts
  // the title right to make room for the 16-pixel icon.
  return fm.horizontalAdvance(m_strTitle) + (m_hIcon.isNull() ? 9 : 27);
}

namespace {

// Removes characters from the end until at least two code page 936 bytes are
// gone, so a double-byte character is never split.
void CutStep(QString& text) {
  int bytes = 0;
  while (bytes < 2 && !text.isEmpty()) {
    // A low surrogate at the end means the last character is a surrogate pair, so both units are
    // measured and chopped together. The loop also stops if the text runs out before two bytes are
    // gone.
    int n = text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1;
    bytes += static_cast<int>(plat::text::Cp936Size(QStringView(text).right(n)));
    text.chop(n);
  }
}

}  // namespace

QString CPageItem::ShortenTitle(const QString& title, int room, const std::function<int(const QString&)>& textWidth) {
  QString text = title;
  int cuts = 0;
  // At most ten cuts are made, so a title still too wide after ten stays too wide. For example, if
  // "ABCDEF" is too wide but "ABCD" fits, one cut leaves "ABCD", the extra step below leaves "AB",
  // and the result is "AB...".
  while (cuts < 10 && !text.isEmpty() && textWidth(text) > room) {
    CutStep(text);
    ++cuts;
  }
  if (cuts > 0) {
    CutStep(text);
    text += QStringLiteral("...");
  }
  return text;
}

void CPageItem::Draw(QPainter& p, const QPalette& pal, unsigned style, bool selected) const {
  const QColor btnFace = pal.color(QPalette::Button);
  const QColor shadow = pal.color(QPalette::Dark);
  const int l = m_rect.left();
  const int t = m_rect.top();
  // The r and b values are one past the rectangle, so r - 1 and b - 1 are its last column and row.
  const int r = m_rect.left() + m_rect.width();  // just outside, as the edges are laid out
  const int b = m_rect.top() + m_rect.height();
  auto hline = [&](int x0, int x1, int y, const QColor& c) {
    if (x1 > x0) p.fillRect(x0, y, x1 - x0, 1, c);
  };
  auto vline = [&](int x, int y0, int y1, const QColor& c) {
    if (y1 > y0) p.fillRect(x, y0, 1, y1 - y0, c);
  };

  if (style & CCoolTabCtrl::CTS_BOTTOM) {
    // The selected tab reaches up over the page frame and merges with the page.
    const int top = selected ? t - 2 : t;
    const int bottom = selected ? b : b - 1;
    p.fillRect(l, top, r - l, bottom - top, btnFace);
    vline(l, top, bottom - 1, Qt::white);
    vline(r - 2, top, bottom - 2, shadow);
    hline(l + 1, r - 2, bottom - 2, shadow);
    vline(r - 1, top, bottom - 2, Qt::black);
    p.fillRect(r - 2, bottom - 2, 1, 1, Qt::black);  // the cut corner
    hline(l + 1, r - 2, bottom - 1, Qt::black);
  } else {
    // Unselected top tabs start two pixels lower, and the selected one reaches one pixel below b
    // so it covers the page frame's top line.
    const int top = selected ? t : t + 2;
    const int bottom = selected ? b + 1 : b;
    p.fillRect(l, top, r - l, bottom - top, btnFace);
    vline(l, top + 2, bottom, Qt::white);
    p.fillRect(l + 1, top + 1, 1, 1, Qt::white);  // the cut corner
    hline(l + 2, r - 1, top, Qt::white);
    vline(r - 2, top + 1, bottom, shadow);
    vline(r - 1, top + 1, bottom, Qt::black);
  }

  int textX = l + 5;
  // The icon is left out of tabs 23 pixels wide or narrower, so the title keeps the full width.
  if (m_rect.width() > 23 && !m_hIcon.isNull()) {
    p.drawPixmap(l + 5, t + 3, m_hIcon.pixmap(16, 16));
    textX += 18;
  }
  // The room ends at r - 2, the shadow line. It can be zero or negative, and then ShortenTitle
  // still makes its cuts and the text rectangle's width is clamped to 0.
  const int room = (r - 2) - textX;
  const QFontMetrics fm = p.fontMetrics();
  const QString shown = ShortenTitle(m_strTitle, room, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
  const QRect textRect(textX, t + 5, std::max(0, room), std::max(0, b - (t + 5)));
  p.setPen(pal.color(QPalette::ButtonText));
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}
