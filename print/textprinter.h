#pragma once
// Plain text lines on one printed page, without the spreadsheet print path:
// the Modbus poll pages print their readings with it. The object lives on
// the caller's stack for one printout:
//
//   CTextPrinter tp;
//   if (tp.SelectPrinter(this)) {
//     tp.StartDoc(g_appState.m_strModel);
//     tp.m_dc.StartPage();
//     tp.m_dc.SetMapMode(CTextPrinter::kMmLoEnglish);
//     QPoint at;
//     tp.MoveToMargin(&at, 0, 0);
//     tp.m_font.face = QStringLiteral("宋体");
//     tp.m_font.height = 20;
//     tp.m_dc.SelectFont(tp.m_font);
//     tp.m_dc.TextOut(333, -50, title);
//     tp.m_dc.EndPage();
//     tp.EndDoc(this);
//   }

#include "platform/dialog/font.h"

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QPaintDevice;
class QPrinter;
class QWidget;

class CTextPrinter {
 public:
  // Mapping modes: device pixels with y down, or hundredths of an inch with
  // y up from the top-left corner of the printable area (y is negative on
  // the page).
  static constexpr int kMmText = 1;
  static constexpr int kMmLoEnglish = 2;

  // A font as the pages make it; its height is in logical units of the
  // mapping in force when the font is selected.
  using Font = plat::dlg::LogFont;

  // The printer's drawing surface, used directly by the caller between
  // StartDoc and EndDoc. Drawing before the job has started draws nothing.
  class DC {
   public:
    DC() = default;
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // The device is not owned. A printer is driven as a print job; any other
    // paint device is simply painted on.
    void Attach(QPaintDevice* device);
    QPaintDevice* Detach();
    QPaintDevice* Device() const { return device_; }
    bool IsPrinting() const { return painter_.isActive(); }

    bool StartPage();
    bool EndPage();
    void SetMapMode(int mode);
    int GetMapMode() const { return mapMode_; }
    // Realised at the present mapping, as a device context does it.
    void SelectFont(const Font& font);
    QFont CurrentFont() const { return realised_; }
    // (x, y) is the top-left corner of the text.
    bool TextOut(int x, int y, const QString& text);
    // Width and height of the text in the current font, in logical units.
    QSize GetTextExtent(const QString& text) const;
    // Returns the previous position.
    QPoint MoveTo(int x, int y);
    QPoint GetCurrentPosition() const { return pos_; }
    // Printable area in device pixels.
    int HorzRes() const;
    int VertRes() const;

   private:
    friend class CTextPrinter;
    bool Begin(const QString& docName);
    bool End();
    void Abort();
    double DpiX() const;
    double DpiY() const;
    QPointF ToDevice(QPoint logical) const;
    QFont Realise(const Font& font) const;

    QPaintDevice* device_ = nullptr;
    QPrinter* printer_ = nullptr;  // the device, when it is a printer
    QPainter painter_;
    int mapMode_ = kMmText;
    Font font_{};
    QFont realised_;
    bool fontChosen_ = false;
    QPoint pos_;
    int pagesStarted_ = 0;
  };

  struct PrintInfo {
    QRect m_rectDraw;  // the printable area after StartDoc, device pixels
  };

  CTextPrinter();
  virtual ~CTextPrinter();
  CTextPrinter(const CTextPrinter&) = delete;
  CTextPrinter& operator=(const CTextPrinter&) = delete;

  // The system print dialog (see printerchoice.h); on OK the chosen printer
  // becomes m_dc's device. False on Cancel.
  bool SelectPrinter(QWidget* parent = nullptr);
  // Starts the print job named name; the result is also kept in m_bDocStarted.
  bool StartDoc(const QString& name);
  // Average character width and the line height, in logical units of the
  // current font and mapping.
  QSize GetCharSize() const;
  // Moves to (x + 2 character widths, y + 4 character heights).
  void MoveToMargin(QPoint* out, int x, int y);
  // Ends the job, or aborts it when it never started. A job that failed is
  // reported to the operator ("打印失败！"); returns whether it printed.
  bool EndDoc(QWidget* parent = nullptr);
  // Gives up the printer; drawing afterwards does nothing.
  void Release();

  Font m_font;
  DC m_dc;
  PrintInfo m_info;
  bool m_bDocStarted = false;

 private:
  std::unique_ptr<QPrinter> printer_;
};
