// The cookie store (see cookie_jar.h): parsing of Set-Cookie, domain and path matching and
// expiry, following RFC 6265 where the gateway's cookies need it.
#include "quorvane/ibkr/cookie_jar.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>

namespace ibkr_cpapi_client {

namespace {

std::string jar_lower(std::string_view s) {
    std::string o;
    o.reserve(s.size());
    for (char c : s)
        o.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return o;
}

std::string_view jar_trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool jar_is_ip(std::string_view h) {
    return h.find(':') != std::string_view::npos || std::all_of(h.begin(), h.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
           });
}

bool jar_domain_match(std::string_view host, std::string_view domain) {
    if (host == domain)
        return true;
    return !jar_is_ip(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

bool jar_path_match(std::string_view request, std::string_view cookie) {
    if (request == cookie)
        return true;
    if (!request.starts_with(cookie))
        return false;
    return cookie.ends_with('/') || request[cookie.size()] == '/';
}

std::string jar_default_path(std::string_view request_path) {
    if (const auto q = request_path.find('?'); q != std::string_view::npos)
        request_path = request_path.substr(0, q);
    if (request_path.empty() || request_path.front() != '/')
        return "/";
    const auto last = request_path.rfind('/');
    if (last == 0)
        return "/";
    return std::string(request_path.substr(0, last));
}

// The cookie-date algorithm of RFC 6265 5.1.1, reduced to what servers write.
std::optional<CookieJar::Clock::time_point> jar_parse_date(std::string_view s) {
    static constexpr std::array<std::string_view, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    int day = -1, month = -1, year = -1, hh = -1, mm = -1, ss = -1;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && !std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != ':')
            ++i;
        std::size_t j = i;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == ':'))
            ++j;
        const std::string_view tok = s.substr(i, j - i);
        i = j;
        if (tok.empty())
            continue;
        int a = 0, b = 0, c = 0;
        if (hh < 0 && std::sscanf(std::string(tok).c_str(), "%d:%d:%d", &a, &b, &c) == 3) {
            hh = a, mm = b, ss = c;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(tok[0]))) {
            int v = 0;
            auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
            if (ec != std::errc())
                continue;
            if (day < 0 && tok.size() <= 2)
                day = v;
            else if (year < 0 && tok.size() >= 2)
                year = v;
            continue;
        }
        if (month < 0 && tok.size() >= 3) {
            const std::string m = jar_lower(tok.substr(0, 3));
            for (std::size_t k = 0; k < months.size(); ++k)
                if (m == months[k])
                    month = static_cast<int>(k) + 1;
        }
    }
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    if (day < 1 || day > 31 || month < 1 || year < 1601 || hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59)
        return std::nullopt;
    using namespace std::chrono;
    const sys_days d = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                      std::chrono::day{static_cast<unsigned>(day)}};
    return time_point_cast<CookieJar::Clock::duration>(d + hours{hh} + minutes{mm} + seconds{ss});
}

} // namespace

void CookieJar::store(std::string_view host_in, std::string_view request_path, std::string_view set_cookie,
                      Clock::time_point now) {
    const std::string host = jar_lower(host_in);
    const auto semi = set_cookie.find(';');
    const std::string_view pair = set_cookie.substr(0, semi);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos)
        return;
    Cookie c;
    c.name = std::string(jar_trim(pair.substr(0, eq)));
    c.value = std::string(jar_trim(pair.substr(eq + 1)));
    if (c.name.empty())
        return;
    std::optional<Clock::time_point> max_age, expires;
    std::string domain;
    std::string path;
    std::string_view attrs = semi == std::string_view::npos ? std::string_view() : set_cookie.substr(semi + 1);
    while (!attrs.empty()) {
        const auto next = attrs.find(';');
        const std::string_view av = attrs.substr(0, next);
        attrs = next == std::string_view::npos ? std::string_view() : attrs.substr(next + 1);
        const auto e = av.find('=');
        const std::string key = jar_lower(jar_trim(av.substr(0, e)));
        const std::string_view val = e == std::string_view::npos ? std::string_view() : jar_trim(av.substr(e + 1));
        if (key == "max-age") {
            long long secs = 0;
            auto [p, ec] = std::from_chars(val.data(), val.data() + val.size(), secs);
            if (ec == std::errc() && p == val.data() + val.size())
                max_age =
                    secs <= 0 ? Clock::time_point::min() : now + std::chrono::seconds(std::min(secs, 400LL * 86400));
        } else if (key == "expires") {
            expires = jar_parse_date(val);
        } else if (key == "domain") {
            std::string_view d = val;
            if (!d.empty() && d.front() == '.')
                d.remove_prefix(1);
            domain = jar_lower(d);
        } else if (key == "path") {
            if (!val.empty() && val.front() == '/')
                path = std::string(val);
        } else if (key == "secure") {
            c.secure = true;
        }
    }
    if (max_age) {
        c.persistent = true;
        c.expiry = *max_age;
    } else if (expires) {
        c.persistent = true;
        c.expiry = *expires;
    }
    if (!domain.empty()) {
        if (!jar_domain_match(host, domain))
            return;
        c.domain = domain;
        c.host_only = false;
    } else {
        c.domain = host;
    }
    c.path = path.empty() ? jar_default_path(request_path) : path;
    std::lock_guard lock(mutex_);
    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& o) {
        return o.name == c.name && o.domain == c.domain && o.path == c.path;
    });
    c.order = same != cookies_.end() ? same->order : next_order_++;
    if (same != cookies_.end())
        cookies_.erase(same);
    if (c.persistent && c.expiry <= now)
        return; // an expiry in the past deletes
    cookies_.push_back(std::move(c));
}

std::string CookieJar::header_for(std::string_view host_in, std::string_view path, bool secure,
                                  Clock::time_point now) const {
    const std::string host = jar_lower(host_in);
    if (const auto q = path.find('?'); q != std::string_view::npos)
        path = path.substr(0, q);
    if (path.empty())
        path = "/";
    std::vector<const Cookie*> match;
    std::lock_guard lock(mutex_);
    for (const auto& c : cookies_) {
        if (c.persistent && c.expiry <= now)
            continue;
        if (c.host_only ? host != c.domain : !jar_domain_match(host, c.domain))
            continue;
        if (!jar_path_match(path, c.path) || (c.secure && !secure))
            continue;
        match.push_back(&c);
    }
    std::stable_sort(match.begin(), match.end(), [](const Cookie* a, const Cookie* b) {
        if (a->path.size() != b->path.size())
            return a->path.size() > b->path.size();
        return a->order < b->order;
    });
    std::string out;
    for (const auto* c : match) {
        if (!out.empty())
            out += "; ";
        out += c->name + "=" + c->value;
    }
    return out;
}

std::size_t CookieJar::size() const {
    std::lock_guard lock(mutex_);
    return cookies_.size();
}

} // namespace ibkr_cpapi_client
