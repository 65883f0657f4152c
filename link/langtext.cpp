/*
 * Fills operator texts. TextIn picks the Chinese or English form of a LangPair and replaces each
 * %1..%9 that has an argument, in one pass from left to right; Text does this in the running
 * language.
 */
#include "link/langtext.h"

#include "link/appstate.h"

QString TextIn(bool english, const LangPair& text, const QStringList& args) {
  const QString form = QString::fromUtf8(english ? text.english : text.chinese);
  if (args.size() == 0) return form;
  // One pass, so that an argument that itself holds "%2" is never filled again.
  QString out;
  out.reserve(form.size() + 16);
  for (qsizetype i = 0; i < form.size(); ++i) {
    const QChar c = form[i];
    if (c == u'%' && i + 1 < form.size() && form[i + 1] >= u'1' && form[i + 1] <= u'9') {
      // %1 maps to args[0]. With two arguments, "%3" is copied as it stands: the '%' first, then
      // the '3' on the next turn.
      const auto n = static_cast<qsizetype>(form[i + 1].unicode() - u'1');
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

QString Text(const LangPair& text, const QStringList& args) { return TextIn(g_appState.m_bEnglish != 0, text, args); }
