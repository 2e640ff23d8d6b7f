// Every text id of a table is defined by one file of res/strings/ only: two files
// giving one id would make the window that loads it show whichever registered last.
#include "platform/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTables, NoIdIsGivenTwiceInATable)
{
    for (StringDomain domain : {StringDomain::Lumiqo, StringDomain::Oscura, StringDomain::LumqUpdate}) {
        std::string ids;
        for (UINT id : DuplicateStringIds(domain)) ids += std::to_string(id) + ' ';
        EXPECT_TRUE(ids.empty()) << "table " << int(domain) << " gives these ids twice: " << ids;
    }
    EXPECT_FALSE(LumiqoString(61581).isEmpty()) << "the tables are linked in";
}

} // namespace
