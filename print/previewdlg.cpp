/*
 * The print preview dialog: a one-row TSpread used as a button bar, above a TPreview showing the
 * grid's pages. Bar presses and page changes of the preview both go through WindowProc, which acts
 * on the bar column of the active cell. OnShowWindow builds everything in a set order. After each
 * page move, Next and Prev are kept in step with the position through EnableButton and
 * DisableButton. The globals g_nPreviewView and g_bPreviewShown are shared state: the second one
 * gates re-layout on resize and is cleared by OnClose and DestroyWindow.
 */
#include "print/previewdlg.h"

#include "print/printtexts.h"
#include "link/appstate.h"
#include "platform/resources/resources.h"
#include "platform/sheetview/buttonpictures.h"
#include "platform/sheetview/sheetgrid.h"
#include "platform/sheetview/sheetpreview.h"
#include "platform/text/text.h"
#include "platform/window/msgbox.h"
#include "print/filechoice.h"
#include "print/printerchoice.h"
#include "print/printsetupdlg.h"

#include <QPageLayout>
#include <QPixmap>
#include <QPrinter>

// Reset to kDefaultView each time the preview is shown.
int g_nPreviewView = CPreviewDlg::kDefaultView;
// True from OnShowWindow until close or destroy; resizes re-lay the dialog out only while it is
// set.
bool g_bPreviewShown = false;

namespace {

namespace sv = plat::sheetview;
using plat::sheet::ButtonType;

constexpr int kBarHeight = 30;
// Room the preview leaves below itself.
constexpr int kBottomGap = 50;
// Face of every button and background of the whole bar.
const QColor kFace(0xC0, 0xC0, 0xC0);
const QColor kGreyText(0x80, 0x80, 0x80);
const QColor kBlackText(0, 0, 0);
// The tip of a text longer than this many code page 936 bytes reads "Export".
constexpr int kTipMaxBytes = 5;
constexpr int kTipWidth = 40;

// The bar's pictures by name, as bitmaps of the resource module.
struct Picture {
  const char* name;
  int bitmap;
};
// Pictures are re-registered each time the bar is built. A bitmap that fails to load registers an
// empty pixmap under its name.
constexpr Picture kPictures[] = {
    {"RIGHT", 331}, {"RIGHTDIS", 332}, {"LEFT", 333},  {"LEFTDIS", 334},
    {"ZOOM", 335},  {"PRINT", 336},    {"SETUP", 337}, {"CLOSE", 338},
};

void RegisterPictures() {
  for (const Picture& p : kPictures) {
    auto image = plat::res::LoadBitmap(p.bitmap);
    sv::SetButtonPicture(QString::fromLatin1(p.name), image ? QPixmap::fromImage(*image) : QPixmap());
  }
}

struct ButtonDef {
  int col;
  LangPair text;
  const char* picture;
  int layout;
};
// Export has an empty picture name and so shows text only.
constexpr ButtonDef kButtons[] = {
    {CPreviewDlg::kColNext, {"下页", "Next"}, "RIGHT", plat::sheet::kButtonTextLeft},
    {CPreviewDlg::kColPrev, {"上页", "Prev"}, "LEFT", plat::sheet::kButtonPictureLeft},
    {CPreviewDlg::kColZoom, {"缩放", "Zoom"}, "ZOOM", plat::sheet::kButtonPictureLeft},
    {CPreviewDlg::kColPrint, {"打印", "Print"}, "PRINT", plat::sheet::kButtonPictureLeft},
    {CPreviewDlg::kColSetup, {"设置", "Setup"}, "SETUP", plat::sheet::kButtonPictureLeft},
    {CPreviewDlg::kColExport, {"导出(Txt)", "Export(Txt)"}, "", plat::sheet::kButtonPictureLeft},
    {CPreviewDlg::kColClose, {"关闭", "Close"}, "CLOSE", plat::sheet::kButtonPictureLeft},
};

// The pressed picture is the same as the normal one, so pressing a button does not change its
// picture.
ButtonType MakeButton(const QString& text, const QString& picture, int layout, int shadow, const QColor& textColour) {
  ButtonType b;
  b.text = text;
  b.picture = picture;
  b.pressedPicture = picture;
  b.layout = layout;
  b.shadow = shadow;
  b.face = kFace;
  b.textColour = textColour;
  return b;
}

// Next and Prev in their enabled or disabled look.
ButtonType PageButton(int kind, bool enabled) {
  const bool next = kind == CPreviewDlg::kKindNext;
  QString picture = QString::fromLatin1(next ? "RIGHT" : "LEFT");
  if (!enabled) picture += QLatin1String("DIS");
  return MakeButton(Text(next ? printtext::kNextPage : printtext::kPrevPage), picture,
                    next ? plat::sheet::kButtonTextLeft : plat::sheet::kButtonPictureLeft, 2,
                    enabled ? kBlackText : kGreyText);
}

}  // namespace

