// The workbook file: XML written and read as a stream. The layout is described
// in docs/workbook-format.md; keep the two in step.

#include "platform/sheet/sheetstore.h"
#include "platform/sheet/workbook.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace plat::sheet {

namespace {

// Reads and writes a workbook as namespaced XML: a workbook root with options, display, tabfont
// and print elements, then one sheet element per sheet holding looks, widths, heights, spans,
// button and picture cells and finally rows. Writing walks the workbook and its sheet stores
// directly. Reading feeds a QXmlStreamReader in bounded chunks through Reader, checks every
// attribute through Attrs and builds a separate FileState whose memory use is charged against one
// LoadBudget. Load installs that state into the workbook only after the whole file has been read
// and checked, so any failure leaves the workbook as it was.
constexpr QStringView kNamespace = u"urn:x-meterhost:workbook";
constexpr int kVersion = 1;

// Bounds of what a file may ask for; anything beyond fails the load.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
constexpr qint64 kMaxTokenBytes = qint64(48) << 20;  // one start tag or text, a picture included
// The reader hands the parser at most this many bytes at a time.
constexpr qint64 kChunkBytes = 64 << 10;
// Spans are checked against each other as they are added, so their number in
// a file is bounded as well as their number in a sheet.
constexpr int kMaxFileSpans = 10 * kMaxSpans;

// ---- texts ----

// Characters XML 1.0 can carry as they are, minus those our escapes use.
bool PlainUnit(char16_t u) { return (u >= 0x20 && u < 0xD800 && u != u'\\') || (u >= 0xE000 && u <= 0xFFFD); }

// Texts are written with backslash escapes so that tabs (the field
// separator), line ends and characters XML cannot hold come back unchanged.
void AppendEscaped(QString& out, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (PlainUnit(u)) {
      out += QChar(u);
    } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += text[i];
      out += text[++i];
    } else if (u == u'\\') {
      out += u"\\\\";
    } else if (u == u'\t') {
      out += u"\\t";
    } else if (u == u'\n') {
      out += u"\\n";
    } else if (u == u'\r') {
      out += u"\\r";
    } else {
      out += u"\\u";
      out += QString::number(u, 16).rightJustified(4, u'0');
    }
  }
}

