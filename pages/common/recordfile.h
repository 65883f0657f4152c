#pragma once
// A record file of the poll pages: lines of comma-terminated columns in code
// page 936 with CR LF ends, in the program folder, named after the model and
// the start time. Every line reaches the disk when it is written, so a crash
// loses no row; a file that exists already is continued, never emptied; a
// line is in the file whole or not at all.

#include <QDateTime>
#include <QFile>
#include <QString>

class CRecordFile {
 public:
  CRecordFile() = default;
  ~CRecordFile() = default;
  CRecordFile(const CRecordFile&) = delete;
  CRecordFile& operator=(const CRecordFile&) = delete;

  // <dir>/<title>_<yyyyMMddHHmmss>.txt, the title made safe as a file name:
  // no path separators or NUL, no leading dots.
  static QString PathFor(const QString& dir, const QString& modelTitle, const QDateTime& start);
  static QString SafeFileName(const QString& title);

  // Closes the file that is open and opens path for appending; false when it
  // cannot be opened.
  [[nodiscard]] bool Open(const QString& path);
  void Close();
  bool IsOpen() const { return m_file.isOpen(); }
  QString FileName() const { return m_file.fileName(); }
  // The text and a line end in one write, on the disk before this returns.
  // False when the line did not reach the disk whole; a part that did is cut
  // off again, so the file keeps ending with a whole line.
  [[nodiscard]] bool WriteLine(const QString& text);

 private:
  QFile m_file;
};
