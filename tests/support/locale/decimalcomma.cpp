#include "tests/support/locale/decimalcomma.h"
#include "tests/support/paths/buildpath.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace testsupport {

namespace {

bool TryGerman() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
    if (std::setlocale(LC_NUMERIC, name)) return true;
  return false;
}

// The locale the build made, found through LOCPATH only for this one call so
// that no later locale lookup of the process is sent there.
bool TryBuilt() {
  const char* old = std::getenv("LOCPATH");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("LOCPATH", testsupport::InBuild(MH_TEST_LOCALE_DIR).toLocal8Bit().constData(), 1);
  const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  if (saved)
    setenv("LOCPATH", saved->c_str(), 1);
  else
    unsetenv("LOCPATH");
  return ok;
}

}  // namespace

DecimalCommaLocale::DecimalCommaLocale() : oldDefault_(QLocale()) {
  if (const char* now = std::setlocale(LC_NUMERIC, nullptr)) oldNumeric_ = now;
  active_ = (TryGerman() || TryBuilt()) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
  if (!active_) {
    std::setlocale(LC_NUMERIC, oldNumeric_.c_str());
    return;
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

DecimalCommaLocale::~DecimalCommaLocale() {
  if (!active_) return;
  std::setlocale(LC_NUMERIC, oldNumeric_.c_str());
  QLocale::setDefault(oldDefault_);
}

}  // namespace testsupport
