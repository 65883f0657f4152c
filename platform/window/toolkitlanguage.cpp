/*
 * Keeps at most one Qt translator installed. Each call removes and deletes the previous one before
 * doing anything else, so switching languages never stacks catalogues. For Chinese it loads Qt's
 * catalogue from Qt's translations folder. It keeps the translator only once installation
 * succeeds; otherwise nothing stays installed and false is returned.
 */
#include "platform/window/toolkitlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace plat::win {

namespace {

// The one catalogue installed; none while English.
std::unique_ptr<QTranslator>& Installed() {
  // Owned here; resetting it deletes the translator only after it has been removed from the
  // application.
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

bool SetToolkitLanguage(ToolkitLanguage language) {
  std::unique_ptr<QTranslator>& installed = Installed();
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  if (language == ToolkitLanguage::kEnglish) return true;
  auto chinese = std::make_unique<QTranslator>();
  // "qt_zh_CN" names the catalogues of every Qt module the programs use.
  if (!chinese->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    qWarning("Qt's Chinese texts (qt_zh_CN.qm) not found in %s; its dialogs stay English",
             qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    return false;
  }
  // On any failure, chinese goes out of scope and is deleted, leaving Installed() empty.
  if (!QCoreApplication::installTranslator(chinese.get())) return false;
  installed = std::move(chinese);
  return true;
}

}  // namespace plat::win
