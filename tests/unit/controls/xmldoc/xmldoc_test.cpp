/*
 * Tests CXmlDoc, which parses a whole document into indexed elements and walks them with a cursor:
 * FindNext moves among elements of the current level, FindChild among children of the current
 * element, StepIn makes the current child the current element and StepOut goes back up. Searches
 * only move forward from the last element found, GetChildText reads the current child, and a
 * failed parse leaves nothing to walk.
 */
#include "controls/xmldoc.h"

#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Descriptors arrive as code page 936 bytes.
QByteArray Cp936(const QString& s) { return plat::text::ToCp936(s); }

TEST(XmlDoc, ChildrenAreFoundInDocumentOrderOnly) {
  CXmlDoc doc;
  ASSERT_TRUE(doc.Parse("<a><b>1</b><c>2</c></a>"));
  ASSERT_TRUE(doc.FindChild("b"));
  EXPECT_EQ(doc.GetChildText(), "1");
  ASSERT_TRUE(doc.FindChild("c"));
  EXPECT_EQ(doc.GetChildText(), "2");
  EXPECT_FALSE(doc.FindChild("b")) << "a child before the last one found must not be found again";
  EXPECT_EQ(doc.GetChildText(), "2") << "a failed search must leave the current child";
}

TEST(XmlDoc, ChildTextResolvesTheFiveEntitiesOnly) {
  struct Case {
    const char* doc;
    QString text;
  };
  // Only &amp; &lt; &gt; &apos; and &quot; are replaced; &nbsp; and an entity cut off before its
  // semicolon stay as written, and an element with child elements gives no text.
  const Case cases[] = {
      {"<a><b>x&amp;y&nbsp;</b></a>", "x&y&nbsp;"},
      {"<a><b>&lt;&gt;&apos;&quot;</b></a>", "<>'\""},
      {"<a><b>&amp</b></a>", "&amp"},          // entity cut off by the end tag
      {"<a><b> padded </b></a>", " padded "},  // plain text keeps its blanks
      {"<a><b></b></a>", ""},
      {"<a><b/></a>", ""},
      {"<a><b><c>1</c></b></a>", ""},  // text only for leaf elements
  };
  for (const Case& c : cases) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.Parse(c.doc)) << c.doc;
    ASSERT_TRUE(doc.FindChild("b")) << c.doc;
    EXPECT_EQ(doc.GetChildText(), c.text) << c.doc;
  }
}

TEST(XmlDoc, CdataSectionReadsBackUnchanged) {
  CXmlDoc doc;
  // White space before the CDATA section is dropped, and its contents, markup and entities
  // included, come back as written.
  ASSERT_TRUE(doc.Parse("<a><b>\n  <![CDATA[<i>&amp;</i>]]></b></a>"));
  ASSERT_TRUE(doc.FindChild("b"));
  EXPECT_EQ(doc.GetChildText(), "<i>&amp;</i>");
}

TEST(XmlDoc, DeclarationsAndCommentsBeforeTheRootAreSteppedOver) {
  CXmlDoc doc;
  // The "->" inside the comment does not end it and the DOCTYPE's bracketed part is passed over,
  // so root is the sole element, without children.
  ASSERT_TRUE(doc.Parse("<?xml version=\"1.0\"?>\n<!-- a -> b -->\n<!DOCTYPE r [<!ELEMENT r ANY>]>\n<root/>"));
  ASSERT_TRUE(doc.FindNext("root"));
  EXPECT_FALSE(doc.FindChild());
}

TEST(XmlDoc, ParseErrorsNameTheElement) {
  struct Case {
    const char* doc;
    QString error;
  };
  const Case cases[] = {
      {"<a><c>1</c></b>", "End tag does not correspond to a"},
      {"<a>1<b>", "Element tag not found"},
      {"<a x='1'", "End of tag not found"},
      {"<'a'>", "Tag starts with quote"},
      {"<a>1<   ", "Abrupt end within tag"},
      {"<a><!-- never closed", "Invalid node"},
      {"<a>1</a", "End tag not completed for element a"},
  };
  for (const Case& c : cases) {
    CXmlDoc doc;
    EXPECT_FALSE(doc.Parse(c.doc)) << c.doc;
    EXPECT_EQ(doc.GetError(), c.error) << c.doc;
    EXPECT_FALSE(doc.FindNext()) << "a failed parse must leave no elements: " << c.doc;
    EXPECT_FALSE(doc.FindChild()) << c.doc;
  }
}

