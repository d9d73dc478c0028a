#pragma once
// The reader of a server-sent-event stream: bytes cut anywhere in, events out,
// with limits on a line and on an event so a broken or hostile server cannot
// make it hold memory without end.

#include "utils/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One event of a stream: its name ("message" when the stream named none) and
// its data (an empty object when the data was not a JSON object).
struct SseEvent {
    QString event;
    Json data;
};

// Lines end in LF, CRLF or a lone CR; only complete lines are decoded, as
// strict UTF-8. One byte order mark at the start of the stream is skipped.
class SseDecoder
{
public:
    enum class Error {
        none,
        invalidUtf8,
        lineTooLong,     // a line, its end not yet seen, past maxLineBytes
        eventTooLarge,   // the data lines of one event past maxEventBytes
    };

    // Far above any event our servers send (a few kilobytes).
    static constexpr qsizetype kMaxLineBytes = 1 << 20;
    static constexpr qsizetype kMaxEventBytes = 4 << 20;

    explicit SseDecoder(qsizetype maxLineBytes = kMaxLineBytes, qsizetype maxEventBytes = kMaxEventBytes);

    // Appends the events that `chunk` completes to `out`. After an error the
    // stream is unusable: this and every later call report it.
    Error feed(QByteArrayView chunk, QList<SseEvent> &out);

    static QString describe(Error error);

private:
    Error takeLine(const QByteArray &bytes, QList<SseEvent> &out);

    qsizetype maxLineBytes_;
    qsizetype maxEventBytes_;
    Error error_ = Error::none;
    QByteArray partial_;
    bool skipLf_ = false;      // the last chunk ended in CR: a leading LF belongs to it
    bool firstLine_ = true;    // the only place a byte order mark is skipped
    QString event_ = QStringLiteral("message");
    QString data_;
    qsizetype dataBytes_ = 0;  // the bytes of the data lines that make data_
};
