#pragma once
// A page over one reference list: the list's area and the table that shows it.

#include <QString>
#include <QWidget>

class ReferenceList;
class ResponsiveTable;

class ReferencePage : public QWidget
{
    Q_OBJECT
public:
    const ReferenceList *area() const { return list_; }
    ResponsiveTable *table() const { return table_; }

protected:
    ReferencePage(const char *objectName, QWidget *parent) : QWidget(parent) { setObjectName(QLatin1String(objectName)); }
    // The page's list (its child) and the table catalog_lists::placeList made over it.
    void shows(ReferenceList *list, ResponsiveTable *table)
    {
        list_ = list;
        table_ = table;
    }

private:
    ReferenceList *list_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};
