#pragma once
// A desktop whose numbers are written with a decimal comma: while the guard
// lives, the C library's numeric locale and Qt's default locale are German.

#include <QLocale>

#include <string>

namespace testsupport {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale();
  ~DecimalCommaLocale();
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // False when this machine has no German locale; the test then skips.
  bool Active() const { return active_; }

 private:
  std::string oldNumeric_;
  QLocale oldDefault_;
  bool active_ = false;
};

}  // namespace testsupport
