#include "pages/common/recordfile.h"

#include "platform/text/text.h"

#include <unistd.h>

QString CRecordFile::SafeFileName(const QString& title) {
  QString name = title;
  for (QChar& c : name)
    if (c == u'/' || c == u'\\' || c == QChar(0)) c = u'_';
  qsizetype dots = 0;
  while (dots < name.size() && name[dots] == u'.') ++dots;
  return name.mid(dots);
}

QString CRecordFile::PathFor(const QString& dir, const QString& modelTitle, const QDateTime& start) {
  return dir + u'/' + SafeFileName(modelTitle) + u'_' + start.toString(QStringLiteral("yyyyMMddHHmmss")) +
         QStringLiteral(".txt");
}

bool CRecordFile::Open(const QString& path) {
  Close();
  m_file.setFileName(path);
  return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void CRecordFile::Close() {
  if (m_file.isOpen()) m_file.close();
}

bool CRecordFile::WriteLine(const QString& text) {
  if (!m_file.isOpen()) return false;
  const QByteArray bytes = plat::text::ToCp936(text) + "\r\n";
  if (m_file.write(bytes) != bytes.size() || !m_file.flush()) return false;
  // Down to the disk, so that not even a power cut takes the row.
  return ::fdatasync(m_file.handle()) == 0;
}
