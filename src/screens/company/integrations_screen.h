#pragma once
// The hub of the company's outside connections: a tile each for e-mail
// accounts, social-network accounts and telephony, each opening its
// management page over this one. The hub holds no data and asks no right:
// the opened pages decide what the user may do.

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>

class QEvent;

class IntegrationsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit IntegrationsScreen(QWidget *parent = nullptr);

    // 3 columns from 980 px, 2 from 640 px, else 1.
    static int columnsFor(int width);
};

// One tile: its icon on a tint of its colour, title, description and the
// "Manage" mark; raised, with an accent border, while the pointer is on it.
class IntegrationTile final : public QFrame
{
    Q_OBJECT
public:
    IntegrationTile(const QString &objectName, const QString &icon, const QColor &color, const QString &title,
                    const QString &description, QWidget *parent = nullptr);

    bool isHovered() const { return hovered_; }

Q_SIGNALS:
    void opened();

protected:
    bool event(QEvent *event) override;

private:
    void restyle();

    bool hovered_ = false;
};
