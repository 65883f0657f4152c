#pragma once
// The preview window: shows the pages of a PageSource one at a time or several
// to a screen, at a percentage or fitted to the window, and says when the first
// page shown changes.

#include "platform/sheetview/pagesource.h"

#include <QAbstractScrollArea>

#include <memory>

namespace plat::sheetview {

// View types the preview understands; other numbers are ignored.
inline constexpr int kViewWholePage = 0;
inline constexpr int kViewPercent = 2;
inline constexpr int kViewFitWidth = 3;
inline constexpr int kViewFitHeight = 4;
inline constexpr int kViewMultiple = 5;

// The one zoom state callers use: toggle between the view type and 100%.
inline constexpr int kZoomToggle = 3;

class SheetPreview : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit SheetPreview(QWidget* parent = nullptr);

  // Shows another source (or none) from its first page.
  void SetSource(std::shared_ptr<const PageSource> source);
  // The same pages broken anew: keeps the current page where it still exists.
  void ReplaceSource(std::shared_ptr<const PageSource> source);

  int PageCount() const;
  int CurrentPage() const { return current_; }
  // Clamped to the pages there are.
  void SetCurrentPage(int page);
  int PagesPerScreen() const;

  int ViewType() const { return viewType_; }
  void SetViewType(int type);
  int ViewPercentage() const { return percent_; }
  void SetViewPercentage(int percent);
  void SetMultiCountH(int n);
  void SetMultiCountV(int n);
  int MultiCountH() const { return multiH_; }
  int MultiCountV() const { return multiV_; }
  void SetZoomState(int state);
  bool Zoomed() const { return zoomed_; }

  // Device pixels per point in the present layout.
  double Scale() const;

 signals:
  void PageChanged(int firstShown);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Layout {
    double scale = 1;
    int across = 1;
    int down = 1;
    QSize content;  // pixels, pages and gaps together
  };
  Layout ComputeLayout() const;
  void Relayout();
  void SetCurrentInternal(int page, bool forceSignal);

  std::shared_ptr<const PageSource> source_;
  int current_ = 1;
  int shownCount_ = 0;
  int viewType_ = kViewWholePage;
  int percent_ = 100;
  int multiH_ = 2;
  int multiV_ = 1;
  bool zoomed_ = false;
};

}  // namespace plat::sheetview
