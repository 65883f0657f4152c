#pragma once
// The pages' title and value labels: their own text colour and font, set with
// chained calls, e.g. label.SetTextColor(0xFF0000).SetFontSize(18).SetFontBold(true).

#include "controls/colorref.h"
#include "platform/dialog/font.h"

#include <QLabel>

namespace plat::dlg {
class Dialog;
}

class CBannerLabel : public QLabel {
  Q_OBJECT

 public:
  explicit CBannerLabel(QWidget* parent = nullptr);

  // Takes the place of the template control with this id in the dialog.
  bool SubclassDlgItem(int id, plat::dlg::Dialog* dialog);

  // Each setter redraws the label at once.
  CBannerLabel& SetTextColor(COLORREF color);
  CBannerLabel& SetFontBold(bool bold);
  CBannerLabel& SetFontUnderline(bool underline);
  CBannerLabel& SetFontItalic(bool italic);
  CBannerLabel& SetFontSize(int points);
  // At most 31 bytes of the face name are kept, as a LOGFONT holds them.
  CBannerLabel& SetFontName(const QString& face);

  const plat::dlg::LogFont& GetLogFont() const { return m_lf; }
  COLORREF GetTextColor() const { return m_crText; }

 private:
  CBannerLabel& Rebuild();

  COLORREF m_crText;
  plat::dlg::LogFont m_lf;
};
