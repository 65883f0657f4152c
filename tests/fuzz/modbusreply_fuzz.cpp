// The panel meters' reply check: the rules judge any bytes against the
// request they sent last, as the pages' base does with what was queued.
// The first byte picks the request among those the pages send (its low bits)
// and whether the reply gets a CRC of its own sealed on, so that replies past
// the CRC are explored too (the high bit); the second byte is the meter
// address; the rest is the reply. The pages' decoders behind the check are
// the pagedecode target's.
//
// The target keeps its own statement of a sound reply (its own CRC, header
// and length rules), so a check that drifts from it in either direction is
// a finding; a reply it accepts must also turn bad with any one byte changed.

#include "link/appstate.h"
#include "link/commport.h"
#include "link/modbusframe.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QStringList>

#include <array>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using fuzzsupport::CrcOf;
using fuzzsupport::SealedRight;

enum class Kind { kRead, kBlock, kWrite, kOldRead, kOldWrite };

struct Request {
  Kind kind;
  int reg;
  // The reply's full length, CRC included.
  std::size_t replyLen;
};

// One request of each shape the pages send.
constexpr std::array<Request, 8> kRequests{{
    {Kind::kRead, 0x1000, 9},      // a measurement: a float over two registers
    {Kind::kRead, 0x1F80, 9},      // the limit object, 32 bits
    {Kind::kRead, 0x1F52, 7},      // a one-register setting
    {Kind::kBlock, 0, 77},         // the old protocol's block of 18 floats
    {Kind::kWrite, 0x1F00, 8},     // a float setting, two registers
    {Kind::kWrite, 0x1F55, 8},     // the energy command, one register
    {Kind::kOldRead, 3, 9},        // the old protocol's value 3
    {Kind::kOldWrite, 0x0104, 8},  // the old protocol's write
}};

constexpr std::array<std::uint8_t, 4> kData{0x41, 0x20, 0x00, 0x00};

void Send(CModbusRules& rules, const Request& r, int addr) {
  bool sent = true;
  switch (r.kind) {
    case Kind::kRead:
      sent = rules.Request(addr, r.reg);
      break;
    case Kind::kBlock:
      sent = rules.BlockRequest(addr);
      break;
    case Kind::kWrite:
      sent = rules.Write(addr, r.reg, kData);
      break;
    case Kind::kOldRead:
      sent = rules.OldRequest(addr, r.reg);
      break;
    case Kind::kOldWrite:
      sent = rules.OldWrite(addr, r.reg, kData);
      break;
  }
  // No line is open: nothing can have gone out.
  if (sent) std::abort();
}

// The frame the rules recorded as sent.
Bytes SentFrame() {
  Bytes f;
  for (const QString& h : g_appState.m_strTxHex.split(u' ', Qt::SkipEmptyParts)) {
    bool ok = false;
    const uint b = h.toUInt(&ok, 16);
    if (!ok || b > 0xFF) std::abort();
    f.push_back(static_cast<std::uint8_t>(b));
  }
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Request& req = kRequests[(data[0] & 0x7F) % kRequests.size()];
  const bool seal = (data[0] & 0x80) != 0;
  const int addr = data[1];

  CModbusRules rules;
  Send(rules, req, addr);
  const Bytes frame = SentFrame();
  // Every request carries the address, a function the meters take, and its CRC.
  if (frame.size() < 8 || frame[0] != addr || !SealedRight(frame) ||
      (frame[1] != modbus::kRead && frame[1] != modbus::kWrite))
    std::abort();
  const std::size_t expected = static_cast<std::size_t>(g_commPort.m_nExpectLen);
  if (expected != req.replyLen) std::abort();

  QByteArray reply = fuzzsupport::Bytes(data + 2, size - 2);
  if (seal && reply.size() >= 3) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(reply.constData());
    const std::uint16_t crc = CrcOf(std::span(b, std::size_t(reply.size()) - 2));
    reply[reply.size() - 2] = static_cast<char>(crc & 0xFF);
    reply[reply.size() - 1] = static_cast<char>(crc >> 8);
  }
  const fuzzsupport::Fenced fenced(reply);
  const std::span<const std::uint8_t> r(fenced.Data(), std::size_t(reply.size()));
  const std::size_t n = r.size();

  const bool isRead = frame[1] == modbus::kRead;
  // The old protocol's replies count their bytes as each meter likes.
  const bool countFixed = req.kind == Kind::kRead;
  const bool sound = n >= 5 && n >= expected && SealedRight(r) && r[1] == frame[1] &&
                     (frame[0] == 0 || r[0] == frame[0]) &&
                     (!isRead || (n == expected && (!countFixed || r[2] == n - 5)));
  const bool accepted = rules.IsReplyGood(r, expected);
  if (accepted != sound) std::abort();

  if (accepted) {
    // Any one byte changed spoils the CRC: such a reply is never taken.
    Bytes spoilt(r.begin(), r.end());
    spoilt[data[size - 1] % n] ^= static_cast<std::uint8_t>(1 + data[0] % 255);
    if (rules.IsReplyGood(spoilt, expected)) std::abort();
  }

  // A refusal is exactly five bytes, its code the third.
  const std::optional<int> refusal = rules.RefusalCode(r);
  if (refusal.has_value() != (n == modbus::kExceptionLen) || (refusal && *refusal != r[2])) std::abort();
  return 0;
}
