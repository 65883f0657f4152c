// Start-up: the configuration read, the model opened, the language chosen.

#include "tests/gui/app/mainframe/frametest.h"

#include "app/checktree.h"
#include "app/commbar.h"
#include "app/config.h"
#include "link/appstate.h"
#include "link/commport.h"

#include <QComboBox>

#include <optional>

namespace apptest {
namespace {

using StartupTest = FrameTest;

// One start-up scenario. It gives the bytes written to io.65 before opening, then the expected
// port, baud text, address, model key, model title, model type, tab template ids in order, and
// menu and toolbar resource ids.
struct IoCase {
  const char* what;
  std::optional<QByteArray> io65;  // nullopt: no file at all
  int port;
  const char* baud;
  int address;
  const char* model;
  const char* title;
  // Model type as read back from g_appState after opening: the 6501 and harmonic cases expect 1,
  // KM6133 expects 2, and the plug-in key expects 0.
  int type;
  std::vector<int> templates;
  int menu;
  int toolbar;
};

TEST_F(StartupTest, OpensTheModelOfIo65) {
  // Cases trace the io.65 layout. Character 0 is the port as a digit plus one, character 1 picks
  // the baud, characters 2 to 4 are the address, and the rest is the model key. So "42 12KM6133"
  // gives port 5, 1200 baud, address 12 and KM6133. A short or blank file falls back to port 1,
  // address 0 and 6501.
  const IoCase cases[] = {
      {"missing file: port 1, 300 baud, 6501", {}, 1, "300", 0, "6501", "6501", 1, {189, 190, 201, 212}, 132, 132},
      // What a first run ended before its exit leaves: 6501 as on that run.
      {"000 names no model", "000", 1, " 300", 0, "6501", "6501", 1, {189, 190, 201, 212}, 132, 132},
      {"107: port 2, address 7, no model", "107", 2, " 300", 7, "6501", "6501", 1, {189, 190, 201, 212}, 132, 132},
      {"cut after the baud", "35", 4, "9600", 0, "6501", "6501", 1, {189, 190, 201, 212}, 132, 132},
      {"blank port, blank model", " 6 42   ", 1, "19200", 42, "6501", "6501", 1, {189, 190, 201, 212}, 132, 132},
      {"empty file", "", 1, "300", 0, "6501", "6501", 1, {189, 190, 201, 212}, 132, 132},
      {"42 12KM6133", "42 12KM6133", 5, "1200", 12, "KM6133", "KM6133", 2, {1219, 1220}, 132, 223},
      {"address 300 becomes 1", "00300KM6133", 1, " 300", 1, "KM6133", "KM6133", 2, {1219, 1220}, 132, 223},
      {"plug-in key with its title",
       "13  7tk31" + Gbk(QStringLiteral("三相新表")),
       2,
       "2400",
       7,
       "tk31",
       "三相新表",
       0,
       {219},
       209,
       210},
      {"start-up knows KM2118", "00  1KM2118", 1, " 300", 1, "KM2118", "KM2118", 1, {1210, 1212}, 132, 223},
      {"harmonic family", "05  2RA6116", 1, "9600", 2, "RA6116", "RA6116", 1, {206}, 209, 210},
  };
  // SetUp is run again before each case and Close after its checks, so every case opens its own
  // frame from the files it wrote.
  for (const IoCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.io65) WriteFile(QStringLiteral("io.65"), *c.io65);
    CMainFrame& f = Open();
    if (c.io65) {
      EXPECT_EQ(ReadFile(QStringLiteral("io.65")), *c.io65) << "start-up leaves the file to the exit";
    }
    EXPECT_EQ(g_commPort.m_nPort, c.port);
    // The baud text is compared exactly, so a case expecting " 300" with a leading space differs
    // from one expecting "300".
    EXPECT_EQ(g_commPort.m_strBaud, QString::fromLatin1(c.baud));
    EXPECT_EQ(g_appState.m_nAddress, c.address);
    EXPECT_EQ(g_appState.m_strModel, QString::fromUtf8(c.model));
    EXPECT_EQ(g_appState.m_strModelTitle, QString::fromUtf8(c.title));
    EXPECT_EQ(g_appState.m_nModelType, c.type);
    std::vector<int> templates;
    // Template ids are gathered in tab order and compared as a vector, so both the set of pages
    // and their order must match.
    for (const Tab& t : TabsOf(f)) templates.push_back(t.templateId);
    EXPECT_EQ(templates, c.templates);
    EXPECT_EQ(ShownPage(f), 0);
    EXPECT_EQ(f.CurrentMenuId(), c.menu);
    EXPECT_EQ(f.CurrentToolBarId(), c.toolbar);
    Close();
  }
  // The box recorder is checked once after the loop, so an empty list means no case showed a
  // message box.
  EXPECT_TRUE(boxes.calls.empty()) << "start-up asks nothing";
}

TEST_F(StartupTest, MissingIo65IsCreatedWithDefaults) {
  Open();
  // The bytes written here are the same "000" that the second case above reads back.
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), QByteArray("000"));
}

