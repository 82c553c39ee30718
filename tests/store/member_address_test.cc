/*
 * Checks how a data block name, a member's size in bits and its bit offset become an address text:
 * a size of one bit gives the DBX form with byte and bit, 8, 16 and 32 bits give DBB, DBW and DBD
 * at the byte offset, and the other sizes shown fall back to DBB.
 */
#include "store/member_address.h"

#include <gtest/gtest.h>

#include <string>

namespace tfs {

namespace {

struct AddressCase {
  LONG size;
  LONG bit_offset;
  std::string expected;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << "size " << c.size << ", bit offset " << c.bit_offset; }

class FormatMemberAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(FormatMemberAddressTest, GivesTheFormOfTheSize) {
  EXPECT_EQ(FormatMemberAddress("DB10", GetParam().size, GetParam().bit_offset), GetParam().expected);
}

// Worked cases: bit offset 35 is byte 4, bit 3, and 48 is byte 6; sizes 0 and 256 take the byte
// form, so offset 15 drops its bit and gives byte 1.
INSTANTIATE_TEST_SUITE_P(Cases, FormatMemberAddressTest,
                         testing::Values(AddressCase{1, 35, "DB10.DBX4.3"}, AddressCase{16, 48, "DB10.DBW6"},
                                         AddressCase{8, 8, "DB10.DBB1"}, AddressCase{32, 64, "DB10.DBD8"},
                                         AddressCase{0, 15, "DB10.DBB1"}, AddressCase{256, 64, "DB10.DBB8"},
                                         // An arithmetic shift: the byte of bit -1 is -1, its bit 7.
                                         AddressCase{1, -1, "DB10.DBX-1.7"}, AddressCase{16, -16, "DB10.DBW-2"}));

TEST(FormatMemberAddressTest, AStructuredMemberTakesTheByteForm) {
  // A structured member takes the byte form whatever it holds, and bit offset 7 rounds down to
  // byte 0.
  EXPECT_EQ(FormatStructuredMemberAddress("DB10", 40), "DB10.DBB5");
  EXPECT_EQ(FormatStructuredMemberAddress("DB7", 7), "DB7.DBB0");
}

}  // namespace

}  // namespace tfs
