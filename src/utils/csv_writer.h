#pragma once
// The one writer of every CSV file the client makes: quoted cells, lines
// joined by "\n" with none after the last, UTF-8 behind a byte order mark
// unless the file's readers want none.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace csv {

// One cell in double quotes, inner quotes doubled. A text a spreadsheet would
// run as a formula gets a leading "'": one that starts with "=", "@", a tab or
// a carriage return, or with "+" or "-" unless it is a plain number or phone
// number (digits, blanks, dots, dashes and parentheses), so "+374 91 123456"
// and "-5" stay as they are. Linear in the text.
QString cell(const QString &text);
// The cells of one line, each through `cell`, joined by ",".
QString line(const QStringList &cells);
enum class Bom { with, without };
// The byte order mark (unless left out) and the lines joined by "\n".
QString document(const QStringList &lines, Bom bom = Bom::with);

} // namespace csv
