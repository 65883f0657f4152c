// Data exchange: numbers, texts, check boxes and combo boxes between the
// controls and the members, and the range message that refuses a value.

#include "gallery.h"

#include "tests/support/common/boxrecorder.h"
#include "tests/support/locale/decimalcomma.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

using namespace gallery;
using namespace plat::dlg;

namespace {

// Its members are set before Create runs, so these starting values are what initialisation must
// put into the controls: speed 1 selects combo entry 1.
class AddressDlg : public Dialog {
 public:
  using Dialog::Dialog;
  int addr = 0;
  unsigned delay = 1000;
  double ratio = 1.5;
  QString caption = QStringLiteral("地址:");
  // cycle is an int and second is a bool, so both kinds of member are exchanged with a check box.
  int cycle = 0;
  bool second = false;
  int speed = 1;
  QString mode;

 protected:
  // The order matters. The range check on addr comes right after addr is read, so a refused
  // address stops the exchange before delay, caption, the check boxes and the combos are read.
  void DoDataExchange(DataExchange& dx) override {
    DdxText(dx, 1002, addr);
    DdvMinMaxInt(dx, addr, 0, 255);
    DdxText(dx, 1166, delay);
    DdxText(dx, 1015, caption);
    DdxCheck(dx, 1004, cycle);
    DdxCheck(dx, 1201, second);
    DdxCBIndex(dx, 1003, speed);
    // When written to the control, a text that is only the start of an item selects the first item
    // that begins with it.
    DdxCBString(dx, 1005, mode);
  }
};

// PackTest::SetUp loads the Chinese pack first, so the kPage template and the refusal messages
// come from it. A failed Create ends the test before any check runs.
class Exchange : public PackTest {
 protected:
  void SetUp() override {
    PackTest::SetUp();
    ASSERT_TRUE(dlg.Create(kPage, &tab));
  }
  // tab is declared before dlg, so dlg is destroyed first, before the widget it was created under.
  QWidget tab;
  AddressDlg dlg;
};

TEST_F(Exchange, InitialisationPutsTheMembersIntoTheControls) {
  EXPECT_EQ(dlg.GetDlgItemText(1002), QStringLiteral("0"));
  EXPECT_EQ(dlg.GetDlgItemText(1166), QStringLiteral("1000"));
  EXPECT_EQ(dlg.GetDlgItemText(1015), QStringLiteral("地址:"));
  EXPECT_EQ(dlg.IsDlgButtonChecked(1004), 0);
  EXPECT_EQ(dlg.DlgItem<QComboBox>(1003)->currentIndex(), 1);
}

TEST_F(Exchange, ValidControlsComeBackIntoTheMembers) {
  dlg.SetDlgItemText(1002, QStringLiteral(" 12 "));
  dlg.SetDlgItemText(1166, QStringLiteral("3000"));
  dlg.SetDlgItemText(1015, QStringLiteral("最大地址:"));
  dlg.CheckDlgButton(1004, 1);
  dlg.CheckDlgButton(1201, 1);
  dlg.DlgItem<QComboBox>(1003)->setCurrentIndex(2);
  dlg.DlgItem<QComboBox>(1005)->setEditText(QStringLiteral("停"));
  // true reads the controls into the members. The call returns true only when every value is
  // accepted.
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.addr, 12) << "blanks around a number are allowed";
  EXPECT_EQ(dlg.delay, 3000u);
  EXPECT_EQ(dlg.caption, QStringLiteral("最大地址:"));
  EXPECT_EQ(dlg.cycle, 1);
  EXPECT_TRUE(dlg.second);
  EXPECT_EQ(dlg.speed, 2);
  EXPECT_EQ(dlg.mode, QStringLiteral("停"));

  dlg.mode = QStringLiteral("清");
  // false writes the members into the controls, the reverse direction of the call above.
  ASSERT_TRUE(dlg.UpdateData(false));
  EXPECT_EQ(dlg.DlgItem<QComboBox>(1005)->currentText(), QStringLiteral("清除")) << "the first item starting so";
}

TEST_F(Exchange, AValueOutsideTheRangeIsRefusedWithTheRangeMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  // 256 and -1 are whole numbers outside 0..255 and get the range message. Text, trailing letters,
  // an empty field and 99999999999 (beyond int) are not read as an int at all, so they get the
  // plain integer message.
  const Case cases[] = {
      {"256", "请输入一个介于 0 和 255 之间的整数。"},
      {"-1", "请输入一个介于 0 和 255 之间的整数。"},
      {"abc", "请输入一个整数。"},
      {"12abc", "请输入一个整数。"},
      {"", "请输入一个整数。"},
      {"99999999999", "请输入一个整数。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // It is made inside the loop, so each case counts only its own message boxes.
    testsupport::BoxRecorder boxes;
    // Each case resets addr to 7 and cycle to 0 and checks box 1004, so a refusal shows as cycle
    // staying 0.
    dlg.addr = 7;
    dlg.cycle = 0;
    dlg.SetDlgItemText(1002, QString::fromUtf8(c.text));
    dlg.CheckDlgButton(1004, 1);
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.LastText(), QString::fromUtf8(c.message));
    // Masking with 0xF0 keeps only the icon part of the box type.
    EXPECT_EQ(boxes.calls[0].type & 0xF0, plat::win::kBoxIconWarning);
    EXPECT_EQ(dlg.cycle, 0) << "nothing after the refused value is exchanged";
  }
  EXPECT_TRUE(dlg.focusWidget() == dlg.GetDlgItem(1002)) << "the operator is put back on the wrong field";
}

