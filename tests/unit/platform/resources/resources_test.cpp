// Loading, switching and freeing resource packs, lookups by id, and the
// program's real packs "chn.dll" and "en.dll".

#include "platform/resources/resources.h"
#include "tests/support/paths/buildpath.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>

using namespace plat::res;

namespace {

// Each path is built once through testsupport::InBuild. alpha and beta come from the test pack
// folder, and chn and en come from the program folder that ships them.
const QString kAlpha = testsupport::InBuild(MH_TEST_PACK_DIR "/alpha.dll");
const QString kBeta = testsupport::InBuild(MH_TEST_PACK_DIR "/beta.dll");
const QString kChn = testsupport::InBuild(MH_PROGRAM_DIR "/chn.dll");
const QString kEn = testsupport::InBuild(MH_PROGRAM_DIR "/en.dll");

// Fixture that remembers every pack it loaded, so that each test ends with the built-in set
// current and no pack left loaded.
class Packs : public ::testing::Test {
 protected:
  // Only a pack that actually loaded is recorded. A failed load still comes back to the caller as
  // a false Module, so tests can assert on the failure.
  Module Load(const QString& file) {
    Module m = LoadPack(file);
    if (m) loaded_.push_back(m);
    return m;
  }
  // TearDown also runs after a test that freed a pack itself. That is harmless because a second
  // FreePack just returns false. Making a default Module current afterwards puts the built-in set
  // back, as a failed load does below.
  void TearDown() override {
    for (Module m : loaded_) FreePack(m);
    SetResourceModule(Module());
  }
  std::vector<Module> loaded_;
};

// Walks the menu tree depth first and collects each non-zero id at every level. A popup or
// separator with id 0 is skipped, but its children are still visited. For example, a popup holding
// 32772 and a separator yields {32772}. The set also drops duplicates and ignores order.
std::set<int> CommandIds(const std::vector<MenuItem>& items) {
  std::set<int> ids;
  for (const auto& i : items) {
    if (i.id) ids.insert(i.id);
    auto sub = CommandIds(i.items);
    ids.insert(sub.begin(), sub.end());
  }
  return ids;
}

TEST_F(Packs, WithoutALoadedPackTheProgramsOwnChineseSetIsCurrent) {
  // The built-in set is the program's own Chinese resources, so the string with id 57344 is the
  // Chinese title.
  ASSERT_TRUE(BuiltinModule()) << "the test links mh_resources, so the built-in set must be there";
  EXPECT_EQ(ResourceModule(), BuiltinModule());
  EXPECT_EQ(LoadString(57344), QStringLiteral("仪表数据管理软件"));
}

TEST_F(Packs, APackThatCannotBeLoadedFailsAndTheBuiltInSetStaysCurrent) {
  // A path that does not exist and a file of arbitrary bytes both come back from Load as a false
  // Module.
  EXPECT_FALSE(Load(QStringLiteral("no-such-pack.dll")));
  // The junk file is written in the working directory and named like a pack.
  QFile junk(QDir::current().filePath(QStringLiteral("junk.dll")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is no resource file");
  junk.close();
  EXPECT_FALSE(Load(junk.fileName())) << "a file that is no pack";

  Module alpha = Load(kAlpha);
  ASSERT_TRUE(alpha);
  SetResourceModule(alpha);
  // The language switch frees the old pack and loads the new one; when that
  // fails the program carries on with its own set instead of with nothing.
  FreePack(alpha);
  // Load returns a false Module here, and making it current leaves the built-in set current rather
  // than no set at all.
  SetResourceModule(Load(QStringLiteral("missing-en.dll")));
  EXPECT_EQ(ResourceModule(), BuiltinModule());
  EXPECT_TRUE(LoadMenu(132).has_value());
}

TEST_F(Packs, LoadSwitchAndFree) {
  Module alpha = Load(kAlpha);
  Module beta = Load(kBeta);
  ASSERT_TRUE(alpha);
  ASSERT_TRUE(beta);
  EXPECT_FALSE(alpha == beta);
  // PackFile is compared with the absolute form of the path that was loaded.
  EXPECT_EQ(PackFile(alpha), QFileInfo(kAlpha).absoluteFilePath());

  SetResourceModule(alpha);
  EXPECT_EQ(LoadString(57344), QStringLiteral("甲包"));
  SetResourceModule(beta);
  EXPECT_EQ(LoadString(57344), QStringLiteral("Pack B"));
  // Passing a module explicitly bypasses the current one, so alpha's text is found while beta is
  // current.
  EXPECT_EQ(LoadString(57344, alpha), QStringLiteral("甲包")) << "an explicit module is used whatever is current";

  EXPECT_TRUE(FreePack(beta));
  EXPECT_EQ(ResourceModule(), BuiltinModule()) << "freeing the current pack falls back to the built-in set";
  // Lookups through a freed handle return no value rather than stale text.
  EXPECT_FALSE(LoadString(57344, beta).has_value()) << "a freed handle finds nothing";
  EXPECT_FALSE(LoadDialogTemplate(100, beta).has_value());
  EXPECT_FALSE(FreePack(beta)) << "freed twice";
  EXPECT_FALSE(FreePack(BuiltinModule())) << "the program's own set cannot be freed";
  EXPECT_EQ(LoadString(57344, alpha), QStringLiteral("甲包")) << "the other pack is untouched";

  // Setting a freed handle is ignored in the same way as setting a handle that failed to load.
  SetResourceModule(beta);
  EXPECT_EQ(ResourceModule(), BuiltinModule()) << "a freed pack cannot become current";
}

TEST_F(Packs, LookupByIdAndExplicitFailures) {
  Module alpha = Load(kAlpha);
  ASSERT_TRUE(alpha);
  SetResourceModule(alpha);

  // A string can carry a prompt and a tip separated by a newline, and both parts come back
  // together.
  EXPECT_EQ(LoadString(32772), QStringLiteral("召测\n召测提示"));
  EXPECT_EQ(LoadString(7), QStringLiteral(" 前后有空格 ")) << "blanks of a string are kept";
  // An id that is absent yields no value, which is distinct from an empty string.
  EXPECT_FALSE(LoadString(8).has_value());

  auto menu = LoadMenu(132);
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_EQ(menu->items[0].text, QStringLiteral("文件(&F)"));
  const MenuItem& options = menu->items[1];
  // The Options popup holds a command, a separator and a nested Window popup, so all three item
  // shapes are checked.
  ASSERT_EQ(options.items.size(), 3u);
  EXPECT_EQ(options.items[0].id, 32772);
  EXPECT_TRUE(options.items[1].separator);
  const MenuItem& window = options.items[2];
  ASSERT_TRUE(window.IsPopup());
  EXPECT_TRUE(window.items[0].checked);
  EXPECT_FALSE(window.items[0].grayed);
  EXPECT_TRUE(window.items[1].grayed);
  // Ids that alpha lacks fail per kind: menu 209, toolbar 210, dialog 101, icon 130 and bitmap
  // 140.
  EXPECT_FALSE(LoadMenu(209).has_value());

  auto tb = LoadToolBar(132);
  ASSERT_TRUE(tb.has_value());
  // A 0 in the button list stands for a separator.
  EXPECT_EQ(tb->buttons, (std::vector<int>{32772, 0, 32776}));
  EXPECT_EQ(tb->imageSize, QSize(25, 18));
  EXPECT_EQ(tb->ButtonImage(0).size(), QSize(25, 18));
  EXPECT_TRUE(tb->ButtonImage(1).isNull()) << "a separator has no image";
  // The strip holds images only for real buttons. Button index 2 is therefore the second image, at
  // x = 1 × 25 = 25, not the third image at x = 50.
  EXPECT_EQ(tb->ButtonImage(2), tb->strip.copy(25, 0, 25, 18)) << "separators take no place in the strip";
  EXPECT_FALSE(LoadToolBar(210).has_value());

  auto dlg = LoadDialogTemplate(100);
  ASSERT_TRUE(dlg.has_value());
  EXPECT_EQ(dlg->caption, QStringLiteral("关于"));
  EXPECT_FALSE(LoadDialogTemplate(101).has_value());

  auto icon = LoadIcon(132);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->pixmap(16, 16).size(), QSize(16, 16));
  EXPECT_FALSE(LoadIcon(130).has_value());
  EXPECT_FALSE(LoadBitmap(140).has_value());
}

// beta's dialog 100 is alpha's layout with English texts laid over it. The loop checks, control by
// control, that every property other than text is unchanged.
TEST_F(Packs, TheEnglishOverlayReplacesTextsOnly) {
  Module alpha = Load(kAlpha);
  Module beta = Load(kBeta);
  auto zh = LoadDialogTemplate(100, alpha);
  auto en = LoadDialogTemplate(100, beta);
  ASSERT_TRUE(zh && en);
  EXPECT_EQ(en->caption, QStringLiteral("About"));
  EXPECT_EQ(en->size, zh->size);
  EXPECT_EQ(en->fontFace, zh->fontFace);
  ASSERT_EQ(en->controls.size(), zh->controls.size());
  for (size_t i = 0; i < zh->controls.size(); ++i) {
    const auto& a = zh->controls[i];
    const auto& b = en->controls[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.password, b.password);
    EXPECT_EQ(a.disabled, b.disabled);
    EXPECT_EQ(a.defaultButton, b.defaultButton);
  }
  // Unnamed controls are matched by their source text, so both labels that showed the same Chinese
  // text receive the one English entry.
  EXPECT_EQ(en->controls[0].text, QStringLiteral("Time:")) << "both unnamed labels with the text";
  EXPECT_EQ(en->controls[1].text, QStringLiteral("Time:"));
  EXPECT_EQ(en->Find(1016)->text, QStringLiteral("Title"));
  EXPECT_EQ(en->Find(1002)->text, zh->Find(1002)->text) << "a control the overlay does not name keeps its text";
  // The overlay replaces a list's items as a whole.
  EXPECT_EQ(en->Find(1003)->items, (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
  EXPECT_EQ(en->Find(1)->text, QStringLiteral("OK"));
}

// --- the program's packs

class ProgramPacks : public Packs {};

TEST_F(ProgramPacks, BothLanguagesCarryTheMenusToolbarsStringsAndPictures) {
  for (const QString& file : {kChn, kEn}) {
    SCOPED_TRACE(file.toStdString());
    Module m = Load(file);
    ASSERT_TRUE(m);
    auto m132 = LoadMenu(132, m);
    auto m209 = LoadMenu(209, m);
    ASSERT_TRUE(m132 && m209);
    // Comparing as sets makes the check independent of item order and of how the commands are
    // nested in popups.
    EXPECT_EQ(CommandIds(m132->items),
              (std::set<int>{57665, 32772, 32776, 32775, 32780, 32785, 32782, 32783, 32788, 32789, 57664, 32784}));
    EXPECT_EQ(CommandIds(m209->items), (std::set<int>{57665, 32785, 32782, 32783, 32788, 32789, 57664, 32784}))
        << "menu 209 is menu 132 without the page menu";

    struct Bar {
      int id;
      std::vector<int> buttons;
    };
    // Each toolbar lists its buttons in order, and all of them share the 25×18 image size.
    for (const Bar& b : {Bar{132, {32772, 32776, 32775, 32780, 32777, 57665}}, Bar{210, {32772, 32777, 57665}},
                         Bar{223, {32772, 32776, 32777, 57665}}}) {
      auto tb = LoadToolBar(b.id, m);
      ASSERT_TRUE(tb.has_value()) << b.id;
      EXPECT_EQ(tb->buttons, b.buttons);
      EXPECT_EQ(tb->imageSize, QSize(25, 18));
    }

    // Only presence is checked here, because the texts differ between the two languages.
    for (int id : {57344, 32772, 32776, 32775, 32780, 32777, 57665, 32782, 32783, 61204, 61205})
      EXPECT_TRUE(LoadString(id, m).has_value()) << id;
    for (int id : {132, 130, 147, 115, 202}) EXPECT_TRUE(LoadIcon(id, m).has_value()) << id;
  }
}

TEST_F(ProgramPacks, CommandPromptsAndTitle) {
  Module chn = Load(kChn);
  Module en = Load(kEn);
  EXPECT_EQ(LoadString(32780, chn), QStringLiteral("多巡址检\n多巡址检"));
  EXPECT_EQ(LoadString(57665, chn), QStringLiteral("退出应用程序\n退出应用程序"));
  EXPECT_EQ(LoadString(32782, chn), QStringLiteral("扩展公司仪表类型或功能")) << "a prompt without a tip";
  EXPECT_EQ(LoadString(57344, en), QStringLiteral("Meter Data Manager"));
  // The indicator strings size the status panes.
  EXPECT_EQ(LoadString(61204, chn), QStringLiteral("通讯状态：") + QString(5, u' '));
  // The trailing blanks widen the text, and the pane is sized from that width: 5 blanks after the
  // communication label and 245 after the information label.
  EXPECT_EQ(LoadString(61205, chn), QStringLiteral("信息：") + QString(245, u' '));
}

// The bitmap is checked through the built-in set directly, without loading either pack.
TEST_F(ProgramPacks, LedBitmapHasItsCellsOnMagenta) {
  auto bmp = LoadBitmap(140, BuiltinModule());
  ASSERT_TRUE(bmp.has_value());
  // The layout is read as three columns 16 pixels wide and cells 16 pixels high. The lit cells of
  // the first column sit at rows 0, 16, 32 and 48, and the second column holds their dark
  // counterparts.
  ASSERT_EQ(bmp->size(), QSize(48, 128));
  const QRgb magenta = qRgb(255, 0, 255);
  // Masking with 0xFFFFFF drops the alpha byte, so only the colour is compared.
  EXPECT_EQ(bmp->pixel(0, 0) & 0xFFFFFF, magenta & 0xFFFFFF);
  // Centre pixels of the lit round cells: red at row 0, green 16, yellow 32, blue 48.
  struct Cell {
    int row;
    QRgb colour;
  };
  for (Cell c :
       {Cell{0, qRgb(255, 0, 0)}, Cell{16, qRgb(0, 255, 0)}, Cell{32, qRgb(255, 255, 0)}, Cell{48, qRgb(0, 0, 255)}}) {
    // The centre probe is at (9, row + 9). For the red cell that is (9, 9), and its dark twin is
    // at (25, 9) in the next column.
    EXPECT_EQ(bmp->pixel(9, c.row + 9) & 0xFFFFFF, c.colour & 0xFFFFFF) << "row " << c.row;
    QRgb dark = bmp->pixel(16 + 9, c.row + 9);
    EXPECT_LT(qRed(dark) + qGreen(dark) + qBlue(dark), qRed(c.colour) + qGreen(c.colour) + qBlue(c.colour))
        << "the dark column is darker, row " << c.row;
  }
  // Nothing but exact magenta may surround a cell, or the mask leaves a fringe.
  for (int y = 0; y < 128; ++y)
    for (int x : {0, 15, 16, 31, 32, 47}) ASSERT_EQ(bmp->pixel(x, y) & 0xFFFFFF, magenta & 0xFFFFFF) << x << "," << y;

  auto state = LoadBitmap(231, BuiltinModule());
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->size(), QSize(52, 13));
}

// The source folder of Chinese templates is the list of dialogs that must exist in both packs.
TEST_F(ProgramPacks, EveryChineseTemplateLoadsInBothLanguages) {
  Module chn = Load(kChn);
  Module en = Load(kEn);
  QDir dir(testsupport::InBuild(MH_SOURCE_DIR "/resources/chn/dialogs"));
  for (const QString& f : dir.entryList({QStringLiteral("*.xml")})) {
    // A file such as 212.xml gives id 212. A name that is not a number gives 0.
    int id = QFileInfo(f).baseName().toInt();
    SCOPED_TRACE(f.toStdString());
    auto zh = LoadDialogTemplate(id, chn);
    auto english = LoadDialogTemplate(id, en);
    ASSERT_TRUE(zh.has_value());
    // The English load fails when its overlay does not apply cleanly to the Chinese layout.
    ASSERT_TRUE(english.has_value()) << "its English overlay does not fit the layout";
    // The English text file must have the same name as the template under the en folder.
    EXPECT_TRUE(QFileInfo::exists(testsupport::InBuild(MH_SOURCE_DIR "/resources/en/dialogs/") + f))
        << "no English texts for this template";
  }
}

}  // namespace
