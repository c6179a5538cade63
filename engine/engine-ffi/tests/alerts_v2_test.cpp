// Alerts table: state and operator tables, the conditional flag, state groups and failures.
#include "engine_owned.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Alerts = EngineOwned<QuorvaneAlertsV2Workspace, quorvane_alerts_v2_free_workspace>;

Alerts compute(const std::string& json) { return Alerts(quorvane_alerts_v2_compute_workspace_from_json(json.c_str())); }
Alerts row(const std::string& body) { return compute(R"({"alerts":[{)" + body + "}]}"); }

constexpr int U = QUORVANE_CODE_UNKNOWN;

TEST(AlertsV2, StateTableAndGroups) {
    struct Case {
        const char* body;
        int code;
        int group; // 0 armed, 1 triggered, 2 disabled
    };
    const Case cases[] = {
        {"", 0, 0},
        {R"("armed":true,"fired":true)", 1, 1},
        {R"("armed":false,"fired":true)", 2, 2},
        {R"("state":null,"armed":false)", 2, 2},
        {R"("state":"ARMED")", 0, 0},
        {R"("state":"active")", 0, 0},
        {R"("state":"Triggered")", 1, 1},
        {R"("state":"Off")", 2, 2},
        {R"("state":"DISABLED")", 2, 2},
        {R"("state":"ACK")", 3, 1},
        {R"("state":"Acked")", 3, 1},
        {R"("state":"Cleared")", 4, 1},
        {R"("state":"Ack")", U, 0},
        {R"("state":"")", U, 0},
        {R"("state":"snoozed","armed":false)", U, 0},
    };
    for (const Case& c : cases) {
        const Alerts w = row(c.body);
        ASSERT_TRUE(w) << c.body << quorvane_last_error_message();
        EXPECT_EQ(w->rows[0].state, c.code) << c.body;
        EXPECT_EQ(w->armed_count, c.group == 0 ? 1u : 0u) << c.body;
        EXPECT_EQ(w->triggered_count, c.group == 1 ? 1u : 0u) << c.body;
        EXPECT_EQ(w->disabled_count, c.group == 2 ? 1u : 0u) << c.body;
    }
}

TEST(AlertsV2, OperatorTable) {
    const std::pair<const char*, int> rows[] = {
        {">", 0},
        {">=", 0},
        {"above", 0},
        {"<", 1},
        {"<=", 1},
        {"BELOW", 1},
        {"CrossesUp", 2},
        {"crosses_up", 2},
        {"crosses \xE2\x86\x91", 2},
        {"CrossesDown", 3},
        {"CROSSES_DOWN", 3},
        {"crosses \xE2\x86\x93", 3},
        {"Crossesup", U},
        {"", U},
        {"==", U},
    };
    for (const auto& [text, code] : rows) {
        const Alerts w = row(std::string(R"("op":")") + text + "\"");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->rows[0].op, code) << text;
    }
    // Absent, the operator takes the document's default, above, rather than reading as unknown.
    for (const char* body : {R"("id":"a1","threshold":5)", ""}) {
        const Alerts w = row(body);
        ASSERT_TRUE(w) << body;
        EXPECT_EQ(w->rows[0].op, 0) << body;
    }
    const Alerts positional = compute(R"({"alerts":[["a1","ES"]]})");
    ASSERT_TRUE(positional) << quorvane_last_error_message();
    EXPECT_EQ(positional->rows[0].op, 0);
}

TEST(AlertsV2, ConditionalFlag) {
    const std::pair<const char*, int> rows[] = {
        {R"("kind":"rule")", 1},        {R"("kind":"Rule")", 0},
        {R"("kind":"CONDITIONAL")", 1}, {R"("conditions":[{"a":1},2])", 1},
        {R"("conditions":[])", 0},      {R"("kind":"price","conditions":[1])", 0},
    };
    for (const auto& [body, flag] : rows) {
        const Alerts w = row(body);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->rows[0].conditional, flag) << body;
    }
}

TEST(AlertsV2, FieldsCutsAndFailures) {
    const std::string id50(50, 'x');
    const Alerts w = row(R"("id":")" + id50 +
                         R"(","symbol":"ABCDEFGHIJKLMNOP","threshold":5000.5,"current_value":4990,)"
                         R"("created_ms":-7,"triggered_ms":1700000000000,"extra":{"deep":[1]})");
    ASSERT_TRUE(w);
    const auto& r = w->rows[0];
    EXPECT_EQ(std::string(r.id), std::string(39, 'x'));
    EXPECT_EQ(std::string(r.symbol), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(r.text_cut, 3);
    EXPECT_EQ(r.threshold, 5000.5);
    EXPECT_EQ(r.current_value, 4990);
    EXPECT_EQ(r.created_ms, -7);
    EXPECT_EQ(r.triggered_ms, 1700000000000);
    for (const char* empty : {"{}", "[]", R"({"alerts":[]})"}) {
        const Alerts e = compute(empty);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->row_count + e->armed_count + e->triggered_count + e->disabled_count, 0u);
    }
    for (const char* bad :
         {R"({"alerts":null})", R"({"alerts":[{"created_ms":1.0}]})", R"({"alerts":[{"armed":"yes"}]})",
          R"({"alerts":[{"op":"<","op":">"}]})", R"({"alerts":[{"threshold":"5"}]})", "\"x\""}) {
        EXPECT_FALSE(compute(bad)) << bad;
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind("alerts_v2: JSON parse failed: ", 0), 0u);
    }
    EXPECT_EQ(quorvane_alerts_v2_compute_workspace_from_json(nullptr), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "alerts_v2: alerts_json pointer is null or not UTF-8");
}

} // namespace
