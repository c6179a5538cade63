// The exported tastytrade handle: creation (the sign-in, bounded in time), health, the
// option-chain subscription and destruction. The functions only check, translate and queue;
// the driver (the client's, quorvane/tastytrade/options_driver.h) reports through the engine's
// events.
#include "quorvane_engine.h"

#include "events.h"
#include "ffi_frame.h"
#include "quorvane/broker_net/masking.h"
#include "quorvane/engine/json_reader.h"
#include "quorvane/engine/json_value.h"
#include "quorvane/tastytrade/options_driver.h"

#include <cctype>
#include <cstring>

namespace json = quorvane_engine_core::json;
namespace frame = quorvane_engine_ffi::frame;
namespace tto = tastytrade_client::options_driver;
namespace events = quorvane_engine_ffi::events;
namespace broker = ::broker_net;

// What the opaque pointer given to the caller stands for. The runtime belongs to the handle alone,
// while the command channel is shared with the driver, so it stays alive until both sides have let
// go of it.
struct QuorvaneTastytradeClient {
    std::unique_ptr<broker::Runtime> runtime;
    std::shared_ptr<broker::Channel<tto::OptionsCommand>> commands;
};

namespace {

struct TtConfigJson {
    std::optional<std::string> base_url;
    std::string login;
    std::string password;
};

// The pointer parameter only selects the overload for this type and is never read. The table and
// its descriptor are static because a reference to the descriptor is returned.
const json::RecordDesc& json_record(TtConfigJson*) {
    static const json::FieldDesc f[] = {
        json::field<&TtConfigJson::base_url>("base_url"),
        json::field<&TtConfigJson::login>("login", json::required),
        json::field<&TtConfigJson::password>("password", json::required),
    };
    static const json::RecordDesc d("TtConfigJson", f);
    return d;
}

// Returns a view into the caller's text, so it must not outlive that text. The casts are needed
// because std::isspace is undefined for negative char values.
std::string_view tt_trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The reader's message without the offending value (a password given as a number would be
// quoted back), naming the member whose value it is instead.
std::string tt_reader_message(const json::Error& e, std::string_view text) {
    std::string d = e.description;
    // Cuts from the first space after the kind of value up to ", expected". A text such as
    // "invalid type: integer 123, expected a string" becomes "invalid type: integer, expected a
    // string".
    for (std::string_view prefix : {"invalid type: ", "invalid value: "}) {
        const auto p = d.find(prefix);
        const auto q = p == std::string::npos ? p : d.find(", expected", p);
        if (q == std::string::npos)
            continue;
        const auto space = d.find(' ', p + prefix.size());
        // Without a space ahead of ", expected" there is nothing to cut: "invalid type: null,
        // expected a string" stays whole, as the next space lies past q.
        if (space < q)
            d.erase(space, q - space);
    }
    // The member: the quoted key before the nearest ':' ahead of the fault.
    std::size_t i = std::min(e.offset, text.size());
    // Stops just behind the nearest colon, or at 0 when there is none, in which case no member is
    // named.
    while (i > 0 && text[i - 1] != ':')
        --i;
    if (i > 0) {
        std::size_t k = i - 1;
        while (k > 0 && std::isspace(static_cast<unsigned char>(text[k - 1])))
            --k;
        if (k > 0 && text[k - 1] == '"') {
            // The search starts one place before the closing quote so as not to find that quote
            // again. For {"login":5} with the fault at offset 9, k is 8, the closing quote is at
            // 7, open is 1, and the 5 characters from 2 give login. An empty key is left unnamed.
            const auto open = text.rfind('"', k >= 2 ? k - 2 : 0);
            if (open != std::string_view::npos && open + 1 < k - 1)
                d += " (member \"" + std::string(text.substr(open + 1, k - 2 - open)) + "\")";
        }
    }
    // Masking comes last so that it also covers the member name just appended.
    return broker_net::mask_credentials(d);
}

QuorvaneResult tt_fail(QuorvaneResult code, std::string_view text) {
    frame::set_last_error(text);
    return code;
}

} // namespace

