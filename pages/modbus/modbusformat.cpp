/*
 * Turns register values read from the panel meters into display texts: numbers through fixed
 * printf formats, and codes through small lookups or the text tables of modbustext.
 */
#include "pages/modbus/modbusformat.h"

#include <cmath>
#include <cstdio>

namespace modbusformat {

namespace {

// snprintf truncates at 63 characters, and the result is read as Latin-1.
QString Printf(const char* format, double v) {
  char text[64] = {};
  std::snprintf(text, sizeof text, format, v);
  return QString::fromLatin1(text);
}

}  // namespace

QString Number(double v) {
  // A value that is no number takes the first form, as the smallest do.
  if (!(v >= 10)) return Printf("%7.3f", v);
  if (v < 1000) return Printf("%7.2f", v);
  // Worked example: 2500 gives "  2.50K", the value scaled to thousands and printed six wide.
  if (v < 1000000) return Printf("%6.2fK", v * 0.001);
  return Printf("%6.2fM", v * 0.000001);
}

QString Energy(double v) { return Printf(v >= 10 ? "%7.2f" : "%7.3f", v); }

QString Minutes(double v) {
  // Beyond what the hours and minutes can count in whole numbers the value
  // is shown as the number it is.
  if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) return Number(v);
  const int whole = static_cast<int>(v);
  const int hours = static_cast<int>(v * 0.016666668);
  // Worked example: 125.5 gives whole = 125, hours = 2, minutes 125 % 60 = 5 and seconds 0.5 * 60
  // = 30, so "2:5:30s"; the minutes are not zero-padded.
  const QString text = QStringLiteral("%1:%2:%3s").arg(hours).arg(whole % 60).arg(Printf("%2.0f", (v - whole) * 60));
  return text.trimmed();
}

QString BaudText(int code) {
  // Worked example: code 5 gives 300 << 5 = 9600.
  if (code >= 0 && code < 8) return QString::number(300 << code);
  if (code == 8) return QStringLiteral("57600");
  if (code == 9) return QStringLiteral("115200");
  return QStringLiteral("error");
}

std::optional<QString> BlockBaudText(double code) {
  static const char* const kRates[] = {"9600", "19200", "1200", "2400", "4800"};
  for (int k = 0; k < 5; ++k)
    if (code == k) return QString::fromLatin1(kRates[k]);
  return std::nullopt;
}

QString OldBaudText(std::uint32_t code) {
  // The code is unsigned, so there is no lower check; codes 5 to 7 fall through to "error".
  if (code < 5) return QString::number(300 << code);
  if (code == 8) return QStringLiteral("57600");
  if (code == 9) return QStringLiteral("115200");
  return QStringLiteral("error");
}

QString ShuntText(int code) {
  if (code == 0) return QStringLiteral("20A");
  if (code == 1) return QStringLiteral("75A");
  // Any code other than 0 and 1 gives 500A.
  return QStringLiteral("500A");
}

QString LineSystemText(int code) {
  if (code == 0) return QStringLiteral("3Ф4");
  if (code == 1) return QStringLiteral("3Ф3");
  // Any code other than 0 and 1 gives the third form.
  return QStringLiteral("3V3A");
}

QString PermitText(int code) { return Text(code == 0 ? modbustext::kRefuse : modbustext::kPermit); }

QString LimitText(std::span<const modbustext::LimitObject> table, std::uint32_t code) {
  for (const modbustext::LimitObject& entry : table)
    if (entry.code == code) return Text(entry.text);
  return QString::number(code);
}

}  // namespace modbusformat
