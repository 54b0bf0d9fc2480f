#include "KeyedRowSource.h"

#include <gtest/gtest.h>

TEST(KeyedRowSource, ReadsAKeyListIntoAscendingOrder)
{
    struct Case
    {
        const char* list;
        bool ok;
        std::vector<qint64> keys;
    };
    const Case cases[] = {
        {"", true, {}},
        {"7", true, {7}},
        {"1,2,3", true, {1, 2, 3}},
        {"4,5,6,1,2", true, {1, 2, 4, 5, 6}}, // a scan that began in the middle
        {"3,1,2,-5", true, {-5, 1, 2, 3}},
        {"1.5,2", false, {}},
        {"1,,2", false, {}},
        {"1,", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<qint64> keys;
        EXPECT_EQ(KeyedRowSource::keysFromList(QString::fromLatin1(c.list), &keys), c.ok) << c.list;
        if (c.ok) {
            EXPECT_EQ(keys, c.keys) << c.list;
        }
    }
}
