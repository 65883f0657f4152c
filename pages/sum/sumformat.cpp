#include "pages/sum/sumformat.h"

#include <cmath>

namespace sumformat {

QString Number(const char* format, double value) {
  QString text = QString::asprintf(format, value);
  qsizetype lead = 0;
  while (lead < text.size() && text[lead] == u' ') ++lead;
  return text.mid(lead);
}

QString Voltage(float u) { return Number("%10.2f", u); }

QString VoltageTenths(float u) { return Number("%10.1f", u); }

QString Current(float i) { return Number(i >= 2 ? "%10.2f" : "%10.3f", i); }

QString Power(float p) {
  if (p < 200) return Number("%10.1f", p);
  if (p < 2000) return Number("%10.0f", p);
  return Number("%10.2f", p * 0.001) + u'K';
}

QString PowerFactor(float pf) { return Number("%10.3f", pf); }

QString Frequency(float f) { return Number("%10.1f", f); }

QString Ratio(float r) { return Number("%10.1f", r); }

QString Energy(float e) { return Number("%10.3f", e); }

TimeParts SplitMinutes(float minutes) {
  // Whole parts are taken in floating point: the meter's float may be far
  // beyond any integer type, or no number at all. Adding 0.0 turns -0 into 0.
  const float whole = std::trunc(minutes);
  const float hours = std::trunc(minutes * 0.016666668f);
  const double ofHour = std::fmod(static_cast<double>(whole), 60.0) + 0.0;
  const float seconds = (minutes - whole) * 60;
  // The seconds keep the blank their format pads them with (" 6").
  return {Number("%.0f", static_cast<double>(hours) + 0.0), Number("%.0f", ofHour),
          QString::asprintf("%2.0f", static_cast<double>(seconds))};
}

TimeParts SplitMinutes(std::uint32_t minutes) {
  // Counted in integers: a float would round minutes beyond 2^24.
  return {QString::number(minutes / 60), QString::number(minutes % 60), QStringLiteral(" 0")};
}

}  // namespace sumformat
