#pragma once
// A message template of e-mail, SMS or Viber as the server lists it, read for
// the templates pages and for the bulk message sheet's picker.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct MessageTemplate {
    qint64 id = 0;
    QString key;                  // the id as text, as the picker offers it
    QString name;                 // template_name
    QString pickerName;           // template_name, else the older name
    QString category;             // as sent
    QString subject;              // e-mail
    QString bodyText;             // e-mail
    QString bodyHtml;             // e-mail
    QString content;              // SMS and Viber
    // The text an SMS or Viber send takes: the first of content, body_text,
    // message and body that is there.
    QString message;
    std::optional<bool> activeFlag;   // is_active as sent; none when missing
    std::optional<QDateTime> createdAt;
    // The variables as shown (JSON indented by two) and as edited (compact
    // JSON); a text that holds JSON is read first. Empty when there are none.
    QString variablesView;
    QString variablesEdit;

    static MessageTemplate fromJson(const Json &object);

    bool isActive() const { return activeFlag.value_or(false); }
    // Whether a send may offer it: active, or with no flag at all.
    bool isOffered() const { return activeFlag.value_or(true); }
    // The plain body: the text of an e-mail, the content of the others.
    const QString &plainBody(bool isEmail) const { return isEmail ? bodyText : content; }
};
