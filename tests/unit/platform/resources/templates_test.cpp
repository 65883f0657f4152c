// The dialog template format: what a template and an overlay may say, and
// that anything else is refused rather than half applied.

#include "platform/resources/templates.h"

#include <gtest/gtest.h>

using namespace plat::res;

namespace {

TEST(DialogTemplateFormat, EveryAttributeAndFlagIsRead) {
  // at is x,y,w,h and font is face,points. style, flags and align each take a list of words, and
  // every word that is offered appears once here.
  const QByteArray xml = R"(<dialog id="212" size="563,417" font="MS Sans Serif,8" style="child visible" caption="页">
    <static id="1022" at="1,2,3,4" text=" 标题 " align="center" flags="notify sunken"/>
    <spin id="1012" at="5,6,7,8" buddy="1002" range="0,255" flags="alignright"/>
    <slider id="1163" at="1,1,10,80" range="0,100" flags="vertical"/>
    <picture at="0,0,20,20" bitmap="140"/>
    <combo id="1003" at="0,0,50,80" flags="sort hidden disabled"><item> 300</item><item>600</item></combo>
    <check id="1004" at="0,0,50,10" flags="lefttext tristate group"/>
    <edit id="1166" at="0,0,50,12" align="right" flags="password readonly border"/>
    <button id="1" at="0,0,50,14" flags="default"/>
  </dialog>)";
  QString error;
  auto t = ParseDialogTemplate(xml, &error);
  ASSERT_TRUE(t.has_value()) << error.toStdString();
  EXPECT_EQ(t->id, 212);
  EXPECT_EQ(t->size, QSize(563, 417));
  EXPECT_EQ(t->fontFace, QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(t->fontPoints, 8);
  EXPECT_TRUE(t->child);
  EXPECT_TRUE(t->visible);
  EXPECT_EQ(t->caption, QStringLiteral("页"));

  const auto* title = t->Find(1022);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text, QStringLiteral(" 标题 "));
  EXPECT_EQ(title->rect, QRect(1, 2, 3, 4));
  // align="center" becomes horizontal centring only.
  EXPECT_EQ(title->align, Qt::AlignHCenter);
  EXPECT_TRUE(title->notify && title->sunken);

  const auto* spin = t->Find(1012);
  EXPECT_EQ(spin->kind, ControlKind::Spin);
  EXPECT_EQ(spin->buddy, 1002);
  EXPECT_EQ(spin->range, std::make_pair(0, 255));
  EXPECT_TRUE(spin->alignRight);
  EXPECT_TRUE(t->Find(1163)->vertical);
  // The picture has no id, so it is reached by position. bitmap= marks its image as a bitmap, and
  // a missing id reads as -1.
  EXPECT_TRUE(t->controls[3].imageIsBitmap);
  EXPECT_EQ(t->controls[3].image, 140);
  EXPECT_EQ(t->controls[3].id, -1);

  const auto* combo = t->Find(1003);
  // A combo control is read as the DropDown kind.
  EXPECT_EQ(combo->kind, ControlKind::DropDown);
  // Item text is kept exactly, like the title's surrounding blanks above.
  EXPECT_EQ(combo->items, (QStringList{QStringLiteral(" 300"), QStringLiteral("600")})) << "leading blanks stay";
  EXPECT_TRUE(combo->sort && combo->hidden && combo->disabled);
  const auto* check = t->Find(1004);
  EXPECT_TRUE(check->leftText && check->tristate && check->group);
  const auto* pw = t->Find(1166);
  EXPECT_TRUE(pw->password && pw->readOnly && pw->border);
  EXPECT_EQ(pw->align, Qt::AlignRight);
  EXPECT_TRUE(t->Find(1)->defaultButton);
  // A flag that is not named stays false.
  EXPECT_FALSE(t->Find(1)->hidden);
}

