#pragma once
// Operator texts. Every room keeps the texts it shows in one table of
// LangPair entries (its *texts.h): the Chinese and the English form, with %1,
// %2, ... where the numbers, items and names go. The running language picks
// the form; the arguments fill it.

#include <QString>

#include <QStringList>

struct LangPair {
  const char* chinese;
  const char* english;
};

// The form of the given language with %1..%9 replaced by the arguments in
// order. A form may leave a placeholder out (the English texts often name
// less than the Chinese ones); a placeholder without an argument stays as it is.
QString TextIn(bool english, const LangPair& text, const QStringList& args = {});
// The same in the language the program runs in.
QString Text(const LangPair& text, const QStringList& args = {});
