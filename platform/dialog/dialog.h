#pragma once
// The dialog base of the programs: a dialog that builds itself from a
// template of the current resource module, either as a modeless child (the
// meter pages inside the tab control) or as a modal dialog.
//
// Controls are addressed by their template ids. What they report reaches the
// dialog as a notification (id, code) and runs the entry of the dialog's
// message map, which reads as a table:
//
//   const plat::dlg::MessageMap& tk63::GetMessageMap() const {
//     using M = plat::dlg::Map<tk63>;
//     static const plat::dlg::MessageMap map{
//         M::Clicked(1004, &tk63::OnCycleCheck),
//         M::DeltaPos(1012, &tk63::OnDeltaposAddrSpin),
//         M::DeltaPos(1014, &tk63::OnDeltaposSpin),
//         M::Clicked(4, &tk63::OnSaveData),
//     };
//     return map;
//   }
//
// IDOK and IDCANCEL reach OnOK and OnCancel unless the map has them; Enter
// sends the default button's id (or IDOK) and Escape IDCANCEL, as dialogs do.
// Timers and posted notices come from plat::win::MsgWindow.

#include "platform/dialog/control.h"
#include "platform/dialog/spinbutton.h"
#include "platform/resources/templates.h"
#include "platform/window/msgbox.h"
#include "platform/window/msgwindow.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace plat::dlg {

using plat::win::kIdCancel;
using plat::win::kIdOk;

// What a control reports.
struct Notification {
  int id = 0;
  int code = 0;
  QWidget* control = nullptr;
  int pos = 0;               // delta position: the position before the step
  int delta = 0;             // delta position: the step; a handler may change it
  std::intptr_t result = 0;  // delta position: nonzero refuses the step
};

class Dialog;

struct MapEntry {
  int code = 0;
  int first = 0;
  int last = 0;
  std::function<void(Dialog&, Notification&)> call;
};
using MessageMap = std::vector<MapEntry>;

// Entries of the message map of dialog class D.
template <class D>
struct Map {
  // A button click or a command (menu, SendCommand) with this id.
  static MapEntry Clicked(int id, void (D::*fn)()) { return Notify(kBnClicked, id, fn); }
  static MapEntry ClickedRange(int first, int last, void (D::*fn)(int id)) {
    return {kBnClicked, first, last, [fn](Dialog& d, Notification& n) { (static_cast<D&>(d).*fn)(n.id); }};
  }
  static MapEntry Notify(int code, int id, void (D::*fn)()) {
    return {code, id, id, [fn](Dialog& d, Notification&) { (static_cast<D&>(d).*fn)(); }};
  }
  static MapEntry Notify(int code, int id, void (D::*fn)(Notification&)) {
    return {code, id, id, [fn](Dialog& d, Notification& n) { (static_cast<D&>(d).*fn)(n); }};
  }
  // The spin's step notice: set n.result nonzero to refuse the step.
  static MapEntry DeltaPos(int id, void (D::*fn)(Notification&)) { return Notify(kUdnDeltaPos, id, fn); }
};

class DataExchange;

class Dialog : public QDialog, public plat::win::MsgWindow {
  Q_OBJECT
 public:
  // templateId is what DoModal builds from; Create names its own.
  explicit Dialog(int templateId = 0, QWidget* parent = nullptr);
  ~Dialog() override;

  // Builds the dialog from the template as a modeless child of parent and
  // runs OnInitDialog; shown when the template says visible. False when the
  // current resource module lacks the template or the dialog exists already.
  bool Create(int templateId, QWidget* parent);
  // Builds from the constructor's template id and runs modally. The
  // EndDialog result, or -1 when the template is missing.
  int DoModal();
  // Ends a modal dialog with the result. A modeless page keeps showing: only
  // its result is recorded (Escape must not blank a page in the tab control).
  void EndDialog(int result);
  int Result() const { return result_; }
  // Hides the dialog and stops its timers; it can then be deleted or created anew.
  virtual bool DestroyWindow();
  bool IsCreated() const { return created_; }
  int TemplateId() const { return templateId_; }

