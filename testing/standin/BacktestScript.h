// The strategy scripts the stand-in's backtest runner reads: the part of QuorvScript that the
// backtest window's template uses (let bindings, calls of namespaced functions, the bar fields,
// comparisons, numbers and strings). Reading only builds a tree: nothing is run, opened or
// fetched, and every size the tree can reach is capped, so any bytes at all are safe to read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::standin::backtest {

inline constexpr size_t kMaxScriptBytes = 64 * 1024;
inline constexpr int kMaxScriptLines = 4000;
inline constexpr size_t kMaxScriptTokens = 40000;
inline constexpr int kMaxStatements = 512;
inline constexpr int kMaxNesting = 32;
inline constexpr int kMaxArguments = 8;
inline constexpr size_t kMaxNameLength = 64;
inline constexpr size_t kMaxStringLength = 256;

enum class NodeKind { Number, Text, Name, Call, Field, Compare };
enum class CompareOp { Greater, Less, GreaterEqual, LessEqual, Equal, NotEqual };

struct Node {
    NodeKind kind = NodeKind::Number;
    int line = 0;
    double number = 0;
    std::string text; // a string literal, a name, a function name or a field name
    CompareOp op = CompareOp::Greater;
    std::vector<int> children; // call arguments; a field's object; a comparison's two sides
};

struct Statement {
    int line = 0;
    std::string name; // empty: the script's closing expression
    int expression = -1;
};

struct Script {
    std::vector<Node> nodes; // children refer to earlier or later entries by index
    std::vector<Statement> statements;
};

// What went wrong, and on which line (1-based).
struct ScriptError {
    int line = 0;
    std::string message;
    // "line %1: %2", as the reply's "errors" carry it.
    std::string text() const;
};

// Reads a script. False with the first error found; `out` is then incomplete.
bool readScript(std::string_view source, Script* out, ScriptError* error);

// The operator's text (">", "<=", ...).
const char* compareOpText(CompareOp op);

} // namespace quorvane::standin::backtest
