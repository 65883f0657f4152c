/*
 * Parses a byte document into a flat vector of element records, then moves over them with a
 * parent, current and child cursor. Parse copies the text and calls ParseElem recursively. Each
 * call finds a start tag with FindChar and NextToken, steps over declarations with ReadNode, reads
 * children until an end tag, and links them through iFirstChild and iNext. Record 0 stands for the
 * document, and its first child is the root element. FindNext, FindChild, StepIn and StepOut move
 * the three cursor indexes along those links, GetChildText decodes the bytes between a child's
 * tags, and all scanning goes through Step so two-byte characters stay whole.
 */
#include "controls/xmldoc.h"

#include "platform/text/text.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end an unquoted word and stand as one-byte tokens themselves; "-" and "[" are not
// among them, so "--" or "[CDATA[" stay inside a word.
bool IsDelimiter(char c) {
  return IsSpace(c) || c == '<' || c == '>' || c == '=' || c == '\\' || c == '/' || c == '?' || c == '!';
}

// The byte ranges of the first and second byte of a two-byte character; Step takes a pair only
// when both bytes fit.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

}  // namespace

// Starts as an empty document: the records are sized to 8, record 0 is cleared and Parse returns
// false, so a new object has no current element.
CXmlDoc::CXmlDoc() { Parse(nullptr); }

// A double-byte character is one unit: its trail byte may be a backslash or a
// bracket and must never be taken for markup.
int CXmlDoc::Step(int pos) const {
  const int len = static_cast<int>(m_strDoc.size());
  // The pair is taken only when the second byte lies inside the document, so a lead byte at the
  // very end advances by one.
  if (pos + 1 < len && IsLeadByte(static_cast<unsigned char>(m_strDoc[pos])) &&
      IsTrailByte(static_cast<unsigned char>(m_strDoc[pos + 1])))
    return pos + 2;
  return pos + 1;
}

int CXmlDoc::FindChar(int from, char c) const {
  const int len = static_cast<int>(m_strDoc.size());
  // Advances one character at a time, so a trail byte equal to c is never reported; returns -1
  // when c is absent.
  for (int p = from; p < len; p = Step(p))
    if (m_strDoc[p] == c) return p;
  return -1;
}

int CXmlDoc::FindText(int from, const char* what) const {
  const int len = static_cast<int>(m_strDoc.size());
  const int n = static_cast<int>(std::strlen(what));
  // A match may start only on a character boundary, and the bound p + n <= len keeps memcmp inside
  // the buffer.
  for (int p = from; p + n <= len; p = Step(p))
    if (std::memcmp(m_strDoc.constData() + p, what, n) == 0) return p;
  return -1;
}

bool CXmlDoc::NextToken(int from, Token* t) const {
  const int len = static_cast<int>(m_strDoc.size());
  int p = from;
  while (p < len && IsSpace(m_strDoc[p])) ++p;
  if (p >= len) return false;
  const char c = m_strDoc[p];
  t->quoted = false;
  // A quoted token runs to the matching quote; when that quote never comes, end and next fall to
  // the document's end, so later scans stop there.
  if (c == '"' || c == '\'') {
    t->quoted = true;
    t->start = p + 1;
    const int q = FindChar(p + 1, c);
    t->end = q < 0 ? len : q;
    t->next = q < 0 ? len : q + 1;
    return true;
  }
  t->start = p;
  // A delimiter is a token of one byte: in "</a>" the tokens are "/", "a" and ">".
  if (IsDelimiter(c)) {
    t->end = t->next = p + 1;
    return true;
  }
  int q = p;
  while (q < len && !IsDelimiter(m_strDoc[q])) q = Step(q);
  t->end = t->next = q < len ? q : len;
  return true;
}

// A name matches when the tag's first token equals it; a name may go on past
// the token only with a blank, "=", "/" or "[".
bool CXmlDoc::TokenMatches(const Token& t, const QByteArray& name) const {
  // Example: token "item" against name "item id" compares 4 bytes and accepts the blank after
  // them; against "items" the "s" rejects it, and a token longer than the name fails the size
  // check.
  const int n = t.end - t.start;
  if (n <= 0 || name.size() < n) return false;
  if (std::memcmp(m_strDoc.constData() + t.start, name.constData(), n) != 0) return false;
  if (name.size() == n) return true;
  const char after = name[n];
  return after == ' ' || after == '=' || after == '/' || after == '[';
}