QString Escaped(QStringView text) {
  QString out;
  // Only a first guess, since escapes make the output longer than the input.
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

// Accepts both cases although AppendEscaped writes lower case; -1 marks a character that is not a
// hex digit.
int HexDigit(char16_t u) {
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

bool Unescape(QStringView in, qsizetype maxLength, QString* out) {
  out->clear();
  out->reserve(std::min(in.size(), maxLength));
  for (qsizetype i = 0; i < in.size(); ++i) {
    QChar c = in[i];
    if (c == u'\\') {
      if (++i >= in.size()) return false;
      switch (in[i].unicode()) {
        case u'\\':
          c = u'\\';
          break;
        case u't':
          c = u'\t';
          break;
        case u'n':
          c = u'\n';
          break;
        case u'r':
          c = u'\r';
          break;
        case u'u': {
          if (i + 4 >= in.size()) return false;
          uint v = 0;
          for (int k = 1; k <= 4; ++k) {
            const int d = HexDigit(in[i + k].unicode());
            if (d < 0) return false;
            v = v * 16 + uint(d);
          }
          c = QChar(char16_t(v));
          // Steps over the four digits; the loop's own ++i then moves past the last one.
          i += 4;
          break;
        }
        default:
          return false;
      }
    } else if (c == u'\t' || c == u'\r' || c == u'\n') {
      return false;
    }
    // Counts decoded characters, so an escape such as "\t" counts as one.
    if (out->size() >= maxLength) return false;
    out->append(c);
  }
  return true;
}

// ---- numbers and colours ----

QString Num(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// "#rrggbb" when the colour is opaque, otherwise "#aarrggbb" with alpha first, which is the form
// ParseColour reads back.
QString ColourText(const QColor& c) { return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb); }

bool ParseColour(QStringView s, QColor* out) {
  // Seven characters mean RGB with alpha forced to opaque. Nine mean alpha then RGB, so
  // "#80ff0000" is red at alpha 0x80.
  if ((s.size() != 7 && s.size() != 9) || s[0] != u'#') return false;
  bool ok = false;
  const uint v = s.mid(1).toUInt(&ok, 16);
  if (!ok) return false;
  *out = s.size() == 7 ? QColor::fromRgb(QRgb(0xFF000000u | v)) : QColor::fromRgba(QRgb(v));
  return true;
}

// ---- reading ----

class Reader {
 public:
  // The device is not owned and must outlive the reader.
  explicit Reader(QIODevice* dev) : dev_(dev) {}

  // Next token, feeding the parser in chunks and bounding what it may
  // buffer for a single token.
  QXmlStreamReader::TokenType Next() {
    // The parser is given no device, so it reports a premature end whenever it runs out of data.
    // Each time that happens another chunk is added, until a whole token is parsed.
    for (;;) {
      const auto t = x_.readNext();
      if (!x_.hasError()) {
        // pending_ counts only the bytes fed since the last complete token, so the bound applies
        // to each token separately.
        pending_ = 0;
        return t;
      }
      // Any other error, or a premature end with the file exhausted, goes back to the caller as
      // the error token.
      if (x_.error() != QXmlStreamReader::PrematureEndOfDocumentError || dev_->atEnd()) return t;
      const QByteArray chunk = dev_->read(kChunkBytes);
      // Nothing read while the device is not yet at its end, as on a read error, fails the load.
      if (chunk.isEmpty()) return QXmlStreamReader::Invalid;
      pending_ += chunk.size();
      // With 64 KiB chunks against 48 MiB, a token still incomplete after 768 chunks fails when
      // the next chunk is fed.
      if (pending_ > kMaxTokenBytes) return QXmlStreamReader::Invalid;
      x_.addData(chunk);
    }
  }

  // Next start or end element; whitespace and comments are skipped, any
  // other content is an error (returns Invalid).
  QXmlStreamReader::TokenType NextElement() {
    for (;;) {
      const auto t = Next();
      switch (t) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
          return t;
        case QXmlStreamReader::Comment:
          continue;
        case QXmlStreamReader::Characters:
          if (x_.isWhitespace()) continue;
          return QXmlStreamReader::Invalid;
        default:
          return QXmlStreamReader::Invalid;
      }
    }
  }

  // The text of the current element up to its end; no child elements.
  bool ElementText(QString* text) {
    // Characters may arrive as several tokens and are concatenated. A child element, or any token
    // other than text, comments and the end tag, makes this false.
    text->clear();
    for (;;) {
      const auto t = Next();
      if (t == QXmlStreamReader::Characters) {
        // The bound is counted in UTF-16 units of the collected text.
        if (text->size() + x_.text().size() > kMaxTokenBytes) return false;
        text->append(x_.text());
      } else if (t == QXmlStreamReader::Comment) {
        continue;
      } else {
        return t == QXmlStreamReader::EndElement;
      }
    }
  }

  // Called just after a start tag: true only if the next element token is that element's end, so
  // attribute-only elements may hold blanks and comments but no children.
  bool EmptyElement() { return NextElement() == QXmlStreamReader::EndElement; }

  QXmlStreamReader& x() { return x_; }

 private:
  QIODevice* dev_;
  QXmlStreamReader x_;
  qint64 pending_ = 0;
};

// A missing attribute succeeds and leaves *out alone, so the caller's initial value is the
// default. An attribute that is present but malformed or out of range fails the load.
class Attrs {
 public:
  explicit Attrs(QXmlStreamAttributes a) : a_(std::move(a)) {}
  bool Has(const char* name) const { return a_.hasAttribute(QLatin1StringView(name)); }
  bool Int(const char* name, int min, int max, int* out) const {
    if (!a_.hasAttribute(QLatin1StringView(name))) return true;
    bool ok = false;
    const int v = a_.value(QLatin1StringView(name)).toInt(&ok);
    if (!ok || v < min || v > max) return false;
    *out = v;
    return true;
  }
  bool Double(const char* name, double min, double max, double* out) const {
    if (!a_.hasAttribute(QLatin1StringView(name))) return true;
    bool ok = false;
    const double v = a_.value(QLatin1StringView(name)).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min || v > max) return false;
    *out = v;
    return true;
  }
  bool Bool(const char* name, bool* out) const {
    // Starts from the current value so that a missing attribute keeps it; only "0" and "1" are
    // accepted.
    int v = *out ? 1 : 0;
    if (!Int(name, 0, 1, &v)) return false;
    *out = v != 0;
    return true;
  }
  bool Text(const char* name, qsizetype maxLength, QString* out) const {
    if (!a_.hasAttribute(QLatin1StringView(name))) return true;
    // When present, the target is replaced even if unescaping then fails.
    return Unescape(a_.value(QLatin1StringView(name)), maxLength, out);
  }
  bool Colour(const char* name, QColor* out) const {
    if (!a_.hasAttribute(QLatin1StringView(name))) return true;
    return ParseColour(a_.value(QLatin1StringView(name)), out);
  }
  QStringView Value(const char* name) const { return a_.value(QLatin1StringView(name)); }

 private:
  QXmlStreamAttributes a_;
};

