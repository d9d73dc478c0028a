#pragma once
// How many SMS parts a text takes. GSM 03.38: a character of the basic table
// is one septet, one of its extension table two; a text with anything else
// goes as UCS-2. The length shown is always the UTF-16 length.

#include <QString>

namespace sms_counter {

struct SmsCount {
    int length = 0;        // UTF-16 code units
    int parts = 0;
    bool unicode = false;  // UCS-2 rather than the GSM alphabet
};

SmsCount count(const QString &text);

// The line under a message field: "n chars · p segments", and " (UCS-2)".
QString counterLine(const SmsCount &count);

} // namespace sms_counter
