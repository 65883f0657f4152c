#pragma once
// The one message-box function of the programs. Tests install a responder that
// records each box and answers it, so no test ever waits on a dialog.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace plat::win {

// Buttons (low nibble), icon and default button, combined with |.
inline constexpr unsigned kBoxOk = 0x0;
inline constexpr unsigned kBoxOkCancel = 0x1;
inline constexpr unsigned kBoxYesNoCancel = 0x3;
inline constexpr unsigned kBoxYesNo = 0x4;
inline constexpr unsigned kBoxIconError = 0x10;
inline constexpr unsigned kBoxIconQuestion = 0x20;
inline constexpr unsigned kBoxIconWarning = 0x30;
inline constexpr unsigned kBoxIconInformation = 0x40;
inline constexpr unsigned kBoxDefaultButton2 = 0x100;
inline constexpr unsigned kBoxDefaultButton3 = 0x200;

// Answers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

struct BoxCall {
  QString caption;
  QString text;
  unsigned type = 0;
};

using BoxResponder = std::function<int(const BoxCall&)>;

// Shows a modal box and returns the button chosen. Without a caption the
// application's name is used; an empty caption stays empty.
int MessageBox(QWidget* parent, const QString& text, std::optional<QString> caption = std::nullopt,
               unsigned type = kBoxOk);

// Installs a responder in place of the real dialog; an empty one restores it.
void SetBoxResponder(BoxResponder r);

void SetAppName(const QString& name);
QString AppName();

}  // namespace plat::win
