#include "test_main.h"

class Placeholder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builds() {}
};

KELO_TEST_MAIN(Placeholder)
#include "test_models.moc"
