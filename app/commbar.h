#pragma once
// The main window's toolbars. Buttons come from a toolbar resource and send
// their command to the frame; the main toolbar also carries the record check
// box and the port and baud lists, which stay in place when the buttons are
// reloaded from another toolbar resource.

#include "platform/window/msgwindow.h"

#include <QToolBar>

#include <vector>

class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;

// A command's texts from the string table: the prompt the status bar shows
// and the tool tip, written there as "prompt\ntip". Either may be empty.
struct CommandPrompt {
  explicit CommandPrompt(int command);
  QString status;
  QString tip;
};

class CCommBar : public QToolBar {
 public:
  explicit CCommBar(QWidget* parent);

  // Commands of the buttons go to this window.
  void SetOwner(const plat::win::Hwnd& owner) { m_owner = owner; }

  // Replaces the buttons with those of toolbar `id` of the current resource
  // module; false, with the buttons unchanged, when the module lacks it.
  bool LoadToolBar(int id);
  void RemoveAllButtons();
  // Appends a text button; the image index is kept for the button's image.
  void AddButton(int command, int image, const QString& text);
  int GetCount() const { return static_cast<int>(m_buttons.size()); }
  // Command id at index, 0 for a separator or past the end.
  int GetItemID(int index) const;
  int CommandToIndex(int command) const;
  QAction* ButtonAction(int command) const;

  void SetButtonText(int index, const QString& text);
  QString GetButtonText(int index) const;
  // Button size and image size, in pixels.
  void SetSizes(QSize button, QSize image);
  // Buttons first..last (indices) become a group of which one is checked.
  void SetCheckGroup(int first, int last);
  void CheckButton(int command, bool check = true);
  bool IsButtonChecked(int command) const;

  // Creates the record check box and the port and baud labels and lists as
  // children laid over the toolbar at fixed places. Only the main toolbar has
  // them.
  bool CreateControls(const QString& recordText, const QString& portText, const QString& baudText);

  QLabel* m_stcPort = nullptr;
  QLabel* m_stcBaud = nullptr;
  QComboBox* m_cboPort = nullptr;
  QComboBox* m_cboBaud = nullptr;
  QCheckBox* m_chkRecord = nullptr;

 private:
  struct Button {
    int command = 0;  // 0: separator
    QAction* action = nullptr;
  };
  void Send(int command);

  plat::win::Hwnd m_owner;
  std::vector<Button> m_buttons;
  QActionGroup* m_group = nullptr;
  QSize m_buttonSize{40, 40};
};
