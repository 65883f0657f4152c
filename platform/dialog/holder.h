#pragma once
// A placeholder in a dialog for a window that others make: the spreadsheet
// grid, the print preview, a chart. It keeps the template's place and id;
// the content put into it fills it and follows its size.

#include <QPointer>
#include <QWidget>

namespace plat::dlg {

class Holder : public QWidget {
  Q_OBJECT
 public:
  explicit Holder(QWidget* parent = nullptr);
  // Takes the widget as a child filling the holder; a previous content is
  // detached and handed back (null when there was none) for the caller to keep or delete.
  QWidget* SetContent(QWidget* content);
  QWidget* Content() const { return content_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QPointer<QWidget> content_;
};

}  // namespace plat::dlg
