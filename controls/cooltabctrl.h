#pragma once
// The owner-drawn tab control that holds the model tree and the meter pages.
// A page is a window handed over by the caller or a dialog the control makes
// itself from a runtime class and a template id. While a poll cycle or patrol
// runs, the control refuses to change pages; the main window hears of every
// change and every refusal (ID_PAGE_CHANGED).

#include "controls/pageitem.h"

#include <QFont>
#include <QWidget>

#include <memory>
#include <vector>

namespace plat::dlg {
struct RuntimeClass;
}

class CCoolTabCtrl : public QWidget {
  Q_OBJECT

 public:
  static constexpr unsigned CTS_TOP = 1;
  static constexpr unsigned CTS_BOTTOM = 2;
  static constexpr int kTabBand = 23;

  explicit CCoolTabCtrl(QWidget* parent = nullptr);
  ~CCoolTabCtrl() override;

  // The low four bits of style are the tab style (0: CTS_TOP).
  bool Create(unsigned style, const QRect& rect, QWidget* parent, int id);
  // A page the caller keeps: the control never deletes it.
  void AddPage(QWidget* window, const QString& title, int iconId);
  // A page the control makes and owns: an object of the class created from the
  // template. False, and nothing added, when either step fails.
  bool AddPage(const plat::dlg::RuntimeClass* cls, int templateId, const QString& title, int iconId);
  void SetActivePage(int i);
  CPageItem* GetPage(int i) const;
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  int GetActivePage() const { return m_nActivePage; }
  void Update();
  // The record stays; only the window goes.
  void DestroyPageWindow(int i);
  // The model switch's clean-up: every page window destroyed, last first, the
  // owned page objects deleted, the list emptied, the active index back to 0.
  void RemoveAllPages();
  QRect GetPageRect() const;
  void Layout();

  int m_nActivePage = -1;
  std::vector<std::unique_ptr<CPageItem>> m_pages;
  QFont m_font;
  unsigned m_nStyle = CTS_BOTTOM;
  int m_nBorder = 1;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QRect InnerPageRect() const;
  void DrawFrame(QPainter& p) const;
};
