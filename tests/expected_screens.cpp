// Writes the expected screens that scripts/long_sessions.py builds its transcripts from, so that
// they are spelled once, in expected.h: each as its name, a NUL, its GBK bytes and a NUL.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "expected.h"

int main() {
  using namespace expect;
  const std::vector<std::pair<std::string, std::string>> screens = {
      {"pause", kPause},
      {"field_message", kFieldMessage},
      {"farewell", Farewell()},
      {"login", Login("bob")},
      {"full_menu", FullMenu("bob")},
      {"rich_full_menu", FullMenu("bob", "普通会员※", 5000)},
      {"lite_menu", kLiteMenu},
      {"sex_question", kSexQuestion},
      {"add_questions", kAddQuestions},
      {"added", Added("ann")},
      {"find_prompt", kFindPrompt},
      {"delete_prompt", kDeletePrompt},
      {"modify_prompt", kModifyPrompt},
      {"clean_prompt", kCleanPrompt},
      {"market_prompt", kMarketPrompt},
      {"head_add", Head(kAdd)},
      {"head_find", Head(kFind)},
      {"head_delete", Head(kDelete)},
      {"head_modify", Head(kModify)},
      {"head_clean", Head(kClean)},
      {"invalid_add", Invalid(kAdd)},
      {"invalid_find", Invalid(kFind)},
      {"invalid_delete", Invalid(kDelete)},
      {"invalid_modify", Invalid(kModify)},
      {"invalid_clean", Invalid(kClean)},
      {"invalid_center", Invalid(kCenter)},
      {"invalid_details", Invalid(kDetails)},
      {"invalid_market", Invalid(kMarket)},
      {"not_found_find", NotFound(kFind, "x")},
      {"not_found_delete", NotFound(kDelete, "x")},
      {"not_found_modify", NotFound(kModify, "x")},
      {"center", kCenterScreen},
      {"details", Details("bob")},
      {"renamed", Renamed("bob")},
      {"market_entry", MarketEntry(0)},
      {"rich_market_entry", MarketEntry(5000)},
      {"market_invalid", MarketInvalid(0)},
      {"advanced_at_5000", kAdvancedAt5000},
  };
  for (const auto& [name, bytes] : screens) {
    std::fwrite(name.data(), 1, name.size() + 1, stdout);
    std::fwrite(bytes.data(), 1, bytes.size() + 1, stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
