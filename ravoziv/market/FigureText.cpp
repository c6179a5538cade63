// The figure rule; see FigureText.h.
#include "market/FigureText.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace quorvane::numtext {

// Writes doubles and printf-style formats as text that shows no sign on a rounded zero and no
// endless run of digits. Single values go through fixed(), which hands large ones to compact().
// The header's format templates let printf write the text first, and call formatCompacting only
// when a value is too large for fixed point or the scans in detail find a signed zero. That
// function then walks the format again, conversion by conversion, taking the kept arguments in
// order.
QString missing() { return QStringLiteral("\u2014"); }

QString compact(double value, bool plus) {
    if (!std::isfinite(value))
        return missing();
    // "1.2e+308" as printf writes it, then the exponent without its plus and leading zeros.
    QString text = QString::asprintf(plus ? "%+.2g" : "%.2g", value);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Two significant digits may need no exponent at all: 12 is written "12" and returned as it
    // is.
    if (e < 0)
        return text;
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    if (negative || exponent.startsWith(QLatin1Char('+')))
        exponent.remove(0, 1);
    // The last digit is kept even if it is a zero. "1.5e-07" has its minus set aside, loses one
    // zero and comes back as "1.5e-7".
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return text.left(e + 1) + (negative ? QStringLiteral("-") : QString()) + exponent;
}

// Decides from the digits actually written, so it agrees with the rounding of the text. At two
// decimals 0.004 gives "0.00" and becomes 0, while -0.006 gives "0.01" and is returned unchanged,
// sign included. From magnitude 1 on no rounding to decimals can reach zero, so the text is
// skipped.
double asShown(double value, int decimals) {
    if (!std::isfinite(value) || std::fabs(value) >= 1)
        return value;
    const QString text = QString::number(std::fabs(value), 'f', std::max(0, decimals));
    for (const QChar c : text)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return value;
    return 0.0;
}

namespace {

// Zero for a negative value whose fixed-point text at `decimals` holds no digit but zeros.
double zeroIfRoundsToZero(double value, int decimals) {
    // signbit is also true for -0.0, which a comparison with zero would let through; asShown then
    // returns a positive zero.
    return std::signbit(value) ? asShown(value, decimals) : value;
}

} // namespace

QString fixed(double value, int decimals) {
    if (!std::isfinite(value))
        return missing();
    if (!fitsFixed(value))
        return compact(value);
    // Written once; a fall that rounds to nothing is written as a zero is.
    const QString text = QString::number(value, 'f', decimals);
    // Writing 0.0 again, rather than cutting the minus off, keeps the same number of decimals.
    return std::signbit(value) && detail::holdsMinusZero(text) ? QString::number(0.0, 'f', decimals) : text;
}

QString fixed(const QLocale& locale, double value, int decimals) {
    if (!std::isfinite(value))
        return missing();
    if (!fitsFixed(value))
        return compact(value);
    // The sign is settled before writing because holdsMinusZero knows only the ASCII minus and
    // digits, and a locale may use others.
    return locale.toString(zeroIfRoundsToZero(value, decimals), 'f', decimals);
}

QString number(double value, char format, int precision) {
    if (format == 'f' || format == 'F')
        return fixed(value, precision);
    return std::isfinite(value) ? QString::number(value, format, precision) : missing();
}

