#pragma once
// How the pages of the additive-sum families show their readings. Every text
// is formatted as printf would and stripped of its leading blanks; any float
// the wire brings (NaN, infinities, huge values) gives a text.

#include <QString>

#include <cstdint>

namespace sumformat {

// printf of one double, leading blanks removed.
QString Number(const char* format, double value);

QString Voltage(float u);        // "%10.2f"
QString VoltageTenths(float u);  // "%10.1f", the 6502 and R401
QString Current(float i);        // "%10.2f" from 2 up, else "%10.3f"
QString Power(float p);          // "%10.1f" below 200, "%10.0f" below 2000, else kilo "%10.2f" + "K"
QString PowerFactor(float pf);   // "%10.3f"
QString Frequency(float f);      // "%10.1f"
QString Ratio(float r);          // "%10.1f"
QString Energy(float e);         // "%10.3f"

// A time in minutes as whole hours, the minutes of the hour and the seconds
// ("%d", "%d", "%2.0f"), each part truncated as the instruments count it.
// The seconds keep their padding blank.
struct TimeParts {
  QString hours;
  QString minutes;
  QString seconds;
};
TimeParts SplitMinutes(float minutes);
// The same for a whole number of minutes; its seconds are always " 0".
TimeParts SplitMinutes(std::uint32_t minutes);

}  // namespace sumformat