TEST(DialogTemplateFormat, MistakesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    const char* xml;
    const char* reason;
  };
  // Each reason is a fragment the error must contain, such as the misspelt word itself or "line"
  // for a parse error. This pins the point of the message without fixing its wording.
  const Case cases[] = {
      {"not a dialog", "<texts id='1'/>", "no <dialog>"},
      {"no id", "<dialog size='1,1'/>", "without id"},
      {"unknown control", "<dialog id='1'><label at='0,0,1,1'/></dialog>", "unknown control"},
      {"misspelt flag", "<dialog id='1'><edit at='0,0,1,1' flags='pasword'/></dialog>", "pasword"},
      {"unknown attribute", "<dialog id='1'><edit at='0,0,1,1' colour='red'/></dialog>", "colour"},
      {"control without place", "<dialog id='1'><edit id='5'/></dialog>", "at="},
      {"short rectangle", "<dialog id='1'><edit at='0,0,1'/></dialog>", "x,y,w,h"},
      {"bad font", "<dialog id='1' font='宋体'/>", "font"},
      {"unknown style", "<dialog id='1' style='child modal'/>", "modal"},
      {"bad alignment", "<dialog id='1'><static at='0,0,1,1' align='middle'/></dialog>", "align"},
      {"stray child", "<dialog id='1'><droplist at='0,0,1,1'><entry/></droplist></dialog>", "entry"},
      {"broken XML", "<dialog id='1'><edit at='0,0,1,1'></dialog>", "line"},
  };
  for (const Case& c : cases) {
    QString error;
    // Each case must yield no template at all, not a partly filled one.
    EXPECT_FALSE(ParseDialogTemplate(QByteArray(c.xml), &error).has_value()) << c.what;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
  }
}

TEST(DialogTemplateFormat, AnOverlayThatDoesNotFitItsLayoutChangesNothing) {
  // The layout holds one unnamed static with text, static 7, and droplist 8 with two items, which
  // are the targets the overlay cases aim at.
  const QByteArray layout = R"(<dialog id="5" caption="甲">
    <static at="0,0,1,1" text="时间："/>
    <static id="7" at="0,0,1,1" text="值"/>
    <droplist id="8" at="0,0,1,1"><item>一</item><item>二</item></droplist>
  </dialog>)";
  struct Case {
    const char* what;
    const char* xml;
  };
  const Case cases[] = {
      {"unknown id", "<texts id='5'><c id='9' text='x'/></texts>"},
      {"source text nobody shows", "<texts id='5'><c src='日期：' text='Date:'/></texts>"},
      {"source text of a named control", "<texts id='5'><c src='值' text='Value'/></texts>"},
      {"both id and src", "<texts id='5'><c id='7' src='值' text='x'/></texts>"},
      {"wrong item count", "<texts id='5'><c id='8'><item>One</item></c></texts>"},
      {"another template", "<texts id='6'><c id='7' text='x'/></texts>"},
      {"not an overlay", "<dialog id='5'/>"},
  };
  for (const Case& c : cases) {
    // The layout is parsed afresh for each case, so a change left by an earlier case cannot hide a
    // later one.
    auto t = ParseDialogTemplate(layout);
    ASSERT_TRUE(t.has_value());
    QString error;
    // A valid first entry must not survive the failure of a later one.
    QByteArray xml(c.xml);
    // For example, the unknown-id case becomes `<texts id='5' caption='A'><c id='7'
    // text='Value'/><c id='9' text='x'/></texts>`. The cases for another template and for a
    // non-overlay do not contain this opening tag, so they stay as they are.
    xml.replace("<texts id='5'>", "<texts id='5' caption='A'><c id='7' text='Value'/>");
    EXPECT_FALSE(ApplyTextOverlay(*t, xml, &error)) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
    // Neither the caption nor control 7 may show the valid entries that came before the bad one.
    EXPECT_EQ(t->caption, QStringLiteral("甲")) << c.what;
    EXPECT_EQ(t->Find(7)->text, QStringLiteral("值")) << c.what;
  }
}

}  // namespace