// The size counts the terminator, the returned length does not, and both are in bytes. A size of 0
// leaves the buffer untouched. The missing mark takes three UTF-8 bytes: with a size of 3 the cut
// starts at 2, backs over two continuation bytes to 0, and an empty text is written.
int writeInto(char* buffer, std::size_t size, const QString& text) {
    if (size == 0)
        return 0;
    const QByteArray utf8 = text.toUtf8();
    std::size_t n = std::min<std::size_t>(std::size_t(utf8.size()), size - 1);
    // Never half a character: back off over continuation bytes to the start of the last one.
    if (n < std::size_t(utf8.size()))
        while (n > 0 && (uchar(utf8.at(qsizetype(n))) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, utf8.constData(), n);
    buffer[n] = '\0';
    return int(n);
}

namespace detail {

namespace {

// A sign whose figure, up to the next character that is no digit or decimal point, is all zeros.
template <typename Text, typename At>
bool signedZeroIn(char sign, const Text& text, qsizetype size, At at) {
    // Each occurrence of the sign is tried, since a format may hold several figures and only a
    // later one may be a signed zero.
    for (qsizetype i = 0; i < size; ++i) {
        if (at(text, i) != sign)
            continue;
        qsizetype j = i + 1;
        bool digit = false, nonZero = false;
        for (; j < size; ++j) {
            const char c = at(text, j);
            if (c >= '0' && c <= '9') {
                digit = true;
                nonZero = nonZero || c != '0';
            } else if (c != '.') {
                break;
            }
        }
        // A sign with no digit straight after it, as in "-$0.00", does not count. The look at the
        // next character matters for hexadecimal floats: -1 under "%a" starts "-0x1", and its
        // leading 0 is no figure of zero.
        if (digit && !nonZero && !(j < size && (at(text, j) == 'e' || at(text, j) == 'E' || at(text, j) == 'x')))
            return true;
    }
    return false;
}

} // namespace

namespace {

bool signedZeroIn(char sign, const QString& text) {
    return signedZeroIn(sign, text, text.size(), [](const QString& t, qsizetype i) {
        const QChar c = t.at(i);
        // Anything outside ASCII becomes a character that is neither sign, digit nor point, so it
        // ends a figure. A bare narrowing could turn U+0130 into '0'.
        return c.unicode() < 128 ? char(c.unicode()) : '\x7f';
    });
}

bool signedZeroIn(char sign, const char* text) {
    return signedZeroIn(sign, text, qsizetype(std::strlen(text)), [](const char* t, qsizetype i) { return t[i]; });
}

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\''; }

// Whether a conversion of the format carries a plus flag.
bool asksPlus(const char* format) {
    for (const char* c = format; *c; ++c) {
        if (*c != '%')
            continue;
        // Both percent signs are passed over, so a plus after "%%" is not read as a flag.
        if (c[1] == '%') {
            ++c;
            continue;
        }
        for (const char* f = c + 1; isFlag(*f); ++f)
            if (*f == '+')
                return true;
    }
    return false;
}

// A figure as printf wrote it under a plus flag, all zeros behind the plus ("+0.00", "  +0").
bool isPlusZero(const QString& text) {
    const QString figure = text.trimmed();
    return figure.startsWith(QLatin1Char('+')) && signedZeroIn('+', figure);
}

} // namespace

bool holdsMinusZero(const QString& text) { return signedZeroIn('-', text); }
bool holdsMinusZero(const char* text) { return signedZeroIn('-', text); }

// The flag is asked for first, so a plus typed into the format's own text, as in "+%d", stays.
bool holdsPlusZero(const char* format, const QString& text) { return asksPlus(format) && signedZeroIn('+', text); }
bool holdsPlusZero(const char* format, const char* text) { return asksPlus(format) && signedZeroIn('+', text); }

namespace {
bool isLength(char c) { return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't'; }

// Floating, text and pointer arguments read as 0 here. An unsigned value above the signed range
// keeps its bits and is restored by the cast back in the unsigned conversions.
long long asInteger(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::Kind::Signed:
        return a.i;
    case FormatArg::Kind::Unsigned:
        return static_cast<long long>(a.u);
    default:
        return 0;
    }
}

// A compact figure padded to the conversion's width, on the side its flags say.
QString padded(QString text, const QByteArray& flags, int width) {
    // Padding is with blanks, even under a 0 flag.
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), QLatin1Char(' '));
    return flags.contains('-') ? text + fill : fill + text;
}

} // namespace