bool ReadFont(const Attrs& a, Font* f) {
  // The chain stops at the first failing attribute; fields read before it keep their new values.
  return a.Text("face", kMaxNameLength, &f->face) && a.Double("points", 0, kMaxFontPoints, &f->points) &&
         a.Int("weight", 1, 1000, &f->weight) && a.Bool("italic", &f->italic) && a.Bool("underline", &f->underline);
}

void WriteFont(QXmlStreamWriter& w, const Font& f) {
  // Attributes are left out for an empty face, 0 points, weight 400 and false flags. Reading
  // leaves such fields at whatever the Font held before.
  if (!f.face.isEmpty()) w.writeAttribute("face", Escaped(f.face));
  if (f.points != 0) w.writeAttribute("points", Num(f.points));
  if (f.weight != 400) w.writeAttribute("weight", QString::number(f.weight));
  if (f.italic) w.writeAttribute("italic", "1");
  if (f.underline) w.writeAttribute("underline", "1");
}

// Two numbers separated by one blank, as the active cell is written.
bool ParsePair(QStringView s, int max1, int max2, int* a, int* b) {
  // Splits at the first blank and needs both numbers between 1 and their maxima: "3 12" gives 3
  // and 12, while "0 5" fails.
  const qsizetype sp = s.indexOf(u' ');
  if (sp < 0) return false;
  bool ok1 = false, ok2 = false;
  const int x = s.left(sp).toInt(&ok1), y = s.mid(sp + 1).toInt(&ok2);
  if (!ok1 || !ok2 || x < 1 || y < 1 || x > max1 || y > max2) return false;
  *a = x;
  *b = y;
  return true;
}

}  // namespace

// The workbook as read from a file, installed only when the whole file was
// read.
struct Workbook::FileState {
  std::vector<std::unique_ptr<Sheet>> sheets;
  // addressed and shown are checked against 1 and, at the end of Read, against the number of
  // sheets.
  int addressed = 1;
  int shown = 1;
  std::uint64_t options = DefaultOptions();
  std::map<int, int> display;
  Font tabFont;
  PrintOptions print;
  // What the load builds counts against one budget whatever the file's size:
  // a few bytes may name a far cell, and a file our own save wrote must load
  // again however sparse the workbook was.
  LoadBudget budget{kMaxLoadBytes};
  // Spans read so far across all sheets, compared with kMaxFileSpans.
  int spans = 0;

  // False once the budget is spent; every caller then fails the whole load.
  bool Charge(qint64 bytes) { return budget.Charge(bytes); }

  bool Read(Reader& r);
  bool ReadSheet(Reader& r, Sheet& sheet);
  bool ReadRow(Reader& r, Sheet::Store& s, int* lastRow);
  bool ReadPicture(Reader& r, Sheet& sheet);
  // A button or picture cell before its texts or its image.
  static qint64 TypeCost() { return qint64(sizeof(CellType)) + LoadBudget::kEntryCost; }
  static void Write(const Workbook& wb, QXmlStreamWriter& w);
  static void WriteSheet(const Sheet& sheet, QXmlStreamWriter& w);
};

