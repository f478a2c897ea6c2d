/*
 * Checks TripleDes against known answers and round trips. It covers two-key EDE, equal keys that
 * reduce the cipher to single DES, parity bits that are ignored, ECB over a multi-block record,
 * and the refusal of lengths that are not a multiple of 8. Keys and blocks are written in hex and
 * turned into bytes by Bytes, which dereferences HexDecode's result and so assumes valid hex.
 */
#include "common/des3.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "common/digest.h"

using namespace mervane;

namespace {

std::string Bytes(const char* hex) { return *HexDecode(hex); }

std::string EncryptHex(const char* keyHex, const char* plainHex) {
    return HexEncode(TripleDes(Bytes(keyHex)).Encrypt(Bytes(plainHex)));
}

TEST(TripleDes, TwoKeyKnownAnswer) {
    // Two-key EDE, keys 0123456789ABCDEF / FEDCBA9876543210.
    EXPECT_EQ(EncryptHex("0123456789ABCDEFFEDCBA9876543210", "0123456789ABCDEF"),
              "1A4D672DCA6CB335");
}

TEST(TripleDes, EqualKeysAreSingleDes) {
    // NIST SP 800-20 variable-plaintext known answers (all TDEA keys 0101010101010101).
    EXPECT_EQ(EncryptHex("01010101010101010101010101010101", "8000000000000000"),
              "95F8A5E5DD31D900");
    EXPECT_EQ(EncryptHex("01010101010101010101010101010101", "4000000000000000"),
              "DD7F121CA5015619");
    // Published single-DES examples, with K1 == K2.
    EXPECT_EQ(EncryptHex("133457799BBCDFF1133457799BBCDFF1", "0123456789ABCDEF"),
              "85E813540F0AB405");
    EXPECT_EQ(EncryptHex("0123456789ABCDEF0123456789ABCDEF", "4EF5002BC94295D4"),
              "3FA40E8A984D4815");
}

TEST(TripleDes, ParityBitsDoNotMatter) {
    // 0x00 and 0x01 differ only in the parity bit.
    EXPECT_EQ(EncryptHex("00000000000000000000000000000000", "8000000000000000"),
              "95F8A5E5DD31D900");
}

TEST(TripleDes, EcbRoundTripOfARecord) {
    TripleDes des(Bytes("0123456789ABCDEFFEDCBA9876543210"));
    // 160 bytes is 20 blocks. Only the first 38 bytes are set, so the last two blocks, at 144 and
    // 152, are both zeros.
    std::string record(160, '\0');
    record.replace(0, 5, "alice");
    record.replace(32, 6, "secret");
    std::string cipher = des.Encrypt(record);
    ASSERT_EQ(cipher.size(), 160u);
    EXPECT_NE(cipher, record);
    // ECB: equal plain blocks give equal cipher blocks.
    EXPECT_EQ(cipher.substr(144, 8), cipher.substr(152, 8));
    EXPECT_EQ(des.Decrypt(cipher), record);
    // The second key takes part.
    EXPECT_NE(TripleDes(Bytes("0123456789ABCDEF0123456789ABCDEF")).Encrypt(record), cipher);

    // The 16-byte array constructor and the single-block calls must also invert each other on one
    // 8-byte block.
    std::array<uint8_t, 16> key{};
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8], back[8];
    TripleDes zero(key);
    zero.EncryptBlock(block, out);
    zero.DecryptBlock(out, back);
    EXPECT_EQ(std::memcmp(block, back, 8), 0);
}

TEST(TripleDes, RejectsPartialBlocks) {
    TripleDes des(Bytes("0123456789ABCDEFFEDCBA9876543210"));
    // Seven bytes are not a whole block, so Encrypt returns an empty string, and Decrypt on 9
    // bytes reports failure.
    EXPECT_EQ(des.Encrypt("1234567"), "");
    uint8_t data[9] = {};
    EXPECT_FALSE(des.Decrypt(data, sizeof data));
}

}  // namespace