bool CXmlDoc::Matches(int iElem, const QByteArray& name) const {
  // An empty name matches any element; otherwise the first token after the element's "<" is
  // compared, and a quoted token never matches.
  if (name.isEmpty()) return true;
  Token t;
  if (!NextToken(m_elems[iElem].nStart + 1, &t) || t.quoted) return false;
  return TokenMatches(t, name);
}

// Steps over "<?...?>", "<![...]]>", "<!--...-->" and other declarations,
// whose end is the first ">" outside brackets and quotes.
bool CXmlDoc::ReadNode(int pos, int* after) const {
  const int len = static_cast<int>(m_strDoc.size());
  // At least two bytes after "<" are needed to read c1 and c2.
  if (len - (pos + 1) < 2) return false;
  const char c1 = m_strDoc[pos + 1];
  const char c2 = m_strDoc[pos + 2];
  const char* close = nullptr;
  // Three kinds end at a fixed text: "<?" at "?>", "<![" at "]]>" and "<!-" at "-->". The search
  // starts past the opener, so "<?>" or "<!-->" cannot close on their own bytes.
  if (c1 == '?')
    close = "?>";
  else if (c2 == '[')
    close = "]]>";
  else if (c2 == '-')
    close = "-->";
  if (close) {
    const int e = FindText(pos + (c1 == '?' ? 2 : 3), close);
    if (e < 0) return false;
    *after = e + static_cast<int>(std::strlen(close));
    return true;
  }
  // Any other declaration ends at the first ">" with no "[" open, so an internal subset such as "[
  // <!ENTITY ...> ]" is passed over. A quoted part is skipped whole, and the loop's Step then
  // moves past its closing quote.
  int nesting = 0;
  for (int p = pos + 2; p < len; p = Step(p)) {
    const char c = m_strDoc[p];
    if (c == '"' || c == '\'') {
      p = FindChar(p + 1, c);
      if (p < 0) return false;
    } else if (c == '[') {
      ++nesting;
    } else if (c == ']') {
      --nesting;
    } else if (c == '>' && nesting <= 0) {
      *after = p + 1;
      return true;
    }
  }
  // False when the document ends first; ParseElem then reports an invalid node.
  return false;
}

int CXmlDoc::AllocElem() {
  // Grows by half plus one, e.g. from 8 records to 13. Growth may move the vector, so callers
  // index m_elems again after every allocation rather than keep a reference.
  if (m_iFree >= static_cast<int>(m_elems.size())) m_elems.resize(m_elems.size() * 3 / 2 + 1);
  // A reused slot is cleared, so no link from an earlier parse survives.
  m_elems[m_iFree] = XMLELEM{};
  return m_iFree++;
}

int CXmlDoc::Fail(int iElem, const QString& error) {
  m_strError = error;
  // Only the newest record can be handed back; an older one stays allocated but unlinked.
  if (iElem == m_iFree - 1) --m_iFree;
  return -1;
}

void CXmlDoc::ResetPos() {
  m_iParent = 0;
  m_iCurrent = 0;
  m_iChild = 0;
  m_bOnElem = 0;
}

bool CXmlDoc::Parse(const char* text) {
  m_iFree = 1;
  ResetPos();
  // A null text is read as an empty document.
  const std::size_t length = text ? std::strlen(text) : 0;
  // The size is checked before copying, so offsets stay in the int range the records use; the
  // records shrink to record 0 alone.
  if (length > kMaxDocumentBytes) {
    m_strDoc.clear();
    m_elems.assign(1, XMLELEM{});
    m_strError = QStringLiteral("Document larger than %1 bytes").arg(kMaxDocumentBytes);
    return false;
  }
  m_strDoc = QByteArray(text, static_cast<qsizetype>(length));
  // Reserves about one record per 64 bytes plus 8, e.g. 108 for 6400 bytes, to spare most growth
  // during the parse.
  const std::size_t want = static_cast<std::size_t>(m_strDoc.size()) / 64 + 8;
  if (m_elems.size() < want) m_elems.resize(want);
  m_elems[0] = XMLELEM{};
  if (m_strDoc.isEmpty()) return false;
  // Record 0 stands for the document: its nEndStart, 0 here, is where the search for the root
  // starts.
  const int root = ParseElem(0, 1);
  if (root > 0) {
    m_elems[0].iFirstChild = root;
    ResetPos();
    return true;
  }
  // On failure record 0 loses its link, so navigation finds nothing, while m_strError keeps the
  // message.
  m_elems[0] = XMLELEM{};
  m_iFree = 1;
  ResetPos();
  return false;
}

