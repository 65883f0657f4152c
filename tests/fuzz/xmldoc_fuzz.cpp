// The small XML reader of descriptors and page layouts: any bytes are parsed
// and, when a root was read, walked through every element and text.

#include "controls/xmldoc.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

// Walks the current element's children depth first; the number of steps is
// bounded so that one input cannot run for long.
void Walk(CXmlDoc& doc, int depth, int& budget) {
  while (--budget > 0 && doc.FindChild()) {
    (void)doc.GetChildText();
    if (depth < CXmlDoc::kMaxDepth + 2 && doc.StepIn()) {
      Walk(doc, depth + 1, budget);
      doc.StepOut();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader reads up to a terminating zero, as the files are read.
  QByteArray text = fuzzsupport::Bytes(data, size);
  text.append('\0');
  CXmlDoc doc;
  if (!doc.Parse(text.constData())) return 0;
  int budget = 20000;
  Walk(doc, 0, budget);
  // Lookups by name, as the descriptor reader makes them.
  CXmlDoc named;
  named.Parse(text.constData());
  for (const char* name : {"title", "type", "yb", "lei", "item"}) (void)named.FindChild(QString::fromLatin1(name));
  named.StepIn();
  (void)named.FindNext(QStringLiteral("item"));
  return 0;
}
