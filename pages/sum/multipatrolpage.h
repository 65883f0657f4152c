#pragma once
// The multi-address patrol (template 212): every address from the start
// address to the maximum address in turn, round after round. The grid has
// one of two forms, told apart by its number of sheets alone:
//
// - per address ("生成"): a sheet named after each address of the range;
//   each round fills one row of every sheet, and a reply goes to the sheet
//   named by its address whatever the range is now;
// - one sheet ("清除", and as the page opens): every reply takes a row of its
//   own, the last column says which address it came from, and one empty row
//   parts two rounds.
//
// mxj and mxj1 differ only in their family's request and columns; both keep
// their grid template in "mxj.mod".

#include "pages/sum/patrolpage.h"

#include <QStringList>

#include <vector>

class CMultiPatrolPage : public CPatrolPage {
  Q_OBJECT
 public:
  static constexpr int IDC_START = 1038;
  static constexpr int IDC_START_SPIN = 1039;
  static constexpr int ID_GENERATE = 1154;
  static constexpr int ID_CLEAR = 1155;
  static constexpr int ID_EXPORT_EXCEL = 7;
  static constexpr char kTemplateFile[] = "mxj.mod";
  // The template's captions stand in this column of its first sheet.
  static constexpr int kCaptionColumn = 11;

  struct Layout {
    const PatrolFamily& family;
    int columns;          // the last one takes the address and time or the failure
    double columnWidth;   // characters
    int captionRow;       // template cell (11, captionRow + c) names column c
    QStringList cleared;  // the captions "清除" writes; empty: the template's
  };

  ~CMultiPatrolPage() override;

  int m_nStartAddr = 1;

  void OnGenerate();
  void OnClear();
  void OnExportExcel();

  // The sheet the replies of an address go to; 0 when the generated sheets
  // have none for it.
  int SheetOfAddress(int addr) const;
  bool IsPerAddressForm() const;

 protected:
  explicit CMultiPatrolPage(const Layout& layout);

  bool OnInitDialog() override;
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  const plat::dlg::MessageMap& GetMessageMap() const override;

  std::optional<int> PrepareStart() override;
  void NextAddress() override;
  void ShowSheetOfAddress() override;
  QString TimeText() const override;
  void AfterRow() override;
  bool RowsFull() const override;
  void OnPatrolStarts() override;
  void OnPatrolStopped() override;
  void EnableOutput(bool enable) override;

 private:
  // The template's grid, with its one sheet not named after any address.
  void LoadTemplateSheet();
  QStringList TemplateCaptions() const;
  // Widths, captions and counts of the addressed sheet.
  void ShapeSheet(const QStringList& captions);
  void EnableRange(bool enable, bool generate);
  // The addresses a patrol of the range asks: start to maximum, or the start
  // alone when it lies above the maximum.
  std::vector<int> RangeAddresses() const;

  const Layout& m_layout;
  // The grid's sheets are the ones "生成" named after their addresses.
  bool m_bSheetsByAddress = false;
};
