/*
 * Supports the main-frame tests with a fake page class, readers for the frame's tabs, shown page
 * and tree, file helpers rooted at the current directory, and the fixture's set-up and tear-down.
 * RegisterFakes installs a factory for each page class name, so frames built by Open create
 * FakePages whose constructor and destructor keep s_live up to date, and TearDown expects it back
 * at 0 once Close has destroyed the frame. SetUp resets the global application and port state,
 * deletes io.65, lang.txt, tk.txt and the plugins folder, copies both language packs in and writes
 * lang.txt as "0", so every test starts a Chinese frame from the same folder. Close frees the
 * language pack and returns the resource module and toolkit language to their defaults after the
 * frame is gone.
 */
#include "tests/gui/app/mainframe/frametest.h"

#include "app/checktree.h"
#include "app/config.h"
#include "controls/cooltabctrl.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "platform/dialog/runtimeclass.h"
#include "platform/text/text.h"
#include "platform/window/toolkitlanguage.h"
#include "tests/support/paths/buildpath.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTreeWidgetItemIterator>

namespace apptest {

// Raised and lowered only for page classes, so the DDE window never shows up in the leak check of
// TearDown.
int FakePage::s_live = 0;
std::function<void()> FakePage::s_onCreate;

// The DDE window stand-in is no page and is not counted.
FakePage::FakePage(const char* cls) : m_cls(cls) {
  // The DDE window class returns here, so it is neither counted nor does it run s_onCreate.
  if (!IsPage()) return;
  ++s_live;
  if (s_onCreate) s_onCreate();
}
// Subtracts only when the constructor added, keeping the count balanced for the DDE window too.
FakePage::~FakePage() { s_live -= IsPage() ? 1 : 0; }
// Wrapping in QByteArray compares the text, not the pointers, so any equal class name matches.
bool FakePage::IsPage() const { return QByteArray(m_cls) != kDdeWindowClass; }

namespace {

// The last entry is the DDE window class; every other entry is a page class.
constexpr const char* kPageClasses[] = {"tk6502", "tk65S",  "xj",      "mxj",    "tk63",    "tk63s",
                                        "xj1",    "mxj1",   "tk6503",  "tk6505", "tk1617",  "tk6393",
                                        "tk6396", "km2102", "km2102s", "km2103", "km2103s", kDdeWindowClass};

// RegisterRuntimeClass takes a plain function pointer, so each index gets its own instantiation
// instead of a capturing lambda.
template <std::size_t I>
std::unique_ptr<plat::dlg::Dialog> Make() {
  return std::make_unique<FakePage>(kPageClasses[I]);
}

template <std::size_t... I>
void RegisterAll(std::index_sequence<I...>) {
  (plat::dlg::RegisterRuntimeClass(kPageClasses[I], &Make<I>), ...);
}

void RemoveTree(const QString& path) { QDir(path).removeRecursively(); }

}  // namespace

void RegisterFakes() {
  // The function-local static runs its initializer once per process, so repeated SetUp calls never
  // register twice.
  static const bool once = [] {
    RegisterAll(std::make_index_sequence<std::size(kPageClasses)>());
    return true;
  }();
  (void)once;
}

std::vector<Tab> TabsOf(const CMainFrame& f) {
  std::vector<Tab> tabs;
  // A tab whose window is not a FakePage yields an empty class and template id 0 rather than being
  // skipped, so the vector size always equals the tab count.
  for (const auto& item : f.m_tabPages->m_pages) {
    auto* page = dynamic_cast<FakePage*>(item->m_pWnd.data());
    tabs.push_back(
        {page ? QString::fromLatin1(page->m_cls) : QString(), page ? page->TemplateId() : 0, item->m_strTitle});
  }
  return tabs;
}

int ShownPage(const CMainFrame& f) {
  int shown = -1;
  for (int i = 0; i < f.m_tabPages->GetPageCount(); ++i) {
    QWidget* w = f.m_tabPages->GetPage(i)->m_pWnd;
    if (w && !w->isHidden()) {
      // A second visible window ends the search with -1; with pages 0 and 2 both visible the
      // result is -1, with only page 2 it is 2.
      if (shown >= 0) return -1;
      shown = i;
    }
  }
  return shown;
}

// The program folder is simply the current directory, so every file helper works relative to it.
QString ProgramDir() { return QDir::currentPath(); }

void WriteFile(const QString& name, const QByteArray& bytes) {
  const QString path = ProgramDir() + u'/' + name;
  // mkpath creates parent folders first, which names such as "plugins/<category>/<name>" need.
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
  f.write(bytes);
}

QByteArray ReadFile(const QString& name) {
  QFile f(ProgramDir() + u'/' + name);
  // Returns the marker text instead of an empty array, so an absent file never compares equal to
  // an empty expected file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool FileExists(const QString& name) { return QFile::exists(ProgramDir() + u'/' + name); }

QByteArray Gbk(const QString& text) { return plat::text::ToCp936(text); }

void WriteDescriptor(const QString& category, const QString& name, const QString& type, const QString& title,
                     const QString& lei, const QString& yb) {
  // The yb element is added only when yb is not empty; the whole text is then written in code page
  // 936.
  QString xml = QStringLiteral("<plg><type>%1</type><title>%2</title><lei>%3</lei>").arg(type, title, lei);
  if (!yb.isEmpty()) xml += QStringLiteral("<yb>%1</yb>").arg(yb);
  xml += QStringLiteral("</plg>");
  WriteFile(QStringLiteral("plugins/") + category + u'/' + name, Gbk(xml));
}

bool LoopRuns() {
  QEventLoop loop;
  bool ended = false;
  // The zero-delay timer fires only if the loop processes events; if exec returns at once, ended
  // stays false.
  QTimer::singleShot(0, &loop, [&] {
    ended = true;
    loop.quit();
  });
  loop.exec();
  return ended;
}

QTreeWidgetItem* FindItem(const CMainFrame& f, const QString& text, QTreeWidgetItem* under) {
  // The iterator walks every item depth-first; with under given, a match counts only when under is
  // a strict ancestor, not the item itself.
  for (QTreeWidgetItemIterator it(f.m_wndTree); *it; ++it) {
    if ((*it)->text(0) != text) continue;
    if (!under) return *it;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
      if (p == under) return *it;
  }
  return nullptr;
}

QStringList ChildTexts(QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; item && i < item->childCount(); ++i) texts << item->child(i)->text(0);
  return texts;
}

int ModelItemCount(const CMainFrame& f) {
  int n = 0;
  for (QTreeWidgetItemIterator it(f.m_wndTree); *it; ++it)
    if ((*it)->childCount() == 0) ++n;
  return n;
}

void FrameTest::SetUp() {
  RegisterFakes();
  // The hook is cleared before anything can create a page, so a hook from an earlier test never
  // runs.
  FakePage::s_onCreate = {};
  g_appState.m_strModel.clear();
  g_appState.m_strModelTitle.clear();
  g_appState.m_strTitle.clear();
  g_appState.m_strPendingTitle.clear();
  g_appState.m_nModelType = 0;
  g_appState.m_nAddress = 0;
  g_appState.m_bCommunicating = false;
  g_appState.m_bRecord = false;
  g_appState.m_bUnsaved = 0;
  g_appState.m_bDdeRowsUnsaved = false;
  g_appState.m_bEnglish = 0;
  g_appState.m_nDdeRow = 0;
  g_commPort.m_nPort = 0;
  g_commPort.m_strBaud.clear();
  for (const char* name : {"io.65", "lang.txt", "tk.txt"}) QFile::remove(ProgramDir() + u'/' + QLatin1String(name));
  RemoveTree(ProgramDir() + QStringLiteral("/plugins"));
  // The registry language is reset too, so the start language comes from lang.txt alone.
  config::WriteRegistryLanguage(0);
  Packs(true, true);
  WriteFile(QStringLiteral("lang.txt"), "0");
}

void FrameTest::TearDown() {
  FakePage::s_onCreate = {};
  Close();
  EXPECT_EQ(FakePage::s_live, 0) << "pages outlived the frame";
}

void FrameTest::Packs(bool chn, bool en) {
  for (const auto& [name, wanted] : {std::pair{"chn.dll", chn}, std::pair{"en.dll", en}}) {
    const QString target = ProgramDir() + u'/' + QLatin1String(name);
    QFile::remove(target);
    if (wanted) {
      // Copying fails the test when the built pack cannot be copied into the program folder.
      ASSERT_TRUE(QFile::copy(testsupport::InBuild(MH_TEST_PACK_DIR "/") + QLatin1String(name), target));
    }
  }
}

CMainFrame& FrameTest::Open() {
  // Assigning a new frame destroys any frame a previous Open left behind.
  frame = std::make_unique<CMainFrame>();
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // reference.
  EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
  return *frame;
}

void FrameTest::Pick(QTreeWidgetItem* item) {
  ASSERT_NE(item, nullptr);
  frame->m_wndTree->SelectItem(item);
}

void FrameTest::Close() {
  // The frame is destroyed first, then the pack is freed and the resource module and toolkit
  // language return to their defaults.
  frame.reset();
  plat::res::FreePack(g_appState.m_hLangDll);
  g_appState.m_hLangDll = plat::res::Module();
  plat::res::SetResourceModule(plat::res::Module());
  plat::win::SetToolkitLanguage(plat::win::ToolkitLanguage::kEnglish);
}

}  // namespace apptest
