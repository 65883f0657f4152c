/*
 * Gives the three-phase poll pages the texts of the 0x34 reading, their record columns and their
 * report layout. Texts reads the reply's floats through g_appState.GetFloat and formats them with
 * sumformat; its output slots follow the order of sumid::poll3's kValues and kCaptions, which
 * ReportCells pairs up into cells. Columns is a fixed list that matches Texts' order after time
 * and address.
 */
#include "pages/sum/threephase.h"

#include "link/appstate.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumids.h"

namespace threephase {

using namespace sumid::poll3;

std::array<QString, kReadings> Texts(Form form) {
  std::array<QString, kReadings> out;
  // The short reply packs three floats a group, the full one four.
  const int perGroup = form == Form::kShort ? 3 : 4;
  for (int g = 0; g < 4; ++g) {
    // Floats are packed per group while the output keeps four slots a group: in the short form
    // group 2 starts at float 6 but still fills slots 8 to 10, and slot 11 (its PF) stays empty.
    const int at = perGroup * g;
    const float u = g_appState.GetFloat(at);
    out[4 * g] = form == Form::kFullTenths ? sumformat::VoltageTenths(u) : sumformat::Voltage(u);
    out[4 * g + 1] = sumformat::Current(g_appState.GetFloat(at + 1));
    out[4 * g + 2] = sumformat::Power(g_appState.GetFloat(at + 2));
    if (form != Form::kShort) out[4 * g + 3] = sumformat::PowerFactor(g_appState.GetFloat(at + 3));
  }
  // The frequency follows the four groups of four floats, so its float index equals its reading
  // index, 16.
  if (form != Form::kShort) out[kFrequency] = sumformat::Frequency(g_appState.GetFloat(kFrequency));
  return out;
}

const std::vector<LangPair>& Columns() {
  // Built once, on the first call.
  static const std::vector<LangPair> columns{
      {"时间", "Time"},  {"地址", "Addr"},        {"A相电压", "Ua"}, {"A相电流", "Ia"},
      {"A相功率", "Pa"}, {"A相功率因数", "Pf_a"}, {"B相电压", "Ub"}, {"B相电流", "Ib"},
      {"B相功率", "Pb"}, {"B相功率因数", "Pf_b"}, {"C相电压", "Uc"}, {"C相电流", "Ic"},
      {"C相功率", "Pc"}, {"C相功率因数", "Pf_c"}, {"Σ电压", "ΣU"},   {"Σ电流", "ΣI"},
      {"Σ功率", "ΣP"},   {"Σ功率因数", "ΣPf"},    {"Σ频率", "ΣF"}};
  return columns;
}

std::vector<CPollPage::ReportCell> ReportCells(Form form) {
  std::vector<CPollPage::ReportCell> cells;
  const int quantities = form == Form::kShort ? 3 : 4;
  // Three pairs spread over the eight columns with a gap between them.
  const int stride = form == Form::kShort ? 3 : 2;
  for (int g = 0; g < 4; ++g) {
    const int row = 2 + g;
    for (int q = 0; q < quantities; ++q) {
      const int k = 4 * g + q;
      // Caption then value of reading k: in the full form phase B's PF (k = 7) takes columns 7 and
      // 8 of row 3.
      cells.push_back({1 + stride * q, row, kCaptions[k]});
      cells.push_back({2 + stride * q, row, kValues[k]});
    }
  }
  if (form != Form::kShort) {
    cells.push_back({1, 6, kCaptions[kFrequency]});
    cells.push_back({2, 6, kValues[kFrequency]});
  }
  return cells;
}

}  // namespace threephase
