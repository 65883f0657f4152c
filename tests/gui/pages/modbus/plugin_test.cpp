// A plug-in meter's poll page takes its title, group box and items from the
// meter's descriptor in "plugins/新产品".

#include "controls/pluginfolder.h"
#include "pages/modbus/km2102.h"
#include "pages/modbus/modbusids.h"
#include "platform/text/text.h"
#include "tests/support/pages/pagehost.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace modbusid;

// Checks how the km2102 poll page, built from template 173, takes its title, group box and item
// places from a .plg descriptor in plugins/<kNewProducts>. The PluginLayout fixture wipes the
// plugins folder before each test. Open resets the state and sets the model key, then builds the
// language, host and page; TearDown destroys them again. Put writes a descriptor encoded with
// ToCp936. Item(n) looks up entry n of kBoxes. As the tests expect, tkN places item N-1, except
// tk17, which places index 16 (IDC_CHECK17), because IDC_CHECK16 is not in the list.
constexpr int kBoxes[17] = {IDC_CHECK0,  IDC_CHECK1,  IDC_CHECK2,  IDC_CHECK3,  IDC_CHECK4,  IDC_CHECK5,
                            IDC_CHECK6,  IDC_CHECK7,  IDC_CHECK8,  IDC_CHECK9,  IDC_CHECK10, IDC_CHECK11,
                            IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15, IDC_CHECK17};

QString Folder() {
  return QDir::currentPath() + QStringLiteral("/plugins/") + QString::fromUtf8(plugins::kNewProducts);
}

// An ASSERT failing here returns only from Put, and the calling test goes on. The QFile is closed
// when f leaves scope.
void Put(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(plat::text::ToCp936(text));
}

// A descriptor whose group box prompt names it.
QString Named(const QString& prompt) {
  // Only the group box prompt differs between calls, so the group text after Open shows which file
  // was read.
  return QStringLiteral(
             "<plg><para><tk0><pmpt>%1</pmpt><left>0</left><top>0</top></tk0>"
             "<tk1><pmpt>U:</pmpt><left>20</left><top>60</top></tk1></para></plg>")
      .arg(prompt);
}

class PluginLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
    // Removes every descriptor, including any the look tests left, so each test sees only the
    // files it writes.
    QDir(QDir::currentPath() + QStringLiteral("/plugins")).removeRecursively();
  }
  void TearDown() override {
    page.reset();
    host.reset();
    language.reset();
    CEditEx::SetBeep({});
  }
  // ResetState gets the title as its model, with type 0. m_strModel is then replaced by the key,
  // so the numbered lookup works from the key and the fallback file name comes from the title.
  km2102& Open(const QString& key, const QString& title, bool english = false) {
    pagetest::ResetState(title, 0, english);
    g_appState.m_strModel = key;
    language = std::make_unique<pagetest::Language>(english);
    host = std::make_unique<pagetest::Host>();
    page = pagetest::MakePage<km2102>(*host, 173);
    return *page;
  }
  QWidget* Item(int item) const { return page->GetDlgItem(kBoxes[item]); }

  std::unique_ptr<pagetest::Language> language;
  std::unique_ptr<pagetest::Host> host;
  std::unique_ptr<km2102> page;
};