// addr is given a valid "1" so that the exchange gets past it to the unsigned delay field.
TEST_F(Exchange, AnUnsignedFieldRefusesASign) {
  testsupport::BoxRecorder boxes;
  dlg.SetDlgItemText(1002, QStringLiteral("1"));
  dlg.SetDlgItemText(1166, QStringLiteral("-5"));
  EXPECT_FALSE(dlg.UpdateData(true));
  // The gallery pack has no text for it, so the built-in English one shows.
  EXPECT_EQ(boxes.LastText(), QStringLiteral("Please enter a positive integer."));
}

TEST_F(Exchange, TheMessageComesFromTheCurrentPack) {
  // This replaces the Chinese module loaded by the fixture, so the same refusal for 300 now takes
  // its text from the English pack.
  UsePack(kEnglish);
  testsupport::BoxRecorder boxes;
  dlg.SetDlgItemText(1002, QStringLiteral("300"));
  EXPECT_FALSE(dlg.UpdateData(true));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("Please enter an integer between 0 and 255."));
}

// It has a single field, so whether OK is accepted depends on addr alone.
class AddressOnly : public Dialog {
 public:
  using Dialog::Dialog;
  int addr = 0;

 protected:
  void DoDataExchange(DataExchange& dx) override {
    DdxText(dx, 1002, addr);
    DdvMinMaxInt(dx, addr, 0, 255);
  }
};

TEST_F(Exchange, OnOkEndsOnlyWhenTheValuesAreAccepted) {
  testsupport::BoxRecorder boxes;
  AddressOnly m(kModal);
  // The timer fires once DoModal's loop is running. Return in the field triggers OK: 300 is
  // refused with one box, 200 is accepted and ends the dialog with kIdOk. The fallback -99 makes a
  // stuck dialog fail the check below instead of hanging.
  QTimer::singleShot(0, &m, [&] {
    m.SetDlgItemText(1002, QStringLiteral("300"));
    QTest::keyClick(m.GetDlgItem(1002), Qt::Key_Return);
    EXPECT_TRUE(m.isVisible()) << "a refused value keeps the dialog open";
    m.SetDlgItemText(1002, QStringLiteral("200"));
    QTest::keyClick(m.GetDlgItem(1002), Qt::Key_Return);
    if (m.isVisible()) m.EndDialog(-99);  // never leave the test waiting
  });
  EXPECT_EQ(m.DoModal(), kIdOk);
  EXPECT_EQ(m.addr, 200);
  EXPECT_EQ(boxes.calls.size(), 1u);
}

class RatioDlg : public Dialog {
 public:
  using Dialog::Dialog;
  double ratio = 1.5;

 protected:
  void DoDataExchange(DataExchange& dx) override { DdxText(dx, 1002, ratio); }
};

// A desktop set to German writes 1,5; the ratios of our dialogs are still
// typed and shown with a point, and a comma is no number.
TEST_F(Exchange, NumbersKeepTheirPointOnADecimalCommaDesktop) {
  // The German settings hold only while this object lives.
  testsupport::DecimalCommaLocale german;
  if (!german.Active()) GTEST_SKIP() << "no German locale on this machine";
  RatioDlg r;
  ASSERT_TRUE(r.Create(kPage, &tab));
  EXPECT_EQ(r.GetDlgItemText(1002), QStringLiteral("1.5"));
  struct Case {
    const char* text;
    bool accepted;
    double value;
  };
  // " 100.5 " shows that blanks and a sign are accepted. A comma, a second point and 1e999, which
  // does not fit in a double, are refused: ratio stays 7 and one box is shown.
  const Case cases[] = {{"2.25", true, 2.25}, {" 100.5 ", true, 100.5}, {"-0.5", true, -0.5},
                        {"2,5", false, 0},    {"1.5.1", false, 0},      {"1e999", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::BoxRecorder boxes;
    r.ratio = 7;
    r.SetDlgItemText(1002, QString::fromUtf8(c.text));
    EXPECT_EQ(r.UpdateData(true), c.accepted);
    EXPECT_EQ(r.ratio, c.accepted ? c.value : 7.0);
    EXPECT_EQ(boxes.calls.size(), c.accepted ? 0u : 1u);
  }
}

}  // namespace
