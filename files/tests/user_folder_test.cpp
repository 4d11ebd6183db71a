/*
 * Compares Sha256Hex's whole result with known digests, so lowercase hex is required too.
 */
#include "files/user_folder.h"

#include <gtest/gtest.h>

namespace kalmora {
namespace {

// The test vectors of FIPS 180-2.
TEST(Sha256Hex, GivesThePublishedDigests) {
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes, one padding byte and the 8-byte length make 65, so a second 64-byte block is hashed.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace kalmora
