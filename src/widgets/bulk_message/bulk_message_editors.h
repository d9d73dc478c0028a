#pragma once
// The body of the bulk message composer: the placeholder chips, the message
// of an SMS or Viber text with its part counter, and the e-mail body edited as
// text or as HTML, with a toolbar that wraps the selection in tags and a plain
// preview of the HTML. The SMS, Viber and e-mail text share one message.

#include "widgets/bulk_message/bulk_message_rules.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>

class FlowLayout;
class QLabel;
class QPlainTextEdit;
class SegmentedControl;

class BulkMessageEditors final : public QWidget
{
    Q_OBJECT
public:
    explicit BulkMessageEditors(QWidget *parent = nullptr);

    // Shows the editors of a channel with its placeholder tokens.
    void setChannel(const QString &channel, const QStringList &tokens);

    bulk_message::EmailBody body() const;
    bool htmlMode() const { return htmlMode_; }
    // Replaces both texts as a template does; the carets are left unset.
    void setBody(const bulk_message::EmailBody &body);
    // Switches the e-mail body between text and HTML, filling the empty text.
    void setHtmlMode(bool html);

    void insertPlaceholder(const QString &token);
    void wrapHtml(const QString &open, const QString &close);

    // The default tokens of a channel: the contact's names and company, and on
    // e-mail also the address.
    static QStringList contactTokens(const QString &channel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEmailTools();
    void setText(QPlainTextEdit *edit, const bulk_message::TextEdit &change);
    void replaceText(QPlainTextEdit *edit, const QString &text);
    // The selection of a field, both ends -1 while it never had a caret.
    std::pair<int, int> selectionOf(QPlainTextEdit *edit) const;
    void onMessageChanged();
    void updateCounters();
    void updateVisibility();
    void updateHtmlPreview();

    QString channel_;
    bool htmlMode_ = false;
    bool messageCaret_ = false;   // the field has a caret the user placed
    bool htmlCaret_ = false;

    FlowLayout *chips_ = nullptr;
    QWidget *emailTools_ = nullptr;
    SegmentedControl *mode_ = nullptr;
    QWidget *htmlBox_ = nullptr;
    QPlainTextEdit *html_ = nullptr;
    QWidget *previewBox_ = nullptr;
    QLabel *preview_ = nullptr;
    QWidget *messageBox_ = nullptr;
    QPlainTextEdit *message_ = nullptr;
    QLabel *lengthCounter_ = nullptr;
    QLabel *smsCounter_ = nullptr;
};
