// The management password: the form the command accepts, the stored hash and
// its check, and the command reading a password from its input.

#include "app/managementpassword.h"

#include "app/registry.h"
#include "tests/support/common/ordinaryuser.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cctype>

namespace {

using management::Verdict;

// The rounds of these tests are few: the check reads them from the record.
constexpr int kFewRounds = 64;

// A record is cleared by storing an empty string in the machine's "management" value, which checks
// as not set. When the key cannot be opened, nothing happens and nothing fails.
void Forget() {
  CRegistry reg(plat::reg::Root::kLocalMachine);
  if (reg.Open(QStringLiteral("Software\\tavik"))) reg.WriteString(QStringLiteral("management"), QString());
}

// Only ASCII counts: "äb12" and a pair of non-ASCII digits are refused, and so is any length other
// than four.
TEST(ManagementPassword, TwoLettersThenTwoDigits) {
  struct {
    const char* text;
    bool ok;
  } cases[] = {{"ab12", true},  {"ZZ00", true},  {"aB99", true}, {"a123", false}, {"ab1", false}, {"abc12", false},
               {"12ab", false}, {"ab 1", false}, {"", false},    {"äb12", false}, {"ab١٢", false}};
  for (const auto& c : cases) EXPECT_EQ(management::IsPasswordFormat(QString::fromUtf8(c.text)), c.ok) << c.text;
}

// A record reads "pbkdf2-sha256$rounds$salt$hash". Two records of the same password differ by
// their salts, yet both check as right. Without a round count, MakeRecord writes kIterations.
TEST(ManagementPassword, RecordHoldsASaltedHashNotThePassword) {
  const QString a = management::MakeRecord(QStringLiteral("ab12"), kFewRounds);
  const QString b = management::MakeRecord(QStringLiteral("ab12"), kFewRounds);
  EXPECT_FALSE(a.contains(QStringLiteral("ab12")));
  EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$64$")));
  EXPECT_NE(a, b) << "every record has its own salt";
  EXPECT_EQ(management::CheckAgainst(a, QStringLiteral("ab12")), Verdict::kRight);
  EXPECT_EQ(management::CheckAgainst(b, QStringLiteral("ab12")), Verdict::kRight);
  EXPECT_EQ(management::CheckAgainst(a, QStringLiteral("AB12")), Verdict::kWrong) << "case counts";
  EXPECT_EQ(management::CheckAgainst(a, QStringLiteral("ab13")), Verdict::kWrong);
  EXPECT_EQ(management::CheckAgainst(a, QString()), Verdict::kWrong);
  EXPECT_TRUE(management::MakeRecord(QStringLiteral("ab12"))
                  .startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(management::kIterations)));
}

