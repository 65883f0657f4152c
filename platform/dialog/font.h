#pragma once
// Fonts by their Windows description. The faces the programs name ("宋体",
// "隶书", "MS Sans Serif", "Arial", "System", ...) are mapped to fonts that are
// installed here, and a LOGFONT-like description becomes a QFont in this one
// place, so dialogs, labels and edits all size text the same way.

#include <QFont>
#include <QString>

namespace plat::dlg {

struct LogFont {
  // Pixels. Negative: the character (em) height; positive: the cell height,
  // ascent plus descent; 0: the default height.
  int height = 0;
  int weight = 0;  // 100..900, 400 normal, 700 bold; 0 is normal
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  QString face;
};

// The installed family that stands for a face name. Chinese faces map to the
// CJK font, the Windows sans-serif faces to a sans-serif one; a face we do not
// know is kept as it is.
QString MapFaceName(const QString& face);

QFont MakeFont(const LogFont& lf);

// A dialog template's font: points at 96 dots per inch, as Windows sizes it.
QFont DialogFont(const QString& face, int points);

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

}  // namespace plat::dlg