TEST_F(StartupTest, PortBeyondTheListLeavesNoSelectionAndPortZero) {
  // By the layout above, '9' would ask for port 10. The test expects no combo selection (-1) and
  // port 0 instead.
  WriteFile(QStringLiteral("io.65"), "92 12KM6133");
  CMainFrame& f = Open();
  EXPECT_EQ(f.m_wndToolBar->m_cboPort->currentIndex(), -1);
  EXPECT_EQ(g_commPort.m_nPort, 0);
}

TEST_F(StartupTest, EnglishTitlesForChineseFunctionMeterKeys) {
  WriteFile(QStringLiteral("lang.txt"), "1");
  // lang.txt "1" selects English: the key stays the Chinese name while the title shown is the
  // English one.
  WriteFile(QStringLiteral("io.65"), "00  1" + Gbk(QStringLiteral("电压表")));
  Open();
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("电压表"));
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("Voltage Meter"));
}

TEST_F(StartupTest, AliasDescriptorsOpenTheirBuiltInModel) {
  // "tk" + phase 5 + running number 2: the descriptor tk2.plg names 6505.
  WriteDescriptor(QStringLiteral("新产品"), QStringLiteral("tk2.plg"), "5", QStringLiteral("别名表"), "0", "6505");
  WriteFile(QStringLiteral("io.65"), "00  1tk52" + Gbk(QStringLiteral("别名表")));
  CMainFrame& f = Open();
  // The key stays the alias tk52, yet type 1 and four tabs match the 6501-family cases above.
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk52"));
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("别名表"));
  EXPECT_EQ(g_appState.m_nModelType, 1);
  EXPECT_EQ(TabsOf(f).size(), 4u);
}

TEST_F(StartupTest, AliasOfKm4115TakesTheBuiltInKey) {
  // Unlike the 6505 alias, an alias of KM4115 replaces the key itself with the built-in one.
  WriteDescriptor(QStringLiteral("新产品"), QStringLiteral("tk1.plg"), "4", QStringLiteral("别名表"), "0", "KM4115");
  WriteFile(QStringLiteral("io.65"), "00  1tk41" + Gbk(QStringLiteral("别名表")));
  Open();
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("KM4115"));
}

TEST_F(StartupTest, DescriptorTitleThatLeavesTheFolderIsNotUsed) {
  WriteFile(QStringLiteral("plugins/evil.plg"), "<plg><type>5</type><title>x</title><yb>6505</yb></plg>");
  // The text after "tk59" would name a descriptor outside the plugins folder. No page is built and
  // the key is kept as tk59.
  WriteFile(QStringLiteral("io.65"), "00  1tk59../evil");
  CMainFrame& f = Open();
  EXPECT_EQ(f.m_tabPages->GetPageCount(), 0) << "../evil.plg must not be read";
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk59"));
}

// One language scenario: the registry value, the lang.txt content, whether the Chinese and English
// packs exist, the expected m_bEnglish, and the loaded text of the Exit item.
struct LanguageCase {
  const char* what;
  const char* registry;
  const char* langTxt;  // nullptr: no file
  bool chn;
  bool en;
  int english;
  const char* exitText;  // menu item 57665 as loaded
};

// The last case shows the split. With neither pack, m_bEnglish is 1 and the tree and toolbar are
// in English, but menu 132 still carries the built-in Chinese text.
TEST_F(StartupTest, LanguageDecisionFromRegistryFileAndPacks) {
  const LanguageCase cases[] = {
      {"registry 1 alone", "1", nullptr, true, true, 1, "E&xit"},
      {"registry 0 alone", "0", nullptr, true, true, 0, "退出(&X)"},
      {"lang.txt 0 beats registry 1", "1", "0", true, true, 0, "退出(&X)"},
      {"lang.txt 1 beats registry 0", "0", "1", true, true, 1, "E&xit"},
      {"missing chn.dll forces English", "0", "0", false, true, 1, "E&xit"},
      {"no pack at all: English texts on the built-in set", "0", "0", false, false, 1, "退出(&X)"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    config::WriteRegistryLanguage(QByteArray(c.registry) == "1");
    // lang.txt is removed first so a file from an earlier case cannot reach a case whose langTxt
    // is nullptr.
    QFile::remove(ProgramDir() + QStringLiteral("/lang.txt"));
    if (c.langTxt) WriteFile(QStringLiteral("lang.txt"), c.langTxt);
    Packs(c.chn, c.en);
    CMainFrame& f = Open();
    EXPECT_EQ(g_appState.m_bEnglish, c.english);
    EXPECT_EQ(f.m_wndTree->topLevelItem(0)->text(0),
              c.english ? QStringLiteral("Single Phase Meter") : QStringLiteral("单相仪表"));
    EXPECT_EQ(f.m_wndToolBar->GetButtonText(0), c.english ? QStringLiteral("Call") : QStringLiteral("召测"));
    // The menu is loaded again from the current resources, and the first item of its first submenu
    // is compared.
    std::optional<plat::res::Menu> menu = plat::res::LoadMenu(132);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items[0].items[0].text, QString::fromUtf8(c.exitText));
    Close();
  }
}

}  // namespace
}  // namespace apptest
