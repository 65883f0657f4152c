/*
 * Holds the request and reply buffers that every window shares, and the helpers built on them. A
 * reflected CRC step is run over a frame, either to seal a request or to check a reply. The
 * readers pull numbers out of rx_data at 3 + step*i, and put_float leaves its bytes in
 * float_bytes. delay runs a nested event loop until the time has passed; cut_delay ends the
 * innermost one through g_delay. Val, ToByte and the address helpers turn field texts into numbers
 * and request bytes.
 */
#include "calbench/module1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace Module1 {

QByteArray frame_buf;
QByteArray rx_data;
std::array<std::uint8_t, 4> float_bytes{};
bool polling = false;

namespace {

// Bytes 3 + step*i + j, j = 0 ... count-1, of rx_data into a number, the
// first byte most significant. The index arithmetic keeps to the width of
// the argument, as it always has: an index that overflows it fails.
bool ReplyBytes(long long i, int step, int count, std::uint8_t* out, long long widthMax) {
  // i is widened to long long, so the product itself cannot overflow. For get_float, i = 8192
  // gives 32768 > SHRT_MAX, so the read fails and returns 0.
  const long long scaled = i * step;
  if (scaled > widthMax || scaled < -widthMax - 1) return false;
  const long long first = 3 + scaled;
  // i = 0, step 4 reads bytes 3 to 6, so rx_data must hold at least 7 bytes. A negative i that
  // puts first below 0 fails.
  if (first < 0 || first + count > rx_data.size()) return false;
  // The reply's first byte lands in out[count-1], the top slot, so a little-endian memcpy makes it
  // the most significant.
  for (int j = 0; j < count; ++j) out[count - 1 - j] = static_cast<std::uint8_t>(rx_data[first + j]);
  return true;
}

struct DelayState {
  QEventLoop loop;
  bool cut = false;
};
// The innermost running delay. Each delay saves the outer one and restores it on return, so
// cut_delay ends only the innermost wait, and any outer wait carries on.
DelayState* g_delay = nullptr;

}  // namespace

std::int32_t crc_byte(std::int32_t data, std::int32_t poly, std::int32_t crc) {
  // Doubling first and halving at the top of each round means round k tests bit k of data, lowest
  // bit first. crc stays non-negative, so crc / 2 is a right shift.
  std::int32_t d = data * 2;
  for (int k = 0; k < 8; ++k) {
    d = d / 2;
    if (((d ^ crc) & 1) == 1)
      crc = (crc / 2) ^ poly;
    else
      crc = crc / 2;
  }
  return crc;
}

void seal_crc(QByteArray& frame) {
  // A frame shorter than 2 bytes has no room for a CRC and is left untouched.
  if (frame.size() < 2) return;
  std::int32_t crc = 65535;
  for (qsizetype k = 0; k < frame.size() - 2; ++k) crc = crc_byte(static_cast<std::uint8_t>(frame[k]), 40961, crc);
  frame[frame.size() - 2] = static_cast<char>(crc & 255);
  frame[frame.size() - 1] = static_cast<char>((crc / 256) & 255);
}

bool crc_matches(const QByteArray& reply) {
  const qsizetype n = reply.size();
  if (n < 3) return false;
  std::int32_t crc = 65535;
  // k runs to n - 3, so the last two bytes, the CRC itself, stay out of the sum.
  for (qsizetype k = 0; k <= n - 3; ++k) crc = crc_byte(static_cast<std::uint8_t>(reply[k]), 40961, crc);
  return static_cast<std::uint8_t>(reply[n - 2]) == (crc & 255) &&
         static_cast<std::uint8_t>(reply[n - 1]) == ((crc / 256) & 255);
}

float get_float(std::int16_t i) {
  std::uint8_t b[4];
  if (!ReplyBytes(i, 4, 4, b, SHRT_MAX)) return 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, b, 4);  // slot 0 least significant: little-endian memory order
  return std::bit_cast<float>(bits);
}

