#pragma once
// Pieces the readers of HTML text share so that each stays linear in the
// length of what it reads: searches that move only forward.

#include <QString>

namespace models {

// The first place of a text at or after `from`, for a run of calls whose
// `from` never decreases: the text is scanned once over the whole run.
class ForwardFinder
{
public:
    ForwardFinder(const QString &haystack, QString needle, Qt::CaseSensitivity cs = Qt::CaseSensitive)
        : haystack_(haystack), needle_(std::move(needle)), cs_(cs)
    {
    }

    qsizetype at(qsizetype from)
    {
        if (found_ >= from || (found_ < 0 && searchedFrom_ >= 0 && searchedFrom_ <= from))
            return found_;
        searchedFrom_ = from;
        found_ = haystack_.indexOf(needle_, from, cs_);
        return found_;
    }
    qsizetype length() const { return needle_.size(); }

private:
    const QString &haystack_;
    QString needle_;
    Qt::CaseSensitivity cs_;
    qsizetype searchedFrom_ = -1;
    qsizetype found_ = -1;
};

} // namespace models