TEST(XmlDoc, FirstTagBeingAnEndTagFailsWithoutNewErrorText) {
  CXmlDoc doc;
  ASSERT_FALSE(doc.Parse("<a><b></a>"));
  const QString before = doc.GetError();
  ASSERT_FALSE(before.isEmpty());
  // A first tag that is an end tag fails without setting an error, and a successful parse does not
  // clear one, so only Parse's result tells whether the last parse worked.
  EXPECT_FALSE(doc.Parse("</a><b/>"));
  EXPECT_EQ(doc.GetError(), before);
  ASSERT_TRUE(doc.Parse("<b/>"));
  EXPECT_EQ(doc.GetError(), before) << "a successful parse keeps the old error text";
}

TEST(XmlDoc, EmptyAndNullDocumentsHoldNoElements) {
  CXmlDoc doc;
  EXPECT_FALSE(doc.FindNext());
  EXPECT_FALSE(doc.Parse(nullptr));
  EXPECT_FALSE(doc.Parse(""));
  EXPECT_FALSE(doc.FindChild());
  EXPECT_EQ(doc.GetChildText(), "");
}

TEST(XmlDoc, NameMatchesTheWholeTagName) {
  struct Case {
    const char* name;
    bool found;
  };
  // A name matches when it equals the whole tag name, case included, or when what follows that
  // name in it starts with a blank, "/", "[" or "=".
  const Case cases[] = {
      {"type", true},  {"typ", false},  {"types", false},  {"Type", false},
      {"type ", true}, {"type/", true}, {"type[1]", true}, {"type=", true},
  };
  for (const Case& c : cases) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.Parse("<plg><type kind=\"x\">3</type></plg>"));
    EXPECT_EQ(doc.FindChild(c.name), c.found) << c.name;
  }
}

TEST(XmlDoc, OnlyTheFirstTopLevelElementIsRead) {
  CXmlDoc doc;
  // Parse succeeds, but the second top-level element is never found.
  ASSERT_TRUE(doc.Parse("<a/><b/>"));
  EXPECT_TRUE(doc.FindNext("a"));
  EXPECT_FALSE(doc.FindNext("b"));
}

// The layout walk of the Modbus pages: into "para", into each "tkN", back out.
TEST(XmlDoc, StepInAndOutWalkTheLevels) {
  CXmlDoc doc;
  ASSERT_TRUE(
      doc.Parse("<plg><type>3</type><para>"
                "<tk0><pmpt>KM</pmpt><top>5</top></tk0>"
                "<tk1><pmpt>U</pmpt><left>10</left><top>20</top></tk1>"
                "<tk3><pmpt>I</pmpt></tk3>"
                "</para></plg>"));
  EXPECT_FALSE(doc.StepIn()) << "no current element yet";
  EXPECT_FALSE(doc.StepOut()) << "already at the top";

  // StepIn turns the found child para into the current element, so FindChild now searches para's
  // children and passes over tk0 to reach tk1.
  ASSERT_TRUE(doc.FindChild("para"));
  ASSERT_TRUE(doc.StepIn());
  ASSERT_TRUE(doc.FindChild("tk1"));
  ASSERT_TRUE(doc.StepIn());
  ASSERT_TRUE(doc.FindChild("left"));
  EXPECT_EQ(doc.GetChildText(), "10");
  ASSERT_TRUE(doc.FindChild("top"));
  EXPECT_EQ(doc.GetChildText(), "20");
  // Stepping out returns to para's level with tk1 as the current child, so the search resumes
  // after tk1.
  ASSERT_TRUE(doc.StepOut());
  EXPECT_EQ(doc.GetChildText(), "") << "after stepping out the child is tk1, which has children";
  EXPECT_FALSE(doc.FindChild("tk0")) << "tk0 lies before tk1";
  EXPECT_FALSE(doc.FindChild("tk2"));
  ASSERT_TRUE(doc.FindChild("tk3"));
  ASSERT_TRUE(doc.StepIn());
  ASSERT_TRUE(doc.FindChild("pmpt"));
  EXPECT_EQ(doc.GetChildText(), "I");
  ASSERT_TRUE(doc.StepOut());
  ASSERT_TRUE(doc.StepOut());
  EXPECT_FALSE(doc.FindChild("type")) << "back at the root with para as child: type lies before it";
}

