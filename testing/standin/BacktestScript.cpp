// Reading strategy scripts; see BacktestScript.h. A hand-written lexer and a recursive-descent
// parser whose depth, token count and sizes are capped before anything grows.
#include "BacktestScript.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvane::standin::backtest {
namespace {

enum class Tok {
    Name,       // an identifier, or namespaced ones joined by "::"
    Number,     // a literal, with its sign when a minus preceded it
    Text,       // a string literal, unquoted
    Open,       // (
    Close,      // )
    Comma,      // ,
    Semicolon,  // ;
    Dot,        // .
    Assign,     // =
    Comparison, // > < >= <= == !=
    End,
};

// One lexed word with the line it starts on. The defaults describe the end marker, so a Token with
// just its line set is a valid End. For a Text token, text holds the content after escapes are
// resolved; number and op have meaning for Number and Comparison tokens alone.
struct Token {
    Tok kind = Tok::End;
    int line = 1;
    std::string text;
    double number = 0;
    CompareOp op = CompareOp::Greater;
    bool qualified = false; // a name with "::"
};

// Plain ASCII ranges keep the result independent of the locale. A byte from 0x80 up is never part
// of a name, so an accented letter outside a string or comment is refused as an unexpected byte.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNamePart(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string describeByte(char c) {
    // char may be signed; without the cast a byte such as 0xe9 could turn negative and print as a
    // long sign-extended hex value.
    const auto u = static_cast<unsigned char>(c);
    char buf[32];
    if (u >= 0x20 && u < 0x7f)
        std::snprintf(buf, sizeof buf, "unexpected character '%c'", c);
    else
        std::snprintf(buf, sizeof buf, "unexpected byte 0x%02x", u);
    return buf;
}

// Turns the source into tokens in a single forward pass and stops at the first error. No token
// spans lines, so m_line is both the current token's line and the line of any error raised while
// reading it.
class ScriptLexer {
public:
    explicit ScriptLexer(std::string_view s) : m_s(s) {}

    // On success the list ends with exactly one End token, which the parser relies on to know
    // where to stop. On failure the tokens read so far stay in the list and must not be parsed.
    bool run(std::vector<Token>* out, ScriptError* error) {
        for (;;) {
            skipSpaceAndComments();
            if (m_line > kMaxScriptLines)
                return fail(error, "the script is longer than " + std::to_string(kMaxScriptLines) + " lines");
            // Checked before the end test, so the End token counts towards the cap as well.
            if (out->size() >= kMaxScriptTokens)
                return fail(error, "the script has more than " + std::to_string(kMaxScriptTokens) + " tokens");
            Token t;
            t.line = m_line;
            if (m_i >= m_s.size()) {
                out->push_back(t);
                return true;
            }
            // The first byte alone picks the reader, except for a minus, which needs a digit right
            // behind it. So "-5" is one Number, while "- 5" is refused at the minus; there is no
            // subtraction, and "a -1" becomes a name followed by a number, which the parser
            // rejects.
            const char c = m_s[m_i];
            if (isNameStart(c)) {
                if (!readName(&t, error))
                    return false;
            } else if (isDigit(c) || (c == '-' && m_i + 1 < m_s.size() && isDigit(m_s[m_i + 1]))) {
                if (!readNumber(&t, error))
                    return false;
            } else if (c == '"') {
                if (!readText(&t, error))
                    return false;
            } else if (!readPunctuation(&t, error)) {
                return false;
            }
            out->push_back(std::move(t));
        }
    }

private:
    bool fail(ScriptError* error, std::string message) const {
        error->line = m_line;
        error->message = std::move(message);
        return false;
    }

    // A comment is skipped up to its newline but not through it, so the newline branch still
    // counts the line. It returns as soon as the line cap is passed, and run then reports that.
    void skipSpaceAndComments() {
        while (m_i < m_s.size()) {
            const char c = m_s[m_i];
            if (c == '\n') {
                ++m_line;
                ++m_i;
                if (m_line > kMaxScriptLines)
                    return;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_i;
            } else if (c == '/' && m_i + 1 < m_s.size() && m_s[m_i + 1] == '/') {
                while (m_i < m_s.size() && m_s[m_i] != '\n')
                    ++m_i;
            } else {
                return;
            }
        }
    }

