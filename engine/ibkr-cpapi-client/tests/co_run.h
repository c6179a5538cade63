// Runs client coroutines on the test thread. `CoLoop` keeps its io_context, so objects that
// stay bound to it (an open WebSocket and its reader) outlive one call; `co_run` is for calls
// that leave nothing behind.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <chrono>

struct CoLoop {
    boost::asio::io_context io;
    // Lets closed connections finish their pending operations before the context goes.
    ~CoLoop() {
        io.restart();
        io.run_for(std::chrono::milliseconds(50));
    }
    template <class T>
    T run(boost::asio::awaitable<T> a) {
        auto f = boost::asio::co_spawn(io, std::move(a), boost::asio::use_future);
        while (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            io.restart();
            io.run_one_for(std::chrono::milliseconds(50));
        }
        return f.get();
    }
    // Waits, bounded, for something the peer sees while this loop keeps running: a pong, for
    // one, is written by the connection's reader on this loop, so a wait that only slept would
    // leave a late ping unanswered for as long as it waits.
    template <class Pred>
    bool runUntil(Pred seen, std::chrono::milliseconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!seen()) {
            if (std::chrono::steady_clock::now() >= end)
                return seen();
            io.restart();
            io.run_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

template <class T>
T co_run(boost::asio::awaitable<T> a) {
    CoLoop loop;
    return loop.run(std::move(a));
}
