// The asynchronous runtime of one broker handle: an io_context run by exactly two named
// worker threads, tasks spawned each on a strand of their own with an abort switch, blocking
// waits for the creating thread, and the unbounded command channels between the C functions
// and the tasks. Shared by both brokers' handles. Heavy (Asio): included by the handles' sources
// only, never by a header the application sees.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace broker_net {

namespace asio = boost::asio;
using Strand = asio::strand<asio::io_context::executor_type>;

class Runtime {
public:
    // Starts the two worker threads; throws std::system_error when a thread cannot start.
    explicit Runtime(std::string thread_name);
    // Aborts every task, waits for the threads to end and releases everything bound to the
    // context; no task runs afterwards.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Strand make_strand() { return asio::make_strand(io_); }

    // Spawns a task on `strand`; abort() ends it at its next suspension point.
    void spawn(Strand strand, std::function<asio::awaitable<void>()> task);
    void abort_all();

    // Runs `work` on a fresh strand and blocks the calling thread (never a worker) until it
    // ends or `deadline` passes; at the deadline the work is aborted and nullopt returned.
    template <class T>
    std::optional<T> block_on(std::function<asio::awaitable<T>()> work, std::chrono::steady_clock::time_point deadline,
                              std::optional<Strand> strand = std::nullopt);

private:
    struct Task {
        Strand strand;
        std::shared_ptr<asio::cancellation_signal> signal;
        std::shared_future<void> finished;
    };
    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::vector<Task> tasks_;
    void spawn_task(Strand strand, std::function<asio::awaitable<void>()> task, std::shared_future<void>* finished);
};

// An unbounded first-in-first-out channel from any thread to one task. The task waits with
// wait(); a send wakes it through `on_send`, run on the task's strand.
template <class T>
class Channel {
public:
    bool send(T value) {
        std::function<void()> wake;
        {
            std::lock_guard lock(mutex_);
            if (!receiver_alive_)
                return false;
            items_.push_back(std::move(value));
            wake = on_send_;
        }
        if (wake)
            wake();
        return true;
    }
    std::optional<T> try_receive() {
        std::lock_guard lock(mutex_);
        if (items_.empty())
            return std::nullopt;
        T v = std::move(items_.front());
        items_.pop_front();
        return v;
    }
    // Every sender gone and nothing left.
    bool closed_and_empty() {
        std::lock_guard lock(mutex_);
        return senders_closed_ && items_.empty();
    }
    void close_senders() {
        std::function<void()> wake;
        {
            std::lock_guard lock(mutex_);
            senders_closed_ = true;
            wake = on_send_;
        }
        if (wake)
            wake();
    }
    void close_receiver() {
        std::lock_guard lock(mutex_);
        receiver_alive_ = false;
        on_send_ = nullptr;
    }
    void set_on_send(std::function<void()> f) {
        std::lock_guard lock(mutex_);
        on_send_ = std::move(f);
    }

private:
    std::mutex mutex_;
    std::deque<T> items_;
    bool receiver_alive_ = true;
    bool senders_closed_ = false;
    std::function<void()> on_send_;
};

// Keeps a channel's receiving side open for the life of a task's frame, however it ends.
template <class T>
struct ReceiverGuard {
    std::shared_ptr<Channel<T>> channel;
    ~ReceiverGuard() {
        if (channel)
            channel->close_receiver();
    }
};

template <class T>
std::optional<T> Runtime::block_on(std::function<asio::awaitable<T>()> work,
                                   std::chrono::steady_clock::time_point deadline, std::optional<Strand> strand) {
    auto result = std::make_shared<std::optional<T>>();
    std::shared_future<void> finished;
    spawn_task(
        strand ? *strand : make_strand(),
        [work = std::move(work), result]() -> asio::awaitable<void> { *result = co_await work(); }, &finished);
    if (finished.wait_until(deadline) != std::future_status::ready) {
        abort_all();
        finished.wait();
        return std::nullopt;
    }
    return std::move(*result);
}

// Sleeps on the calling task's strand; an abort ends the task at this point.
asio::awaitable<void> sleep_for(std::chrono::milliseconds d);

} // namespace broker_net
