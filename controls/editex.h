#pragma once
// The pages' meter-address edit: its own background and text colours and its
// own font, and a beep on every typed character.

#include "controls/colorref.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace plat::dlg {
class Dialog;
}

class CEditEx : public QLineEdit {
  Q_OBJECT

 public:
  explicit CEditEx(QWidget* parent = nullptr);

  // Takes the place of the template control with this id in the dialog.
  bool SubclassDlgItem(int id, plat::dlg::Dialog* dialog);
  ~CEditEx() override;

  // The weight is taken and not used: the font is always of normal weight.
  void SetTextFont(int height, int weight, unsigned char pitchAndFamily, const QString& face);
  COLORREF SetBkColor(COLORREF color);
  COLORREF SetTextColor(COLORREF color);
  virtual void RecreateBkBrush();

  // What a typed character sounds like; tests count the beeps instead.
  static void SetBeep(std::function<void()> beep);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ApplyColours();

  COLORREF m_crBk;
  COLORREF m_crText;
  std::unique_ptr<QFont> m_pFont;
};