// The record is built by hand, so the check's derivation is compared with an independent value,
// not only with what MakeRecord produced.
TEST(ManagementPassword, KnownDerivationIsReproduced) {
  // PBKDF2-HMAC-SHA256 of "passwd" with salt "salt", one round: the first
  // 32 bytes of the published test vector.
  const QString record =
      QStringLiteral("pbkdf2-sha256$1$") + QString::fromLatin1(QByteArray("salt").toBase64()) + u'$' +
      QString::fromLatin1(
          QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc").toBase64());
  EXPECT_EQ(management::CheckAgainst(record, QStringLiteral("passwd")), Verdict::kRight);
}

// Each bad record breaks one part of a good one: empty, the bare password, another scheme, zero
// rounds, too many rounds, a salt that is not base64, and a replaced hash. All of them must read
// as kNotSet rather than kWrong.
TEST(ManagementPassword, UnreadableRecordsCountAsNone) {
  const QString good = management::MakeRecord(QStringLiteral("ab12"), kFewRounds);
  const QStringList parts = good.split(u'$');
  const QString bad[] = {QString(),
                         QStringLiteral("ab12"),
                         QStringLiteral("md5$1$c2FsdA==$") + parts[3],
                         parts[0] + QStringLiteral("$0$") + parts[2] + u'$' + parts[3],
                         parts[0] + QStringLiteral("$99999999999$") + parts[2] + u'$' + parts[3],
                         parts[0] + u'$' + parts[1] + QStringLiteral("$!!$") + parts[3],
                         parts[0] + u'$' + parts[1] + u'$' + parts[2] + QStringLiteral("$c2FsdA==")};
  for (const QString& r : bad)
    EXPECT_EQ(management::CheckAgainst(r, QStringLiteral("ab12")), Verdict::kNotSet) << r.toStdString();
}

// Forget runs at both ends, so the record stored here does not reach other tests through the
// shared machine settings.
TEST(ManagementPassword, StoredInTheMachineSettings) {
  Forget();
  EXPECT_FALSE(management::IsSet());
  EXPECT_EQ(management::Check(QStringLiteral("ab12")), Verdict::kNotSet);
  ASSERT_TRUE(management::StoreRecord(management::MakeRecord(QStringLiteral("ab12"), kFewRounds)));
  EXPECT_TRUE(management::IsSet());
  EXPECT_EQ(management::Check(QStringLiteral("ab12")), Verdict::kRight);
  EXPECT_EQ(management::Check(QStringLiteral("ab21")), Verdict::kWrong);
  Forget();
}

// The administrator sets the password; the operators who then run the
// program may read the machine's settings but not write them.
TEST(ManagementPassword, AnOperatorWithoutRightsChecksThePasswordTheAdministratorSet) {
  // The record is stored before the lock, while the test can still write the settings.
  testsupport::MachineSettings machine;
  ASSERT_TRUE(management::StoreRecord(management::MakeRecord(QStringLiteral("ab12"), kFewRounds)));
  machine.Lock();
  {
    // The block ends the ordinary user before the unlock, so the last check runs again with the
    // test's own rights.
    testsupport::OrdinaryUser op;
    ASSERT_TRUE(op.Active());
    // The first open must fail, so the second opens a file that is still closed.
    QFile store(machine.File());
    ASSERT_FALSE(store.open(QIODevice::ReadWrite)) << "the operator must not be able to write the settings";
    ASSERT_TRUE(store.open(QIODevice::ReadOnly)) << "but may read them";
    store.close();

    EXPECT_TRUE(management::IsSet()) << "management mode would be refused as \"未设置管理密码！\"";
    EXPECT_EQ(management::Check(QStringLiteral("ab12")), Verdict::kRight);
    EXPECT_EQ(management::Check(QStringLiteral("ab21")), Verdict::kWrong);
    // The refused store must leave the old record in place: "zz99" stays wrong, and after the
    // unlock "ab12" is still right.
    EXPECT_FALSE(management::StoreRecord(management::MakeRecord(QStringLiteral("zz99"), kFewRounds)))
        << "only the administrator changes the password";
    EXPECT_EQ(management::Check(QStringLiteral("zz99")), Verdict::kWrong);
  }
  machine.Unlock();
  EXPECT_EQ(management::Check(QStringLiteral("ab12")), Verdict::kRight);
}

// One run of the command: the bytes on its input, the exit code, a phrase its output must hold,
// and whether a password ends up stored.
struct CommandCase {
  const char* what;
  QByteArray input;
  int exitCode;
  const char* says;
  bool stored;
};

// Clearing in both SetUp and TearDown makes each parameter start with no password and leave none.
class SetPasswordCommand : public ::testing::TestWithParam<CommandCase> {
 protected:
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }
};

// The output is checked to hold the case's phrase and never the password itself.
TEST_P(SetPasswordCommand, StoresOnlyAWellFormedPassword) {
  const CommandCase& c = GetParam();
  QByteArray input = c.input;
  QBuffer in(&input);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QString said;
  QTextStream out(&said);
  EXPECT_EQ(management::SetFromInput(in, out, true), c.exitCode);
  EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("xy34"))) << "the password is never echoed";
  EXPECT_EQ(management::IsSet(), c.stored);
  if (c.stored) {
    EXPECT_EQ(management::Check(QStringLiteral("xy34")), Verdict::kRight);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SetPasswordCommand,
    ::testing::Values(CommandCase{"line with LF", "xy34\n", 0, "is set", true},
                      CommandCase{"line with CR LF", "xy34\r\n", 0, "is set", true},
                      CommandCase{"no line end", "xy34", 0, "is set", true},
                      CommandCase{"too long", "xy345\n", 1, "two letters followed by two digits", false},
                      CommandCase{"digits first", "34xy\n", 1, "two letters followed by two digits", false},
                      CommandCase{"nothing", "", 1, "two letters followed by two digits", false}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "line with CR LF" becomes
      // "line_with_CR_LF".
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The system settings path is pointed below a plain file, so writing them must fail whatever the
// test's rights are.
TEST(SetPasswordCommand, RefusedSettingsAreReported) {
  Forget();
  // Machine settings that cannot be written, even by root: their folder would
  // have to lie inside a plain file.
  const QString blocker = QDir::currentPath() + QStringLiteral("/not-a-folder");
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, blocker + QStringLiteral("/system"));
  QByteArray input("xy34\n");
  QBuffer in(&input);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QString said;
  QTextStream out(&said);
  const int code = management::SetFromInput(in, out, false);
  // The usual path is restored before the expectations, so a failed expectation still leaves later
  // tests reading the normal settings.
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                     QDir::currentPath() + QStringLiteral("/settings/system"));
  QFile::remove(blocker);
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(said.contains(QStringLiteral("无法写入系统设置"))) << said.toStdString();
  // This reads the restored location, which Forget cleared at the start.
  EXPECT_FALSE(management::IsSet());
}

}  // namespace