CPreviewDlg::CPreviewDlg(TSpread* grid, QWidget* parent) : Dialog(IDD, parent), grid_(grid) {
  // Both widgets' signals are funnelled into WindowProc, tagged with their control id and a code.
  connect(&m_bar, &TSpread::ButtonPressed, this, [this] { WindowProc(kIdBar, kCodeButtonPressed); });
  connect(&m_bar, &TSpread::TipRequested, this, &CPreviewDlg::OnTipText);
  connect(&m_preview, &TPreview::PageChanged, this, [this] { WindowProc(kIdPreview, kCodePageChanged); });
}

CPreviewDlg::~CPreviewDlg() = default;

void CPreviewDlg::DoDataExchange(plat::dlg::DataExchange& dx) {
  // Attaches the wrappers to the template's controls only when loading; saving has nothing to
  // exchange.
  if (dx.saving) return;
  m_preview.Attach(GetDlgItem(kIdPreview));
  m_bar.Attach(GetDlgItem(kIdBar));
}

bool CPreviewDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The template's size is only where a restored window starts: the
  // preview opens maximised and can be resized.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setWindowState(windowState() | Qt::WindowMaximized);
  return true;
}

// BuildButtonBar only gives Prev its grey look and leaves the cell unlocked; the DisableButton
// call below also locks it.
void CPreviewDlg::OnShowWindow(bool show) {
  if (!show) return;
  m_bar.SheetSetBool(plat::sheet::kOptionNoFocusFrame, true);
  m_preview.PvSetGrid(grid_);
  Layout();
  // The counter's cell exists once the bar is built.
  BuildButtonBar();
  UpdatePageText();
  DisableButton(kColPrev, kKindPrev);
  g_nPreviewView = kDefaultView;
  SetView(kDefaultView);
  // With one page or fewer Next starts disabled. Without a grid it stays enabled.
  if (grid_ && grid_->SheetGetPrintPageCount() <= 1) DisableButton(kColNext, kKindNext);
  if (m_bar.Grid()) m_bar.Grid()->setFocus();
  g_bPreviewShown = true;
}

void CPreviewDlg::Layout() {
  const int w = width();
  const int h = height();
  if (QWidget* bar = GetDlgItem(kIdBar)) bar->setGeometry(0, 0, w, kBarHeight);
  // For example, a window 600 high puts the preview at y 30 with height 550, ending 20 pixels
  // above the bottom. Windows under 50 high get a preview of height 0.
  if (QWidget* preview = GetDlgItem(kIdPreview)) preview->setGeometry(0, kBarHeight, w, std::max(0, h - kBottomGap));
}

void CPreviewDlg::resizeEvent(QResizeEvent* e) {
  Dialog::resizeEvent(e);
  // Resizes before OnShowWindow, or after close, leave the geometry as it is.
  if (g_bPreviewShown) Layout();
}

bool CPreviewDlg::DestroyWindow() {
  // A preview left by Escape or the close box is not laid out any more either.
  g_bPreviewShown = false;
  // Every destroy, including Escape and the close box, resets the app state's print sheet to 1.
  g_appState.m_nPrintSheet = 1;
  return Dialog::DestroyWindow();
}

