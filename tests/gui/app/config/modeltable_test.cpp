// Lookups in the model table.

#include "app/modeltable.h"

#include <gtest/gtest.h>

namespace {

// Keys in both languages find the same row. KM2118 is found only when the second argument is true,
// and even then it has no flag index (-1). "tk31" is found in neither case.
TEST(ModelTable, KeysMatchInEitherLanguageAndStartupOnlyRowsStayHidden) {
  const models::ModelRow* zh = models::Find(QStringLiteral("电压表"), false);
  ASSERT_NE(zh, nullptr);
  EXPECT_EQ(models::Find(QStringLiteral("Voltage Meter"), false), zh);
  EXPECT_EQ(models::Find(QStringLiteral("KM2118"), false), nullptr);
  ASSERT_NE(models::Find(QStringLiteral("KM2118"), true), nullptr);
  EXPECT_EQ(models::FlagIndexOf(*models::Find(QStringLiteral("KM2118"), true)), -1);
  EXPECT_EQ(models::Find(QStringLiteral("tk31"), true), nullptr);
}

TEST(ModelTable, EveryTreeModelHasItsOwnFlagAndAFamilyNode) {
  const auto rows = models::Rows();
  // Row i of the kTreeModelCount tree rows owns flag i and a family node. Find returns that very
  // row for its own key, so two tree rows that share a key cannot both pass.
  for (int i = 0; i < models::kTreeModelCount; ++i) {
    EXPECT_EQ(models::FlagIndexOf(rows[i]), i);
    EXPECT_NE(rows[i].node, models::Node::kNone) << rows[i].key;
    EXPECT_EQ(models::Find(QString::fromUtf8(rows[i].key), false), &rows[i]) << "duplicate key " << rows[i].key;
  }
}

TEST(ModelTable, FunctionMeterKeysTranslateBothWays) {
  // With true, a Chinese function-meter key gives its English key; with false, an English one
  // gives its Chinese key. Other keys, such as "6501" or "Voltage Meter", give an empty string.
  EXPECT_EQ(models::TranslatedKey(QStringLiteral("电能表"), true), QStringLiteral("Power Meter"));
  EXPECT_EQ(models::TranslatedKey(QStringLiteral("PF Meter"), false), QStringLiteral("功率因数表"));
  EXPECT_TRUE(models::TranslatedKey(QStringLiteral("6501"), true).isEmpty());
  EXPECT_TRUE(models::TranslatedKey(QStringLiteral("Voltage Meter"), true).isEmpty());
}

TEST(ModelTable, LeiNumbersNameTheTwelveFamilies) {
  EXPECT_EQ(models::NodeOfLei(6), models::Node::kHarmonic);
  EXPECT_EQ(models::NodeOfLei(12), models::Node::kKm71);
  EXPECT_EQ(models::NodeOfLei(0), models::Node::kNone);
  EXPECT_EQ(models::NodeOfLei(13), models::Node::kNone);
}

}  // namespace