std::int32_t get_long(std::int16_t i) {
  std::uint8_t b[4];
  if (!ReplyBytes(i, 4, 4, b, SHRT_MAX)) return 0;
  std::int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

std::int16_t get_int(std::int32_t i) {
  std::uint8_t b[2];
  if (!ReplyBytes(i, 2, 2, b, INT_MAX)) return 0;
  std::int16_t v;
  std::memcpy(&v, b, 2);
  return v;
}

void put_float(const float& x) {
  // Through its text, the way the value has always been shown: 7 significant digits.
  bool ok = false;
  // 1234.5678f has the text "1234.568", so the bits of 1234.568f are stored.
  const float rounded = SingleText(x).toFloat(&ok);
  // If the text does not read back, an infinity or NaN is stored as it is, and a finite value
  // leaves float_bytes unchanged.
  if (!ok && std::isfinite(x)) return;
  const auto bits = std::bit_cast<std::uint32_t>(ok ? rounded : x);
  for (int k = 0; k < 4; ++k) float_bytes[k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

bool delay(double seconds) {
  // A monotonic clock: the wall clock may jump, and midnight must not end or stretch a wait.
  QElapsedTimer clock;
  clock.start();
  // NaN waits no time at all. Zero or negative seconds still run the loop once with a zero timer,
  // so pending events are handled.
  const double limitNs = std::isnan(seconds) ? 0.0 : seconds * 1e9;
  DelayState state;
  DelayState* outer = g_delay;
  g_delay = &state;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &state.loop, [&state] { state.loop.exit(0); });
  bool finished = true;
  do {
    // Rounding up keeps the timer from firing early: 0.0015 s arms 2 ms. Waits longer than INT_MAX
    // / 2 ms take several passes.
    const double leftMs = std::ceil((limitNs - static_cast<double>(clock.nsecsElapsed())) / 1e6);
    timer.start(leftMs <= 0 ? 0 : static_cast<int>(std::min(leftMs, double{INT_MAX / 2})));
    const int rc = state.loop.exec();
    // The timer exits the loop with 0 and cut_delay with 1.
    if (state.cut || rc != 0) {
      // rc -1: the application is quitting and no event loop runs any more.
      finished = false;
      break;
    }
  } while (static_cast<double>(clock.nsecsElapsed()) <= limitNs);
  g_delay = outer;
  return finished;
}

void cut_delay() {
  if (!g_delay) return;
  g_delay->cut = true;
  g_delay->loop.exit(1);
}

double Val(const QString& text) {
  QString s;
  // Blanks are dropped anywhere in the text, so "1 2" reads as 12.
  for (QChar c : text)
    if (c != u' ' && c != u'\t' && c != u'\n') s += c;
  qsizetype k = 0;
  QString number;
  if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) number += s[k++];
  qsizetype digits = 0;
  while (k < s.size() && s[k].isDigit() && s[k].unicode() < 128) number += s[k++], ++digits;
  if (k < s.size() && s[k] == u'.') {
    number += s[k++];
    while (k < s.size() && s[k].isDigit() && s[k].unicode() < 128) number += s[k++], ++digits;
  }
  if (digits == 0) return 0.0;
  // D is accepted as an exponent mark and rewritten as e: "1.5d3" reads 1500. A mark with no
  // digits after it is dropped, so "2e" reads 2.
  if (k < s.size() && QStringLiteral("eEdD").contains(s[k])) {
    qsizetype e = k + 1;
    QString exponent = QStringLiteral("e");
    if (e < s.size() && (s[e] == u'+' || s[e] == u'-')) exponent += s[e++];
    const qsizetype from = e;
    while (e < s.size() && s[e].isDigit() && s[e].unicode() < 128) exponent += s[e++];
    if (e > from) number += exponent;
  }
  return number.toDouble();
}

std::optional<std::uint8_t> ToByte(double v) {
  if (std::isnan(v)) return std::nullopt;
  // The default rounding mode rounds halves to even: 2.5 gives 2, and 255.5 gives 256, which is
  // refused.
  const double r = std::nearbyint(v);
  if (r < 0 || r > 255) return std::nullopt;
  return static_cast<std::uint8_t>(r);
}

// Infinity counts as whole, so AddressByte refuses it through ToByte and AddressError reports 溢出.
// NaN is not whole.
bool IsWhole(double v) { return v == std::trunc(v); }

std::optional<std::uint8_t> AddressByte(double v) { return IsWhole(v) ? ToByte(v) : std::nullopt; }

QString AddressError(double v) { return QString::fromUtf8(IsWhole(v) ? kOverflow : kAddressNotWhole); }

QString NumberText(double v) { return QString::number(v, 'g', 15); }

QString SingleText(float v) { return QString::number(static_cast<double>(v), 'g', 7); }

}  // namespace Module1
