#include "core/Unicode.h"

#include <gtest/gtest.h>

namespace kelvast {

TEST(UnicodeLineTest, ControlsAndLineOrParagraphSeparatorsButNoFormatCharacters)
{
    for (const char32_t scalar : {U'\0', U'\t', U'\n', U'\r', char32_t(0x7F), char32_t(0x85), char32_t(0x2028),
                                  char32_t(0x2029)})
        EXPECT_TRUE(unicode::isControlLineOrParagraphSeparator(scalar)) << int(scalar);
    for (const char32_t scalar : {U'a', U' ', char32_t(0xA0), char32_t(0x200D), char32_t(0xFEFF), char32_t(0x1F600)})
        EXPECT_FALSE(unicode::isControlLineOrParagraphSeparator(scalar)) << int(scalar);
}

} // namespace kelvast