// Returns the record of the element read, 0 when an end tag comes first, or
// -1 on an error (m_strError set).
int CXmlDoc::ParseElem(int iParent, int depth) {
  const int i = AllocElem();
  m_elems[i].iParent = iParent;
  // The parent's nEndStart is the scan position, and each "<" found is written back to it. When
  // this call meets the parent's end tag, the parent resumes at that "<".
  int pos = m_elems[iParent].nEndStart;
  Token tok;
  QByteArray name;
  for (;;) {
    const int lt = FindChar(pos, '<');
    if (lt < 0) return Fail(i, QStringLiteral("Element tag not found"));
    m_elems[iParent].nEndStart = lt;
    m_elems[i].nStart = lt;
    if (!NextToken(lt + 1, &tok)) return Fail(i, QStringLiteral("Abrupt end within tag"));
    if (tok.quoted) return Fail(i, QStringLiteral("Tag starts with quote"));
    const char c = m_strDoc[tok.start];
    // Comments, declarations and processing instructions are stepped over, and the search goes on
    // after them.
    if (c == '!' || c == '?') {
      if (!ReadNode(lt, &pos)) return Fail(i, QStringLiteral("Invalid node"));
      continue;
    }
    // An end tag belongs to the parent: this record returns to the pool, and 0 tells the parent
    // its children are done.
    if (c == '/') {
      if (i == m_iFree - 1) --m_iFree;
      return 0;
    }
    name = m_strDoc.mid(tok.start, tok.end - tok.start);
    // The start tag ends at the first ">" after the name; the attributes between are not read.
    const int gt = FindChar(tok.next, '>');
    if (gt < 0) return Fail(i, QStringLiteral("End of tag not found"));
    m_elems[i].nStartEnd = gt;
    break;
  }
  const QString shownName = plat::text::FromCp936(name);
  // Checked only once the name is known, so the error can name the element.
  if (depth > kMaxDepth)
    return Fail(i, QStringLiteral("Element %1 nested deeper than %2 levels").arg(shownName).arg(kMaxDepth));

  const int gt = m_elems[i].nStartEnd;
  // A "/" right before ">" marks an empty element: nEndStart then points at that "/" and nEndEnd
  // equals nStartEnd.
  if (m_strDoc[gt - 1] == '/') {
    m_elems[i].nEndStart = gt - 1;
    m_elems[i].nEndEnd = gt;
    return i;
  }

  m_elems[i].nEndStart = gt + 1;
  int prev = 0;
  int child;
  // Children are read until a call returns 0 at an end tag or -1 on an error. Each child is linked
  // after the previous one, and the scan moves past its end tag's ">".
  while ((child = ParseElem(i, depth + 1)) > 0) {
    if (prev)
      m_elems[prev].iNext = child;
    else
      m_elems[i].iFirstChild = child;
    prev = child;
    m_elems[i].nEndStart = m_elems[child].nEndEnd + 1;
  }
  // An error from a child is passed up as it stands, its message already set.
  if (child < 0) return -1;

  const int lt = FindChar(m_elems[i].nEndStart, '<');
  if (lt < 0) return Fail(i, QStringLiteral("End tag of %1 element not found").arg(shownName));
  m_elems[i].nEndStart = lt;
  int tokens = 0;
  int from = lt + 1;
  // The end tag is read as tokens: "/" first, then a name that must match, and the first ">" after
  // them closes it, so blanks as in "</ a >" are accepted.
  while (NextToken(from, &tok)) {
    from = tok.next;
    ++tokens;
    if (tokens == 1) {
      if (tok.quoted || m_strDoc[tok.start] != '/')
        return Fail(i, QStringLiteral("Expecting end tag of element %1").arg(shownName));
    } else if (tokens == 2) {
      if (tok.quoted || !TokenMatches(tok, name))
        return Fail(i, QStringLiteral("End tag does not correspond to %1").arg(shownName));
    } else if (!tok.quoted && m_strDoc[tok.start] == '>') {
      m_elems[i].nEndEnd = tok.start;
      return i;
    }
  }
  return Fail(i, QStringLiteral("End tag not completed for element %1").arg(shownName));
}

