// Dialogs built from templates: every control kind, lookups by id, layout in
// dialog units, the English overlay, notifications and the message map,
// Enter and Escape, modal runs, radio groups, replacing a control, and pages
// made by runtime class.

#include "gallery.h"

#include "platform/dialog/font.h"
#include "platform/dialog/holder.h"
#include "platform/dialog/runtimeclass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cstdlib>

using namespace gallery;
using plat::dlg::Dialog;
using plat::dlg::kIdCancel;
using plat::dlg::kIdOk;
using plat::res::ControlKind;

namespace {

using Pair = std::pair<int, int>;

// Saves what the operator would see when MH_SNAPSHOT_DIR names a folder.
void Snapshot(QWidget& w, const char* name) {
  // Nothing is saved when the variable is unset; otherwise the image goes into that folder under
  // the given name.
  if (const char* dir = std::getenv("MH_SNAPSHOT_DIR")) w.grab().save(QString::fromLocal8Bit(dir) + u'/' + name);
}

// PackTest and Page come from gallery.h; each test gets a fresh tab area and page.
class Gallery : public PackTest {
 protected:
  // The gallery page, created in a tab area that is shown.
  void Open() {
    ASSERT_TRUE(page.Create(kPage, &tab));
    // The tab is sized to the page and shown so that the page's own visibility from the template
    // can be tested.
    tab.resize(page.size());
    tab.show();
  }
  // tab is declared before page, so page is destroyed first; the other way round tab would delete
  // its child page, which is still a member.
  QWidget tab;
  Page page;
};

TEST_F(Gallery, EveryControlKindIsBuiltWithItsTextStateAndClass) {
  Open();
  EXPECT_TRUE(page.initCalled);
  EXPECT_EQ(page.parentWidget(), &tab);
  EXPECT_FALSE(page.isWindow()) << "a page is a child of its tab control";
  EXPECT_FALSE(page.isHidden()) << "the template says visible";

  struct Row {
    int id;
    ControlKind kind;
    const char* qtClass;
    const char* text;
    bool visible;
    bool enabled;
  };
  // Grid 1030 is the only hidden control and button 4 the only disabled one, as the template sets
  // them.
  const Row rows[] = {
      {1011, ControlKind::GroupBox, "QGroupBox", "参数", true, true},
      {1015, ControlKind::Static, "QLabel", "地址:", true, true},
      {1002, ControlKind::Edit, "QLineEdit", "5", true, true},
      {1012, ControlKind::Spin, "plat::dlg::SpinButton", "", true, true},
      {1166, ControlKind::Edit, "QLineEdit", "secret", true, true},
      {1004, ControlKind::CheckBox, "QCheckBox", "循环召测", true, true},
      {1201, ControlKind::RadioButton, "QRadioButton", "甲", true, true},
      {1003, ControlKind::DropList, "QComboBox", "", true, true},
      {1005, ControlKind::DropDown, "QComboBox", "", true, true},
      {1020, ControlKind::ListBox, "QListWidget", "", true, true},
      {100, ControlKind::Tree, "QTreeWidget", "", true, true},
      {1030, ControlKind::Grid, "plat::dlg::Holder", "", false, true},
      {1031, ControlKind::Preview, "plat::dlg::Holder", "", true, true},
      {1041, ControlKind::Chart, "plat::dlg::Holder", "", true, true},
      {1163, ControlKind::Slider, "QSlider", "", true, true},
      {1022, ControlKind::Static, "QLabel", "标题", true, true},
      {4, ControlKind::PushButton, "QPushButton", "保存", true, false},
      {1, ControlKind::PushButton, "QPushButton", "召测", true, true},
      {2, ControlKind::PushButton, "QPushButton", "取消", true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    QWidget* w = page.GetDlgItem(r.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(page.DlgItemKind(r.id), r.kind);
    EXPECT_STREQ(w->metaObject()->className(), r.qtClass);
    // CtrlId reads the template id back from the widget itself.
    EXPECT_EQ(plat::dlg::CtrlId(w), r.id);
    EXPECT_EQ(page.GetDlgItemText(r.id), QString::fromUtf8(r.text));
    EXPECT_EQ(!w->isHidden(), r.visible);
    EXPECT_EQ(w->isEnabled(), r.enabled);
  }
  EXPECT_EQ(page.GetDlgItem(9999), nullptr);
  EXPECT_FALSE(page.DlgItemKind(9999).has_value());

  // Edit 1166 hides its input.
  EXPECT_EQ(page.DlgItem<QLineEdit>(1166)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(page.DlgItem<QPushButton>(1)->isDefault());
  auto* list = page.DlgItem<QComboBox>(1003);
  EXPECT_EQ(list->count(), 3);
  // A drop list holds 3 items but starts with no item selected.
  EXPECT_EQ(list->currentIndex(), -1) << "a list starts without selection";
  EXPECT_FALSE(list->isEditable());
  EXPECT_TRUE(page.DlgItem<QComboBox>(1005)->isEditable());
  EXPECT_EQ(page.DlgItem<QListWidget>(1020)->count(), 2);
  EXPECT_EQ(page.DlgItem<QSlider>(1163)->orientation(), Qt::Vertical);
  // The spin's buddy is edit 1002, and its upper limit of 255 bounds the stepping tested below.
  EXPECT_EQ(page.Spin(1012)->Buddy(), page.GetDlgItem(1002));
  EXPECT_EQ(page.Spin(1012)->Upper(), 255);

  // The unnamed label is there but not addressable by an id of its own.
  int labels = 0;
  // Only direct children are searched, so labels inside other controls are not counted.
  for (auto* l : page.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (l->text() == QStringLiteral("时间：")) ++labels;
  EXPECT_EQ(labels, 1);

  // The picture shows icon 132 at its natural size.
  QLabel* picture = nullptr;
  for (auto* l : page.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (!l->pixmap().isNull()) picture = l;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->size(), QSize(32, 32));

  Snapshot(page, "gallery-chn.png");
}

TEST_F(Gallery, ControlsArePlacedByDialogUnitsOfTheDialogFont) {
  Open();
  // 宋体 9 points is drawn with the CJK font's 12-pixel strike: 6 x 12 base
  // units, so 4 dialog units across are 6 pixels and 8 down are 12.
  ASSERT_EQ(page.BaseUnits(), QSize(6, 12)) << "the dialog font is not the one the template was drawn for";
  // 320 x 1.5 = 480 and 196 x 1.5 = 294.
  EXPECT_EQ(page.size(), QSize(480, 294)) << "320 x 196 dialog units";

  struct Row {
    int id;
    QRect px;
  };
  // Each rectangle is its dialog units times 1.5; for example 4,164,150,12 gives 6,246,225,18.
  const Row rows[] = {
      {1011, {6, 6, 225, 135}},   // 4,4,150,90
      {1015, {15, 24, 45, 15}},   // 10,16,30,10
      {1022, {6, 246, 225, 18}},  // 4,164,150,12
      {1, {300, 267, 75, 21}},    // 200,178,50,14
      {1041, {264, 150, 90, 90}},
      // The spin sits inside the right end of its buddy, which gives up the room.
      {1002, {63, 21, 45, 18}},
      {1012, {108, 21, 15, 18}},
  };
  for (const Row& r : rows) EXPECT_EQ(page.GetDlgItem(r.id)->geometry(), r.px) << r.id;
  // 3, 5, 7 and 9 times 1.5 give 4.5, 7.5, 10.5 and 13.5, rounded up to 5, 8, 11 and 14.
  EXPECT_EQ(page.MapDialogRect(QRect(3, 5, 7, 9)), QRect(5, 8, 11, 14)) << "each value rounded to the nearest pixel";

  // A drop-down keeps its closed height; the template's height is the open list's.
  QWidget* combo = page.GetDlgItem(1003);
  EXPECT_EQ(combo->geometry().topLeft(), QPoint(240, 15));
  // 80 dialog units down would be 120 pixels; the closed combo stays shorter than that.
  EXPECT_LT(combo->height(), 80 * 12 / 8);
}

TEST_F(Gallery, TheEnglishPackChangesTextsAndNothingElse) {
  QWidget tabZh, tabEn;
  Page zh;
  // zh is created before UsePack, so only en gets the English texts.
  ASSERT_TRUE(zh.Create(kPage, &tabZh));
  UsePack(kEnglish);
  Page en;
  ASSERT_TRUE(en.Create(kPage, &tabEn));

  EXPECT_EQ(en.windowTitle(), QStringLiteral("Sample"));
  // Translated texts must not change the page's size or any control's place, state or kind.
  EXPECT_EQ(en.size(), zh.size());
  for (int id : {1011, 1015, 1002, 1012, 1166, 1004, 1201, 1202, 1204, 1205, 1003,
                 1005, 1020, 100,  1030, 1031, 1041, 1163, 1022, 4,    1,    2}) {
    SCOPED_TRACE(id);
    QWidget* a = zh.GetDlgItem(id);
    QWidget* b = en.GetDlgItem(id);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->geometry(), b->geometry());
    EXPECT_EQ(a->isHidden(), b->isHidden());
    EXPECT_EQ(a->isEnabled(), b->isEnabled());
    EXPECT_EQ(zh.DlgItemKind(id), en.DlgItemKind(id));
  }
  EXPECT_EQ(en.GetDlgItemText(1015), QStringLiteral("Addr:"));
  EXPECT_EQ(en.GetDlgItemText(1), QStringLiteral("Call"));
  // An edit's contents stay as they are in the template.
  EXPECT_EQ(en.GetDlgItemText(1002), QStringLiteral("5")) << "an edit's contents are no text to translate";
  EXPECT_EQ(en.DlgItem<QComboBox>(1005)->itemText(2), QStringLiteral("Clear"));
  tabEn.resize(en.size());
  tabEn.show();
  Snapshot(en, "gallery-en.png");
}

TEST_F(Gallery, AMissingTemplateMakesCreationFail) {
  EXPECT_FALSE(page.Create(4242, &tab));
  EXPECT_FALSE(page.IsCreated());
  EXPECT_FALSE(page.initCalled) << "OnInitDialog runs only for a dialog that exists";
  EXPECT_EQ(page.GetDlgItem(1), nullptr);
  // DoModal with a missing template returns -1 at once, without running.
  Page modal(4242);
  EXPECT_EQ(modal.DoModal(), -1);

  ASSERT_TRUE(page.Create(kPage, &tab));
  // A second Create on a created page fails.
  EXPECT_FALSE(page.Create(kPage, &tab)) << "a dialog is created once";
}

TEST_F(Gallery, ControlsAreReachedById) {
  Open();
  page.SetDlgItemText(1015, QStringLiteral("最大地址:"));
  EXPECT_EQ(page.DlgItem<QLabel>(1015)->text(), QStringLiteral("最大地址:"));
  page.SetDlgItemText(1011, QStringLiteral("6501"));
  EXPECT_EQ(page.DlgItem<QGroupBox>(1011)->title(), QStringLiteral("6501"));
  page.SetDlgItemText(1003, QStringLiteral("9"));
  // A drop list that cannot be edited ignores text, so its selection stays empty.
  EXPECT_EQ(page.DlgItem<QComboBox>(1003)->currentIndex(), -1) << "a drop-down list takes no text";

  page.CheckDlgButton(1004, 1);
  EXPECT_EQ(page.IsDlgButtonChecked(1004), 1);
  page.CheckDlgButton(1004, 0);
  EXPECT_EQ(page.IsDlgButtonChecked(1004), 0);

  page.ShowDlgItem(1030, true);
  EXPECT_FALSE(page.GetDlgItem(1030)->isHidden());
  page.ShowDlgItem(1004, false);
  EXPECT_TRUE(page.GetDlgItem(1004)->isHidden());
  page.EnableDlgItem(4, true);
  EXPECT_TRUE(page.GetDlgItem(4)->isEnabled());
  page.EnableDlgItem(1, false);
  EXPECT_FALSE(page.GetDlgItem(1)->isEnabled());
  // Unknown ids are ignored, as calls on a missing window are.
  page.SetDlgItemText(9999, QStringLiteral("x"));
  page.CheckDlgButton(9999, 1);
  EXPECT_EQ(page.IsDlgButtonChecked(9999), 0);
  EXPECT_EQ(page.GetDlgItemText(9999), QString());

  // A control starts with help id 0 until one is set.
  EXPECT_EQ(plat::dlg::HelpId(page.GetDlgItem(1004)), 0u);
  plat::dlg::SetHelpId(page.GetDlgItem(1004), 0x1F00);
  EXPECT_EQ(plat::dlg::HelpId(page.GetDlgItem(1004)), 0x1F00u) << "a check box keeps its item's register";

  // The status bar and others find controls as descendants by id.
  EXPECT_EQ(plat::dlg::FindDescendant(&tab, 1163), page.GetDlgItem(1163));
}

TEST_F(Gallery, NotificationsReachTheMessageMapByIdAndCode) {
  Open();
  page.seen.clear();

  using namespace plat::dlg;
  page.SetDlgItemText(1002, QStringLiteral("17"));
  // Setting an edit's text from code reports a change, while checking a box from code reports
  // nothing.
  EXPECT_EQ(page.seen, (std::vector<Pair>{{1002, kEnChange}})) << "setting an edit's text reports a change";
  page.seen.clear();

  QTest::mouseClick(page.GetDlgItem(1004), Qt::LeftButton);
  EXPECT_EQ(page.seen, (std::vector<Pair>{{1004, kBnClicked}}));
  // The box is already checked when its click is reported.
  EXPECT_EQ(page.IsDlgButtonChecked(1004), 1) << "the box is checked before its handler runs";
  page.seen.clear();
  page.CheckDlgButton(1004, 0);
  EXPECT_TRUE(page.seen.empty()) << "checking from code reports nothing";

  emit page.DlgItem<QComboBox>(1003)->activated(1);
  // One activation reports the selection change first, then the end of the selection.
  EXPECT_EQ(page.seen, (std::vector<Pair>{{1003, kCbnSelChange}, {1003, kCbnSelEndOk}}));
  page.seen.clear();

  QTest::mouseClick(page.GetDlgItem(1022), Qt::LeftButton);
  EXPECT_EQ(page.seen, (std::vector<Pair>{{1022, kStnClicked}})) << "a label with notify reports clicks";
  page.seen.clear();
  QTest::mouseClick(page.GetDlgItem(1015), Qt::LeftButton);
  EXPECT_TRUE(page.seen.empty()) << "a label without notify does not";

  page.DlgItem<QListWidget>(1020)->setCurrentRow(1);
  EXPECT_EQ(page.seen, (std::vector<Pair>{{1020, kLbnSelChange}}));
  page.seen.clear();

  QTest::mouseClick(page.GetDlgItem(4), Qt::LeftButton);
  // A click on the disabled button reports nothing; once enabled, it reports a click.
  EXPECT_TRUE(page.seen.empty()) << "a disabled button is not pressed";
  page.EnableDlgItem(4, true);
  QTest::mouseClick(page.GetDlgItem(4), Qt::LeftButton);
  EXPECT_EQ(page.seen, (std::vector<Pair>{{4, kBnClicked}}));
  page.seen.clear();

  // Commands through the window core take the same way; IDOK and IDCANCEL
  // fall back to OnOK and OnCancel.
  EXPECT_EQ(plat::win::SendCommand(page.GetSafeHwnd(), 4), 0);
  EXPECT_EQ(page.seen, (std::vector<Pair>{{4, kBnClicked}}));
  // kIdOk has no entry of its own, so it reaches OnOK, which counts in page.ok.
  plat::win::SendCommand(page.GetSafeHwnd(), kIdOk);
  EXPECT_EQ(page.ok, 1);
  QTest::mouseClick(page.GetDlgItem(2), Qt::LeftButton);
  EXPECT_EQ(page.cancel, 1);
  EXPECT_EQ(plat::win::SendCommand(page.GetSafeHwnd(), 5555), 1) << "an unhandled command reports so";
}

TEST_F(Gallery, TheSpinAsksBeforeItChangesItsBuddyAndCanBeRefused) {
  Open();
  page.SetDlgItemText(1002, QStringLiteral("10"));
  auto* spin = page.Spin(1012);

  // The handler sees the buddy still at "10", position 10 and delta 1; only then does the buddy
  // become "11".
  spin->Step(+1);
  EXPECT_EQ(page.buddyAtNotice, QStringLiteral("10")) << "the handler runs before the buddy changes";
  EXPECT_EQ(page.noticePos, 10);
  EXPECT_EQ(page.noticeDelta, 1);
  EXPECT_EQ(page.GetDlgItemText(1002), QStringLiteral("11"));

  // With the veto set the handler refuses the step, and the buddy keeps "11".
  page.veto = true;
  spin->Step(+1);
  EXPECT_EQ(page.GetDlgItemText(1002), QStringLiteral("11")) << "a refused step leaves the buddy";
  page.veto = false;

  spin->Step(-1);
  EXPECT_EQ(page.noticeDelta, -1);
  EXPECT_EQ(page.GetDlgItemText(1002), QStringLiteral("10"));

  // The notice comes at the ends too, but the position stays inside the range.
  page.SetDlgItemText(1002, QStringLiteral("255"));
  // At the upper limit of 255 the notice still comes with position 255, but the text does not pass
  // 255.
  spin->Step(+1);
  EXPECT_EQ(page.noticePos, 255);
  EXPECT_EQ(page.GetDlgItemText(1002), QStringLiteral("255"));

  // The arrow keys in the buddy step as the arrows do.
  QTest::keyClick(page.GetDlgItem(1002), Qt::Key_Down);
  EXPECT_EQ(page.GetDlgItemText(1002), QStringLiteral("254"));
}

TEST(SpinButton, WithoutARangeUpCountsDownAsTheOriginalControlDid) {
  plat::dlg::SpinButton spin;
  QLineEdit buddy;
  spin.SetBuddy(&buddy);
  int seenDelta = 0;
  // The handler receives the delta by reference and returning false lets the step go ahead.
  spin.SetDeltaHandler([&](int, int& delta) {
    seenDelta = delta;
    return false;
  });
  buddy.setText(QStringLiteral("50"));
  spin.Step(+1);
  // Without a range Step(+1) arrives as delta -1, so 50 becomes 49.
  EXPECT_EQ(seenDelta, -1);
  EXPECT_EQ(buddy.text(), QStringLiteral("49"));
  // A handler may change the step.
  spin.SetDeltaHandler([](int, int& delta) {
    // Step(-1) arrives as +1 and is multiplied by 10, so 49 becomes 59.
    delta *= 10;
    return false;
  });
  spin.Step(-1);
  EXPECT_EQ(buddy.text(), QStringLiteral("59"));
  buddy.setText(QStringLiteral("no number"));
  spin.Step(-1);
  // The unreadable text is ignored: stepping continues from the last position 59 to 69.
  EXPECT_EQ(buddy.text(), QStringLiteral("69")) << "an unreadable buddy steps from the last position";
}

TEST_F(Gallery, RadioButtonsAreExclusiveWithinTheirTemplateGroupOnly) {
  Open();
  auto click = [&](int id) { QTest::mouseClick(page.GetDlgItem(id), Qt::LeftButton); };
  // 1201 and 1204 lie in different template groups, so both stay checked.
  click(1201);
  click(1204);
  EXPECT_EQ(page.IsDlgButtonChecked(1201), 1) << "another group leaves this one alone";
  EXPECT_EQ(page.IsDlgButtonChecked(1204), 1);
  click(1202);
  EXPECT_EQ(page.IsDlgButtonChecked(1201), 0);
  EXPECT_EQ(page.IsDlgButtonChecked(1202), 1);
  click(1202);
  // A click on the checked button does not clear it; only code can leave a group empty.
  EXPECT_EQ(page.IsDlgButtonChecked(1202), 1) << "clicking the checked radio button keeps it checked";
  page.CheckDlgButton(1202, 0);
  EXPECT_EQ(page.IsDlgButtonChecked(1202), 0) << "code may clear every button of a group";
  // CheckRadioButton checks the last argument and clears the others from 1204 to 1205.
  page.CheckRadioButton(1204, 1205, 1205);
  EXPECT_EQ(page.IsDlgButtonChecked(1204), 0);
  EXPECT_EQ(page.IsDlgButtonChecked(1205), 1);
}

TEST_F(Gallery, EnterAndEscapeReachTheDialogsCommands) {
  Open();
  QWidget* edit = page.GetDlgItem(1002);

  // Escape calls OnCancel, and the page stays visible because the page's cancel only counts.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(page.cancel, 1);
  EXPECT_FALSE(page.isHidden()) << "the page stays where it is";
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(page.ok, 1) << "Enter presses the default button";
  // The keypad Enter acts as Return does.
  QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(page.ok, 2);

  page.EnableDlgItem(1, false);
  QTest::keyClick(edit, Qt::Key_Return);
  // With button 1 disabled, Return presses nothing and ok stays at 2.
  EXPECT_EQ(page.ok, 2) << "a greyed default button is not pressed by Enter";

  page.EnableDlgItem(4, true);
  page.seen.clear();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  page.GetDlgItem(4)->setFocus();
  QApplication::sendEvent(page.GetDlgItem(4), &enter);
  // Enter on the focused button 4 presses that button rather than the default button 1.
  EXPECT_EQ(page.seen, (std::vector<Pair>{{4, plat::dlg::kBnClicked}})) << "Enter on a focused button presses it";
}

class ModalDlg : public Dialog {
 public:
  using Dialog::Dialog;
  // inits counts OnInitDialog calls across runs; refuse makes OnCancel keep the dialog open.
  int inits = 0;
  bool refuse = false;

 protected:
  bool OnInitDialog() override {
    ++inits;
    return Dialog::OnInitDialog();
  }
  void OnCancel() override {
    if (!refuse) Dialog::OnCancel();
  }
};

TEST_F(Gallery, AModalDialogRunsUntilEndedAndCanRunAgain) {
  ModalDlg dlg(kModal);
  // The zero timer fires once DoModal's loop is running; EndDialog(-99) ends it only if the click
  // did not.
  QTimer::singleShot(0, &dlg, [&] {
    QTest::mouseClick(dlg.GetDlgItem(kIdOk), Qt::LeftButton);
    if (dlg.isVisible()) dlg.EndDialog(-99);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_EQ(dlg.inits, 1);
  // When DoModal returns, the dialog's controls have been destroyed.
  EXPECT_EQ(dlg.GetDlgItem(kIdOk), nullptr) << "the controls are gone with the dialog";

  // The close box is Cancel, and OnCancel may keep the dialog open.
  dlg.refuse = true;
  QTimer::singleShot(0, &dlg, [&] {
    // With refuse set, closing calls OnCancel, which keeps the dialog visible.
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    dlg.refuse = false;
    QTest::keyClick(dlg.GetDlgItem(1002), Qt::Key_Escape);
    if (dlg.isVisible()) dlg.EndDialog(-99);  // never leave the test waiting
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
  // OnInitDialog runs again on every DoModal, so the second run makes 2.
  EXPECT_EQ(dlg.inits, 2);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("地址"));
}

TEST_F(Gallery, AControlCanBeReplacedByAWidgetOfOnesOwnClass) {
  class BigEdit : public QLineEdit {};
  Open();
  QRect where = page.GetDlgItem(1002)->geometry();
  // mine is a local, destroyed at the end of the test body, before the fixture's page.
  BigEdit mine;  // a member of the page, in real use
  // The new widget takes the old control's place, text and id, and SubclassDlgItem returns it.
  ASSERT_EQ(page.SubclassDlgItem(1002, &mine), &mine);
  EXPECT_EQ(page.GetDlgItem(1002), &mine);
  EXPECT_EQ(mine.geometry(), where);
  EXPECT_EQ(mine.text(), QStringLiteral("5"));
  EXPECT_EQ(plat::dlg::CtrlId(&mine), 1002);
  EXPECT_EQ(page.Spin(1012)->Buddy(), &mine) << "the spin drives the new edit";
  page.seen.clear();
  page.Spin(1012)->Step(+1);
  EXPECT_EQ(mine.text(), QStringLiteral("6"));
  // A spin step reports the spin's notice first, then the edit's change.
  EXPECT_EQ(page.seen, (std::vector<Pair>{{1012, plat::dlg::kUdnDeltaPos}, {1002, plat::dlg::kEnChange}}));
  QLabel stray;
  // An unknown id returns null and replaces nothing.
  EXPECT_EQ(page.SubclassDlgItem(9999, &stray), nullptr);
}

// A vertical trackbar counts from the top; releasing the mouse on it ends a
// change, whether the thumb was dragged or the groove clicked.
TEST_F(Gallery, AVerticalSliderStartsAtTheTopAndReportsEveryRelease) {
  Open();
  // The slider must be shown and laid out before a mouse click lands where it is aimed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  auto* slider = page.DlgItem<QSlider>(1163);
  ASSERT_NE(slider, nullptr);
  slider->setValue(50);
  page.seen.clear();
  // A vertical slider counts from the top, so y = 2 lies near its minimum.
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 2));
  // The wait lets queued events run before the results are read.
  QTest::qWait(20);
  EXPECT_LT(slider->value(), 50) << "a click near the top moves towards the minimum";
  // Each mouse release reports once, whether the thumb was dragged or the groove clicked.
  EXPECT_EQ(page.seen, (std::vector<Pair>{{1163, plat::dlg::kNmReleasedCapture}}));
  page.seen.clear();
  QTest::keyClick(slider, Qt::Key_Up);
  QTest::qWait(20);
  EXPECT_TRUE(page.seen.empty()) << "keys release no mouse";
}

TEST_F(Gallery, AHolderTakesTheWindowThatFillsIt) {
  Open();
  auto* holder = page.DlgItem<plat::dlg::Holder>(1041);
  ASSERT_NE(holder, nullptr);
  auto* chart = new QWidget;
  // SetContent returns the previous content, null the first time, and makes the new widget fill
  // the holder.
  EXPECT_EQ(holder->SetContent(chart), nullptr);
  EXPECT_EQ(chart->parentWidget(), holder);
  EXPECT_EQ(chart->geometry(), holder->rect());
  holder->resize(200, 50);
  // The content follows each resize of the holder.
  EXPECT_EQ(chart->size(), QSize(200, 50));
  QWidget* old = holder->SetContent(new QWidget);
  EXPECT_EQ(old, chart);
  // The replaced content is handed back to the caller, who deletes it.
  delete old;
}

// --- pages by runtime class

class SamplePage : public Page {
  MH_DECLARE_DYNCREATE(SamplePage)
};
MH_IMPLEMENT_DYNCREATE(SamplePage)

TEST_F(Gallery, APageIsMadeByItsClassAndATemplateId) {
  const plat::dlg::RuntimeClass* rc = SamplePage::Class();
  ASSERT_NE(rc, nullptr);
  EXPECT_STREQ(rc->name, "SamplePage");
  EXPECT_EQ(plat::dlg::FindRuntimeClass(QStringLiteral("SamplePage")), rc);
  EXPECT_EQ(plat::dlg::FindRuntimeClass(QStringLiteral("NoSuchPage")), nullptr);
  // A second registration under the same name returns the existing class and does not replace it.
  EXPECT_EQ(plat::dlg::RegisterRuntimeClass("SamplePage", nullptr), rc) << "the first registration stays";

  std::unique_ptr<Dialog> made = rc->CreateObject();
  ASSERT_NE(dynamic_cast<SamplePage*>(made.get()), nullptr);
  // CreateObject makes the object but not its window; Create does that from the template.
  EXPECT_FALSE(made->IsCreated());
  ASSERT_TRUE(made->Create(kPage, &tab));
  EXPECT_NE(made->GetDlgItem(1002), nullptr);
}

TEST_F(Gallery, DestroyWindowHidesThePageAndStopsItsTimers) {
  Open();
  page.SetTimer(1, 10000);
  page.SetTimer(2, 10000);
  // DestroyWindow returns true the first time and false once no window is left.
  EXPECT_TRUE(page.DestroyWindow());
  EXPECT_FALSE(page.IsTimerSet(1));
  EXPECT_FALSE(page.IsTimerSet(2));
  EXPECT_TRUE(page.isHidden());
  EXPECT_FALSE(page.IsCreated());
  EXPECT_FALSE(page.DestroyWindow());
}

}  // namespace