// Elements are looked for after the one found last: "tk2" written before
// "tk1" is passed over once "tk1" is found.
TEST_F(PluginLayout, ItemsAreShownWhereTheDescriptorPutsThemInItsOrder) {
  Put(Folder() + "/tk1.plg", QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                                            "<plg><type>1</type><title>新表A</title><para>\n"
                                            "  <tk0><pmpt>新表</pmpt><left>9</left><top>5</top></tk0>\n"
                                            "  <tk2><pmpt>电流：</pmpt><left>300</left><top>100</top></tk2>\n"
                                            "  <tk1><pmpt>电压：</pmpt><left>40</left><top>80</top></tk1>\n"
                                            "  <tk17><pmpt>分流器：</pmpt><left>40</left><top>120</top></tk17>\n"
                                            "</para></plg>\n"));
  Open(QStringLiteral("tk11"), QStringLiteral("新表A"));
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QStringLiteral("新表"));
  // The title is the tk0 prompt followed by 召测数据. Its top follows tk0's top of 5, but its left and
  // size ignore tk0's left of 9, as does the group box's fixed geometry.
  EXPECT_EQ(page->m_lblTitle.text(), QStringLiteral("新表召测数据"));
  EXPECT_EQ(page->m_lblTitle.geometry(), QRect(0, 5, 800, 30));
  EXPECT_EQ(page->GetDlgItem(CMeterPage::IDC_MODEL_GROUP)->geometry(), QRect(10, 40, 820, 380));

  EXPECT_TRUE(Item(0)->isVisible());
  EXPECT_EQ(page->GetDlgItemText(kBoxes[0]), QStringLiteral("电压："));
  EXPECT_EQ(Item(0)->pos(), QPoint(40, 80));
  // The value label sits right after its box: x = 40 + box width, y = 80.
  EXPECT_EQ(page->GetDlgItem(IDC_U)->pos(), QPoint(40 + Item(0)->width(), 80)) << "the value beside its box";
  EXPECT_TRUE(page->IsDlgButtonChecked(kBoxes[0]));

  EXPECT_FALSE(Item(1)->isVisible()) << "tk2 came before tk1";
  EXPECT_FALSE(page->IsDlgButtonChecked(kBoxes[1])) << "a hidden item is not polled";

  EXPECT_TRUE(Item(16)->isVisible());
  EXPECT_TRUE(Item(16)->isEnabled());
  EXPECT_EQ(page->GetDlgItemText(kBoxes[16]), QStringLiteral("分流器："));
  // Unlike item 0, which is ticked, tk17's box is shown and enabled but left unticked.
  EXPECT_FALSE(page->IsDlgButtonChecked(kBoxes[16])) << "shown by the descriptor only: unticked";

  for (int item = 2; item < 16; ++item) {
    EXPECT_FALSE(Item(item)->isVisible()) << item;
    EXPECT_FALSE(page->IsDlgButtonChecked(kBoxes[item])) << item;
  }
  EXPECT_TRUE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled());
  EXPECT_EQ(plat::dlg::HelpId(Item(0)), 0x1000u);
}

TEST_F(PluginLayout, ElementsMayLieDirectlyUnderTheRoot) {
  Put(Folder() + "/tk2.plg", QStringLiteral("<plg><tk0><pmpt>Meter</pmpt><top>12</top></tk0>"
                                            "<tk3><pmpt>P:</pmpt><left>50</left><top>70</top></tk3></plg>"));
  Open(QStringLiteral("tk12"), QStringLiteral("M"), true);
  EXPECT_EQ(page->m_lblTitle.text(), QStringLiteral("Meter call data"));
  // With no para element the elements are still read: tk0's top of 12 places the title, and the
  // English title adds " call data" to the prompt.
  EXPECT_EQ(page->m_lblTitle.y(), 12);
  EXPECT_TRUE(Item(2)->isVisible());
  EXPECT_EQ(Item(2)->pos(), QPoint(50, 70));
  EXPECT_FALSE(Item(0)->isVisible());
}

// Which descriptor a key finds.
struct LookupCase {
  const char* name;
  const char* key;
  const char* title;
  const char* group;  // the group box's text afterwards; null: the descriptor is missing
  friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class PluginLookup : public PluginLayout, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(PluginLookup, DescriptorIsFoundByNumberThenTitle) {
  const LookupCase& c = GetParam();
  Put(Folder() + "/tk5.plg", Named(QStringLiteral("five")));
  Put(Folder() + "/Meter B.plg", Named(QStringLiteral("by title")));
  Put(QDir::currentPath() + "/plugins/Outside.plg", Named(QStringLiteral("outside")));
  // A folder through which a path with ".." would reach the one above.
  QDir().mkpath(Folder() + "/tk");
  testsupport::BoxRecorder boxes;
  Open(QString::fromUtf8(c.key), QString::fromUtf8(c.title));
  if (c.group) {
    EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QString::fromUtf8(c.group));
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled());
  } else {
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.LastText(), QStringLiteral("没有找到插件模版"));
    EXPECT_FALSE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled()) << "items without a layout have nothing to read";
  }
}