bool CXmlDoc::FindNext(const QString& name) {
  const QByteArray bytes = plat::text::ToCp936(name);
  // The search begins after the current element, or at the parent's first child when there is
  // none. A match becomes current with no child chosen; on failure the cursor stays as it was.
  int i = m_iCurrent ? m_elems[m_iCurrent].iNext : m_elems[m_iParent].iFirstChild;
  for (; i; i = m_elems[i].iNext) {
    if (Matches(i, bytes)) {
      m_iCurrent = i;
      m_iParent = m_elems[i].iParent;
      m_iChild = 0;
      m_bOnElem = 1;
      return true;
    }
  }
  return false;
}

bool CXmlDoc::FindChild(const QString& name) {
  // With no current element, the first element of this level, of any name, is taken first.
  if (!m_iCurrent && !FindNext()) return false;
  const QByteArray bytes = plat::text::ToCp936(name);
  // The search resumes after the last child found, so a second call with the same name finds the
  // next such child.
  int i = m_iChild ? m_elems[m_iChild].iNext : m_elems[m_iCurrent].iFirstChild;
  for (; i; i = m_elems[i].iNext) {
    if (Matches(i, bytes)) {
      m_iChild = i;
      return true;
    }
  }
  return false;
}

bool CXmlDoc::StepIn() {
  // Only an element set by FindNext or StepOut can be entered. With no child found, the new level
  // has no current element, and FindNext then starts at its first child.
  if (!m_iCurrent || m_bOnElem != 1) return false;
  m_iParent = m_iCurrent;
  m_iCurrent = m_iChild;
  m_iChild = 0;
  m_bOnElem = m_iCurrent ? 1 : 0;
  return true;
}

bool CXmlDoc::StepOut() {
  // Fails at the top level, where the parent is record 0.
  if (!m_iParent) return false;
  m_iChild = m_iCurrent;
  m_iCurrent = m_iParent;
  m_iParent = m_elems[m_iParent].iParent;
  m_bOnElem = 1;
  return true;
}

QString CXmlDoc::GetChildText() const {
  if (!m_iChild) return {};
  const XMLELEM& e = m_elems[m_iChild];
  // Nothing for an element with children or for an empty "<a/>", whose nStartEnd is one past
  // nEndStart.
  if (e.iFirstChild || e.nStartEnd == e.nEndStart + 1) return {};

  int p = e.nStartEnd + 1;
  while (p < e.nEndStart && IsSpace(m_strDoc[p])) ++p;
  static constexpr char kCdata[] = "<![CDATA[";
  // More than 11 bytes must remain, room for "<![CDATA[" and "]]>". The section's bytes are
  // returned without entity decoding, and an unclosed section falls through to plain text.
  if (e.nEndStart - p > 11 && std::memcmp(m_strDoc.constData() + p, kCdata, 9) == 0) {
    const int close = FindText(p + 9, "]]>");
    if (close >= 0 && close < e.nEndStart) return plat::text::FromCp936(m_strDoc.mid(p + 9, close - (p + 9)));
  }

  struct Entity {
    const char* name;
    char c;
  };
  static constexpr Entity kEntities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
  QByteArray text;
  // Example: "a&lt;b&x" becomes "a<b&x". Each entity name includes its ";", and an unknown "&" is
  // copied as it stands.
  for (p = e.nStartEnd + 1; p < e.nEndStart;) {
    if (m_strDoc[p] == '&') {
      bool replaced = false;
      for (const Entity& ent : kEntities) {
        const int n = static_cast<int>(std::strlen(ent.name));
        if (p + 1 + n <= e.nEndStart && std::memcmp(m_strDoc.constData() + p + 1, ent.name, n) == 0) {
          text.append(ent.c);
          p += 1 + n;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    // A two-byte character is copied whole, but never past the end tag's "<".
    const int next = std::min(Step(p), e.nEndStart);
    text.append(m_strDoc.constData() + p, next - p);
    p = next;
  }
  return plat::text::FromCp936(text);
}
