/*
 * Checks how the window's choices persist under the registry key Frm_jd::kKey. A new window loads
 * the stored entries into its combo boxes and delay field. Closing the window writes them back.
 * Stored values the widgets cannot show load as the defaults. Each test builds a fresh Frm_jd
 * after writing or clearing settings, because loading happens in the constructor.
 */
#include "tests/e2e/calbench/benchfixture.h"

#include "calbench/reg.h"
#include "platform/registry/registry.h"

namespace benchtest {
namespace {

const QString kKey = QString::fromLatin1(Frm_jd::kKey);

// Reads one value of the window's key; a missing value reads as reg::kError.
QString Stored(const char* name) { return reg::reg_get(kKey, QString::fromLatin1(name)); }

TEST_F(Bench, AFirstRunShowsTheFirstEntriesAndCreatesTheKey) {
  // The old window goes first, so its close cannot write settings back after they are cleared.
  window.reset();
  ClearSettings();
  ASSERT_EQ(Stored("yio"), QLatin1String(reg::kError));
  window = std::make_unique<Frm_jd>(programDir);
  EXPECT_EQ(window->Combo2->currentText(), "1");
  // Combo3's entries begin with a space, so the first shows " 1".
  EXPECT_EQ(window->Combo3->currentText(), " 1");
  EXPECT_EQ(window->Combo1->currentText(), "300");
  EXPECT_EQ(window->Text1->text(), "1");
  plat::reg::Key key;
  EXPECT_TRUE(key.Open(plat::reg::Root::kCurrentUser, QStringLiteral("Software\\hl\\7700jd"), plat::reg::Access::kRead))
      << "the key was not created at the first load";
}

TEST_F(Bench, TheChoicesComeBackAtTheNextStart) {
  window->Combo2->setCurrentIndex(3);
  window->Combo3->setCurrentIndex(4);
  window->Combo1->setCurrentText(QStringLiteral("57600"));
  window->Text1->setText(QStringLiteral("0.5"));
  const char* const components[] = {"220.00", "0.10", "219.90", "5.000", "0.001", "4.990"};
  for (int k = 0; k < 6; ++k) window->Text3[2 + k]->setText(QString::fromLatin1(components[k]));
  window->close();
  EXPECT_EQ(Stored("yio"), "3");
  EXPECT_EQ(Stored("bio"), "4");
  // Combo boxes are stored by index, not text: 57600 is saved as "8".
  EXPECT_EQ(Stored("baud"), "8");
  EXPECT_EQ(Stored("dt"), "0.5");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Stored(("p" + std::to_string(k + 1)).c_str()), components[k]);

  window = std::make_unique<Frm_jd>(programDir);
  EXPECT_EQ(window->Combo2->currentText(), "4");
  EXPECT_EQ(window->Combo3->currentText(), " 5");
  EXPECT_EQ(window->Combo1->currentText(), "57600");
  EXPECT_EQ(window->Text1->text(), "0.5");
  // p1 to p6 are saved on close but not loaded, so the first component field shows 0.
  EXPECT_EQ(window->Text3[2]->text(), "0") << "the component values are not read back";
}

TEST_F(Bench, StoredValuesTheWindowCannotShowLoadAsTheDefaults) {
  struct Case {
    const char* dt;
    const char* delay;
    const char* position;
  };
  const Case cases[] = {
      {"0", "1", "12"}, {"", "1", "-1"}, {"abc", "1", "Error"}, {" 10", "10", "2"}, {"2.50", "2.5", "1.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    window.reset();
    reg::reg_set(kKey, QStringLiteral("dt"), QString::fromLatin1(c.dt));
    for (const char* name : {"yio", "bio", "baud"})
      reg::reg_set(kKey, QString::fromLatin1(name), QString::fromLatin1(c.position));
    window = std::make_unique<Frm_jd>(programDir);
    EXPECT_EQ(window->Text1->text(), c.delay);
    // Only "2" and "1.4" choose an entry, index 2 and index 1; "12", "-1" and "Error" fall back to
    // index 0. The delays "0", "" and "abc" load as "1", while " 10" and "2.50" load as "10" and
    // "2.5".
    const int expected = QByteArray(c.position) == "2" ? 2 : QByteArray(c.position) == "1.4" ? 1 : 0;
    EXPECT_EQ(window->Combo1->currentIndex(), expected);
    EXPECT_EQ(window->Combo2->currentIndex(), expected);
  }
}

}  // namespace
}  // namespace benchtest
