// The registry the programs keep their settings in, a settings file per root:
// any bytes as both files, read as the programs read them at their start.
// calbench's verification window takes its ports, baud rate and delay from
// the current user's; meterhost its language and whether a management
// password is set from the machine's.

#include "app/config.h"
#include "app/managementpassword.h"
#include "calbench/frm_jd.h"
#include "calbench/module1.h"
#include "calbench/reg.h"
#include "platform/window/msgbox.h"
#include "platform/text/text.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>

#include <cstdlib>

namespace {

void Put(const QString& folder, const char* root, const QByteArray& bytes) {
  const QString dir = folder + QStringLiteral("/winreg");
  if (!QDir().mkpath(dir)) std::abort();
  QFile f(dir + QLatin1Char('/') + QLatin1String(root) + QStringLiteral(".ini"));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

bool Shows(const QComboBox* box) { return box->currentIndex() >= 0 && box->currentIndex() < box->count(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartQt();
  // Loading the settings asks nothing of the operator.
  plat::win::SetBoxResponder([](const plat::win::BoxCall&) -> int { std::abort(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = fuzzsupport::Bytes(data, size);
  // A folder of its own each run: the settings layer keeps what it read of a
  // file for as long as the file seems unchanged.
  static int run = 0;
  QDir folder(fuzzsupport::Folder().filePath(QString::number(run++)));
  Put(folder.filePath(QStringLiteral("user")), "HKEY_CURRENT_USER", bytes);
  Put(folder.filePath(QStringLiteral("system")), "HKEY_LOCAL_MACHINE", bytes);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("system")));

  {
    const Frm_jd window(folder.path());
    if (!Shows(window.Combo1) || !Shows(window.Combo2) || !Shows(window.Combo3) || window.Text1->text().isEmpty())
      std::abort();
    // A value comes back whole within its buffer, or as "Error".
    for (const char* name : {"yio", "bio", "baud", "dt", "p1"}) {
      const QString v = reg::reg_get(QString::fromLatin1(Frm_jd::kKey), QString::fromLatin1(name));
      if (v != QLatin1String(reg::kError) && plat::text::Cp936Size(v) >= 255) std::abort();
    }
  }
  if (const auto language = config::ReadRegistryLanguage(); language && plat::text::Cp936Size(*language) >= 200)
    std::abort();
  (void)management::IsSet();

  if (!folder.removeRecursively()) std::abort();
  return 0;
}
