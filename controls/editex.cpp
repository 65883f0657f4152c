/*
 * Builds a line edit whose background and text colours are set through its palette, whose font
 * comes from the dialog font helper, and which beeps after each typed character. The beep is a
 * function-local static shared by every instance, so SetBeep changes it for all edits at once.
 */
#include "controls/editex.h"

#include "platform/dialog/dialog.h"
#include "platform/dialog/font.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

std::function<void()>& Beep() {
  static std::function<void()> beep = [] { QApplication::beep(); };
  return beep;
}

}  // namespace

CEditEx::CEditEx(QWidget* parent)
    : QLineEdit(parent),
      m_crBk(ColorRefOf(palette().color(QPalette::Base))),
      m_crText(ColorRefOf(palette().color(QPalette::Text))) {
  RecreateBkBrush();
}

CEditEx::~CEditEx() = default;

void CEditEx::SetBeep(std::function<void()> beep) {
  // An empty function falls back to the system beep, so Beep()() never calls an empty
  // std::function.
  Beep() = beep ? std::move(beep) : [] { QApplication::beep(); };
}

void CEditEx::SetTextFont(int height, int weight, unsigned char pitchAndFamily, const QString& face) {
  (void)weight;
  (void)pitchAndFamily;  // the face alone picks the installed font
  plat::dlg::LogFont lf;
  lf.height = height;
  lf.weight = 400;
  lf.face = face;
  m_pFont = std::make_unique<QFont>(plat::dlg::MakeFont(lf));
  setFont(*m_pFont);
}

COLORREF CEditEx::SetBkColor(COLORREF color) {
  const COLORREF old = m_crBk;
  m_crBk = color;
  RecreateBkBrush();
  update();
  return old;
}

COLORREF CEditEx::SetTextColor(COLORREF color) {
  const COLORREF old = m_crText;
  m_crText = color;
  ApplyColours();
  update();
  return old;
}

// Reapplies both colours, because the palette carries the background and the text together.
void CEditEx::RecreateBkBrush() { ApplyColours(); }

void CEditEx::ApplyColours() {
  QPalette pal = palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(g, QPalette::Base, ColorOf(m_crBk));
  // A disabled edit keeps the greyed text of the system.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    pal.setColor(g, QPalette::Text, ColorOf(m_crText));
  setPalette(pal);
}

void CEditEx::keyPressEvent(QKeyEvent* e) {
  // The base class handles the key first, so the text has already changed when the beep sounds.
  QLineEdit::keyPressEvent(e);
  // Every character typed sounds, accepted or not; the keys the dialog takes
  // for itself never reach the edit as characters.
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return;
    default:
      break;
  }
  if (!e->text().isEmpty()) Beep()();
}

// False when the dialog is null or has no control with that id to replace.
bool CEditEx::SubclassDlgItem(int id, plat::dlg::Dialog* dialog) {
  return dialog && dialog->SubclassDlgItem(id, this) != nullptr;
}
