#include "core/texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/text/sjis.h"

namespace hestrel {
namespace {

TEST(BuiltinTexts, EveryConstantIsItsTextInShiftJis) {
  std::set<std::string> names;
  for (const BuiltinText& t : BuiltinTexts()) {
    SCOPED_TRACE(t.name);
    EXPECT_TRUE(names.insert(t.name).second) << "listed twice";
    bool ok = false;
    EXPECT_EQ(platform::SjisToUtf8(t.sjis, &ok), t.utf8);
    EXPECT_TRUE(ok);
    // And the bytes are the ones the encoder picks, not another code for the
    // same characters.
    ok = false;
    EXPECT_EQ(platform::Utf8ToSjis(t.utf8, &ok), t.sjis);
    EXPECT_TRUE(ok);
  }
  EXPECT_GE(names.size(), 11u);  // the texts above; more may follow
}

}  // namespace
}  // namespace hestrel
