#pragma once
// Sets the local time zone for one test and puts the one before back after it:
// under UTC a time that drops its zone and one converted to local time read
// the same.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace test {

class LocalZone
{
public:
    explicit LocalZone(const char *tz) : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~LocalZone()
    {
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    Q_DISABLE_COPY_MOVE(LocalZone)

private:
    bool had_;
    QByteArray saved_;
};

} // namespace test