void CPreviewDlg::BuildButtonBar() {
  RegisterPictures();
  TSpread& bar = m_bar;
  // The whole sheet is protected and locked first; the loop below unlocks only the button cells.
  bar.SheetSetBool(plat::sheet::kOptionProtect, true);
  bar.SheetSetLock(plat::sheet::kAll, plat::sheet::kAll, true);
  bar.SheetSetMaxRows(1);
  bar.SheetSetRowHeight(1, 15);
  bar.SheetSetMaxCols(kColPageCounter);
  // Every odd column up to the counter gets width 0.3. Export and the counter are set afterwards,
  // so their own widths win.
  for (int col = 1; col <= kColPageCounter; col += 2) bar.SheetSetColWidth(col, 0.3);
  bar.SheetSetColWidth(kColExport, 10);
  bar.SheetSetColWidth(kColPageCounter, 15);
  for (int option : {plat::sheet::kOptionColumnHeaders, plat::sheet::kOptionRowHeaders, plat::sheet::kOptionHScrollBar,
                     plat::sheet::kOptionVScrollBar})
    bar.SheetSetBool(option, false);
  bar.SheetSetBool(plat::sheet::kOptionNoSelection, true);
  bar.SheetSetColor(plat::sheet::kAll, plat::sheet::kAll, kFace, kBlackText);
  plat::sheet::Font font;
  font.face = QStringLiteral("MS Sans Serif");
  font.points = 8;  // 14 pixels from line to line at 96 dots per inch
  font.weight = 400;
  bar.SheetSetFont(plat::sheet::kAll, plat::sheet::kAll, font);

  for (const ButtonDef& b : kButtons) {
    bar.SheetSetLock(b.col, 1, false);
    const bool prev = b.col == kColPrev;
    // Prev starts disabled; Export is the flat one.
    bar.SheetSetCellType(b.col, 1,
                         MakeButton(Text(b.text), QString::fromLatin1(b.picture), b.layout,
                                    b.col == kColExport ? 1 : 2, prev ? kGreyText : kBlackText));
  }
  TextTip tip = bar.SheetGetTextTip();
  tip.status = 2;
  bar.SheetSetTextTip(tip);
  bar.SheetSetCursor(32, -1);
}

// Locking the cell, together with the grey button look, keeps a disabled page button from acting.
void CPreviewDlg::DisableButton(int col, int kind) {
  m_bar.SheetSetLock(col, 1, true);
  m_bar.SheetSetBool(0, true);
  m_bar.SheetSetCellType(col, 1, PageButton(kind, false));
}

void CPreviewDlg::EnableButton(int col, int kind) {
  m_bar.SheetSetLock(col, 1, false);
  m_bar.SheetSetBool(0, false);
  m_bar.SheetSetCellType(col, 1, PageButton(kind, true));
}

void CPreviewDlg::UpdatePageText() {
  // For example, page 3 of 7 passes "3" and "7" to the kPageOf text.
  const QString text = Text(printtext::kPageOf, {QString::number(m_preview.PvGetPageCurrent()),
                                                QString::number(m_preview.PvGetPageCount())});
  m_bar.SheetSetData(kColPageCounter, 1, text);
}

void CPreviewDlg::SetView(int index) {
  // Indexes 0 to 6 select a percentage, so index 2 is 100%. Index 7 fits the width, 8 the height
  // and 9 the whole page. From 10 on, several pages are shown at once: index 12 shows 2 across and
  // 2 down. Out-of-range indexes change nothing.
  static constexpr int kPercent[] = {200, 150, 100, 75, 50, 25, 10};
  if (index < 0 || index >= kViewCount) return;
  if (index <= 6) {
    m_preview.PvSetPageViewType(sv::kViewPercent);
    m_preview.PvSetPageViewPercentage(kPercent[index]);
    return;
  }
  switch (index) {
    case 7:
      m_preview.PvSetPageViewType(sv::kViewFitWidth);
      return;
    case 8:
      m_preview.PvSetPageViewType(sv::kViewFitHeight);
      return;
    case 9:
      m_preview.PvSetPageViewType(sv::kViewWholePage);
      return;
    default:
      break;
  }
  // Several pages: across x down.
  static constexpr int kAcross[] = {2, 3, 2, 3};
  static constexpr int kDown[] = {1, 1, 2, 2};
  m_preview.PvSetPageViewType(sv::kViewMultiple);
  m_preview.PvSetPageMultiCntH(kAcross[index - 10]);
  m_preview.PvSetPageMultiCntV(kDown[index - 10]);
}

// True once the first page shown is past count minus pages per screen. With 7 pages and 2 per
// screen: current 6 gives 5 < 6, so true; current 5 still leaves page 7 unseen, so false.
bool CPreviewDlg::AtLastScreen() const {
  return m_preview.PvGetPageCount() - m_preview.PvGetPagesPerScreen() < m_preview.PvGetPageCurrent();
}

// A page change from any source refreshes the counter. A bar press acts only when the active cell
// is a button cell.
void CPreviewDlg::WindowProc(int from, int code) {
  if (code == kCodePageChanged) {
    UpdatePageText();
    return;
  }
  if (from != kIdBar || code != kCodeButtonPressed) return;
  plat::sheet::CellPos cell = m_bar.SheetGetActiveCell();
  if (m_bar.SheetGetCellType(cell.col, cell.row) != int(plat::sheet::CellKind::kButton)) return;
  switch (cell.col) {
    case kColNext:
      OnNext();
      break;
    case kColPrev:
      OnPrev();
      break;
    case kColZoom:
      m_preview.PvSetZoomState(sv::kZoomToggle);
      break;
    case kColPrint:
      OnPrint();
      break;
    case kColSetup:
      OnSetup();
      break;
    case kColExport:
      OnExport();
      break;
    case kColClose:
      OnClose();
      break;
    default:
      break;
  }
}

