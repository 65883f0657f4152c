#pragma once
// TPreview: a dialog's handle on a preview window. It shows the printed pages
// of the TSpread it is bound to and follows that sheet's changes.

#include "platform/sheetview/sheetpreview.h"

#include <QObject>
#include <QPointer>

#include <memory>

class TSpread;

namespace plat::sheetview {
class SheetPages;
}

class TPreview : public QObject {
  Q_OBJECT
 public:
  explicit TPreview(QObject* parent = nullptr);
  ~TPreview() override;

  // Puts the preview window into holder, filling it. Before that it exists
  // hidden, so the page calls work all the same.
  plat::sheetview::SheetPreview* Attach(QWidget* holder);
  plat::sheetview::SheetPreview* Preview() const { return preview_; }

  // Binds the preview to a grid (null: none). Binding the same grid again
  // breaks its pages anew and keeps the current page where it still exists.
  void PvSetGrid(TSpread* spread);
  int PvGetPageCurrent() const;
  void PvSetPageCurrent(int page);
  int PvGetPagesPerScreen() const;
  int PvGetPageCount() const;
  void PvSetPageViewType(int type);
  void PvSetPageViewPercentage(int percent);
  void PvSetPageMultiCntH(int count);
  void PvSetPageMultiCntV(int count);
  void PvSetZoomState(int state);

 signals:
  // The first page shown, or the number of pages, changed.
  void PageChanged(int firstShown);

 private:
  void ScheduleUpdate();
  void UpdatePages();

  QPointer<plat::sheetview::SheetPreview> preview_;
  QPointer<TSpread> spread_;
  std::shared_ptr<plat::sheetview::SheetPages> pages_;
  QList<QMetaObject::Connection> links_;
  bool updatePending_ = false;
};
