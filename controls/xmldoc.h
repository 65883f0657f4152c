#pragma once
// The small read-only XML reader for plug-in descriptors and page layouts.
// It indexes every element of a document once and then walks the tree level by
// level. Elements and their text only: attributes are skipped; comments,
// processing instructions, CDATA and declarations between elements are stepped
// over. The document is held as code page 936 bytes, as the files carry it;
// names and texts cross the interface as QString.

#include <QByteArray>
#include <QString>

#include <climits>
#include <cstddef>
#include <vector>

// One indexed element; every field is a byte offset into the document except
// the three links, which are record indexes (0: none).
struct XMLELEM {
  int nStart = 0;     // "<" of the start tag
  int nStartEnd = 0;  // ">" of the start tag
  // "<" of the end tag; for an empty element its "/". During the parse it is
  // the scan position for the element's content.
  int nEndStart = 0;
  int nEndEnd = 0;  // ">" of the end tag; for an empty element nStartEnd
  int nReserved = 0;
  int iParent = 0;
  int iFirstChild = 0;
  int iNext = 0;
};

class CXmlDoc {
 public:
  // Deeper documents are refused instead of exhausting the stack.
  static constexpr int kMaxDepth = 256;
  // Offsets into the document are ints, as the records keep them; a longer
  // document is refused before any offset or sum of them could overflow.
  static constexpr std::size_t kMaxDocumentBytes = INT_MAX / 2;

  CXmlDoc();
  virtual ~CXmlDoc() = default;

  // Replaces the document (nullptr: empty) and indexes it. True when a root
  // element was read; only the first top-level element is read.
  bool Parse(const char* text);

  // Moves to the next element of this level named `name` (empty: any name).
  bool FindNext(const QString& name = QString());
  // Finds the next child of the current element named `name` (empty: any),
  // after the child found last: children are found in document order only.
  bool FindChild(const QString& name = QString());
  // The current child becomes the current element of a new level.
  bool StepIn();
  // Back to the level above; the element left becomes the current child.
  bool StepOut();
  // Text of the current child with the five entities resolved, or a CDATA
  // section's bytes as they stand; "" when it has children or is empty.
  QString GetChildText() const;

  // Text of the last parse error; a later successful parse leaves it.
  const QString& GetError() const { return m_strError; }

 private:
  struct Token {
    int start = 0;  // first byte (inside the quotes for a quoted token)
    int end = 0;    // one past the last byte
    int next = 0;   // where the next token search begins
    bool quoted = false;
  };

  int ParseElem(int iParent, int depth);
  bool ReadNode(int pos, int* after) const;
  bool NextToken(int from, Token* t) const;
  bool TokenMatches(const Token& t, const QByteArray& name) const;
  int FindChar(int from, char c) const;
  int FindText(int from, const char* what) const;
  int Step(int pos) const;
  int AllocElem();
  int Fail(int iElem, const QString& error);
  void ResetPos();
  bool Matches(int iElem, const QByteArray& name) const;

  QByteArray m_strDoc;
  QString m_strError;
  std::vector<XMLELEM> m_elems;
  int m_iParent = 0;
  int m_iCurrent = 0;
  int m_iChild = 0;
  int m_iFree = 1;
  int m_bOnElem = 0;
};
