/*
 * Reads and writes the settings files and the registry language value. Each file write goes
 * through WriteWhole, so a failure leaves the old file. DecideLanguage layers the system locale,
 * the registry value, the first line of lang.txt and whether the Chinese library loaded, with
 * later sources overriding earlier ones. The io.65 line packs port and baud digits, a three-wide
 * address and the model text by position; ParseIoLine takes it apart and FormatIoLine rebuilds it.
 */
#include "app/config.h"

#include "app/registry.h"
#include "platform/text/text.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>

namespace config {

namespace {

// atoi of a field that may be shorter than asked for or missing.
int AtoiOf(const QByteArray& line, qsizetype from, qsizetype count) {
  const QByteArray field = line.mid(from, count);
  // QByteArray data stays null-terminated, so atoi stops at the field's end; a missing field is
  // empty and gives 0, as does a non-digit.
  return std::atoi(field.constData());
}

// Through a temporary file, so a failed write leaves the old settings intact.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace

QString PathOf(const QString& appDir, const char* name) { return appDir + QLatin1Char('/') + QString::fromUtf8(name); }

int DecideLanguage(const LanguageSources& s) {
  int english = s.systemChinese ? 0 : 1;
  // Any value other than "0" means English, including an empty one.
  if (s.registryValue) english = (*s.registryValue == QLatin1String("0")) ? 0 : 1;
  if (s.langFileLine) english = (*s.langFileLine == QLatin1String("0")) ? 0 : 1;
  // Without the Chinese library, English wins over every other source.
  if (!s.chineseDllLoaded) english = 1;
  return english;
}

bool SystemLanguageIsChinese() { return QLocale::system().language() == QLocale::Chinese; }

std::optional<QString> ReadLangFile(const QString& appDir) {
  QFile f(PathOf(appDir, kLangFile));
  if (!f.open(QIODevice::ReadOnly) || f.size() == 0) return std::nullopt;
  plat::text::LineReader lines(&f);
  QString first;
  lines.Next(&first);
  return first;
}

bool WriteLangFile(const QString& appDir, int english) {
  return WriteWhole(PathOf(appDir, kLangFile), QByteArray::number(english));
}

std::optional<QString> ReadRegistryLanguage() {
  CRegistry reg(plat::reg::Root::kLocalMachine);
  QString value;
  if (reg.Open(QStringLiteral("Software\\tavik")) && reg.ReadString(QStringLiteral("language"), value)) return value;
  return std::nullopt;
}

void WriteRegistryLanguage(int english) {
  CRegistry reg(plat::reg::Root::kLocalMachine);
  if (!reg.Open(QStringLiteral("Software\\tavik"))) {
    // When the key is missing it is created under Software; if that fails, nothing is written.
    if (!reg.Open(QStringLiteral("Software")) || !reg.Create(QStringLiteral("tavik"))) return;
  }
  reg.WriteString(QStringLiteral("language"), english ? QStringLiteral("1") : QStringLiteral("0"));
  reg.Close();
}

IoSettings ParseIoLine(const QByteArray& line) {
  IoSettings io;
  // For "35 17tk01Meter" this gives port index 3, baud index 5, address 17 (atoi skips the padding
  // space), key "tk01" and title "Meter".
  io.portIndex = AtoiOf(line, 0, 1);
  io.baudIndex = AtoiOf(line, 1, 1);
  io.address = AtoiOf(line, 2, 3);
  if (io.address > 255) io.address = 1;
  // A negative address is no meter's; it reads as the 0 it would be saved as.
  if (io.address < 0) io.address = 0;
  if (line.mid(5, 2) == "tk") {
    // Only one digit of the running number fits the saved key.
    io.key = plat::text::FromCp936(line.mid(5, 4));
    io.title = plat::text::FromCp936(line.mid(9));
  } else {
    io.key = plat::text::FromCp936(line.mid(5));
  }
  return io;
}

QByteArray FormatIoLine(int portIndex, int baudIndex, int address, const QString& modelText) {
  QByteArray line = QByteArray::number(std::max(portIndex, 0)) + QByteArray::number(std::max(baudIndex, 0));
  // %3d keeps the address three wide, so 7 is written as "  7" and the model text starts at byte
  // 5, where ParseIoLine looks.
  line += QString::asprintf("%3d", std::clamp(address, 0, 255)).toLatin1();
  line += plat::text::ToCp936(modelText);
  return line;
}

IoFile ReadIoFile(const QString& appDir) {
  IoFile result;
  const QString path = PathOf(appDir, kIoFile);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    // The default line is written, but the result stays kMissing with default settings; a failed
    // write is ignored.
    WriteWhole(path, kDefaultIoLine);
    return result;
  }
  if (f.size() == 0) {
    result.state = IoState::kEmpty;
    return result;
  }
  plat::text::LineReader lines(&f);
  QByteArray first;
  lines.Next(&first);
  result.state = IoState::kRead;
  result.settings = ParseIoLine(first);
  return result;
}

bool WriteIoFile(const QString& appDir, const QByteArray& line) { return WriteWhole(PathOf(appDir, kIoFile), line); }

TreeSettings ReadTreeFile(const QString& appDir) {
  TreeSettings t;
  QFile f(PathOf(appDir, kTreeFile));
  if (!f.open(QIODevice::ReadOnly)) return t;
  t.read = true;
  if (f.size() == 0) {
    t.empty = true;
    return t;
  }
  plat::text::LineReader lines(&f);
  lines.Next(&t.title);
  lines.Next(&t.flags);
  return t;
}

bool WriteTreeFile(const QString& appDir, const QString& title, const QString& flags) {
  // The two lines are joined with a trailing break before conversion, so the file ends in a line
  // end.
  return WriteWhole(PathOf(appDir, kTreeFile),
                    plat::text::ToCp936CrLf(title + QLatin1Char('\n') + flags + QLatin1Char('\n')));
}

}  // namespace config
