/*
 * Parses a dialog template from XML into a DialogTemplate, and lays a language's text overlay over
 * an existing template. The kKinds table turns element names into control kinds, and the kFlags
 * table turns flag words into bool members. ReadControl fills one ControlTemplate from an
 * element's attributes and its nested <item> children. Errors keeps the first message and a failed
 * mark: parsing goes on through the rest of an element's attributes, but any error discards the
 * whole result. ApplyTextOverlay edits a copy and writes it back only when nothing failed.
 */
#include "platform/resources/templates.h"

#include <QXmlStreamReader>

#include <array>
#include <utility>

namespace plat::res {

namespace {

struct KindEntry {
  ControlKind kind;
  const char* name;
};

// Serves both directions: element name to kind while parsing, and kind to name in KindName. A kind
// with no row here can be neither parsed nor named.
constexpr std::array<KindEntry, 16> kKinds{{
    {ControlKind::Static, "static"},
    {ControlKind::GroupBox, "group"},
    {ControlKind::PushButton, "button"},
    {ControlKind::CheckBox, "check"},
    {ControlKind::RadioButton, "radio"},
    {ControlKind::Edit, "edit"},
    {ControlKind::DropList, "droplist"},
    {ControlKind::DropDown, "combo"},
    {ControlKind::Spin, "spin"},
    {ControlKind::ListBox, "list"},
    {ControlKind::Tree, "tree"},
    {ControlKind::Grid, "grid"},
    {ControlKind::Preview, "preview"},
    {ControlKind::Chart, "chart"},
    {ControlKind::Picture, "picture"},
    {ControlKind::Slider, "slider"},
}};

struct FlagEntry {
  const char* name;
  bool ControlTemplate::*member;
};

// Each row points at a bool member of ControlTemplate, so c.*(e.member) = true sets that member. A
// new flag needs only a member and a row here.
constexpr std::array<FlagEntry, 14> kFlags{{
    {"hidden", &ControlTemplate::hidden},
    {"disabled", &ControlTemplate::disabled},
    {"group", &ControlTemplate::group},
    {"password", &ControlTemplate::password},
    {"readonly", &ControlTemplate::readOnly},
    {"notify", &ControlTemplate::notify},
    {"default", &ControlTemplate::defaultButton},
    {"sort", &ControlTemplate::sort},
    {"lefttext", &ControlTemplate::leftText},
    {"sunken", &ControlTemplate::sunken},
    {"border", &ControlTemplate::border},
    {"vertical", &ControlTemplate::vertical},
    {"alignright", &ControlTemplate::alignRight},
    {"tristate", &ControlTemplate::tristate},
}};

// Collects the first error; later ones are consequences.
struct Errors {
  // May be null, since both public functions default error to nullptr; then only failed is kept.
  QString* out;
  bool failed = false;
  void Set(const QString& e) {
    if (!failed && out) *out = e;
    failed = true;
  }
};

// Blanks around the number are allowed: " 12 " gives 12, while "12a" or an empty view gives
// nothing.
std::optional<int> ToInt(QStringView s) {
  bool ok = false;
  int v = s.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

// The part count must match exactly: "10,30,30" fails for count 4. Each part is trimmed, so "10,
// 30, 30, 10" passes.
std::optional<std::vector<int>> IntList(QStringView s, qsizetype count) {
  auto parts = s.split(u',');
  if (parts.size() != count) return std::nullopt;
  std::vector<int> v;
  for (auto p : parts) {
    auto i = ToInt(p);
    if (!i) return std::nullopt;
    v.push_back(*i);
  }
  return v;
}

QString Where(const QXmlStreamReader& r) { return QStringLiteral("line %1: ").arg(r.lineNumber()); }

// Reads children up to the parent's end element, which it also consumes, so the caller's next
// readNextStartElement sees the next sibling. A child other than <item> records an error and stops
// early.
void ReadItems(QXmlStreamReader& r, QStringList& items, Errors& err) {
  while (r.readNextStartElement()) {
    if (r.name() != u"item") {
      err.Set(Where(r) + QStringLiteral("unexpected <%1>").arg(r.name()));
      return;
    }
    items << r.readElementText();
  }
}

// The kind comes from the element name the caller matched. Every attribute is still looked at
// after an error, but only the first message is kept.
void ReadControl(QXmlStreamReader& r, ControlKind kind, DialogTemplate& t, Errors& err) {
  ControlTemplate c;
  c.kind = kind;
  bool haveRect = false;
  for (const auto& a : r.attributes()) {
    const auto n = a.name();
    const auto v = a.value();
    if (n == u"id") {
      auto i = ToInt(v);
      if (!i) err.Set(Where(r) + QStringLiteral("bad id"));
      // A bad id falls back to -1; the template is discarded anyway because err has failed.
      c.id = i.value_or(-1);
    } else if (n == u"at") {
      auto l = IntList(v, 4);
      if (!l)
        err.Set(Where(r) + QStringLiteral("at needs x,y,w,h"));
      else
        c.rect = QRect((*l)[0], (*l)[1], (*l)[2], (*l)[3]);
      // Set even when the value is malformed, so only the format error is reported, not a second
      // "control without at=".
      haveRect = true;
    } else if (n == u"text") {
      c.text = v.toString();
    } else if (n == u"flags") {
      for (auto f : v.split(u' ', Qt::SkipEmptyParts)) {
        bool known = false;
        for (const auto& e : kFlags) {
          if (f == QLatin1String(e.name)) {
            c.*(e.member) = true;
            known = true;
          }
        }
        if (!known) err.Set(Where(r) + QStringLiteral("unknown flag '%1'").arg(f));
      }
    } else if (n == u"align") {
      if (v == u"left")
        c.align = Qt::AlignLeft;
      else if (v == u"center")
        c.align = Qt::AlignHCenter;
      else if (v == u"right")
        c.align = Qt::AlignRight;
      else
        err.Set(Where(r) + QStringLiteral("align is left, center or right"));
    } else if (n == u"buddy") {
      auto i = ToInt(v);
      if (!i) err.Set(Where(r) + QStringLiteral("bad buddy"));
      c.buddy = i.value_or(0);
    } else if (n == u"range") {
      auto l = IntList(v, 2);
      if (!l)
        err.Set(Where(r) + QStringLiteral("range needs lower,upper"));
      else
        c.range = std::make_pair((*l)[0], (*l)[1]);
    } else if (n == u"icon" || n == u"bitmap") {
      auto i = ToInt(v);
      if (!i) err.Set(Where(r) + QStringLiteral("bad image id"));
      c.image = i.value_or(0);
      c.imageIsBitmap = n == u"bitmap";
    } else {
      err.Set(Where(r) + QStringLiteral("unknown attribute '%1'").arg(n));
    }
  }
  // at= is the only required attribute; every other field keeps its default.
  if (!haveRect) err.Set(Where(r) + QStringLiteral("control without at="));
  ReadItems(r, c.items, err);
  t.controls.push_back(std::move(c));
}

}  // namespace

// Returns an empty string for a kind that has no row in kKinds.
QString KindName(ControlKind k) {
  for (const auto& e : kKinds)
    if (e.kind == k) return QLatin1String(e.name);
  return {};
}

// Returns the first control with that id, so Find(-1) yields the first unaddressed label. The
// pointer lives only as long as controls is unchanged.
const ControlTemplate* DialogTemplate::Find(int controlId) const {
  for (const auto& c : controls)
    if (c.id == controlId) return &c;
  return nullptr;
}

std::optional<DialogTemplate> ParseDialogTemplate(const QByteArray& xml, QString* error) {
  Errors err{error};
  QXmlStreamReader r(xml);
  DialogTemplate t;
  // The first element must be <dialog>; anything before it, or no element at all, fails.
  if (!r.readNextStartElement() || r.name() != u"dialog") {
    err.Set(QStringLiteral("no <dialog> element"));
    return std::nullopt;
  }
  bool haveId = false;
  for (const auto& a : r.attributes()) {
    const auto n = a.name();
    const auto v = a.value();
    if (n == u"id") {
      auto i = ToInt(v);
      if (!i) err.Set(QStringLiteral("bad dialog id"));
      t.id = i.value_or(0);
      haveId = true;
    } else if (n == u"size") {
      auto l = IntList(v, 2);
      if (!l)
        err.Set(QStringLiteral("size needs w,h"));
      else
        t.size = QSize((*l)[0], (*l)[1]);
    } else if (n == u"font") {
      auto parts = v.split(u',');
      // "宋体,9" splits into a face and 9 points. A face containing a comma, or a size of 0 or less
      // such as "Arial,0", is an error.
      std::optional<int> pt = parts.size() == 2 ? ToInt(parts[1]) : std::nullopt;
      if (!pt || *pt <= 0)
        err.Set(QStringLiteral("font needs face,points"));
      else {
        t.fontFace = parts[0].trimmed().toString();
        t.fontPoints = *pt;
      }
    } else if (n == u"caption") {
      t.caption = v.toString();
    } else if (n == u"style") {
      // child and popup set one field, so the last word wins: "child popup" leaves child false.
      for (auto s : v.split(u' ', Qt::SkipEmptyParts)) {
        if (s == u"child")
          t.child = true;
        else if (s == u"popup")
          t.child = false;
        else if (s == u"visible")
          t.visible = true;
        else
          err.Set(QStringLiteral("unknown dialog style '%1'").arg(s));
      }
    } else {
      err.Set(QStringLiteral("unknown dialog attribute '%1'").arg(n));
    }
  }
  if (!haveId) err.Set(QStringLiteral("dialog without id"));
  // Stops at the first error; otherwise the loop ends when the reader reaches </dialog>.
  while (!err.failed && r.readNextStartElement()) {
    bool known = false;
    for (const auto& k : kKinds) {
      if (r.name() == QLatin1String(k.name)) {
        ReadControl(r, k.kind, t, err);
        known = true;
        break;
      }
    }
    if (!known) err.Set(Where(r) + QStringLiteral("unknown control <%1>").arg(r.name()));
  }
  // Syntax errors from the reader are reported only when no earlier error already explains the
  // failure.
  if (r.hasError() && !err.failed) err.Set(Where(r) + r.errorString());
  if (err.failed) return std::nullopt;
  return t;
}

bool ApplyTextOverlay(DialogTemplate& t, const QByteArray& xml, QString* error) {
  Errors err{error};
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement() || r.name() != u"texts") {
    err.Set(QStringLiteral("no <texts> element"));
    return false;
  }
  // Work on a copy so a faulty overlay leaves the layout untouched.
  DialogTemplate out = t;
  for (const auto& a : r.attributes()) {
    if (a.name() == u"caption")
      out.caption = a.value().toString();
    else if (a.name() == u"id") {
      // An id that does not parse gives an empty optional, which never equals t.id, so it is
      // reported as a mismatch too.
      if (ToInt(a.value()) != t.id) err.Set(QStringLiteral("overlay is for another template"));
    } else
      err.Set(QStringLiteral("unknown overlay attribute '%1'").arg(a.name()));
  }
  while (!err.failed && r.readNextStartElement()) {
    if (r.name() != u"c") {
      err.Set(Where(r) + QStringLiteral("unexpected <%1>").arg(r.name()));
      break;
    }
    std::optional<int> id;
    std::optional<QString> src, text;
    for (const auto& a : r.attributes()) {
      if (a.name() == u"id") {
        id = ToInt(a.value());
        if (!id) err.Set(Where(r) + QStringLiteral("bad id"));
      } else if (a.name() == u"src")
        src = a.value().toString();
      else if (a.name() == u"text")
        text = a.value().toString();
      else
        err.Set(Where(r) + QStringLiteral("unknown attribute '%1'").arg(a.name()));
    }
    QStringList items;
    // Items are read before the id/src check, so every later check starts from the same reader
    // position.
    ReadItems(r, items, err);
    // Exactly one of id or src must be given: both, or neither, is an error.
    if (id.has_value() == src.has_value()) {
      err.Set(Where(r) + QStringLiteral("give either id or src"));
      break;
    }
    int hits = 0;
    for (auto& c : out.controls) {
      // A src entry matches only controls with id -1, and it compares against out, where earlier
      // entries may already have replaced the text. After <c src="A" text="B"/>, a later src="A"
      // no longer matches those controls.
      if ((id && c.id == *id) || (src && c.text == *src && c.id == -1)) {
        ++hits;
        if (text) c.text = *text;
        if (!items.isEmpty()) {
          // A list of a different length is still stored, but the error means the whole overlay is
          // dropped.
          if (items.size() != c.items.size()) err.Set(Where(r) + QStringLiteral("item count differs from the layout"));
          c.items = items;
        }
      }
    }
    // An entry that matches nothing is a layout changed under its overlay.
    if (hits == 0) err.Set(Where(r) + QStringLiteral("no control matches"));
  }
  if (r.hasError() && !err.failed) err.Set(Where(r) + r.errorString());
  if (err.failed) return false;
  // t changes only here, after the overlay has passed all checks.
  t = std::move(out);
  return true;
}

}  // namespace plat::res
