/*
 * Turns a byte stream into events in two stages. feed() cuts each chunk into lines and keeps the
 * unfinished tail in partial_. takeLine() gathers the event name and data text until a blank line,
 * then parses the text as JSON and appends the event to the caller's list. The first failure is
 * kept in error_, so a decoder serves one stream.
 */
#include "services/sse_decoder.h"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <utility>

Q_LOGGING_CATEGORY(lcSseEvents, "kelo.sse", QtWarningMsg)

SseDecoder::SseDecoder(qsizetype maxLineBytes, qsizetype maxEventBytes)
    : maxLineBytes_(maxLineBytes), maxEventBytes_(maxEventBytes)
{
}

SseDecoder::Error SseDecoder::feed(QByteArrayView chunk, QList<SseEvent> &out)
{
    if (error_ != Error::none)
        return error_;
    qsizetype start = 0;
    // An empty chunk leaves the flag set for the next one. Without the skip, "data: 1\r" followed
    // by "\n" would give a false blank line and end the event early.
    if (skipLf_ && !chunk.isEmpty()) {
        skipLf_ = false;
        if (chunk.front() == '\n')
            start = 1;
    }
    for (qsizetype i = start; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c != '\n' && c != '\r')
            continue;
        // The line end is not counted: 10 bytes in partial_ and 5 from this chunk make 15.
        if (partial_.size() + (i - start) > maxLineBytes_)
            return error_ = Error::lineTooLong;
        const QByteArray line = std::exchange(partial_, QByteArray()) + chunk.sliced(start, i - start).toByteArray();
        if (c == '\r') {
            if (i + 1 == chunk.size())
                skipLf_ = true;
            else if (chunk[i + 1] == '\n')
                ++i;
        }
        start = i + 1;
        error_ = takeLine(line, out);
        if (error_ != Error::none)
            return error_;
    }
    // Checked before appending: the rest of a chunk never grows the buffer past the limit.
    if (partial_.size() + (chunk.size() - start) > maxLineBytes_)
        return error_ = Error::lineTooLong;
    partial_ += chunk.sliced(start);
    return Error::none;
}

SseDecoder::Error SseDecoder::takeLine(const QByteArray &raw, QList<SseEvent> &out)
{
    static constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
    QByteArrayView bytes(raw);
    // The exchange clears the flag on the first line whether or not it has a mark.
    if (std::exchange(firstLine_, false) && bytes.startsWith(kByteOrderMark))
        bytes = bytes.sliced(kByteOrderMark.size());
    // Invalid or truncated sequences do not survive the round trip. A later
    // mark is a character of the line like any other, kept by the decoder.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString line = decoder.decode(bytes);
    // A bad byte such as FF decodes to U+FFFD, which encodes as EF BF BD, so the comparison fails.
    if (QByteArrayView(line.toUtf8()) != bytes)
        return Error::invalidUtf8;

    if (line.isEmpty()) {
        const QString text = std::exchange(data_, QString());
        dataBytes_ = 0;
        // A blank line with no data gathered gives no event, but still resets the name below.
        if (!text.isEmpty()) {
            bool tooDeep = false;
            Json data = json::parse(text.toUtf8(), &tooDeep);
            if (tooDeep) {
                qCWarning(lcSseEvents) << "dropped an event nested too deeply:" << event_;
            } else {
                if (!data.is_object())
                    data = Json::object();
                out.append(SseEvent{event_, std::move(data)});
            }
        }
        event_ = QStringLiteral("message");
    } else if (line.startsWith(u"event:")) {
        event_ = line.sliced(6).trimmed();
    } else if (line.startsWith(u"data:")) {
        // The whole line counts, field name included: "data: 1" adds 7. The check comes before
        // data_ grows.
        dataBytes_ += bytes.size();
        if (dataBytes_ > maxEventBytes_)
            return Error::eventTooLarge;
        QStringView rest = QStringView(line).sliced(5);
        while (!rest.isEmpty() && rest.front().isSpace())
            rest = rest.sliced(1);
        if (!data_.isEmpty())
            data_ += QLatin1Char('\n');
        data_ += rest;
    }
    // Comments (":...") and the other fields (id, retry) are ignored.
    return Error::none;
}

QString SseDecoder::describe(Error error)
{
    switch (error) {
    case Error::none: break;
    case Error::invalidUtf8: return QStringLiteral("SSE stream is not valid UTF-8");
    case Error::lineTooLong: return QStringLiteral("SSE line too long");
    case Error::eventTooLarge: return QStringLiteral("SSE event too large");
    }
    // Error::none ends up here and gives a null string.
    return QString();
}

