#pragma once
// What the frame, the meter pages, the print dialogs and the DDE window share
// during a run, and the conversions between reply bytes and numbers. Only the
// GUI thread touches it.

#include "platform/resources/resources.h"

#include <QString>

#include <cstdint>

class CAppState {
 public:
  // Columns of the record row: time, meter address, then the page's values.
  static constexpr int kRecordFields = 21;
  // Room for the longest reply any page waits for (1029 bytes).
  static constexpr int kRxBufSize = 2048;

  CAppState() = default;
  virtual ~CAppState();
  CAppState(const CAppState&) = delete;
  CAppState& operator=(const CAppState&) = delete;

  // Reflected CRC-16 over one byte; Modbus starts at 0xFFFF with poly 0xA001.
  std::uint16_t Crc16Step(std::uint8_t b, std::uint16_t poly, std::uint16_t crc) const;
  // Readers of m_rxBuf. Floats are returned as stored, NaN and infinities too.
  float GetFloatAt(int off) const;  // bytes off+4 .. off+7, least significant first
  float GetFloat(int i) const;      // bytes 3+4i .. 6+4i, least significant first
  float GetFloatBE(int i) const;    // bytes 3+4i .. 6+4i, most significant first
  std::uint32_t GetUIntBE(int off, int i) const;
  // Exponent word at off+3 (0: thousandths, 1: hundredths, 2: tenths, other:
  // units) and value word at off+5, both most significant byte first.
  float GetScaled(int off) const;
  // Writers into m_outBytes.
  void PutFloatLE(float f);
  void PutFloatBE(float f);
  void PutUIntBE(std::uint32_t v);

  QString m_szAppDir;               // program folder without a trailing separator
  std::uint8_t m_bPickProgram = 0;  // add-plug-in dialog: 1 picks a program, 0 a descriptor
  QString m_strTitle;
  QString m_strPendingTitle;  // not empty: management mode is on
  QString m_strRecordFile;
  QString m_strRxHex;
  QString m_strRecord[kRecordFields];
  // The row in m_strRecord is also written to the record file.
  bool m_bRecordInFile = false;
  int m_nPluginSeq = 0;
  QString m_strTxHex;
  QString m_strModel;
  QString m_strModelTitle;
  int m_nModelType = 0;
  int m_nAddress = 0;
  int m_nPrintOrientation = 0;  // 1 portrait, 2 landscape
  int m_nPrintSheet = 0;
  bool m_bRecord = false;
  bool m_bCommunicating = false;
  bool m_bDdeContinue = false;
  int m_bUnsaved = 0;  // -1 while a patrol page holds rows no save has taken
  // The DDE window's grid keeps rows that are in no file.
  bool m_bDdeRowsUnsaved = false;
  int m_nDdeRow = 0;  // 1 or less: the next hand-off is the header
  int m_bEnglish = 0;
  plat::res::Module m_hLangDll;  // loaded language pack, null when none
  std::uint8_t m_outBytes[4] = {};
  std::uint8_t m_rxBuf[kRxBufSize] = {};
};

extern CAppState g_appState;
