/*
 * Implements the moving label. SetText stores the text and drops the cached size, and TextSize
 * measures it lazily. OnTimer either replaces the text with the clock or moves m_ptPos one step
 * and wraps it at the far edge. paintEvent draws at m_ptPos or centred. Both timers arrive through
 * MsgWindow's OnTimer, and the destructor kills both.
 */
#include "controls/scrollstatic.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTime>

CScrollStatic::CScrollStatic(QWidget* parent) : QWidget(parent), m_now([] { return QTime::currentTime(); }) {}

CScrollStatic::~CScrollStatic() {
  KillTimer(IDT_SCROLL);
  KillTimer(IDT_CLOCK);
}

void CScrollStatic::SetText(const QString& text) {
  m_strText = text;
  // An invalid QSize marks the cache as stale, so the next TextSize call measures again.
  m_sizeText = QSize();
  update();
}

QSize CScrollStatic::TextSize() {
  if (!m_sizeText.isValid()) {
    const QFontMetrics fm(font());
    int w = 0;
    const QStringList lines = m_strText.split(QLatin1Char('\n'));
    for (const QString& line : lines) w = std::max(w, fm.horizontalAdvance(line));
    // The height is the line spacing times the number of lines, so "a\nb" is two spacings high and
    // an empty text counts as one line of width 0.
    m_sizeText = QSize(w, fm.lineSpacing() * static_cast<int>(lines.size()));
  }
  return m_sizeText;
}

void CScrollStatic::OnTimer(int id) {
  if (id == IDT_CLOCK) {
    SetText(m_now().toString(QStringLiteral("HH:mm:ss")));
    return;
  }
  if (id != IDT_SCROLL) return;
  const QSize text = TextSize();
  // Once the text is wholly out on one side it comes back in on the other.
  switch (m_nDirection) {
    case kLeft:
      m_ptPos.rx() -= m_nStep;
      // For example, with the text 40 wide and a step of 1, x goes down to -41 and then jumps to
      // width(), the right edge.
      if (m_ptPos.x() + text.width() < 0) m_ptPos.setX(width());
      break;
    case kRight:
      m_ptPos.rx() += m_nStep;
      if (m_ptPos.x() > width()) m_ptPos.setX(-text.width());
      break;
    case kUp:
      m_ptPos.ry() -= m_nStep;
      if (m_ptPos.y() + text.height() < 0) m_ptPos.setY(height());
      break;
    case kDown:
      m_ptPos.ry() += m_nStep;
      if (m_ptPos.y() > height()) m_ptPos.setY(-text.height());
      break;
    default:
      break;
  }
  update();
}

void CScrollStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Transparent: Qt has already painted the parent's background beneath us.
  if (!m_bTransparent) p.fillRect(rect(), m_crBack);
  p.setClipRect(rect());
  p.setPen(m_crText);
  p.setFont(font());
  const QFontMetrics fm(font());
  if (!m_strText.contains(QLatin1Char('\n'))) {
    const QSize text = TextSize();
    // Centring applies to a single line only; text with line feeds is always drawn from m_ptPos.
    const int x = m_bCenterH ? (width() - text.width()) / 2 : m_ptPos.x();
    const int y = m_bCenterV ? (height() - text.height()) / 2 : m_ptPos.y();
    // drawText takes a baseline, so the ascent is added to turn the top y into one.
    p.drawText(QPoint(x, y + fm.ascent()), m_strText);
    return;
  }
  int y = m_ptPos.y();
  for (const QString& line : m_strText.split(QLatin1Char('\n'))) {
    p.drawText(QPoint(m_ptPos.x(), y + fm.ascent()), line);
    y += fm.lineSpacing();
  }
}