    // Joins segments in a loop, so "bt::backtest_with_bars" comes out as one qualified token. The
    // length cap covers the whole joined text, including each "::".
    bool readName(Token* t, ScriptError* error) {
        t->kind = Tok::Name;
        for (;;) {
            const size_t start = m_i;
            while (m_i < m_s.size() && isNamePart(m_s[m_i]))
                ++m_i;
            t->text.append(m_s.substr(start, m_i - start));
            if (t->text.size() > kMaxNameLength)
                return fail(error, "a name is longer than " + std::to_string(kMaxNameLength) + " characters");
            if (m_i + 1 < m_s.size() && m_s[m_i] == ':' && m_s[m_i + 1] == ':') {
                // Each "::" needs a name start behind it, which guarantees that the next round
                // reads at least one character. A single ':' ends the name here and is then
                // refused as punctuation.
                if (m_i + 2 >= m_s.size() || !isNameStart(m_s[m_i + 2]))
                    return fail(error, "'" + t->text + "::' must be followed by a name");
                t->text += "::";
                t->qualified = true;
                m_i += 2;
                continue;
            }
            return true;
        }
    }

    // The shape is checked by hand before conversion: digits, an optional fraction with digits, an
    // optional exponent with digits. "1." and "2e" are refused, and ".5" never gets here because
    // it starts with a dot.
    bool readNumber(Token* t, ScriptError* error) {
        t->kind = Tok::Number;
        const size_t start = m_i;
        if (m_s[m_i] == '-')
            ++m_i;
        while (m_i < m_s.size() && isDigit(m_s[m_i]))
            ++m_i;
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            ++m_i;
            if (m_i >= m_s.size() || !isDigit(m_s[m_i]))
                return fail(error, "a number needs digits after its '.'");
            while (m_i < m_s.size() && isDigit(m_s[m_i]))
                ++m_i;
        }
        if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == '+' || m_s[m_i] == '-'))
                ++m_i;
            if (m_i >= m_s.size() || !isDigit(m_s[m_i]))
                return fail(error, "a number's exponent needs digits");
            while (m_i < m_s.size() && isDigit(m_s[m_i]))
                ++m_i;
        }
        // Without this, "5x" would split silently into the number 5 and the name x. A second dot
        // is left for the parser: "1.2.3" lexes as 1.2, a dot and 3, and fails there for want of a
        // field name.
        if (m_i < m_s.size() && isNameStart(m_s[m_i]))
            return fail(error, "a number runs into a name");
        const std::string_view digits = m_s.substr(start, m_i - start);
        if (digits.size() > 64)
            return fail(error, "a number is longer than 64 characters");
        double value = 0;
        // from_chars ignores the locale, so '.' is the decimal point everywhere. The end check
        // insists that the whole literal was used, and a value such as 1e400 is reported as out of
        // range rather than becoming infinity.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
            return fail(error, "the number " + std::string(digits) + " is out of range");
        t->number = value;
        t->text = std::string(digits);
        return true;
    }

    // Called with m_i on the opening quote. Bytes other than the quote, newline and backslash are
    // copied unchanged, and "//" inside a string is text because comments are skipped only between
    // tokens.
    bool readText(Token* t, ScriptError* error) {
        t->kind = Tok::Text;
        ++m_i; // the opening quote
        while (m_i < m_s.size()) {
            const char c = m_s[m_i];
            if (c == '"') {
                ++m_i;
                return true;
            }
            // Refusing the newline also keeps line numbers right, since this loop does not count
            // lines.
            if (c == '\n')
                return fail(error, "a string is not closed before the end of the line");
            if (c == '\\') {
                if (m_i + 1 >= m_s.size() || (m_s[m_i + 1] != '"' && m_s[m_i + 1] != '\\'))
                    return fail(error, "a string may only escape '\"' and '\\'");
                t->text.push_back(m_s[m_i + 1]);
                m_i += 2;
            } else {
                t->text.push_back(c);
                ++m_i;
            }
            // Tested after each byte, so the text outgrows its cap by one byte at most.
            if (t->text.size() > kMaxStringLength)
                return fail(error, "a string is longer than " + std::to_string(kMaxStringLength) + " bytes");
        }
        return fail(error, "a string is not closed before the end of the script");
    }

    // Two-character operators are tried first, so ">=" is one Comparison and not '>' followed by
    // an Assign. The lambda always returns true, which lets each case return its result directly.
    bool readPunctuation(Token* t, ScriptError* error) {
        const char c = m_s[m_i];
        // At the end of the source a zero byte stands in, which matches no operator's second
        // character.
        const char next = m_i + 1 < m_s.size() ? m_s[m_i + 1] : '\0';
        auto comparison = [&](CompareOp op, size_t length) {
            t->kind = Tok::Comparison;
            t->op = op;
            t->text = compareOpText(op);
            m_i += length;
            return true;
        };
        switch (c) {
        case '(':
            t->kind = Tok::Open;
            break;
        case ')':
            t->kind = Tok::Close;
            break;
        case ',':
            t->kind = Tok::Comma;
            break;
        case ';':
            t->kind = Tok::Semicolon;
            break;
        case '.':
            t->kind = Tok::Dot;
            break;
        case '>':
            return next == '=' ? comparison(CompareOp::GreaterEqual, 2) : comparison(CompareOp::Greater, 1);
        case '<':
            return next == '=' ? comparison(CompareOp::LessEqual, 2) : comparison(CompareOp::Less, 1);
        case '=':
            if (next == '=')
                return comparison(CompareOp::Equal, 2);
            t->kind = Tok::Assign;
            break;
        case '!':
            if (next == '=')
                return comparison(CompareOp::NotEqual, 2);
            return fail(error, describeByte(c));
        default:
            return fail(error, describeByte(c));
        }
        t->text = std::string(1, c);
        ++m_i;
        return true;
    }

    // A view, not a copy: the source must stay alive while the lexer runs. Tokens own their text
    // and do not depend on it afterwards.
    std::string_view m_s;
    size_t m_i = 0;
    int m_line = 1;
};

