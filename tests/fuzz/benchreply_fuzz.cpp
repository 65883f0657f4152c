// calbench's readers of the serial line: any bytes as the reply to one of its
// requests, judged as the exchange's receive event judges them and, when
// good, decoded by the window that sent the request; or as raw bytes of an
// even-parity line with the parity errors marked. The first byte picks the
// reader (its low bits) and whether the reply gets a CRC of its own sealed
// on, so that decoding is explored too (the high bit); the second byte is the
// meter address, or where the line's bytes are cut into two reads; the rest
// is what the line delivered.
//
// What must hold: a reply is good exactly when its CRC matches and it starts
// as the request's answer does; every value shown reads back as the number at
// its place in the reply; marking undone in two reads gives what one gives.

#include "calbench/commexchange.h"
#include "calbench/frm_jd.h"
#include "calbench/frm_qt.h"
#include "calbench/frm_xb.h"
#include "calbench/module1.h"
#include "platform/commctl/commcontrol.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QStringList>

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <span>

namespace {

using fuzzsupport::CrcOf;
using fuzzsupport::SealedRight;

enum class Decoder { kRow, kComponents, kTable, kWave, kParam16, kParam32, kParamFloat, kNone };

struct Request {
  int replyLen;  // the receive threshold: the full reply with its CRC
  int function;  // what the reply starts with after the address; -1: no header
  Decoder decoder;
};

constexpr int kParityLine = 9;
constexpr std::array<Request, kParityLine> kRequests{{
    {Frm_jd::kRowReply, 0x03, Decoder::kRow},           // a readings row
    {Frm_jd::kBoardReply, -1, Decoder::kRow},           // a row through the small board
    {Frm_jd::kExtraReply, 0x03, Decoder::kComponents},  // the component values
    {Frm_xb::kTableReply, 0x03, Decoder::kTable},       // a harmonic table
    {Frm_xb::kWaveReply, 0x03, Decoder::kWave},         // a waveform
    {7, 0x03, Decoder::kParam16},                       // a parameter, 16 bits
    {9, 0x03, Decoder::kParam32},                       // a parameter, 32 bits
    {9, 0x03, Decoder::kParamFloat},                    // a parameter, a float
    {8, 0x10, Decoder::kNone},                          // the echo of a parameter write
}};

// The number at byte 3 + width * i, most significant byte first; 0 past the end.
std::uint32_t Field(std::span<const std::uint8_t> r, int i, int width) {
  const std::size_t at = 3 + std::size_t(width) * std::size_t(i);
  if (at + std::size_t(width) > r.size()) return 0;
  std::uint32_t v = 0;
  for (int k = 0; k < width; ++k) v = v << 8 | r[at + std::size_t(k)];
  return v;
}

float FloatAt(std::span<const std::uint8_t> r, int i) { return std::bit_cast<float>(Field(r, i, 4)); }

// A value shown with `decimals` decimals (or `digits` significant ones) reads
// back as the value; a value that is no number shows as none.
void ExpectShown(const QString& text, double v, int decimals, int digits = 0) {
  if (!std::isfinite(v)) {
    if (Module1::Val(text) != 0) std::abort();
    return;
  }
  const double back = Module1::Val(text);
  const double tolerance = digits ? std::abs(v) * 0.51 * std::pow(10.0, 1 - digits) : 0.51 * std::pow(10.0, -decimals);
  if (!(std::abs(back - v) <= tolerance + std::abs(v) * 1e-15)) std::abort();
}

void ExpectExact(const QString& text, long long v) {
  if (text != QString::number(v) || Module1::Val(text) != double(v)) std::abort();
}

void Decode(Decoder d, std::span<const std::uint8_t> r) {
  switch (d) {
    case Decoder::kRow: {
      // Columns 2 ... 9 take floats 0 ... 5, 7 and 8.
      constexpr std::array<std::pair<int, int>, 8> kColumns{
          {{0, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 2}, {5, 3}, {7, 2}, {8, 2}}};
      const QStringList texts = Frm_jd::RowTexts();
      if (texts.size() != int(kColumns.size())) std::abort();
      for (std::size_t c = 0; c < kColumns.size(); ++c)
        ExpectShown(texts[qsizetype(c)], FloatAt(r, kColumns[c].first), kColumns[c].second);
      break;
    }
    case Decoder::kComponents: {
      const QStringList texts = Frm_jd::ComponentTexts();
      if (texts.size() != 6) std::abort();
      for (int k = 0; k < 6; ++k) ExpectShown(texts[k], FloatAt(r, k), k < 3 ? 2 : 3);
      break;
    }
    case Decoder::kTable: {
      const QStringList texts = Frm_xb::ReplyValues(Frm_xb::kTableReply);
      if (texts.size() != 51) std::abort();
      // The window reads them back with any '%' taken out.
      for (int k = 0; k < 51; ++k) ExpectShown(QString(texts[k]).remove(u'%'), FloatAt(r, k), 3);
      break;
    }
    case Decoder::kWave: {
      const QStringList texts = Frm_xb::ReplyValues(Frm_xb::kWaveReply);
      if (texts.size() != Frm_xb::kWavePoints) std::abort();
      for (int k = 0; k < Frm_xb::kWavePoints; ++k) ExpectExact(texts[k], static_cast<std::int16_t>(Field(r, k, 2)));
      break;
    }
    case Decoder::kParam16:
      ExpectExact(Frm_qt::ParamText(2), static_cast<std::int16_t>(Field(r, 0, 2)));
      break;
    case Decoder::kParam32:
      ExpectExact(Frm_qt::ParamText(3), static_cast<std::int32_t>(Field(r, 0, 4)));
      break;
    case Decoder::kParamFloat:
      ExpectShown(Frm_qt::ParamText(4), FloatAt(r, 0), 0, 7);
      break;
    case Decoder::kNone:
      break;
  }
}

void ParityLine(std::span<const std::uint8_t> raw, std::size_t cut) {
  plat::comm::ParityMarkDecoder whole;
  QByteArray once;
  const int errors = whole.Feed(raw, once);
  plat::comm::ParityMarkDecoder pieces;
  QByteArray twice;
  int errors2 = pieces.Feed(raw.first(cut), twice);
  errors2 += pieces.Feed(raw.subspan(cut), twice);
  if (once != twice || errors != errors2) std::abort();
  // Undoing the marking never adds bytes; each error leaves its '?'.
  if (once.size() > qsizetype(raw.size()) || once.count(plat::comm::ParityMarkDecoder::kReplacement) < errors)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int reader = (data[0] & 0x7F) % (kParityLine + 1);
  const bool seal = (data[0] & 0x80) != 0;
  QByteArray bytes = fuzzsupport::Bytes(data + 2, size - 2);

  if (reader == kParityLine) {
    const fuzzsupport::Fenced fenced(bytes);
    ParityLine(std::span(fenced.Data(), std::size_t(bytes.size())), data[1] % (bytes.size() + 1));
    return 0;
  }

  const Request& req = kRequests[std::size_t(reader)];
  // Fewer bytes never raise the receive event: the reply timer calls them a wrong reply.
  if (bytes.size() < req.replyLen) return 0;
  if (seal) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::uint16_t crc = CrcOf(std::span(b, std::size_t(bytes.size()) - 2));
    bytes[bytes.size() - 2] = static_cast<char>(crc & 0xFF);
    bytes[bytes.size() - 1] = static_cast<char>(crc >> 8);
  }
  const fuzzsupport::Fenced fenced(bytes);
  const std::span<const std::uint8_t> r(fenced.Data(), std::size_t(bytes.size()));
  // Shared, not copied: a reader that strays past the reply faults.
  const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char*>(r.data()), bytes.size());

  QByteArray header;
  if (req.function >= 0) {
    header.append(static_cast<char>(data[1]));
    header.append(static_cast<char>(req.function));
  }
  const char* note = nullptr;
  const short status = CommExchange::Judge(reply, header, &note);
  const bool sound = SealedRight(r) && reply.startsWith(header);
  if ((status == CommExchange::kGood) != sound || (status != CommExchange::kGood && status != CommExchange::kBad) ||
      (note == nullptr) != sound)
    std::abort();

  if (sound) {
    Module1::rx_data = reply;
    Decode(req.decoder, r);
    Module1::rx_data = QByteArray();
  }
  return 0;
}
