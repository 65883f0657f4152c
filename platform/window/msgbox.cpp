/*
 * Shows a modal message box, or hands it to an installed responder instead. MessageBox first
 * builds a BoxCall with the caption already resolved, so a responder sees exactly the caption a
 * real box would carry. Only when no responder is set does it build a QMessageBox: the icon comes
 * from bits 0xF0 of the type, the buttons from the low nibble, and the clicked button is mapped
 * back to a kId answer. The responder and the name set by SetAppName live in function-local
 * statics shared by every call.
 */
#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace plat::win {

namespace {

// Function-local static, so it is constructed on first use; it stays empty until SetBoxResponder
// is called.
BoxResponder& Responder() {
  static BoxResponder r;
  return r;
}

QString& Name() {
  static QString n;
  return n;
}

// Only bits 0xF0 count. For example, kBoxYesNo | kBoxIconQuestion is 0x24, which masks to 0x20 and
// gives Question. A nibble outside the four named icons gives no icon.
QMessageBox::Icon IconOf(unsigned type) {
  switch (type & 0xF0) {
    case kBoxIconError: return QMessageBox::Critical;
    case kBoxIconQuestion: return QMessageBox::Question;
    case kBoxIconWarning: return QMessageBox::Warning;
    case kBoxIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int MessageBox(QWidget* parent, const QString& text, std::optional<QString> caption, unsigned type) {
  // A missing caption takes AppName(), but a caption passed as an empty string stays empty.
  BoxCall call{caption ? *caption : AppName(), text, type};
  if (Responder()) return Responder()(call);

  QMessageBox box(IconOf(type), call.caption, text, QMessageBox::NoButton, parent);
  struct Choice {
    QMessageBox::StandardButton button;
    int id;
  };
  std::vector<Choice> choices;
  // The buttons come from the low nibble. kBoxOk and any value not listed here, such as 0x2, get a
  // single OK button.
  switch (type & 0x0F) {
    case kBoxOkCancel: choices = {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}}; break;
    case kBoxYesNoCancel:
      choices = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
      break;
    case kBoxYesNo: choices = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}}; break;
    default: choices = {{QMessageBox::Ok, kIdOk}}; break;
  }
  for (const auto& c : choices) box.addButton(c.button);
  // For example, kBoxYesNoCancel | kBoxDefaultButton2 is 0x103, so def is 1 and No is the default.
  // Button3 wins when both bits are set. Asking for Button3 on a two-button box gives def 2, past
  // the end, so no default is set.
  std::size_t def = (type & kBoxDefaultButton3) ? 2 : (type & kBoxDefaultButton2) ? 1 : 0;
  if (def < choices.size()) box.setDefaultButton(choices[def].button);
  // Escape answers Cancel where there is one, else the only button.
  box.setEscapeButton(box.button(choices.back().button));
  box.exec();
  auto* clicked = box.clickedButton();
  // Each standard button is compared with the one clicked, and its answer id is returned.
  for (const auto& c : choices)
    if (box.button(c.button) == clicked) return c.id;
  // When no button matched, a one-button box answers OK and any other box answers Cancel.
  return choices.size() == 1 ? kIdOk : kIdCancel;
}

void SetBoxResponder(BoxResponder r) { Responder() = std::move(r); }

void SetAppName(const QString& name) { Name() = name; }

// A name set to empty falls back to Qt's application name.
QString AppName() {
  if (!Name().isEmpty()) return Name();
  return QCoreApplication::applicationName();
}

}  // namespace plat::win
