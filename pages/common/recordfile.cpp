#include "pages/common/recordfile.h"

#include "platform/text/text.h"

#include <cerrno>

#include <fcntl.h>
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
  // Unbuffered: a line goes to the file in the one write below.
  return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void CRecordFile::Close() {
  if (m_file.isOpen()) m_file.close();
}

bool CRecordFile::WriteLine(const QString& text) {
  if (!m_file.isOpen()) return false;
  const int fd = m_file.handle();
  const QByteArray bytes = plat::text::ToCp936(text) + "\r\n";
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) return false;
  ssize_t n;
  do {
    n = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  } while (n < 0 && errno == EINTR);
  if (n != bytes.size()) {
    // A disk that filled up (or a size limit) took part of the line: take it
    // back, so the next line does not start in the middle of this one.
    if (n > 0 && ::ftruncate(fd, end) != 0) return false;
    return false;
  }
  // Down to the disk, so that not even a power cut takes the row.
  return ::fdatasync(fd) == 0;
}
