#pragma once
// What every window of the bench tool shares: the request being sent and the
// last reply, the CRC step, numbers out of reply bytes and a float into four
// bytes, the poll flag, and the waits that keep the windows live.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace Module1 {

// The request being sent; each sender sizes it to its request.
extern QByteArray frame_buf;
// Every byte the last receive event or reply timer took; empty before the first reply.
extern QByteArray rx_data;
// put_float's result, least significant byte first.
extern std::array<std::uint8_t, 4> float_bytes;
// True while the verification window's poll loop runs.
extern bool polling;

// One byte into a reflected CRC (Modbus: start 0xFFFF, poly 0xA001).
std::int32_t crc_byte(std::int32_t data, std::int32_t poly, std::int32_t crc);
// The CRC of every byte of frame but its last two, into those two, low byte first.
void seal_crc(QByteArray& frame);
// The CRC over rx_data but its last two bytes matches those two; false for
// replies too short to hold one.
bool crc_matches(const QByteArray& reply);

// Numbers from rx_data, most significant byte first, at 3 + 4i (3 + 2i for
// get_int); 0 when the reply does not hold those bytes.
float get_float(std::int16_t i);
std::int32_t get_long(std::int16_t i);
std::int16_t get_int(std::int32_t i);
// x rounded to 7 significant digits, as its decimal text shows it, into float_bytes.
void put_float(const float& x);

// Returns once more than that many seconds have passed, the windows handling
// their events meanwhile. False when the wait was cut short (cut_delay, the
// application quitting).
bool delay(double seconds);
// Ends a running delay at once (the Stop click need not wait it out).
void cut_delay();

// The leading number of a text, as the programs have always read their
// fields: blanks are skipped, reading stops at the first character that
// cannot continue the number, and a text without one is 0.
double Val(const QString& text);
// A number as a byte, rounded half to even; nothing beyond 0 ... 255.
std::optional<std::uint8_t> ToByte(double v);
// An instrument address is a whole number: a fraction names no meter, and
// rounding it would read one meter for a sheet or a field naming another.
bool IsWhole(double v);
// An instrument address as the byte of its request; nothing for a fraction
// or a number beyond 0 ... 255, AddressError telling which.
std::optional<std::uint8_t> AddressByte(double v);
QString AddressError(double v);
// The shortest text that reads back as the same number ("0.5", "10").
QString NumberText(double v);
// A single float as it has always been shown: at most 7 significant digits,
// no trailing zeros ("220.5", "-1234").
QString SingleText(float v);

// The run-time error of a number too large for its byte.
inline const char kOverflow[] = "溢出";
// The run-time error of a text where a number must stand.
inline const char kTypeMismatch[] = "类型不匹配";
// What the operator is told of an address with a fraction.
inline const char kAddressNotWhole[] = "仪表地址应为整数！";

}  // namespace Module1