// Names a token for the "found ..." part of parser messages. A string's content is left out, so
// its length cannot swell the message.
std::string tokenWord(const Token& t) {
    switch (t.kind) {
    case Tok::End:
        return "the end of the script";
    case Tok::Text:
        return "a string";
    case Tok::Number:
        return "the number " + t.text;
    case Tok::Name:
        return "'" + t.text + "'";
    default:
        return "'" + t.text + "'";
    }
}

// Recursive descent over the token list, with one method per level: expression (at most one
// comparison), postfix (field access), primary (values, parentheses, calls). Nodes go into one
// flat list and refer to each other by index. Children are added before their parent, so a child's
// index is always the smaller one.
class ScriptParser {
public:
    ScriptParser(const std::vector<Token>& tokens, Script* out) : m_t(tokens), m_out(out) {}

    // For "let a = 1; a > 0" this stores two statements, the second without a name. On failure the
    // output keeps the nodes and statements added up to that point. Whether the last statement is
    // a backtest call is not checked here.
    bool run(ScriptError* error) {
        m_error = error;
        while (peek().kind != Tok::End) {
            if (int(m_out->statements.size()) >= kMaxStatements)
                return fail(peek().line, "the script has more than " + std::to_string(kMaxStatements) + " statements");
            Statement s;
            s.line = peek().line;
            // "let" is an ordinary Name token to the lexer; it is reserved only by the checks in
            // this class.
            if (peek().kind == Tok::Name && peek().text == "let") {
                take();
                if (peek().kind != Tok::Name || peek().qualified || peek().text == "let")
                    return fail(peek().line, "expected a name after 'let', found " + tokenWord(peek()));
                s.name = take().text;
                if (peek().kind != Tok::Assign)
                    return fail(peek().line, "expected '=' after 'let " + s.name + "', found " + tokenWord(peek()));
                take();
                if (!expression(&s.expression))
                    return false;
                if (peek().kind != Tok::Semicolon)
                    return fail(peek().line,
                                "expected ';' after the value of '" + s.name + "', found " + tokenWord(peek()));
                take();
                m_out->statements.push_back(std::move(s));
                continue;
            }
            if (!expression(&s.expression))
                return false;
            // The closing semicolon is optional after the final expression, but the next token
            // must be End, which also ends the loop.
            if (peek().kind == Tok::Semicolon)
                take();
            if (peek().kind != Tok::End)
                return fail(peek().line, "only the last statement may stand without 'let'; found " + tokenWord(peek()) +
                                             " after it");
            m_out->statements.push_back(std::move(s));
        }
        if (m_out->statements.empty())
            return fail(peek().line, "the script is empty; it must end with bt::backtest_with_bars(...)");
        return true;
    }

private:
    // Has no bounds check: it relies on the list ending in End, which take never steps past.
    const Token& peek() const { return m_t[m_pos]; }
    const Token& take() {
        const Token& t = m_t[m_pos];
        if (t.kind != Tok::End)
            ++m_pos;
        return t;
    }
    bool fail(int line, std::string message) {
        m_error->line = line;
        m_error->message = std::move(message);
        return false;
    }
    // Hands out an index because growing the vector can move the nodes, which would break pointers
    // to them. Every node uses up at least one token, so the token cap also bounds this list and
    // the cast to int.
    int add(Node node) {
        m_out->nodes.push_back(std::move(node));
        return int(m_out->nodes.size()) - 1;
    }

    bool expression(int* out) {
        // Parentheses and call arguments come back through here, so this count bounds the
        // recursion on the native stack. The outermost expression is level 1, and "((a))" reaches
        // 3. Error returns leave the count raised, which is harmless because the first error ends
        // the parse.
        if (++m_depth > kMaxNesting)
            return fail(peek().line, "the expression nests deeper than " + std::to_string(kMaxNesting) + " levels");
        int left = -1;
        if (!postfix(&left))
            return false;
        if (peek().kind == Tok::Comparison) {
            const Token& opToken = take();
            Node cmp;
            cmp.kind = NodeKind::Compare;
            cmp.line = opToken.line;
            cmp.op = opToken.op;
            int right = -1;
            if (!postfix(&right))
                return false;
            // "a < b < c" stops here, while "(a < b) == c" is accepted because the parentheses
            // make the first comparison a single value.
            if (peek().kind == Tok::Comparison)
                return fail(peek().line, "comparisons do not chain; compare two values at a time");
            // The order matters: the left operand comes first, then the right.
            cmp.children = {left, right};
            left = add(std::move(cmp));
        }
        --m_depth;
        *out = left;
        return true;
    }

