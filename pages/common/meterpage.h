#pragma once
// What every meter page shares whatever its wire protocol: the address edit
// and its spin, the title, the status texts and the link LED, the port, the
// page's items (check boxes in sending order), and the request sequence of
// one address. A sequence is a chain of steps, one request in flight at a
// time: the page names its steps, sends each step's frame through its
// protocol's rules and decodes its reply; the base waits, judges the reply
// with the rules, takes the reply notice or the reply time-out, moves to the
// next step and tells the page how the address went.
//
// Everything runs on the GUI thread. The send routine blocks for at most the
// reply wait; the reply notice is a posted timer message handled afterwards.
//
// A page may show its replies on the line (ShowsRepliesOnTheLine): a reply
// is judged, counted and decoded into the labels and the row at once, which
// draws nothing yet; the next request goes out, and what is drawn or handed
// on (status texts, LED, the address's record row and DDE hand-off) is done
// while the line carries that request. What is so put off is done in the
// order it was queued, and before the page returns to the event loop; only
// the poll page's end of an address may wait for the next address's first
// request, over the cycle's zero delay.

#include "controls/bannerlabel.h"
#include "controls/editex.h"
#include "link/framerules.h"
#include "platform/dialog/dialog.h"

#include <QString>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class CMeterPage : public plat::dlg::Dialog {
  Q_OBJECT
 public:
  // Controls every page template has.
  static constexpr int IDC_ADDR = 1002;
  static constexpr int IDC_MODEL_GROUP = 1011;
  static constexpr int IDC_ADDR_SPIN = 1012;
  static constexpr int IDC_ADDR_CAPTION = 1015;
  static constexpr int IDC_TITLE = 1022;

  ~CMeterPage() override;

  int m_nAddr;         // the address edit, 0 to 255
  int m_nCurAddr = 0;  // address of the sequence in flight
  int m_nStep;         // step in flight, or the page's first step
  CEditEx m_editAddr;
  CBannerLabel m_lblTitle;

  // The address spin's step: the shared address follows the edit, within 0..255.
  void OnDeltaposAddrSpin(plat::dlg::Notification& n);

  // True while a request of this page waits for its reply.
  bool IsRequestInFlight() const { return m_bInFlight; }

  // Every step a sequence of this page may have, in sending order, whatever
  // is ticked: the page's basic request (if it has one), then each item.
  virtual std::vector<int> AllSteps() const;
  // A reply taken without a line, so that the page's decoders can be tried
  // on any bytes: the step's frame to m_nCurAddr is built with the port
  // closed, so it goes nowhere but the rules know what was asked; then the
  // bytes are judged, decoded or reported as rejected, as if they had come
  // as the reply. The sequence does not go on. Ignored while the port is
  // open or a request is in flight, and for a step the page does not have.
  void TakeReplyOffline(int step, std::span<const std::uint8_t> reply);

 protected:
  static constexpr int kNoStep = INT_MIN;

  // rules: the page's protocol; it must outlive the page base (pages keep
  // their rules as a member and hand it over here). items: the check boxes
  // of the page's items in sending order.
  CMeterPage(CFrameRules& rules, const std::vector<int>& items);

  struct StepInfo {
    QString name;  // the item as the status texts name it
    int replyLen = 0;
    int waitMs = 1000;
  };

  // How an address's sequence ended.
  struct Outcome {
    bool timedOut = false;  // some step had no complete reply
    bool portLost = false;  // the port could not be reopened before a step, or a frame not written
    // Steps whose reply came and was rejected. Counted apart from the item
    // names the status texts collect, since an item may have no caption.
    int rejected = 0;
  };

  // What was queued when a step's wait ran out.
  struct Silence {
    unsigned queued = 0;             // bytes that came; 0 is a plain time-out
    std::optional<int> refusalCode;  // the protocol's refusal, when the bytes are one
  };

  // --- the page's steps and protocol
  virtual int NextStep(int after) const = 0;  // kNoStep after the last
  virtual StepInfo Step(int step) const = 0;
  // Sends the step's frame through the rules; false when nothing was sent.
  [[nodiscard]] virtual bool SendFrame(int step, int addr) = 0;
  // The rules' check; a page whose reply needs more overrides it.
  [[nodiscard]] virtual bool IsReplyGood(std::span<const std::uint8_t> reply, std::size_t expected) const {
    return m_rules.IsReplyGood(reply, expected);
  }
  virtual void Decode(int step) = 0;
  // A rejected or missing reply; pages that reset the step's labels do it here.
  virtual void OnStepFailed(int step) { (void)step; }
  // Whether the line is set up anew before each further step after a reply
  // (never after a time-out), as a close and open would leave it.
  virtual bool ReopenBeforeEachStep() const { return false; }
  // Whether the page shows a reply once its next request is on the line
  // rather than before that request goes out. Only for a page whose reports
  // of a step rest on nothing but the step and the address, and whose
  // sequence end is the poll page's own.
  virtual bool ShowsRepliesOnTheLine() const { return false; }
  // Whether Call (or Set) closes an open port and opens it anew, or takes an
  // open port as it is and opens it only when closed.
  virtual bool ReopenAtStart() const { return true; }
  // The parity the page's meters expect on the line: 0 none, 2 even.
  virtual int LineParity() const { return 0; }
  virtual void ReportRejected(int step) = 0;
  virtual void ReportTimedOut(int step, const Silence& silence) = 0;
  // After a time-out has been reported, before the next step.
  virtual void AfterTimeOut() {}
  // Before a reply taken offline: the page as a Call leaves it for the first
  // reply of an address (what a Call does short of the line).
  virtual void PrepareOfflineReply() {}
  virtual void OnSequenceEnd(const Outcome& outcome) = 0;

  // --- the page's items
  int ItemCount() const { return static_cast<int>(m_items.size()); }
  int ItemBox(int index) const { return m_items[static_cast<std::size_t>(index)]; }
  // The index of a check box among the items, or -1.
  int ItemIndex(int checkId) const;
  bool IsItemTicked(int index) const;
  // The first ticked item after `after` (-1: from the first), or kNoStep.
  int NextTickedItem(int after) const;

  // --- the sequence
  // Sends the step's frame to m_nCurAddr and arms the reply wait; when the
  // frame cannot be written the sequence ends at once as a lost port.
  void SendStep(int step);
  void OnTimer(int id) override;
  // Timer ids other than the reply notice and the reply wait.
  virtual void OnOtherTimer(int id) { (void)id; }

  // What the operator is to see of the address in flight: done at once, or,
  // on a page that shows its replies on the line, queued until the next
  // request is written or the page is about to return to the event loop.
  // It runs with m_nCurAddr at the address it was queued for.
  void Later(std::function<void()> work);
  // Does whatever is queued, in order.
  void ShowPending();

  // --- shared helpers
  bool OnInitDialog() override;
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  void OnShowWindow(bool show) override;

  static bool English();
  // The link state and the main window's LED, redrawn before this returns.
  static void SetLinkState(int state);
  static void Report(const QString& text) { Report(text, text); }
  // The status bar's information pane and its tip, drawn at once.
  static void Report(const QString& pane, const QString& tip);
  static void TellMainWindow(int command);
  // Closes the port when open and opens it at the chosen port and baud rate.
  [[nodiscard]] bool ReopenPort();
  // Between the steps of a sequence: the line as ReopenPort leaves it, at the
  // chosen port, rate and parity with nothing queued, but the device and its
  // locks kept; they are let go when the sequence ends.
  [[nodiscard]] bool RenewPort();
  // The port for the first request of a Call or Set, as ReopenAtStart says.
  [[nodiscard]] bool OpenPortForStart();
  // Closes the port unless another page has taken it meanwhile.
  void ClosePort();
  bool OwnsPort() const;
  void StyleTitle(int size);
  // Light text on black in "MS Sans Serif" of this height and weight.
  void StyleAddressEdit(int height = -17, int weight = 700);
  // The local time as strftime formats it; empty when it cannot be had.
  static QString LocalTime(const char* format);
  // Escape cancels nothing on a page: button 2 of some pages starts a read
  // or prints, and a key must not do that behind the operator's back.
  void keyPressEvent(QKeyEvent* e) override;

  CFrameRules& m_rules;
  // The address edit's spin (a few templates have it under another id).
  int m_idAddrSpin = IDC_ADDR_SPIN;

 private:
  void OnReplyReady();
  // The n bytes in g_appState.m_rxBuf as the reply of the step in flight.
  void JudgeReply(unsigned n);
  void OnReplyTimeout();
  void Continue(bool afterReply);
  void EndSequence(bool portLost);

  struct Pending {
    int addr;
    std::function<void()> work;
  };

  const std::vector<int>& m_items;
  std::deque<Pending> m_pending;
  bool m_bInFlight = false;
  bool m_bTimedOut = false;
  int m_nRejected = 0;
};
