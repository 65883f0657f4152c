#pragma once
// What the three-phase poll pages share: the 17 readings of command 0x34 (U,
// I, P and PF of phases A, B, C and the total, then the frequency), their
// record columns and their report rows.

#include "link/langtext.h"
#include "pages/common/pollpage.h"

#include <QString>

#include <array>
#include <vector>

namespace threephase {

inline constexpr int kReadings = 17;
inline constexpr int kFrequency = 16;  // its index among the readings

// How a meter's 0x34 reply is read and shown.
enum class Form {
  kShort,       // 52 bytes: U, I and P of each group; no PF, no frequency
  kFull,        // 72 bytes: U with two decimals
  kFullTenths,  // 72 bytes: U with one decimal
};

// The texts of the readings of the 0x34 reply in g_appState.m_rxBuf, in the
// order of the labels; empty where the form carries no reading.
std::array<QString, kReadings> Texts(Form form);

// Time, address, then the 17 readings.
const std::vector<LangPair>& Columns();

// Report rows 2 to 5, one group each: caption and value of U, I, P and PF
// side by side; the short form leaves PF out and spreads the three pairs.
// The full form adds the frequency in row 6.
std::vector<CPollPage::ReportCell> ReportCells(Form form);

}  // namespace threephase
