#pragma once
// The printed pages of a workbook's shown sheet: what the preview shows and
// what goes to the printer, drawn by one painter.

#include "platform/sheetview/pagesource.h"
#include "platform/sheetview/pagination.h"

#include <QPointer>

class QPrinter;

namespace plat::sheetview {

class SheetPages : public PageSource {
 public:
  explicit SheetPages(const plat::sheet::Workbook* book, QSizeF portraitPaper = DefaultPaper());


  int PageCount() const override { return layout_.Count(); }
  QSizeF PaperSize() const override { return layout_.paper; }
  void PaintPage(QPainter& painter, int page) const override;

 private:
  void Update();

  QPointer<const plat::sheet::Workbook> book_;
  QSizeF portrait_;
  int sheet_ = 1;
  PageLayout layout_;
};

// Paints page `page` (from 1) of a layout in points from the paper's corner.
void PaintSheetPage(QPainter& painter, const plat::sheet::Sheet& sheet, const PageLayout& layout, int page);

// Prints pages first..last (from 1, clamped) as one job named jobName. The
// printer takes the source's paper, without margins of its own. Returns
// false when the job could not start or a page could not be added, or when
// no page lies in the range.
bool PrintPages(const PageSource& source, QPrinter& printer, const QString& jobName, int first, int last);

}  // namespace plat::sheetview
