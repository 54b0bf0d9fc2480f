// Test entry of the programs without widgets (core and import): a core application only, so a
// test that reached for a window or a font would fail to link rather than pass by accident.
#include "TestDb.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    DropTestTemplates();
    return rc;
}
