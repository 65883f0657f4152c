/*
 * A label whose font is kept as a plat::dlg::LogFont and whose text colour is kept as a COLORREF.
 * Each font setter changes one field and rebuilds the font from the whole LogFont. Every setter
 * returns the label, so calls can chain. It starts at weight 400 in 宋体 on the button colour.
 */
#include "controls/bannerlabel.h"

#include "platform/dialog/dialog.h"
#include "platform/text/text.h"

namespace {

// The stock GUI font of the Chinese system the pages were laid out on.
plat::dlg::LogFont DefaultGuiFont() {
  plat::dlg::LogFont lf;
  // SetFontSize stores sizes with this sign: 12 points gives -12.
  lf.height = -12;
  lf.weight = 400;
  lf.face = QStringLiteral("宋体");
  return lf;
}

}  // namespace

CBannerLabel::CBannerLabel(QWidget* parent)
    : QLabel(parent), m_crText(ColorRefOf(palette().color(QPalette::WindowText))), m_lf(DefaultGuiFont()) {
  // The label paints its own button-face background, whatever lies below.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setFont(plat::dlg::MakeFont(m_lf));
}

CBannerLabel& CBannerLabel::Rebuild() {
  setFont(plat::dlg::MakeFont(m_lf));
  // repaint draws at once rather than queuing an update.
  repaint();
  return *this;
}

CBannerLabel& CBannerLabel::SetTextColor(COLORREF color) {
  m_crText = color;
  QPalette pal = palette();
  // Only the Active and Inactive groups change; a disabled label keeps the palette's disabled
  // colour.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    pal.setColor(g, QPalette::WindowText, ColorOf(color));
  setPalette(pal);
  repaint();
  return *this;
}

CBannerLabel& CBannerLabel::SetFontBold(bool bold) {
  m_lf.weight = bold ? 700 : 400;
  return Rebuild();
}

CBannerLabel& CBannerLabel::SetFontUnderline(bool underline) {
  m_lf.underline = underline;
  return Rebuild();
}

CBannerLabel& CBannerLabel::SetFontItalic(bool italic) {
  m_lf.italic = italic;
  return Rebuild();
}

CBannerLabel& CBannerLabel::SetFontSize(int points) {
  m_lf.height = -points;
  return Rebuild();
}

CBannerLabel& CBannerLabel::SetFontName(const QString& face) {
  QString kept = face;
  while (plat::text::Cp936Size(kept) > 31) kept.chop(1);
  m_lf.face = kept;
  return Rebuild();
}

// A null dialog or a failed subclass returns false and leaves the font as it was.
bool CBannerLabel::SubclassDlgItem(int id, plat::dlg::Dialog* dialog) {
  if (!dialog || !dialog->SubclassDlgItem(id, this)) return false;
  // The label draws in its own font, never the dialog's.
  setFont(plat::dlg::MakeFont(m_lf));
  return true;
}
