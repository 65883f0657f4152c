/*
 * Builds toolbars whose buttons are QActions kept in m_buttons with their command ids, in toolbar
 * order, with 0 for separators. LoadToolBar rebuilds the buttons from a resource. Each
 * non-separator button gets its image and prompt texts, and sends its command to m_owner when
 * triggered. Lookups by index and by command both go through m_buttons. CreateControls adds the
 * record box and the port and baud lists as plain child widgets, which RemoveAllButtons leaves
 * untouched.
 */
#include "app/commbar.h"

#include "platform/resources/resources.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

CommandPrompt::CommandPrompt(int command) {
  const QString text = plat::res::LoadString(command).value_or(QString());
  // "Read data\nRead" gives status "Read data" and tip "Read"; text without a line break is all
  // status and leaves the tip empty.
  const qsizetype end = text.indexOf(u'\n');
  status = end < 0 ? text : text.left(end);
  if (end >= 0) tip = text.mid(end + 1);
}

CCommBar::CCommBar(QWidget* parent) : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void CCommBar::Send(int command) { plat::win::SendCommand(m_owner, command); }

void CCommBar::RemoveAllButtons() {
  for (const Button& b : m_buttons) {
    removeAction(b.action);
    // Separators are actions too, so every entry is removed and deleted; the check group goes as
    // well, since its actions are gone.
    delete b.action;
  }
  m_buttons.clear();
  delete m_group;
  m_group = nullptr;
}

bool CCommBar::LoadToolBar(int id) {
  const std::optional<plat::res::ToolBar> bar = plat::res::LoadToolBar(id);
  if (!bar) return false;
  RemoveAllButtons();
  setIconSize(bar->imageSize);
  for (std::size_t i = 0; i < bar->buttons.size(); ++i) {
    const int command = bar->buttons[i];
    Button b{command, nullptr};
    if (command == 0) {
      b.action = addSeparator();
    } else {
      // ButtonImage gets the position in the button list, with separators counted.
      b.action = addAction(QIcon(QPixmap::fromImage(bar->ButtonImage(static_cast<int>(i)))), QString());
      const CommandPrompt prompt(command);
      b.action->setStatusTip(prompt.status);
      b.action->setToolTip(prompt.tip);
      connect(b.action, &QAction::triggered, this, [this, command] { Send(command); });
    }
    m_buttons.push_back(b);
  }
  // Re-applies the kept button size to the new buttons, whose widgets exist only now.
  SetSizes(m_buttonSize, iconSize());
  return true;
}

void CCommBar::AddButton(int command, int image, const QString& text) {
  QAction* a = addAction(text);
  a->setData(image);
  connect(a, &QAction::triggered, this, [this, command] { Send(command); });
  m_buttons.push_back({command, a});
  if (auto* w = qobject_cast<QToolButton*>(widgetForAction(a))) w->setMinimumSize(m_buttonSize);
}

int CCommBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)].command : 0;
}

int CCommBar::CommandToIndex(int command) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_buttons[static_cast<std::size_t>(i)].command == command) return i;
  return -1;
}

QAction* CCommBar::ButtonAction(int command) const {
  const int i = CommandToIndex(command);
  return i < 0 ? nullptr : m_buttons[static_cast<std::size_t>(i)].action;
}

void CCommBar::SetButtonText(int index, const QString& text) {
  // Separators have no text to set; the index check covers negative and past-the-end values.
  if (index < 0 || index >= GetCount() || GetItemID(index) == 0) return;
  m_buttons[static_cast<std::size_t>(index)].action->setText(text);
}

QString CCommBar::GetButtonText(int index) const {
  if (index < 0 || index >= GetCount() || GetItemID(index) == 0) return {};
  return m_buttons[static_cast<std::size_t>(index)].action->text();
}

void CCommBar::SetSizes(QSize button, QSize image) {
  m_buttonSize = button;
  setIconSize(image);
  for (const Button& b : m_buttons)
    if (auto* w = qobject_cast<QToolButton*>(widgetForAction(b.action))) w->setMinimumSize(button);
}

void CCommBar::SetCheckGroup(int first, int last) {
  delete m_group;
  m_group = new QActionGroup(this);
  m_group->setExclusive(true);
  // The range is clipped to the buttons that exist and skips separators; each call replaces any
  // earlier group.
  for (int i = first; i <= last && i < GetCount(); ++i) {
    if (GetItemID(i) == 0) continue;
    QAction* a = m_buttons[static_cast<std::size_t>(i)].action;
    a->setCheckable(true);
    m_group->addAction(a);
  }
}

void CCommBar::CheckButton(int command, bool check) {
  // Commands not on the bar, and buttons outside any check group, are ignored.
  if (QAction* a = ButtonAction(command); a && a->isCheckable()) a->setChecked(check);
}

bool CCommBar::IsButtonChecked(int command) const {
  const QAction* a = ButtonAction(command);
  return a && a->isChecked();
}

bool CCommBar::CreateControls(const QString& recordText, const QString& portText, const QString& baudText) {
  m_chkRecord = new QCheckBox(recordText, this);
  // Positions are fixed pixel rectangles built from corner points, so they do not follow the
  // toolbar's layout or button sizes.
  m_chkRecord->setGeometry(QRect(QPoint(515, 9), QPoint(655, 28)));
  connect(m_chkRecord, &QCheckBox::clicked, this, [this] { Send(61207); });

  m_stcPort = new QLabel(portText, this);
  m_stcPort->setGeometry(QRect(QPoint(780, 10), QPoint(825, 28)));
  m_cboPort = new QComboBox(this);
  m_cboPort->setGeometry(825, 5, 865 - 825, m_cboPort->sizeHint().height());
  // Index i in the port list is port i+1; in the baud list, index 0 is 300 and index 9 is 115200.
  for (int i = 1; i <= 9; ++i) m_cboPort->addItem(QString::number(i));

  m_stcBaud = new QLabel(baudText, this);
  m_stcBaud->setGeometry(QRect(QPoint(880, 10), QPoint(935, 28)));
  m_cboBaud = new QComboBox(this);
  m_cboBaud->setGeometry(935, 5, 1003 - 935, m_cboBaud->sizeHint().height());
  for (const char* b : {" 300", " 600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
    m_cboBaud->addItem(QString::fromLatin1(b));
  for (QComboBox* list : {m_cboPort, m_cboBaud}) {
    list->setMaxVisibleItems(list->count());
    // Both lists start with no selection (index -1); the drop-down shows every entry without
    // scrolling.
    list->setCurrentIndex(-1);
  }
  // activated fires only on the operator's choice, so setting the index from code sends no
  // command.
  connect(m_cboPort, &QComboBox::activated, this, [this] { Send(1111); });
  connect(m_cboBaud, &QComboBox::activated, this, [this] { Send(1113); });
  for (QWidget* w : std::initializer_list<QWidget*>{m_chkRecord, m_stcPort, m_cboPort, m_stcBaud, m_cboBaud}) w->show();
  return true;
}
