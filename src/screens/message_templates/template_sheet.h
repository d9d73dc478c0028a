#pragma once
// The read-only sheet of one message template: name and status, the subject
// and the HTML body as plain text or as its source (e-mail) or the text
// (SMS, Viber), the details, the variables, and with the right an edit button
// that closes the sheet with "edit".

#include "screens/message_templates/template_rules.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class TemplateSheet final : public QWidget
{
    Q_OBJECT
public:
    TemplateSheet(const MessageTemplate &record, const message_templates::TemplateKind &kind, bool canEdit,
                  QWidget *parent = nullptr);

private:
    void addHtmlBox(const QString &html);
    void flipHtml();
    void section(const QString &title);
    void kv(const QString &label, const QString &value);
    QLabel *textBox(const QString &text, const char *name, bool monospace);

    QVBoxLayout *column_;
    QString html_;
    bool showSource_ = false;
    QLabel *htmlTitle_ = nullptr;
    QLabel *htmlText_ = nullptr;
    QPushButton *htmlFlip_ = nullptr;
};
