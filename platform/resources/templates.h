#pragma once
// Dialog templates as data. A template is written once, with its Chinese
// texts, as a compact XML file; another language adds a text overlay that
// replaces texts only, so layouts can never drift apart between languages.
//
//   <dialog id="125" size="316,224" font="宋体,9" style="child visible" caption="">
//     <static id="1015" at="10,30,30,10" text="地址:"/>
//     <edit id="1002" at="42,28,40,14" flags="group"/>
//     <spin id="1012" at="82,28,10,14" buddy="1002" flags="alignright"/>
//     <droplist id="1003" at="10,50,60,80"><item>1</item><item>2</item></droplist>
//   </dialog>
//
//   <texts id="125" caption="...">
//     <c id="1015" text="Addr:"/>          a control by its id
//     <c src="时间：" text="Time:"/>        every control showing this text
//     <c id="1003"><item>One</item></c>    the list items of a combo or list box
//   </texts>

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plat::res {

enum class ControlKind {
  Static,       // <static>   label
  GroupBox,     // <group>
  PushButton,   // <button>
  CheckBox,     // <check>
  RadioButton,  // <radio>
  Edit,         // <edit>     single line
  DropList,     // <droplist> drop-down list, selection only
  DropDown,     // <combo>    drop-down combo, text may be typed
  Spin,         // <spin>     up-down arrows with an optional buddy edit
  ListBox,      // <list>
  Tree,         // <tree>
  Grid,         // <grid>     holder the spreadsheet grid fills
  Preview,      // <preview>  holder the print preview fills
  Chart,        // <chart>    holder a chart takes over
  Picture,      // <picture>  an icon or bitmap of the pack
  Slider,       // <slider>
};

// The element name of a kind, as written in template files.
QString KindName(ControlKind k);

struct ControlTemplate {
  int id = -1;  // -1 for labels nobody addresses
  ControlKind kind = ControlKind::Static;
  QString text;
  QRect rect;  // dialog units
  QStringList items;

  // flags="..."
  bool hidden = false;
  bool disabled = false;
  bool group = false;  // starts a group: radio buttons up to the next group are exclusive
  bool password = false;
  bool readOnly = false;
  bool notify = false;  // statics report clicks, list boxes their selection
  bool defaultButton = false;
  bool sort = false;
  bool leftText = false;  // check box or radio button with its text left of the box
  bool sunken = false;
  bool border = false;
  bool vertical = false;    // slider
  bool alignRight = false;  // spin sits inside its buddy's right edge
  bool tristate = false;    // check box

  Qt::Alignment align = Qt::AlignLeft;       // align="left|center|right" for labels and edits
  int buddy = 0;                             // spin: id of the edit it drives
  std::optional<std::pair<int, int>> range;  // spin (lower, upper) or slider (min, max)
  int image = 0;                             // picture: resource id
  bool imageIsBitmap = false;                // picture: bitmap="id" rather than icon="id"
};

struct DialogTemplate {
  int id = 0;
  QString caption;
  QString fontFace = QStringLiteral("宋体");
  int fontPoints = 9;
  QSize size;  // dialog units
  bool child = false;
  bool visible = false;
  std::vector<ControlTemplate> controls;

  const ControlTemplate* Find(int controlId) const;
};

// Both return nothing and put the reason into *error on a malformed file:
// unknown elements, attributes or flags are errors, so a typo in a template
// shows up at once instead of as a control that silently lacks its style.
std::optional<DialogTemplate> ParseDialogTemplate(const QByteArray& xml, QString* error = nullptr);
bool ApplyTextOverlay(DialogTemplate& t, const QByteArray& xml, QString* error = nullptr);

}  // namespace plat::res
