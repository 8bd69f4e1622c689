/*
 * Runs node with cli.js run-driver, its stdin and stdout piped, and implements Transport over
 * length-prefixed frames. Receive decodes frames from stdout reads. Send queues encoded frames
 * that a single WriteLoop coroutine drains in order. Each coroutine holds a copy of the shared
 * State, which keeps the pipes and the queue alive across suspensions. Stop escalates from closing
 * stdin, to request_exit, to terminate. The destructor repeats that escalation with blocking
 * sleeps.
 */
#include "browser/driver/driver_process.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/writable_pipe.hpp>
#include <boost/asio/write.hpp>
#include <boost/process/v2/environment.hpp>
#include <boost/process/v2/process.hpp>
#include <boost/process/v2/stdio.hpp>
#include <chrono>
#include <optional>
#include <thread>

#include "support/blocking_job.h"
#include "support/child_environment.h"
#include "support/errors.h"
#include "support/interruption.h"
#include "support/paths.h"

namespace vantrel::driver {

namespace bp = boost::process::v2;
using namespace boost::asio::experimental::awaitable_operators;

struct DriverProcess::State {
  explicit State(asio::any_io_executor executor) : in(executor), out(executor), wake(executor) {}
  asio::writable_pipe in;
  asio::readable_pipe out;
  std::unique_ptr<bp::process> child;
  FrameDecoder decoder;
  std::deque<std::string> outbox;
  // True while a WriteLoop runs; Send starts one only when this is false.
  bool writing = false;
  // Set by Close; stdin is then closed once the outbox is empty.
  bool closing = false;
  bool exited = false;
  asio::steady_timer wake;
  // Dropped once the child is reaped: its pid may then be another process's.
  std::optional<interruption::StoppedOnInterrupt> interrupt_watch;

  // Once called, running() stops querying the child.
  void Exited() {
    exited = true;
    interrupt_watch.reset();
  }

  // Whether the child ended (and was reaped) within `limit`.
  Task<bool> EndsWithin(std::chrono::milliseconds limit) {
    asio::steady_timer timer(co_await asio::this_coro::executor, limit);
    boost::system::error_code error;  // the child already reaped: it ended too
    const auto ended =
        co_await (child->async_wait(asio::redirect_error(asio::use_awaitable, error)) ||
                  timer.async_wait(asio::use_awaitable));
    if (ended.index() == 1) co_return false;
    Exited();
    co_return true;
  }
};

namespace {

// The language name makes the driver repair lone UTF-16 surrogates, which
// strict JSON parsers reject.
std::vector<std::string> DriverEnvironment() { return ChildEnvironment({"PW_LANG_NAME=python"}); }

}  // namespace

std::filesystem::path DriverScriptPath() {
  return WorkingPath() / "driver" / "node_modules" / "playwright-core" / "cli.js";
}

DriverProcess::DriverProcess(asio::any_io_executor executor)
    : state_(std::make_shared<State>(executor)) {
  const auto script = DriverScriptPath();
  // Checked before any process is started, so a failed construction leaves no child behind.
  if (!std::filesystem::exists(script)) {
    throw Error("The browser-automation driver is not installed: " + script.string() +
                " is missing (run scripts/setup or the build to install it).");
  }
  // An empty path means node was not found on the search path.
  const auto node = bp::environment::find_executable("node");
  if (node.empty())
    throw Error("Node.js (the `node` command) is needed to run the browser-automation driver.");
  state_->child = std::make_unique<bp::process>(
      executor, node.string(), std::vector<std::string>{script.string(), "run-driver"},
      bp::process_stdio{state_->in, state_->out, {}}, bp::process_environment(DriverEnvironment()));
  // The pid is watched from the start until Exited drops it.
  state_->interrupt_watch.emplace(state_->child->id());
}

DriverProcess::~DriverProcess() {
  // Last resort when Stop() was not awaited: end the child synchronously.
  if (!state_->child || !running()) return;
  boost::system::error_code ignored;
  state_->in.close(ignored);
  // Polls up to 50 times at 20 ms, about one second, blocking the destroying thread; the same
  // grace follows request_exit before terminate.
  for (int i = 0; i < 50 && running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (running()) state_->child->request_exit(ignored);
  for (int i = 0; i < 50 && running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (running()) state_->child->terminate(ignored);
  // The wait reaps the child after terminate.
  state_->child->wait(ignored);
  state_->Exited();
}

int DriverProcess::pid() const { return state_->child ? state_->child->id() : 0; }

// An error from the query counts as not running, even when the child reported alive.
bool DriverProcess::running() {
  if (!state_->child || state_->exited) return false;
  boost::system::error_code error;
  const bool alive = state_->child->running(error);
  if (!alive) state_->Exited();
  return alive && !error;
}

Task<std::optional<std::string>> DriverProcess::Receive() {
  auto state = state_;
  // A 64 KiB buffer on the coroutine's frame; bytes beyond it wait for the next read.
  char chunk[65536];
  while (true) {
    // Frames already buffered are returned first, so one read holding several frames yields them
    // over several calls.
    if (auto message = state->decoder.Next()) co_return message;
    boost::system::error_code error;
    const std::size_t count = co_await state->out.async_read_some(
        asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, error));
    if (count > 0) state->decoder.Feed(std::string_view(chunk, count));
    if (error) {
      // After end of stream, each further call still returns one complete buffered frame; trailing
      // bytes of an incomplete frame are never returned.
      if (auto message = state->decoder.Next()) co_return message;
      co_return std::nullopt;
    }
  }
}

void DriverProcess::Send(std::string message) {
  state_->outbox.push_back(EncodeFrame(message));
  if (state_->writing) return;
  state_->writing = true;
  asio::co_spawn(state_->in.get_executor(), WriteLoop(), asio::detached);
}

Task<void> DriverProcess::WriteLoop() {
  auto state = state_;
  while (!state->outbox.empty()) {
    // Moved out before the await, so a Send during the write appends safely.
    std::string frame = std::move(state->outbox.front());
    state->outbox.pop_front();
    boost::system::error_code error;
    co_await asio::async_write(state->in, asio::buffer(frame),
                               asio::redirect_error(asio::use_awaitable, error));
    // A failed write drops all queued frames; a later Send starts a fresh loop.
    if (error) {
      state->outbox.clear();
      break;
    }
  }
  state->writing = false;
  // A Close that came during writing is carried out here, after the last frame.
  if (state->closing) {
    boost::system::error_code ignored;
    state->in.close(ignored);
  }
}

void DriverProcess::Close() {
  state_->closing = true;
  boost::system::error_code ignored;
  if (!state_->writing) state_->in.close(ignored);
}

Task<void> DriverProcess::Stop() {
  auto state = state_;
  // No escalation when the child is absent or already reaped.
  if (!state->child || !running()) co_return;
  boost::system::error_code ignored;
  state->in.close(ignored);
  // Graceful first: without stdin the driver closes its browsers and exits.
  if (co_await state->EndsWithin(std::chrono::seconds(5))) co_return;
  state->child->request_exit(ignored);
  if (co_await state->EndsWithin(std::chrono::seconds(2))) co_return;
  // Reaping the killed child waits on it: done off the loop.
  co_await RunBlocking([state] {
    boost::system::error_code ignored;
    state->child->terminate(ignored);
    state->child->wait(ignored);
  });
  state->Exited();
}

}  // namespace vantrel::driver
