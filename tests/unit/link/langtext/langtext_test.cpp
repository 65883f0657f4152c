// Operator texts from the rooms' tables: the running language picks the form,
// the arguments fill its placeholders in one pass.

#include "link/langtext.h"

#include "link/appstate.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The Chinese form fills %1 and %2, the English one has only %1, so in English the second argument
// is dropped.
constexpr LangPair kTimeout{"信息: 召测%1号表--%2通讯超时！", "Info:call %1:Timeout!"};
// A percent sign with no digit after it is no placeholder: '%1%' with 50 gives '50%', and '100%%'
// stays as it is.
constexpr LangPair kPercent{"%1%", "100%%"};

struct TextCase {
  const char* name;
  bool english;
  LangPair text;
  QStringList args;
  const char* expected;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class LangText : public ::testing::TestWithParam<TextCase> {};

TEST_P(LangText, FormOfTheLanguageFilledWithTheArguments) {
  const TextCase& c = GetParam();
  EXPECT_EQ(TextIn(c.english, c.text, c.args), QString::fromUtf8(c.expected));
  // Text reads the language from g_appState.m_bEnglish; it is put back to 0 afterwards so the
  // tests that follow run with the Chinese form.
  g_appState.m_bEnglish = c.english ? 1 : 0;
  EXPECT_EQ(Text(c.text, c.args), QString::fromUtf8(c.expected)) << "the running language picks the same form";
  g_appState.m_bEnglish = 0;
}

// Filling is one pass: a '%2' put in for %1 is left standing rather than filled with 'x', and a
// placeholder with no argument stays in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LangText,
    ::testing::Values(TextCase{"Chinese", false, kTimeout, {"12", "基本参数"}, "信息: 召测12号表--基本参数通讯超时！"},
                      TextCase{"EnglishLeavesTheItemOut", true, kTimeout, {"12", "Parameter"}, "Info:call 12:Timeout!"},
                      TextCase{"ArgumentHoldingAPlaceholderIsNotFilledAgain",
                               false,
                               kTimeout,
                               {"%2", "x"},
                               "信息: 召测%2号表--x通讯超时！"},
                      TextCase{
                          "PlaceholderWithoutArgumentStays", false, kTimeout, {"7"}, "信息: 召测7号表--%2通讯超时！"},
                      TextCase{"NoArgumentsLeavesTheForm", true, kTimeout, {}, "Info:call %1:Timeout!"},
                      TextCase{"PercentNotFollowedByADigitStays", false, kPercent, {"50"}, "50%"},
                      TextCase{"DoublePercentStays", true, kPercent, {"50"}, "100%%"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
