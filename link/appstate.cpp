/*
 * Holds the shared run state. It turns reply bytes in m_rxBuf into numbers, and numbers into the
 * four bytes of m_outBytes, in either byte order.
 */
#include "link/appstate.h"

#include <bit>

CAppState g_appState;

CAppState::~CAppState() = default;

namespace {

float FromWord(std::uint32_t w) { return std::bit_cast<float>(w); }
std::uint32_t ToWord(float f) { return std::bit_cast<std::uint32_t>(f); }

// p[0] is least significant: 00 00 5C 43 loads as 0x435C0000, the bits of 220.0f.
std::uint32_t LoadLE(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint32_t LoadBE(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

}  // namespace

std::uint16_t CAppState::Crc16Step(std::uint8_t b, std::uint16_t poly, std::uint16_t crc) const {
  for (int bit = 0; bit < 8; ++bit) {
    // Reflected form: the low bit is tested and the register shifts right, so the data byte is
    // taken least significant bit first.
    if ((b ^ crc) & 1)
      crc = static_cast<std::uint16_t>((crc >> 1) ^ poly);
    else
      crc = static_cast<std::uint16_t>(crc >> 1);
    b = static_cast<std::uint8_t>(b >> 1);
  }
  return crc;
}

float CAppState::GetFloatAt(int off) const { return FromWord(LoadLE(m_rxBuf + (off + 4))); }

float CAppState::GetFloat(int i) const { return FromWord(LoadLE(m_rxBuf + 3 + 4 * i)); }

float CAppState::GetFloatBE(int i) const { return FromWord(LoadBE(m_rxBuf + 3 + 4 * i)); }

std::uint32_t CAppState::GetUIntBE(int off, int i) const { return LoadBE(m_rxBuf + off + 4 * i); }

float CAppState::GetScaled(int off) const {
  // Example: 00 01 04 D2 from off+3 gives exponent 1 and value 1234, so 12.34. An exponent of 3 or
  // more gives units.
  const unsigned e = m_rxBuf[off + 3] * 256u + m_rxBuf[off + 4];
  const unsigned v = m_rxBuf[off + 5] * 256u + m_rxBuf[off + 6];
  switch (e) {
    case 0:
      return static_cast<float>(v) * 0.001f;
    case 1:
      return static_cast<float>(v) * 0.01f;
    case 2:
      return static_cast<float>(v) * 0.1f;
    default:
      return static_cast<float>(v);
  }
}

void CAppState::PutFloatLE(float f) {
  const std::uint32_t w = ToWord(f);
  for (int k = 0; k < 4; ++k) m_outBytes[k] = static_cast<std::uint8_t>(w >> (8 * k));
}

void CAppState::PutFloatBE(float f) { PutUIntBE(ToWord(f)); }

void CAppState::PutUIntBE(std::uint32_t v) {
  // m_outBytes[0] gets the most significant byte, so 220.0f becomes 43 5C 00 00. PutFloatLE gives
  // the reverse order.
  for (int k = 0; k < 4; ++k) m_outBytes[k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}