  // --- controls by id
  QWidget* GetDlgItem(int id) const;
  template <class T>
  T* DlgItem(int id) const {
    return qobject_cast<T*>(GetDlgItem(id));
  }
  // The template kind of the control; none for an unknown id.
  std::optional<plat::res::ControlKind> DlgItemKind(int id) const;
  void SetDlgItemText(int id, const QString& text);
  QString GetDlgItemText(int id) const;
  // 0 unchecked, 1 checked, 2 indeterminate.
  void CheckDlgButton(int id, int check);
  int IsDlgButtonChecked(int id) const;
  // Checks `check` and clears the other radio buttons with ids first..last.
  void CheckRadioButton(int first, int last, int check);
  void ShowDlgItem(int id, bool show);
  void EnableDlgItem(int id, bool enable);
  SpinButton* Spin(int id) const { return DlgItem<SpinButton>(id); }
  // Puts a widget of one's own class in place of the control: same id, place,
  // size, text, visibility, enabling and stacking; a spin whose buddy it was
  // now drives it (when it is an edit). The old control is deleted; the new
  // one becomes the dialog's child (a member widget may stay a member).
  // Null when the id is unknown.
  QWidget* SubclassDlgItem(int id, QWidget* replacement);

  // Dialog units to pixels with this dialog's font.
  QRect MapDialogRect(const QRect& du) const;
  // Average character width and height of the dialog font, the base of dialog units.
  QSize BaseUnits() const { return base_; }

  // Runs DoDataExchange: save = controls into members, with validation.
  // False when a value was refused (the operator has been told).
  bool UpdateData(bool save = true);

  // Delivers a notification as a control would; returns its result.
  std::intptr_t SendNotify(Notification& n);

 protected:
  // Runs after the controls exist. The base exchanges members into the
  // controls; true puts the focus on the first control that takes it.
  virtual bool OnInitDialog();
  // The base takes the controls' values and ends the dialog with IDOK.
  virtual void OnOK();
  // The base ends the dialog with IDCANCEL.
  virtual void OnCancel();
  virtual void DoDataExchange(DataExchange& dx);
  virtual void OnShowWindow(bool show);
  virtual const MessageMap& GetMessageMap() const;
  // Runs the message map; IDOK and IDCANCEL clicks fall back to OnOK and OnCancel.
  virtual bool OnNotify(Notification& n);
  // Commands (code 0) arriving through the window core, e.g. SendCommand.
  bool OnCommand(int id) override;

  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct Ctrl {
    int id;
    plat::res::ControlKind kind;
    QPointer<QWidget> widget;
    int radioGroup;
    bool owned;  // made from the template, not placed by SubclassDlgItem
  };
  void Build(const plat::res::DialogTemplate& t);
  void DropControls();
  void FocusFirstControl();
  QWidget* MakeControl(const plat::res::ControlTemplate& c);
  void Wire(QWidget* w);
  void Notify(QWidget* w, int code);
  void OnRadioClicked(QWidget* w);
  int DefaultButtonId() const;
  const Ctrl* FindCtrl(int id) const;
  Ctrl* FindCtrl(const QWidget* w);

  int templateId_ = 0;
  int result_ = 0;
  bool created_ = false;
  bool modal_ = false;
  bool ended_ = false;
  QSize base_{4, 8};
  std::vector<Ctrl> ctrls_;
};

// --- data exchange

class DataExchange {
 public:
  DataExchange(Dialog& d, bool save) : dialog(d), saving(save) {}
  Dialog& dialog;
  const bool saving;  // controls into members, with validation
  int lastControl = 0;
  // Abandons the exchange; UpdateData returns false. Only inside DoDataExchange.
  [[noreturn]] void Fail();
};

void DdxText(DataExchange& dx, int id, int& value);
void DdxText(DataExchange& dx, int id, unsigned& value);
void DdxText(DataExchange& dx, int id, double& value);
void DdxText(DataExchange& dx, int id, QString& value);
void DdxCheck(DataExchange& dx, int id, int& value);
void DdxCheck(DataExchange& dx, int id, bool& value);
void DdxCBIndex(DataExchange& dx, int id, int& index);
// Saving: the edit text or selected item. Loading: selects the first item
// starting with the value; a drop-down combo without such an item shows the value.
void DdxCBString(DataExchange& dx, int id, QString& value);
// Range checks of the value just exchanged; on saving, a value outside shows
// the range message and fails the exchange.
void DdvMinMaxInt(DataExchange& dx, int value, int min, int max);
void DdvMinMaxUInt(DataExchange& dx, unsigned value, unsigned min, unsigned max);
void DdvMinMaxDouble(DataExchange& dx, double value, double min, double max);

// String ids of the exchange messages in the packs' string tables.
inline constexpr int kIdsParseInt = 61712;
inline constexpr int kIdsParseReal = 61713;
inline constexpr int kIdsParseIntRange = 61714;
inline constexpr int kIdsParseRealRange = 61715;
inline constexpr int kIdsParseUInt = 61719;

}  // namespace plat::dlg
