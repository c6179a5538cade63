// Account record: checks in their order, text fields and cut marks.
#include "engine_owned.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Account = EngineOwned<QuorvaneAccountV2Workspace, quorvane_account_v2_free_workspace>;

Account compute(const std::string& json) {
    return Account(quorvane_account_v2_compute_workspace_from_json(json.c_str()));
}

const char* kMissing = "account_v2: missing `account` key \xE2\x80\x94 single-account workspace requires one record";
const char* kEmptyId = "account_v2: empty `account.id` \xE2\x80\x94 single-account workspace requires a non-empty id";

TEST(AccountV2, ChecksInOrder) {
    const std::pair<const char*, const char*> rows[] = {
        {"{}", kMissing},
        {R"({"account":null})", kMissing},
        {"[]", kMissing},
        {R"({"account":{}})", kEmptyId},
        {R"({"account":{"id":""}})", kEmptyId},
        {R"({"account":{"open_positions":1.5}})", "account_v2: JSON parse failed: "},
        {R"({"other":1} x)", "account_v2: JSON parse failed: "},
        {R"({"account":{"id":null}})", "account_v2: JSON parse failed: "},
    };
    for (const auto& [doc, error] : rows) {
        EXPECT_FALSE(compute(doc)) << doc;
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind(error, 0), 0u) << doc;
    }
    EXPECT_EQ(quorvane_account_v2_compute_workspace_from_json(nullptr), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "account_v2: account_json pointer is null or not UTF-8");
}

TEST(AccountV2, RecordFieldsAndCuts) {
    const Account w =
        compute(R"({"x":[1],"account":{"id":")" + std::string(40, 'a') +
                R"(","type":"123456789012345","cash_balance":10.5,"buying_power":20,"equity":30,)"
                R"("day_pnl_dollars":-4,"day_pnl_pct":-0.5,"open_positions":-2,"currency":"USDOLLAR","z":{}}})");
    ASSERT_TRUE(w) << quorvane_last_error_message();
    EXPECT_EQ(std::string(w->id), std::string(31, 'a'));
    EXPECT_EQ(std::string(w->account_type), "123456789012345");
    EXPECT_EQ(std::string(w->currency), "USDOLLA");
    EXPECT_EQ(w->text_cut, 1 | 4);
    EXPECT_EQ(w->cash_balance, 10.5);
    EXPECT_EQ(w->buying_power, 20);
    EXPECT_EQ(w->equity, 30);
    EXPECT_EQ(w->day_pnl_dollars, -4);
    EXPECT_EQ(w->day_pnl_pct, -0.5);
    EXPECT_EQ(w->open_positions, -2);
    const Account only_id = compute(R"([["U123"]])");
    ASSERT_TRUE(only_id);
    EXPECT_EQ(std::string(only_id->id), "U123");
    EXPECT_EQ(std::string(only_id->currency), "");
    const Account blanks = compute(R"({"account":{"id":"  "}})");
    EXPECT_TRUE(blanks) << "an id of blanks is not empty";
}

} // namespace