// Expects the XML declaration and then a workbook root in kNamespace. Its children may come in any
// order and number, except that a sheet's content must be complete before the next element.
bool Workbook::FileState::Read(Reader& r) {
  auto t = r.Next();
  if (t != QXmlStreamReader::StartDocument) return false;
  t = r.NextElement();
  QXmlStreamReader& x = r.x();
  if (t != QXmlStreamReader::StartElement || x.name() != u"workbook" || x.namespaceUri() != kNamespace) return false;
  {
    const Attrs a(x.attributes());
    int version = 0;
    // A missing version leaves 0 and fails, so the attribute is in effect required and must equal
    // kVersion.
    if (!a.Int("version", 1, 1000000, &version) || version != kVersion) return false;
    if (!a.Int("addressed", 1, kMaxSheets, &addressed) || !a.Int("shown", 1, kMaxSheets, &shown)) return false;
  }
  // The options stay at their defaults unless an options element appears. One that does appear
  // clears them and sets the bits it lists, so on="0 2" gives 0b101 and a missing "on" sets none.
  options = DefaultOptions();
  for (;;) {
    t = r.NextElement();
    if (t == QXmlStreamReader::EndElement) break;
    if (t != QXmlStreamReader::StartElement) return false;
    const QStringView name = x.name();
    const Attrs a(x.attributes());
    if (name == u"options") {
      options = 0;
      for (QStringView n : a.Value("on").tokenize(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = n.toInt(&ok);
        if (!ok || v < 0 || v > kMaxOption) return false;
        options |= 1ull << v;
      }
      if (!r.EmptyElement()) return false;
    } else if (name == u"display") {
      int number = -1, value = 0;
      // number has no usable default: the -1 left by a missing attribute fails. A later element
      // with the same number overwrites the earlier value.
      if (!a.Int("number", 0, kMaxDisplaySetting, &number) || number < 0) return false;
      if (!a.Int("value", INT_MIN, INT_MAX, &value)) return false;
      display[number] = value;
      if (!r.EmptyElement()) return false;
    } else if (name == u"tabfont") {
      if (!ReadFont(a, &tabFont) || !r.EmptyElement()) return false;
    } else if (name == u"print") {
      // Each print element starts from PrintOptions' own defaults and replaces any earlier one
      // whole.
      PrintOptions p;
      if (!a.Int("range", 0, kPrintPages, &p.range) || !a.Int("from", 0, kMaxRows, &p.from) ||
          !a.Int("to", 0, kMaxRows, &p.to) || !a.Double("left", 0, 100, &p.left) || !a.Double("top", 0, 100, &p.top) ||
          !a.Double("right", 0, 100, &p.right) || !a.Double("bottom", 0, 100, &p.bottom) ||
          !a.Int("orientation", 0, kLandscape, &p.orientation))
        return false;
      // Int only bounds the range to 0..kPrintPages; the value must also be one of the three named
      // ranges.
      if (p.range != kPrintAll && p.range != kPrintCurrentPage && p.range != kPrintPages) return false;
      print = p;
      if (!r.EmptyElement()) return false;
    } else if (name == u"sheet") {
      if (int(sheets.size()) >= kMaxSheets) return false;
      auto sheet = std::make_unique<Sheet>();
      if (!a.Text("name", kMaxNameLength, &sheet->name_)) return false;
      // The sheet's fixed size and its name are charged before any of its content.
      if (!Charge(qint64(sizeof(Sheet) + sizeof(Sheet::Store)) + LoadBudget::StringCost(sheet->name_.size())))
        return false;
      if (!ReadSheet(r, *sheet)) return false;
      // Added only once its whole element has been read.
      sheets.push_back(std::move(sheet));
    } else {
      return false;
    }
  }
  // Nothing but comments and blanks may follow the root.
  for (;;) {
    t = r.Next();
    if (t == QXmlStreamReader::EndDocument) break;
    if (t == QXmlStreamReader::Comment || (t == QXmlStreamReader::Characters && x.isWhitespace())) continue;
    return false;
  }
  // At least one sheet is required, and both sheet numbers must name an existing sheet.
  return !sheets.empty() && addressed <= int(sheets.size()) && shown <= int(sheets.size());
}

bool Workbook::FileState::ReadSheet(Reader& r, Sheet& sheet) {
  QXmlStreamReader& x = r.x();
  Sheet::Store& s = *sheet.s_;
  {
    const Attrs a(x.attributes());
    // Missing cols or rows keep the values the new store already holds.
    int cols = s.cols, rows = s.rows;
    if (!a.Int("cols", 0, kMaxColumns, &cols) || !a.Int("rows", 0, kMaxRows, &rows)) return false;
    s.cols = cols;
    s.rows = rows;
    if (!a.Double("width", 0, kMaxColumnWidth, &s.defWidth) || !a.Double("height", 0, kMaxRowHeight, &s.defHeight))
      return false;
    // The active cell is optional, but if present it must be a valid "col row" pair.
    if (a.Has("active") && !ParsePair(a.Value("active"), kMaxColumns, kMaxRows, &s.active.col, &s.active.row))
      return false;
  }
  // The new store's first look is replaced by the first look element, and later ones are appended.
  // Rows refer to looks by position, so a row's looks must be defined before it, which is the
  // order WriteSheet uses.
  bool firstLook = true;
  int lastRow = -1;
  for (;;) {
    const auto t = r.NextElement();
    if (t == QXmlStreamReader::EndElement) return true;
    if (t != QXmlStreamReader::StartElement) return false;
    const QStringView name = x.name();
    const Attrs a(x.attributes());
    if (name == u"r") {
      if (!ReadRow(r, s, &lastRow)) return false;
    } else if (name == u"look") {
      Look look;
      int alignValue = 0, borders = 0;
      if (!a.Bool("locked", &look.locked) || !ReadFont(a, &look.font) || !a.Colour("back", &look.back) ||
          !a.Colour("color", &look.text) || !a.Int("borders", 0, kBorderAll, &borders) ||
          !a.Int("align", 0, int(Align::kRight), &alignValue))
        return false;
      look.borders = std::uint8_t(borders);
      look.align = Align(alignValue);
      if (!Charge(2 * qint64(sizeof(Look)) + LoadBudget::StringCost(look.font.face.size()))) return false;
      if (firstLook) {
        s.looks[0] = look;
        firstLook = false;
      } else {
        if (s.looks.size() >= kMaxLooks) return false;
        s.looks.push_back(look);
      }
      if (!r.EmptyElement()) return false;
    } else if (name == u"width" || name == u"height") {
      const bool isWidth = name == u"width";
      int n = -1;
      double v = 0;
      // Both the index and the value are required: the -1 default and the Has check reject them
      // when missing. A repeated index overwrites the earlier value.
      if (!a.Int(isWidth ? "col" : "row", 0, isWidth ? kMaxColumns : kMaxRows, &n) || n < 0 || !a.Has("value") ||
          !a.Double("value", 0, isWidth ? kMaxColumnWidth : kMaxRowHeight, &v))
        return false;
      if (!Charge(LoadBudget::kEntryCost)) return false;
      (isWidth ? s.widths : s.heights)[n] = v;
      if (!r.EmptyElement()) return false;
    } else if (name == u"span") {
      int col = 0, row = 0, cols = 0, rows = 0;
      if (!a.Int("col", 1, kMaxColumns, &col) || !a.Int("row", 1, kMaxRows, &row) ||
          !a.Int("cols", 1, kMaxColumns, &cols) || !a.Int("rows", 1, kMaxRows, &rows))
        return false;
      const std::size_t before = s.spans.size();
      // A 1 by 1 span is rejected. The file-wide count rises before AddSpan, so even a span that
      // fails uses up a place.
      if (cols * std::int64_t(rows) < 2 || ++spans > kMaxFileSpans) return false;
      if (!Charge(2 * qint64(sizeof(Span)))) return false;
      // A span that overlaps an earlier one would silently replace it.
      if (!sheet.AddSpan(col, row, cols, rows) || s.spans.size() != before + 1) return false;
      if (!r.EmptyElement()) return false;
    } else if (name == u"button") {
      int col = -1, row = -1;
      ButtonType b;
      if (!a.Int("col", 0, kMaxColumns, &col) || !a.Int("row", 0, kMaxRows, &row) || col < 0 || row < 0 ||
          !a.Text("text", kMaxTextLength, &b.text) || !a.Text("picture", kMaxNameLength, &b.picture) ||
          !a.Text("pressed", kMaxNameLength, &b.pressedPicture) || !a.Int("layout", 0, 255, &b.layout) ||
          !a.Int("shadow", 0, 100, &b.shadow) || !a.Colour("face", &b.face) || !a.Colour("color", &b.textColour))
        return false;
      // Types are keyed by (row, col) and each cell holds at most one, so a second button or
      // picture at the same cell fails.
      if (s.types.count({row, col})) return false;
      if (!Charge(TypeCost() + LoadBudget::StringCost(b.text.size()) + LoadBudget::StringCost(b.picture.size()) +
                  LoadBudget::StringCost(b.pressedPicture.size())))
        return false;
      if (!sheet.SetType(col, row, b) || !r.EmptyElement()) return false;
    } else if (name == u"picture") {
      if (!ReadPicture(r, sheet)) return false;
    } else {
      return false;
    }
  }
}

bool Workbook::FileState::ReadRow(Reader& r, Sheet::Store& s, int* lastRow) {
  const Attrs a(r.x().attributes());
  int row = -1, first = 1;
  // Rows must come in strictly rising order; lastRow starts at -1, so row 0 may come first. first
  // defaults to 1, and WriteSheet omits it in that case.
  if (!a.Int("n", 0, kMaxRows, &row) || row <= *lastRow || !a.Int("first", 0, kMaxColumns, &first)) return false;
  *lastRow = row;
  // "col:look" pairs in rising column order.
  std::vector<std::pair<int, int>> looks;
  // A pair with no column before the colon, a column not above the previous one or a look index
  // not yet defined fails the row.
  for (QStringView pair : a.Value("looks").tokenize(u' ', Qt::SkipEmptyParts)) {
    const qsizetype colon = pair.indexOf(u':');
    bool ok1 = false, ok2 = false;
    const int col = colon > 0 ? pair.left(colon).toInt(&ok1) : -1;
    const int look = colon > 0 ? pair.mid(colon + 1).toInt(&ok2) : -1;
    if (!ok1 || !ok2 || col <= (looks.empty() ? -1 : looks.back().first) || col > kMaxColumns || look < 0 ||
        look >= int(s.looks.size()))
      return false;
    looks.emplace_back(col, look);
  }
  QString text, field;
  if (!r.ElementText(&text)) return false;
  // Tab-separated fields: "a\t\tb" is three fields, and an empty text is none.
  const qsizetype fields = text.isEmpty() ? 0 : text.count(u'\t') + 1;
  // With first 1, "a\t\tb" ends at column 3; looks="5:2" would push the last column to 5.
  const qint64 lastCol = std::max<qint64>(looks.empty() ? -1 : looks.back().first, first + fields - 1);
  if (lastCol > kMaxColumns) return false;
  // A row costs a cell for every column up to its last, so a few bytes naming
  // a far column could ask for much memory.
  if (!Charge(LoadBudget::RowCost(s, row, lastCol + 1))) return false;
  // Reserves columns 0 through lastCol.
  if (lastCol >= 0) s.MakeRow(row).reserve(std::size_t(lastCol) + 1);

  for (const auto& [col, look] : looks) s.MakeCell(col, row).set_look(std::uint16_t(look));
  int col = first;
  // Empty fields are kept so later fields keep their columns; an empty field creates no cell.
  for (QStringView part : QStringView(text).tokenize(u'\t')) {
    if (!part.isEmpty()) {
      if (!Unescape(part, kMaxTextLength, &field) || !Charge(LoadBudget::CellTextCost(field.size()))) return false;
      s.MakeCell(col, row).Assign(field);
    }
    ++col;
  }
  return true;
}

bool Workbook::FileState::ReadPicture(Reader& r, Sheet& sheet) {
  const Attrs a(r.x().attributes());
  int col = -1, row = -1;
  PictureType p;
  if (!a.Int("col", 0, kMaxColumns, &col) || !a.Int("row", 0, kMaxRows, &row) || col < 0 || row < 0 ||
      !a.Int("style", 0, 255, &p.style))
    return false;
  // The position must be free, and the cell's fixed cost is charged before its image.
  if (sheet.s_->types.count({row, col}) || !Charge(TypeCost())) return false;
  QString text;
  if (!r.ElementText(&text)) return false;
  // Blanks, including the line breaks auto-formatting may add, are dropped before decoding.
  text.removeIf([](QChar c) { return c.isSpace(); });
  // An empty element gives a picture cell with a null image, which is how WriteSheet stores one.
  if (!text.isEmpty()) {
    // Invalid base64 fails rather than being skipped.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    QBuffer buf(&*decoded);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "png");
    // Taken from the PNG header, before any pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return false;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxPicturePixels || sheet.s_->PicturePixels(col, row) + pixels > kMaxSheetPicturePixels) return false;
    // A picture of one colour compresses to almost nothing, so its decoded
    // size counts: as the header says it will decode before it is decoded,
    // and whatever more it took after.
    const int depth = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    // Bytes per line rounded up to 32 bits, times the height; an unknown depth is taken as 64
    // bits. For example, 10 pixels wide at 32 bits is (320 + 31) / 32 = 10 words, or 40 bytes, so
    // 5 lines come to 200 bytes.
    const qint64 expected = ((qint64(size.width()) * (depth > 0 ? depth : 64) + 31) / 32) * 4 * size.height();
    if (!Charge(expected)) return false;
    // The decoded image must have the size its header gave.
    if (!reader.read(&p.image) || p.image.size() != size) return false;
    if (p.image.sizeInBytes() > expected && !Charge(p.image.sizeInBytes() - expected)) return false;
  }
  return sheet.SetType(col, row, p);
}

// Writes every root child unconditionally, then each sheet in workbook order.
void Workbook::FileState::Write(const Workbook& wb, QXmlStreamWriter& w) {
  w.writeStartDocument();
  w.writeDefaultNamespace(kNamespace.toString());
  w.writeStartElement("workbook");
  w.writeAttribute("version", QString::number(kVersion));
  w.writeAttribute("addressed", QString::number(wb.addressed_));
  w.writeAttribute("shown", QString::number(wb.shown_));

  // Set bits are listed by their numbers, so options 0b101 are written as on="0 2".
  QStringList on;
  for (int n = 0; n <= kMaxOption; ++n)
    if (wb.options_ >> n & 1u) on << QString::number(n);
  w.writeEmptyElement("options");
  w.writeAttribute("on", on.join(u' '));
  // Display settings come out in ascending number, as the map holds them.
  for (const auto& [number, value] : wb.display_) {
    w.writeEmptyElement("display");
    w.writeAttribute("number", QString::number(number));
    w.writeAttribute("value", QString::number(value));
  }
  w.writeEmptyElement("tabfont");
  WriteFont(w, wb.tabFont_);
  const PrintOptions& p = wb.print_;
  w.writeEmptyElement("print");
  w.writeAttribute("range", QString::number(p.range));
  w.writeAttribute("from", QString::number(p.from));
  w.writeAttribute("to", QString::number(p.to));
  w.writeAttribute("left", Num(p.left));
  w.writeAttribute("top", Num(p.top));
  w.writeAttribute("right", Num(p.right));
  w.writeAttribute("bottom", Num(p.bottom));
  w.writeAttribute("orientation", QString::number(p.orientation));

  for (const auto& sheet : wb.sheets_) WriteSheet(*sheet, w);
  w.writeEndElement();
  w.writeEndDocument();
}

void Workbook::FileState::WriteSheet(const Sheet& sheet, QXmlStreamWriter& w) {
  // Looks come before rows because ReadRow only accepts look indices already read; rows come last.
  const Sheet::Store& s = *sheet.s_;
  w.writeStartElement("sheet");
  w.writeAttribute("name", Escaped(sheet.name_));
  w.writeAttribute("cols", QString::number(s.cols));
  w.writeAttribute("rows", QString::number(s.rows));
  w.writeAttribute("width", Num(s.defWidth));
  w.writeAttribute("height", Num(s.defHeight));
  // Written as "col row", the order ParsePair reads.
  w.writeAttribute("active", QStringLiteral("%1 %2").arg(s.active.col).arg(s.active.row));

  for (const Look& l : s.looks) {
    w.writeEmptyElement("look");
    if (l.locked) w.writeAttribute("locked", "1");
    WriteFont(w, l.font);
    if (l.back.isValid()) w.writeAttribute("back", ColourText(l.back));
    if (l.text.isValid()) w.writeAttribute("color", ColourText(l.text));
    if (l.borders) w.writeAttribute("borders", QString::number(l.borders));
    if (l.align != Align::kGeneral) w.writeAttribute("align", QString::number(int(l.align)));
  }
  for (const auto& [col, width] : s.widths) {
    w.writeEmptyElement("width");
    w.writeAttribute("col", QString::number(col));
    w.writeAttribute("value", Num(width));
  }
  for (const auto& [row, height] : s.heights) {
    w.writeEmptyElement("height");
    w.writeAttribute("row", QString::number(row));
    w.writeAttribute("value", Num(height));
  }
  for (const Span& span : s.spans) {
    w.writeEmptyElement("span");
    w.writeAttribute("col", QString::number(span.col));
    w.writeAttribute("row", QString::number(span.row));
    w.writeAttribute("cols", QString::number(span.cols));
    w.writeAttribute("rows", QString::number(span.rows));
  }
  // Keys are (row, col), so pos.second is the column.
  for (const auto& [pos, type] : s.types) {
    if (const auto* b = std::get_if<ButtonType>(&type)) {
      w.writeEmptyElement("button");
      w.writeAttribute("col", QString::number(pos.second));
      w.writeAttribute("row", QString::number(pos.first));
      w.writeAttribute("text", Escaped(b->text));
      if (!b->picture.isEmpty()) w.writeAttribute("picture", Escaped(b->picture));
      if (!b->pressedPicture.isEmpty()) w.writeAttribute("pressed", Escaped(b->pressedPicture));
      w.writeAttribute("layout", QString::number(b->layout));
      w.writeAttribute("shadow", QString::number(b->shadow));
      if (b->face.isValid()) w.writeAttribute("face", ColourText(b->face));
      if (b->textColour.isValid()) w.writeAttribute("color", ColourText(b->textColour));
    } else if (const auto* p = std::get_if<PictureType>(&type)) {
      w.writeStartElement("picture");
      w.writeAttribute("col", QString::number(pos.second));
      w.writeAttribute("row", QString::number(pos.first));
      w.writeAttribute("style", QString::number(p->style));
      // A null image gives an empty picture element, which reads back as a null image.
      if (!p->image.isNull()) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QImageWriter writer(&buf, "png");
        writer.write(p->image);
        w.writeCharacters(QString::fromLatin1(png.toBase64()));
      }
      w.writeEndElement();
    }
  }

  const int lastRow = s.LastStoredRow();
  QString text, looks;
  char16_t buf[22];
  for (int r = 0; r <= lastRow; ++r) {
    const Row* row = s.FindRow(r);
    // A missing row or a row with no cells writes nothing.
    if (!row || row->empty()) {
      // A null row stands for a page of rows that is not stored. r jumps to the last row of that
      // page so that the loop's ++r starts the next one.
      if (!row) r = ((r >> Sheet::Store::kPageBits) + 1) * Sheet::Store::kPageRows - 1;
      continue;
    }
    text.clear();
    looks.clear();
    bool hasText = false;
    std::size_t lastText = 0;
    // Collects a "col:look" pair for every cell with a look other than 0, and finds the last
    // column with text.
    for (std::size_t c = 0; c < row->size(); ++c) {
      const Cell& cell = (*row)[c];
      if (cell.look()) {
        if (!looks.isEmpty()) looks += u' ';
        looks += QString::number(c) + u':' + QString::number(cell.look());
      }
      if (cell.HasText()) {
        hasText = true;
        lastText = c;
      }
    }
    // The text starts at column 0 only when that cell has text; otherwise it starts at column 1,
    // the reader's default.
    const std::size_t first = (*row)[0].HasText() ? 0 : 1;
    if (hasText) {
      // Cells without text between first and the last text become empty fields, so columns keep
      // their places; cells after the last text are not written.
      for (std::size_t c = first; c <= lastText; ++c) {
        if (c > first) text += u'\t';
        const Cell& cell = (*row)[c];
        if (cell.HasText()) AppendEscaped(text, cell.View(buf));
      }
    }
    // A row with neither text nor looks is left out.
    if (text.isEmpty() && looks.isEmpty()) continue;
    w.writeStartElement("r");
    w.writeAttribute("n", QString::number(r));
    if (first != 1) w.writeAttribute("first", QString::number(first));
    if (!looks.isEmpty()) w.writeAttribute("looks", looks);
    if (!text.isEmpty()) w.writeCharacters(text);
    w.writeEndElement();
  }
  w.writeEndElement();
}

