#pragma once
// What every control has whatever made it: an id within its parent and a
// window text. Dialogs built from templates set them; code that creates
// controls itself (status bar, toolbars, the LED) sets the id with SetCtrlId
// so that others can find the control the way the programs expect, as a
// descendant of a window with a known id.

#include <QString>

class QWidget;

namespace plat::dlg {

inline constexpr int kIdStatic = -1;  // labels nobody addresses

// Control notification codes, with the values the programs' handlers know.
// A code means something only together with the kind of control sending it.
inline constexpr int kBnClicked = 0;
inline constexpr int kBnDoubleClicked = 5;
inline constexpr int kStnClicked = 0;
inline constexpr int kStnDblClk = 1;
inline constexpr int kEnSetFocus = 0x0100;
inline constexpr int kEnKillFocus = 0x0200;
inline constexpr int kEnChange = 0x0300;
inline constexpr int kCbnSelChange = 1;
inline constexpr int kCbnEditChange = 5;
inline constexpr int kCbnSelEndOk = 9;
inline constexpr int kLbnSelChange = 1;
inline constexpr int kLbnDblClk = 2;
inline constexpr int kNmClick = -2;
inline constexpr int kNmDblClk = -3;
inline constexpr int kNmReleasedCapture = -16;
inline constexpr int kTvnSelChanged = -402;
inline constexpr int kUdnDeltaPos = -722;

void SetCtrlId(QWidget* w, int id);
// kIdStatic (-1) for a widget without an id, or none.
int CtrlId(const QWidget* w);
// The first descendant of root (depth first, in child order) with the id.
QWidget* FindDescendant(const QWidget* root, int id);

// A number kept with a control, as the context-help id of a window was
// (the Modbus pages keep each item's register in its check box); 0 when unset.
void SetHelpId(QWidget* w, unsigned id);
unsigned HelpId(const QWidget* w);

// The text a control shows: a label's or button's text, a group box's title,
// an edit's contents, a combo box's edit text or selected item.
QString WindowText(const QWidget* w);
// Sets it. A drop-down list takes no text (as on Windows) and is left as it is.
void SetWindowText(QWidget* w, const QString& text);

}  // namespace plat::dlg
