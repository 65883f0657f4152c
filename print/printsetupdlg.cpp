/*
 * Edits the bound grid's print options. OnShowWindow fills the edits and radio buttons from the
 * sheet's options and the shared preview view. OnOK reads them back, clamps margins and page
 * numbers, and stores them in the sheet and in the shared view index. OnPrinter swaps the printer
 * and the paper the pages break on. The dialog keeps nothing but its two pointers, so every show
 * starts from what the sheet holds.
 */
#include "print/printsetupdlg.h"

#include "link/appstate.h"
#include "platform/text/text.h"
#include "print/previewdlg.h"
#include "print/printerchoice.h"

#include <QComboBox>
#include <QPageLayout>
#include <QPrinter>

#include <climits>
#include <cstdlib>

namespace {

constexpr int kMarginChars = 9;
constexpr double kPointsPerInch = 72.0;
// However wide the margins are typed, this much of the paper stays to print on.
constexpr double kMinBodyInches = 1.0;

// Each of two opposite margins may take half of what is left after one inch of body. For example,
// 8.5 in paper gives (8.5 - 1) / 2 = 3.75 in, and paper narrower than one inch gives 0.
double MaxMargin(double sideInches) { return std::max(0.0, (sideInches - kMinBodyInches) / 2); }

}  // namespace

CPrintSetupDlg::CPrintSetupDlg(TSpread* grid, CPreviewDlg* preview)
    : Dialog(IDD, preview), grid_(grid), preview_(preview) {}

CPrintSetupDlg::~CPrintSetupDlg() = default;

const plat::dlg::MessageMap& CPrintSetupDlg::GetMessageMap() const {
  using M = plat::dlg::Map<CPrintSetupDlg>;
  static const plat::dlg::MessageMap map{
      M::Clicked(kIdPrinter, &CPrintSetupDlg::OnPrinter),
  };
  return map;
}

double CPrintSetupDlg::ReadMargin(const QString& text) {
  return plat::text::ReadLeadingDecimal(QStringView(text).left(kMarginChars));
}

int CPrintSetupDlg::ReadPage(const QString& text) {
  const QByteArray digits = text.trimmed().toLatin1();
  // strtol stops at the first non-digit and gives 0 when there are no digits. Clamping to int
  // keeps a number beyond int from wrapping, so "99999999999" becomes INT_MAX.
  long v = std::strtol(digits.constData(), nullptr, 10);
  return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

void CPrintSetupDlg::OnShowWindow(bool show) {
  if (!show || !grid_) return;
  const plat::sheet::PrintOptions o = grid_->SheetGetPrintOptions();
  SetDlgItemText(kIdLeft, QString::number(o.left, 'g', 4));
  SetDlgItemText(kIdRight, QString::number(o.right, 'g', 4));
  SetDlgItemText(kIdTop, QString::number(o.top, 'g', 4));
  SetDlgItemText(kIdBottom, QString::number(o.bottom, 'g', 4));
  // The page range edits start at 1 to 1 on every show rather than showing the sheet's stored from
  // and to.
  SetDlgItemText(kIdFrom, QStringLiteral("1"));
  SetDlgItemText(kIdTo, QStringLiteral("1"));
  CheckRadioButton(kIdPortrait, kIdLandscape, o.orientation == plat::sheet::kLandscape ? kIdLandscape : kIdPortrait);
  CheckRadioButton(kIdAll, kIdRange, kIdAll);
  if (auto* views = DlgItem<QComboBox>(kIdView)) views->setCurrentIndex(g_nPreviewView);
}

void CPrintSetupDlg::OnOK() {
  if (!grid_) {
    EndDialog(plat::dlg::kIdOk);
    return;
  }
  plat::sheet::PrintOptions o = grid_->SheetGetPrintOptions();
  auto* views = DlgItem<QComboBox>(kIdView);
  // Without the combo box the current shared view is kept, and SetView below is handed that same
  // view.
  const int view = views ? views->currentIndex() : g_nPreviewView;
  if (preview_) preview_->SetView(view);

  o.orientation = IsDlgButtonChecked(kIdLandscape) ? plat::sheet::kLandscape : plat::sheet::kPortrait;
  g_appState.m_nPrintOrientation = o.orientation;

  // Margins never go below 0 nor eat the whole paper.
  QSizeF paper = grid_->Paper() / kPointsPerInch;
  // The paper is held in portrait, so swapping width and height makes the left and right limits
  // come from the long side in landscape.
  if (o.orientation == plat::sheet::kLandscape) paper.transpose();
  const double maxLeftRight = MaxMargin(paper.width());
  const double maxTopBottom = MaxMargin(paper.height());
  o.left = std::clamp(ReadMargin(GetDlgItemText(kIdLeft)), 0.0, maxLeftRight);
  o.top = std::clamp(ReadMargin(GetDlgItemText(kIdTop)), 0.0, maxTopBottom);
  o.right = std::clamp(ReadMargin(GetDlgItemText(kIdRight)), 0.0, maxLeftRight);
  o.bottom = std::clamp(ReadMargin(GetDlgItemText(kIdBottom)), 0.0, maxTopBottom);

  if (IsDlgButtonChecked(kIdAll)) {
    o.range = plat::sheet::kPrintAll;
  } else if (IsDlgButtonChecked(kIdCurrentPage)) {
    o.range = plat::sheet::kPrintCurrentPage;
  } else {
    o.range = plat::sheet::kPrintPages;
    o.from = std::max(1, ReadPage(GetDlgItemText(kIdFrom)));
    // to is raised to from when it is smaller, so a range typed backwards, such as 5 to 2, prints
    // page 5 only.
    o.to = std::max(o.from, ReadPage(GetDlgItemText(kIdTo)));
  }
  grid_->SheetSetPrintOptions(o);
  if (view >= 0 && view < CPreviewDlg::kViewCount) g_nPreviewView = view;
  EndDialog(plat::dlg::kIdOk);
}

void CPrintSetupDlg::OnPrinter() {
  if (!grid_) return;
  QPrinter& printer = grid_->Printer();
  // A cancelled dialog leaves the paper as it was.
  if (!ChoosePrinter(printer, this)) return;
  // The pages break on the chosen printer's paper from now on, and the
  // preview prints on that printer.
  grid_->SetPaper(printer.pageLayout().pageSize().size(QPageSize::Point));
}
