// The broker handles' runtime (see runtime.h).
#include "quorvane/broker_net/runtime.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include <pthread.h>

namespace broker_net {

Runtime::Runtime(std::string thread_name) {
    work_.emplace(asio::make_work_guard(io_));
    // Asio resolves names on a helper thread of its own, started by the first resolve and
    // named after the thread that started it. Starting it here keeps the two worker threads
    // the only ones that carry the handle's name.
    // The resolver stays alive until its lookup has completed: its handler owns it.
    {
        auto warm = std::make_shared<asio::ip::tcp::resolver>(io_);
        warm->async_resolve("127.0.0.1", "0",
                            asio::ip::resolver_base::numeric_host | asio::ip::resolver_base::numeric_service,
                            [warm](const boost::system::error_code&, const asio::ip::tcp::resolver::results_type&) {});
    }
    // Linux keeps at most 15 characters of a thread name.
    thread_name.resize(std::min<std::size_t>(thread_name.size(), 15));
    try {
        for (int i = 0; i < 2; ++i) {
            threads_.emplace_back([this, thread_name] {
                pthread_setname_np(pthread_self(), thread_name.c_str());
                for (;;) {
                    try {
                        io_.run();
                        return;
                    } catch (...) {
                        // A task's failure ends that task only; the thread serves the rest.
                    }
                }
            });
        }
    } catch (...) {
        work_.reset();
        io_.stop();
        for (auto& t : threads_)
            t.join();
        throw;
    }
}

Runtime::~Runtime() {
    abort_all();
    work_.reset();
    std::vector<std::shared_future<void>> pending;
    {
        std::lock_guard lock(mutex_);
        for (auto& t : tasks_)
            pending.push_back(t.finished);
    }
    // Aborted tasks end at their next suspension point, at once. Should one not, the context
    // is stopped rather than waited for: destroy must return.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (auto& f : pending)
        if (f.wait_until(limit) != std::future_status::ready)
            io_.stop();
    for (auto& t : threads_)
        t.join();
}

void Runtime::spawn(Strand strand, std::function<asio::awaitable<void>()> task) {
    spawn_task(std::move(strand), std::move(task), nullptr);
}

void Runtime::spawn_task(Strand strand, std::function<asio::awaitable<void>()> task,
                         std::shared_future<void>* finished) {
    auto signal = std::make_shared<asio::cancellation_signal>();
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> fut = done->get_future().share();
    if (finished)
        *finished = fut;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(Task{strand, signal, fut});
    }
    asio::co_spawn(strand, std::move(task),
                   asio::bind_cancellation_slot(signal->slot(), [done, signal](std::exception_ptr) {
                       // Ended, aborted or failed: the task is over either way.
                       done->set_value();
                   }));
}

void Runtime::abort_all() {
    std::lock_guard lock(mutex_);
    for (auto& t : tasks_)
        asio::post(t.strand, [signal = t.signal] { signal->emit(asio::cancellation_type::terminal); });
}

asio::awaitable<void> sleep_for(std::chrono::milliseconds d) {
    asio::steady_timer t(co_await asio::this_coro::executor);
    t.expires_after(d);
    co_await t.async_wait(asio::use_awaitable);
}

} // namespace broker_net
