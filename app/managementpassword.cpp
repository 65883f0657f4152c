/*
 * Keeps and checks the management password as a text record "scheme$rounds$salt$hash" under one
 * machine-scope registry key. MakeRecord draws a random salt and derives a PBKDF2-SHA256 hash from
 * it, and Parse splits and validates a stored record. CheckAgainst derives the hash again with the
 * stored salt and rounds and compares the two. Check and IsSet read the record first, and a
 * missing or malformed one counts as not set. SetFromInput reads one line with terminal echo off,
 * checks its form and stores a fresh record.
 */
#include "app/managementpassword.h"

#include "app/apptexts.h"
#include "app/registry.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

#include <optional>

namespace management {

namespace {

const QString kKey = QStringLiteral("Software\\tavik");
const QString kValue = QStringLiteral("management");
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A record asking for more would hold the window up for minutes.
constexpr int kMaxIterations = 10000000;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                            kHashBytes);
}

// Takes as long for a near miss as for a far one.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
  // From CheckAgainst both sides are kHashBytes long, so this early return does not happen there;
  // the loop ORs every byte's XOR and never stops early.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

struct Parsed {
  int iterations = 0;
  QByteArray salt;
  QByteArray hash;
};

std::optional<Parsed> Parse(const QString& record) {
  const QStringList parts = record.split(QLatin1Char('$'));
  // A record such as "pbkdf2-sha256$600000$<salt>$<hash>" splits into exactly four parts; base64
  // has no '$', so any other count or scheme is rejected.
  if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  const auto decode = [](const QString& text) {
    // With AbortOnBase64DecodingErrors any character outside base64 makes the result test false,
    // instead of being skipped.
    return QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  };
  const auto salt = decode(parts[2]);
  const auto hash = decode(parts[3]);
  // Rounds that are not a number, below 1 or above the cap, an empty salt, or a hash that is not
  // 32 bytes all give nullopt, which callers treat as no password set.
  if (!ok || iterations < 1 || iterations > kMaxIterations || !salt || salt.decoded.isEmpty() || !hash ||
      hash.decoded.size() != kHashBytes)
    return std::nullopt;
  return Parsed{iterations, salt.decoded, hash.decoded};
}

std::optional<QString> ReadRecord() {
  CRegistry reg(plat::reg::Root::kLocalMachine);
  QString record;
  // Every operator checks the password; only the administrator may write it.
  if (!reg.Open(kKey, plat::reg::Access::kRead) || !reg.ReadString(kValue, record)) return std::nullopt;
  return record;
}

// Turns the terminal's echo off for as long as it lives.
class NoEcho {
 public:
  explicit NoEcho(int fd) : fd_(fd) {
    // On a pipe, a regular file or the handle -1, active_ stays false, so no prompt is shown and
    // nothing is restored.
    if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also drops input that is still unread when echo is turned off; Active() is true
    // only if this change took effect.
    active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~NoEcho() {
    if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;
  bool Active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

bool IsPasswordFormat(const QString& password) {
  auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  // For example "ab12" passes, while "a1b2", "abc1", "ab123" and accented letters fail, because
  // only the ASCII ranges are accepted.
  return password.size() == 4 && letter(password[0]) && letter(password[1]) && digit(password[2]) && digit(password[3]);
}

QString MakeRecord(const QString& password, int iterations) {
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  // The salt comes from the system generator, so two records for the same password still differ.
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                     QString::fromLatin1(Derive(password, salt, iterations).toBase64())}
      .join(QLatin1Char('$'));
}

Verdict CheckAgainst(const QString& record, const QString& typed) {
  const std::optional<Parsed> p = Parse(record);
  if (!p) return Verdict::kNotSet;
  // The stored rounds are used, so a record made with a count other than kIterations still checks
  // correctly.
  return SameBytes(Derive(typed, p->salt, p->iterations), p->hash) ? Verdict::kRight : Verdict::kWrong;
}

Verdict Check(const QString& typed) {
  const std::optional<QString> record = ReadRecord();
  return record ? CheckAgainst(*record, typed) : Verdict::kNotSet;
}

bool IsSet() {
  const std::optional<QString> record = ReadRecord();
  // A record that is present but does not parse counts as unset, the same outcome Check gives as
  // kNotSet.
  return record && Parse(*record);
}

bool StoreRecord(const QString& record) {
  CRegistry reg(plat::reg::Root::kLocalMachine);
  // When the full key does not open, "tavik" is created under "Software"; a failure at either step
  // returns false before anything is written.
  if (!reg.Open(kKey) && (!reg.Open(QStringLiteral("Software")) || !reg.Create(QStringLiteral("tavik")))) return false;
  return reg.WriteString(kValue, record);
}

int SetFromInput(QIODevice& in, QTextStream& out, bool english) {
  auto say = [&](const LangPair& text) {
    out << TextIn(english, text);
    out.flush();
  };
  QByteArray line;
  {
    const auto* file = qobject_cast<QFile*>(&in);
    // Only a QFile exposes a descriptor; any other device passes -1, so echo is left alone and no
    // prompt is printed.
    const NoEcho quiet(file ? file->handle() : -1);
    if (quiet.Active()) say(apptext::kPasswordPrompt);
    line = in.readLine(256);
    // The user's Enter was not echoed, so a newline is written here to end the prompt line.
    if (quiet.Active()) out << Qt::endl;
  }
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  const QString password = QString::fromUtf8(line);
  // The raw bytes are zeroed once they have been converted to the QString.
  line.fill('\0');
  if (!IsPasswordFormat(password)) {
    say(apptext::kPasswordFormat);
    // Exit code 1 means failure; 0 below means the record was stored.
    return 1;
  }
  if (!StoreRecord(MakeRecord(password))) {
    say(apptext::kPasswordNotStored);
    return 1;
  }
  say(apptext::kPasswordSet);
  return 0;
}

}  // namespace management
