/*
 * Runs the driver's command-line tool under node as a child on the caller's executor. RunDriverCli
 * finds the script and node, then starts the child with stdout and stderr on two pipes. It drains
 * both pipes concurrently while racing a timer, and only when both pipes have ended does it await
 * the exit status. CommandLine and Shown format the command and the deadline for messages.
 */
#include "browser/installer_process.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/process/v2/environment.hpp>
#include <boost/process/v2/process.hpp>
#include <boost/process/v2/stdio.hpp>

#include "browser/driver/driver_process.h"
#include "support/child_environment.h"
#include "support/errors.h"
#include "support/interruption.h"

namespace vantrel {
namespace {

namespace bp = boost::process::v2;
using namespace boost::asio::experimental::awaitable_operators;

// Appends every chunk read. The loop ends at the first error, end of file included, after keeping
// the bytes that arrived with it.
Task<void> ReadAll(asio::readable_pipe& pipe, std::string& into) {
  char chunk[16384];
  while (true) {
    boost::system::error_code error;
    std::size_t count = co_await pipe.async_read_some(
        asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, error));
    into.append(chunk, count);
    if (error) co_return;
  }
}

// Whole minutes, or seconds for a deadline under a minute.
std::string Shown(std::chrono::steady_clock::duration deadline) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(deadline).count();
  // Rounds down to whole minutes, so 90 s shows as "1 minute". Below a minute it rounds to the
  // nearest second, so 0.4 s shows "0 s" and 59.6 s shows "60 s".
  if (minutes > 0) return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(deadline).count();
  return std::to_string(static_cast<int>(seconds + 0.5)) + " s";
}

}  // namespace

std::string CommandLine(const std::vector<std::string>& command) {
  std::string line;
  for (const auto& word : command) line += (line.empty() ? "" : " ") + word;
  return line;
}

Task<ProcessOutput> RunDriverCli(std::vector<std::string> arguments,
                                 std::chrono::steady_clock::duration deadline) {
  const auto script = driver::DriverScriptPath();
  if (!std::filesystem::exists(script)) {
    throw Error("The browser-automation driver is not installed: " + script.string() +
                " is missing (run scripts/setup or the build to install it).");
  }
  const auto node = bp::environment::find_executable("node");
  if (node.empty()) throw Error("Node.js (the `node` command) is needed to install browsers.");

  ProcessOutput result;
  // The script becomes the first argument. The recorded command also gets node in front, so
  // messages show the whole line while node itself is passed as the program.
  arguments.insert(arguments.begin(), script.string());
  result.command = arguments;
  result.command.insert(result.command.begin(), node.string());

  auto executor = co_await asio::this_coro::executor;
  asio::readable_pipe out(executor), err(executor);
  // Standard input goes to the null device, and the environment comes from ChildEnvironment rather
  // than being inherited untouched.
  bp::process child(executor, node.string(), arguments, bp::process_stdio{nullptr, out, err},
                    bp::process_environment(ChildEnvironment()));
  {
    // Until reaped: afterwards its pid may be another process's.
    const interruption::StoppedOnInterrupt stopped_on_interrupt(child.id());
    asio::steady_timer timer(executor, deadline);
    // Both readers must end, which happens when the child closes its side of each pipe, before the
    // timer fires. The result's index says which side of || finished first; 1 is the timer.
    const auto finished = co_await ((ReadAll(out, result.out) && ReadAll(err, result.err)) ||
                                    timer.async_wait(asio::use_awaitable));
    if (finished.index() == 1) {
      boost::system::error_code ignored;
      // Any error from terminate is dropped; the Error thrown next is what callers see.
      child.terminate(ignored);
      throw Error("The browser installer (" + CommandLine(result.command) +
                  ") did not finish within " + Shown(deadline) + " and was stopped.");
    }
    // The child is reaped only after both pipes are drained, so it cannot stall on a full pipe
    // while its status is awaited.
    result.status = co_await child.async_wait(asio::use_awaitable);
  }
  co_return result;
}

}  // namespace vantrel
