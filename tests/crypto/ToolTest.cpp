// `quillon-tool encrypt` and `decrypt`: UTF-8 on the terminal, GBK tokens inside, errors as exit codes.
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

using testsupport::RunTool;

TEST(CryptoTool, EncryptsGbkAndDecryptsBack) {
    // The token of the GBK bytes of "你好 world", as `openssl enc -des-cbc` gives it.
    const auto encrypted = RunTool("encrypt '\xE4\xBD\xA0\xE5\xA5\xBD world'");
    ASSERT_EQ(encrypted.Status, 0);
    ASSERT_EQ(encrypted.Lines, std::vector<std::string>{"dbASyMz1FvzsM0k4hhJX/g=="});
    const auto decrypted = RunTool("decrypt dbASyMz1FvzsM0k4hhJX/g==");
    EXPECT_EQ(decrypted.Status, 0);
    EXPECT_EQ(decrypted.Lines, std::vector<std::string>{"\xE4\xBD\xA0\xE5\xA5\xBD world"});
}

TEST(CryptoTool, ErrorsExitNonZero) {
    EXPECT_EQ(RunTool("encrypt --descriptor 'AES(1)' x").Status, 1);
    EXPECT_EQ(RunTool("encrypt").Status, 2);
}
