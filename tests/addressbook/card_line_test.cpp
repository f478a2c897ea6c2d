#include "addressbook/card_line.h"

#include <gtest/gtest.h>

#include <string>

#include "addressbook/name_card.h"

namespace mervane {
namespace {

NameCard SampleCard() {
    NameCard card;
    card.At(CardField::Name) = "张三";
    card.At(CardField::Mobile) = "13800138000";
    card.At(CardField::Sex) = "男";
    card.At(CardField::Salutation) = "经理";
    card.At(CardField::Carrier) = "中国移动";
    card.At(CardField::Region) = "北京市";
    card.At(CardField::SmsSubscription) = "是";
    card.At(CardField::MmsSubscription) = "否";
    card.At(CardField::Birthday) = "1980-01-02";
    card.At(CardField::Company) = "公司";
    card.At(CardField::OfficeAddress) = "路1号";
    card.At(CardField::OfficePhone) = "010-1234";
    card.At(CardField::Fax) = "010-5678";
    card.At(CardField::Postcode) = "100000";
    card.At(CardField::Email) = "a@b.cn";
    return card;
}

// Field order in the file is not the column order.
const std::string kSampleLine =
    "'张三\t'13800138000\t'男\t'经理\t'1980-01-02\t'公司\t'路1号\t'010-1234\t'010-5678\t'100000\t"
    "'a@b.cn\t'中国移动\t'北京市\t'是\t'否";

TEST(CardLine, WritesTheFileOrderAndReadsItBack) {
    EXPECT_EQ(CardLine::Format(SampleCard()), kSampleLine);
    const auto card = CardLine::Parse(kSampleLine);
    ASSERT_TRUE(card);
    EXPECT_EQ(*card, SampleCard());
    EXPECT_EQ(CardLine::Parse(kSampleLine + "\r"), SampleCard());
}

TEST(CardLine, ReadsLenientlyAndDropsCardsWithoutNameOrNumber) {
    // Fourteen fields: the missing MMS subscription reads as "是", as does an empty one.
    const auto short14 = CardLine::Parse("'李四\t'139\t'\t'\t'\t'\t'\t'\t'\t'\t'\t'\t'\t'否");
    ASSERT_TRUE(short14);
    EXPECT_EQ(short14->Get(CardField::SmsSubscription), "否");
    EXPECT_EQ(short14->Get(CardField::MmsSubscription), "是");

    // Blanks and tabs around fields are trimmed, no leading apostrophe is needed, long
    // values are cut to their read length without halving a character.
    const auto loose = CardLine::Parse("  王五  \t' 1380013800012345678999 \t'男女");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->Name(), "王五");
    EXPECT_EQ(loose->Mobile(), "1380013800012345678");
    EXPECT_EQ(loose->Get(CardField::Sex), "男");

    for (const char* line : {"", "'\t'13800138000", "'name\t'", "'name", "   "})
        EXPECT_FALSE(CardLine::Parse(line)) << line;
}

TEST(CardLine, NoTypedCharacterCanShiftTheFields) {
    NameCard card = SampleCard();
    card.Set(CardField::Name, "O'Neil\r\nx");
    card.Set(CardField::Company, "a\tb'c");
    card.Set(CardField::Mobile, "138 0013-8000");
    EXPECT_EQ(card.Name(), "O’Neil  x");
    EXPECT_EQ(card.Get(CardField::Company), "a b’c");
    EXPECT_EQ(card.Mobile(), "13800138000");

    // A lead byte without its trail byte cannot hide a line break or a quote.
    card.Set(CardField::Salutation, "\xD2\n\xD2'");
    EXPECT_EQ(card.Get(CardField::Salutation), "\xD2 \xD2’");

    // Even a value put in raw is cleaned on the way out.
    NameCard raw = SampleCard();
    raw.At(CardField::OfficeAddress) = "x'y\nz";
    const auto back = CardLine::Parse(CardLine::Format(raw));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Get(CardField::OfficeAddress), "x’y z");
    EXPECT_EQ(back->Get(CardField::Email), "a@b.cn");
}

}  // namespace
}  // namespace mervane
