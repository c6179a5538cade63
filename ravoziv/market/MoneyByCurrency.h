// A money result kept by currency: the account's dollars and each other currency's own amount.
// A contract priced in another currency (FDAX's points are euros) earns in it, and no rate is
// guessed to add that into the dollars: every figure a trader reads shows the parts side by side.
#pragma once

#include <QMap>
#include <QString>

namespace quorvane {

struct MoneyByCurrency {
    double dollars = 0;
    QMap<QString, double> foreign;

    // An amount of `currency` ("EUR"); empty or "USD" is the dollars.
    void add(double amount, const QString& currency);
    void add(const MoneyByCurrency& other);
    // Whether another currency than the dollar holds an amount that shows at two decimals.
    bool foreignHeld() const;
    // Which way the result went, each currency weighed on its own: 1 when some part gained and none
    // lost, -1 the other way, 0 when every part is nothing (to a millionth), and 2 when the
    // currencies disagree, since no rate says which way +$50 and -€50 lean.
    int leaning() const;
    // The way a colour reads it: 1 or -1 when every part that moved went that way, 0 when nothing
    // moved or the currencies disagree ("-$5 +€500" is neither green nor red).
    int sign() const {
        const int l = leaning();
        return l == 2 ? 0 : l;
    }
    // The one figure a decision reads across currencies (a win, a colour, a scale): every part at
    // par. Never a figure shown as money.
    double atPar() const;
};

} // namespace quorvane