    // Wraps the value once per field, from the inside out: "r.a.b" becomes Field b over Field a
    // over r. It is a loop, so a long chain adds nothing to the nesting count.
    bool postfix(int* out) {
        int node = -1;
        if (!primary(&node))
            return false;
        while (peek().kind == Tok::Dot) {
            take();
            if (peek().kind != Tok::Name || peek().qualified)
                return fail(peek().line, "expected a field name after '.', found " + tokenWord(peek()));
            const Token& field = take();
            Node n;
            n.kind = NodeKind::Field;
            n.line = field.line;
            n.text = field.text;
            n.children = {node};
            node = add(std::move(n));
        }
        *out = node;
        return true;
    }

    bool primary(int* out) {
        const Token& t = peek();
        Node n;
        n.line = t.line;
        switch (t.kind) {
        case Tok::Number:
            n.kind = NodeKind::Number;
            n.number = take().number;
            *out = add(std::move(n));
            return true;
        case Tok::Text:
            n.kind = NodeKind::Text;
            n.text = take().text;
            *out = add(std::move(n));
            return true;
        // Parentheses leave no node of their own; the inner expression's index is passed straight
        // through.
        case Tok::Open: {
            take();
            if (!expression(out))
                return false;
            if (peek().kind != Tok::Close)
                return fail(peek().line, "expected ')' to close the '(', found " + tokenWord(peek()));
            take();
            return true;
        }
        case Tok::Name: {
            if (t.text == "let")
                return fail(t.line, "'let' starts a statement and cannot stand inside an expression");
            const Token& name = take();
            n.text = name.text;
            // The token after the name decides: with '(' it is a call, without it a plain name. A
            // qualified name has to be called. Whether the function or name exists is not looked
            // up here.
            if (peek().kind != Tok::Open) {
                if (name.qualified)
                    return fail(name.line, "'" + name.text + "' is a function; call it with (...)");
                n.kind = NodeKind::Name;
                *out = add(std::move(n));
                return true;
            }
            take();
            n.kind = NodeKind::Call;
            if (peek().kind != Tok::Close) {
                // An argument is required after each comma, so "f(1,)" fails with "expected a
                // value, found ')'", while "f()" skips the loop and has no children.
                for (;;) {
                    if (int(n.children.size()) >= kMaxArguments)
                        return fail(peek().line,
                                    "a call takes at most " + std::to_string(kMaxArguments) + " arguments");
                    int arg = -1;
                    if (!expression(&arg))
                        return false;
                    n.children.push_back(arg);
                    if (peek().kind == Tok::Comma) {
                        take();
                        continue;
                    }
                    break;
                }
            }
            if (peek().kind != Tok::Close)
                return fail(peek().line,
                            "expected ',' or ')' in the call of '" + n.text + "', found " + tokenWord(peek()));
            take();
            *out = add(std::move(n));
            return true;
        }
        default:
            return fail(t.line, "expected a value, found " + tokenWord(t));
        }
    }

    const std::vector<Token>& m_t;
    Script* m_out;
    // Set at the start of run; fail writes through it, so it must not be called earlier.
    ScriptError* m_error = nullptr;
    size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace

std::string ScriptError::text() const { return "line " + std::to_string(line) + ": " + message; }

const char* compareOpText(CompareOp op) {
    switch (op) {
    case CompareOp::Greater:
        return ">";
    case CompareOp::Less:
        return "<";
    case CompareOp::GreaterEqual:
        return ">=";
    case CompareOp::LessEqual:
        return "<=";
    case CompareOp::Equal:
        return "==";
    case CompareOp::NotEqual:
        return "!=";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new operator is not handled.
    return "?";
}

// Clears the output first, so nothing from an earlier script survives, and checks the size before
// any token is made. The whole source is lexed before parsing starts, so a bad character on the
// last line is reported ahead of a syntax error on the first. The error is written only on
// failure; after a false return the output may be partly filled.
bool readScript(std::string_view source, Script* out, ScriptError* error) {
    *out = Script{};
    if (source.size() > kMaxScriptBytes) {
        error->line = 1;
        error->message = "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    std::vector<Token> tokens;
    if (!ScriptLexer(source).run(&tokens, error))
        return false;
    return ScriptParser(tokens, out).run(error);
}

} // namespace quorvane::standin::backtest