// "tk15" takes the 5 after the phase digit and finds tk5.plg, so the group reads "five" even
// though "Meter B.plg" exists. "tk13" finds no tk3.plg and falls back to the title's file. "tk25"
// and "KM4114" read no descriptor and show the title. "tk14" with "Meter C" finds neither file.
// The last two cases would reach plugins/Outside.plg through "..", and they are refused like a
// missing file.
INSTANTIATE_TEST_SUITE_P(Keys, PluginLookup,
                         ::testing::Values(LookupCase{"NumberAfterThePhase", "tk15", "Meter B", "five"},
                                           LookupCase{"TitleWhenNoNumberedFile", "tk13", "Meter B", "by title"},
                                           LookupCase{"PhaseTwoHasNoLayout", "tk25", "Meter B", "Meter B"},
                                           LookupCase{"BuiltInModelHasNoLayout", "KM4114", "KM4114", "KM4114"},
                                           LookupCase{"NeitherFile", "tk14", "Meter C", nullptr},
                                           LookupCase{"TitleLeavingTheFolder", "tk14", "../Outside", nullptr},
                                           LookupCase{"KeyLeavingTheFolder", "tk1/../../Outside", "Meter C", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginLayout, MissingDescriptorIsToldInChineseInEnglishToo) {
  testsupport::BoxRecorder boxes;
  Open(QStringLiteral("tk17"), QStringLiteral("Meter D"), true);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("没有找到插件模版"));
}

TEST_F(PluginLayout, DescriptorThatDoesNotParseLeavesTheTemplate) {
  // The tk1 element is never closed, so the XML does not parse. Unlike a missing file, this shows
  // no box, keeps the template's captions and leaves OK enabled.
  Put(Folder() + "/tk6.plg", QStringLiteral("<plg><para><tk1><pmpt>x</pmpt></para>"));
  testsupport::BoxRecorder boxes;
  Open(QStringLiteral("tk16"), QStringLiteral("Meter E"));
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(page->GetDlgItemText(kBoxes[0]), QStringLiteral("电压："));
  EXPECT_TRUE(Item(1)->isVisible());
  EXPECT_TRUE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled());
}

// A descriptor over the size limit is not read; the page keeps its template
// as it does for one that does not parse.
TEST_F(PluginLayout, DescriptorOverTheSizeLimitLeavesTheTemplate) {
  // Named's text ends with "</plg>", six bytes in CP936, so chopped(6) keeps everything before it,
  // and tail puts it back after the padding.
  const QByteArray head = plat::text::ToCp936(Named(QStringLiteral("大表"))).chopped(6);
  const QByteArray tail = "</plg>";
  struct {
    qint64 size;
    bool read;
  } cases[] = {{plugins::kMaxDescriptorBytes, true}, {plugins::kMaxDescriptorBytes + 1, false}};
  for (const auto& c : cases) {
    const QString path = Folder() + "/tk6.plg";
    QDir().mkpath(Folder());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Spaces pad the file to exactly c.size bytes. A file at the limit itself is still read; one
    // byte more is not.
    f.write(head + QByteArray(c.size - head.size() - tail.size(), ' ') + tail);
    f.close();
    testsupport::BoxRecorder boxes;
    Open(QStringLiteral("tk16"), QStringLiteral("Meter E"));
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(page->GetDlgItemText(kBoxes[0]), c.read ? QStringLiteral("U:") : QStringLiteral("电压：")) << c.size;
    // Named has only tk1, so item 1 is hidden only when the descriptor was read.
    EXPECT_EQ(Item(1)->isVisible(), !c.read) << c.size;
    // Tears the page down so the next round's Open builds afresh. The fixture's own TearDown later
    // finds empty pointers, which reset leaves alone.
    TearDown();
  }
}

}  // namespace