void CPreviewDlg::OnNext() {
  // Steps a whole screen forward, for example from 1 to 5 at 4 pages per screen. Both buttons are
  // enabled first, then Next is disabled again if this is the last screen.
  m_preview.PvSetPageCurrent(m_preview.PvGetPageCurrent() + m_preview.PvGetPagesPerScreen());
  EnableButton(kColNext, kKindNext);
  EnableButton(kColPrev, kKindPrev);
  if (AtLastScreen()) DisableButton(kColNext, kKindNext);
}

void CPreviewDlg::OnPrev() {
  const int first = m_preview.PvGetPageCurrent();
  if (first > 1) {
    // Clamped to page 1: from page 3 at 4 pages per screen, it goes to 1.
    m_preview.PvSetPageCurrent(std::max(1, first - m_preview.PvGetPagesPerScreen()));
    EnableButton(kColNext, kKindNext);
    EnableButton(kColPrev, kKindPrev);
  }
  // Checked even when nothing moved, so pressing Prev on page 1 disables it.
  if (m_preview.PvGetPageCurrent() == 1) DisableButton(kColPrev, kKindPrev);
}

void CPreviewDlg::OnPrint() {
  if (!grid_) return;
  // With no printer installed and none chosen in set-up, the operator picks
  // one now, a PDF file among them; Cancel prints nothing.
  QPrinter& printer = grid_->Printer();
  if (!PrinterHasDestination(printer)) {
    if (!ChoosePrinter(printer, this)) return;
    // The chosen printer's page size, in points, becomes the grid's paper.
    grid_->SetPaper(printer.pageLayout().pageSize().size(QPageSize::Point));
  }
  // What is printed is the sheet the preview shows.
  grid_->SheetSetSheet(grid_->SheetGetActiveSheet());
  // Printing starts at the preview's current page; failure only shows a message.
  if (!grid_->SheetPrint(QStringLiteral("tk"), m_preview.PvGetPageCurrent()))
    plat::win::MessageBox(this, Text(printtext::kPrintFailed));
}

void CPreviewDlg::OnSetup() {
  if (!grid_) return;
  CPrintSetupDlg setup(grid_, this);
  setup.DoModal();
  // Re-attaches the grid so the preview reflects whatever set-up changed. The counter and both
  // page buttons are then recomputed from the new page count.
  m_preview.PvSetGrid(grid_);
  UpdatePageText();
  if (AtLastScreen())
    DisableButton(kColNext, kKindNext);
  else
    EnableButton(kColNext, kKindNext);
  if (m_preview.PvGetPageCurrent() == 1) DisableButton(kColPrev, kKindPrev);
}

void CPreviewDlg::OnExport() {
  if (!grid_) return;
  FileDialogCall call;
  call.open = false;
  call.defaultExt = QStringLiteral("Txt");
  call.filter = QStringLiteral("TXT(*.txt)|*.txt||");
  call.overwritePrompt = true;
  auto path = ChooseFile(call, this);
  // A cancelled save dialog exports nothing and shows no message.
  if (!path) return;
  grid_->SheetSetSheet(grid_->SheetGetActiveSheet());
  if (grid_->SheetExportToTextFile(*path))
    plat::win::MessageBox(this, Text(printtext::kExportDone));
  else
    plat::win::MessageBox(this, Text(printtext::kExportFailed));
}

void CPreviewDlg::OnClose() {
  g_bPreviewShown = false;
  // The flag is cleared before the dialog ends, so no later resize lays it out.
  EndDialog(plat::dlg::kIdOk);
}

void CPreviewDlg::OnTipText(plat::sheetview::TipRequest* request) {
  // The tip stays hidden unless the cell holds an unlocked button, so disabled buttons get no tip.
  // Text longer than 5 bytes in code page 936 shows "Export" instead: "导出(Txt)" is 9 bytes and is
  // replaced, while "打印" is 4 bytes and is kept.
  request->show = false;
  const plat::sheet::ButtonType* button = m_bar.SheetGetButtonType(request->col, request->row);
  if (!button || m_bar.SheetIsCellLocked(request->col, request->row)) return;
  request->text = plat::text::Cp936Size(button->text) > kTipMaxBytes ? QStringLiteral("Export") : button->text;
  request->width = kTipWidth;
  request->show = true;
}
