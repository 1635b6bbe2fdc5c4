// Names of new elements: the kind's number when it is free, else the next
// free one, for one name or a pair sharing its number.
#include <gtest/gtest.h>

#include "model/element_names.h"
#include "testsupport/qt_app.h"
#include "vcl/controls.h"

namespace {

TEST(ElementNames, TheNumberIsKeptWhenFreeElseTheNextFreeOne)
{
    testsupport::ensureQtApplication("designer_tests");
    TComponent owner(nullptr);
    for (const char* n : {"BARCODE1", "barcode2", "BARCODE4", "vedit3", "veditimage4"}) (new TComponent(&owner))->Name = n;
    struct Row {
        std::initializer_list<String> prefixes;
        int number, expected;
    };
    const Row rows[] = {
        {{"BARCODE"}, 0, 0},
        {{"BARCODE"}, 1, 3},  // names compare without case
        {{"BARCODE"}, 4, 5},
        {{"SIMAGE"}, 1, 1},   // another prefix's numbers do not count
        {{"vedit", "veditimage"}, 3, 5},  // both names of a pair are free
    };
    for (const Row& r : rows) EXPECT_EQ(freenumber(&owner, r.prefixes, r.number), r.expected) << r.number;
    EXPECT_EQ(uniquename(&owner, "BARCODE", 1), String("BARCODE3"));
    EXPECT_EQ(uniquename(nullptr, "BARCODE", 1), String("BARCODE1"));
}

}  // namespace