TEST(XmlDoc, StepInWithoutAChildLeavesNoCurrentElement) {
  CXmlDoc doc;
  ASSERT_TRUE(doc.Parse("<a><b>1</b></a>"));
  ASSERT_TRUE(doc.FindNext("a"));
  // FindNext makes a current at the top level; StepIn enters it with no child chosen, and FindNext
  // at that level then finds b among a's children, which stepping out leaves as the current child.
  ASSERT_TRUE(doc.StepIn()) << "stepping into a with no child chosen";
  EXPECT_FALSE(doc.StepIn()) << "nothing is current at the new level";
  ASSERT_TRUE(doc.FindNext("b"));
  ASSERT_TRUE(doc.StepOut());
  EXPECT_EQ(doc.GetChildText(), "1") << "the element stepped out of becomes the current child";
  EXPECT_FALSE(doc.FindChild()) << "nothing follows b";
}

TEST(XmlDoc, DoubleByteTrailBackslashStaysInsideTheName) {
  // "運" is 0xDF 0x5C in code page 936: its trail byte is a backslash.
  const QByteArray name = Cp936(QStringLiteral("運行"));
  // A lead byte and its trail stay together, so the backslash neither ends nor escapes anything
  // and the name matches in full.
  const QByteArray text = "<plg><" + name + ">" + Cp936(QStringLiteral("誠實")) + "</" + name + "><yb>6505</yb></plg>";
  ASSERT_EQ(static_cast<unsigned char>(name[1]), 0x5C);
  CXmlDoc doc;
  ASSERT_TRUE(doc.Parse(text.constData())) << doc.GetError().toStdString();
  ASSERT_TRUE(doc.FindChild(QStringLiteral("運行")));
  EXPECT_EQ(doc.GetChildText(), QStringLiteral("誠實"));
  EXPECT_FALSE(doc.FindChild(QString::fromLatin1(name.left(1)))) << "half a character must not match";
  ASSERT_TRUE(doc.FindChild("yb"));
  EXPECT_EQ(doc.GetChildText(), "6505");
}

TEST(XmlDoc, LeadByteAtTheEndDoesNotReadPastTheDocument) {
  // Each document ends on a lead byte whose trail would lie past the end: in text, in a tag name,
  // after an end tag's name and in a comment's opening.
  const char* docs[] = {"<a>\xB0", "<a\xB0", "<a>x</a\xB0", "<a><!-\xB0"};
  for (const char* d : docs) {
    CXmlDoc doc;
    EXPECT_FALSE(doc.Parse(d));
    EXPECT_FALSE(doc.GetError().isEmpty());
  }
}

TEST(XmlDoc, NestingBeyondTheLimitIsAnErrorNotACrash) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<e>";
    s += "x";
    for (int i = 0; i < depth; ++i) s += "</e>";
    return s;
  };
  CXmlDoc doc;
  // kMaxDepth levels still parse; one more fails with an error, and 100000 levels fail as well.
  EXPECT_TRUE(doc.Parse(nested(CXmlDoc::kMaxDepth).c_str()));
  EXPECT_FALSE(doc.Parse(nested(CXmlDoc::kMaxDepth + 1).c_str()));
  EXPECT_TRUE(doc.GetError().contains("nested deeper")) << doc.GetError().toStdString();
  EXPECT_FALSE(doc.Parse(nested(100000).c_str()));
}

TEST(XmlDoc, LargeDocumentIndexesEveryElement) {
  std::string s = "<r>";
  // Repeated FindChild calls find all 5000 leaf children in order until the search fails; the last
  // holds 4999.
  for (int i = 0; i < 5000; ++i) s += "<i>" + std::to_string(i) + "</i>";
  s += "</r>";
  CXmlDoc doc;
  ASSERT_TRUE(doc.Parse(s.c_str()));
  int n = 0;
  QString last;
  while (doc.FindChild("i")) {
    ++n;
    last = doc.GetChildText();
  }
  EXPECT_EQ(n, 5000);
  EXPECT_EQ(last, "4999");
}

}  // namespace
