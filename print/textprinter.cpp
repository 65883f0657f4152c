/*
 * Gives one-off text printouts a small device-context layer over QPainter. CTextPrinter owns the
 * QPrinter chosen in the dialog and attaches it to its DC. StartDoc begins the painter, the caller
 * starts pages and draws text through the DC, and EndDoc ends or aborts the job and then releases
 * the printer. The DC converts logical coordinates and font heights from the current mapping mode
 * to device pixels, so SetMapMode has to come before SelectFont for the height to be read in that
 * mode.
 */
#include "print/textprinter.h"

#include "print/printtexts.h"
#include "link/appstate.h"
#include "platform/window/msgbox.h"
#include "print/printerchoice.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPrinter>

#include <cmath>

namespace {

constexpr double kUnitsPerInch = 100.0;  // hundredths of an inch
// The size of a font made with height 0, as a printer's default font.
constexpr double kDefaultFontInches = 10.0 / 72.0;
// The string holds 52 letters, which is why GetCharSize divides its width by 52 to get the average
// character width.
const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

// --- DC

void CTextPrinter::DC::Attach(QPaintDevice* device) {
  device_ = device;
  printer_ = dynamic_cast<QPrinter*>(device);
  mapMode_ = kMmText;
  fontChosen_ = false;
  // The kept font is realised again against the new device's resolution, and the position and page
  // count start over.
  realised_ = Realise(font_);
  pos_ = {};
  pagesStarted_ = 0;
}

QPaintDevice* CTextPrinter::DC::Detach() {
  if (painter_.isActive()) painter_.end();
  QPaintDevice* d = device_;
  device_ = nullptr;
  printer_ = nullptr;
  return d;
}

bool CTextPrinter::DC::Begin(const QString& docName) {
  if (!device_) return false;
  if (printer_) printer_->setDocName(docName);
  pagesStarted_ = 0;
  return painter_.begin(device_);
}

bool CTextPrinter::DC::End() { return painter_.isActive() && painter_.end(); }

void CTextPrinter::DC::Abort() {
  // Ending the painter of a printer whose job is aborted discards the job
  // instead of finishing it.
  if (printer_) printer_->abort();
  if (painter_.isActive()) painter_.end();
}

bool CTextPrinter::DC::StartPage() {
  if (!painter_.isActive()) return false;
  // The job starts on its first page; every later page is a new one.
  bool ok = pagesStarted_ == 0 || !printer_ || printer_->newPage();
  if (ok) ++pagesStarted_;
  return ok;
}

bool CTextPrinter::DC::EndPage() { return painter_.isActive(); }

void CTextPrinter::DC::SetMapMode(int mode) {
  // Any other mode is ignored and the current one is kept.
  if (mode != kMmText && mode != kMmLoEnglish) return;
  mapMode_ = mode;
}

double CTextPrinter::DC::DpiX() const { return device_ ? device_->logicalDpiX() : 96.0; }
double CTextPrinter::DC::DpiY() const { return device_ ? device_->logicalDpiY() : 96.0; }

QPointF CTextPrinter::DC::ToDevice(QPoint p) const {
  // Converts hundredths of an inch to pixels and flips y. For example, at 600 dpi the point (100,
  // -50) maps to (600, 300).
  if (mapMode_ == kMmLoEnglish) return {p.x() * DpiX() / kUnitsPerInch, -p.y() * DpiY() / kUnitsPerInch};
  return QPointF(p);
}

QFont CTextPrinter::DC::Realise(const Font& font) const {
  Font device = font;
  if (font.height == 0) {
    // A height of 0 becomes a 10-point height at the device's vertical dpi, for example -83 pixels
    // at 600 dpi.
    device.height = -int(std::lround(kDefaultFontInches * DpiY()));
  } else if (mapMode_ == kMmLoEnglish) {
    device.height = int(std::lround(font.height * DpiY() / kUnitsPerInch));
    // A nonzero height that rounds to 0 keeps its sign as 1 or -1. For example, height 1 at 40 dpi
    // gives 0.4, which rounds to 0 and so becomes 1.
    if (device.height == 0) device.height = font.height > 0 ? 1 : -1;
  }
  QFont f = plat::dlg::MakeFont(device);
  // The sharp variant of a face carries bitmaps for the screen's small
  // sizes; paper takes the outline face.
  QStringList families = f.families();
  for (QString& family : families)
    if (family.endsWith(QLatin1String(" Sharp"))) family.chop(6);
  f.setFamilies(families);
  return f;
}

void CTextPrinter::DC::SelectFont(const Font& font) {
  font_ = font;
  fontChosen_ = true;
  realised_ = Realise(font);
}

bool CTextPrinter::DC::TextOut(int x, int y, const QString& text) {
  if (!painter_.isActive()) return false;
  QPointF at = ToDevice({x, y});
  painter_.setFont(realised_);
  painter_.setPen(Qt::black);
  // drawText places text on its baseline, so the ascent is added to make (x, y) the top-left
  // corner.
  painter_.drawText(QPointF(at.x(), at.y() + QFontMetricsF(realised_, device_).ascent()), text);
  return true;
}

QSize CTextPrinter::DC::GetTextExtent(const QString& text) const {
  QFontMetricsF fm = device_ ? QFontMetricsF(realised_, device_) : QFontMetricsF(realised_);
  double w = fm.horizontalAdvance(text);
  double h = fm.height();
  if (mapMode_ == kMmLoEnglish) {
    // Converts pixels back to hundredths of an inch. The height stays positive here, unlike y
    // coordinates.
    w = w * kUnitsPerInch / DpiX();
    h = h * kUnitsPerInch / DpiY();
  }
  return {int(std::lround(w)), int(std::lround(h))};
}

QPoint CTextPrinter::DC::MoveTo(int x, int y) {
  QPoint old = pos_;
  pos_ = {x, y};
  return old;
}

int CTextPrinter::DC::HorzRes() const { return device_ ? device_->width() : 0; }
int CTextPrinter::DC::VertRes() const { return device_ ? device_->height() : 0; }

// --- CTextPrinter

CTextPrinter::CTextPrinter() = default;

CTextPrinter::~CTextPrinter() { Release(); }

bool CTextPrinter::SelectPrinter(QWidget* parent) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!ChoosePrinter(*printer, parent)) return false;
  Release();
  printer_ = std::move(printer);
  m_dc.Attach(printer_.get());
  return true;
}

