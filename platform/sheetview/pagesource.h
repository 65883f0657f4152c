#pragma once
// What a preview shows and a printer prints: a run of equally sized pages that
// draw themselves in points from the paper's top-left corner.

#include <QSizeF>

class QPainter;

namespace plat::sheetview {

class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual int PageCount() const = 0;
  // Paper size in points, already turned for the orientation.
  virtual QSizeF PaperSize() const = 0;
  // page counts from 1.
  virtual void PaintPage(QPainter& painter, int page) const = 0;
};

}  // namespace plat::sheetview
