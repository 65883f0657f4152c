#pragma once
// meterhost's settings files in the program folder: "lang.txt" (language),
// "io.65" (port, baud, address and model of the last run) and "tk.txt"
// (software title and which built-in models the tree shows), plus the
// registry value "language". Files are code page 936; lines may end in CR LF.

#include <QByteArray>
#include <QString>

#include <optional>

namespace config {

inline constexpr char kLangFile[] = "lang.txt";
inline constexpr char kIoFile[] = "io.65";
inline constexpr char kTreeFile[] = "tk.txt";

// The path of a settings file: the program folder and the name.
QString PathOf(const QString& appDir, const char* name);

// What the start-up language decision looks at, each later source overriding
// the earlier ones.
struct LanguageSources {
  bool systemChinese = false;
  std::optional<QString> registryValue;  // the value "language", when it could be read
  std::optional<QString> langFileLine;   // first line of "lang.txt", when it opened and is not empty
  bool chineseDllLoaded = true;          // "chn.dll" could be loaded
};
// 1 for English, 0 for Chinese.
int DecideLanguage(const LanguageSources& s);
bool SystemLanguageIsChinese();

std::optional<QString> ReadLangFile(const QString& appDir);
// "0" or "1" without a line end. False when the file cannot be created.
bool WriteLangFile(const QString& appDir, int english);

// The registry value "language" under the maker's key of the machine scope.
std::optional<QString> ReadRegistryLanguage();
// Failures are silent, as for a user who may not write the machine scope.
void WriteRegistryLanguage(int english);

// One "io.65" line: "%d%d%3d%s" of port index, baud index, address and model.
struct IoSettings {
  int portIndex = 0;
  int baudIndex = 0;
  int address = 0;
  QString key;
  QString title;  // plug-in keys only: the model title saved after the key
  // A run that ended before its exit wrote the file leaves the line created
  // at start, which stops after the address.
  bool HasModel() const { return !key.trimmed().isEmpty(); }
};
inline constexpr char kDefaultIoLine[] = "000";
// What a first run opens, and a run whose "io.65" names no model.
inline constexpr char kDefaultModel[] = "6501";

// Missing fields of a short line read as empty. Addresses above 255 become 1.
IoSettings ParseIoLine(const QByteArray& line);
// A list without a selection must not be written as -1, which would shift every
// later field: callers pass the index they read instead, and a negative index
// is written as 0. The address is clamped to 0..255.
QByteArray FormatIoLine(int portIndex, int baudIndex, int address, const QString& modelText);

enum class IoState { kMissing, kEmpty, kRead };
struct IoFile {
  IoState state = IoState::kMissing;
  IoSettings settings;
};
// A missing file is created holding the default line and reported missing.
IoFile ReadIoFile(const QString& appDir);
bool WriteIoFile(const QString& appDir, const QByteArray& line);

// "tk.txt": title on line 1, the 48 visibility flags on line 2.
struct TreeSettings {
  bool read = false;   // the file exists and could be opened
  bool empty = false;  // it holds nothing at all
  QString title;
  QString flags;
};
TreeSettings ReadTreeFile(const QString& appDir);
bool WriteTreeFile(const QString& appDir, const QString& title, const QString& flags);

}  // namespace config