bool Workbook::Load(const QString& path) {
  QFile file(path);
  // The file must open and be at most kMaxFileBytes long before any parsing.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return false;
  Reader reader(&file);
  FileState state;
  // On failure the partly built state is destroyed here and the workbook is left unchanged.
  if (!state.Read(reader)) return false;
  InstallFrom(std::move(state));
  return true;
}

void Workbook::InstallFrom(FileState&& state) {
  sheets_ = std::move(state.sheets);
  // Renumber runs once the new sheets are in place and before the other fields are set.
  Renumber();
  addressed_ = state.addressed;
  shown_ = state.shown;
  options_ = state.options;
  display_ = std::move(state.display);
  tabFont_ = state.tabFont;
  print_ = state.print;
  // Reset is emitted only after every field has been replaced.
  emit Reset();
}

bool Workbook::Save(const QString& path) const {
  // QSaveFile writes to a temporary file and replaces the target only on commit.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QXmlStreamWriter w(&file);
  w.setAutoFormatting(true);
  // One space per nesting level; the reader skips blanks between elements and inside picture text.
  w.setAutoFormattingIndent(1);
  FileState::Write(*this, w);
  // On a writer error the temporary file is discarded, so whatever was at path stays as it was.
  if (w.hasError()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace plat::sheet
