#pragma once
// Lets a failed comparison of Qt texts print the text itself instead of its
// bytes. Every test translation unit gets this header (see CMakeLists.txt),
// so gtest always finds it by argument lookup.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "bytes[" << b.toHex(' ').toStdString() << ']'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < l.size(); ++i) {
    if (i) *os << ", ";
    PrintTo(l[i], os);
  }
  *os << '}';
}