bool CTextPrinter::StartDoc(const QString& name) {
  m_bDocStarted = m_dc.Begin(name);
  // The rectangle is recorded even when Begin failed; it is the device's full width and height in
  // pixels.
  m_info.m_rectDraw = QRect(0, 0, m_dc.HorzRes(), m_dc.VertRes());
  return m_bDocStarted;
}

QSize CTextPrinter::GetCharSize() const {
  QSize extent = m_dc.GetTextExtent(QString::fromLatin1(kAlphabet));
  return {extent.width() / 52, extent.height()};
}

void CTextPrinter::MoveToMargin(QPoint* out, int x, int y) {
  QSize ch = GetCharSize();
  QPoint p(x + 2 * ch.width(), y + 4 * ch.height());
  m_dc.MoveTo(p.x(), p.y());
  if (out) *out = p;
}

bool CTextPrinter::EndDoc(QWidget* parent) {
  bool printed = false;
  // A job that never started is aborted and counts as not printed, so the failure message is shown
  // for it too.
  if (m_bDocStarted) {
    printed = m_dc.End();
  } else {
    m_dc.Abort();
  }
  m_bDocStarted = false;
  Release();
  if (!printed) {
    plat::win::MessageBox(parent, Text(printtext::kPrintFailed));
  }
  return printed;
}

void CTextPrinter::Release() {
  m_dc.Detach();
  printer_.reset();
}
