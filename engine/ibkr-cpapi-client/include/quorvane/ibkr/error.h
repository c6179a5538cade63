// The error value of the Client Portal client and the result type its operations give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ibkr_cpapi_client {

struct Error {
    enum class Kind : std::uint8_t { Transport, WebSocket, Url, TlsConfig, Api, Internal };
    Kind kind = Kind::Internal;
    std::uint16_t status = 0; // Api only
    std::string text;         // the payload's own text; reply bodies are masked of credentials

    static Error transport(std::string t) { return {Kind::Transport, 0, std::move(t)}; }
    static Error websocket(std::string t) { return {Kind::WebSocket, 0, std::move(t)}; }
    static Error url(std::string t) { return {Kind::Url, 0, std::move(t)}; }
    static Error tls_config(std::string t) { return {Kind::TlsConfig, 0, std::move(t)}; }
    static Error api(std::uint16_t status, std::string body);
    static Error internal(std::string t) { return {Kind::Internal, 0, std::move(t)}; }

    // "transport: ...", "api error: 401 — body", ...
    std::string display() const;
};

template <class T>
class Result {
public:
    Result() : v_(Error::internal("no result")) {}
    Result(T v) : v_(std::move(v)) {}
    Result(Error e) : v_(std::move(e)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

} // namespace ibkr_cpapi_client