extern "C" QuorvaneResult quorvane_tastytrade_client_new(const char* config_json, QuorvaneTastytradeClient** out) {
    return frame::guarded("quorvane_tastytrade_client_new", [&]() -> QuorvaneResult {
        // These two cases return their code without setting a text here. *out is written only at
        // the very end, so after a failure it still holds what the caller had in it.
        if (!config_json || !out)
            return QUORVANE_NULL_POINTER;
        const std::size_t len = std::strlen(config_json);
        if (!frame::is_utf8(config_json, len))
            return tt_fail(QUORVANE_INVALID_UTF8, "config_json is not valid UTF-8");
        TtConfigJson cfg;
        json::Error e;
        // The reader's message names the field; masking keeps a quoted value out of it.
        if (!json::read_document(std::string_view(config_json, len), cfg, e))
            return tt_fail(QUORVANE_DESERIALIZE_ERROR,
                           "config_json parse error: " + tt_reader_message(e, std::string_view(config_json, len)));
        // The login is trimmed only for this test and is sent as written. The password is not
        // trimmed at all, so one made of blanks passes.
        if (tt_trimmed(cfg.login).empty() || cfg.password.empty())
            return tt_fail(QUORVANE_INVALID_ARGUMENT, "Tastytrade config must include login + password");
        // A blank base_url, such as "  ", counts as absent and selects the production address; any
        // other value is used untrimmed.
        const std::string base = cfg.base_url && !tt_trimmed(*cfg.base_url).empty()
                                     ? *cfg.base_url
                                     : std::string(tastytrade_client::kProductionBaseUrl);

        std::unique_ptr<broker::Runtime> runtime;
        try {
            runtime = std::make_unique<broker::Runtime>("tastytrade-ffi");
        } catch (const std::exception& ex) {
            return tt_fail(QUORVANE_INTERNAL_ERROR,
                           std::string("Tastytrade async runtime could not be constructed: ") + ex.what());
        }
        // Shared because the sign-in task and later the driver each hold the client, independently
        // of this function's scope.
        auto client = std::make_shared<tastytrade_client::Client>(base, tto::client_options());

        // Bounded, unlike a bare sign-in: a silent server must not hold the window.
        using SignIn = tastytrade_client::Result<std::string>;
        const auto deadline = std::chrono::steady_clock::now() + tto::timing().create_deadline;
        // Blocks the calling thread until the sign-in ends or the deadline passes; an empty result
        // means the deadline. Login and password are copied into the task because cfg is still
        // needed afterwards, for masking and for the driver.
        auto session = runtime->block_on<SignIn>(
            [client, login = cfg.login, password = cfg.password] { return client->create_session(login, password); },
            deadline);
        if (!session)
            return tt_fail(QUORVANE_NETWORK_ERROR, "Tastytrade sign-in failed: http error: operation timed out");
        // Alternative 1 is the error and alternative 0 the session text. The error's text is
        // masked with the very login and password used, so cfg must not be moved from before this
        // point.
        if (session->index() == 1)
            return tt_fail(QUORVANE_NETWORK_ERROR,
                           "Tastytrade sign-in failed: " +
                               tastytrade_client::masked(std::get<1>(*session).display(), {cfg.login, cfg.password}));

        auto handle = std::make_unique<QuorvaneTastytradeClient>();
        handle->commands = std::make_shared<broker::Channel<tto::OptionsCommand>>();
        // The last use of cfg: the session and credentials move to the driver, which gets the same
        // channel that the handle sends on.
        tto::DriverArgs args{client,
                             std::move(std::get<0>(*session)),
                             std::move(cfg.login),
                             std::move(cfg.password),
                             handle->commands,
                             &events::emit};
        // The driver may start on the runtime's threads at once, so events can arrive before the
        // caller has received its handle.
        runtime->spawn(runtime->make_strand(), [args = std::move(args)]() mutable {
            return tto::tastytrade_options_driver_task(std::move(args));
        });
        handle->runtime = std::move(runtime);
        *out = handle.release();
        return QUORVANE_OK;
    });
}

// Returns -1 for null, 2 while the handle has its command channel and 0 without one. The 2 does
// not prove that the driver is still running; a failed send in the subscribe call shows that.
extern "C" int32_t quorvane_tastytrade_client_health(const QuorvaneTastytradeClient* client) {
    if (!client)
        return -1;
    return client->commands ? 2 : 0;
}

// Success means that the command was queued, not that a chain was found or is streaming.
extern "C" QuorvaneResult quorvane_tastytrade_subscribe_options(QuorvaneTastytradeClient* client,
                                                                const char* request_json) {
    return frame::guarded("quorvane_tastytrade_subscribe_options", [&]() -> QuorvaneResult {
        if (!client || !request_json)
            return QUORVANE_NULL_POINTER;
        const std::size_t len = std::strlen(request_json);
        if (!frame::is_utf8(request_json, len))
            return tt_fail(QUORVANE_INVALID_UTF8, "request_json is not valid UTF-8");
        json::Value v;
        json::Error e;
        if (!json::parse_value(std::string_view(request_json, len), v, e))
            return tt_fail(QUORVANE_DESERIALIZE_ERROR, "subscribe_options JSON parse error: " +
                                                           tt_reader_message(e, std::string_view(request_json, len)));
        // Valid JSON that is not an object, such as [], gets the same answer as a missing,
        // non-string or empty symbol: an argument error, not a parse error. The symbol is not
        // trimmed, so " " passes.
        const json::Value* s = v.is_object() ? v.find("symbol") : nullptr;
        if (!s || !s->is_string() || s->as_string().empty())
            return tt_fail(QUORVANE_INVALID_ARGUMENT, "subscribe_options: symbol required and non-empty");
        if (!client->commands)
            return tt_fail(QUORVANE_NOT_INITIALIZED, "Tastytrade handle is shut down");
        if (!client->commands->send(tto::Subscribe{s->as_string()}))
            return tt_fail(QUORVANE_INTERNAL_ERROR, "Tastytrade driver task has exited; subscribe dropped");
        return QUORVANE_OK;
    });
}

extern "C" QuorvaneResult quorvane_tastytrade_client_destroy(QuorvaneTastytradeClient* client) {
    if (!client)
        return QUORVANE_OK;
    try {
        // Moving the channel out empties the handle's own pointer. Shutdown is queued before the
        // senders are closed, since a closed channel could no longer carry it.
        if (auto c = std::move(client->commands)) {
            c->send(tto::Shutdown{});
            c->close_senders();
        }
        // Aborts the driver wherever it waits (a back-off, a request, the stream) and ends the
        // two worker threads before returning: no event follows.
        client->runtime.reset();
    } catch (...) {
    }
    // Outside the try, so the handle is freed even if the steps above threw. The pointer is dead
    // afterwards, and no other thread may be using it during this call.
    delete client;
    return QUORVANE_OK;
}
