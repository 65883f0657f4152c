#pragma once
// The management password of an installation. Only a salted PBKDF2-SHA256
// hash of it is kept, in the machine scope of the settings where only an
// administrator may write; the password itself is never stored, logged or
// shown. `meterhost --set-management-password` sets it.

#include <QString>

class QIODevice;
class QTextStream;

namespace management {

// The rounds commonly advised for PBKDF2-SHA256; one check takes about a
// second, which the dialog shows with a wait cursor.
inline constexpr int kIterations = 600000;

// What the command accepts: two ASCII letters followed by two digits.
bool IsPasswordFormat(const QString& password);

// The stored form: "pbkdf2-sha256$<rounds>$<salt>$<hash>", salt and hash in
// base64, the salt random.
QString MakeRecord(const QString& password, int iterations = kIterations);

enum class Verdict { kNotSet, kWrong, kRight };
// A record that cannot be read counts as none.
Verdict CheckAgainst(const QString& record, const QString& typed);
Verdict Check(const QString& typed);
bool IsSet();

// Stores the record; false when the machine scope refused it.
bool StoreRecord(const QString& record);

// The command: reads one line from `in` (echo off when it is a terminal),
// stores its hash and tells the outcome on `out`. The process's exit code.
int SetFromInput(QIODevice& in, QTextStream& out, bool english);

}  // namespace management
