// GoogleTest entry with a Qt application object for sockets and timers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <sodium.h>

int main(int argc, char** argv)
{
    QCoreApplication uygulama(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.httpserver.warning=false"));
    if (sodium_init() < 0)
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