QString formatCompacting(const char* format, const FormatArg* args, std::size_t count, bool plusOnZero) {
    QString out;
    std::size_t next = 0;
    // Width, precision and value draw from this one counter in that order, as printf does for
    // "%*.*f"; null means the arguments have run out.
    const auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };
    // The loop header does not advance, so each branch must move c forward itself.
    for (const char* c = format; *c;) {
        if (*c != '%') {
            const char* run = c;
            while (*c && *c != '%')
                ++c;
            out += QString::fromUtf8(run, c - run);
            continue;
        }
        if (c[1] == '%') {
            out += QLatin1Char('%');
            c += 2;
            continue;
        }
        ++c;
        QByteArray flags;
        while (isFlag(*c))
            flags += *c++;
        QByteArray spec = "%" + flags;
        int width = 0;
        if (*c == '*') {
            const FormatArg* w = take();
            width = w ? int(asInteger(*w)) : 0;
            spec += QByteArray::number(width);
            ++c;
        } else {
            while (*c >= '0' && *c <= '9') {
                width = width * 10 + (*c - '0');
                spec += *c++;
            }
        }
        if (*c == '.') {
            spec += *c++;
            if (*c == '*') {
                const FormatArg* p = take();
                spec += QByteArray::number(p ? asInteger(*p) : 0);
                ++c;
            } else {
                while (*c >= '0' && *c <= '9')
                    spec += *c++;
            }
        }
        // The length letters stay out of spec: FormatArg holds integers as long long and floats as
        // double, so each conversion below adds the length that fits the kept type.
        QByteArray length;
        while (isLength(*c))
            length += *c++;
        const char conversion = *c;
        if (!conversion)
            break;
        ++c;
        const FormatArg* a = conversion == 'n' ? nullptr : take();
        if (!a) {
            if (conversion != 'n')
                break; // fewer arguments than the format asks for: nothing more is written
            continue;
        }
        // A figure that writes as zero is written without the plus its flag would put before it.
        QByteArray unsignedSpec = spec;
        // Only the flags can hold a plus, so width and precision survive. Zero under "%+6.2f" is
        // first " +0.00", then "  0.00", still six wide.
        unsignedSpec.replace('+', QByteArray());
        const auto withoutPlusOnZero = [&](QString text, auto write) {
            return !plusOnZero && isPlusZero(text) ? write(unsignedSpec) : text;
        };
        switch (conversion) {
        case 'd':
        case 'i': {
            const auto write = [&](const QByteArray& s) {
                return QString::asprintf((s + "lld").constData(), asInteger(*a));
            };
            out += withoutPlusOnZero(write(spec), write);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            out += QString::asprintf((spec + "ll" + conversion).constData(),
                                     static_cast<unsigned long long>(asInteger(*a)));
            break;
        case 'c':
            out += QString::asprintf((spec + "c").constData(), int(asInteger(*a)));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const double d = a->kind == FormatArg::Kind::Floating ? a->d : double(asInteger(*a));
            if ((conversion == 'f' || conversion == 'F') && !fitsFixed(d)) {
                // compact() knows only the plus flag, so the space flag and the width are applied
                // here: 1.2e308 under "%+10.1f" gives "+1.2e308" behind two blanks.
                QString text = compact(d, flags.contains('+'));
                if (d >= 0 && !flags.contains('+') && flags.contains(' '))
                    text.prepend(QLatin1Char(' '));
                out += padded(text, flags, width);
            } else {
                // A negative value rounded to zero is written as the zero it shows.
                const auto write = [&](const QByteArray& s) {
                    const QString text = QString::asprintf((s + conversion).constData(), d);
                    // This runs for either spec. Under "%+.2f", -0.004 gives "-0.00", is written
                    // again from 0.0 as "+0.00", and withoutPlusOnZero then calls write with the
                    // plain spec, which ends at "0.00".
                    return std::signbit(d) && holdsMinusZero(text)
                               ? QString::asprintf((s + conversion).constData(), 0.0)
                               : text;
                };
                out += withoutPlusOnZero(write(spec), write);
            }
            break;
        }
        case 's':
            if (length.contains('l') && a->kind == FormatArg::Kind::Wide)
                out += QString::asprintf((spec + "ls").constData(), static_cast<const char16_t*>(a->p));
            else
                out += QString::asprintf((spec + "s").constData(), static_cast<const char*>(a->p));
            break;
        case 'p':
            out += QString::asprintf((spec + "p").constData(), a->p);
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace detail

} // namespace quorvane::numtext
