#pragma once
// What the main window's tests share: a program folder with the test packs,
// fake meter pages registered under the page class names, a clean
// application state, and a frame made the way the application makes it.

#include "app/checktree.h"
#include "app/commbar.h"
#include "app/mainframe.h"
#include "controls/coolbar.h"
#include "controls/cooltabctrl.h"
#include "controls/statusbarex.h"
#include "platform/dialog/dialog.h"
#include "tests/support/common/boxrecorder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidgetItem;

namespace apptest {

// A meter page stand-in: remembers its class name and how many exist.
class FakePage : public plat::dlg::Dialog {
 public:
  explicit FakePage(const char* cls);
  ~FakePage() override;
  bool IsPage() const;
  const char* m_cls;
  static int s_live;  // pages alive
  // Run as each page is created, as a page that shows a box as it opens.
  static std::function<void()> s_onCreate;
};

// Registers the fakes (once per process) for every page class the model
// table names, and a DDE window stand-in.
void RegisterFakes();

// What the page tab control holds, as "class template caption" per tab.
struct Tab {
  QString cls;
  int templateId;
  QString caption;
  bool operator==(const Tab&) const = default;
};
std::vector<Tab> TabsOf(const CMainFrame& f);
// Index of the one page window that is shown; -1 when none or several.
int ShownPage(const CMainFrame& f);

QString ProgramDir();
void WriteFile(const QString& name, const QByteArray& bytes);
QByteArray ReadFile(const QString& name);  // "<missing>" when absent
bool FileExists(const QString& name);
QByteArray Gbk(const QString& text);
// A descriptor in plugins/<category>/<name>.
void WriteDescriptor(const QString& category, const QString& name, const QString& type, const QString& title,
                     const QString& lei, const QString& yb = QString());

// Whether an event loop started now runs until it is ended, rather than
// returning at once as it does while the process is told to end every loop.
bool LoopRuns();

QTreeWidgetItem* FindItem(const CMainFrame& f, const QString& text, QTreeWidgetItem* under = nullptr);
QStringList ChildTexts(QTreeWidgetItem* item);
int ModelItemCount(const CMainFrame& f);

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Lays out the program folder: packs (either may be left out), lang.txt
  // "0" unless told otherwise, no io.65 or tk.txt.
  void Packs(bool chn, bool en);
  // Creates the frame; the test fails when it cannot.
  CMainFrame& Open();
  // Picks a tree item the way the operator does; a confirmation is answered
  // OK unless the test queued another answer.
  void Pick(QTreeWidgetItem* item);
  void Close();

  testsupport::BoxRecorder boxes;
  std::unique_ptr<CMainFrame> frame;
};

}  // namespace apptest
